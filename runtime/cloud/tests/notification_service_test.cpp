// TNotificationService against the local cloud, and the device file.
#include "runtime/cloud/notification_service.h"
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/tests/live_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

using namespace rtcloudtest;

namespace {

// Sends notifications through TNotificationService to the local cloud and compares the logged
// bodies and queries, and the texts its callbacks receive. A call records into a shared TNote, and
// the test pumps until Done is set. Firm and project are not arguments: the service takes them
// from ProjectRunner, so the fixture sets that identity and clears it afterwards, and both GUIDs
// show up in the requests and at the end of error texts. The device test needs no cloud; it starts
// this same program again to show that the device id outlives the process.
struct TNote {
  bool Done = false;
  bool Success = false;
  QString Text;
};

class NotificationTest : public LiveCloudTest {
protected:
  void SetUp() override {
    LiveCloudTest::SetUp();
    TApiClient::TrustCurrentToken();
    ProjectRunner().SetIdentity(kFirmA, kProjectA);
  }
  void TearDown() override {
    ProjectRunner().ClearIdentity();
    LiveCloudTest::TearDown();
  }
  static TNotificationSuccess Ok(const std::shared_ptr<TNote>& n) { return [n] { n->Done = n->Success = true; }; }
  static TNotificationError Err(const std::shared_ptr<TNote>& n) {
    return [n](const QString& m) { n->Done = true; n->Text = m; };
  }
  // The expected end of an error text. It is built from the constants, so it matches only while
  // the identity from SetUp is in place.
  QString Suffix() const { return QStringLiteral(" | firmGuid=%1 | projectGuid=%2").arg(kFirmA, kProjectA); }
};

TEST_F(NotificationTest, TheThreeSendsPostTheirBodies) {
  auto a = std::make_shared<TNote>(), b = std::make_shared<TNote>(), c = std::make_shared<TNote>();
  // A blank exclusion list excludes nobody, so this call goes to SendToProject and its body has no
  // excludedUserGuids. The next list has content and goes to SendToProjectExcept with its outer
  // spaces untouched.
  TNotificationService::SendToAllWithoutUsers(QStringLiteral("  "), QStringLiteral("Başlık"), QStringLiteral("Gövde"), Ok(a), Err(a));
  TNotificationService::SendToAllWithoutUsers(QStringLiteral(" U1,U2 "), QStringLiteral("T"), QStringLiteral("B"), Ok(b), Err(b));
  TNotificationService::SendToUser(QStringLiteral("B0000000-0000-4000-8000-000000000002"), QStringLiteral("T"), QStringLiteral("B"), Ok(c), Err(c));
  // All three calls run at once, so the log is read only after the last one has ended.
  ASSERT_TRUE(PumpUntil([&] { return a->Done && b->Done && c->Done; }));
  auto log = Log();
  // The match is on the end of the path, so SendToProjectExcept is not counted here and one
  // request is the right number.
  const auto all = RequestsTo(*log, QStringLiteral("/Notification/SendToProject"));
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","title":"Ba\u015Fl\u0131k","body":"G\u00F6vde"})").arg(kFirmA, kProjectA));
  const auto except = RequestsTo(*log, QStringLiteral("/Notification/SendToProjectExcept"));
  ASSERT_EQ(except.size(), 1u);
  EXPECT_EQ(except[0]->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"firmGuid":"%1","projectGuid":"%2","excludedUserGuids":" U1,U2 ","title":"T","body":"B"})").arg(kFirmA, kProjectA));
  const auto user = RequestsTo(*log, QStringLiteral("/Notification/SendToUser"));
  ASSERT_EQ(user.size(), 1u);
  EXPECT_TRUE(user[0]->GetString(QStringLiteral("body")).contains(QStringLiteral("\"toUserGuid\":\"B0000000-0000-4000-8000-000000000002\"")));
  // whatever the seed's answer, each call ended in exactly one callback
  for (const auto& n : {a, b, c})
    EXPECT_TRUE(n->Success || n->Text.endsWith(Suffix())) << qPrintable(n->Text);
}

TEST_F(NotificationTest, FailuresCarryTheIdentitySuffix) {
  // The last argument limits the rule to one request. Status 200 does not help: with a false
  // status and no message in the reply, the service supplies its own text.
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToUser"),
                    R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":false}"})", 1));
  auto n = std::make_shared<TNote>();
  TNotificationService::SendToUser(QStringLiteral("U"), QStringLiteral("T"), QStringLiteral("B"), Ok(n), Err(n));
  ASSERT_TRUE(PumpUntil([&] { return n->Done; }));
  EXPECT_EQ(n->Text, QStringLiteral("Sunucu geçerli bir bildirim sonucu döndürmedi.") + Suffix());

  // An error reply with an empty body gets a fixed sentence in place of the missing text, after
  // the HTTP status.
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Notification/SendToProject"),
                    R"({"action":"reply","status":500,"body":""})", 1));
  auto h = std::make_shared<TNote>();
  TNotificationService::SendToProject(QStringLiteral("T"), QStringLiteral("B"), Ok(h), Err(h));
  ASSERT_TRUE(PumpUntil([&] { return h->Done; }));
  EXPECT_EQ(h->Text, QStringLiteral("HTTP 500: Sunucu boş hata yanıtı döndürdü.") + Suffix());

  // Without an identity the suffix keeps its two labels with empty values, and a status of 0 is
  // printed like any other number.
  ProjectRunner().ClearIdentity();
  EXPECT_EQ(TNotificationService::NotificationHttpErrorText(QString(), 0),
            QStringLiteral("HTTP 0: Sunucu boş hata yanıtı döndürdü. | firmGuid= | projectGuid="));
}

TEST_F(NotificationTest, ListSendsTheQueryAndHandsOverData) {
  auto list = std::make_shared<TNote>();
  TNotificationService::GetNotifications(QString(), QStringLiteral("a&b"), [list](const QString& j) { list->Done = list->Success = true; list->Text = j; }, Err(list));
  ASSERT_TRUE(PumpUntil([&] { return list->Done; }));
  EXPECT_TRUE(list->Success) << qPrintable(list->Text);
  auto log = Log();
  const auto gets = RequestsTo(*log, QStringLiteral("/Notification/GetNotifications"));
  ASSERT_EQ(gets.size(), 1u);
  // The empty filterGuid is still sent, as a name without a value, and the order of the parameters
  // is part of the check.
  EXPECT_EQ(gets[0]->GetString(QStringLiteral("query")),
            QStringLiteral("firmGuid=%1&projectGuid=%2&filterGuid=&filter=a&b").arg(kFirmA, kProjectA))
      << "the log shows the query decoded";
  // A true status alone is no list: without a data member the call ends in the error callback.
  ASSERT_TRUE(Fault(QStringLiteral("GET"), QStringLiteral("/services/Notification/GetNotifications"),
                    R"({"action":"reply","status":200,"type":"application/json","body":"{\"status\":true}"})", 1));
  auto none = std::make_shared<TNote>();
  TNotificationService::GetNotifications(QString(), QString(), [none](const QString&) { none->Done = none->Success = true; }, Err(none));
  ASSERT_TRUE(PumpUntil([&] { return none->Done; }));
  EXPECT_EQ(none->Text, QStringLiteral("Bildirimler alınamadı.") + Suffix());
}

TEST_F(NotificationTest, NoPushTokenProviderSendsNothing) {
  // The rest of the test means something only while no provider is installed, so this is checked
  // first.
  ASSERT_EQ(GPushTokenProvider, nullptr);
  TQvScriptNotification script;
  script.RegisterToken();
  TNotificationService::UnregisterDeviceToken(QString(), nullptr, nullptr);
  // A request that is not sent gives no event to wait for, so the loop runs for a fixed time
  // before the log is counted.
  PumpUntil([] { return false; }, 300);
  // Counts requests to whatever path ends in DeviceToken, so one number covers both calls above.
  EXPECT_EQ(Count(QStringLiteral("DeviceToken")), 0);
}

TEST(NotificationDevice, TheDeviceIdStaysTheSameAcrossProcesses) {
  // The branch taken by the child process: it prints its id and returns. Without it the child
  // would delete the device file and start a child of its own.
  if (qEnvironmentVariableIsSet("QV_PRINT_DEVICE_ID")) {
    std::printf("DEVICE=%s\n", qPrintable(TNotificationService::GetOrCreateDeviceId()));
    return;
  }
  // Starts without a stored id, so the file found further down must have been written by this run.
  QFile::remove(TNotificationService::DeviceFilePath());
  TQvScriptNotification script;
  auto info = ParseJson(script.GetDeviceInfo());
  ASSERT_TRUE(info && info->AsObject());
  const QString id = info->AsObject()->GetString(QStringLiteral("deviceId"));
  EXPECT_EQ(info->AsObject()->GetString(QStringLiteral("platform")), QStringLiteral("windows"));
  EXPECT_TRUE(info->AsObject()->GetString(QStringLiteral("fcmToken")).isEmpty());
  // The id has braces and capital letters, and the child must print exactly this form.
  EXPECT_TRUE(id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')) && id == id.toUpper()) << qPrintable(id);
  ASSERT_TRUE(QFile::exists(TNotificationService::DeviceFilePath()));

  QProcess child;
  // The variables are added to a copy of this process's environment, so the child otherwise runs
  // under the same settings.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QV_PRINT_DEVICE_ID"), QStringLiteral("1"));
  env.insert(QStringLiteral("QV_KEEP_FOLDERS"), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  // The link leads to the running program, resolved here because it means something different in
  // each process. The filter limits the child to this one test.
  child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
              {QStringLiteral("--gtest_filter=NotificationDevice.TheDeviceIdStaysTheSameAcrossProcesses")});
  ASSERT_TRUE(child.waitForFinished(60000));
  // The child's output also holds gtest's own lines, so the id is searched for and not compared
  // with the whole text.
  EXPECT_TRUE(QString::fromUtf8(child.readAllStandardOutput()).contains(QStringLiteral("DEVICE=") + id));
}

}  // namespace
