/*
 * Runs client tests against one local cloud process that the whole suite shares, while data
 * folders, settings and client start afresh for each test. The cloud is started once and reset
 * before each test; the helpers sign in, prepare answers and read back what the cloud received.
 * Answers arrive through the main queue, so a test has to pump after starting a request. Teardown
 * stops the client before it touches the cloud.
 */
#include "cloudfixture.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/busyservice.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "platform/os/mainqueue.h"

#include <QFile>

namespace qvidecloud::test {

std::unique_ptr<qvcloud::TLocalCloud> CloudClientTest::FCloud;

void CloudClientTest::SetUpTestSuite()
{
  if (FCloud)
    return;
  FCloud = std::make_unique<qvcloud::TLocalCloud>();
  if (!FCloud->Start(QStringLiteral(QV_TEST_DATA_DIR "/seed.json")))
    FAIL() << FCloud->Error().toStdString() << FCloud->Output().toStdString();
}

void CloudClientTest::TearDownTestSuite()
{
  // The client goes first so that no new request starts, then its workers get up to five seconds
  // to finish, and only then does the cloud they talk to stop.
  ShutdownQuorvelApiClient();
  // Detached request workers finish their thread's exit only after handing back the answer.
  THttpClient::WaitForAsyncIdle(5000);
  FCloud.reset();
}

void CloudClientTest::SetUp()
{
  ASSERT_TRUE(FCloud && FCloud->IsRunning());
  ASSERT_TRUE(FCloud->Reset());
  FData = std::make_unique<QTemporaryDir>();
  FConfig = std::make_unique<QTemporaryDir>();
  qputenv("QUORVEL_DATA_DIR", FData->path().toLocal8Bit());
  qputenv("QUORVEL_CONFIG_DIR", FConfig->path().toLocal8Bit());
  // The folders are set before the resets, so whatever is loaded afterwards comes from this test's
  // empty folders.
  ResetSettingsForTesting();
  ResetAppContextForTesting();
  ShutdownQuorvelApiClient();
  Api().SetBaseUrl(FCloud->BaseUrl());
}

void CloudClientTest::TearDown()
{
  ShutdownQuorvelApiClient();
  // The result is ignored: after five seconds the cleanup goes on regardless.
  PumpUntil([] { return THttpClient::AsyncInFlight() == 0; }, 5000);
  MainQueue::CheckSynchronize();
  // The busy service outlives the test, and a wait left open would raise the counts the next test
  // sees.
  while (AppBusyService().WaitCount() > 0)
    AppBusyService().EndWait();
  FCloud->ClearFaults();
}

bool CloudClientTest::PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
  return MainQueue::PumpUntil(done, timeoutMs, 10);
}

void CloudClientTest::SignIn(bool remember)
{
  bool finished = false;
  QString error;
  Api().Auth().Login(
      kDevEmail, kDevPassword, [&](TObject*, const TQuorvelLoginResult&) { finished = true; },
      [&](TObject*, const TQuorvelApiError& e) {
        error = e.Message;
        finished = true;
      },
      remember);
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  // Comparing the message, not a flag, puts the server's text into the failure output.
  ASSERT_EQ(error, QString());
  ASSERT_FALSE(Api().BearerToken().isEmpty());
}

std::vector<TSeen> CloudClientTest::Seen() const
{
  std::vector<TSeen> out;
  auto json = FCloud->Requests();
  if (!json)
    return out;
  const JsonArray* items = json->GetArray(QStringLiteral("requests"));
  for (qsizetype i = 0; items && i < items->Count(); ++i) {
    const JsonObject* o = items->At(i)->AsObject();
    QString path = o->GetString(QStringLiteral("path"));
    // Leaves out storage uploads and anything else outside the services.
    if (!path.startsWith(QLatin1String("/services/")))
      continue;
    const JsonObject* h = o->GetObject(QStringLiteral("headers"));
    TSeen s;
    s.Method = o->GetString(QStringLiteral("method"));
    // The prefix is 10 characters long, so /services/Firms becomes Firms.
    s.Path = path.mid(10);
    s.Authorization = h ? h->GetString(QStringLiteral("authorization")) : QString();
    s.ContentType = h ? h->GetString(QStringLiteral("content-type")) : QString();
    s.Body = o->GetString(QStringLiteral("body"));
    s.BodySize = o->GetInteger(QStringLiteral("bodySize"));
    out.push_back(s);
  }
  return out;
}

void CloudClientTest::ClearLog() const { FCloud->ClearRequests(); }

// Makes the cloud give this answer to matching requests, as many times as asked; TearDown removes
// what is left over.
void CloudClientTest::Reply(const QString& method, const QString& path, int status, const QByteArray& body,
                            int times) const
{
  JsonObject action;
  action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  action.AddInteger(QStringLiteral("status"), status);
  action.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
  action.AddString(QStringLiteral("body"), QString::fromUtf8(body));
  ASSERT_TRUE(FCloud->AddFault({method, QStringLiteral("/services/") + path, QString()}, action, times));
}

QByteArray CloudClientTest::ReadDataFile(const QString& name) const
{
  QFile f(FData->path() + QLatin1Char('/') + name);
  // A file that cannot be opened gives the same empty result as an empty one.
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}

}  // namespace qvidecloud::test
