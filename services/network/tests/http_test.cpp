/*
 * Checks the HTTP client against a local echo stub: form encoding of posts, returned bodies, and
 * how failures come back as text. GetRequest and PostRequest return either the body or "Error: "
 * plus a reason, so the tests pair that text with ResponseCode and LastError, which tell the two
 * apart. The fixture's tests share one plain HTTP stub; the certificate test starts its own with
 * TLS.
 */
#include "services/network/qvhttp.h"

#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

namespace {

class QvHttpTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    stub = new qvpeers::TServiceStubPeer;
    ASSERT_TRUE(stub->Start(QStringLiteral("echo"))) << stub->Error().toStdString();
  }
  static void TearDownTestSuite() {
    delete stub;
    stub = nullptr;
  }
  // Takes the newest entry, as the log is not cleared between tests. The entry belongs to `log`,
  // which is destroyed on return, so the caller gets a clone. Null means no log or no request.
  static std::unique_ptr<JsonObject> LastRequest() {
    std::unique_ptr<JsonObject> log = stub->Requests();
    if (!log) return nullptr;
    const JsonArray* items = log->GetArray(QStringLiteral("requests"));
    if (!items || items->Count() == 0) return nullptr;
    return items->At(items->Count() - 1)->AsObject()->CloneObject();
  }
  static qvpeers::TServiceStubPeer* stub;
};

qvpeers::TServiceStubPeer* QvHttpTest::stub = nullptr;

TEST_F(QvHttpTest, DefaultsOfTheBaseClient) {
  TQvHttp http;
  EXPECT_EQ(http.ConnectTimeout(), 60000);
  EXPECT_EQ(http.ReadTimeout(), 60000);
  EXPECT_TRUE(http.HandleRedirects());
  EXPECT_EQ(http.ResponseCode(), 0);
  http.SetProxyPassword(QStringLiteral("pw"));
  EXPECT_EQ(http.ProxyPassword(), QStringLiteral("********"));
}

TEST_F(QvHttpTest, PostSendsTheLinesAsOneForm) {
  TQvHttp http;
  // Each line with text becomes one pair and the blank line is dropped. In "c=x y&ü" the "=" stays
  // a separator, the space becomes "+", "&" becomes "%26" and "ü" its UTF-8 bytes "%C3%BC".
  const QString answer = http.PostRequest(stub->Url(QStringLiteral("/form")), QStringLiteral("a=1\r\nb=2\r\n\r\nc=x y&ü"));
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_TRUE(http.LastError().isEmpty());
  std::unique_ptr<JsonObject> echo = ParseJsonObject(answer);
  ASSERT_TRUE(echo) << answer.toStdString();
  EXPECT_EQ(echo->GetString(QStringLiteral("method")), QStringLiteral("POST"));
  EXPECT_EQ(echo->GetString(QStringLiteral("body")), QStringLiteral("a=1&b=2&c=x+y%26%C3%BC"));
  EXPECT_EQ(echo->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("content-type")),
            QStringLiteral("application/x-www-form-urlencoded"));
}

TEST_F(QvHttpTest, GetReturnsTheBody) {
  TQvHttp http;
  EXPECT_EQ(http.GetRequest(stub->Url(QStringLiteral("/text"))), QStringLiteral("hello"));
  // An empty body is a success too: the text is empty but the code is 200.
  EXPECT_EQ(http.GetRequest(stub->Url(QStringLiteral("/empty"))), QString());
  EXPECT_EQ(http.ResponseCode(), 200);
  std::unique_ptr<JsonObject> last = LastRequest();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->GetString(QStringLiteral("path")), QStringLiteral("/empty"));
}

TEST_F(QvHttpTest, ErrorStatusBecomesTheStatusLine) {
  TQvHttp http;
  // The returned text carries the "Error: " prefix, LastError the bare status line.
  EXPECT_EQ(http.GetRequest(stub->Url(QStringLiteral("/status/404"))), QStringLiteral("Error: HTTP/1.1 404 Not Found"));
  EXPECT_EQ(http.ResponseCode(), 404);
  EXPECT_EQ(http.LastError(), QStringLiteral("HTTP/1.1 404 Not Found"));
  EXPECT_EQ(http.PostRequest(stub->Url(QStringLiteral("/status/500")), QStringLiteral("a=1")),
            QStringLiteral("Error: HTTP/1.1 500 Internal Server Error"));
}

TEST_F(QvHttpTest, NoAnswerIsAnErrorTextWithCodeZero) {
  TQvHttp http;
  const QString answer = http.GetRequest(QStringLiteral("http://127.0.0.1:1/"));
  EXPECT_TRUE(answer.startsWith(QStringLiteral("Error: "))) << answer.toStdString();
  // "Error: " is 7 characters long, so a longer text proves that a reason follows.
  EXPECT_GT(answer.size(), 7);
  EXPECT_EQ(http.ResponseCode(), 0);
  EXPECT_FALSE(http.LastError().isEmpty());
}

TEST_F(QvHttpTest, BodyThatLooksLikeAnErrorIsStillASuccess) {
  JsonObject rule;
  // The rule answers one request for this path. With `times` at 1 it is spent here and does not
  // reach later tests on the shared stub.
  rule.AddObject(QStringLiteral("match"))->AddString(QStringLiteral("path"), QStringLiteral("/looks"));
  rule.AddString(QStringLiteral("action"), QStringLiteral("reply"));
  rule.AddInteger(QStringLiteral("status"), 200);
  rule.AddString(QStringLiteral("type"), QStringLiteral("text/plain"));
  rule.AddString(QStringLiteral("body"), QStringLiteral("Error: not really"));
  rule.AddInteger(QStringLiteral("times"), 1);
  ASSERT_TRUE(stub->AddFault(rule));
  TQvHttp http;
  EXPECT_EQ(http.GetRequest(stub->Url(QStringLiteral("/looks"))), QStringLiteral("Error: not really"));
  EXPECT_EQ(http.ResponseCode(), 200);
  EXPECT_TRUE(http.LastError().isEmpty());
}

TEST_F(QvHttpTest, AnswerOverTheLimitFailsInsteadOfBeingCut) {
  TQvHttp http;
  // The echoed request is longer than 10 bytes. The client has to report that, since a cut body
  // would look complete.
  http.SetMaxResponseBytes(10);
  const QString answer = http.GetRequest(stub->Url(QStringLiteral("/echo-something-long")));
  EXPECT_TRUE(answer.startsWith(QStringLiteral("Error: "))) << answer.toStdString();
}

}  // namespace

namespace {

TEST(QvHttpTls, TheCertificateIsAlwaysChecked) {
  qvpeers::TServiceStubPeer stub;
  ASSERT_TRUE(stub.Start(QStringLiteral("echo"), {}, true)) << stub.Error().toStdString();
  ASSERT_TRUE(stub.BaseUrl().startsWith(QStringLiteral("https://127.0.0.1:")));
  TQvHttp http;
  // The system's authorities do not know the stub's throw-away CA.
  qunsetenv("QUORVEL_CA_BUNDLE");
  // The connection fails before HTTP begins, so there is no status and the code is 0.
  const QString refused = http.GetRequest(stub.Url(QStringLiteral("/text")));
  EXPECT_TRUE(refused.startsWith(QStringLiteral("Error: "))) << refused.toStdString();
  EXPECT_EQ(http.ResponseCode(), 0);
  // The same client object succeeds once the bundle holds the stub's CA, so the variable must be
  // read again for the later request.
  qputenv("QUORVEL_CA_BUNDLE", stub.CaBundle().toLocal8Bit());
  EXPECT_EQ(http.GetRequest(stub.Url(QStringLiteral("/text"))), QStringLiteral("hello"));
  // The certificate names 127.0.0.1, ::1 and localhost only.
  EXPECT_EQ(http.GetRequest(QString(stub.Url(QStringLiteral("/text"))).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"))),
            QStringLiteral("hello"));
  // The variable is process-wide and would otherwise reach later tests.
  qunsetenv("QUORVEL_CA_BUNDLE");
}

}  // namespace
