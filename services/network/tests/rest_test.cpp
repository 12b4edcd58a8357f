/*
 * Runs TQVRest against a stub service that echoes each request back as JSON, so the tests can
 * check what was really sent as well as what the object reports. The stub is shared by the whole
 * suite and started once; tests that need a broken or slow service add a fault rule bound to a
 * path of their own. Asynchronous runs report through the main queue, so the test thread is
 * declared the main thread first and has to pump that queue before a completion can be seen.
 */
#include "services/network/rest.h"

#include "platform/json/json.h"
#include "platform/os/mainqueue.h"
#include "services/tests/peers/service_stub_peer.h"

#include <gtest/gtest.h>

namespace {

class QvRestTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    MainQueue::SetMainThread();
    stub = new qvpeers::TServiceStubPeer;
    ASSERT_TRUE(stub->Start(QStringLiteral("echo"))) << stub->Error().toStdString();
  }
  // The order matters: requests still running need the stub, and their queued completions are
  // drained before it is deleted.
  static void TearDownTestSuite() {
    THttpClient::WaitForAsyncIdle(5000);
    MainQueue::CheckSynchronize();
    delete stub;
    stub = nullptr;
  }
  // An answer that is not a JSON object gives an empty object instead of null, so callers can
  // dereference the result and a bad answer shows up as a failed comparison.
  static std::unique_ptr<JsonObject> Echo(const TQVRest& r) {
    auto o = ParseJsonObject(r.Response());
    return o ? std::move(o) : std::make_unique<JsonObject>();
  }
  // The name has to be in lower case, as the echo lists them: the header sent as "X" is looked up
  // as "x".
  static QString Header(const JsonObject& echo, const char* name) {
    const JsonObject* h = echo.GetObject(QStringLiteral("headers"));
    return h ? h->GetString(QLatin1String(name)) : QString();
  }
  static qvpeers::TServiceStubPeer* stub;
};

qvpeers::TServiceStubPeer* QvRestTest::stub = nullptr;

// Must outlive the request it is attached to, because Fire gets its raw address. OnUiThread is
// sticky: one call from another thread leaves it false for good.
struct TCounter {
  int Count = 0;
  bool OnUiThread = true;
  static void Fire(void* data, TObject*) {
    auto* c = static_cast<TCounter*>(data);
    ++c->Count;
    c->OnUiThread = c->OnUiThread && MainQueue::IsMainThread();
  }
};

TEST_F(QvRestTest, OneHeaderPerNameAndOurUserAgent) {
  TQVRest r;
  r.SetBaseURL(stub->BaseUrl());
  r.SetResource(QStringLiteral("items"));
  EXPECT_EQ(r.Method(), int(TRESTRequestMethod::rmGET));
  r.AddHeader(QStringLiteral("X"), QStringLiteral("1"));
  r.AddHeader(QStringLiteral("X"), QStringLiteral("2"));
  r.AddHeader(QStringLiteral("B"), QStringLiteral("3"));
  // The second X replaces the value but keeps the place of the first, so X:2 still comes before
  // B:3.
  EXPECT_EQ(r.ListHeaders()->Text(), QStringLiteral("X:2\r\nB:3\r\n"));
  EXPECT_EQ(r.ListQuery()->Count(), 0);  // the same list, cleared
  r.Execute();
  EXPECT_EQ(r.StatusCode(), 200);
  std::unique_ptr<JsonObject> echo = Echo(r);
  EXPECT_EQ(Header(*echo, "x"), QStringLiteral("2"));
  EXPECT_EQ(Header(*echo, "user-agent"), kQvRestUserAgent);
  EXPECT_EQ(echo->GetString(QStringLiteral("method")), QStringLiteral("GET"));
  ASSERT_TRUE(r.JSONResponse());
  EXPECT_TRUE(r.JSONResponse()->AsObject());
  ASSERT_TRUE(r.StreamResponse());
  EXPECT_EQ(r.StreamResponse()->Position(), 0);
  // A query of the same name turns the header into a query parameter.
  r.AddQuery(QStringLiteral("x"), QStringLiteral("a b"));
  // The header was added as "X" and the query as "x", so the match between the two ignores case.
  EXPECT_EQ(r.GetHeader(QStringLiteral("X")), QString());
  EXPECT_EQ(r.GetQuery(QStringLiteral("x")), QStringLiteral("a b"));
}

TEST_F(QvRestTest, BodyTakesTheCurrentContentType) {
  TQVRest r;
  r.SetBaseURL(stub->BaseUrl());
  r.SetMethod(int(TRESTRequestMethod::rmPOST));
  r.SetBody(QStringLiteral("{}"));
  EXPECT_EQ(r.Body(), QStringLiteral("{}"));
  r.Execute();
  EXPECT_EQ(Header(*Echo(r), "content-type"), QStringLiteral("application/json"));
  EXPECT_EQ(Echo(r)->GetString(QStringLiteral("body")), QStringLiteral("{}"));
  // The type is set before the body here. The first half of the test set none and expects
  // application/json.
  r.SetContentType(QStringLiteral("text/plain"));
  r.SetBody(QStringLiteral("hi"));
  r.Execute();
  EXPECT_EQ(Header(*Echo(r), "content-type"), QStringLiteral("text/plain"));
}

TEST_F(QvRestTest, StreamBodyIsCopiedWhenSet) {
  TQVRest r;
  r.SetBaseURL(stub->BaseUrl());
  r.SetMethod(int(TRESTRequestMethod::rmPUT));
  {
    TMemoryStream s;
    // The stream is handed over right after the write, without a rewind, and the echo must still
    // hold all of "abc".
    s.Write("abc", 3);
    r.SetStreamBody(&s);
  }  // the script's stream is gone before the request runs
  ASSERT_TRUE(r.StreamBody());
  EXPECT_EQ(r.Body(), QString());
  r.Execute();
  EXPECT_EQ(Echo(r)->GetString(QStringLiteral("body")), QStringLiteral("abc"));
}

TEST_F(QvRestTest, PlainAndEmptyAnswers) {
  TQVRest r;
  r.SetBaseURL(stub->Url(QStringLiteral("/text")));
  r.Execute();
  EXPECT_EQ(r.Response(), QStringLiteral("hello"));
  EXPECT_EQ(r.JSONResponse(), nullptr);
  r.SetBaseURL(stub->Url(QStringLiteral("/empty")));
  r.Execute();
  EXPECT_EQ(r.Response(), QString());
  EXPECT_EQ(r.StreamResponse(), nullptr);
  r.SetBaseURL(stub->Url(QStringLiteral("/status/404")));
  r.Execute();  // an error status is an answer, not a failure
  EXPECT_EQ(r.StatusCode(), 404);
  EXPECT_EQ(r.Response(), QStringLiteral("status 404"));
}

TEST_F(QvRestTest, UnreachableHostRaisesWithThePrefix) {
  TQVRest r;
  // Port 1 on the loopback address normally has no listener, so the connection fails without
  // leaving the machine.
  r.SetBaseURL(QStringLiteral("http://127.0.0.1:1/"));
  try {
    r.Execute();
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error executing request: "))) << e.Message().toStdString();
    // The prefix is 25 characters long, so a size above 26 proves that at least two characters of
    // reason follow it.
    EXPECT_GT(e.Message().size(), 26);
  }
  EXPECT_EQ(r.StatusCode(), 0);
}

TEST_F(QvRestTest, ConnectTimeoutAlsoSetsTheReadTimeout) {
  TQVRest r;
  r.SetConnectTimeout(5000);
  EXPECT_EQ(r.GetConnectTimeout(), 5000);
  EXPECT_EQ(r.Client().ReadTimeout(), 5000);
  r.SetProxyPassword(QStringLiteral("pw"));
  EXPECT_EQ(r.ProxyPassword(), QStringLiteral("********"));
}

TEST_F(QvRestTest, AsyncCompletesOnceOnTheUiThreadAlsoAfterAFailure) {
  // Declared before the request so that it is destroyed after it; the event holds a pointer to it.
  TCounter done;
  TQVRest r;
  r.OnCompleted = TNotifyEvent::Make(&done, &TCounter::Fire);
  r.SetBaseURL(stub->Url(QStringLiteral("/text")));
  r.ExecuteAsync();
  try {
    // The queue is not pumped between the two calls, so the first run has not completed yet,
    // however fast the stub answers.
    r.ExecuteAsync();
    ADD_FAILURE() << "a second run was accepted";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error executing request: ")));
  }
  EXPECT_EQ(r.Response(), QString());  // nothing before completion
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return done.Count > 0; }, 10000));
  EXPECT_EQ(r.Response(), QStringLiteral("hello"));
  EXPECT_TRUE(done.OnUiThread);

  // A dropped connection: the completion still comes, once, with the reason.
  JsonObject rule;
  rule.AddObject(QStringLiteral("match"))->AddString(QStringLiteral("path"), QStringLiteral("/dropped"));
  rule.AddString(QStringLiteral("action"), QStringLiteral("drop"));
  ASSERT_TRUE(stub->AddFault(rule));
  r.SetBaseURL(stub->Url(QStringLiteral("/dropped")));
  r.ExecuteAsync();
  // The counter still holds 1 from the first run, so the second completion is the one that takes
  // it above 1.
  ASSERT_TRUE(MainQueue::PumpUntil([&] { return done.Count > 1; }, 10000));
  // The condition is never met, so this pumps for the full 200 ms and gives a wrongly repeated
  // completion time to arrive before the count is checked.
  MainQueue::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(done.Count, 2);
  EXPECT_EQ(r.StatusCode(), 0);
  EXPECT_TRUE(r.LastError().startsWith(QStringLiteral("Error executing request: "))) << r.LastError().toStdString();
}

TEST_F(QvRestTest, FreeingWhileRunningAbortsSilently) {
  JsonObject rule;
  rule.AddObject(QStringLiteral("match"))->AddString(QStringLiteral("path"), QStringLiteral("/slow"));
  rule.AddString(QStringLiteral("action"), QStringLiteral("stall"));
  rule.AddInteger(QStringLiteral("maxMs"), 5000);
  ASSERT_TRUE(stub->AddFault(rule));
  TCounter done;
  {
    // Held by pointer in its own block, so the request is destroyed at the closing brace while the
    // stub is still stalling the answer.
    auto r = std::make_unique<TQVRest>();
    r->OnCompleted = TNotifyEvent::Make(&done, &TCounter::Fire);
    r->SetBaseURL(stub->Url(QStringLiteral("/slow")));
    r->ExecuteAsync();
  }
  stub->Release();
  // First the worker has to finish, then the queue is pumped: only after both does a count of 0
  // prove that no completion was left waiting.
  EXPECT_TRUE(THttpClient::WaitForAsyncIdle(5000));
  MainQueue::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(done.Count, 0);
}

}  // namespace
