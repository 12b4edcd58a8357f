// The component library registration (step 15) against a fixture written from the
// registration tables (tests/data/component_library.txt): classes with their ancestors,
// members with kind, counts, result, flags, parameters and callback, the form's creation
// methods, and the constants with their values. Classes this program does not have yet are
// skipped and listed; they are checked once they land.
#include "components/factories/form_factory_methods.h"
#include "scriptapi/registry/component_callbacks.h"
#include "scriptapi/registry/component_constants.h"
#include "scriptapi/registry/component_library.h"
#include "scriptapi/registry/stand_in_classes.h"
#include "scriptapi/tests/script_api_test_support.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/values/reflected_objects.h"
#include "platform/typeinfo/classinfo.h"
#include "components/pro/pro_basic.h"
#include "components/pro/pro_settings.h"
#include "platform/ui/stdctrls.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "scriptapi/forms/form_navigation.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <iostream>

namespace {

// Returns an empty list when the fixture cannot be opened. The loops over it then run zero times
// without a failure, so the tests that read it also check how many lines they handled.
QStringList FixtureLines() {
  QFile in(QStringLiteral(QV_TEST_DATA_DIR "/component_library.txt"));
  if (!in.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
  // The file's last newline leaves an empty string after the split, and blank lines leave more.
  // Dropping them means each remaining entry has at least one word.
  lines.removeAll(QString());
  return lines;
}

// "key=value" after the leading words; "params=" runs up to " proc=".
QString Field(const QString& line, const QString& key) {
  // The blank in front makes the key match only as a whole word, so a key that is the tail of a
  // longer key is not found by mistake. It also means the first word of a line cannot be a key.
  const QString tag = u' ' + key + u'=';
  const qsizetype at = line.indexOf(tag);
  // An absent key gives an empty string, and toInt() turns that into 0. A property line without
  // "idx=" therefore expects an index count of 0.
  if (at < 0) return QString();
  const qsizetype from = at + tag.size();
  // The parameter text contains blanks of its own ("A:String; B:Integer"), so the next blank
  // cannot end it. With no parameters, as in "params= proc=X", the end is found right at the start
  // and the result is empty.
  if (key == QLatin1String("params")) return line.mid(from, line.indexOf(QLatin1String(" proc="), from) - from);
  const qsizetype end = line.indexOf(u' ', from);
  // The last field of a line has no blank after it; the length -1 then takes the rest of the line.
  return line.mid(from, end < 0 ? -1 : end - from);
}

// Gives the engine's kinds the words the fixture uses. A kind without a word comes out as "kind"
// and its number, so it fails the comparison with a readable message instead of passing as
// something else.
QString KindName(TwsTypeKind k) {
  switch (k) {
  case tkNone: return QStringLiteral("none");
  case tkInteger: return QStringLiteral("integer");
  case tkFloat: return QStringLiteral("float");
  case tkString: return QStringLiteral("string");
  case tkClass: return QStringLiteral("class");
  case tkVariant: return QStringLiteral("variant");
  default: return QStringLiteral("kind%1").arg(int(k));
  }
}

// "A:String; B:Integer" as the engine read it; blanks dropped for the comparison.
QString ParamsOf(const TwsMethod& m) {
  QStringList parts;
  for (int i = 0; i < m.ArgDefs().Count(); ++i)
    parts << m.ArgDefs().GetItem(i).Name() + u':' + m.ArgDefs().GetItem(i).DataTypeName();
  // The separator has no blank, unlike the fixture's "; ", so both sides go through Compact()
  // before they are compared. A method without parameters gives an empty string, which equals an
  // empty "params=".
  return parts.join(u';');
}
// Takes its argument by value because remove() changes the string in place. "A:String; B:Integer"
// becomes "A:String;B:Integer".
QString Compact(QString s) { return s.remove(u' '); }

// Callbacks are compared by name: the callback table is asked which name a proc was resolved
// under, and that is matched with the fixture's "proc=" text.
QString ProcName(const TMachineProc& p) { return TQvComponentCallbacks::Instance().NameOf(p); }

// Holds one scripter with the whole registration for all tests of the suite, so the registration
// runs once. The tests share it and must only look things up; a definition added by one would be
// seen by those that run after it.
class ComponentLibrary : public ::testing::Test {
protected:
  static void SetUpTestSuite() { GScripter = new TRegisteredScripter; }
  static void TearDownTestSuite() {
    delete GScripter;
    GScripter = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, because it dereferences the shared
  // pointer without a check.
  static TwsCustomScripter& S() { return GScripter->Scripter(); }
  static TRegisteredScripter* GScripter;
};
TRegisteredScripter* ComponentLibrary::GScripter = nullptr;

TEST_F(ComponentLibrary, StepFifteenIsNoLongerAStandIn) {
  const auto& steps = TQvScriptRegistry::Steps();
  // Steps are counted from 1 but indexed from 0, so step 15 is steps[14]. The size is asserted
  // first to keep that index in range.
  ASSERT_GE(steps.size(), 15u);
  EXPECT_EQ(steps[14].Name, QStringLiteral("RegisterComponentLibrary"));
  EXPECT_FALSE(steps[14].IsStandIn);
}

// Placeholders of the UI pack and media controls stand on a styled control until their real
// versions land (whether their final base is linked into a program varies).
const QStringList kPlaceholdersOnOtherBases = {
    QStringLiteral("TQvPageControl"), QStringLiteral("TQvPageControlContainer"), QStringLiteral("TQvRadioGroup"),
    QStringLiteral("TQvHTMLText"),    QStringLiteral("TQvSyntaxMemo"),           QStringLiteral("TQvQRCodeGenerator"),
    QStringLiteral("TQVChart"),       QStringLiteral("TQVAnimatedImage")};

TEST_F(ComponentLibrary, ClassesEqualTheFixture) {
  QStringList missing;
  QStringList otherBase;
  int checked = 0;
  for (const QString& line : FixtureLines()) {
    if (!line.startsWith(QLatin1String("class "))) continue;
    const QString script = line.section(u' ', 1, 1);
    const QString native = Field(line, QStringLiteral("native"));
    const QString ancestor = Field(line, QStringLiteral("ancestor"));
    // The native name decides whether the class is in this program. Without it the class is only
    // listed as missing; with it, the script name must be registered, and its absence ends the
    // test.
    const TClassInfo* cls = GetClass(native);
    if (!cls) {
      missing << script;
      continue;
    }
    ++checked;
    TwsClass* entry = S().ClassByName(script);
    ASSERT_NE(entry, nullptr) << script.toStdString();
    // Names that differ only in case reach one entry, named by the last definition.
    if (script != QLatin1String("TqvVertScrollBox")) EXPECT_EQ(entry->Name(), script);
    EXPECT_EQ(entry->ClassRef() != nullptr, true) << script.toStdString();
    // The ancestor is checked only when the fixture names one ("-" means none) and that ancestor
    // is itself in this program. A mismatch is kept as "Class<Ancestor", so that section(u'<', 0,
    // 0) below can get the class name back.
    if (ancestor != QLatin1String("-") && GetClass(ancestor) && !cls->InheritsFrom(ancestor))
      otherBase << script + u'<' + ancestor;
  }
  // Placeholders of classes whose real versions have not landed may sit on another base.
  for (const QString& mismatch : otherBase)
    EXPECT_TRUE(kPlaceholdersOnOtherBases.contains(mismatch.section(u'<', 0, 0))) << mismatch.toStdString();
  if (!otherBase.isEmpty())
    std::cout << "placeholders not on their final base: " << otherBase.join(u' ').toStdString() << '\n';
  // Guards against passing on nothing: with an unreadable or nearly empty fixture the loop above
  // would find no fault at all.
  EXPECT_GT(checked, 40);
  std::cout << "component library classes not in this program yet: " << missing.join(u' ').toStdString() << '\n';
  // The lookup ignores case, so the lower-case spelling must reach the shared entry. Its name is
  // expected to be "TQvVertScrollBox" when that native class is in the program; otherwise there
  // must be no entry, and both sides are empty.
  EXPECT_EQ(S().ClassByName(QStringLiteral("tqvvertscrollbox")) ? S().ClassByName(QStringLiteral("tqvvertscrollbox"))->Name()
                                                                 : QString(),
            GetClass(QStringLiteral("TQvVertScrollBox")) ? QStringLiteral("TQvVertScrollBox") : QString());
  EXPECT_NE(S().ClassByName(QStringLiteral("TKitGridCellRecRange")), nullptr);
  // The registration keeps its own list of classes it could not find. Only the sizes are compared,
  // so a class skipped here must also be counted there.
  EXPECT_EQ(MissingComponentLibraryClasses().size(), missing.size());
}

TEST_F(ComponentLibrary, MembersEqualTheFixture) {
  int checked = 0;
  QStringList skipped;
  for (const QString& line : FixtureLines()) {
    if (!line.startsWith(QLatin1String("member "))) continue;
    // The leading words have fixed places: w[1] is the class, w[2] "property" or another word for
    // a method, w[3] the member, and for a property w[4] its kind and w[5] its class name. The
    // key=value fields after them are found by Field().
    const QStringList w = line.split(u' ');
    const QString where = w[1] + u'.' + w[3];
    TwsClass* entry = S().ClassByName(w[1]);
    if (!entry) {
      skipped << where;
      continue;
    }
    ++checked;
    const QString proc = Field(line, QStringLiteral("proc"));
    if (w[2] == QLatin1String("property")) {
      const TwsProperty* p = entry->Properties().PropertyByName(w[3]);
      ASSERT_NE(p, nullptr) << where.toStdString();
      EXPECT_EQ(KindName(p->DataType()), w[4]) << where.toStdString();
      EXPECT_EQ(p->IndexCount(), Field(line, QStringLiteral("idx")).toInt()) << where.toStdString();
      // The blanks around "rw" make it match as a separate word, not as letters inside a member or
      // callback name.
      EXPECT_EQ(p->Writeable(), line.contains(QLatin1String(" rw "))) << where.toStdString();
      // A property's "proc=" holds "getter/setter". Without a slash the split gives one part, and
      // only the getter is compared.
      const QStringList procs = proc.split(u'/');
      EXPECT_EQ(ProcName(p->Getter()), procs[0]) << where.toStdString();
      if (procs.size() > 1) EXPECT_EQ(ProcName(p->Setter()), procs[1]) << where.toStdString();
      // The type name is compared only for class properties whose class is in this program.
      if (w[4] == QLatin1String("class") && GetClass(w[5])) EXPECT_EQ(p->PropTypeName(), w[5]) << where.toStdString();
    } else {
      const TwsMethod* m = entry->Methods().MethodByName(w[3]);
      ASSERT_NE(m, nullptr) << where.toStdString();
      EXPECT_EQ(m->ArgCount(), Field(line, QStringLiteral("args")).toInt()) << where.toStdString();
      EXPECT_EQ(m->DefArgCount(), Field(line, QStringLiteral("optional")).toInt()) << where.toStdString();
      // For a result written as "class TSomething", Field() stops at the first blank and gives
      // just "class", which is what KindName() returns for tkClass.
      EXPECT_EQ(KindName(m->ResultDataType()), Field(line, QStringLiteral("result"))) << where.toStdString();
      // Looks for the word "class" directly before "params=". A method that returns a class does
      // not match by that alone, because there the word follows "result=" and the class name comes
      // after it.
      EXPECT_EQ(m->IsClassMethod(), line.contains(QLatin1String(" class params="))) << where.toStdString();
      EXPECT_EQ(Compact(ParamsOf(*m)), Compact(Field(line, QStringLiteral("params")))) << where.toStdString();
      EXPECT_EQ(ProcName(m->Proc()), proc) << where.toStdString();
    }
  }
  // Without this, a fixture with no usable member lines would pass with nothing compared.
  EXPECT_GT(checked, 10);
  if (!skipped.isEmpty()) std::cout << "members skipped (class missing): " << skipped.join(u' ').toStdString() << '\n';
}

TEST_F(ComponentLibrary, SharedCallbacksShareOneProc) {
  TwsClass* combo = S().ClassByName(QStringLiteral("TqvComboBox"));
  ASSERT_NE(combo, nullptr);
  const TwsProperty* items = combo->Properties().PropertyByName(QStringLiteral("Items"));
  const TwsMethod* getItem = combo->Methods().MethodByName(QStringLiteral("GetItemIndex"));
  ASSERT_TRUE(items && getItem);
  // The property getter and the method must resolve to one callback name, so a change to that
  // callback affects both members.
  EXPECT_EQ(ProcName(items->Getter()), ProcName(getItem->Proc()));
}

// A member whose callback is not in this program says so by name.
TEST_F(ComponentLibrary, MissingCallbacksRaiseNamingThePiece) {
  TQvComponentCallbacks& table = TQvComponentCallbacks::Instance();
  const TMachineProc p = table.Resolve(QStringLiteral("TQvTestFactory.NothingProc"), QStringLiteral("Nothing"));
  ASSERT_TRUE(TQvComponentCallbacks::IsStandIn(p));
  try {
    // The null machine is enough because the call is expected to raise. If it returns, FAIL() ends
    // the test; an exception of another type is not caught here and fails the test as well.
    p(nullptr);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Nothing: TQvTestFactory.NothingProc is not available yet"));
  }
  // A second request for the same name must give the same proc, and NameOf() must lead back from
  // that proc to the name. The comparisons by ProcName() rely on this.
  EXPECT_EQ(table.Resolve(QStringLiteral("TQvTestFactory.NothingProc"), QStringLiteral("Nothing")), p);
  EXPECT_EQ(table.NameOf(p), QStringLiteral("TQvTestFactory.NothingProc"));
}

TEST_F(ComponentLibrary, FormMethodsEqualTheFixture) {
  TwsClass* form = S().ClassByName(QStringLiteral("TForm"));
  ASSERT_NE(form, nullptr);
  // Remembers the first proc seen for each callback name; later methods with that name must have
  // the same one.
  QHash<QString, TMachineProc> byCallback;
  QStringList order;
  for (const QString& line : FixtureLines()) {
    if (!line.startsWith(QLatin1String("form method "))) continue;
    const QString name = line.section(u' ', 2, 2);
    order << name;
    const TwsMethod* m = form->Methods().MethodByName(name);
    ASSERT_NE(m, nullptr) << name.toStdString();
    EXPECT_EQ(m->ArgCount(), Field(line, QStringLiteral("args")).toInt()) << name.toStdString();
    // Every parameter of a creation method is optional, so a script may call it with none.
    EXPECT_EQ(m->DefArgCount(), m->ArgCount()) << name.toStdString();
    EXPECT_EQ(m->ResultDataType(), tkClass) << name.toStdString();
    EXPECT_FALSE(m->IsClassMethod()) << name.toStdString();
    EXPECT_EQ(Compact(ParamsOf(*m)), Compact(Field(line, QStringLiteral("params")))) << name.toStdString();
    // Methods that name one callback share one proc ("AddNewLabel" and "AddNewNativeLabel").
    const QString proc = Field(line, QStringLiteral("proc"));
    const auto& rows = QvFormFactoryMethods();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const TQvFormFactoryMethod& r) {
      return QLatin1String(r.Name) == name;
    });
    // Must be an assertion that ends the test, because the lines below dereference the row.
    ASSERT_NE(row, rows.end()) << name.toStdString();
    EXPECT_EQ(QLatin1String(row->ProcName), proc) << name.toStdString();
    EXPECT_EQ(row->Proc, m->Proc()) << name.toStdString();
    // Cuts the class name out of "result=class X ...": first the text after "result=class ", then
    // its first word. A line without a result expects an empty class name in the table.
    EXPECT_EQ(QLatin1String(row->ResultClass), Field(line, QStringLiteral("result")).isEmpty()
                                                   ? QString()
                                                   : line.section(QStringLiteral("result=class "), 1).section(u' ', 0, 0))
        << name.toStdString();
    if (byCallback.contains(proc)) EXPECT_EQ(byCallback.value(proc), m->Proc()) << name.toStdString();
    else byCallback.insert(proc, m->Proc());
  }
  // The exact count catches a fixture that lost or gained lines; a method added to the table needs
  // its fixture line and a new number here.
  EXPECT_EQ(order.size(), 76);
  // The registration order, with "KeyboardPan" right after "AddNewButton".
  QStringList registered;
  for (const TQvFormFactoryMethod& r : QvFormFactoryMethods()) registered << QLatin1String(r.Name);
  // Compares the whole table in order, so a moved, extra or missing row fails even when each
  // method alone is right.
  EXPECT_EQ(registered, order);
  // The position counts from 0 among the creation methods: with "AddNewButton" at index n, the
  // property goes in at n + 1.
  EXPECT_EQ(QvKeyboardPanPosition(), int(order.indexOf(QStringLiteral("AddNewButton"))) + 1);
  const TwsProperty* pan = form->Properties().PropertyByName(QStringLiteral("KeyboardPan"));
  ASSERT_NE(pan, nullptr);
  EXPECT_TRUE(pan->Writeable());
  const TwsMethod* remote = form->Methods().MethodByName(QStringLiteral("AddNewRemoteService"));
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->ArgCount(), 1);
  // Two script names for one callback: both entries must hold the same proc.
  EXPECT_EQ(remote->Proc(), form->Methods().MethodByName(QStringLiteral("NewRemoteService"))->Proc());
}

TEST_F(ComponentLibrary, ConstantsEqualTheFixtureInOrder) {
  QStringList expected;
  QHash<QString, int> values;
  for (const QString& line : FixtureLines())
    if (line.startsWith(QLatin1String("const "))) {
      expected << line.section(u' ', 1, 1);
      values.insert(expected.back(), line.section(u' ', 2, 2).toInt());
    }
  // Ends the test on a wrong count, since the comparisons below would mean little against an
  // incomplete list.
  ASSERT_EQ(expected.size(), 304);
  QStringList table;
  QSet<QString> folded;
  for (const TQvComponentConstant& c : QvComponentConstants()) {
    table << c.Name;
    // Script names ignore case, so two constants that differ only in case would collide. Folding
    // them to upper case makes such a pair shrink the set below 304.
    folded.insert(c.Name.toUpper());
    // The default of -99999 makes a constant that the fixture lacks fail here. With the usual
    // default of 0, one whose value is 0 would pass unnoticed.
    EXPECT_EQ(c.Value, values.value(c.Name, -99999)) << c.Name.toStdString();
  }
  EXPECT_EQ(table, expected);
  EXPECT_EQ(folded.size(), 304) << "names must be unique without regard to case";
  TwsClass* system = S().SystemLibrary();
  ASSERT_NE(system, nullptr);
  QStringList registered;
  const QSet<QString> wanted(expected.begin(), expected.end());
  // The constants are properties of the system library, which also holds others; those are
  // skipped. What remains must match the fixture in order, with each name present once.
  for (int i = 0; i < system->Properties().Count(); ++i) {
    const TwsProperty* p = system->Properties()[i];
    if (!wanted.contains(p->Name())) continue;
    registered << p->Name();
    EXPECT_EQ(VarToInt(p->Value()), values.value(p->Name())) << p->Name().toStdString();
  }
  EXPECT_EQ(registered, expected);
}

TEST(ComponentConstants, ScriptsSeeThemUnqualified) {
  TScriptRun run = RunScript(QStringLiteral(
      "begin\n"
      "  QuorvelLog(IntToStr(alClient) + ',' + IntToStr(alCenter) + ',' + IntToStr(alMostTop) + ',' +\n"
      "    IntToStr(tbeOnSwitch) + ',' + IntToStr(tbeOnKeyDown) + ',' + IntToStr(fmCreate) + ',' +\n"
      "    IntToStr(crHandPoint) + ',' + IntToStr(atCFB) + ',' + IntToStr(tlpRight) + ',' + IntToStr(taCenter) + ',' +\n"
      "    IntToStr(kl256) + ',' + IntToStr(tbeOnWebBrowserDidFinishLoad) + ',' + IntToStr(alFitRight));\n"
      "end."));
  EXPECT_EQ(run.Error, QString());
  // The values stand in the order of the script's calls: alClient 21, alCenter 23, alMostTop 17,
  // tbeOnSwitch 100, tbeOnKeyDown 39, fmCreate 65535, crHandPoint -21, and so on up to alFitRight
  // 31.
  EXPECT_EQ(run.Log, QStringList({QStringLiteral("21,23,17,100,39,65535,-21,16,3,1,256,41,31")}));
}

TEST(ComponentConstants, AlignmentNamesSetThePlatformAlignment) {
  // Declared before the scripter, so it is destroyed after it and the scripter does not outlive
  // the object it was given.
  TLayout layout(nullptr);
  TRegisteredScripter s;
  s.Scripter().AddObject(QStringLiteral("L"), &layout, wsHostClassOf(TLayout::StaticClass()));
  TScriptRun run = s.Run(QStringLiteral(
      "begin\n"
      "  L.Align := alTop; QuorvelLog(IntToStr(Ord(L.Align)));\n"
      "  L.Align := alCenter; QuorvelLog(IntToStr(Ord(L.Align)));\n"
      "end."));
  EXPECT_EQ(run.Error, QString());
  // Each value is read back from the control after the assignment, so 1 for alTop and 23 for
  // alCenter show that the constants fit the property's own enumeration.
  EXPECT_EQ(run.Log, QStringList({QStringLiteral("1"), QStringLiteral("23")}));
}

} // namespace

namespace {

// The settings' font style travels as a bit mask both ways; the label hands out its settings.
TEST(ComponentMembers, ProSettingsStyleAndLabelProperties) {
  TQvProLabel label(nullptr);
  // Wraps the label's own settings, so F.Style and L.Properties.FontStyle reach the same state
  // from two sides.
  TQvFontSettings font(label.ProSettings());
  TRegisteredScripter s;
  s.Scripter().AddObject(QStringLiteral("L"), &label, wsHostClassOf(TQvProLabel::StaticClass()));
  s.Scripter().AddObject(QStringLiteral("F"), &font, wsHostClassOf(TQvFontSettings::StaticClass()));
  TScriptRun run = s.Run(QStringLiteral(
      "begin\n"
      "  QuorvelLog(IntToStr(L.Properties.FontStyle));\n"
      "  L.Properties.FontStyle := 5;\n"
      "  QuorvelLog(IntToStr(F.Style));\n"
      "  F.Style := 2;\n"
      "  QuorvelLog(IntToStr(L.Properties.FontStyle));\n"
      "end."));
  EXPECT_EQ(run.Error, QString());
  // The style starts at 0; 5 (bits 1 and 4) written through the label is read through F; 2 written
  // through F is read through the label. The last value is 2 and not 7, so an assignment replaces
  // the mask and does not add to it.
  EXPECT_EQ(run.Log, QStringList({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("2")}));
  EXPECT_EQ(FontStylesToInt(label.ProSettings()->FontStyle()), 2);
}

} // namespace

namespace {

// A class of the side table is a placeholder: it publishes nothing of its own. A class that
// does has landed, and its line must go.
TEST(StandInClasses, ListOnlyPlaceholders) {
  const QStringList names = QvStandInClasses();
  // The table is expected to be empty, so the loop below has work only when this fails. It then
  // tells whether the listed class is still a placeholder.
  EXPECT_TRUE(names.isEmpty()) << names.join(u' ').toStdString();
  for (const QString& name : names) {
    EXPECT_TRUE(QvIsStandInClass(name.toLower())) << name.toStdString();
    EXPECT_FALSE(QvStandInPiece(name).isEmpty()) << name.toStdString();
    const TClassInfo* cls = GetClass(name);
    if (!cls) continue;
    bool ownMembers = !cls->DeclaredProperties().isEmpty();
    // Constructors do not count as members of its own, because a placeholder may declare one.
    for (const TMethodInfo* m : cls->DeclaredMethods()) ownMembers |= !m->IsConstructor;
    EXPECT_FALSE(ownMembers) << name.toStdString() << " has landed: remove it from the stand-in table";
  }
  EXPECT_FALSE(QvIsStandInClass(QStringLiteral("TQvProButton")));
  EXPECT_TRUE(QvStandInPiece(QStringLiteral("TQvProButton")).isEmpty());
  // The last placeholder, the web browser, has its real class on the UI pack's browser.
  EXPECT_FALSE(QvIsStandInClass(QStringLiteral("TQvWebBrowser")));
  const TClassInfo* web = GetClass(QStringLiteral("TQvWebBrowser"));
  ASSERT_TRUE(web);
  EXPECT_TRUE(web->InheritsFrom(QStringLiteral("TWebBrowser")));
}

} // namespace

namespace {

// Scripts reach the draw form's paint box by its name and call its members by name; a game
// form registers a local sound. Both under the whole registration, as a program has it.
struct ScriptForms : ::testing::Test {
  void SetUp() override { TQvFormNavigation::ClearForTesting(); }
  void TearDown() override {
    // The scripts create their forms with no owner, so the forms on the navigation stack are freed
    // here. The test's scripter is already gone by then, as it is local to the test body.
    for (TForm* f : TQvFormNavigation::Stack()) TObject::Free(f);
    // Runs the work still queued for the main thread after the forms are freed, so it does not
    // carry over into the next test.
    MainQueue::CheckSynchronize(0);
    TQvFormNavigation::ClearForTesting();
  }
  QTemporaryDir dir;
};

TEST_F(ScriptForms, ADrawFormsPaintBoxFillsStampsAndSaves) {
  ASSERT_NE(GetClass(QStringLiteral("TqvPaintBox")), nullptr);
  const QString png = dir.filePath(QStringLiteral("drawn.png"));
  TRegisteredScripter s;
  TScriptRun run = s.Run(QStringLiteral("var F: TqvDrawForm;\n"
                                        "begin\n"
                                        "  F := TqvDrawForm.Create(nil);\n"
                                        "  F.DrawApp(True);\n"
                                        "  F.Show;\n"
                                        "  F.PaintBox.FillColor(4278233600);\n"
                                        "  F.PaintBox.StampText(100, 100, nil, 'Hi');\n"
                                        "  F.PaintBox.SaveToFile('%1');\n"
                                        "  QuorvelLog(IntToStr(Round(F.PaintBox.Thickness)));\n"
                                        "end.")
                             .arg(png));
  EXPECT_EQ(run.Error, QString());
  EXPECT_EQ(run.Log, QStringList({QStringLiteral("3")}));
  const QImage img(png);
  ASSERT_FALSE(img.isNull());
  // 4278233600 is 0xFF00AA00, an opaque green. The text is stamped at 100, 100, away from the
  // first and last pixel, so these two show that the fill covered the whole image.
  EXPECT_EQ(img.pixel(0, 0), 0xFF00AA00u);
  EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), 0xFF00AA00u);
}

TEST_F(ScriptForms, AGameFormRegistersALocalSound) {
  const QString wav = dir.filePath(QStringLiteral("beep.wav"));
  QFile w(wav);
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  // Four bytes are no playable sound; the test is about registering a file that exists, and
  // expects the first sound to get number 0.
  w.write("RIFF");
  // Closing flushes the bytes, so the file is complete before the script names it.
  w.close();
  TRegisteredScripter s;
  TScriptRun run = s.Run(QStringLiteral("var F: TqvGameForm;\n"
                                        "begin\n"
                                        "  F := TqvGameForm.Create(nil);\n"
                                        "  F.Show;\n"
                                        "  QuorvelLog(IntToStr(F.RegisterSound('%1')));\n"
                                        "end.")
                             .arg(wav));
  EXPECT_EQ(run.Error, QString());
  EXPECT_EQ(run.Log, QStringList({QStringLiteral("0")}));
}

} // namespace
