// The built qv-ide-cloud against a local cloud: its lines, exit codes and the remembered session.
#include "cloud/testing/localcloud.h"
#include "platform/json/json_value.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exit starts at -1, a value no test here expects; the tests look for 0, 1 or 3.
struct TRun {
  int Exit = -1;
  QString Out;
  QString Err;
};

class IdeCloudToolTest : public ::testing::Test {
protected:
  // One local cloud serves the whole suite, so a test that changes its state, such as the clock,
  // has to put it back. GoogleTest builds a new fixture object for each test, so FData and FConfig
  // start empty every time.
  static void SetUpTestSuite()
  {
    FCloud = new qvcloud::TLocalCloud();
    if (!FCloud->Start(QStringLiteral(QV_SEED_FILE)))
      FAIL() << FCloud->Error().toStdString();
  }
  static void TearDownTestSuite()
  {
    delete FCloud;
    FCloud = nullptr;
  }
  // Runs the tool as a separate process and waits for it to end. Calls within one test share the
  // same data and config directories, which is how a session saved by one run reaches the next. A
  // non-empty base replaces only the service address; the CA bundle stays that of the local cloud.
  TRun Run(const QStringList& args, const QString& base = QString())
  {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVEL_DATA_DIR"), FData.path());
    env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), FConfig.path());
    env.insert(QStringLiteral("QUORVEL_API_BASE_URL"), base.isEmpty() ? FCloud->BaseUrl() : base);
    env.insert(QStringLiteral("QUORVEL_CA_BUNDLE"), FCloud->CaBundle());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QV_TOOL_BINARY), args);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns TRun.
    EXPECT_TRUE(p.waitForFinished(120000));
    TRun r;
    r.Exit = p.exitCode();
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  static qvcloud::TLocalCloud* FCloud;
  QTemporaryDir FData;
  QTemporaryDir FConfig;
};

qvcloud::TLocalCloud* IdeCloudToolTest::FCloud = nullptr;

// Step name, e-mail and password in argument order, so a test can place the three in front of its
// own steps.
const QString kLogin[] = {QStringLiteral("Auth.Login"), QStringLiteral("dev@example.com"), QStringLiteral("Secret123")};

}  // namespace

TEST_F(IdeCloudToolTest, SignsInAndListsWithoutShowingTheToken)
{
  // "--" separates steps inside one process, so Firm.List and the session check run on the sign-in
  // made just before them. Three steps must give three output lines.
  const TRun r = Run({kLogin[0], kLogin[1], kLogin[2], "--", "Firm.List", "--", "Auth.SessionKontrol"});
  EXPECT_EQ(r.Exit, 0) << r.Out.toStdString() << r.Err.toStdString();
  const QStringList lines = r.Out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], R"(Auth.Login ok {"jwtToken":"***"})");
  EXPECT_EQ(lines[1], R"(Firm.List ok [{"guid":"F1000000-0000-4000-8000-00000000000A","name":"Acme",)"
                      R"("activationCode":"","packageType":"0"}])");
  EXPECT_TRUE(lines[2].startsWith("Auth.SessionKontrol ok {\"message\":"));
  // A JWT begins with "eyJ", the base64url form of the opening of its JSON header, so this catches
  // a token anywhere in the output without knowing its value.
  EXPECT_FALSE(r.Out.contains("eyJ"));
  EXPECT_FALSE(r.Err.contains("eyJ"));
}

// Three runs share one data directory: the first signs in and saves, the second works from the
// saved session without credentials, the third loads it, clears it and loads again.
TEST_F(IdeCloudToolTest, RemembersAndRestoresTheSession)
{
  TRun r = Run({"--remember", kLogin[0], kLogin[1], kLogin[2]});
  ASSERT_EQ(r.Exit, 0) << r.Out.toStdString();
  QFile session(FData.path() + "/session.json");
  ASSERT_TRUE(session.open(QIODevice::ReadOnly));
  EXPECT_FALSE(session.readAll().contains("eyJ"));
  r = Run({"--restore", "--batch", "Firm.List", "--", "Project.ListByFirm", "F1000000-0000-4000-8000-00000000000A"});
  EXPECT_EQ(r.Exit, 0) << r.Out.toStdString() << r.Err.toStdString();
  EXPECT_TRUE(r.Out.contains("Firm.List ok ["));
  EXPECT_TRUE(r.Out.contains("\"name\":\"Demo\""));
  r = Run({"Session.Load", "--", "Session.Clear", "--", "Session.Load"});
  // The whole output is compared, so order counts too. Loading after the clear still reports ok,
  // with loaded false and empty fields, and is not an error.
  EXPECT_EQ(r.Out, "Session.Load ok {\"loaded\":true,\"email\":\"dev@example.com\",\"displayName\":\"dev@example.com\"}\n"
                   "Session.Clear ok {}\n"
                   "Session.Load ok {\"loaded\":false,\"email\":\"\",\"displayName\":\"\"}\n");
}

TEST_F(IdeCloudToolTest, CloudTablesAndAssets)
{
  const QString firm = QStringLiteral("F1000000-0000-4000-8000-00000000000A");
  const QString project = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");
  const TRun r = Run({kLogin[0], kLogin[1], kLogin[2], "--", "Template.ExecuteQuery", firm, project,
                      "SELECT Name FROM Customers", "--", "Template.ProjectIsTable", firm, project, "--",
                      "Asset.GetAssets", firm, project});
  EXPECT_EQ(r.Exit, 0) << r.Out.toStdString();
  EXPECT_TRUE(r.Out.contains(QStringLiteral(R"(Template.ExecuteQuery ok [{"columns":["Name"],"rows":[["Ayşe"]]}])")))
      << r.Out.toStdString();
  EXPECT_TRUE(r.Out.contains(R"(Template.ProjectIsTable ok {"isTable":true})"));
  EXPECT_TRUE(r.Out.contains("Asset.GetAssets ok ["));
}

TEST_F(IdeCloudToolTest, DebugTextsAndMaskKeepSecretsOut)
{
  QFile body(FData.path() + "/body.json");
  ASSERT_TRUE(body.open(QIODevice::WriteOnly));
  body.write(R"({"user":"u","password":"p"})");
  // Closing flushes the buffered bytes to disk; the tool is another process and would otherwise
  // read an incomplete file.
  body.close();
  const TRun r = Run({"--debug-texts", kLogin[0], kLogin[1], kLogin[2], "--", "Mask", body.fileName()});
  EXPECT_EQ(r.Exit, 0) << r.Out.toStdString();
  // In this raw string \n is a backslash and an n: the masked body is printed as one JSON string,
  // which keeps the step on a single line. The input {"user":"u","password":"p"} comes back
  // indented, with p replaced by ***.
  EXPECT_TRUE(r.Out.contains(R"(Mask ok "{\n  \"user\": \"u\",\n  \"password\": \"***\"\n}")")) << r.Out.toStdString();
  // This is an ordinary literal, so its line breaks are real ones in the error stream.
  EXPECT_TRUE(r.Err.contains("== Auth/Login\nPOST  OK  HTTP 200\r\n")) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("\"password\": \"***\""));
  EXPECT_FALSE(r.Err.contains("Secret123"));
  EXPECT_FALSE(r.Err.contains("eyJ"));
}

TEST_F(IdeCloudToolTest, ARenewedTokenIsNeverShown)
{
  // The session check answers with a fresh token: the tool carries on with it and shows it nowhere.
  JsonObject action;
  action.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  action.AddInteger(QStringLiteral("status"), 401);
  action.AddString(QStringLiteral("type"), QStringLiteral("application/json"));
  action.AddString(QStringLiteral("body"),
                   QStringLiteral(R"({"status":false,"message":"renew","data":[{"newJwtToken":"$NEW_TOKEN"}]})"));
  ASSERT_TRUE(FCloud->SetClock(30));  // the renewed token differs from the sign-in one
  ASSERT_TRUE(FCloud->AddFault({QStringLiteral("GET"), QStringLiteral("/services/Auth/SessionKontrol"), QString()},
                               action, 1));
  // No step here names the session check, so the "newJwtToken" found in the error stream below
  // comes from a request the tool made by itself.
  const TRun r = Run({"--debug-texts", "--remember", kLogin[0], kLogin[1], kLogin[2], "--", "Firm.List", "--",
                      "Firm.List"});
  // Reset before the other checks because the cloud is shared, and later tests would otherwise run
  // against a shifted clock.
  ASSERT_TRUE(FCloud->SetClock(0));
  EXPECT_EQ(r.Exit, 0) << r.Out.toStdString() << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains("\"newJwtToken\": \"***\"")) << r.Err.toStdString();  // the renewal happened
  EXPECT_EQ(r.Out.count("Firm.List ok ["), 2);
  EXPECT_FALSE(r.Out.contains("eyJ"));
  EXPECT_FALSE(r.Err.contains("eyJ"));
  // A file that cannot be opened is passed over, so the loop does not require either of them to
  // exist.
  for (const char* name : {"/session.json", "/app.log"}) {
    QFile f(FData.path() + QLatin1String(name));
    if (f.open(QIODevice::ReadOnly))
      EXPECT_FALSE(f.readAll().contains("eyJ")) << name;
  }
}

TEST_F(IdeCloudToolTest, FailuresAndUsage)
{
  TRun r = Run({"Firm.List"});
  EXPECT_EQ(r.Exit, 1);
  // An error line holds the step, the word error, the source, the status, then a technical text
  // and a user text split by a bar.
  EXPECT_EQ(r.Out, "Firm.List error Firms 401 Not authenticated | Not authenticated\n");
  // A plain http address on a host that is not loopback is refused with status 0. With --lang tr
  // the text after the bar is Turkish while the technical part stays English.
  r = Run({"--lang", "tr", "Auth.Login", "a", "b"}, QStringLiteral("http://example.com/services"));
  EXPECT_EQ(r.Exit, 1);
  EXPECT_EQ(r.Out, QStringLiteral("Auth.Login error Auth/Login 0 BaseUrl must use https (http only on a loopback "
                                  "address) | Quorvel'ye ulaşılamıyor. İnternet bağlantınızı kontrol edip tekrar "
                                  "deneyin.\n"));
  r = Run({kLogin[0], kLogin[1], "wrong-password"});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_TRUE(r.Out.startsWith("Auth.Login error Auth/Login 400 ")) << r.Out.toStdString();
  // Exit code 3 stands for wrong usage, apart from the 1 of a step that ran and failed: an unknown
  // step, an extra argument, an unsupported language and an empty command line.
  EXPECT_EQ(Run({"Nope.Step"}).Exit, 3);
  EXPECT_EQ(Run({"Firm.List", "extra"}).Exit, 3);
  EXPECT_EQ(Run({"--lang", "de", "Firm.List"}).Exit, 3);
  EXPECT_EQ(Run({}).Exit, 3);
}
