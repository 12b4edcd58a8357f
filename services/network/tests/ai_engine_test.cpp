/*
 * Drives the chat engine against a local stub server and checks the exact request, the reply
 * handed back and the error text for refused, unreadable or unreachable answers. One stub serves
 * the whole suite, so its log and planned faults are cleared before each test. The engine finds it
 * through the endpoint environment variable, which a test may change and the fixture removes
 * afterwards.
 */
#include "services/network/ai_engine.h"

#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

namespace {

class AiEngine : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    stub = new qvpeers::TServiceStubPeer;
    ASSERT_TRUE(stub->Start(QStringLiteral("ai"), {QStringLiteral("--key"), QStringLiteral("K1"), QStringLiteral("--reply"),
                                                   QStringLiteral("Selam")}))
        << stub->Error().toStdString();
  }
  static void TearDownTestSuite() {
    delete stub;
    stub = nullptr;
  }
  void SetUp() override {
    stub->ClearRequests();
    stub->ClearFaults();
    qputenv("QUORVEL_AI_ENDPOINT", stub->Url(QStringLiteral("/v1/chat/completions")).toUtf8());
  }
  void TearDown() override { qunsetenv("QUORVEL_AI_ENDPOINT"); }
  static qsizetype RequestCount() {
    auto log = stub->Requests();
    // -1 marks a log that could not be read, so that it cannot pass for zero requests.
    return log ? log->GetArray(QStringLiteral("requests"))->Count() : -1;
  }
  static qvpeers::TServiceStubPeer* stub;
};

qvpeers::TServiceStubPeer* AiEngine::stub = nullptr;

TEST_F(AiEngine, SendsTheExactBodyAndReturnsTheReply) {
  TqvOpenAIEngine ai;
  ai.SetToken(QStringLiteral("K1"));
  EXPECT_EQ(ai.SendAIMessage(QStringLiteral("güle")), QStringLiteral("Selam"));
  EXPECT_TRUE(ai.LastError().isEmpty());
  EXPECT_EQ(ai.NewMessageContent, QStringLiteral("Selam"));
  auto log = stub->Requests();
  ASSERT_TRUE(log);
  // Index 0 is this test's own request, since SetUp emptied the log.
  const JsonObject* req = log->GetArray(QStringLiteral("requests"))->At(0)->AsObject();
  // The body is compared as text, so member order matters. The temperature is 0.7 held in single
  // precision and widened to double, and "ü" goes out as an escape.
  EXPECT_EQ(req->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"model":"gpt-4o-mini","temperature":0.699999988079071,"messages":[{"role":"user","content":"g\u00FCle"}]})"));
  EXPECT_EQ(req->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("content-type")),
            QStringLiteral("application/json"));
  // A later failure leaves the last reply in place.
  ai.SetToken(QStringLiteral("wrong"));
  EXPECT_EQ(ai.SendAIMessage(QStringLiteral("x")), QString());
  EXPECT_TRUE(ai.LastError().startsWith(QStringLiteral("OpenAI hatasi: {\"error\""))) << ai.LastError().toStdString();
  // The message quotes the server's answer but must not give away the token.
  EXPECT_FALSE(ai.LastError().contains(QStringLiteral("wrong")));
  EXPECT_EQ(ai.NewMessageContent, QStringLiteral("Selam"));
}

TEST_F(AiEngine, NoKeyMeansNothingIsSent) {
  TqvOpenAIEngine ai;
  // A token of blanks counts as none. The call must stop before the network, which the zero count
  // below confirms.
  ai.SetToken(QStringLiteral("   "));
  EXPECT_EQ(ai.SendAIMessage(QStringLiteral("x")), QString());
  EXPECT_EQ(ai.LastError(), QStringLiteral("SetToken ile bir OpenAI API anahtari verilmeden SendAIMessage cagrilamaz."));
  EXPECT_EQ(RequestCount(), 0);
}

TEST_F(AiEngine, AnswersThatCannotBeRead) {
  struct TCase {
    const char* Body;
    int Status;
    const char* Error;  // nullptr: "OpenAI hatasi: " + body
  };
  // A body that is not an object, or whose content is not a string, is unreadable. An object
  // without a reply is quoted back whole, even with status 200.
  const TCase cases[] = {{"not json", 200, "OpenAI yaniti ayristirilamadi."},
                         {"[1,2]", 200, "OpenAI yaniti ayristirilamadi."},
                         {R"({"choices":[{"message":{"content":5}}]})", 200, "OpenAI yaniti ayristirilamadi."},
                         {R"({"choices":[]})", 200, nullptr},
                         {R"({"error":{"message":"busy"}})", 503, nullptr}};
  TqvOpenAIEngine ai;
  ai.SetToken(QStringLiteral("K1"));
  for (const TCase& c : cases) {
    JsonObject rule;
    rule.AddString(QStringLiteral("action"), QStringLiteral("reply"));
    rule.AddInteger(QStringLiteral("status"), c.Status);
    rule.AddString(QStringLiteral("body"), QString::fromUtf8(c.Body));
    // Used up by one request, so the next case meets its own rule.
    rule.AddInteger(QStringLiteral("times"), 1);
    ASSERT_TRUE(stub->AddFault(rule));
    EXPECT_EQ(ai.SendAIMessage(QStringLiteral("x")), QString()) << c.Body;
    const QString expected = c.Error ? QString::fromUtf8(c.Error) : QStringLiteral("OpenAI hatasi: ") + QString::fromUtf8(c.Body);
    EXPECT_EQ(ai.LastError(), expected) << c.Body;
  }
}

TEST_F(AiEngine, TransportRules) {
  TqvOpenAIEngine ai;
  ai.SetToken(QStringLiteral("K1"));
  // The endpoint changes between calls on one engine, so the engine has to pick it up again for
  // the second call.
  qputenv("QUORVEL_AI_ENDPOINT", "http://ai.example/v1/chat/completions");
  EXPECT_EQ(ai.SendAIMessage(QStringLiteral("x")), QString());
  EXPECT_EQ(ai.LastError(), QStringLiteral("Connect: plain HTTP is only allowed to a loopback address; use https:// or set AllowPlainHttp."));
  // Loopback passes the plain HTTP rule, so this failure comes from connecting to port 1, where
  // nothing is expected to listen.
  qputenv("QUORVEL_AI_ENDPOINT", "http://127.0.0.1:1/v1");
  EXPECT_EQ(ai.SendAIMessage(QStringLiteral("x")), QString());
  EXPECT_TRUE(ai.LastError().startsWith(QStringLiteral("Istek hatasi: "))) << ai.LastError().toStdString();
}

}  // namespace
