// The request pipeline and the session gate against a local cloud on 127.0.0.1.
#include "cloudfixture.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/busyservice.h"
#include "ide/model/appcontext.h"
#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "platform/os/mainqueue.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>

using namespace qvidecloud::test;

namespace {

QString Fingerprint(const QString& token)
{
  return QStringLiteral("Bearer sha256:") +
         QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

struct TOutcome {
  bool Done = false;
  bool Ok = false;
  int Status = -1;
  QString Text;
  bool HadJson = false;
  bool OnUiThread = false;
};

TQuorvelApiDoneProc Into(TOutcome& o)
{
  return [&o](bool ok, int status, const QString& text, const JsonValue* json) {
    o.Done = true;
    o.Ok = ok;
    o.Status = status;
    o.Text = text;
    o.HadJson = json != nullptr;
    o.OnUiThread = MainQueue::IsMainThread();
  };
}

std::vector<QString> Paths(const std::vector<TSeen>& seen)
{
  std::vector<QString> out;
  for (const TSeen& s : seen)
    out.push_back(s.Method + QLatin1Char(' ') + s.Path);
  return out;
}

}  // namespace

TEST_F(CloudClientTest, SignInSendsTheExactBodyWithoutAuthorization)
{
  ClearLog();
  SignIn();
  const auto seen = Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Method, "POST");
  EXPECT_EQ(seen[0].Path, "Auth/Login");
  EXPECT_EQ(seen[0].Authorization, "");
  EXPECT_TRUE(seen[0].ContentType.startsWith("application/json"));
  const QByteArray sent = R"({"user":"dev@example.com","password":"Secret123","browser":"QuorvelIDE",)"
                          R"("longitude":"0","latitude":"0"})";
  EXPECT_EQ(seen[0].Body, QString::fromUtf8(sent).replace("Secret123", "***"));
  EXPECT_EQ(seen[0].BodySize, sent.size());
  EXPECT_EQ(AppContext().UserEmail(), kDevEmail);
  EXPECT_EQ(AppContext().AccessToken(), Api().BearerToken());
  EXPECT_FALSE(QFile::exists(SessionJsonPath()));
}

TEST_F(CloudClientTest, GatedCallsOfOneTurnShareOneCheckAndEachLaterTurnGetsItsOwn)
{
  SignIn();
  ClearLog();
  TOutcome a, b, c;
  Api().GetJson(QStringLiteral("Auth/GetMemberProfile"), true,
                [&](bool ok, int status, const QString& text, const JsonValue* json) {
                  Into(a)(ok, status, text, json);
                  // A call from a completion finds the gate idle: it gets a check of its own.
                  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(c));
                });
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(b));
  EXPECT_EQ(Api().GateQueueCount(), 2);
  ASSERT_TRUE(PumpUntil([&] { return a.Done && b.Done && c.Done; }));
  EXPECT_TRUE(a.Ok && b.Ok && c.Ok);
  const auto seen = Paths(Seen());
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "GET Auth/SessionKontrol");
  // The batch runs in parallel; the call made from the profile's completion has a check of its own.
  const auto profile = std::find(seen.begin(), seen.end(), QStringLiteral("GET Auth/GetMemberProfile"));
  ASSERT_NE(profile, seen.end());
  const auto check2 = std::find(seen.begin() + 1, seen.end(), QStringLiteral("GET Auth/SessionKontrol"));
  ASSERT_NE(check2, seen.end());
  EXPECT_GT(check2, profile);
  EXPECT_NE(std::find(check2, seen.end(), QStringLiteral("GET Auth/Kontrol")), seen.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), QStringLiteral("GET Auth/Kontrol")), 2);
  for (const TSeen& s : Seen())
    EXPECT_EQ(s.Authorization, Fingerprint(Api().BearerToken()));
}

TEST_F(CloudClientTest, HundredGatedCallsNeedOneCheckAndEndOnTheUiThread)
{
  SignIn();
  ClearLog();
  std::vector<TOutcome> outcomes(100);
  for (TOutcome& o : outcomes)
    Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(o));
  ASSERT_TRUE(PumpUntil([&] {
    return std::all_of(outcomes.begin(), outcomes.end(), [](const TOutcome& o) { return o.Done; });
  }, 60000));
  for (const TOutcome& o : outcomes) {
    EXPECT_TRUE(o.Ok);
    EXPECT_TRUE(o.OnUiThread);
  }
  const auto seen = Paths(Seen());
  ASSERT_EQ(seen.size(), 101u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), QStringLiteral("GET Auth/SessionKontrol")), 1);
  EXPECT_EQ(seen[0], "GET Auth/SessionKontrol");
  EXPECT_EQ(AppBusyService().WaitCount(), 0);
  EXPECT_EQ(Api().InFlightCount(), 0);
}

TEST_F(CloudClientTest, WithoutTokenAGatedCallFailsBeforeReturningAndSendsNothing)
{
  ClearLog();
  TOutcome o, direct;
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(o));
  Api().GetJson(QStringLiteral("Auth/SessionKontrol"), true, Into(direct));
  EXPECT_TRUE(o.Done);
  EXPECT_EQ(o.Status, 401);
  EXPECT_EQ(o.Text, "Not authenticated");
  EXPECT_TRUE(direct.Done);
  EXPECT_EQ(direct.Status, 401);
  EXPECT_TRUE(Seen().empty());
}

TEST_F(CloudClientTest, BaseAddressRules)
{
  struct TCase {
    QString Base;
    QString Text;
  };
  const TCase cases[] = {
      {QString(), QStringLiteral("BaseUrl is not configured")},
      {QStringLiteral("   "), QStringLiteral("BaseUrl is not configured")},
      {QStringLiteral("http://example.com/services"), kBaseUrlNotSecure},
      {QStringLiteral("ftp://127.0.0.1/services"), kBaseUrlNotSecure},
      {QStringLiteral("http://127.0.0.1.example.com/services"), kBaseUrlNotSecure},
  };
  SignIn();
  ClearLog();
  for (const TCase& c : cases) {
    Api().SetBaseUrl(c.Base);
    TOutcome direct, gated;
    Api().PostJson(QStringLiteral("Auth/Login"), std::make_unique<JsonObject>(), false, Into(direct));
    Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(gated));
    EXPECT_TRUE(direct.Done && gated.Done) << c.Base.toStdString();
    EXPECT_EQ(direct.Status, 0);
    EXPECT_EQ(direct.Text, c.Text);
    EXPECT_EQ(gated.Status, 0);
    EXPECT_EQ(gated.Text, c.Text);
    EXPECT_FALSE(direct.Ok || gated.Ok);
  }
  EXPECT_TRUE(Seen().empty());
  EXPECT_TRUE(IsAllowedApiAddress(QStringLiteral("http://localhost:1/x")));
  EXPECT_TRUE(IsAllowedApiAddress(QStringLiteral("http://[::1]:1/x")));
  EXPECT_TRUE(IsAllowedApiAddress(QStringLiteral("https://cloud.example/x")));
  EXPECT_EQ(NormalizeBaseUrl(QStringLiteral("  https://h/api  ")), "https://h/api/");
  EXPECT_EQ(NormalizeBaseUrl(QStringLiteral("https://h/api/")), "https://h/api/");
  EXPECT_EQ(NormalizeBaseUrl(QStringLiteral("  ")), "");
}

TEST_F(CloudClientTest, UnauthorizedWithoutTokenClearsItAndFiresOnce)
{
  SignIn();
  int fired = 0;
  Api().SetOnUnauthorized([&](TObject* sender) {
    EXPECT_EQ(sender, &Api());
    ++fired;
  });
  Reply("GET", "Auth/SessionKontrol", 401, R"({"status":false,"message":"Session expired","data":[]})", 1);
  TOutcome a, b;
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(a));
  Api().GetJson(QStringLiteral("Auth/GetMemberProfile"), true, Into(b));
  ASSERT_TRUE(PumpUntil([&] { return a.Done && b.Done; }));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(a.Status, 401);
  EXPECT_EQ(a.Text, "Session expired");
  EXPECT_EQ(b.Text, "Session expired");
  EXPECT_TRUE(Api().BearerToken().isEmpty());
  ClearLog();
  TOutcome next;
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(next));
  EXPECT_TRUE(next.Done);
  EXPECT_EQ(next.Text, "Not authenticated");
  EXPECT_TRUE(Seen().empty());
}

TEST_F(CloudClientTest, UnauthorizedWithNewTokenReplacesItAndRewritesARememberedSession)
{
  SignIn(true);
  const QByteArray before = ReadDataFile(QStringLiteral("session.json"));
  ASSERT_FALSE(before.isEmpty());
  int fired = 0;
  Api().SetOnUnauthorized([&](TObject*) { ++fired; });
  const QString old = Api().BearerToken();
  ASSERT_TRUE(FCloud->SetClock(30));  // a token of a later second
  Reply("GET", "Auth/SessionKontrol", 401, R"({"status":false,"message":"renew","data":[{"newJwtToken":"$NEW_TOKEN"}]})", 1);
  TOutcome a;
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(a));
  ASSERT_TRUE(PumpUntil([&] { return a.Done; }));
  EXPECT_TRUE(a.Ok);
  EXPECT_EQ(fired, 0);
  const QString renewed = Api().BearerToken();
  EXPECT_FALSE(renewed.isEmpty());
  EXPECT_NE(renewed, old);
  EXPECT_EQ(AppContext().AccessToken(), renewed);
  const auto seen = Seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().Authorization, Fingerprint(renewed));
  const QByteArray after = ReadDataFile(QStringLiteral("session.json"));
  EXPECT_NE(after, before);
  EXPECT_FALSE(after.contains(renewed.toUtf8()));
  QFile log(AppLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray logText = log.readAll();
  EXPECT_TRUE(logText.contains("SessionKontrol: bearer replaced with newJwtToken"));
  EXPECT_FALSE(logText.contains(renewed.toUtf8()));
  EXPECT_FALSE(logText.contains(old.toUtf8()));
}

TEST_F(CloudClientTest, ASealingFailureKeepsSignInAndRefreshForThisRunAndWritesNothing)
{
  // A configuration "folder" that is a file: no key for sealing the token can be made.
  QFile blocker(FConfig->path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("QUORVEL_CONFIG_DIR", blocker.fileName().toLocal8Bit());
  SignIn(true);  // the completion still arrives, as a success
  EXPECT_TRUE(ReadDataFile(QStringLiteral("session.json")).isEmpty());
  const QString old = Api().BearerToken();
  ASSERT_TRUE(FCloud->SetClock(30));
  Reply("GET", "Auth/SessionKontrol", 401, R"({"status":false,"message":"renew","data":[{"newJwtToken":"$NEW_TOKEN"}]})", 1);
  TOutcome a, b;
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(a));
  ASSERT_TRUE(PumpUntil([&] { return a.Done; }));
  EXPECT_TRUE(a.Ok);
  const QString renewed = Api().BearerToken();
  EXPECT_NE(renewed, old);
  Api().GetJson(QStringLiteral("Firms"), true, Into(b));  // the renewed token serves this run
  ASSERT_TRUE(PumpUntil([&] { return b.Done; }));
  EXPECT_TRUE(b.Ok) << b.Status << " " << b.Text.toStdString();
  EXPECT_EQ(Seen().back().Authorization, Fingerprint(renewed));
  EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("/session.json")));
  QFile log(AppLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray logText = log.readAll();
  // One failure for the sign-in and one for each renewal (the service may renew again on the later check).
  const qsizetype renewals = logText.count("SessionKontrol: bearer replaced with newJwtToken");
  EXPECT_GE(renewals, 1);
  EXPECT_EQ(logText.count("Session save failed: Could not protect session token"), 1 + renewals) << logText.constData();
  EXPECT_FALSE(logText.contains(renewed.toUtf8()));
  EXPECT_FALSE(logText.contains(old.toUtf8()));
}

TEST_F(CloudClientTest, FailedChecksFailEveryQueuedCall)
{
  struct TCase {
    int Status;
    QByteArray Body;
    QString Expected;
  };
  const TCase cases[] = {
      {200, R"({"status":false,"message":"No session","data":[]})", QStringLiteral("No session")},
      {200, R"({"status":false,"data":[]})", QStringLiteral(R"({"status":false,"data":[]})")},
      {500, R"(oops)", QStringLiteral("oops")},
  };
  for (const TCase& c : cases) {
    SignIn();
    FCloud->ClearFaults();
    Reply("GET", "Auth/SessionKontrol", c.Status, c.Body, 1);
    TOutcome a, b;
    Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(a));
    Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(b));
    ASSERT_TRUE(PumpUntil([&] { return a.Done && b.Done; }));
    EXPECT_EQ(a.Status, c.Status);
    EXPECT_EQ(a.Text, c.Expected);
    EXPECT_EQ(b.Text, c.Expected);
    EXPECT_FALSE(a.Ok || b.Ok);
  }
}

TEST_F(CloudClientTest, OnlyTwoHundredAndTwoHundredOneAreOk)
{
  Reply("POST", "Auth/RecoverPassword", 202, R"({"status":true,"message":"queued","data":[]})", 1);
  Reply("POST", "Auth/RecoverPassword", 302, R"({"status":true,"message":"moved","data":[]})", 1);
  Reply("POST", "Auth/RecoverPassword", 201, R"({"status":true,"message":"made","data":[]})", 1);
  for (int expected : {202, 302, 201}) {
    TOutcome o;
    auto body = std::make_unique<JsonObject>();
    body->AddString(QStringLiteral("email"), kDevEmail);
    Api().PostJson(QStringLiteral("Auth/RecoverPassword"), std::move(body), false, Into(o));
    ASSERT_TRUE(PumpUntil([&] { return o.Done; }));
    EXPECT_EQ(o.Status, expected);
    EXPECT_EQ(o.Ok, expected == 201);
    EXPECT_TRUE(o.HadJson);
  }
}

TEST_F(CloudClientTest, TransportFailuresGiveStatusZeroAndAnEmptyText)
{
  JsonObject drop;
  drop.AddString(QStringLiteral("action"), QStringLiteral("drop"));
  ASSERT_TRUE(FCloud->AddFault({QStringLiteral("POST"), QStringLiteral("/services/Auth/Login"), QString()}, drop, 1));
  TOutcome dropped;
  Api().PostJson(QStringLiteral("Auth/Login"), std::make_unique<JsonObject>(), false, Into(dropped));
  EXPECT_EQ(AppBusyService().WaitCount(), 1);
  ASSERT_TRUE(PumpUntil([&] { return dropped.Done; }));
  EXPECT_EQ(dropped.Status, 0);
  EXPECT_EQ(dropped.Text, "");
  EXPECT_FALSE(dropped.HadJson);
  EXPECT_EQ(AppBusyService().WaitCount(), 0);

  JsonObject stall;
  stall.AddString(QStringLiteral("action"), QStringLiteral("stall"));
  stall.AddInteger(QStringLiteral("maxMs"), 10000);
  ASSERT_TRUE(FCloud->AddFault({QStringLiteral("POST"), QStringLiteral("/services/Auth/Login"), QString()}, stall, 1));
  Api().SetTimeoutMs(500);
  TOutcome stalled;
  Api().PostJson(QStringLiteral("Auth/Login"), std::make_unique<JsonObject>(), false, Into(stalled));
  ASSERT_TRUE(PumpUntil([&] { return stalled.Done; }));
  EXPECT_EQ(stalled.Status, 0);
  EXPECT_EQ(AppBusyService().WaitCount(), 0);
  FCloud->Release();
  QFile log(AppLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("[WARN] Cloud request failed: POST Auth/Login: "));
}

TEST_F(CloudClientTest, AWrongCertificateAuthorityReachesNothing)
{
  const QByteArray saved = qgetenv("QUORVEL_CA_BUNDLE");
  qputenv("QUORVEL_CA_BUNDLE", QFile::encodeName(QStringLiteral("/etc/ssl/certs/ca-certificates.crt")));
  ClearLog();
  TOutcome o;
  Api().PostJson(QStringLiteral("Auth/Login"), std::make_unique<JsonObject>(), false, Into(o));
  ASSERT_TRUE(PumpUntil([&] { return o.Done; }));
  qputenv("QUORVEL_CA_BUNDLE", saved);
  EXPECT_EQ(o.Status, 0);
  EXPECT_TRUE(Seen().empty());
}

TEST_F(CloudClientTest, ARaisingRunFailsItsOwnCallAndTheBatchGoesOn)
{
  SignIn();
  TOutcome a, b;
  Api().GetJson(QStringLiteral("Auth/Kontrol"), true, Into(a));
  Api().GetJson(QStringLiteral("Auth/GetMemberProfile"), true, Into(b));
  // The check is on its way; the queued calls can no longer be built.
  Api().SetBearerToken(QStringLiteral("broken\r\nX-Injected: 1"));
  ASSERT_TRUE(PumpUntil([&] { return a.Done && b.Done; }));
  EXPECT_EQ(a.Status, 0);
  EXPECT_TRUE(a.Text.contains("line breaks are not allowed")) << a.Text.toStdString();
  EXPECT_EQ(b.Status, 0);
  EXPECT_TRUE(b.Text.contains("line breaks are not allowed"));
  EXPECT_EQ(AppBusyService().WaitCount(), 0);
  EXPECT_EQ(Api().InFlightCount(), 0);
}

TEST_F(CloudClientTest, OffTheUiThreadTheClientRefuses)
{
  QString message;
  std::unique_ptr<QThread> t(QThread::create([&] {
    try {
      Api().GetJson(QStringLiteral("Auth/Kontrol"), true, [](bool, int, const QString&, const JsonValue*) {});
    } catch (const std::exception& e) {
      message = QString::fromUtf8(e.what());
    }
  }));
  t->start();
  t->wait();
  EXPECT_EQ(message, "Cloud API client used off the UI thread");
}

TEST_F(CloudClientTest, ShutdownAbortsAndNoCompletionRunsAfter)
{
  JsonObject stall;
  stall.AddString(QStringLiteral("action"), QStringLiteral("stall"));
  stall.AddInteger(QStringLiteral("maxMs"), 10000);
  ASSERT_TRUE(FCloud->AddFault({QStringLiteral("POST"), QStringLiteral("/services/Auth/Login"), QString()}, stall, 1));
  bool ran = false;
  Api().PostJson(QStringLiteral("Auth/Login"), std::make_unique<JsonObject>(), false,
                 [&](bool, int, const QString&, const JsonValue*) { ran = true; });
  PumpUntil([] { return false; }, 200);
  ShutdownQuorvelApiClient();
  FCloud->Release();
  PumpUntil([] { return THttpClient::AsyncInFlight() == 0; }, 5000);
  MainQueue::CheckSynchronize(50);
  EXPECT_FALSE(ran);
  EXPECT_EQ(AppBusyService().WaitCount(), 0);
}
