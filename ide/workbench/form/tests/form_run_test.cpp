// Run, debug and drafts of the IDE form: the debug state file on its own, then the form bound
// to a real engine, with the built QuorvelRunner for runs and debug sessions.

#include "ide/workbench/form/debugstate.h"

#include "cloud/testing/localcloud.h"
#include "ide/cloud/apiauth.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/editor/frameeditor.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/apppaths.h"
#include "ide/model/draftstore.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/workbench/form/frmide.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitlistbox.h"
#include "platform/os/mainqueue.h"
#include "platform/os/paths.h"
#include "platform/ui/dialogservice.h"
#include "platform/ui/edits.h"
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <memory>

namespace {

// Measures the text up to its first NUL. That suits the expected JSON strings, while the UTF-16
// case further down holds NUL bytes and has to pass its length itself.
QByteArray Utf8(const char* AText) { return QByteArray(AText); }

}  // namespace

// ---------------------------------------------------------------- debug.json on its own

TEST(DebugStateFile, BytesAreAsciiJsonWithAByteOrderMark)
{
  // The second unit name and the second watch carry what needs escaping: letters outside ASCII, a
  // control character and double quotes.
  const QList<TIDEBreakpoint> bps{{QStringLiteral("MAIN"), 4}, {QString::fromUtf8("Çizim\x01"), 12}};
  const QStringList watches{QStringLiteral("s"), QString::fromUtf8("a + \"ü\"")};
  EXPECT_EQ(DebugStateToBytes(bps, watches),
            Utf8("\xEF\xBB\xBF{\"Breakpoints\":[{\"UnitName\":\"MAIN\",\"Line\":4},"
                 "{\"UnitName\":\"\\u00C7izim\\u0001\",\"Line\":12}],"
                 "\"Watches\":[\"s\",\"a + \\\"\\u00FC\\\"\"]}"));
  // With nothing to store, both arrays are still written out, empty.
  EXPECT_EQ(DebugStateToBytes({}, {}), Utf8("\xEF\xBB\xBF{\"Breakpoints\":[],\"Watches\":[]}"));

  // Reads the same bytes back, to show that the escapes turn into the original characters again.
  TIDEDebugStateData back;
  ASSERT_TRUE(DebugStateFromBytes(DebugStateToBytes(bps, watches), back));
  ASSERT_EQ(back.Breakpoints.size(), 2);
  EXPECT_EQ(back.Breakpoints[1].UnitName, bps[1].UnitName);
  EXPECT_EQ(back.Breakpoints[1].Line, 12);
  EXPECT_EQ(back.Watches, watches);
}

// A blank GUID on either side gives an empty path, and characters that could lead out of the
// folder are replaced.
TEST(DebugStateFile, PathNeedsBothGuidsAndStaysInTheWorkspaces)
{
  QTemporaryDir dir;
  // Points the data folder at a temporary one, so the path can be compared with a known root.
  qputenv("QUORVEL_DATA_DIR", dir.path().toUtf8());
  EXPECT_TRUE(DebugStateFilePath(QStringLiteral(" "), QStringLiteral("P")).isEmpty());
  EXPECT_TRUE(DebugStateFilePath(QStringLiteral("F"), QString()).isEmpty());
  // Each dot and slash turns into an underscore: "../F" becomes "___F", "P/.." becomes "P___", and
  // a further underscore joins them to "___F_P___".
  const QString path = DebugStateFilePath(QStringLiteral("../F"), QStringLiteral("P/.."));
  EXPECT_TRUE(path.endsWith(QStringLiteral("/workspaces/___F_P___/debug.json"))) << path.toStdString();
  // cleanPath resolves any ".." left in the path, so a name that climbed out of the data folder
  // would lose the common prefix and fail.
  EXPECT_TRUE(QDir::cleanPath(path).startsWith(QDir::cleanPath(dir.path()))) << path.toStdString();
  qunsetenv("QUORVEL_DATA_DIR");
}

// One input for DebugStateFromBytes with the expected outcome. The two counts are compared when
// Accepted is true; rejected cases leave them at 0.
struct TDebugStateCase {
  const char* Name;
  QByteArray Bytes;
  bool Accepted;
  int Breakpoints;  // kept
  int Watches;      // kept
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter.
// Without it a failure would show a raw dump of the struct's bytes.
void PrintTo(const TDebugStateCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class DebugStateLimits : public ::testing::TestWithParam<TDebugStateCase> {};

// Builds a JSON list of ACount items between AHead and ATail, putting the item's number, counted
// from 1, in place of each "#". For example "w#" in quotes, three times between "[" and "]", gives
// ["w1","w2","w3"]. Numbering keeps the items distinct, so limits are tested without duplicates.
QByteArray Repeat(const QByteArray& AItem, int ACount, const QByteArray& AHead, const QByteArray& ATail)
{
  QByteArray out = AHead;
  for (int i = 0; i < ACount; ++i) {
    // A comma goes before each item but the first, as JSON allows no trailing comma.
    if (i > 0)
      out += ',';
    // Works on a copy, because replace changes the array it is called on and AItem must keep its
    // "#" for the next round.
    out += QByteArray(AItem).replace("#", QByteArray::number(i + 1));
  }
  return out + ATail;
}

// Seeds the output with a marker watch first. A rejected input must leave it in place, and an
// accepted one must replace it: the "{}" case expects 0 watches, so the marker has to be gone.
TEST_P(DebugStateLimits, KeepsOnlyWhatFits)
{
  const TDebugStateCase& c = GetParam();
  TIDEDebugStateData data;
  data.Watches << QStringLiteral("untouched");
  EXPECT_EQ(DebugStateFromBytes(c.Bytes, data), c.Accepted);
  if (!c.Accepted) {
    EXPECT_EQ(data.Watches, QStringList{QStringLiteral("untouched")});
    return;
  }
  // Compares counts and not contents, so a case says how many entries survive but not which ones.
  EXPECT_EQ(data.Breakpoints.size(), c.Breakpoints);
  EXPECT_EQ(data.Watches.size(), c.Watches);
}

// One character over the longest unit name accepted. The UnitNames case also uses its first 256
// characters, which must be kept.
const QByteArray kLongName(257, 'N');
// Likewise one over the limit for a watch text; its first 4096 characters form the last entry of
// the WatchTexts case.
const QByteArray kLongWatch(4097, 'w');

// Malformed JSON, a root that is no object and input over 1 MiB are refused whole, while bad
// entries inside a valid object are dropped one by one. Past a limit the surplus is cut: 10001
// breakpoints leave 10000, 70 watches leave 64. The UTF-16 case is 17 characters at two bytes each
// plus the two-byte mark, hence the length 36. The lambda at the end turns Name into the test's
// name, so names must be unique and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugStateLimits,
    ::testing::Values(
        TDebugStateCase{"NotJson", "{\"Breakpoints\":", false, 0, 0},
        TDebugStateCase{"NotAnObject", "[1,2]", false, 0, 0},
        TDebugStateCase{"Empty", "", false, 0, 0},
        TDebugStateCase{"NoArrays", "{}", true, 0, 0},
        TDebugStateCase{"ArraysOfOtherKinds", "{\"Breakpoints\":{},\"Watches\":\"s\"}", true, 0, 0},
        TDebugStateCase{"Utf16WithMark",
                        QByteArray("\xFF\xFE{\0\"\0W\0a\0t\0c\0h\0e\0s\0\"\0:\0[\0\"\0s\0\"\0]\0}\0", 36), true, 0,
                        1},
        TDebugStateCase{"OverOneMebibyte",
                        "{\"Watches\":[\"s\"],\"x\":\"" + QByteArray(1024 * 1024, 'x') + "\"}", false, 0, 0},
        TDebugStateCase{"LinesOutsideTheRange",
                        "{\"Breakpoints\":[{\"UnitName\":\"M\",\"Line\":0},{\"UnitName\":\"M\",\"Line\":1},"
                        "{\"UnitName\":\"M\",\"Line\":1000000},{\"UnitName\":\"M\",\"Line\":1000001},"
                        "{\"UnitName\":\"M\",\"Line\":-3},{\"UnitName\":\"M\",\"Line\":4.0},"
                        "{\"UnitName\":\"M\",\"Line\":\"4\"},{\"UnitName\":\"M\",\"Line\":99999999999}]}",
                        true, 2, 0},
        TDebugStateCase{"UnitNames",
                        "{\"Breakpoints\":[{\"Line\":2},{\"UnitName\":\" \",\"Line\":2},{\"UnitName\":7,\"Line\":2},"
                        "\"MAIN\",null,{\"UnitName\":\"" +
                            kLongName + "\",\"Line\":2},{\"UnitName\":\"" + kLongName.left(256) + "\",\"Line\":2}]}",
                        true, 1, 0},
        TDebugStateCase{"TenThousandBreakpoints",
                        Repeat("{\"UnitName\":\"M\",\"Line\":#}", 10001, "{\"Breakpoints\":[", "]}"), true, 10000,
                        0},
        TDebugStateCase{"SixtyFourWatches", Repeat("\"w#\"", 70, "{\"Watches\":[", "]}"), true, 0, 64},
        TDebugStateCase{"WatchTexts",
                        "{\"Watches\":[\" s \",\"S\",\"\",\"  \",3,true,null,[],{},\"" + kLongWatch + "\",\"" +
                            kLongWatch.left(4096) + "\"]}",
                        true, 0, 4}),
    [](const ::testing::TestParamInfo<TDebugStateCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(DebugStateFile, WritesReplaceAndReadBack)
{
  QTemporaryDir dir;
  // The folders ws/a do not exist yet, so the first write has to create them.
  const QString path = dir.filePath(QStringLiteral("ws/a/debug.json"));
  WriteDebugStateFile(path, {{QStringLiteral("MAIN"), 4}}, {QStringLiteral("s")});
  WriteDebugStateFile(path, {{QStringLiteral("MAIN"), 5}}, {});
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), Utf8("\xEF\xBB\xBF{\"Breakpoints\":[{\"UnitName\":\"MAIN\",\"Line\":5}],\"Watches\":[]}"));
  // Lists hidden files too, so a temporary file left behind by the writer would show up.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("ws/a"))).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("debug.json")});

  TIDEDebugStateData data;
  EXPECT_TRUE(ReadDebugStateFile(path, data));
  EXPECT_EQ(data.Breakpoints.value(0).Line, 5);
  // A missing file and an empty path are ordinary outcomes that return false, in contrast to a
  // failed write, which throws.
  EXPECT_FALSE(ReadDebugStateFile(dir.filePath(QStringLiteral("none.json")), data));
  EXPECT_FALSE(ReadDebugStateFile(QString(), data));

  // A file in place of the folder: the write fails and raises.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  // Opening and closing it leaves an empty plain file under the name that the path below uses as a
  // folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_ANY_THROW(WriteDebugStateFile(dir.filePath(QStringLiteral("blocked/debug.json")), {}, {}));
}

// ---------------------------------------------------------------- the bound form

namespace {

const char kFirm[] = "F1000000-0000-4000-8000-00000000000A";
const char kProject[] = "E1000000-0000-4000-8000-0000000000A1";
// SetUp points each of these at the temporary folder and TearDown unsets them again. A variable
// added here is covered by both loops.
const char* const kEnv[] = {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"};

// Joins the rows' texts with line breaks, so that one string comparison checks the number of rows,
// their order and their wording.
QString ListText(const TKitListBox* AList)
{
  QStringList out;
  for (qint32 i = 0; i < AList->Count(); ++i)
    out << AList->Items(i)->Text();
  return out.join(u'\n');
}

// Signal 0 delivers nothing and just reports whether the process can be addressed. ESRCH alone
// counts as gone; another error, such as missing permission, means that the process still exists.
// Ids of 0 and below return early, because kill would take them for process groups.
bool ProcessGone(qint64 APid) { return APid <= 0 || (::kill(pid_t(APid), 0) != 0 && errno == ESRCH); }

}  // namespace

// Fixture with a real engine, a two-unit project and a form that is created but not yet bound.
// Tests first put files, settings or script text in place and then call Bind, which loads the
// debug state and drafts. Most steps call the form's handlers directly instead of clicking, and
// the runner's answers arrive while WaitFor pumps the main queue.
class FormRunTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here ends SetUp and skips the test body, yet TearDown still runs, which is
    // why it checks FForm for null.
    ASSERT_TRUE(FDir.isValid());
    // Comes before the engine and the form are created, so that the paths they ask for lie in the
    // temporary folder.
    for (const char* v : kEnv)
      qputenv(v, FDir.path().toUtf8());
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
    // Makes the test's own thread the main one; WaitFor later runs the queued callbacks on it.
    MainQueue::SetMainThread();
    AppContext().SetLanguage(QStringLiteral("en"));
    AppContext().SelectFirm(TAppFirm{QString::fromLatin1(kFirm), QStringLiteral("Acme"), {}, {}});
    TAppProject project;
    project.GUID = QString::fromLatin1(kProject);
    project.FirmGUID = QString::fromLatin1(kFirm);
    project.Name = QStringLiteral("Demo");
    AppContext().SelectProject(project);
    // The last-error request goes to a closed local port and fails at once.
    QuorvelApiClient().SetBaseUrl(QStringLiteral("https://127.0.0.1:9/services/"));
    // The toast history outlives a single test. The restore test reads its last entry, so
    // leftovers could make it pass wrongly.
    AppToastService().ClearHistory();

    FEngine = std::make_unique<TQuorvelIDE>();
    // The engine gets the same GUIDs as the app context above, and DebugJsonPath and DraftsPath
    // are built from them as well.
    FEngine->Scripter()->SetFirmGuid(QString::fromLatin1(kFirm));
    FEngine->Scripter()->SetProjectGuid(QString::fromLatin1(kProject));
    FEngine->Scripter()->SetProjectName(QStringLiteral("Demo"));
    TIDEProject* p = FEngine->Project();
    Main = AddUnit(p, QStringLiteral("MAIN"), QStringLiteral("PROJECT.SCRIPT"), ukCode,
                   {"var s: string;", "begin", "  s := 'Hi';", "  s := s + '!';", "  QuorvelLog(s);", "  Form1.Show;",
                    "end."});
    Form1 = AddUnit(p, QStringLiteral("Form1"), QStringLiteral("PROJECT.SCRIPT.UNIT"), ukForm,
                    {"//{$FORM TForm1, Form1.dfm}", "begin", "end."});
    for (const char* l : {"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240", "  ClientWidth = 360", "end"})
      Form1->ContentDes().Add(QString::fromLatin1(l));
    Form1->ValStr = QStringLiteral("WyxFormCode");
    // Done after all the content is in place, so that the units start out as saved and a later
    // IsDirty reflects what the test did.
    for (int i = 0; i < p->Count(); ++i)
      p->GetDocument(i)->CaptureLastSaved();
    // Puts MAIN in front. The tests use plain indexes from here on: 0 is MAIN, 1 is Form1.
    p->OpenDocument(0);
    FForm = new TFrmIDE(nullptr);
  }

  // Takes things down in reverse: the form holds pointers to parts of the engine after Bind, so it
  // is detached and deleted before the engine goes.
  void TearDown() override
  {
    if (FForm) {
      FForm->Detach();
      delete FForm;
    }
    FEngine.reset();
    SetSettingsAutosaveSeconds(60);  // the settings stay loaded for the next test: back to the default
    AppContext().ClearProject();
    AppContext().ClearFirm();
    for (const char* v : kEnv)
      qunsetenv(v);
    qunsetenv("QUORVEL_RUNNER_PATH");
  }

  // Appends a unit to the given project and fills in its code. Being static and taking the project
  // as a parameter, it also serves the draft tests, which build a second project.
  static TIDEDocument* AddUnit(TIDEProject* AProject, const QString& AName, const QString& AModule, TIDEUnitKind AKind,
                               std::initializer_list<const char*> ACode)
  {
    TIDEDocument* d = AProject->AddDocument();
    d->Name = AName;
    d->ModName = AModule;
    d->Kind = AKind;
    // Numbers the GUID by the project's unit count, padded with zeros to 12 digits, so the first
    // unit ends in 000000000001. Units of one project get different GUIDs, but two projects repeat
    // them.
    d->GuidCod = QStringLiteral("C0000000-0000-4000-8000-%1").arg(AProject->Count(), 12, 10, QLatin1Char('0'));
    for (const char* l : ACode)
      d->ContentCod().Add(QString::fromUtf8(l));
    return d;
  }

  // Hands the engine's parts to the form. It is separate from SetUp so that a test can prepare
  // debug.json, drafts or the autosave setting beforehand, since the form reads them while
  // binding.
  void Bind()
  {
    FForm->Bind(FEngine->Project(), FEngine->Catalog(), FEngine->Commands(), FEngine->Scripter(), FEngine->Theme());
  }

  QString DebugJsonPath() const { return DebugStateFilePath(QString::fromLatin1(kFirm), QString::fromLatin1(kProject)); }
  // Gives an empty array when the file cannot be opened, so a missing file fails a comparison
  // instead of stopping the test.
  QByteArray DebugJson() const
  {
    QFile f(DebugJsonPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Joins both text panes, so a check does not depend on which of them a message went to.
  QString OutputText() const
  {
    return FForm->Output()->MemoMessages->Text() + QStringLiteral("\n") + FForm->Output()->MemoOut->Text();
  }
  // Runs queued main-thread work until the condition holds and returns false when the time is up.
  // Runner and network answers need this pumping; a plain sleep would not deliver them. The
  // condition may be evaluated many times, so it should have no side effects.
  bool WaitFor(const std::function<bool()>& ACondition, int AMs = 20000)
  {
    return MainQueue::PumpUntil(ACondition, AMs, 10);
  }
  QString AppLog() const
  {
    QFile f(AppLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir FDir;
  std::unique_ptr<TQuorvelIDE> FEngine;
  // Deleted by hand in TearDown, as it is created without an owner.
  TFrmIDE* FForm = nullptr;
  // Points into the engine's project and is not deleted here; it must not be used once FEngine has
  // been reset.
  TIDEDocument* Main = nullptr;
  TIDEDocument* Form1 = nullptr;
};

// Walks one session through its stages: breakpoint, pause, watch, hover, step, continue, stop.
// Each stage starts from the state the one before it left, so the order of the blocks matters.
TEST_F(FormRunTest, DebugsDemoInTheRunner)
{
  Bind();
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Demo"));
  FForm->Editor()->ToggleBreakpointAtLine(4);  // a gutter click on MAIN line 4
  EXPECT_EQ(ListText(FForm->Debug()->BreakpointList()), QStringLiteral("MAIN : 4"));
  EXPECT_EQ(DebugJson(), Utf8("\xEF\xBB\xBF{\"Breakpoints\":[{\"UnitName\":\"MAIN\",\"Line\":4}],\"Watches\":[]}"));

  FForm->ToolbarDebugClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return FForm->Caption() == QStringLiteral("Demo (Paused)"); }))
      << FForm->Caption().toStdString() << "\n" << OutputText().toStdString();
  // Taken while the runner is alive, to check after the stop that this very process has ended.
  const qint64 pid = FEngine->Scripter()->RunnerProcessHandle();
  EXPECT_GT(pid, 0);
  EXPECT_EQ(FForm->LblTitle->Text(), QStringLiteral("Demo (Paused)"));
  TFrameToolbar* bar = FForm->Toolbar();
  EXPECT_FALSE(bar->BtnCompile()->Enabled());
  for (TKitButton* b : {bar->BtnContinue(), bar->BtnStop(), bar->BtnStepOver(), bar->BtnStepInto()})
    EXPECT_TRUE(b->Enabled()) << b->Name().toStdString();
  EXPECT_EQ(FForm->Editor()->ExecLine(), 4);
  EXPECT_EQ(ListText(FForm->Debug()->CallStackList()), QStringLiteral("Main : 4"));

  FForm->Debug()->AddWatchExpression(QStringLiteral("s"));  // the Debug panel's +
  ASSERT_TRUE(WaitFor([&] { return ListText(FForm->Debug()->WatchList()) == QStringLiteral("s = 'Hi'"); }))
      << ListText(FForm->Debug()->WatchList()).toStdString();
  EXPECT_EQ(DebugJson(),
            Utf8("\xEF\xBB\xBF{\"Breakpoints\":[{\"UnitName\":\"MAIN\",\"Line\":4}],\"Watches\":[\"s\"]}"));

  // Hovering a name while paused evaluates it in the runner; the answer goes to the editor.
  QStringList evaluated;
  // Keeps the form's own handler in a copy, because the next statement overwrites the member. The
  // replacement records the answer and passes it on, so the form goes on working as before.
  TIDEDebugEvaluatedNotify toForm = FEngine->Scripter()->OnDebugEvaluated;
  FEngine->Scripter()->OnDebugEvaluated = [&evaluated, toForm](const QString& AExpr, const QString& AValue,
                                                               const QString& AError) {
    // Value and error are put together, so an unexpected error text would break the comparison
    // below and show in its message.
    evaluated << AExpr + QStringLiteral(" = ") + AValue + AError;
    toForm(AExpr, AValue, AError);
  };
  FForm->EditorHoverEvaluate(FForm->Editor(), QStringLiteral("s + '?'"));
  ASSERT_TRUE(WaitFor([&] { return !evaluated.isEmpty(); }));
  EXPECT_EQ(evaluated[0], QStringLiteral("s + '?' = 'Hi?'"));

  FForm->ToolbarStepOverClick(nullptr);  // F8
  ASSERT_TRUE(WaitFor([&] { return FForm->Editor()->ExecLine() == 5; })) << FForm->Editor()->ExecLine();
  ASSERT_TRUE(WaitFor([&] { return ListText(FForm->Debug()->WatchList()) == QStringLiteral("s = 'Hi!'"); }))
      << ListText(FForm->Debug()->WatchList()).toStdString();

  // Another unit in front: the stop is not drawn there.
  FForm->ActivateUnit(nullptr, 1);
  FForm->UpdateRunState();
  EXPECT_EQ(FForm->Editor()->ExecLine(), 0);
  FForm->ActivateUnit(nullptr, 0);
  FForm->UpdateRunState();
  EXPECT_EQ(FForm->Editor()->ExecLine(), 5);

  FForm->ToolbarRunClick(nullptr);  // F9 continues
  ASSERT_TRUE(WaitFor([&] { return OutputText().contains(QStringLiteral("[Script] Hi!")); })) << OutputText().toStdString();
  // The log line is out but the script has not ended, because it went on to show Form1.
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Demo (Running)"));
  EXPECT_EQ(FForm->Editor()->ExecLine(), 0);
  FForm->EditorHoverEvaluate(FForm->Editor(), QStringLiteral("s"));  // running: nothing is asked
  // The condition is never true, so this pumps for the full 200 ms and gives an unwanted answer
  // time to turn up before the count is checked.
  MainQueue::PumpUntil([] { return false; }, 200, 10);
  EXPECT_EQ(evaluated.size(), 1);

  FForm->ToolbarStopClick(nullptr);
  EXPECT_TRUE(OutputText().contains(QStringLiteral("Script process stopped."))) << OutputText().toStdString();
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Demo"));
  EXPECT_EQ(FForm->Editor()->ExecLine(), 0);
  // The stop must also have cleared the session's files from the run folder.
  EXPECT_TRUE(QDir(FDir.filePath(QStringLiteral("run"))).entryList(QDir::Files).isEmpty());
  // The process may need a moment to go away after the form already shows the idle state, so this
  // is polled for up to 3 seconds.
  EXPECT_TRUE(WaitFor([&] { return ProcessGone(pid); }, 3000));
}

TEST_F(FormRunTest, CompileAndRunNeedAnEnabledServiceAndAnIdleRunner)
{
  Bind();
  int runs = 0;
  // Counts the host's run notifications apart from what the scripter does with them.
  FEngine->SetOnRun([&] { ++runs; });
  FEngine->SetScripterEnabled(false);
  FForm->ToolbarRunClick(nullptr);
  EXPECT_EQ(runs, 1);  // the host hears of it, the service does nothing
  EXPECT_TRUE(OutputText().contains(QStringLiteral("Script run is disabled.")) ||
              !FEngine->Scripter()->IsRunning());
  FForm->ToolbarCompileClick(nullptr);
  EXPECT_FALSE(OutputText().contains(QString::fromUtf8("Compiling 2 unit(s)…")));
  FEngine->SetScripterEnabled(true);
  // A marker line that the next compile has to clear away.
  FForm->Output()->Append(mkWarning, QStringLiteral("old line"));
  FForm->ToolbarCompileClick(nullptr);  // the output starts afresh
  EXPECT_TRUE(OutputText().contains(QString::fromUtf8("Compiling 2 unit(s)…"))) << OutputText().toStdString();
  EXPECT_FALSE(OutputText().contains(QStringLiteral("old line")));
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Demo"));
}

// Feeds made-up stops straight to the form without a runner, to test how a unit name and a line
// turn into an active unit and a caret position.
TEST_F(FormRunTest, StopsShowInTheUnitTheyName)
{
  Bind();
  struct TCase {
    const char* Unit;
    int Line;
    int Active;
  } cases[] = {{"TForm1", 3, 1}, {"Main", 4, 0}, {"form1", 2, 1}, {"MAIN", 0, 1}};  // line 0: no jump
  for (const TCase& c : cases) {
    TQvDebugState state;
    state.Paused = state.Running = true;
    state.UnitName = QString::fromLatin1(c.Unit);
    state.Line = c.Line;
    FForm->ScripterDebugPaused(state);
    EXPECT_EQ(FEngine->Project()->ActiveIndex(), c.Active) << c.Unit;
    EXPECT_EQ(FForm->ViewMode(), vmCode) << c.Unit;
    EXPECT_EQ(FForm->Editor()->ExecLine(), 0) << c.Unit;  // nothing runs: no exec line stays
  }
  // A jump from the Debug panel to a unit the project lacks moves nothing.
  FForm->ActivateUnit(nullptr, 0);
  FForm->Editor()->Memo()->SetCaretPos({0, 0});
  FForm->JumpToSource(nullptr, QStringLiteral("Gone"), 3, false);
  EXPECT_EQ(FEngine->Project()->ActiveIndex(), 0);
  EXPECT_EQ(FForm->Editor()->Memo()->CaretPos().Line, 0);
  // The last argument tells that the line is counted as the runner counts it. For Form1 this takes
  // off the directive line, so 3 becomes 2.
  FForm->JumpToSource(nullptr, QStringLiteral("Form1"), 3, true);  // a runner line: editor line 2
  EXPECT_EQ(FEngine->Project()->ActiveIndex(), 1);
  // The memo counts lines from 0, hence the + 1 to compare with the editor's numbers.
  EXPECT_EQ(FForm->Editor()->Memo()->CaretPos().Line + 1, 2);
  EXPECT_EQ(FForm->Editor()->ExecLine(), 2);
  FForm->JumpToSource(nullptr, QStringLiteral("MAIN"), 3, false);  // a breakpoint's line as it is
  EXPECT_EQ(FForm->Editor()->Memo()->CaretPos().Line + 1, 3);

  // The lookup ignores case and surrounding blanks and takes the form's class name for its unit,
  // so " tform1 " finds Form1. Unknown and empty names give -1.
  EXPECT_EQ(FForm->FindUnitIndex(QStringLiteral(" tform1 ")), 1);
  EXPECT_EQ(FForm->FindUnitIndex(QStringLiteral("Other")), -1);
  EXPECT_EQ(FForm->FindUnitIndex(QString()), -1);

  // An output line names a stored line: Form1's line 3 is its editor line 2.
  FForm->ActivateUnit(nullptr, 0);
  FForm->OutputActivateLine(nullptr, QStringLiteral("Unit 'Form1' failed. Source position: 3,5"));
  EXPECT_EQ(FEngine->Project()->ActiveIndex(), 1);
  EXPECT_EQ(FForm->Editor()->Memo()->CaretPos().Line + 1, 2);
  // An error naming a unit that the project lacks leaves the active unit alone.
  FForm->OutputActivateLine(nullptr, QStringLiteral("Unit 'Nowhere' failed. Source position: 3,5"));
  EXPECT_EQ(FEngine->Project()->ActiveIndex(), 1);
}

// The form remembers the last exception text it showed, so that repeated stops on one exception do
// not open the alert again.
TEST_F(FormRunTest, AnExceptionTextShowsOncePerRun)
{
  Bind();
  TQvDebugState state;
  state.Paused = state.Running = true;
  state.UnitName = QStringLiteral("Main");
  state.Line = 3;
  state.ExceptionText = QStringLiteral("Boom");
  FForm->ScripterDebugPaused(state);
  ASSERT_TRUE(FForm->AlertModal());
  EXPECT_TRUE(FForm->AlertModal()->Visible());
  EXPECT_EQ(FForm->AlertModal()->LblMessage->Text(), QStringLiteral("Boom\r\n\r\nMain : 3"));
  // Hidden by hand, so that the next check can tell whether the second stop opened it again.
  FForm->AlertModal()->SetVisible(false);

  // Differs from the first text just in case and outer blanks, which the comparison ignores.
  state.ExceptionText = QStringLiteral(" BOOM ");
  FForm->ScripterDebugPaused(state);
  EXPECT_FALSE(FForm->AlertModal()->Visible());

  // The end of a run clears the remembered text, so the same exception may be shown again in the
  // next run.
  FForm->ScripterRunnerExit();
  EXPECT_TRUE(FForm->LastShownDebugException().isEmpty());
  // Without a unit name the alert leaves out the position. It shows the text as it came, outer
  // blanks included, although the comparison ignores them.
  state.UnitName.clear();
  FForm->ScripterDebugPaused(state);
  EXPECT_TRUE(FForm->AlertModal()->Visible());
  EXPECT_EQ(FForm->AlertModal()->LblMessage->Text(), QStringLiteral(" BOOM "));
}

TEST_F(FormRunTest, DebugStateLoadsWithoutRewritingAndSaveErrorsAreLogged)
{
  const QByteArray stored("\xEF\xBB\xBF{ \"Breakpoints\": [{\"UnitName\":\"MAIN\",\"Line\":3}, {\"UnitName\":\"MAIN\",\"Line\":0}],"
                          " \"Watches\": [\" s \", \"s\", \"\"] }");
  // The file has to be there before Bind, which is when the form reads it.
  ASSERT_TRUE(Paths::WriteFileAtomic(DebugJsonPath(), stored));
  Bind();
  ASSERT_EQ(FEngine->Project()->Breakpoints().Count(), 1);
  EXPECT_EQ(FEngine->Project()->Breakpoints().GetItem(0).Line, 3);
  // " s " is trimmed and then equals the second entry, and the empty text is dropped, so one watch
  // is left of three.
  EXPECT_EQ(FForm->Debug()->WatchExpressions(), QStringList{QStringLiteral("s")});
  EXPECT_EQ(DebugJson(), stored);  // loading wrote nothing
  EXPECT_EQ(ListText(FForm->Debug()->BreakpointList()), QStringLiteral("MAIN : 3"));

  // The workspace folder turned into a file: toggling still works, the failure is logged.
  const QString workspace = QFileInfo(DebugJsonPath()).absolutePath();
  ASSERT_TRUE(QDir(workspace).removeRecursively());
  QFile blocker(workspace);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_NO_THROW(FForm->Editor()->ToggleBreakpointAtLine(5));
  EXPECT_EQ(FEngine->Project()->Breakpoints().Count(), 2);
  EXPECT_TRUE(AppLog().contains(QStringLiteral("[WARN] Debug state: "))) << AppLog().toStdString();
}

// Adds a way to leave a drafts file behind before the form is bound.
class FormDraftTest : public FormRunTest {
protected:
  // A drafts file holding an edit of MAIN, as a crashed session left it.
  void LeaveDraftOfMain()
  {
    // A separate project, so that writing the draft leaves the engine's MAIN clean and without the
    // edit.
    TIDEProject copy;
    TIDEDocument* d = AddUnit(&copy, QStringLiteral("MAIN"), QStringLiteral("PROJECT.SCRIPT"), ukCode, {"begin", "end."});
    // Gives the copy the GUID of the real unit, so that the draft belongs to MAIN whatever number
    // AddUnit handed out.
    d->GuidCod = Main->GuidCod;
    d->ContentCod().Clear();
    for (int i = 0; i < Main->ContentCod().Count(); ++i)
      d->ContentCod().Add(Main->ContentCod()[i]);
    // Index 2 is the third line, between "begin" and the first assignment. The restore test looks
    // for the text at this same index.
    d->ContentCod().Insert(2, QStringLiteral("  // edited in a child"));
    d->MarkDirty();
    TIDEDraftStore(DraftsPath()).WriteDirty(&copy);
    // Inside a helper a fatal failure leaves the helper but not the test that called it.
    ASSERT_TRUE(QFile::exists(DraftsPath()));
  }
  QString DraftsPath() const { return ProjectDraftsPath(QString::fromLatin1(kFirm), QString::fromLatin1(kProject)); }
};

TEST_F(FormDraftTest, RestoringAppliesTheDraftAndSaysSo)
{
  LeaveDraftOfMain();
  Bind();
  ASSERT_TRUE(FForm->ConfirmModal());
  EXPECT_TRUE(FForm->ConfirmModal()->Visible());
  EXPECT_EQ(FForm->PendingConfirm(), pcRestoreDrafts);
  EXPECT_EQ(FForm->ConfirmModal()->LblTitle->Text(), QStringLiteral("Restore unsaved changes"));
  const QString message = FForm->ConfirmModal()->LblMessage->Text();
  // The message names the time of the draft in the middle, so the test compares its beginning and
  // its end.
  EXPECT_TRUE(message.startsWith(QStringLiteral("Found unsaved changes in 1 unit(s) from "))) << message.toStdString();
  EXPECT_TRUE(message.endsWith(QStringLiteral(
      ". Restore them? Restored units stay unsaved until you save. Cancel discards them.")))
      << message.toStdString();
  // Calls the handler of the confirm button directly. The restored unit must come out dirty, since
  // its text is not saved yet.
  FForm->ConfirmConfirmed(nullptr);
  EXPECT_TRUE(Main->IsDirty());
  EXPECT_EQ(Main->ContentCod()[2], QStringLiteral("  // edited in a child"));
  ASSERT_FALSE(AppToastService().History().isEmpty());
  EXPECT_EQ(AppToastService().History().last().Text, QStringLiteral("Restored 1 unsaved unit(s)."));
  EXPECT_TRUE(QFile::exists(DraftsPath()));  // until the next draft write
}

TEST_F(FormDraftTest, CancellingDeletesTheDrafts)
{
  LeaveDraftOfMain();
  Bind();
  EXPECT_EQ(FForm->PendingConfirm(), pcRestoreDrafts);
  FForm->WriteDrafts();  // no writes while the question is open
  // Cancelling is final: the drafts file goes, and MAIN keeps its saved text.
  FForm->ConfirmCancelled(nullptr);
  EXPECT_FALSE(QFile::exists(DraftsPath()));
  EXPECT_FALSE(Main->IsDirty());
}

TEST_F(FormDraftTest, AutosaveFollowsTheSetting)
{
  // Set before Bind, which sets up the timer. Zero turns off both the timer and the draft written
  // when the window loses focus.
  SetSettingsAutosaveSeconds(0);
  Bind();
  EXPECT_FALSE(FForm->DraftTimer()->Enabled());
  Main->ContentCod().Add(QStringLiteral("// more"));
  Main->MarkDirty();
  FForm->FrmIDEDeactivate(nullptr);
  EXPECT_FALSE(QFile::exists(DraftsPath()));

  SetSettingsAutosaveSeconds(2);
  // The form takes up a changed setting when the timer is restarted. The setting is in seconds and
  // the interval in milliseconds, so 2 gives 2000.
  FForm->RestartDraftTimer();
  EXPECT_TRUE(FForm->DraftTimer()->Enabled());
  EXPECT_EQ(FForm->DraftTimer()->Interval(), 2000u);
  // Losing focus writes the drafts at once, without waiting for the timer.
  FForm->FrmIDEDeactivate(nullptr);
  EXPECT_TRUE(QFile::exists(DraftsPath()));
  // Detaching stops the timer and drops the draft store, so nothing is left to write for a project
  // that is no longer bound.
  FForm->Detach();
  EXPECT_FALSE(FForm->DraftTimer()->Enabled());
  EXPECT_FALSE(FForm->DraftStore());
}

TEST_F(FormDraftTest, TheAutosaveTimerWritesTheDirtyUnits)
{
  SetSettingsAutosaveSeconds(1);
  Bind();
  ASSERT_TRUE(FForm->DraftTimer()->Enabled());
  FForm->Editor()->Memo()->SetCaretPos({0, 0});
  // Goes through the memo and not the document, so the test also covers the way from typing to a
  // dirty unit; the other tests call MarkDirty themselves.
  FForm->Editor()->Memo()->InsertText(QStringLiteral("// typed\r\n"));  // an edit in the code editor
  EXPECT_TRUE(Main->IsDirty());
  QElapsedTimer clock;
  clock.start();
  // Runs the Qt event loop as well as the main queue, so that the timer can fire. The loop ends as
  // soon as the file exists and gives up after 5 seconds, against an interval of one.
  while (!QFile::exists(DraftsPath()) && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    MainQueue::CheckSynchronize(0);
  }
  ASSERT_TRUE(QFile::exists(DraftsPath()));
  // Reads the file through a fresh store, which shows that a later session could load it.
  TIDEDraftStore store(DraftsPath());
  ASSERT_TRUE(store.LoadDrafts());
  ASSERT_EQ(store.Drafts().size(), 1);
  EXPECT_TRUE(store.Drafts()[0].ContentCod.contains(QStringLiteral("// typed")));
}

TEST_F(FormDraftTest, UnusableDraftsAndFailedWritesAreLogged)
{
  QDir().mkpath(QFileInfo(DraftsPath()).absolutePath());
  QFile bad(DraftsPath());
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // JSON cut off in the middle, as an interrupted write might leave it.
  bad.write("{\"drafts\":");
  bad.close();
  Bind();
  EXPECT_EQ(FForm->PendingConfirm(), pcNone);  // nothing offered
  EXPECT_TRUE(AppLog().contains(QStringLiteral("[WARN] Drafts ignored: Drafts file is not valid JSON.")))
      << AppLog().toStdString();

  // The drafts file's place taken by a folder: the write fails, is logged, and the timer goes on.
  ASSERT_TRUE(QFile::remove(DraftsPath()));
  // Creating a subfolder makes the drafts path itself a folder, and one that is not empty, so a
  // file cannot simply take its place.
  ASSERT_TRUE(QDir().mkpath(DraftsPath() + QStringLiteral("/x")));
  Main->MarkDirty();
  // Calls the timer's handler directly. The error has to be caught inside it, as one failed write
  // must not end autosaving.
  EXPECT_NO_THROW(FForm->DraftTimerTimer(nullptr));
  EXPECT_TRUE(AppLog().contains(QStringLiteral("[WARN] Draft autosave: "))) << AppLog().toStdString();
  EXPECT_TRUE(FForm->DraftTimer()->Enabled());
}

TEST_F(FormRunTest, LastErrorTabFollowsTheSelection)
{
  AppContext().ClearProject();
  Bind();
  EXPECT_EQ(FForm->Output()->MemoLastError->Text().trimmed().toStdString(), "No project selected.");
  // Detached first, because the form is bound a second time below with a project selected.
  FForm->Detach();

  TAppProject project;
  project.GUID = QString::fromLatin1(kProject);
  project.Name = QStringLiteral("Demo");
  AppContext().SelectProject(project);
  Bind();
  // Without a signed-in session the request fails before anything is sent: the error's user
  // message replaces the loading text.
  ASSERT_TRUE(WaitFor([&] { return !FForm->Output()->MemoLastError->Text().startsWith(QString::fromUtf8("Loading…")); }, 15000));
  EXPECT_FALSE(FForm->Output()->MemoLastError->Text().trimmed().isEmpty());
}

TEST_F(FormRunTest, ProcessQueryAndRunStateWithoutARun)
{
  Bind();
  // Both variables start with wrong values, so the checks show that the query really fills them
  // in.
  bool running = true;
  qint64 process = 7;
  FForm->DebugQueryProcess(nullptr, running, process);
  EXPECT_FALSE(running);
  EXPECT_EQ(process, 0);
  EXPECT_EQ(FForm->RunState(), 0);
  EXPECT_EQ(FForm->LblTitle->Text(), QStringLiteral("Demo"));
  AppContext().ClearProject();
  // The project is read from the app context on each update, so after clearing it the title and
  // the caption fall back to their general texts.
  FForm->UpdateRunState();
  EXPECT_EQ(FForm->LblTitle->Text(), QStringLiteral("Editor"));
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Quorvel IDE"));
  FForm->Detach();  // unbound: the commands do nothing
  FForm->ToolbarRunClick(nullptr);
  FForm->ToolbarDebugClick(nullptr);
  FForm->ToolbarStopClick(nullptr);
  EXPECT_EQ(FForm->RunState(), 0);
}

// The last-error tab against the local cloud, its replies set per case.
class FormLastErrorTest : public FormRunTest {
protected:
  // Starts the cloud once for the whole suite. If the start fails the pointer is still set, and
  // the IsRunning check in SetUp then stops each test.
  static void SetUpTestSuite()
  {
    FCloud = new qvcloud::TLocalCloud;
    ASSERT_TRUE(FCloud->Start(QStringLiteral(QV_SOURCE_DIR "/ide/cloud/tests/data/seed.json"))) << FCloud->Error().toStdString();
  }
  static void TearDownTestSuite()
  {
    delete FCloud;
    FCloud = nullptr;
  }
  void SetUp() override
  {
    FormRunTest::SetUp();
    ASSERT_TRUE(FCloud && FCloud->IsRunning());
    // Must follow the base SetUp, which points the client at a closed port.
    QuorvelApiClient().SetBaseUrl(FCloud->BaseUrl());
    // The cloud is shared between tests, so replies that an earlier one set up and did not use are
    // dropped first.
    FCloud->ClearFaults();
    bool done = false;
    // The login answers later through one of two callbacks. Both set done, so the wait below ends
    // on a failure too, and the error callback reports what went wrong.
    QuorvelApiClient().Auth().Login(
        QStringLiteral("dev@example.com"), QStringLiteral("Secret123"), [&](TObject*, const TQuorvelLoginResult&) { done = true; },
        [&](TObject*, const TQuorvelApiError& AError) {
          done = true;
          ADD_FAILURE() << AError.Message.toStdString();
        },
        false);
    ASSERT_TRUE(WaitFor([&] { return done; }, 15000));
    ASSERT_FALSE(QuorvelApiClient().BearerToken().isEmpty());
  }
  void TearDown() override
  {
    // The client is shared by all tests; a token left in it would break those that expect to have
    // no session.
    QuorvelApiClient().ClearBearerToken();
    FormRunTest::TearDown();
  }
  // Sets up a canned answer for the next last-error request. It must be called before that request
  // is made.
  void ReplyOnce(int AStatus, const QByteArray& ABody) const
  {
    JsonObject action;
    action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
    action.AddInteger(QStringLiteral("status"), AStatus);
    action.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
    action.AddString(QStringLiteral("body"), QString::fromUtf8(ABody));
    ASSERT_TRUE(FCloud->AddFault({QStringLiteral("POST"), QStringLiteral("/services/Projects/GetProjectLastError"), QString()},
                                 action, 1));
  }
  static qvcloud::TLocalCloud* FCloud;
};

qvcloud::TLocalCloud* FormLastErrorTest::FCloud = nullptr;

TEST_F(FormLastErrorTest, ShowsTheEntriesOfTheReply)
{
  // In the first case three entries give two blocks: the one whose text and date are both blank is
  // skipped, and the one with just a date shows "(empty error text)". The refused case shows the
  // server's own message.
  struct TCase {
    const char* Name;
    int Status;
    QByteArray Body;
    const char* Text;
  } cases[] = {
      {"entries", 200,
       "{\"status\":true,\"message\":\"\",\"data\":[{\"projectError\":\"Boom\",\"projectDateTime\":\"2026-12-01 10:00\"},"
       "{\"projectError\":\" \",\"projectDateTime\":\"\"},{\"projectError\":\"\",\"projectDateTime\":\"2026-12-02\"}]}",
       "2026-12-01 10:00\r\nBoom\r\n---\r\n2026-12-02\r\n(empty error text)"},
      {"none", 200, "{\"status\":true,\"message\":\"\",\"data\":[]}", "No last error recorded for this project."},
      {"refused", 403, "{\"status\":false,\"message\":\"No access to this project.\",\"data\":[]}",
       "No access to this project."},
  };
  for (const TCase& c : cases) {
    ReplyOnce(c.Status, c.Body);
    // Binding already asks for the last error, so the first round uses Bind alone. Calling both
    // would send two requests for a single prepared reply.
    if (FForm->IsBound())
      FForm->ShowProjectLastError();
    else
      Bind();
    // Relies on the loading text being up as soon as the request starts; otherwise the wait would
    // end at once on the previous case's text.
    ASSERT_TRUE(WaitFor([&] { return !FForm->Output()->MemoLastError->Text().startsWith(QString::fromUtf8("Loading…")); },
                        15000))
        << c.Name;
    EXPECT_EQ(FForm->Output()->MemoLastError->Text().trimmed().toStdString(), std::string(c.Text)) << c.Name;
  }

  // A reply that arrives after Detach changes nothing.
  ReplyOnce(200, "{\"status\":true,\"message\":\"\",\"data\":[{\"projectError\":\"Late\",\"projectDateTime\":\"\"}]}");
  FForm->ShowProjectLastError();
  // The queue has not been pumped since the request, so its reply cannot have been handled before
  // the form lets go.
  FForm->Detach();
  const QString before = FForm->Output()->MemoLastError->Text();
  // Pumps for a full second, so that the late reply has time to arrive and be ignored.
  MainQueue::PumpUntil([] { return false; }, 1000, 10);
  EXPECT_EQ(FForm->Output()->MemoLastError->Text(), before);
}

TEST_F(FormRunTest, BreakpointsSetWhilePausedReachTheRunner)
{
  Bind();
  // Count the pauses on their way to the form.
  int pauses = 0;
  TIDEDebugPausedNotify toForm = FEngine->Scripter()->OnDebugPaused;
  FEngine->Scripter()->OnDebugPaused = [&pauses, toForm](const TQvDebugState& AState) {
    ++pauses;
    toForm(AState);
  };
  // Set on the project directly, before the session starts, so the runner gets it from the
  // beginning.
  FEngine->Project()->Breakpoints().Toggle(QStringLiteral("MAIN"), 3);
  FForm->ToolbarDebugClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return FForm->RunState() == 2 && FForm->Editor()->ExecLine() == 3; }))
      << OutputText().toStdString();
  FForm->Editor()->ToggleBreakpointAtLine(5);  // sent to the paused runner at once
  EXPECT_EQ(DebugJson(), Utf8("\xEF\xBB\xBF{\"Breakpoints\":[{\"UnitName\":\"MAIN\",\"Line\":3},"
                              "{\"UnitName\":\"MAIN\",\"Line\":5}],\"Watches\":[]}"));
  // The state can still read paused right after the click. Waiting for a higher count tells the
  // new stop from the old one.
  const int before = pauses;
  FForm->ToolbarContinueClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return pauses > before && FForm->RunState() == 2; })) << OutputText().toStdString();
  // The runner re-arms the breakpoints it is given, its current line's too: the first continue
  // after new breakpoints may stop on that line again. Continuing once more goes on.
  if (FEngine->Scripter()->LastDebugState().Line == 3) {
    const int again = pauses;
    FForm->ToolbarContinueClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return pauses > again && FForm->RunState() == 2; })) << OutputText().toStdString();
  }
  EXPECT_EQ(FForm->Editor()->ExecLine(), 5) << OutputText().toStdString();
  // Read before Detach, which ends the run.
  const qint64 pid = FEngine->Scripter()->RunnerProcessHandle();
  FForm->Detach();  // leaving the project ends the run
  EXPECT_TRUE(WaitFor([&] { return ProcessGone(pid); }, 3000));
}

TEST_F(FormRunTest, AnUncaughtScriptExceptionOpensTheAlert)
{
  Main->ContentCod().Clear();
  for (const char* l : {"var a: Integer;", "begin", "  a := 0;", "  a := 10 div a;", "  Form1.Show;", "end."})
    Main->ContentCod().Add(QString::fromLatin1(l));
  Bind();
  FForm->ToolbarDebugClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return FForm->AlertModal() && FForm->AlertModal()->Visible(); }, 20000))
      << OutputText().toStdString();
  EXPECT_FALSE(FForm->LastShownDebugException().isEmpty());
  EXPECT_TRUE(FForm->AlertModal()->LblMessage->Text().contains(QStringLiteral("Main : 4")))
      << FForm->AlertModal()->LblMessage->Text().toStdString();
  // The runner is still held at the exception, so the session is ended explicitly.
  FForm->ToolbarStopClick(nullptr);
  EXPECT_EQ(FForm->RunState(), 0);
}

namespace {

// Answers every input dialog with a fixed text and counts them.
class TInputCounter : public TDialogAnswerer {
public:
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override { return mrCancel; }
  bool InputQuery(const QString&, const QString&, QString& AValue) override
  {
    ++Asked;
    AValue = QStringLiteral("typed");
    return true;
  }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }
  int Asked = 0;
};

}  // namespace

TEST_F(FormRunTest, AddWatchTakesTheWordAtTheCaret)
{
  TInputCounter answers;
  // The answerer is a local object, so the previous one is put back at the end of the test, before
  // this one goes out of scope.
  TDialogAnswerer* previous = DialogService::SetAnswerer(&answers);
  FForm->EditorAddWatch(FForm->Editor());  // never bound: nothing, no dialog
  EXPECT_EQ(answers.Asked, 0);
  Bind();
  FForm->Editor()->Memo()->SetCaretPos({2, 3});  // on the "s" of "  s := 'Hi';"
  FForm->EditorAddWatch(FForm->Editor());
  EXPECT_EQ(FForm->Debug()->WatchExpressions(), QStringList{QStringLiteral("s")});
  EXPECT_EQ(answers.Asked, 0);
  EXPECT_EQ(DebugJson(), Utf8("\xEF\xBB\xBF{\"Breakpoints\":[],\"Watches\":[\"s\"]}"));
  FForm->EditorAddWatch(nullptr);  // no editor: the watch dialog asks
  EXPECT_EQ(answers.Asked, 1);
  // The typed expression is added after the one taken from the editor, so the order of entry is
  // kept.
  EXPECT_EQ(FForm->Debug()->WatchExpressions(), (QStringList{QStringLiteral("s"), QStringLiteral("typed")}));
  DialogService::SetAnswerer(previous);
}

TEST_F(FormRunTest, StepThenContinueRunsToTheEnd)
{
  Bind();
  FForm->Editor()->ToggleBreakpointAtLine(4);
  FForm->ToolbarDebugClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return FForm->Caption() == QStringLiteral("Demo (Paused)"); })) << OutputText().toStdString();
  FForm->ToolbarStepOverClick(nullptr);
  ASSERT_TRUE(WaitFor([&] { return FForm->RunState() == 2 && FForm->Editor()->ExecLine() == 5; }))
      << OutputText().toStdString();
  FForm->ToolbarRunClick(nullptr);
  ASSERT_TRUE(WaitFor([&] {
    return FForm->Caption() == QStringLiteral("Demo (Running)") && OutputText().contains(QStringLiteral("[Script] Hi!"));
  })) << FForm->Caption().toStdString() << "\n" << OutputText().toStdString();
  // Halting from the keyboard has the same effect as the Stop button: the caption is back to idle
  // with no wait in between.
  FForm->HaltFromKey();
  EXPECT_EQ(FForm->Caption(), QStringLiteral("Demo"));
}

TEST_F(FormRunTest, AnErrorLineBringsTheMessagesPanelBack)
{
  Bind();
  // Hides the panel first, so that the test can tell which kind of line brings it back. Plain
  // script output goes to its memo silently, and an error both lands in the messages and reveals
  // the panel.
  FForm->SetPanelVisible(dpMessages, false);
  FForm->ScripterLog(mkInfo, QStringLiteral("[Script] quiet"));
  EXPECT_FALSE(FForm->IsPanelShown(dpMessages));
  EXPECT_TRUE(FForm->Output()->MemoOut->Text().contains(QStringLiteral("[Script] quiet")));
  FForm->ScripterLog(mkError, QStringLiteral("Unit 'Form1' failed. Source position: 3,5"));
  EXPECT_TRUE(FForm->IsPanelShown(dpMessages));
  EXPECT_TRUE(FForm->Output()->MemoMessages->Text().contains(QStringLiteral("Source position: 3,5")));
}
