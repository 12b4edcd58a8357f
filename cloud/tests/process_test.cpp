// The program itself over HTTPS through the platform HTTP client: start, sign-in, the admin
// interface and its faults, restart, and the refusal of plain HTTP off loopback.
#include "cloud/testing/localcloud.h"

#include "cloud/files.h"
#include "cloud/service.h"
#include "platform/net/httpclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace qvcloud;

namespace {
const QString kSeed = QStringLiteral(QV_TEST_DATA_DIR "/seed.json");
const QString kFirmA = QStringLiteral("F0000000-0000-4000-8000-00000000000A");

// Starts a program of its own, with a fresh seed, for each test. A test can therefore set faults,
// move the clock or stop the program without undoing it.
class ProcessTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp makes the test library skip the test body, so the tests may take a
  // running program for granted.
  void SetUp() override { ASSERT_TRUE(Cloud.Start(kSeed)) << Cloud.Error().toStdString(); }

  // Sends one request with a client made for this call alone. No client is shared between calls,
  // so a worker thread can use it while the test goes on. A failed connection comes back as status
  // 0.
  THttpResponse Send(THttpMethod method, const QString& path, const QByteArray& body = {},
                     const QString& token = {}) const {
    THttpClient client;
    client.SetConnectTimeout(5000);
    client.SetResponseTimeout(20000);
    THttpRequest req;
    req.Method = method;
    req.Url = Cloud.Url(path);
    req.Body = body;
    if (!body.isEmpty()) req.Headers.Add("Content-Type", "application/json");
    if (!token.isEmpty()) req.Headers.Add("Authorization", "Bearer " + token);
    return client.Execute(req);
  }
  // Signs in the way a user does and returns the token, or an empty string when the answer has no
  // data row.
  QString Login(const QString& user, const QString& password) const {
    const THttpResponse r = Send(THttpMethod::Post, "Auth/Login",
                                 R"({"user":")" + user.toUtf8() + R"(","password":")" + password.toUtf8() + "\"}");
    auto o = ParseJsonObject(r.Body);
    const JsonArray* d = o ? o->GetArray("data") : nullptr;
    return d && d->Count() ? d->At(0)->AsObject()->GetString("jwtToken") : QString();
  }
  // Parses the JSON of a fault and returns a reference that stays valid to the end of the process.
  // The list grows by moving its pointers, not the objects they own, so earlier references survive
  // later calls. The text must be a valid JSON object, because the result is dereferenced
  // unchecked.
  static const JsonObject& Action(const char* json) {
    static std::vector<std::unique_ptr<JsonObject>> kept;
    kept.push_back(ParseJsonObject(QByteArray(json)));
    return *kept.back();
  }

  TLocalCloud Cloud;
};
}  // namespace

TEST_F(ProcessTest, SignInOverHttpsAndTheRequestLog) {
  EXPECT_TRUE(Cloud.BaseUrl().startsWith("https://127.0.0.1:"));
  const QString token = Login("alice@example.test", "Alice-Pass1");
  ASSERT_FALSE(token.isEmpty());
  const THttpResponse firms = Send(THttpMethod::Get, "Firms", {}, token);
  ASSERT_EQ(firms.StatusCode, 200) << firms.ErrorMessage.toStdString();
  EXPECT_EQ(firms.ContentType(), "application/json; charset=utf-8");
  EXPECT_TRUE(firms.Body.contains("Alice Firm"));

  auto log = Cloud.Requests();
  ASSERT_TRUE(log);
  const JsonArray* items = log->GetArray("requests");
  ASSERT_TRUE(items);
  // Exactly the sign-in and the Firms call, in the order they were sent. Reading the log through
  // the admin interface adds no entry.
  ASSERT_EQ(items->Count(), 2);
  const JsonObject* login = items->At(0)->AsObject();
  EXPECT_EQ(login->GetString("path"), "/services/Auth/Login");
  EXPECT_EQ(login->GetInteger("status"), 200);
  // The log keeps the body of a sign-in but not the password in it.
  EXPECT_FALSE(login->GetString("body").contains("Alice-Pass1"));
  const JsonObject* list = items->At(1)->AsObject();
  // The token is logged as a digest, so entries can be matched with one another without showing
  // the token itself.
  EXPECT_TRUE(list->GetObject("headers")->GetString("authorization").startsWith("Bearer sha256:"));
  EXPECT_GE(log->GetInteger("peakInFlight"), 1);
  EXPECT_TRUE(Cloud.ClearRequests());
  EXPECT_EQ(Cloud.Requests()->GetArray("requests")->Count(), 0);

  // Secrets never reach the access log, the program's output or the outbox.
  Cloud.Stop();
  for (const QString& file : QStringList{Cloud.DataDir() + "/access.log", Cloud.DataDir() + "/../output.txt"}) {
    QByteArray text;
    ASSERT_TRUE(ReadWholeFile(file, text)) << file.toStdString();
    EXPECT_FALSE(text.contains("Alice-Pass1")) << file.toStdString();
    // Looks for the token's last part, its signature. Without it the other two parts cannot be
    // used to sign in.
    EXPECT_FALSE(text.contains(token.toLatin1().split('.').last())) << file.toStdString();
  }
}

TEST_F(ProcessTest, AdminNeedsItsToken) {
  // The final false leaves out the admin token. The same request with it, on the next line,
  // succeeds.
  EXPECT_EQ(Cloud.Admin(THttpMethod::Get, "/admin/requests", {}, false).StatusCode, 403);
  EXPECT_EQ(Cloud.Admin(THttpMethod::Get, "/admin/requests").StatusCode, 200);
  EXPECT_EQ(Cloud.Admin(THttpMethod::Post, "/admin/faults", R"({"action":"explode"})").StatusCode, 400);
  // No token is issued for an address that has no member; the caller sees an empty string.
  EXPECT_TRUE(Cloud.Token("nobody@example.test").isEmpty());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(Cloud.DataDir()).constData(), &st), 0);
  // The mask leaves only the permission bits, without the file type. 0700 lets the owner alone
  // enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const char* f : {"/outbox", "/projects"}) {
    ASSERT_EQ(::stat(QFile::encodeName(Cloud.DataDir() + f).constData(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }
  // Keys, the admin token, the database and the log must be 0600: readable and writable for the
  // owner, closed to group and others.
  for (const char* f : {"/admin.token", "/token.key", "/storage.key", "/server.key", "/cloud.db", "/access.log"}) {
    ASSERT_EQ(::stat(QFile::encodeName(Cloud.DataDir() + f).constData(), &st), 0) << f;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
  }
}

TEST_F(ProcessTest, DelayReplyAndDropFaults) {
  const QString token = Cloud.Token("alice@example.test");
  ASSERT_FALSE(token.isEmpty());
  // A rule names a method, a path and an e-mail address, and an empty string matches any. The last
  // argument is how many times the rule applies, so this one delays a single request.
  ASSERT_TRUE(Cloud.AddFault({"GET", "/services/Firms", ""}, Action(R"({"action":"delay","ms":400})"), 1));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, token).StatusCode, 200);
  // Slightly less than the 400 ms asked for, so that timer rounding does not fail the test.
  EXPECT_GE(t.elapsed(), 380);

  // The trailing "*" matches the rest of the path. The delay rule above is used up by now, so this
  // rule alone answers the next call.
  ASSERT_TRUE(Cloud.AddFault({"", "/services/Firms*", ""},
                             Action(R"({"action":"reply","status":503,"type":"text/plain","body":"busy"})"), 1));
  THttpResponse r = Send(THttpMethod::Get, "Firms", {}, token);
  EXPECT_EQ(r.StatusCode, 503);
  EXPECT_EQ(r.Body, "busy");

  // A 401 that hands out a fresh token of the caller, which then works.
  ASSERT_TRUE(Cloud.AddFault({"GET", "/services/Auth/SessionKontrol", "alice@example.test"},
                             Action(R"({"action":"reply","status":401,"body":)"
                                    R"("{\"status\":false,\"message\":\"\",\"data\":[{\"newJwtToken\":\"$NEW_TOKEN\"}]}"})"),
                             1));
  // The program replaces $NEW_TOKEN in the prepared body with a new token for the member who made
  // the call.
  r = Send(THttpMethod::Get, "Auth/SessionKontrol", {}, token);
  EXPECT_EQ(r.StatusCode, 401);
  auto o = ParseJsonObject(r.Body);
  ASSERT_TRUE(o);
  const QString fresh = o->GetArray("data")->At(0)->AsObject()->GetString("newJwtToken");
  ASSERT_FALSE(fresh.isEmpty());
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, fresh).StatusCode, 200);

  // Another member's calls do not match an e-mail rule.
  ASSERT_TRUE(Cloud.AddFault({"", "/services/*", "bob@example.test"}, Action(R"({"action":"drop"})"), 0));
  // The path matches the drop rule, but the caller is Alice and the rule is for Bob.
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, token).StatusCode, 200);
  const QString bob = Cloud.Token("bob@example.test");
  r = Send(THttpMethod::Get, "Firms", {}, bob);
  EXPECT_EQ(r.StatusCode, 0);  // the connection was closed half way
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, bob).StatusCode, 0);  // times 0: always
  // A rule with times 0 never runs out, so Bob is served again only after the rules are cleared.
  EXPECT_TRUE(Cloud.ClearFaults());
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, bob).StatusCode, 200);
}

TEST_F(ProcessTest, StallUntilReleased) {
  const QString token = Cloud.Token("alice@example.test");
  ASSERT_TRUE(Cloud.AddFault({"GET", "/services/Firms", ""}, Action(R"({"action":"stall","maxMs":15000})"), 1));
  // Written by the worker thread and read only after join, so it needs no lock.
  THttpResponse stalled;
  QElapsedTimer t;
  t.start();
  std::thread worker([&] { stalled = Send(THttpMethod::Get, "Firms", {}, token); });
  // Wait until the request is in flight, then release it.
  for (int i = 0; i < 200; ++i) {
    // The program must answer this admin call while the other request is held up. The loop waits
    // about 4 seconds at most, 200 rounds of 20 ms.
    auto log = Cloud.Requests();
    if (log && log->GetInteger("inFlight") > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The count shows that the request has arrived; the pause gives it time to reach the stall, so
  // that Release finds it waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(Cloud.Release());
  worker.join();
  EXPECT_EQ(stalled.StatusCode, 200);
  // Well below the 15000 ms after which the stall would end by itself, so it was Release that
  // freed the request.
  EXPECT_LT(t.elapsed(), 10000);
}

TEST_F(ProcessTest, ClockTokensAndReset) {
  const QString token = Cloud.Token("alice@example.test");
  // Puts the clock 9 hours ahead, which is past the life of the token issued a moment before.
  ASSERT_TRUE(Cloud.SetClock(9 * 3600));
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, token).StatusCode, 401);
  // The offset is set and not added, so 0 returns to real time. The same token works again, which
  // shows that its expiry is judged against the clock at each call.
  ASSERT_TRUE(Cloud.SetClock(0));
  EXPECT_EQ(Send(THttpMethod::Get, "Firms", {}, token).StatusCode, 200);
  THttpResponse add = Send(THttpMethod::Post, "Projects/AddNewProject",
                           R"({"firmGuid":")" + kFirmA.toLatin1() + R"(","projectName":"Temp"})", token);
  ASSERT_EQ(add.StatusCode, 200);
  // The token from before the reset is used for the next call, so a reset restores the data but
  // keeps issued tokens valid.
  ASSERT_TRUE(Cloud.Reset());  // back to the seed
  THttpResponse list =
      Send(THttpMethod::Post, "Projects/GetProjectsByFirm", R"({"firmGuid":")" + kFirmA.toLatin1() + "\"}", token);
  ASSERT_EQ(list.StatusCode, 200);
  EXPECT_FALSE(list.Body.contains("Temp"));
  EXPECT_TRUE(list.Body.contains("Shop"));
}

TEST_F(ProcessTest, RestartKeepsCertificateAndData) {
  QByteArray ca1, ca2;
  ASSERT_TRUE(ReadWholeFile(Cloud.CaBundle(), ca1));
  // Issued before the restart and used after it, so the key that signs tokens has to survive along
  // with the data.
  const QString token = Cloud.Token("alice@example.test");
  ASSERT_EQ(Send(THttpMethod::Post, "Projects/AddNewProject",
                 R"({"firmGuid":")" + kFirmA.toLatin1() + R"(","projectName":"Kept"})", token)
                .StatusCode,
            200);
  ASSERT_TRUE(Cloud.Restart()) << Cloud.Error().toStdString();
  ASSERT_TRUE(ReadWholeFile(Cloud.CaBundle(), ca2));
  // A new certificate authority at each start would cut off clients that trust the old bundle.
  EXPECT_EQ(ca1, ca2);
  THttpResponse list =
      Send(THttpMethod::Post, "Projects/GetProjectsByFirm", R"({"firmGuid":")" + kFirmA.toLatin1() + "\"}", token);
  EXPECT_EQ(list.StatusCode, 200);
  EXPECT_TRUE(list.Body.contains("Kept"));
}

// Walks through the demo data as a client would: sign-in, firm, project, scripts, lists, a query
// and an asset. Each step takes the GUIDs it needs from the answer before it.
TEST(ProcessStart, DemoSeedSignsInAndShowsTheDemoProject) {
  TLocalCloud cloud;
  // The word "demo" stands in place of a seed file's path and selects the built-in seed.
  ASSERT_TRUE(cloud.Start("demo")) << cloud.Error().toStdString();
  QByteArray pw;
  ASSERT_TRUE(ReadWholeFile(cloud.DataDir() + "/initial-password.txt", pw));
  // Whitespace around the password, such as a final line break, would otherwise end up inside the
  // JSON string below.
  pw = pw.trimmed();
  EXPECT_TRUE(cloud.Output().contains("demo@quorvel.local"));
  THttpClient client;
  const THttpResponse login = client.Post(cloud.Url("Auth/Login"),
                                          R"({"user":"demo@quorvel.local","password":")" + pw + "\"}",
                                          "application/json");
  ASSERT_EQ(login.StatusCode, 200) << login.ErrorMessage.toStdString() << login.Body.constData();
  auto o = ParseJsonObject(login.Body);
  const QString token = o->GetArray("data")->At(0)->AsObject()->GetString("jwtToken");
  // Used for the service calls that follow; the download of the logo goes without it.
  THttpHeaders auth;
  auth.Add("Authorization", "Bearer " + token);
  auto firms = ParseJsonObject(client.Get(cloud.Url("Firms"), auth).Body);
  const JsonObject* firm = firms->GetArray("data")->At(0)->AsObject();
  EXPECT_EQ(firm->GetString("Firm_Name"), "Demo Firm");
  auto projects = ParseJsonObject(client.Post(cloud.Url("Projects/GetProjectsByFirm"),
                                              R"({"firmGuid":")" + firm->GetString("Firm_GUID").toLatin1() + "\"}",
                                              "application/json", auth)
                                      .Body);
  const JsonObject* project = projects->GetArray("data")->At(0)->AsObject();
  EXPECT_EQ(project->GetString("Project_Name"), "Demo");
  // An empty moduleName and paramName set no filter, so all the rows of the project come back.
  auto rows = ParseJsonObject(
      client.Post(cloud.Url("Params/ListofFirmProjectParams"),
                  R"({"firmGuid":")" + firm->GetString("Firm_GUID").toLatin1() + R"(","projectGuid":")" +
                      project->GetString("Project_GUID").toLatin1() + R"(","moduleName":"","paramName":""})",
                  "application/json", auth)
          .Body);
  const JsonArray* data = rows->GetArray("data");
  // The order is checked as well as the count: the main script, the code of the form, then its
  // design.
  ASSERT_EQ(data->Count(), 3);
  EXPECT_EQ(data->At(0)->AsObject()->GetString("Param_Name"), "MAIN");
  EXPECT_EQ(data->At(0)->AsObject()->GetString("Value_Str"), "WyxCode");
  EXPECT_TRUE(data->At(0)->AsObject()->GetString("Value_Text").contains("Form1"));
  EXPECT_EQ(data->At(1)->AsObject()->GetString("Value_Str"), "WyxFormCode");
  EXPECT_EQ(data->At(2)->AsObject()->GetString("Param_Name"), "Form1.dfm");
  EXPECT_EQ(data->At(2)->AsObject()->GetString("Value_Str"), "WyxFormDesign");

  // The same two GUIDs are needed under two spellings: the list calls take "FirmGuid", the others
  // "firmGuid". Both pieces come without braces, so a request can add its own members.
  const QByteArray ids = R"("firmGuid":")" + firm->GetString("Firm_GUID").toLatin1() + R"(","projectGuid":")" +
                         project->GetString("Project_GUID").toLatin1() + "\"";
  const QByteArray listIds = R"("FirmGuid":")" + firm->GetString("Firm_GUID").toLatin1() + R"(","ProjectGuid":")" +
                             project->GetString("Project_GUID").toLatin1() + "\"";
  const THttpResponse products = client.Post(cloud.Url("Products/listoff"),
                                             "{" + listIds + R"(,"FilterGuid":"","FilterStr":""})", "application/json", auth);
  // The doubled backslash looks for the escape as it is written in the answer, not for the letter
  // itself.
  EXPECT_TRUE(products.Body.contains("\\u00C7ay")) << products.Body.constData();
  // "TOP (1000)" is the SQL Server way to limit rows, and the service has to accept it.
  auto customers = ParseJsonObject(client.Post(cloud.Url("Template/ExecuteQuery"),
                                               "{" + ids + R"(,"queryText":"SELECT TOP (1000) * FROM Customers;"})",
                                               "application/json", auth)
                                       .Body);
  ASSERT_TRUE(customers);
  // The data array holds one array of rows for each result, so the three customers are counted
  // inside its first element.
  EXPECT_EQ(customers->GetArray("data")->At(0)->AsArray()->Count(), 3);
  auto assets = ParseJsonObject(client.Post(cloud.Url("Assets/GetAssets"), "{" + ids + "}", "application/json", auth).Body);
  const JsonObject* logo = assets->GetArray("data")->At(0)->AsObject();
  EXPECT_EQ(logo->GetString("Asset_FileName"), "logo.png");
  // Sent without a token: the address in the asset row is enough to read the file.
  const THttpResponse png = client.Get(logo->GetString("Asset_Physical_Path"));
  EXPECT_EQ(png.StatusCode, 200);
  // A PNG file starts with the byte 0x89 and the letters PNG, so this shows that the bytes arrive
  // unchanged and not as text.
  EXPECT_TRUE(png.Body.startsWith("\x89PNG"));
  EXPECT_EQ(png.MimeType(), "image/png");
}

TEST(ProcessStart, PlainHttpOffLoopbackIsRefused) {
  TLocalCloud cloud;
  // The result of Start is not checked here, because the program is expected to fail; the checks
  // below look at its state and its error text.
  cloud.Start("", {"--http", "--listen", "0.0.0.0:0"}, 10000);
  // The later "--listen" wins; the program must refuse and exit.
  EXPECT_FALSE(cloud.IsRunning());
  EXPECT_TRUE(cloud.Error().contains("Plain HTTP is only allowed on a loopback address.")) << cloud.Error().toStdString();
}

TEST(ProcessStart, SharedDataFolderIsRefused) {
  QTemporaryDir dir;
  const QString data = dir.path() + "/shared";
  QDir().mkpath(data);
  // Owner may do everything, the group may read and enter: 0750. The group's rights alone must be
  // enough for the constructor to throw.
  QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup);
  EXPECT_THROW(TCloudService svc(data), std::runtime_error);
}

// Follows an asset through its life: PostAsset gives a signed address, the bytes are put there,
// and GetAssets gives the address to read them from.
TEST_F(ProcessTest, AssetUploadOverHttps) {
  const QString token = Cloud.Token("alice@example.test");
  const QByteArray body = R"({"firmGuid":")" + kFirmA.toLatin1() +
                          R"(","projectGuid":"P0000000-0000-4000-8000-0000000000A1","asset":{"fileName":"d.json",)"
                          R"("physicalPath":"","fileType":"","fileSize":5,"storageType":2}})";
  THttpResponse post = Send(THttpMethod::Post, "Assets/PostAsset", body, token);
  ASSERT_EQ(post.StatusCode, 200) << post.Body.constData();
  auto o = ParseJsonObject(post.Body);
  const QString upload = o->GetArray("data")->At(0)->AsObject()->GetString("SignedUploadUrl");
  // The base address ends in "/services", which is 9 characters. Cutting them off leaves scheme,
  // host and port, as storage lies beside the services and not under them.
  EXPECT_TRUE(upload.startsWith(Cloud.BaseUrl().chopped(9) + "/storage/upload/")) << upload.toStdString();
  THttpClient client;
  // No Authorization header is sent; the signature in the address stands for it.
  EXPECT_EQ(client.Put(upload, "{\"a\":1}", "application/json").StatusCode, 200);
  THttpResponse list = Send(THttpMethod::Post, "Assets/GetAssets",
                            R"({"firmGuid":")" + kFirmA.toLatin1() +
                                R"(","projectGuid":"P0000000-0000-4000-8000-0000000000A1"})",
                            token);
  auto l = ParseJsonObject(list.Body);
  const QString address = l->GetArray("data")->At(0)->AsObject()->GetString("Asset_Physical_Path");
  const THttpResponse got = client.Get(address);
  EXPECT_EQ(got.StatusCode, 200);
  EXPECT_EQ(got.Body, "{\"a\":1}");
  EXPECT_EQ(got.MimeType(), "application/json");
  // The read key and the upload signature reach neither the access log nor the request log.
  const QString key = address.section('/', -2, -2);
  // Takes all that follows "sig=", so the signature has to be the last parameter of the address.
  const QString sig = upload.section("sig=", 1);
  QByteArray accessLog;
  ASSERT_TRUE(ReadWholeFile(Cloud.DataDir() + "/access.log", accessLog));
  // Shows that the download was logged at all. Without this check, the two below would also pass
  // on an empty log.
  EXPECT_TRUE(accessLog.contains("/storage/a/"));
  EXPECT_FALSE(accessLog.contains(key.toLatin1()));
  EXPECT_FALSE(accessLog.contains(sig.toLatin1()));
  const QString requests = Cloud.Requests()->ToJson();
  EXPECT_FALSE(requests.contains(key));
  EXPECT_FALSE(requests.contains(sig));
  // 65 MiB: refused before the body is read.
  const THttpResponse big = client.Put(upload, QByteArray(65 << 20, 'x'), "application/octet-stream");
  // The client must get the 413 itself, although its body is far from sent. If the program only
  // closed the connection, the status would be 0.
  EXPECT_EQ(big.StatusCode, 413) << big.ErrorMessage.toStdString();
}
