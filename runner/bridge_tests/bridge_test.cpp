// The runner's cloud bridge on the local cloud: the bodies and addresses it sends with the run's
// identity, its answers and texts, time-outs on the runtime clock and the one-request guard.
#include "ide/model/runlink/runsnapshot.h"
#include "platform/os/stopevent.h"
#include "runner/runnerlive.h"
#include "runtime/cloud/tests/live_fixture.h"
#include "runtime/core/ui_language.h"
#include "platform/os/mainqueue.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUuid>

#include <thread>

using namespace rtcloudtest;

namespace {

// Checks the cloud bridge at two levels against a cloud that runs locally. BridgeTest attaches a
// TIDERunnerLive inside the test process, calls its handlers directly and compares results and
// error texts with the request log, injected faults and a hand-moved clock. RunnerOnCloudTest
// writes a run snapshot, starts the runner program on it and follows it through its output, exit
// code and the same request log. Faults, where used, are set before the call that should meet
// them, and helper threads are joined before their test ends.
class BridgeTest : public LiveCloudTest {
protected:
  void SetUp() override
  {
    LiveCloudTest::SetUp();
    TApiClient::TrustCurrentToken();
    Qv::SetUiLang(QStringLiteral("en"));
    TIDERunnerLiveInfo live;
    // The blanks around the user, firm and project ids are deliberate: Attach trims them, and the
    // expected bodies, queries and suffixes are built from the bare ids, so a lost trim shows up
    // there.
    live.UserGuid = QStringLiteral("  B0000000-0000-4000-8000-000000000001 ");
    live.UserDisplayName = QStringLiteral("Alice");
    live.UserProfile = 2;
    FLive.Attach(QStringLiteral(" ") + kFirmA, kProjectA + QStringLiteral(" "), live);
  }
  void TearDown() override
  {
    // The hooks are global and capture the bridge's address, so they are taken out before the base
    // fixture is torn down.
    FLive.Detach();
    LiveCloudTest::TearDown();
  }
  QString Body(const QString& suffix)
  {
    auto log = Log();
    const auto found = RequestsTo(*log, suffix);
    return found.empty() ? QStringLiteral("<none>") : found.back()->GetString(QStringLiteral("body"));
  }
  // The tail the bridge adds to server and HTTP error texts. The time-out and in-progress texts
  // come without it.
  QString Suffix() const { return QStringLiteral(" | firmGuid=%1 | projectGuid=%2").arg(kFirmA, kProjectA); }
  // Advances the runtime clock once a request is in flight.
  static std::thread MoveClockWhenInFlight(qvcloud::TLocalCloud* cloud, const std::shared_ptr<TQvManualClock>& clock,
                                           qint64 ms)
  {
    // The handler under test blocks the main thread, so the clock has to be moved from another
    // one. The poll keeps the clock still until the service reports a request in flight. After 400
    // tries of 25 ms, about 10 s of real time, the clock moves anyway, so a request that never
    // arrives cannot hold the thread forever.
    return std::thread([cloud, clock, ms] {
      for (int i = 0; i < 400; ++i) {
        auto l = cloud->Requests();
        if (l && l->GetInteger(QStringLiteral("inFlight")) >= 1)
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      }
      clock->Advance(ms);
    });
  }

  TIDERunnerLive FLive;
};

TEST_F(BridgeTest, AttachInstallsTheHooksWithTheTrimmedIdentity)
{
  EXPECT_TRUE(FLive.Attached());
  EXPECT_EQ(FLive.UserGuid(), QStringLiteral("B0000000-0000-4000-8000-000000000001"));
  EXPECT_EQ(FLive.UserProfile(), 2);
  // Installer returns the owner pointer given to Install. Attach and Detach both use the bridge's
  // own address, so the owner must be the bridge now and null after Detach.
  EXPECT_EQ(GCloudQueryHook.Installer(), &FLive);
  EXPECT_EQ(GLastNotificationErrorHook.Installer(), &FLive);
  FLive.Detach();
  EXPECT_EQ(GCloudQueryHook.Installer(), nullptr);
  EXPECT_EQ(GSendNotificationHook.Installer(), nullptr);
}

TEST_F(BridgeTest, SendsPostTheirBodiesToTheirAddresses)
{
  FLive.HandleSendNotification(QStringLiteral("Başlık"), QStringLiteral("B"), QStringLiteral("U9"));
  EXPECT_EQ(Body(QStringLiteral("/Notification/SendToUser")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","toUserGuid":"U9","title":"Ba\u015Fl\u0131k","body":"B"})")
                .arg(kFirmA, kProjectA));
  // A list of blanks counts as no exclusions: the message goes to the whole project, and the body
  // has no excludedUserGuids field at all.
  FLive.HandleSendNotifyAllUsers(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("   "));
  EXPECT_EQ(Body(QStringLiteral("/Notification/SendToProject")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","title":"T","body":"B"})").arg(kFirmA, kProjectA));
  EXPECT_EQ(Count(QStringLiteral("/Notification/SendToProjectExcept")), 0);
  // Trimming only decides which address is used; the list itself is sent as the script gave it,
  // outer blanks included.
  FLive.HandleSendNotifyAllUsers(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral(" U1,U2 "));
  EXPECT_EQ(Body(QStringLiteral("/Notification/SendToProjectExcept")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","title":"T","body":"B","excludedUserGuids":" U1,U2 "})")
                .arg(kFirmA, kProjectA));

  // Both values need percent-encoding. Sent raw, the & in "a&b" would end the filter at "a" and
  // start a new parameter "b".
  FLive.HandleGetNotifications(QStringLiteral("G 1"), QStringLiteral("a&b"));
  auto log = Log();
  const auto gets = RequestsTo(*log, QStringLiteral("/Notification/GetNotifications"));
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(gets[0]->GetString(QStringLiteral("query")),
            QStringLiteral("firmGuid=%1&projectGuid=%2&filterGuid=G 1&filter=a&b").arg(kFirmA, kProjectA));  // as decoded
}

TEST_F(BridgeTest, AnswersAndFailuresGiveTheirTexts)
{
  // Error is the text LastNotificationError must give after the send. An empty one also means that
  // the send itself must return true.
  struct TCase {
    const char* Action;
    QString Error;
  } cases[] = {
      {R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":false}"})",
       QStringLiteral("The server did not return a valid notification result.") + Suffix()},
      {R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":false,\"message\":\"No devices\"}"})",
       QStringLiteral("No devices") + Suffix()},
      {R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":true}"})", QString()},
  };
  // The cases share one bridge and run in order, so the last one also shows that a successful send
  // wipes the text left by the failure before it.
  for (const TCase& c : cases) {
    ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToUser"), c.Action, 1));
    EXPECT_EQ(FLive.HandleSendNotification(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("U")),
              c.Error.isEmpty())
        << c.Action;
    EXPECT_EQ(FLive.LastNotificationError(), c.Error) << c.Action;
  }

  // No answer at all: the client's own text in the HTTP pattern.
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToUser"), R"({"action":"drop"})", 1));
  EXPECT_FALSE(FLive.HandleSendNotification(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("U")));
  // Status 0 stands for no HTTP answer. The words after it come from the client and may vary, so
  // just the start and the tail are compared.
  EXPECT_TRUE(FLive.LastNotificationError().startsWith(QStringLiteral("HTTP 0: "))) << FLive.LastNotificationError().toStdString();
  EXPECT_TRUE(FLive.LastNotificationError().endsWith(Suffix()));

  ASSERT_TRUE(Fault(QStringLiteral("GET"), QStringLiteral("/services/Notification/GetNotifications"),
                    R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":true,\"data\":[{\"t\":\"ş\"}]}"})",
                    1));
  auto log = Log();
  const TQvCloudQueryResult ok = FLive.HandleGetNotifications(QString(), QString());
  EXPECT_TRUE(ok.Success);
  // The script receives the "data" value alone, without the status envelope, written again as JSON
  // with non-ASCII letters escaped.
  EXPECT_EQ(ok.Json, QStringLiteral(R"([{"t":"\u015F"}])"));
  ASSERT_TRUE(Fault(QStringLiteral("GET"), QStringLiteral("/services/Notification/GetNotifications"),
                    R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":false}"})", 1));
  // With status false and no message in the reply, the bridge falls back on its own text and adds
  // the ids.
  EXPECT_EQ(FLive.HandleGetNotifications(QString(), QString()).ErrorMessage,
            QStringLiteral("Could not load notifications.") + Suffix());

  // A blank data id asks for the signed-in member.
  FLive.HandleProjectUserData(QStringLiteral("  "));
  log = Log();
  const auto asked = RequestsTo(*log, QStringLiteral("/Params/ProjectUserData"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0]->GetString(QStringLiteral("query")).endsWith(QStringLiteral("&dataId=B0000000-0000-4000-8000-000000000001")));
}

TEST_F(BridgeTest, AStalledQueryTimesOutAtThirtySecondsAndANestedOneIsRefused)
{
  // The limit is measured on this clock, so thirty seconds of waiting cost the test a fraction of
  // that in real time.
  auto clock = std::make_shared<TQvManualClock>();
  TQvClockScope scope(clock);
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/listoff"), R"({"action":"stall","maxMs":20000})"));
  TQvCloudQueryResult nested;
  bool nestedRan = false;
  // Queued before the query starts and run by the query's own wait, which works off the main queue
  // on this thread. The nested call therefore finds the guard taken.
  MainQueue::ForceQueue([&] {
    nested = FLive.HandleCloudSqlSelect(QStringLiteral("SELECT 1"));
    nestedRan = true;
  });
  // 29 s leaves the wait one second short of its limit. The second thread then lets 200 ms of real
  // time pass, enough for several 50 ms slices, before it adds the last second.
  std::thread mover = MoveClockWhenInFlight(cloud, clock, 29000);
  std::thread last([&] {
    mover.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    clock->Advance(1000);  // 30 s in all
  });
  const TQvCloudQueryResult r = FLive.HandleCloudQuery(2, QString(), QString());
  // Joining this thread is enough for both, because it has joined the mover itself. A std::thread
  // destroyed while still joinable would end the program.
  last.join();
  EXPECT_FALSE(r.Success);
  // A query that got no answer still hands the script an empty JSON list, so code that parses the
  // result has something valid to read.
  EXPECT_EQ(r.Json, QStringLiteral("[]"));
  EXPECT_EQ(r.ErrorMessage, QStringLiteral("Cloud query timed out."));
  ASSERT_TRUE(nestedRan);
  EXPECT_EQ(nested.Json, QStringLiteral("[]"));
  EXPECT_EQ(nested.ErrorMessage, QStringLiteral("A cloud request is already in progress."));
  // The refused call returned before it sent anything, so the service never saw the SQL.
  EXPECT_EQ(Count(QStringLiteral("/Template/ExecuteQuery")), 0);
}

TEST_F(BridgeTest, AStalledSendTimesOutAtTwentySeconds)
{
  auto clock = std::make_shared<TQvManualClock>();
  TQvClockScope scope(clock);
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToUser"),
                    R"({"action":"stall","maxMs":20000})"));
  // A single step of 20 s reaches the whole limit of a send, which is shorter than the 30 s of a
  // query.
  std::thread mover = MoveClockWhenInFlight(cloud, clock, 20000);
  EXPECT_FALSE(FLive.HandleSendNotification(QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("U")));
  mover.join();
  EXPECT_EQ(FLive.LastNotificationError(), QStringLiteral("Request timed out (20s); no response from the server."));
}

}  // namespace

// QuorvelRunner itself on the local cloud: the snapshot's token and address reach the bridge.
class RunnerOnCloudTest : public LiveCloudTest {
protected:
  // A test that fails before StopAndFinish leaves the runner running; it is killed here before the
  // local cloud goes away.
  void TearDown() override
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
    LiveCloudTest::TearDown();
  }
  // Returns void because the ASSERT macros need it. They leave just this helper, so after a failed
  // start the test goes on and fails at its WaitForLine.
  void Start(const char* main)
  {
    TQvProject project;
    project.Guid = kProjectA;
    project.FirmGuid = kFirmA;
    project.Name = QStringLiteral("Demo");
    project.Units.append({QStringLiteral("Main"), QString::fromUtf8(main), QString()});
    TIDERunnerLiveInfo live;
    // Token and address reach the runner through the snapshot, not the command line; Boot reads
    // them back and sets up its session from them.
    live.AuthToken = aliceToken;
    live.BaseUrl = cloud->BaseUrl();
    live.UserGuid = QStringLiteral("B0000000-0000-4000-8000-000000000001");
    live.UserDisplayName = QStringLiteral("Alice");
    live.Language = QStringLiteral("en");
    const QString path = TestRootDir() + QStringLiteral("/run-") + QUuid::createUuid().toString(QUuid::Id128) +
                         QStringLiteral(".json");
    WriteRunSnapshot(path, project, {}, {}, live);
    FEventName = QStringLiteral("Local\\QuorvelRunner-stop-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Must exist before the runner starts: the runner opens the event by name and, when it cannot,
    // runs on without a stop wait.
    FEvent = TNamedStopEvent::Create(FEventName);
    ASSERT_TRUE(FEvent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    FProcess.setProcessEnvironment(env);
    FProcess.start(QStringLiteral(QV_RUNNER_BINARY), {"--project", path, "--stop-event", FEventName});
    ASSERT_TRUE(FProcess.waitForStarted(5000));
  }
  // Lines read so far are kept and searched from the start by prefix, so a line that came in
  // during an earlier wait is still found.
  bool WaitForLine(const QString& text, int ms = 20000)
  {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      while (FProcess.canReadLine())
        FLines << QString::fromUtf8(FProcess.readLine()).trimmed();
      for (const QString& l : FLines)
        if (l.startsWith(text))
          return true;
      // Once the runner has ended and its output is drained, the line can no longer come, so the
      // wait gives up before its limit.
      if (FProcess.state() == QProcess::NotRunning && !FProcess.canReadLine())
        return false;
      FProcess.waitForReadyRead(20);
    }
    return false;
  }
  // Measures from just before the event is set until the process is gone. The remaining output is
  // added to FLines afterwards, so a check that some line is absent covers the whole run.
  int StopAndFinish(qint64* elapsed)
  {
    QElapsedTimer t;
    t.start();
    FEvent->Set();
    EXPECT_TRUE(FProcess.waitForFinished(5000));
    *elapsed = t.elapsed();
    FLines += QString::fromUtf8(FProcess.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return FProcess.exitCode();
  }

  QProcess FProcess;
  QString FEventName;
  std::unique_ptr<TNamedStopEvent> FEvent;
  QStringList FLines;
};

// "U9" is no member of the project: the service answers 404, and the script gets its text.
TEST_F(RunnerOnCloudTest, AScriptSendsANotificationWithTheSnapshotsToken)
{
  Start("begin\r\n  Quorvel.SendNotification('T', 'B', 'U9');\r\n  QuorvelLog('sent [' + Quorvel.GetLastNotificationError + ']');\r\nend.\r\n");
  ASSERT_TRUE(WaitForLine(QStringLiteral("[Script] sent ["))) << FLines.join('\n').toStdString();
  auto log = Log();
  const auto sends = RequestsTo(*log, QStringLiteral("/Notification/SendToUser"));
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0]->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","toUserGuid":"U9","title":"T","body":"B"})").arg(kFirmA, kProjectA));
  // The log holds the header in masked form, so the expected token is masked the same way. A match
  // shows the token's path from snapshot through session to request.
  EXPECT_EQ(sends[0]->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("authorization")), MaskedBearer(aliceToken));
  qint64 elapsed = 0;
  EXPECT_EQ(StopAndFinish(&elapsed), 0);
}

TEST_F(RunnerOnCloudTest, TheStopEventEndsAStalledQueryInTime)
{
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/listoff"), R"({"action":"stall","maxMs":20000})"));
  Start("begin\r\n  QuorvelLog('asking');\r\n  Quorvel.DBCloudQueryWith(2, '', '');\r\n  QuorvelLog('answered');\r\nend.\r\n");
  ASSERT_TRUE(WaitForLine(QStringLiteral("[Script] asking"))) << FLines.join('\n').toStdString();
  // The query reaches the service in this second and stalls there (the service logs it only when
  // it ends); the stop must end the run either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  qint64 elapsed = 0;
  EXPECT_EQ(StopAndFinish(&elapsed), 0) << FLines.join('\n').toStdString();
  // Two seconds is far below both the query's 30 s limit and the 20 s stall, so neither of them
  // can be what ended the run.
  EXPECT_LT(elapsed, 2000) << FLines.join('\n').toStdString();
  // The script must be halted inside its call. If the wait merely returned a failed result, the
  // script would go on and log this line.
  EXPECT_FALSE(FLines.contains(QStringLiteral("[Script] answered")));
}
