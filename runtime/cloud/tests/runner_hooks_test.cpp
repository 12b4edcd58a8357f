// The project runner's blocking cloud hooks against the local cloud.
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/tests/live_fixture.h"
#include "runtime/core/ui_language.h"

#include "platform/os/mainqueue.h"

#include <thread>

using namespace rtcloudtest;

namespace {

// Sets the identity and installs the hooks directly, without opening a project, so the hooks are
// tested apart from the build and the script engine.
class RunnerHooksTest : public LiveCloudTest {
protected:
  void SetUp() override {
    LiveCloudTest::SetUp();
    Qv::SetUiLang(QStringLiteral("en"));
    TApiClient::TrustCurrentToken();
    // The hooks take firm and project from the runner, not from their arguments, so the identity
    // has to be there before the first call.
    ProjectRunner().SetIdentity(kFirmA, kProjectA, QStringLiteral("Demo"));
    ProjectRunner().InstallCloudHooks();
  }
  void TearDown() override {
    ProjectRunner().RemoveCloudHooks();
    ProjectRunner().ClearIdentity();
    LiveCloudTest::TearDown();
  }
};

TEST_F(RunnerHooksTest, HooksReachTheServicesAndBlockUntilTheAnswer) {
  // Called straight from the test with no PumpUntil: the hook pumps by itself and returns the
  // finished result.
  const TQvCloudQueryResult list = GCloudQueryHook.Call({}, 2, QString(), QString());
  EXPECT_TRUE(list.Success) << qPrintable(list.ErrorMessage);
  EXPECT_TRUE(list.Json.contains(QStringLiteral("\"data\":[")));
  const TQvCloudQueryResult sql = GCloudSqlSelectHook.Call({}, QStringLiteral("SELECT Id FROM Customers ORDER BY Id"));
  EXPECT_TRUE(sql.Success) << qPrintable(sql.ErrorMessage);
  const TQvCloudQueryResult saved = GCloudPostHook.Call({}, 2, QStringLiteral(R"({"Name":"Simit"})"));
  EXPECT_TRUE(saved.Success) << qPrintable(saved.ErrorMessage);
  // A GUID without braces has 32 digits and 4 hyphens, 36 characters in all.
  EXPECT_EQ(saved.ResultGuid.size(), 36);
  const TQvRemoteParamResult param = GFetchProjectParamHook.Call({}, QStringLiteral("SETTINGS"), QStringLiteral("Greeting"));
  EXPECT_TRUE(param.Found);
  EXPECT_TRUE(param.ErrorMessage.isEmpty());
  QStringList log;
  ProjectRunner().OnLog = [&log](const QString& line) { log << line; };
  EXPECT_TRUE(GSendMailNoReplayHook.Call(false, QStringLiteral("Subject"), QStringLiteral("Body"), QStringLiteral("a@example.test")));
  // The callback refers to the local log, so it is taken off before the ASSERT below can leave the
  // test.
  ProjectRunner().OnLog = nullptr;
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("[Mail] ")));
}

TEST_F(RunnerHooksTest, AStalledQueryTimesOutOnTheClockAndANestedOneIsRefused) {
  // The hook measures its wait on this clock, so the timeout is reached by moving the clock and
  // not by waiting for it.
  auto clock = std::make_shared<TQvManualClock>();
  TQvClockScope scope(clock);
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/listoff"), R"({"action":"stall","maxMs":20000})"));
  TQvCloudQueryResult nested;
  bool nestedRan = false;
  // Queued work that runs inside the wait: a second hook call, then the clock moves past the deadline.
  MainQueue::ForceQueue([&] {
    // The outer call's wait is what runs the queue, so this second call happens while the first
    // one is open. It has to be refused at once; waiting here would hold up the outer wait beneath
    // it.
    nested = GCloudSqlSelectHook.Call({}, QStringLiteral("SELECT 1"));
    nestedRan = true;
  });
  std::thread mover([&] {
    // Waits up to about 5 seconds (200 rounds of 25 ms) until the query is at the service, so that
    // the clock moves after the wait has begun.
    for (int i = 0; i < 200; ++i) {
      auto l = cloud->Requests();
      if (l && l->GetInteger(QStringLiteral("inFlight")) >= 1)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    clock->Advance(30000);
  });
  const TQvCloudQueryResult r = GCloudQueryHook.Call({}, 2, QString(), QString());
  // Joined before the checks, since an ASSERT that returned early would destroy a running thread.
  mover.join();
  EXPECT_FALSE(r.Success);
  // A failed query still carries an empty JSON array, not an empty string.
  EXPECT_EQ(r.Json, QStringLiteral("[]"));
  EXPECT_EQ(r.ErrorMessage, QStringLiteral("Cloud query timed out."));
  ASSERT_TRUE(nestedRan);
  EXPECT_FALSE(nested.Success);
  EXPECT_EQ(nested.Json, QStringLiteral("[]"));
  EXPECT_EQ(nested.ErrorMessage, QStringLiteral("A cloud request is already in progress."));
  // The refused call never reached the service, so it was turned away before a request was built.
  EXPECT_EQ(Count(QStringLiteral("/Template/ExecuteQuery")), 0);
}

TEST_F(RunnerHooksTest, FailuresCarryTheirTexts) {
  // The escape stays as typed in the raw string and becomes the letter ı when the JSON is read,
  // which is what the expected text below contains.
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Params/MemberListOfFirmProjectParams"),
                    R"({"action":"reply","status":500,"body":"{\"message\":\"Parametre servisi kapal\u0131\"}"})"));
  const TQvRemoteParamResult param = GFetchProjectParamHook.Call({}, QStringLiteral("SETTINGS"), QStringLiteral("Greeting"));
  EXPECT_FALSE(param.Found);
  EXPECT_EQ(param.ErrorMessage, QStringLiteral("Parametre servisi kapalı"));
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToUser"),
                    R"({"action":"reply","status":500,"body":""})"));
  EXPECT_FALSE(GSendNotificationHook.Call(true, QStringLiteral("T"), QStringLiteral("B"), QStringLiteral("U")));
  // An empty body leaves no server message to show, so the text is put together from the status
  // and the identity. It stays readable through the second hook after the send has returned.
  EXPECT_EQ(GLastNotificationErrorHook.Call(QString()),
            QStringLiteral("HTTP 500: Sunucu boş hata yanıtı döndürdü. | firmGuid=%1 | projectGuid=%2").arg(kFirmA, kProjectA));
}

}  // namespace
