/*
 * Covers the SOAP exchange from both ends: the text functions that build an envelope and read an
 * answer are tested alone, then TqvMerkatoServices is run against a stub service. The stub answers
 * OK unless a test has queued a fault for the next request. Endpoint and namespace reach the
 * object through environment variables, which the fixture sets before each test and removes after
 * it. Background operations end on the main queue, so those tests pump it until Pending() drops to
 * 0.
 */
#include "services/network/merkato_services.h"
#include "services/network/soap_binding.h"

#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

namespace {

const QString kNs = QStringLiteral("http://tempuri.org/");

// Turns the outcome into text, so one comparison checks both that something was raised and what it
// says. The fallback text matches no expected message, so a call that raises nothing fails the
// comparison.
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "(nothing raised)";
}

TEST(SoapBinding, EnvelopeEscapesOnlyWhatItMust) {
  // The quote is escaped in the namespace, where it would end the attribute, but not in the
  // element text. The CR is written as &#13; because an XML parser turns a literal CR LF into a
  // single LF.
  EXPECT_EQ(SoapDoOperationEnvelope(QStringLiteral("urn:a\"b/"), QStringLiteral("[{\"a\":1}] <&> 'x'\r\n")),
            QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soap:Body><DoOperation xmlns=\"urn:a&quot;b/\"><Param>[{\"a\":1}] &lt;&amp;&gt; 'x'&#13;\n</Param>"
                       "</DoOperation></soap:Body></soap:Envelope>"));
  // The operation name is appended directly to the namespace, so the slash between them has to
  // come from the namespace itself. The quotes are part of the header value.
  EXPECT_EQ(SoapDoOperationAction(kNs), QStringLiteral("\"http://tempuri.org/DoOperation\""));
  EXPECT_EQ(Raised([] { SoapEscape(QStringLiteral("a") + QChar(1), false); }),
            "DoOperation: the text holds a character XML cannot carry (U+0001).");
  // Half of a surrogate pair is no character on its own; the emoji below is a complete pair and
  // passes unchanged.
  EXPECT_EQ(Raised([] { SoapEscape(QString(QChar(0xD800)), false); }),
            "DoOperation: the text holds a character XML cannot carry (U+D800).");
  EXPECT_EQ(SoapEscape(QStringLiteral("😀"), false), QStringLiteral("😀"));
}

TEST(SoapBinding, AnswersAreReadStrictly) {
  const QByteArray env = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
  const QByteArray end = "</soap:Body></soap:Envelope>";
  // With two results the first one wins, and its entities are decoded. The surrounding element's
  // name and namespace do not matter.
  TSoapAnswer a = ParseSoapAnswer(env + "<R xmlns=\"x\"><DoOperationResult>one &amp; two</DoOperationResult>"
                                        "<DoOperationResult>second</DoOperationResult></R>" + end);
  EXPECT_TRUE(a.Ok);
  EXPECT_EQ(a.Result, QStringLiteral("one & two"));
  a = ParseSoapAnswer(env + "<soap:Fault><faultcode>c</faultcode><faultstring>Bad order</faultstring></soap:Fault>" + end);
  EXPECT_TRUE(a.Fault);
  EXPECT_EQ(a.Result, QStringLiteral("Bad order"));
  // A document type declaration makes the whole answer invalid, even though the envelope and
  // result behind it are well formed.
  a = ParseSoapAnswer("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"boom\">]>" + env +
                      "<DoOperationResult>&e;</DoOperationResult>" + end);
  EXPECT_TRUE(a.Invalid && a.Doctype);
  EXPECT_TRUE(ParseSoapAnswer("<soap:Envelope").Invalid);
  // A well-formed envelope with neither a result nor a fault is invalid too, rather than an empty
  // result.
  EXPECT_TRUE(ParseSoapAnswer(env + end).Invalid);
  EXPECT_TRUE(ParseSoapAnswer("<DoOperationResult>no envelope</DoOperationResult>").Invalid);
}

class MerkatoServices : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    MainQueue::SetMainThread();
    stub = new qvpeers::TServiceStubPeer;
    ASSERT_TRUE(stub->Start(QStringLiteral("soap"), {QStringLiteral("--reply"), QStringLiteral("OK")})) << stub->Error().toStdString();
  }
  static void TearDownTestSuite() {
    THttpClient::WaitForAsyncIdle(5000);
    MainQueue::CheckSynchronize();
    delete stub;
    stub = nullptr;
  }
  // Clearing the log makes request 0 the first one of the current test, and clearing the faults
  // drops any that an earlier test queued but did not use up.
  void SetUp() override {
    stub->ClearRequests();
    stub->ClearFaults();
    qputenv("QUORVEL_SOAP_ENDPOINT", stub->Url(QStringLiteral("/service.asmx")).toUtf8());
    qputenv("QUORVEL_SOAP_NAMESPACE", kNs.toUtf8());
  }
  void TearDown() override {
    qunsetenv("QUORVEL_SOAP_ENDPOINT");
    qunsetenv("QUORVEL_SOAP_NAMESPACE");
    // The installed hooks capture local variables of the test body by reference, so none may stay
    // behind for the next test.
    GCallRoutineHook.Reset();
  }
  // Queues a rule for one request; after it the stub is back to its usual OK. A non-zero ms
  // selects "delay", otherwise the given status and body are the reply: Fault("gateway", 502)
  // answers the next call with 502, the one after it with OK.
  static void Fault(const QString& body, int status, int ms = 0) {
    JsonObject rule;
    rule.AddString(QStringLiteral("action"), ms ? QStringLiteral("delay") : QStringLiteral("reply"));
    if (ms) rule.AddInteger(QStringLiteral("ms"), ms);
    rule.AddInteger(QStringLiteral("status"), status);
    rule.AddString(QStringLiteral("type"), QStringLiteral("text/xml"));
    rule.AddString(QStringLiteral("body"), body);
    rule.AddInteger(QStringLiteral("times"), 1);
    ASSERT_TRUE(stub->AddFault(rule));
  }
  static qvpeers::TServiceStubPeer* stub;
};

qvpeers::TServiceStubPeer* MerkatoServices::stub = nullptr;

TEST_F(MerkatoServices, DoOperationSendsTheBracketedParameter) {
  TqvMerkatoServices m;
  EXPECT_EQ(m.DoOperation(QStringLiteral("{\"a\":1}")), QStringLiteral("OK"));
  EXPECT_EQ(m.ReturnServiceStr(), QStringLiteral("OK"));
  // Keeps the parsed log alive; req and headers below point into it.
  auto log = stub->Requests();
  ASSERT_TRUE(log);
  const JsonObject* req = log->GetArray(QStringLiteral("requests"))->At(0)->AsObject();
  const JsonObject* headers = req->GetObject(QStringLiteral("headers"));
  EXPECT_EQ(headers->GetString(QStringLiteral("soapaction")), QStringLiteral("\"http://tempuri.org/DoOperation\""));
  EXPECT_EQ(headers->GetString(QStringLiteral("content-type")), QStringLiteral("text/xml; charset=utf-8"));
  EXPECT_TRUE(req->GetString(QStringLiteral("body")).contains(QStringLiteral("<Param>[{\"a\":1}]</Param>")));
}

TEST_F(MerkatoServices, FaultsAndBadAnswersRaise) {
  TqvMerkatoServices m;
  const QString env = QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");
  // The fault text is reported although the status is 500: a readable SOAP fault takes precedence
  // over the HTTP error.
  Fault(env + QStringLiteral("<soap:Fault><faultstring>No such dish</faultstring></soap:Fault></soap:Body></soap:Envelope>"), 500);
  EXPECT_EQ(Raised([&] { m.DoOperation(QStringLiteral("1")); }), "No such dish");
  Fault(QStringLiteral("<!DOCTYPE x><x/>"), 200);
  EXPECT_EQ(Raised([&] { m.DoOperation(QStringLiteral("1")); }), "DoOperation: invalid SOAP answer.");
  // This body is no SOAP at all, so the HTTP status is what gets reported.
  Fault(QStringLiteral("gateway"), 502);
  EXPECT_EQ(Raised([&] { m.DoOperation(QStringLiteral("1")); }), "DoOperation: HTTP 502 Bad Gateway");
  EXPECT_EQ(Raised([&] { m.DoOperation(QString(QChar(2))); }), "DoOperation: the text holds a character XML cannot carry (U+0002).");
  // The same object is used on, so this also shows that the endpoint is looked up for each call
  // and not kept from the first.
  qunsetenv("QUORVEL_SOAP_ENDPOINT");
  EXPECT_EQ(Raised([&] { m.DoOperation(QStringLiteral("1")); }), "DoOperation: the SOAP endpoint (soapEndpoint) is not configured.");
  qputenv("QUORVEL_SOAP_ENDPOINT", "http://soap.example/x.asmx");
  EXPECT_EQ(Raised([&] { m.DoOperation(QStringLiteral("1")); }),
            "Connect: plain HTTP is only allowed to a loopback address; use https:// or set AllowPlainHttp.");
  // None of the calls above succeeded, so there is no answer to return.
  EXPECT_EQ(m.ReturnServiceStr(), QString());
}

TEST_F(MerkatoServices, BackgroundOperationKeepsTheUiThreadFreeThenCallsTheRoutine) {
  std::vector<QString> called;
  GCallRoutineHook.Install(this, [&](const QString& routine) { called.push_back(routine); });
  TqvMerkatoServices m;
  Fault(QString(), 0, 1000);  // a one-second stall of the service
  m.DoOperationThread(QStringLiteral("1"), QStringLiteral("Done"), QStringLiteral("Err"));
  // The UI thread keeps running queued work while the exchange stalls.
  int ticks = 0;
  // Queues itself again for as long as the operation is pending, so the count shows how often the
  // main thread got a turn.
  std::function<void()> tick = [&] {
    ++ticks;
    if (m.Pending() > 0) MainQueue::ForceQueue(tick);
  };
  MainQueue::ForceQueue(tick);
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return m.Pending() == 0; }, 10000));
  // Had the call blocked, Pending() would already be 0 at the first tick and the count could not
  // pass 1.
  EXPECT_GT(ticks, 10);
  // Compares the whole list: the success routine ran exactly once and the error routine not at
  // all.
  ASSERT_EQ(called, std::vector<QString>{QStringLiteral("Done")});
  EXPECT_EQ(m.ReturnServiceStr(), QStringLiteral("OK"));
  ASSERT_EQ(m.ReturnStringList()->Count(), 1);
  EXPECT_TRUE(m.ReturnStringList()->Strings(0).endsWith(QStringLiteral(":OK")));

  // A failure after it: the previous answer behind "ERROR Response:", then the message.
  Fault(QStringLiteral("down"), 503);
  m.DoOperationThread(QStringLiteral("2"), QString(), QStringLiteral("Err"));
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return m.Pending() == 0; }, 10000));
  // One line from the success plus two from the failure.
  ASSERT_EQ(m.ReturnStringList()->Count(), 3);
  EXPECT_TRUE(m.ReturnStringList()->Strings(1).startsWith(QStringLiteral("ERROR Response:")));
  EXPECT_TRUE(m.ReturnStringList()->Strings(1).endsWith(QStringLiteral(":OK")));
  EXPECT_TRUE(m.ReturnStringList()->Strings(2).endsWith(QStringLiteral(":DoOperation: HTTP 503 Service Unavailable")));
  EXPECT_EQ(called.back(), QStringLiteral("Err"));

  // A routine hook replaced meanwhile (the run ended) calls nothing.
  Fault(QString(), 0, 300);
  m.DoOperationThread(QStringLiteral("3"), QStringLiteral("Done"), QString());
  // Installed under another owner while the third operation is still delayed. If its completion
  // used whatever hook is current, "stale" would be the last entry; instead "Err" from the second
  // operation stays last.
  GCallRoutineHook.Install(&called, [&](const QString&) { called.push_back(QStringLiteral("stale")); });
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return m.Pending() == 0; }, 10000));
  EXPECT_NE(called.back(), QStringLiteral("stale"));
}

TEST_F(MerkatoServices, FreedWhileRunningCallsNothing) {
  std::vector<QString> called;
  GCallRoutineHook.Install(this, [&](const QString& routine) { called.push_back(routine); });
  Fault(QString(), 0, 300);
  {
    // Destroyed at the end of this block, well within the 300 ms the stub holds the answer back.
    TqvMerkatoServices m;
    m.DoOperationThread(QStringLiteral("1"), QStringLiteral("Done"), QStringLiteral("Err"));
  }
  EXPECT_TRUE(THttpClient::WaitForAsyncIdle(5000));
  // Runs anything the finished worker may have queued, so the empty list below is not just a
  // matter of timing.
  MainQueue::PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(called.empty());
}

}  // namespace
