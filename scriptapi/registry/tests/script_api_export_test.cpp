// The API description file: its rules on a fixture scripter (test classes made for the edge
// cases, compared with a golden file), and key facts of the file of the full registration.
#include "scriptapi/registry/script_api_export.h"
#include "scriptapi/tests/script_api_test_support.h"

#include "engine/registry/classes.h"
#include "engine/scripter/scripter.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_value.h"
#include "platform/json/json_writer.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/control.h"
#include "scriptapi/hooks/script_api_link.h"
#include "scriptapi/registry/member_catalog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// ---- fixture classes ----

// An object whose "TextSettings" refers back to itself: expanding it must stop.
class TQvApiTestNode : public TPersistent {
  QV_OBJECT(TQvApiTestNode)
public:
  // Points at the object itself, so a walk through "TextSettings" comes back to the same node at
  // every level.
  TQvApiTestNode* FSelf = this;
};

class TQvApiTestControl : public TControl {
  QV_OBJECT(TQvApiTestControl)
public:
  explicit TQvApiTestControl(TComponent* AOwner = nullptr) : TControl(AOwner) {}
  QString FText;
  QString FCaption = QString::fromUtf8("\xC3\x87" "al\xC4\xB1\xC5\x9F" "ma");  // Turkish letters
  quint32 FColor = 0;  // fully transparent black
  // Held by value and handed out by address, so the control owns the node; the property's setter
  // ignores what it is given.
  TQvApiTestNode FNode;
};

// A class whose probe cannot be made.
class TQvApiTestRaising : public TControl {
  QV_OBJECT(TQvApiTestRaising)
public:
  explicit TQvApiTestRaising(TComponent* AOwner = nullptr) : TControl(AOwner) {}
  // The factory registered for this class throws, so no instance exists to read this from and the
  // export must leave the value out.
  QString FText = QStringLiteral("never read");
};

// The control's "TextSettings" leads to its node, whose one property leads to the node again. The
// export may list that inner property but must not expand it.
QV_CLASS(TQvApiTestNode, TPersistent)
  .Property("TextSettings", [](const TQvApiTestNode& n) { return n.FSelf; },
            [](TQvApiTestNode& n, TQvApiTestNode* v) { n.FSelf = v; })
  .Published()
QV_END_CLASS

QV_CLASS(TQvApiTestControl, TControl)
  .Factory([](TObject* owner) -> TObject* { return new TQvApiTestControl(dynamic_cast<TComponent*>(owner)); })
  .Property("Text", &TQvApiTestControl::FText, &TQvApiTestControl::FText).Published()
  .Property("Caption", &TQvApiTestControl::FCaption, &TQvApiTestControl::FCaption).Published()
  .Property("QvTagInt", &TQvApiTestControl::FColor, &TQvApiTestControl::FColor).Published().As("TAlphaColor")
  .Property("TextSettings", [](const TQvApiTestControl& c) { return const_cast<TQvApiTestNode*>(&c.FNode); },
            [](TQvApiTestControl&, TQvApiTestNode*) {})
  .Published()
QV_END_CLASS

QV_CLASS(TQvApiTestRaising, TControl)
  .Factory([](TObject*) -> TObject* { throw EInvalidOperation(QStringLiteral("no probe")); })
  .Property("Text", &TQvApiTestRaising::FText, &TQvApiTestRaising::FText).Published()
QV_END_CLASS

namespace {

// Gives the fixture methods a callback to register; the export only describes them and does not
// need it to do anything.
void Nothing(TwsVirtualMachine*) {}

// Counts windows shown while it lives.
class TShowWatch : public QObject {
public:
  // A filter on the application object sees the events of the widgets, so windows created later
  // are watched without being known here. It needs a running QApplication.
  TShowWatch() { qApp->installEventFilter(this); }
  ~TShowWatch() override { qApp->removeEventFilter(this); }
  int Shown = 0;

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Only windows count. A child widget also gets a show event, but that alone puts nothing new
    // on the screen.
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ++Shown;
    // Returning false lets the event go on to its receiver, so watching does not change what
    // happens.
    return false;
  }
};

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads as empty, so callers compare with content that is not
  // empty.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whitespace outside string literals.
bool HasWhitespaceBetweenTokens(const QByteArray& text) {
  bool inString = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string: in
      // "a\" b" the blank still counts as inside.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      return true;
    }
  }
  return false;
}

QString FixtureJson() {
  TQvScripter s;
  s.DefineClassByRTTI(TQvApiTestControl::StaticClass());
  s.DefineClassByRTTI(TQvApiTestRaising::StaticClass());
  TwsClass* c = s.ClassByName(QStringLiteral("TQvApiTestControl"));
  // Two parameters with no parameter text: the export has to make up the names Arg1 and Arg2 and
  // use the kind name tkNone. The final 0 means none is optional.
  c->DefineMethod(QStringLiteral("Untyped"), 2, tkInteger, nullptr, QvProc<&Nothing>(), false, 0);
  // Here the parameter text supplies names and types, and the count of 2 makes both optional.
  c->DefineMethod(QStringLiteral("AddNewThing"), 2, tkNone, nullptr, QvProc<&Nothing>(), false, 2,
                  QStringLiteral("xOwner:TComponent; xName:String"));
  return WriteJson(*BuildScriptApiJson(s), JsonStyle::Escaped);
}

// Finds a class by its exact spelling, or gives null. The pointer leads into the parsed document
// and is valid only while the root lives.
const JsonObject* ClassNamed(const JsonValue& root, const QString& name) {
  const JsonArray* classes = root.AsObject()->Find(QStringLiteral("classes"))->AsArray();
  for (qsizetype i = 0; i < classes->Count(); ++i)
    if (classes->At(i)->AsObject()->Find(QStringLiteral("name"))->AsString() == name) return classes->At(i)->AsObject();
  return nullptr;
}

const JsonObject* Named(const JsonObject& cls, const char* array, const QString& name) {
  const JsonArray* items = cls.Find(QLatin1String(array))->AsArray();
  for (qsizetype i = 0; i < items->Count(); ++i)
    if (items->At(i)->AsObject()->Find(QStringLiteral("name"))->AsString() == name) return items->At(i)->AsObject();
  return nullptr;
}

// "<absent>" tells a missing key from an empty text, which the export treats differently. A null
// object gives it too, so a missing member fails the comparison instead of crashing.
QString Str(const JsonObject* o, const char* key) {
  const JsonValue* v = o ? o->Find(QLatin1String(key)) : nullptr;
  return v ? v->AsString() : QStringLiteral("<absent>");
}

TEST(ScriptApiExport, EmptyScripterGivesNoClasses) {
  TQvScripter s;
  EXPECT_EQ(WriteJson(*BuildScriptApiJson(s)), QStringLiteral("{\"classes\":[]}"));
}

TEST(ScriptApiExport, FixtureEqualsTheGoldenFile) {
  const QString json = FixtureJson();
  const QString path = QStringLiteral(QV_TEST_DATA_DIR "/script_api_fixture.json");
  // With this variable set the golden file is rewritten first, and the comparison below then reads
  // what was just written. Only a run without it really tests the export.
  if (qEnvironmentVariableIsSet("QV_WRITE_FIXTURES")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(json.toUtf8() + '\n');
  }
  // The golden file ends with a newline that the export lacks; trimmed() removes it.
  EXPECT_EQ(json, QString::fromUtf8(ReadAll(path)).trimmed());
}

TEST(ScriptApiExport, FixtureEdgeCases) {
  const QString json = FixtureJson();
  const auto root = ParseJson(json.toUtf8());
  ASSERT_TRUE(root && root->IsObject());
  const JsonObject* control = ClassNamed(*root, QStringLiteral("TQvApiTestControl"));
  ASSERT_NE(control, nullptr);
  // An empty string: "default" with the empty text, no "dfmDefault".
  const JsonObject* text = Named(*control, "properties", QStringLiteral("Text"));
  EXPECT_EQ(Str(text, "default"), QString());
  EXPECT_EQ(Str(text, "dfmDefault"), QStringLiteral("<absent>"));
  // A transparent black colour.
  const JsonObject* color = Named(*control, "properties", QStringLiteral("QvTagInt"));
  EXPECT_EQ(Str(color, "default"), QStringLiteral("#00000000"));
  EXPECT_EQ(Str(color, "dfmDefault"), QStringLiteral("<absent>"));
  // Turkish letters as \u escapes.
  EXPECT_TRUE(json.contains(QStringLiteral("\"\\u00C7al\\u0131\\u015Fma\"")));
  // A cycle: the node's own "TextSettings" is not expanded again.
  const JsonObject* settings = Named(*control, "properties", QStringLiteral("TextSettings"));
  ASSERT_NE(settings, nullptr);
  const JsonArray* children = settings->Find(QStringLiteral("children"))->AsArray();
  // The node has one property, so exactly one child is expected, and that child has no "children"
  // of its own.
  ASSERT_EQ(children->Count(), 1);
  EXPECT_FALSE(children->At(0)->AsObject()->Contains(QStringLiteral("children")));
  // Parameters by kind name, and from the parameter text.
  EXPECT_TRUE(json.contains(QStringLiteral("\"parameters\":[{\"name\":\"Arg1\",\"type\":\"tkNone\",\"byRef\":false,"
                                           "\"optional\":false},{\"name\":\"Arg2\"")));
  EXPECT_TRUE(json.contains(QStringLiteral(
      "[{\"name\":\"xOwner\",\"type\":\"TComponent\",\"byRef\":false,\"optional\":true},"
      "{\"name\":\"xName\",\"type\":\"String\",\"byRef\":false,\"optional\":true}]")));
  // A raising probe: listed, with its registered properties and no value.
  const JsonObject* raising = ClassNamed(*root, QStringLiteral("TQvApiTestRaising"));
  ASSERT_NE(raising, nullptr);
  const JsonObject* raisingText = Named(*raising, "properties", QStringLiteral("Text"));
  ASSERT_NE(raisingText, nullptr);
  EXPECT_EQ(Str(raisingText, "default"), QStringLiteral("<absent>"));
  // The probing state must be reset even though a factory threw halfway, or code run later would
  // still believe it is inside a probe.
  EXPECT_FALSE(QvScriptApiProbing());
}

TEST(ScriptApiExport, FullRegistrationFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("script-api.json"));
  TRegisteredScripter s;
  TShowWatch watch;
  // Windows from earlier tests may still be open, so the count before the export is the reference,
  // not zero.
  const int visibleBefore = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) n += w->isVisible();
    return n;
  }();
  // While a probe lives, no web engine, media or chart back end may exist.
  QStringList backEnds;
  int probes = 0;
  // The callback refers to local variables of this test, so it has to be removed before they go
  // out of scope, on both the normal and the throwing path.
  SetScriptApiProbeObserver([&](const TObject* probe) {
    ++probes;
    EXPECT_TRUE(QvScriptApiProbing());
    // Hidden widgets are included. The kinds are matched by class name, derived classes too, so
    // this test needs no headers of those modules.
    for (QWidget* w : QApplication::allWidgets())
      for (const char* kind : {"QWebEngineView", "QVideoWidget", "QChartView", "QQuickWidget", "QGraphicsVideoItem"})
        if (w->inherits(kind)) backEnds << probe->ClassName() + u':' + QLatin1String(kind);
    for (QObject* o : qApp->children())
      for (const char* kind : {"QMediaPlayer", "QWebEnginePage", "QWebEngineProfile", "QChart"})
        if (o->inherits(kind)) backEnds << probe->ClassName() + u':' + QLatin1String(kind);
  });
  try {
    SaveScriptApiJson(s.Scripter(), path);
  } catch (...) {
    SetScriptApiProbeObserver({});
    throw;
  }
  SetScriptApiProbeObserver({});
  // An empty list of back ends proves something only if probes were really made and observed.
  EXPECT_GT(probes, 10);
  EXPECT_EQ(backEnds, QStringList());
  EXPECT_EQ(watch.Shown, 0) << "a probe was shown";
  int visibleAfter = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) visibleAfter += w->isVisible();
  EXPECT_EQ(visibleAfter, visibleBefore);

  // QV_KEEP_API_JSON=<file> keeps a copy for inspection.
  if (qEnvironmentVariableIsSet("QV_KEEP_API_JSON")) QFile::copy(path, qEnvironmentVariable("QV_KEEP_API_JSON"));
  const QByteArray bytes = ReadAll(path);
  // The file starts with the three bytes of the UTF-8 byte order mark. They are cut off before the
  // checks below, since they are not ASCII and not part of the JSON.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  const QByteArray body = bytes.mid(3);
  // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
  // less than 0x80.
  for (char c : body) ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
  EXPECT_FALSE(HasWhitespaceBetweenTokens(body));
  const auto root = ParseJson(body);
  ASSERT_TRUE(root && root->IsObject());
  ASSERT_TRUE(root->AsObject()->Find(QStringLiteral("classes"))->IsArray());

  // These names must stay out of the file, although the scripter carries the full registration.
  // The match is exact in case.
  for (const char* absent : {"TQvHttp", "TqvMQTT", "TQuorvelGlobalObj", "TComponent", "TqvControl", "TqvGuideForm",
                             "TqvGameForm"})
    EXPECT_EQ(ClassNamed(*root, QLatin1String(absent)), nullptr) << absent;
  const JsonObject* button = ClassNamed(*root, QStringLiteral("TQvProButton"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Str(button, "ancestor"), QStringLiteral("TQvProVisualControl"));

  const JsonObject* form = ClassNamed(*root, QStringLiteral("TqvForm"));
  ASSERT_NE(form, nullptr);
  const JsonObject* width = Named(*form, "properties", QStringLiteral("ClientWidth"));
  EXPECT_EQ(Str(width, "default"), QStringLiteral("707"));
  EXPECT_EQ(Str(width, "dfmDefault"), QStringLiteral("707"));
  EXPECT_EQ(Str(Named(*form, "properties", QStringLiteral("ClientHeight")), "default"), QStringLiteral("760"));
  const JsonObject* position = Named(*form, "properties", QStringLiteral("Position"));
  EXPECT_EQ(Str(position, "default"), QStringLiteral("ScreenCenter"));
  EXPECT_EQ(Str(position, "dfmDefault"), QStringLiteral("ScreenCenter"));
  const JsonObject* state = Named(*form, "properties", QStringLiteral("WindowState"));
  EXPECT_EQ(Str(state, "default"), QStringLiteral("wsNormal"));
  // The window state has a value but no "dfmDefault", unlike the width and position above, which
  // have both.
  EXPECT_EQ(Str(state, "dfmDefault"), QStringLiteral("<absent>"));
  EXPECT_EQ(Str(Named(*form, "properties", QStringLiteral("BorderStyle")), "default"), QStringLiteral("Sizeable"));
}

// Sets or clears the immutable flag of a folder (which binds even a privileged user); false
// when the file system or the user cannot.
bool SetImmutable(const QString& dir, bool on) {
  // The flag is changed through a descriptor, and opening the folder for reading is enough to get
  // one.
  const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first so that only the immutable bit changes and the folder keeps
  // its others.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

// Tries to create a file instead of reading the permission bits, because these do not bind a
// privileged user. The probe file is removed again.
bool CanCreateIn(const QString& dir) {
  QFile probe(dir + QStringLiteral("/probe"));
  if (!probe.open(QIODevice::WriteOnly)) return false;
  probe.close();
  probe.remove();
  return true;
}

TEST(ScriptApiExport, FailedWriteKeepsTheOldFile) {
  QTemporaryDir dir;
  TQvScripter s;
  // A folder that does not exist.
  EXPECT_THROW(SaveScriptApiJson(s, dir.filePath(QStringLiteral("missing/script-api.json"))), Exception);
  // A read-only folder with an existing file.
  const QString sub = dir.filePath(QStringLiteral("ro"));
  ASSERT_TRUE(QDir().mkpath(sub));
  const QString path = sub + QStringLiteral("/script-api.json");
  {
    // The inner block closes the file, so "old" is on disk before the folder is locked.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  bool immutable = false;
  if (CanCreateIn(sub)) immutable = SetImmutable(sub, true);  // a privileged user
  // Asks again after both attempts, so the checks run only if the folder really refuses new files.
  const bool locked = !CanCreateIn(sub);
  if (locked) {
    // Only the folder is locked, not the file in it, so the save must fail on the folder and leave
    // the old content whole.
    EXPECT_THROW(SaveScriptApiJson(s, path), Exception);
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
  }
  // The immutable flag goes first, because permissions of an immutable folder cannot be changed.
  // Both must be undone so that the temporary folder can be removed.
  if (immutable) SetImmutable(sub, false);
  QFile::setPermissions(sub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Leaves the test at once, so it stands after the cleanup.
  if (!locked) GTEST_SKIP() << "no way to make a folder read-only for this user";
}

} // namespace

namespace {

// The runtime reaches the export through its link table.
TEST(ScriptApiExport, RuntimeLinkWritesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("script-api.json"));
  TQvScripter s;
  // The link is filled from outside the runtime, so it is checked before the call; an unset entry
  // would have nothing to call.
  ASSERT_TRUE(bool(TQvScriptApiLink::Instance().SaveScriptApiJson));
  TQvScriptApiLink::Instance().SaveScriptApiJson(s, path);
  // The exact bytes: the byte order mark, then the compact JSON of an empty scripter, with no
  // newline at the end.
  EXPECT_EQ(ReadAll(path), QByteArray("\xEF\xBB\xBF{\"classes\":[]}"));
}

} // namespace
