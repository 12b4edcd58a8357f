// Preparing the API debug view: masking, "(empty)", outcome and address; the pipeline's presenter.
#include "cloudfixture.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/httpdebug.h"
#include "ide/model/apiconfig.h"

using namespace qvidecloud::test;

TEST(HttpDebugView, PreparedTexts)
{
  struct TCase {
    const char* Name;
    QString In;
    QString Out;
  };
  // A masked member moves to the end of its object, so the password comes second in the login
  // input but last in the output. Names are matched loosely: "Password " with its space,
  // "accessTokenProtected" and "ClientSecret" are masked, yet "passwordHint" is kept. Text that is
  // no JSON stays as it is apart from the bearer token.
  const TCase cases[] = {
      {"login", QStringLiteral(R"({"user":"u","password":"p","browser":"QuorvelIDE","longitude":"0","latitude":"0"})"),
       QStringLiteral("{\n  \"user\": \"u\",\n  \"browser\": \"QuorvelIDE\",\n  \"longitude\": \"0\",\n"
                      "  \"latitude\": \"0\",\n  \"password\": \"***\"\n}")},
      {"nested", QStringLiteral(R"({"data":[{"jwtToken":"t","x":[{"newJwtToken":"n"}]}]})"),
       QStringLiteral("{\n  \"data\": [\n    {\n      \"x\": [\n        {\n          \"newJwtToken\": \"***\"\n"
                      "        }\n      ],\n      \"jwtToken\": \"***\"\n    }\n  ]\n}")},
      {"names", QStringLiteral(R"({"Password ":"a","passwordHint":"b","accessTokenProtected":"c","ClientSecret":"d"})"),
       QStringLiteral("{\n  \"passwordHint\": \"b\",\n  \"Password \": \"***\",\n  \"accessTokenProtected\": \"***\",\n"
                      "  \"ClientSecret\": \"***\"\n}")},
      {"html", QStringLiteral("<html>Bearer SECRET-TOKEN</html>"), QStringLiteral("<html>Bearer ***</html>")},
      {"empty", QStringLiteral("  \r\n"), QStringLiteral("(empty)")},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PrepareDebugText(c.In, QStringLiteral("SECRET-TOKEN")), c.Out) << c.Name;
}

TEST(HttpDebugView, OutcomeAndAddress)
{
  // With an empty token there is nothing to replace, and the address passes unchanged.
  THttpDebugView v = PrepareHttpDebugView(QStringLiteral("Auth/Login"), QStringLiteral("POST"),
                                          QStringLiteral("https://h/services/Auth/Login"), QString(), QString(), 200,
                                          true, QString());
  EXPECT_EQ(v.Meta, "POST  OK  HTTP 200\r\nhttps://h/services/Auth/Login");
  EXPECT_EQ(v.Request, "(empty)");
  // Two rules act on this query: password is masked for its name, t because its value equals the
  // token. The harmless a=1 stays readable.
  v = PrepareHttpDebugView(QStringLiteral("Firms"), QStringLiteral("GET"),
                           QStringLiteral("https://h/s/Firms?password=x&a=1&t=TOK"), QString(), QString(), 0, false,
                           QStringLiteral("TOK"));
  EXPECT_EQ(v.Meta, "GET  FAIL  HTTP 0\r\nhttps://h/s/Firms?password=***&a=1&t=***");
  EXPECT_EQ(v.Response, "(empty)");
}

TEST_F(CloudClientTest, DebugPresenterSeesMaskedViewsBeforeTheCompletion)
{
  std::vector<THttpDebugView> views;
  bool completed = false;
  // The presenter refers to locals of this test, so it has to be removed again before the test
  // returns. It also checks the order: a view must arrive while the completion has not yet run.
  HttpDebug::SetPresenter([&](const THttpDebugView& v) {
    EXPECT_FALSE(completed);
    views.push_back(v);
  });
  SignIn();  // debugHttp off: no view
  EXPECT_TRUE(views.empty());
  SetSettingsDebugHttp(true);
  // Both events end the wait, so a failed login shows up in the checks below and not as a timeout.
  Api().Auth().Login(kDevEmail, kDevPassword, [&](TObject*, const TQuorvelLoginResult&) { completed = true; },
                     [&](TObject*, const TQuorvelApiError&) { completed = true; }, false);
  ASSERT_TRUE(PumpUntil([&] { return completed; }));
  SetSettingsDebugHttp(false);
  HttpDebug::SetPresenter({});
  // One login gives one view; no second one for a session check.
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].Title, "Auth/Login");
  EXPECT_EQ(views[0].Meta, QStringLiteral("POST  OK  HTTP 200\r\n") + FCloud->BaseUrl() + "/Auth/Login");
  EXPECT_TRUE(views[0].Request.endsWith("\"password\": \"***\"\n}"));
  // The client holds the token that this login returned, so the search covers the real value and
  // not just the masked member.
  EXPECT_FALSE(views[0].Response.contains(Api().BearerToken()));
  EXPECT_TRUE(views[0].Response.contains("\"jwtToken\": \"***\""));
}
