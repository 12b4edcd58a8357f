// The script service: its log kinds and breakpoints, a compile inside the IDE, and runs of the built
// QuorvelRunner with and without debugging.
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/appcontext.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/apppaths.h"
#include "ide/model/project.h"
#include "ide/model/workspacedir.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/testing/qstring_printer.h"
#include "scriptapi/script_api.h"
#include "services/network/factory/init_services.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The script API of the in-IDE compile session, once for the program.
class ScriptApiEnvironment : public ::testing::Environment {
public:
  // Google Test calls this before the first test of the program runs, so the tests that compile
  // in-process find the script API and the services already initialised.
  void SetUp() override {
    QvInitScriptApi();
    QvInitServices();
  }
  void TearDown() override { QvShutdownScriptApi(); }
};
// AddGlobalTestEnvironment takes ownership of the object, so nothing deletes it here. The variable
// exists to make the call happen during static initialisation, before the tests run, and is not
// read afterwards, hence maybe_unused.
[[maybe_unused]] const auto* gScriptApi = ::testing::AddGlobalTestEnvironment(new ScriptApiEnvironment);

TEST(ScripterService, ClassifiesRuntimeLines)
{
  // The first case holds the words of two kinds and expects mkError, so an error word outranks a
  // success word. Turkish lines are classified like English ones, and the last case, which has no
  // such word, comes out as mkInfo.
  struct TCase {
    const char* Text;
    TIDEMessageKind Kind;
  } cases[] = {
      {"Error: and Success", mkError}, {"Access violation", mkError},  {"an exception", mkError},
      {"Derleme başarılı.", mkSuccess}, {"Hata oluştu", mkError},      {"warning: x", mkWarning},
      {"uyarı", mkWarning},            {"[Run] Starting unit: Main", mkInfo},
  };
  // Some literals hold non-ASCII letters, so they are decoded as UTF-8. The text is streamed to
  // name the failing case.
  for (const TCase& c : cases)
    EXPECT_EQ(ClassifyLogMessage(QString::fromUtf8(c.Text)), c.Kind) << c.Text;
}

// Google Test builds a new fixture for each test, so every test starts with its own folder, an
// empty project and an idle service. What the service reports lands in FLog and FExits, and the
// tests pump the main queue until the expected entry is there.
class ScripterServiceTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure in SetUp skips the test body, so no test goes on with a folder that could
    // not be made. TearDown still runs.
    ASSERT_TRUE(FDir.isValid());
    // All four folders are the same temporary one. That is why the tests find the run files under
    // its "run" folder and script-api.json directly in it.
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qputenv(v, FDir.path().toUtf8());
    qputenv("QUORVEL_RUNNER_PATH", QV_RUNNER_BINARY);
    // The test's thread takes the role of the main thread, so the callbacks queued for that thread
    // run here, inside PumpUntil.
    MainQueue::SetMainThread();
    // The tests compare whole log texts in English, so the language is fixed and does not depend
    // on the machine.
    AppContext().SetLanguage(QStringLiteral("en"));
    // The kind is stored beside the text, though most checks look at the text alone.
    FService.OnLog = [this](TIDEMessageKind k, const QString& t) { FLog << QPair<TIDEMessageKind, QString>{k, t}; };
    FService.OnRunnerExit = [this] { ++FExits; };
    FService.SetFirmGuid(QStringLiteral("F1000000-0000-4000-8000-00000000000A"));
    FService.SetProjectGuid(QStringLiteral("E1000000-0000-4000-8000-0000000000A1"));
    FService.SetProjectName(QStringLiteral("Demo"));
  }
  void TearDown() override
  {
    // This runs after a failed ASSERT as well, so a runner left by an aborted test is stopped
    // here, while FLog and FExits, which the callbacks write to, still exist. Both are declared
    // after FService and are therefore destroyed before it.
    FService.Halt();
    // The environment belongs to the whole process, so the values must not leak into tests outside
    // this fixture.
    for (const char* v :
         {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR", "QUORVEL_RUNNER_PATH"})
      qunsetenv(v);
  }
  TIDEDocument* AddUnit(const QString& name, const QString& modName, const QStringList& code)
  {
    TIDEDocument* d = FProject.AddDocument();
    d->Name = name;
    d->ModName = modName;
    for (const QString& l : code)
      d->ContentCod().Add(l);
    return d;
  }
  void AddMain()
  {
    AddUnit(QStringLiteral("Main"), QStringLiteral("PROJECT.SCRIPT"),
            {"var s: string;", "begin", "  s := 'x';", "  QuorvelLog('hello ' + s);", "end."});
  }
  // The whole text must be equal; the kind is ignored. "[Script] hello" would not be found by a
  // line "[Script] hello x".
  bool Logged(const QString& text) const
  {
    for (const auto& l : FLog)
      if (l.second == text)
        return true;
    return false;
  }
  // Lines from the runner arrive through the main queue, so waiting has to pump it; a plain sleep
  // would never see them. Gives false when the text has not come within ms milliseconds.
  bool WaitLogged(const QString& text, int ms = 15000)
  {
    return MainQueue::PumpUntil([&] { return Logged(text); }, ms, 10);
  }
  // The log for failure messages, one line per entry with the numeric kind in front.
  QString Dump() const
  {
    QStringList out;
    for (const auto& l : FLog)
      out << QString::number(l.first) + " " + l.second;
    return out.join('\n');
  }
  // The names of the run files now on disk. QDir gives an empty list for a folder that does not
  // exist, so this also works before the first run has made it.
  QStringList RunFiles() const
  {
    return QDir(FDir.filePath(QStringLiteral("run"))).entryList(QDir::Files);
  }

  // Declared first and so destroyed last: the folder is removed from disk after the service and
  // the project are gone.
  QTemporaryDir FDir;
  TIDEProject FProject;
  TIDEScripterService FService;
  // In order of arrival, which the tests on log order depend on.
  QList<QPair<TIDEMessageKind, QString>> FLog;
  int FExits = 0;
};

TEST_F(ScripterServiceTest, BreakpointsGoWithRuntimeNamesAndStoredLines)
{
  AddMain();
  AddUnit(QStringLiteral("Lib"), QStringLiteral("LIB"), {"procedure P;", "begin", "end;"});
  // Toggled as "main" but expected back as "Main": a unit is matched without regard to letter
  // case, and the name handed on is the document's own.
  FProject.Breakpoints().Toggle(QStringLiteral("main"), 3);
  FProject.Breakpoints().Toggle(QStringLiteral("Lib"), 2);
  FProject.Breakpoints().Toggle(QStringLiteral("  "), 2);    // blank unit: not sent
  FProject.Breakpoints().Toggle(QStringLiteral("Other"), 5);  // no document: as it is
  const QVector<TQvBreakpoint> bps = TIDEScripterService::RuntimeBreakpoints(&FProject);
  // Four were toggled and the blank one drops out. The rest keep the order in which they were
  // toggled.
  ASSERT_EQ(bps.size(), 3);
  EXPECT_EQ(bps[0].UnitName, QStringLiteral("Main"));
  EXPECT_EQ(bps[0].Line, 3);
  EXPECT_EQ(bps[1].UnitName, QStringLiteral("Lib"));
  EXPECT_EQ(bps[2].UnitName, QStringLiteral("Other"));
  EXPECT_TRUE(TIDEScripterService::RuntimeBreakpoints(nullptr).isEmpty());
}

TEST_F(ScripterServiceTest, CompilesInsideTheIde)
{
  AddMain();
  AddUnit(QStringLiteral("Lib"), QStringLiteral("LIB"), {"procedure P;", "begin", "end;", "", "begin", "end."});
  EXPECT_TRUE(FService.Compile(&FProject)) << FService.LastError().toStdString();
  ASSERT_FALSE(FLog.isEmpty());
  // The count covers both documents, Main and Lib.
  EXPECT_EQ(FLog[0].second, QStringLiteral("Compiling 2 unit(s)…"));
  EXPECT_TRUE(Logged(QStringLiteral("Compile succeeded.")));
  // The compiled session's script API goes to the data folder, named in the last line.
  const QString api = QDir(FDir.path()).filePath(QStringLiteral("script-api.json"));
  EXPECT_EQ(FLog.last().second, QStringLiteral("Script API exported: ") + api);
  EXPECT_TRUE(QFileInfo(api).size() > 0);

  // Emptied so that the checks below see the second compile alone, not the lines of the first.
  FLog.clear();
  FProject.GetDocument(0)->ContentCod().Clear();
  // Nothing stands between := and the semicolon, so this is a syntax error and the compile has to
  // fail.
  FProject.GetDocument(0)->ContentCod().Add(QStringLiteral("begin x := ; end."));
  EXPECT_FALSE(FService.Compile(&FProject));
  EXPECT_TRUE(Logged(QStringLiteral("Compile failed.")));
  EXPECT_FALSE(FService.LastError().isEmpty());
  // A missing project is an exception, unlike a script that does not compile, which gives false
  // and sets LastError.
  EXPECT_THROW(FService.Compile(nullptr), EQuorvelException);
}

TEST_F(ScripterServiceTest, RunsAndHaltsTheRunner)
{
  AddMain();
  ASSERT_TRUE(FService.Execute(&FProject, false)) << FService.LastError().toStdString();
  // Both start lines are in the log by the time Execute returns, so they are checked without
  // pumping. value(0) gives an empty pair on an empty log, which fails the check without reading
  // out of range.
  EXPECT_EQ(FLog.value(0).second, QStringLiteral("Starting script process…"));
  EXPECT_TRUE(Logged(QStringLiteral("Script process started.")));
  const QStringList files = RunFiles();
  ASSERT_EQ(files.size(), 1);
  // Decimal digits, a dash, then upper-case hexadecimal digits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+-[0-9A-F]+\\.json$")).match(files[0]).hasMatch()) << files[0].toStdString();
  struct stat st {};
  // The run file must be readable and writable by its owner alone, and the folder open to its
  // owner alone. The mask 0777 cuts the file type bits off st_mode, leaving the permissions.
  ASSERT_EQ(stat(QFile::encodeName(FDir.filePath("run/" + files[0])).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(QFile::encodeName(FDir.filePath("run")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Linux shows a process's arguments here, each one ended by a NUL byte. The program and three
  // options with a value each make seven entries: the options sit at 1, 3 and 5, their values at
  // 2, 4 and 6. The split adds an empty entry after the last NUL.
  QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(FService.RunnerProcessHandle()));
  ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
  const QList<QByteArray> argv = cmdline.readAll().split('\0');
  ASSERT_GE(argv.size(), 7);
  EXPECT_EQ(argv[1], "--project");
  EXPECT_EQ(argv[2], QFile::encodeName(FDir.filePath("run/" + files[0])));
  EXPECT_EQ(argv[3], "--stop-event");
  EXPECT_EQ(argv[5], "--workdir");
  EXPECT_FALSE(cmdline.fileName().isEmpty());
  // A run without debugging must not be given a debug channel.
  for (const QByteArray& a : argv)
    EXPECT_NE(a, "--debug-pipe");

  // What the script logs comes back with "[Script] " in front.
  ASSERT_TRUE(WaitLogged(QStringLiteral("[Script] hello x"))) << Dump().toStdString();
  EXPECT_TRUE(Logged(QStringLiteral("Opening project in the script process…")));
  EXPECT_TRUE(Logged(QStringLiteral("[Run] Starting unit: Main")));
  QElapsedTimer t;
  t.start();
  FService.Halt();
  // Halt has to return within two seconds with the runner stopped.
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_TRUE(Logged(QStringLiteral("Script process stopped.")));
  EXPECT_TRUE(RunFiles().isEmpty());
  // The condition is never true, so this pumps for the full 200 ms and gives a late message of the
  // runner's exit time to arrive. A halted run counts as stopped, not ended: neither the "ended"
  // line nor OnRunnerExit may follow.
  MainQueue::PumpUntil([] { return false; }, 200, 10);
  EXPECT_FALSE(Logged(QStringLiteral("Script process ended.")));
  EXPECT_EQ(FExits, 0);

  FLog.clear();
  FService.Halt();  // nothing runs: nothing logged
  EXPECT_TRUE(FLog.isEmpty());
}

// A run after a compile and over a running one: the compile session's close, the old run's stop
// and the start come in this order, whatever the order of the work behind them.
TEST_F(ScripterServiceTest, ARunOverACompileAndARunLogsInItsOrder)
{
  AddMain();
  ASSERT_TRUE(FService.Compile(&FProject)) << Dump().toStdString();
  ASSERT_TRUE(FService.Execute(&FProject, false)) << FService.LastError().toStdString();
  ASSERT_TRUE(WaitLogged(QStringLiteral("[Run] Starting unit: Main"))) << Dump().toStdString();
  // The texts without their kinds, copied out so that a list stays as it was when FLog is cleared.
  const auto linesOf = [this] {
    QStringList texts;
    for (const auto& l : FLog)
      texts << l.second;
    return texts;
  };
  const QStringList first = linesOf();
  // This indexOf wants the pattern to match the whole string, hence the trailing ".*". It gives -1
  // when no line matches, which the ASSERT below catches.
  const int closed = int(first.indexOf(QRegularExpression(QStringLiteral("^\\[Session\\] Closed.*"))));
  const int starting = int(first.indexOf(QStringLiteral("Starting script process…")));
  ASSERT_GE(closed, 0) << first.join(" / ").toStdString();
  // A missing start line would be -1 and fail here too, since closed is at least 0.
  EXPECT_LT(closed, starting);
  EXPECT_EQ(first.value(starting + 1), QStringLiteral("Script process started."));
  FLog.clear();
  // There is no Halt in between: Execute itself stops the run that is still going.
  ASSERT_TRUE(FService.Execute(&FProject, false));
  // The whole list is compared, so the old run's stop comes first and no second "[Session] Closed"
  // line appears.
  EXPECT_EQ(linesOf(), QStringList({QStringLiteral("Script process stopped."), QStringLiteral("Starting script process…"),
                                    QStringLiteral("Script process started.")}));
  ASSERT_TRUE(WaitLogged(QStringLiteral("[Run] Starting unit: Main"))) << Dump().toStdString();
  FService.Halt();
  EXPECT_TRUE(RunFiles().isEmpty());
}

TEST_F(ScripterServiceTest, DebugsThroughTheChannel)
{
  AddMain();
  FProject.Breakpoints().Toggle(QStringLiteral("Main"), 4);
  // Set before the run starts, yet the first pause must already carry this watch.
  FService.SyncWatches({QStringLiteral("s")});
  QList<TQvDebugState> paused;
  int running = 0;
  QStringList evaluated;
  FService.OnDebugPaused = [&](const TQvDebugState& s) { paused << s; };
  FService.OnDebugRunning = [&] { ++running; };
  // Expression, value and error in one string, so a result without an error ends in the bar, as in
  // "1+2=3|".
  FService.OnDebugEvaluated = [&](const QString& e, const QString& v, const QString& err) {
    evaluated << e + "=" + v + "|" + err;
  };
  ASSERT_TRUE(FService.Execute(&FProject, true));
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return !paused.isEmpty(); }, 15000, 10));
  EXPECT_TRUE(FService.IsDebugging());
  EXPECT_TRUE(FService.IsPaused());
  EXPECT_EQ(paused[0].UnitName, QStringLiteral("Main"));
  EXPECT_EQ(paused[0].Line, 4);
  ASSERT_EQ(paused[0].Watches.size(), 1);

  FService.SyncWatches({QStringLiteral("s"), QStringLiteral("1")});  // answered with a paused event
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return paused.size() >= 2; }, 15000, 10));
  EXPECT_EQ(paused[1].Watches.size(), 2);
  FService.EvaluateWatch(QStringLiteral("1+2"));
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return !evaluated.isEmpty(); }, 15000, 10));
  EXPECT_EQ(evaluated[0], QStringLiteral("1+2=3|"));
  FService.DebugContinue();
  // Both are awaited: the running event has to arrive and the service's own paused flag has to
  // clear, because the next step depends on the service not being paused.
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return running > 0 && !FService.IsPaused(); }, 15000, 10));
  FService.EvaluateWatch(QStringLiteral("2+2"));  // running: nothing is sent
  MainQueue::PumpUntil([] { return false; }, 200, 10);
  // Still the one answer from the pause; "2+2" brought none within the 200 ms.
  EXPECT_EQ(evaluated.size(), 1);
  ASSERT_TRUE(WaitLogged(QStringLiteral("[Script] hello x")));
  FService.Halt();
  EXPECT_FALSE(FService.IsDebugging());
}

TEST_F(ScripterServiceTest, AFormUnitsEditorLinePausesAtItsStoredLine)
{
  // Main starts the form unit by name; the breakpoint lies in that unit, not here.
  AddUnit(QStringLiteral("Main"), QStringLiteral("PROJECT.SCRIPT"), {"begin", "  Quorvel.RunUnit('Form1');", "end."});
  // Stored line 1 is the form directive the editor does not show: editor line 4 is stored line 5.
  TIDEDocument* form = AddUnit(QStringLiteral("Form1"), QStringLiteral("PROJECT.SCRIPT.UNIT"),
                               {"//{$FORM TForm1, Form1.dfm}", "var t: string;", "begin", "  t := 'One';",
                                "  QuorvelLog('greet ' + t);", "end."});
  // The kind makes this a form unit, and with it the editor's line numbers run one behind the
  // stored ones.
  form->Kind = ukForm;
  form->ValStr = QStringLiteral("WyxFormCode");
  for (const char* l : {"object Form1: TForm1", "  Caption = 'One'", "end"})
    form->ContentDes().Add(QString::fromLatin1(l));
  FProject.Breakpoints().Toggle(QStringLiteral("Form1"), 4);
  QList<TQvDebugState> paused;
  FService.OnDebugPaused = [&](const TQvDebugState& s) { paused << s; };
  ASSERT_TRUE(FService.Execute(&FProject, true)) << FService.LastError().toStdString();
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return !paused.isEmpty(); }, 15000, 10)) << Dump().toStdString();
  EXPECT_EQ(paused[0].UnitName, QStringLiteral("Form1"));
  EXPECT_EQ(paused[0].Line, 5);
  const TIDEDocument* doc = nullptr;
  int line = 0;
  ASSERT_TRUE(TIDEScripterService::EditorLocation(&FProject, paused[0].UnitName, paused[0].Line, &doc, &line));
  EXPECT_EQ(doc, form);
  EXPECT_EQ(line, 4);
  FService.DebugContinue();
  ASSERT_TRUE(WaitLogged(QStringLiteral("[Script] greet One"))) << Dump().toStdString();
  FService.Halt();
}

// The same for a routine of the form unit, called from Main through the unit's name.
TEST_F(ScripterServiceTest, AFormUnitRoutinesEditorLinePausesAtItsStoredLine)
{
  AddUnit(QStringLiteral("Main"), QStringLiteral("PROJECT.SCRIPT"), {"begin", "  Form1.Greet;", "end."});
  TIDEDocument* form = AddUnit(QStringLiteral("Form1"), QStringLiteral("PROJECT.SCRIPT.UNIT"),
                               {"//{$FORM TForm1, Form1.dfm}", "procedure Greet;", "begin", "  QuorvelLog('greet');",
                                "end;", "", "begin", "end."});
  form->Kind = ukForm;
  form->ValStr = QStringLiteral("WyxFormCode");
  for (const char* l : {"object Form1: TForm1", "  Caption = 'One'", "end"})
    form->ContentDes().Add(QString::fromLatin1(l));
  FProject.Breakpoints().Toggle(QStringLiteral("Form1"), 3);
  QList<TQvDebugState> paused;
  FService.OnDebugPaused = [&](const TQvDebugState& s) { paused << s; };
  ASSERT_TRUE(FService.Execute(&FProject, true)) << FService.LastError().toStdString();
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return !paused.isEmpty(); }, 15000, 10)) << Dump().toStdString();
  EXPECT_EQ(paused[0].UnitName, QStringLiteral("Form1"));
  EXPECT_EQ(paused[0].Line, 4);
  const TIDEDocument* doc = nullptr;
  int line = 0;
  ASSERT_TRUE(TIDEScripterService::EditorLocation(&FProject, paused[0].UnitName, paused[0].Line, &doc, &line));
  EXPECT_EQ(doc, form);
  EXPECT_EQ(line, 3);
  FService.DebugContinue();
  ASSERT_TRUE(WaitLogged(QStringLiteral("[Script] greet"))) << Dump().toStdString();
  FService.Halt();
}

TEST_F(ScripterServiceTest, ClosingTheLastFormEndsTheRunWithAllItsLines)
{
  AddUnit(QStringLiteral("Main"), QStringLiteral("PROJECT.SCRIPT"),
          {"var f: TForm; i: Integer;", "begin", "  f := TForm.Create(nil);", "  f.Show;",
           "  for i := 1 to 200 do QuorvelLog('line ' + IntToStr(i));", "  f.Close;", "end."});
  ASSERT_TRUE(FService.Execute(&FProject, false)) << FService.LastError().toStdString();
  // Nobody calls Halt here: the runner has to end by itself once the form is closed, and that is
  // what OnRunnerExit reports.
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return FExits > 0; }, 20000, 10)) << Dump().toStdString();
  // Time for a second exit report or a late log line to show up, so the checks for one exit and
  // for the last line mean something.
  MainQueue::PumpUntil([] { return false; }, 200, 10);
  EXPECT_EQ(FExits, 1);
  ASSERT_FALSE(FLog.isEmpty());
  EXPECT_EQ(FLog.last().second, QStringLiteral("Script process ended.")) << Dump().toStdString();
  // Every line of the script came before the end.
  qsizetype at = -1;
  for (int i = 1; i <= 200; ++i) {
    const QString want = QStringLiteral("[Script] line %1").arg(i);
    qsizetype found = -1;
    for (qsizetype k = at + 1; k < FLog.size() && found < 0; ++k)
      if (FLog[k].second == want)
        found = k;
    ASSERT_GE(found, 0) << want.toStdString();
    at = found;
  }
  // The run file goes when the runner ends by itself, as it does after a Halt.
  EXPECT_TRUE(RunFiles().isEmpty());
  EXPECT_FALSE(FService.IsRunning());
}

TEST_F(ScripterServiceTest, RunsStartInTheProjectsWorkspaceWhenItExists)
{
  // The workspace folder does not exist yet, so runs start in the program's own folder.
  EXPECT_EQ(FService.RunnerWorkDir(), ExeDir());
  const QString workspace = ProjectWorkspaceDir(FService.FirmGuid(), FService.ProjectGuid());
  ASSERT_FALSE(workspace.isEmpty());
  ASSERT_TRUE(QDir().mkpath(workspace));
  EXPECT_EQ(FService.RunnerWorkDir(), workspace);
  // A blank project GUID names no workspace, so the program's folder is used again although the
  // earlier workspace still exists.
  FService.SetProjectGuid(QStringLiteral("  "));
  EXPECT_EQ(FService.RunnerWorkDir(), ExeDir());
}

TEST_F(ScripterServiceTest, AMissingRunnerLeavesNoSnapshot)
{
  AddMain();
  // Replaces the path set in SetUp with a file that does not exist; TearDown removes the variable.
  qputenv("QUORVEL_RUNNER_PATH", FDir.filePath("none").toUtf8());
  EXPECT_FALSE(FService.Execute(&FProject, true));
  EXPECT_EQ(FService.LastError(),
            QStringLiteral("QuorvelRunner.exe was not found in the IDE folder. Build QuorvelRunner (Win64) and try again."));
  // A start that fails must leave no run file behind.
  EXPECT_TRUE(RunFiles().isEmpty());
  EXPECT_FALSE(FService.IsRunning());
}

}  // namespace

// Runtime unit names reach documents through the one unit lookup: class names, "Main" for the
// project script, and stored lines of form units one below the editor's.
TEST(ScripterServiceLocation, EditorLocationLooksUnitsUpOnce) {
  TIDEProject project;
  TIDEDocument* main = project.AddDocument();
  main->Name = QStringLiteral("Project1");
  main->ModName = QStringLiteral("PROJECT.SCRIPT");
  TIDEDocument* form = project.AddDocument();
  form->Name = QStringLiteral("Form1");
  form->Kind = ukForm;
  const struct {
    const char* Unit;
    int Stored;
    const TIDEDocument* Doc;
    int Line;
  } cases[] = {{"Form1", 4, form, 3}, {"TForm1", 4, form, 3}, {"MAIN", 2, main, 2}, {"Main", 2, main, 2}};
  for (const auto& c : cases) {
    const TIDEDocument* doc = nullptr;
    int line = 0;
    ASSERT_TRUE(TIDEScripterService::EditorLocation(&project, QString::fromLatin1(c.Unit), c.Stored, &doc, &line)) << c.Unit;
    EXPECT_EQ(doc, c.Doc) << c.Unit;
    EXPECT_EQ(line, c.Line) << c.Unit;
  }
  // A unit without a document and a missing project both give false.
  EXPECT_FALSE(TIDEScripterService::EditorLocation(&project, QStringLiteral("Form2"), 1, nullptr, nullptr));
  EXPECT_FALSE(TIDEScripterService::EditorLocation(nullptr, QStringLiteral("Form1"), 1, nullptr, nullptr));
}
