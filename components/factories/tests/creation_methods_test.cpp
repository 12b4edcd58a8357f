// The 76 creation methods of the script form, one row each: a class this program has gets its
// owner, parent and hook checked; a class it lacks gives the exact "not available" error and
// creates nothing. A row switches by itself when its class lands. Then the registration itself
// (order, "KeyboardPan", shared procs) and the cases of the wrapped controls.
#include "components/factories/tests/factories_test_support.h"

#include "components/factories/native_factory.h"
#include "components/factories/network_factory.h"
#include "components/legacy/string_list_object.h"
#include "engine/registry/classes.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/fmxobject.h"
#include "platform/ui/stdctrls.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

// Matches the exact spelling, case included. The tests below dereference the result at once, so
// the name they pass has to be in the table.
const TQvFormFactoryMethod* MethodNamed(const char* name) {
  for (const TQvFormFactoryMethod& m : QvFormFactoryMethods())
    if (QLatin1String(m.Name) == QLatin1String(name)) return &m;
  return nullptr;
}

// The script arguments of a row, from its parameter text.
QString ArgumentsFor(const TQvFormFactoryMethod& m, int row) {
  // The row number makes the component name unique and easy to trace: row 7 with three parameters
  // gives (F, 'R7', 'T'). Special parameter texts are tested before the plain argument counts,
  // which would otherwise claim them.
  const QString text = QLatin1String(m.ParameterText);
  const QString name = QStringLiteral("'R%1'").arg(row);
  // A method without parameters is called without parentheses.
  if (text.isEmpty()) return QString();
  if (text == QLatin1String("xName:String")) return QStringLiteral("(%1)").arg(name);
  if (text.startsWith(QLatin1String("xOwnerProjectGUID"))) return QStringLiteral("('p', 'c')");
  // "AddNewPageControlContainer" takes the page control as argument 0; nil creates nothing.
  const QString parent = QLatin1String(m.Name) == QLatin1String("AddNewPageControlContainer") ? QStringLiteral("nil")
                                                                                             : QStringLiteral("F");
  if (m.ArgCount == 2) return QStringLiteral("(%1, %2)").arg(parent, name);
  // Has to come before the test for three arguments: an interval needs a number, and the general
  // case would pass the text 'T'.
  if (text.endsWith(QLatin1String("xInterval:Integer"))) return QStringLiteral("(%1, %2, 250)").arg(parent, name);
  if (m.ArgCount == 3) return QStringLiteral("(%1, %2, 'T')").arg(parent, name);
  // The fourth argument is 'ok' because the status badge reads it as its status.
  return QStringLiteral("(%1, %2, 'T', 'ok')").arg(parent, name);
}

// Methods that are given F as parent like the others, yet whose result is expected to have none.
bool NoParentByDesign(const char* name) {
  for (const char* n : {"AddNewTimer", "AddNewSensorsMotion", "AddNewMediaPlayer"})
    if (QLatin1String(n) == QLatin1String(name)) return true;
  return false;
}

// Methods whose result has no owner; the test has to delete these objects itself.
bool Unowned(const char* name) {
  for (const char* n : {"CreateProSettings", "NewStringList", "NewCanvas"})
    if (QLatin1String(n) == QLatin1String(name)) return true;
  return false;
}

// The parameter is an index into QvFormFactoryMethods, so each method becomes a test of its own.
class CreationMethod : public TFactoryFixture, public ::testing::WithParamInterface<int> {
protected:
  void TearDown() override {
    // The table is static and outlives the fixture; without this a filled entry would still be
    // there for the next test.
    TQvNetworkFactory::ClearProcs();
    TFactoryFixture::TearDown();
  }
};

TEST_P(CreationMethod, CreatesItsClassOrSaysItIsNotAvailable) {
  const TQvFormFactoryMethod& m = QvFormFactoryMethods()[size_t(GetParam())];
  // Taken before the script runs, so a failed creation can be shown to leave the form as it was.
  const int before = Form->ComponentCount();
  TObject* obj = RunObject(QStringLiteral("Result := F.%1%2;").arg(QLatin1String(m.Name), ArgumentsFor(m, GetParam())));
  if (QLatin1String(m.Name) == QLatin1String("AddNewPageControlContainer") && Error.isEmpty()) {
    EXPECT_EQ(obj, nullptr);  // nil page control: nothing
    EXPECT_TRUE(Created.empty());
    return;
  }
  const TClassInfo* cls = GetClass(QLatin1String(m.ResultClass));
  // Covers a class that is not registered and also a registered one whose creation still failed.
  // Both must give the "not available" message: a missing class without an error fails here too,
  // because an empty message contains no name.
  if (!Error.isEmpty() || !cls) {
    // Methods sharing one proc share its message, which names the first of them.
    bool named = false;
    // AddNewLabel and AddNewNativeLabel, for example, share a proc, which cannot tell which of
    // them was called; the name of any method with the same proc is therefore accepted, together
    // with this row's class.
    for (const TQvFormFactoryMethod& other : QvFormFactoryMethods())
      if (QLatin1String(other.ProcName) == QLatin1String(m.ProcName))
        named = named || Error.contains(QStringLiteral("%1: %2 is not available yet")
                                            .arg(QLatin1String(other.Name), QLatin1String(m.ResultClass)));
    EXPECT_TRUE(named) << Error.toStdString();
    // A refused creation must leave no half-made component on the form and must not be reported to
    // the hook.
    EXPECT_EQ(Form->ComponentCount(), before);
    EXPECT_TRUE(Created.empty());
    return;
  }
  ASSERT_TRUE(obj);
  // A class derived from the declared one is accepted as well.
  EXPECT_TRUE(obj->ClassType()->InheritsFrom(cls)) << obj->ClassName().toStdString();
  // The hook must see the object exactly once, and it must be the one the script received.
  ASSERT_EQ(Created.size(), 1u);
  EXPECT_EQ(Created[0], obj);
  auto* component = dynamic_cast<TComponent*>(obj);
  if (Unowned(m.Name)) {
    // Not each of these objects has to be a component; the owner is checked only where there can
    // be one.
    if (component) EXPECT_EQ(component->Owner(), nullptr);
    delete obj;
    return;
  }
  ASSERT_TRUE(component);
  EXPECT_EQ(component->Owner(), Form.get());
  if (m.ArgCount >= 1 && !QLatin1String(m.ParameterText).startsWith(QLatin1String("xOwner:"))) {
    EXPECT_EQ(component->Name(), QStringLiteral("R%1").arg(GetParam()));
    return;
  }
  if (m.ArgCount >= 2) EXPECT_EQ(component->Name(), QStringLiteral("R%1").arg(GetParam()));
  // Components that are not part of the visual tree have no parent to compare, so the cast leaves
  // them out.
  if (auto* fmx = dynamic_cast<TFmxObject*>(component))
    EXPECT_EQ(fmx->Parent(), NoParentByDesign(m.Name) ? nullptr : static_cast<TFmxObject*>(Form.get()));
}

// The range is fixed, so a new method needs the 76 changed here and in the order test below. Tests
// are named after the script method, which makes a failing row readable without counting.
INSTANTIATE_TEST_SUITE_P(All, CreationMethod, ::testing::Range(0, 76), [](const ::testing::TestParamInfo<int>& i) {
  return std::string(QvFormFactoryMethods()[size_t(i.param)].Name);
});

using FormMethods = TFactoryFixture;

TEST_F(FormMethods, AreRegisteredInOrderWithKeyboardPanAfterAddNewButton) {
  const auto& methods = QvFormFactoryMethods();
  // Stops the test here on a mismatch, since the lines below index into the list.
  ASSERT_EQ(methods.size(), 76u);
  EXPECT_STREQ(methods.front().Name, "CreateProSettings");
  EXPECT_STREQ(methods.back().Name, "AddNewMQTTConnection");
  // The position is the index of the method that follows the property: AddNewButton sits just
  // before it and AddNewListView at it.
  EXPECT_STREQ(methods[size_t(QvKeyboardPanPosition()) - 1].Name, "AddNewButton");
  EXPECT_STREQ(methods[size_t(QvKeyboardPanPosition())].Name, "AddNewListView");
  TwsClass* form = S.ClassByName(QStringLiteral("TForm"));
  ASSERT_TRUE(form);
  for (const TQvFormFactoryMethod& m : methods) {
    TwsMethod* def = form->MethodByName(QLatin1String(m.Name));
    ASSERT_TRUE(def) << m.Name;
  }
  EXPECT_TRUE(form->PropertyByName(QStringLiteral("KeyboardPan")));
}

TEST_F(FormMethods, PlainAndNativePairsShareOneProc) {
  // The first entry spells out std::pair so that the list's element type can be deduced; the other
  // braces then convert to it.
  for (const auto& [plain, native] : {std::pair{"AddNewLabel", "AddNewNativeLabel"}, {"AddNewEdit", "AddNewNativeEdit"},
                                      {"AddNewPanel", "AddNewNativePanel"}, {"AddNewButton", "AddNewNativeButton"},
                                      {"AddNewListView", "AddNewNativeListView"}}) {
    EXPECT_STREQ(MethodNamed(plain)->ProcName, MethodNamed(native)->ProcName) << plain;
    // The name is only text, so the code pointer is compared too: both must agree for the pair to
    // share a proc.
    EXPECT_EQ(MethodNamed(plain)->Proc.FCode, MethodNamed(native)->Proc.FCode) << plain;
  }
  // Entries whose proc or parameters cannot be guessed from the method name, such as a remote
  // service that takes a name but no parent.
  EXPECT_STREQ(MethodNamed("AddNewRemoteService")->ProcName, "TQvNetworkFactory.NewRemoteServiceProc");
  EXPECT_STREQ(MethodNamed("AddNewRemoteService")->ParameterText, "xName:String");
  EXPECT_STREQ(MethodNamed("AddNewSensorsMotion")->ProcName, "TQvNativeFactory.AddNewMotionSensorProc");
  EXPECT_STREQ(MethodNamed("AddNewVertScrollBox")->ProcName, "TQvProFactory.AddNewVertScrollBoxProc");
}

// A script engine without a TForm class has nowhere to put the methods; registration has to raise
// instead of passing silently.
TEST_F(FormMethods, NoTFormEntryIsAClearError) {
  scriptertest::Pascal bare;
  EXPECT_THROW(RegisterFormFactoryMethods(bare), EInvalidOperation);
}

// ---- the wrapped controls ----

using NativeFactory = TFactoryFixture;

TEST_F(NativeFactory, ButtonOfTheSameNameIsReusedWithTheNewCaption) {
  TObject* first = RunObject("Result := F.AddNewButton(F, 'B1', 'First');");
  ASSERT_TRUE(first) << Error.toStdString();
  // The second call differs in method, parent and caption but repeats the name 'B1'. It must
  // return the first button, now with the new caption and moved into the rectangle.
  TObject* second = RunObject("R := F.AddNewRectangle(F, 'Box');\nResult := F.AddNewNativeButton(R, 'B1', 'Second');",
                             "var R: TObject;\n");
  ASSERT_TRUE(second) << Error.toStdString();
  EXPECT_EQ(second, first);
  EXPECT_EQ(dynamic_cast<TButton*>(first)->Text(), "Second");
  EXPECT_EQ(Created.size(), 2u);  // the button once, the rectangle once
  EXPECT_EQ(dynamic_cast<TFmxObject*>(first)->Parent()->Name(), "Box");
  // Another class of that name cannot give its name away.
  EXPECT_EQ(RunObject("Result := F.AddNewLabel(F, 'B1', 'x');"), nullptr);
  EXPECT_THAT(Error.toStdString(), HasSubstr("B1"));
  // Still two: the refused label was not reported.
  EXPECT_EQ(Created.size(), 2u);
}

// S is a settings object, which is no valid parent; AddNewHttp rejects the same argument with a
// typecast error in the network test below. The timer must accept it, because it does not look at
// argument 0.
TEST_F(NativeFactory, TimerNeverReadsArgumentZero) {
  RunObject("S := F.CreateProSettings;\nResult := F.AddNewTimer(S, 'T1', 100);", "var S: TObject;\n");
  if (GetClass(QStringLiteral("TQvTimer")))
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
  else
    EXPECT_THAT(Error.toStdString(), HasSubstr("AddNewTimer: TQvTimer is not available yet"));
  // Frees the settings object, which has no owner. A timer created here belongs to the form and
  // must be left to it, or it would be freed twice.
  for (TObject* o : Created)
    if (!dynamic_cast<TComponent*>(o) || !dynamic_cast<TComponent*>(o)->Owner()) delete o;
}

// A nil parent is allowed: the circle is created and named but stays outside the visual tree.
TEST_F(NativeFactory, CircleWithoutParentIsNamed) {
  auto* c = dynamic_cast<TFmxObject*>(RunObject("Result := F.AddNewCircle(nil, 'C1');"));
  ASSERT_TRUE(c) << Error.toStdString();
  EXPECT_EQ(c->Name(), "C1");
  EXPECT_EQ(c->Parent(), nullptr);
}

// Children are drawn in index order, so being behind means a lower index. The rectangle is created
// first, and the list view must still end up before it.
TEST_F(NativeFactory, ListViewGoesBehindItsSiblings) {
  ASSERT_TRUE(RunObject("Result := F.AddNewRectangle(F, 'R1');"));
  auto* list = dynamic_cast<TFmxObject*>(RunObject("Result := F.AddNewListView(F, 'L1');"));
  ASSERT_TRUE(list) << Error.toStdString();
  ASSERT_GE(Form->ChildrenCount(), 2);
  int rect = -1, lv = -1;
  for (int i = 0; i < Form->ChildrenCount(); ++i) {
    if (Form->Children(i) == list) lv = i;
    if (Form->Children(i)->Name() == QLatin1String("R1")) rect = i;
  }
  EXPECT_LT(lv, rect);
}

TEST_F(NativeFactory, MemoAndExpanderTakeTheirText) {
  auto* memo = RunObject("Result := F.AddNewMemo(F, 'M1', 'Lines');");
  ASSERT_TRUE(memo) << Error.toStdString();
  // Trimmed because a memo's text can end with a line break.
  EXPECT_EQ(VarToStr(GetPropValue(memo, QStringLiteral("Text"))).trimmed(), "Lines");
  auto* ex = RunObject("Result := F.AddNewExpander(F, 'E1', 'Head');");
  ASSERT_TRUE(ex) << Error.toStdString();
  EXPECT_EQ(VarToStr(GetPropValue(ex, QStringLiteral("Text"))), "Head");
}

TEST_F(NativeFactory, PageControlWithoutPagesIsNotAvailableUntilItsClassCanAddThem) {
  const int before = Form->ComponentCount();
  RunObject("Result := F.AddNewPageControl(F, 'PC');");
  const TClassInfo* cls = GetClass(QStringLiteral("TQvPageControl"));
  // The class alone is not enough: it must also offer AddContainer with one parameter. Until then
  // the same message as for a missing class is expected, and nothing may be created.
  if (cls && cls->FindOverload(QStringLiteral("AddContainer"), 1)) {
    EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
  } else {
    EXPECT_THAT(Error.toStdString(), HasSubstr("AddNewPageControl: TQvPageControl is not available yet"));
    EXPECT_EQ(Form->ComponentCount(), before);
  }
}

// Passes the form where a page control belongs. Nil is the harmless case, covered by the row test
// above; a wrong object must raise before anything is created.
TEST_F(NativeFactory, PageContainerOnAnotherClassIsAnInvalidTypecast) {
  RunObject("Result := F.AddNewPageControlContainer(F, 'P', 'x');");
  EXPECT_THAT(Error.toStdString(), HasSubstr("Invalid class typecast"));
  EXPECT_TRUE(Created.empty());
}

TEST_F(NativeFactory, NewStringListHasNoOwnerAndIsReported) {
  TObject* list = RunObject("Result := F.NewStringList;");
  ASSERT_TRUE(dynamic_cast<TQvStringList*>(list)) << Error.toStdString();
  EXPECT_EQ(Created, std::vector<TObject*>{list});
  // The list is not among the form's components, so the form will not free it and the test does so
  // below.
  EXPECT_EQ(Form->ComponentCount(), 0);
  delete list;
}

// ---- network ----

using NetworkFactory = TFactoryFixture;

TEST_F(NetworkFactory, EmptyEntryRaisesAndAFilledOneRuns) {
  RunObject("Result := F.AddNewHttp(F, 'H1');");
  EXPECT_THAT(Error.toStdString(), HasSubstr("AddNewHttp: TQvHttp is not available yet"));
  int calls = 0;
  // The function holds a reference to the local counter, so the entry must be emptied before this
  // test returns; the plain fixture used here does not override TearDown to do that.
  TQvNetworkFactory::SetProc(TQvNetworkFactory::TProcId::AddNewHttpProc, [&](TwsVirtualMachine*) { ++calls; });
  RunObject("Result := F.AddNewHttp(F, 'H1');");
  EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
  EXPECT_EQ(calls, 1);
  // The form and parent checks come first.
  RunObject("S := F.CreateProSettings;\nResult := F.AddNewHttp(S, 'H2');", "var S: TObject;\n");
  EXPECT_THAT(Error.toStdString(), HasSubstr("Invalid class typecast"));
  // Unchanged, so the parent check stopped the call before the stored function ran.
  EXPECT_EQ(calls, 1);
  TQvNetworkFactory::ClearProcs();
  // The settings object is the one thing created here: neither the empty entry nor the counting
  // function makes an object. It has no owner, so it is deleted by hand.
  for (TObject* o : Created) delete o;
  // Names come from the constant rows, so they are still available after the entries were cleared.
  EXPECT_EQ(TQvNetworkFactory::ScriptName(TQvNetworkFactory::TProcId::MqttSendProc), "Send");
  EXPECT_EQ(TQvNetworkFactory::ScriptClass(TQvNetworkFactory::TProcId::OldMqttSendProc), "TqvMQTT");
}

} // namespace
