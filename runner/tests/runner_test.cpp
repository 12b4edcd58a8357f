// The built QuorvelRunner as the IDE starts it: the command line, the boot failures, the stop event
// and the debug commands over the channel, with the test as the IDE's end.
#include "ide/model/runlink/debugipc.h"
#include "ide/model/runlink/debugmessages.h"
#include "ide/model/runlink/runsnapshot.h"
#include "platform/os/mainqueue.h"
#include "platform/os/stopevent.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

const char* kMain =
    "var s: string;\r\n"
    "begin\r\n"
    "  s := 'x';\r\n"
    "  QuorvelLog('hello ' + s);\r\n"
    "end.\r\n";

// Drives one runner process at a time. FLines gathers its output over the whole test, so a test
// that starts several runs has to clear it between them.
class RunnerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    // These go into the test's own environment; Start copies that environment, so the runner gets
    // the same temporary folder.
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qputenv(v, FDir.path().toUtf8());
    MainQueue::SetMainThread();
  }
  void TearDown() override
  {
    // A runner is still alive here when an assertion ended the test before the stop event was set.
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qunsetenv(v);
  }
  // Writes a project with the single unit Main, always to run.json in the temporary folder, so a
  // test has one snapshot at a time.
  QString WriteSnapshot(const char* main, const QVector<TQvBreakpoint>& breakpoints = {},
                        const QStringList& watches = {})
  {
    TQvProject project;
    project.Guid = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");
    project.FirmGuid = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
    project.Name = QStringLiteral("Demo");
    project.Units.append({QStringLiteral("Main"), QString::fromUtf8(main), QString()});
    TIDERunnerLiveInfo live;
    live.Language = QStringLiteral("en");
    live.UserGuid = QStringLiteral("U1");
    const QString path = FDir.filePath(QStringLiteral("run.json"));
    WriteRunSnapshot(path, project, breakpoints, watches, live);
    return path;
  }
  void Start(const QStringList& args)
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);  // Qt's own warnings go to stderr
    FProcess.start(QStringLiteral(QV_RUNNER_BINARY), args);
    ASSERT_TRUE(FProcess.waitForStarted(5000));
  }
  // Reads the runner's lines until one contains text (or it ends).
  bool WaitForLine(const QString& text, int ms = 15000)
  {
    // Lines read by earlier calls stay in FLines and are searched again, so a text that has
    // already arrived is found at once.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      while (FProcess.canReadLine())
        FLines << QString::fromUtf8(FProcess.readLine()).trimmed();
      for (const QString& l : FLines)
        if (l.contains(text))
          return true;
      // Tested only after the complete lines were drained and searched, so the last words of a
      // runner that has just ended are not missed.
      if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine())
        return false;
      // The condition is never true and the time is zero: this just gives the main queue a turn,
      // so work queued by the debug channel is not held up while the test waits for output.
      MainQueue::PumpUntil([] { return false; }, 0, 0);
      FProcess.waitForReadyRead(20);
    }
    return false;
  }
  int Finish(int ms = 10000)
  {
    EXPECT_TRUE(FProcess.waitForFinished(ms));
    // Adds what WaitForLine has not consumed. Skipping empty parts drops the piece after the final
    // line break, which lets a test compare the whole list with the exact lines expected.
    FLines += QString::fromUtf8(FProcess.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return FProcess.exitCode();
  }
  static QString NewEventName()
  {
    return QStringLiteral("Local\\QuorvelRunner-stop-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  }

  QTemporaryDir FDir;
  QProcess FProcess;
  QStringList FLines;
};

TEST_F(RunnerTest, BootFailuresEndTheRunWithOneLine)
{
  struct TCase {
    QStringList Args;
    QString Line;
  } cases[] = {
      {{}, "Missing required argument: --project <file.json>"},
      {{"--project"}, "Missing required argument: --project <file.json>"},  // a switch at the end is absent
      {{"--project", FDir.filePath("none.json")},
       "Could not load the run snapshot: Project snapshot not found: " + FDir.filePath("none.json")},
  };
  // Each case is a new process. Comparing the whole list also proves that nothing else was logged,
  // such as the line about opening the project.
  for (const TCase& c : cases) {
    FLines.clear();
    Start(c.Args);
    EXPECT_EQ(Finish(), 1) << c.Args.join(' ').toStdString();
    EXPECT_EQ(FLines, QStringList{c.Line});
  }
  QFile bad(FDir.filePath("bad.json"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // This is well-formed JSON but an array, so the load fails on the snapshot's shape and not on
  // its syntax. Only the start of the message is checked.
  bad.write("[1,2]");
  bad.close();
  FLines.clear();
  Start({"--project", bad.fileName()});
  EXPECT_EQ(Finish(), 1);
  ASSERT_EQ(FLines.size(), 1);
  EXPECT_TRUE(FLines[0].startsWith("Could not load the run snapshot: Invalid project snapshot")) << FLines[0].toStdString();
}

TEST_F(RunnerTest, RunsTheProjectUntilTheStopEvent)
{
  const QString snapshot = WriteSnapshot(kMain);
  const QString eventName = NewEventName();  // not created yet: the runner creates it
  // The odd casing shows that switches are matched without regard to case.
  Start({"--PROJECT", snapshot, "--Stop-Event", eventName, "--workdir", FDir.path()});
  ASSERT_TRUE(WaitForLine("hello x")) << FLines.join('\n').toStdString();
  EXPECT_EQ(FLines.value(0), QStringLiteral("Opening project in the script process…"));
  EXPECT_EQ(FProcess.state(), QProcess::Running);  // no form closed it: the run goes on
  // Opened only after the script's line has been seen, because by then the runner has created the
  // event.
  auto event = TNamedStopEvent::Open(eventName, false);
  ASSERT_TRUE(event);
  QElapsedTimer t;
  t.start();
  event->Set();
  EXPECT_EQ(Finish(), 0);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_TRUE(QFile::exists(snapshot));  // the runner never deletes it
}

TEST_F(RunnerTest, ClosingTheLastFormEndsTheRunner)
{
  const char* main =
      "var f: TForm;\r\n"
      "begin\r\n"
      "  f := TForm.Create(nil);\r\n"
      "  f.Show;\r\n"
      "  QuorvelLog('shown');\r\n"
      "  f.Close;\r\n"
      "end.\r\n";
  // The event is never set, so exit code 0 can only come from the form's closing.
  Start({"--project", WriteSnapshot(main), "--stop-event", NewEventName()});
  EXPECT_EQ(Finish(15000), 0) << FLines.join('\n').toStdString();
  // Contains on a string list compares whole entries, so this also checks the exact prefix put
  // before script output; WaitForLine would accept a part of a line.
  EXPECT_TRUE(FLines.contains(QStringLiteral("[Script] shown"))) << FLines.join('\n').toStdString();
}

TEST_F(RunnerTest, TheStopEventEndsALoopingScriptInTime)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  // The loop never ends by itself. Exit code 0 rather than 3 shows that the script was interrupted
  // in an orderly way, before the watchdog's 1,500 ms ran out.
  Start({"--project", WriteSnapshot("var i: Integer;\r\nbegin\r\n  i := 0;\r\n  QuorvelLog('looping');\r\n  while True do\r\n    i := i + 1;\r\nend.\r\n"),
         "--stop-event", eventName});
  ASSERT_TRUE(WaitForLine("[Script] looping")) << FLines.join('\n').toStdString();
  QElapsedTimer t;
  t.start();
  event->Set();
  EXPECT_EQ(Finish(5000), 0) << FLines.join('\n').toStdString();
  EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(RunnerTest, AnUnservedDebugPipeStillRunsTheProject)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  // The pipe name is new and no server listens on it. The longer wait below leaves room for the
  // runner's attempt to connect, which comes before the project is opened, as the order of the two
  // lines shows.
  Start({"--project", WriteSnapshot(kMain), "--stop-event", eventName, "--debug-pipe", TIDEDebugIpc::NewPipeName()});
  ASSERT_TRUE(WaitForLine("hello x", 30000)) << FLines.join('\n').toStdString();
  EXPECT_EQ(FLines.value(0), QStringLiteral("Could not connect the debug pipe."));
  EXPECT_EQ(FLines.value(1), QStringLiteral("Opening project in the script process…"));
  event->Set();
  EXPECT_EQ(Finish(), 0);
}

TEST_F(RunnerTest, DebugRunPausesEvaluatesAndContinues)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  const QString pipe = TIDEDebugIpc::NewPipeName();
  // The handler below writes to these two lists by reference. They are declared before ipc, so
  // they are destroyed after it and outlive the handler.
  QStringList events;
  std::vector<std::unique_ptr<JsonObject>> messages;
  TIDEDebugIpc ipc;
  // The server has to listen before the runner starts, or the runner would find no pipe and go on
  // without debugging.
  ASSERT_TRUE(ipc.StartServer(pipe, [&](const QString& line) {
    QString name;
    auto m = ParseDebugMessage(line, name);
    events << name;
    messages.push_back(std::move(m));
  }));
  Start({"--project", WriteSnapshot(kMain, {{QStringLiteral("Main"), 3}}, {QStringLiteral("s")}), "--stop-event",
         eventName, "--debug-pipe", pipe});
  // The process id exists only after Start, so the expected peer cannot be named any earlier.
  ipc.SetExpectedPeer(FProcess.processId());
  // The count is a running total since the start of the test, not the number of new events: three
  // at the pause, five after the evaluations, six after the continue.
  const auto until = [&](int count) { return MainQueue::PumpUntil([&] { return events.size() >= count; }, 15000, 10); };
  ASSERT_TRUE(until(3)) << events.join(',').toStdString() << FLines.join('\n').toStdString();
  EXPECT_EQ(events.mid(0, 3), (QStringList{"ready", "running", "paused"}));
  const TQvDebugState paused = ParseDebugState(*messages[2]);
  EXPECT_EQ(paused.UnitName, QStringLiteral("Main"));
  EXPECT_EQ(paused.Line, 3);
  ASSERT_EQ(paused.Watches.size(), 1);

  // Four commands go out but only the first and the last are answered, so the total rises from 3
  // to 5. If either of the middle two were answered, events[4] would not be the length error.
  ipc.Send(DebugCmdEvaluate(QStringLiteral("1+2")));
  ipc.Send(QStringLiteral("not json"));  // ignored
  ipc.Send(QStringLiteral("{\"cmd\":\"dance\"}"));  // unknown: no answer
  // One character over the limit, the shortest expression that must be refused.
  ipc.Send(DebugCmdEvaluate(QString(kDebugMaxExpressionChars + 1, QLatin1Char('1'))));
  ASSERT_TRUE(until(5));
  EXPECT_EQ(events[3], QStringLiteral("evaluated"));
  EXPECT_EQ(messages[3]->GetString(QStringLiteral("value")), QStringLiteral("3"));
  EXPECT_EQ(events[4], QStringLiteral("evaluated"));
  EXPECT_EQ(messages[4]->GetString(QStringLiteral("error")), QStringLiteral("Expression too long."));

  ipc.Send(DebugCmdContinue());
  ASSERT_TRUE(until(6));
  EXPECT_EQ(events[5], QStringLiteral("running"));
  ASSERT_TRUE(WaitForLine("hello x"));
  event->Set();
  EXPECT_EQ(Finish(), 0);
  ipc.Stop();
}

TEST_F(RunnerTest, ALostChannelEndsAPauseAndTheRunGoesOn)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  const QString pipe = TIDEDebugIpc::NewPipeName();
  QStringList events;
  TIDEDebugIpc ipc;
  ASSERT_TRUE(ipc.StartServer(pipe, [&](const QString& line) {
    // Only the event's name is needed here; the parsed message is dropped.
    QString name;
    ParseDebugMessage(line, name);
    events << name;
  }));
  Start({"--project", WriteSnapshot(kMain, {{QStringLiteral("Main"), 3}}), "--stop-event", eventName, "--debug-pipe",
         pipe});
  ipc.SetExpectedPeer(FProcess.processId());
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return events.contains("paused"); }, 15000, 10));
  // No continue command is ever sent, so "hello x" can appear only if losing the channel itself
  // ends the pause.
  ipc.Stop();  // the IDE's end goes while the script is paused
  ASSERT_TRUE(WaitForLine("hello x")) << FLines.join('\n').toStdString();
  event->Set();
  EXPECT_EQ(Finish(), 0);
}

}  // namespace

TEST_F(RunnerTest, ContinueAfterReArmedBreakpointsLeavesTheLine)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  const QString pipe = TIDEDebugIpc::NewPipeName();
  QStringList events;
  std::vector<std::unique_ptr<JsonObject>> messages;
  TIDEDebugIpc ipc;
  ASSERT_TRUE(ipc.StartServer(pipe, [&](const QString& line) {
    QString name;
    messages.push_back(ParseDebugMessage(line, name));
    events << name;
  }));
  Start({"--project", WriteSnapshot(kMain, {{QStringLiteral("Main"), 3}}), "--stop-event", eventName, "--debug-pipe",
         pipe});
  ipc.SetExpectedPeer(FProcess.processId());
  const auto until = [&](int count) { return MainQueue::PumpUntil([&] { return events.size() >= count; }, 15000, 10); };
  ASSERT_TRUE(until(3)) << events.join(',').toStdString() << FLines.join('\n').toStdString();
  ASSERT_EQ(events[2], QStringLiteral("paused"));
  EXPECT_EQ(ParseDebugState(*messages[2]).Line, 3);

  // The IDE re-arms the same breakpoints (an edit, a sync) and continues: the run leaves line 3.
  ipc.Send(DebugCmdSetBreakpoints({{QStringLiteral("Main"), 3}}));
  ipc.Send(DebugCmdContinue());
  ASSERT_TRUE(until(4));
  EXPECT_EQ(events[3], QStringLiteral("running")) << events.join(',').toStdString();
  ASSERT_TRUE(WaitForLine("hello x")) << events.join(',').toStdString() << FLines.join('\n').toStdString();
  MainQueue::PumpUntil([] { return false; }, 200, 10);
  EXPECT_EQ(events.count(QStringLiteral("paused")), 1) << events.join(',').toStdString();
  event->Set();
  EXPECT_EQ(Finish(), 0);
  ipc.Stop();
}

TEST_F(RunnerTest, TheStopEventEndsAPausedRunInTime)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  const QString pipe = TIDEDebugIpc::NewPipeName();
  QStringList events;
  TIDEDebugIpc ipc;
  ASSERT_TRUE(ipc.StartServer(pipe, [&](const QString& line) {
    QString name;
    ParseDebugMessage(line, name);
    events << name;
  }));
  Start({"--project", WriteSnapshot(kMain, {{QStringLiteral("Main"), 3}}), "--stop-event", eventName, "--debug-pipe",
         pipe});
  ipc.SetExpectedPeer(FProcess.processId());
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return events.contains("paused"); }, 15000, 10)) << FLines.join('\n').toStdString();
  QElapsedTimer t;
  t.start();
  event->Set();
  // Exit code 0 means the paused script was released and ended in order; a runner stuck in its
  // pause would be ended by the watchdog with 3.
  EXPECT_EQ(Finish(5000), 0) << FLines.join('\n').toStdString();
  EXPECT_LT(t.elapsed(), 2000);
  // The log call is the line after the breakpoint, so its absence shows that the stop ended the
  // script and did not merely resume it.
  EXPECT_FALSE(FLines.join('\n').contains("hello x"));
  ipc.Stop();
}

TEST_F(RunnerTest, TheWatchdogEndsARunnerStuckInANativeSleep)
{
  const QString eventName = NewEventName();
  auto event = TNamedStopEvent::Create(eventName);
  ASSERT_TRUE(event);
  // A script loop can be interrupted between its steps, but this one call blocks for 60,000 ms, so
  // the orderly stop cannot take effect in time.
  Start({"--project", WriteSnapshot("begin\r\n  QuorvelLog('sleeping');\r\n  QuorvelSleep(60000);\r\nend.\r\n"),
         "--stop-event", eventName});
  ASSERT_TRUE(WaitForLine("[Script] sleeping")) << FLines.join('\n').toStdString();
  QElapsedTimer t;
  t.start();
  event->Set();
  // 3 is the watchdog's own exit code, which tells this forced end from the orderly 0 of the
  // looping script.
  EXPECT_EQ(Finish(5000), 3) << FLines.join('\n').toStdString();
  EXPECT_LT(t.elapsed(), 4000);  // the watchdog's 1,500 ms, far from the sleep's minute
  EXPECT_TRUE(FLines.contains(QStringLiteral("Script process did not stop in time."))) << FLines.join('\n').toStdString();
}
