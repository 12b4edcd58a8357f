// TApiClient against a local cloud on 127.0.0.1 over HTTPS.
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/runtime_clock.h"
#include "runtime/cloud/tests/live_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace rtcloudtest;

namespace {

class ApiClientTest : public LiveCloudTest {};

// Checks the whole request as the server saw it: method, joined path, headers and the exact body
// text.
TEST_F(ApiClientTest, PostSendsTokenJsonTypeAndEscapedBody) {
  auto out = Post(QStringLiteral("Products/listoff"), ListBody());
  ASSERT_TRUE(out->Success) << qPrintable(out->Message);
  EXPECT_TRUE(out->Json.contains(QStringLiteral("\"status\":true")));
  auto log = Log();
  ASSERT_TRUE(log);
  const auto posts = RequestsTo(*log, QStringLiteral("/Products/listoff"));
  ASSERT_EQ(posts.size(), 1u);
  const JsonObject* r = posts[0];
  EXPECT_EQ(r->GetString(QStringLiteral("method")), QStringLiteral("POST"));
  EXPECT_EQ(r->GetString(QStringLiteral("path")), QStringLiteral("/services/Products/listoff"));
  const JsonObject* h = r->GetObject(QStringLiteral("headers"));
  ASSERT_TRUE(h);
  // The expected value is masked because the server's log is compared with a masked token, not the
  // real one.
  EXPECT_EQ(h->GetString(QStringLiteral("authorization")), MaskedBearer(aliceToken));
  EXPECT_EQ(h->GetString(QStringLiteral("content-type")), QStringLiteral("application/json"));
  EXPECT_EQ(r->GetString(QStringLiteral("body")),
            QStringLiteral(R"({"FirmGuid":"F0000000-0000-4000-8000-00000000000A","ProjectGuid":)"
                           R"("P0000000-0000-4000-8000-0000000000A1","FilterGuid":"","FilterStr":"Ay\u015Fe"})"));
  // The token had not been used before, so this one post brought exactly one session check with
  // it.
  EXPECT_EQ(RequestsTo(*log, QStringLiteral("/Auth/SessionKontrol")).size(), 1u);
}

// The odd casing of the path is the point: it must still be recognised as a login, which goes out
// without a token.
TEST_F(ApiClientTest, AnonymousPathGoesWithoutTokenInAnyCase) {
  auto out = std::make_shared<TOutcome>();
  auto [ok, err] = Record(out);
  TApiClient::PostJsonText(QStringLiteral("auth/LOGIN"), QStringLiteral(R"({"email":"x@y.z","password":"p"})"), ok, err);
  // Waits for an answer of either kind; the test looks at what was sent, not at whether the login
  // succeeded.
  ASSERT_TRUE(PumpUntil([out] { return out->Done; }));
  auto log = Log();
  const auto posts = RequestsTo(*log, QStringLiteral("/auth/LOGIN"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_FALSE(posts[0]->GetObject(QStringLiteral("headers"))->Contains(QStringLiteral("authorization")));
  // With no token to send there is nothing to check, even though the session holds one.
  EXPECT_EQ(Count(QStringLiteral("/Auth/SessionKontrol")), 0);
}

// Four requests cause three checks: the first one, one when 30 s have passed, and one for a
// changed token.
TEST_F(ApiClientTest, SessionCheckRunsOncePerThirtySecondsPerToken) {
  auto clock = std::make_shared<TQvManualClock>();
  // Must be in place before the first Get, so that the time of the first check is taken from the
  // manual clock.
  TQvClockScope scope(clock);
  const QString path = QStringLiteral("Params/ProjectUserData?firmGuid=%1&projectGuid=%2&dataId=profile").arg(kFirmA, kProjectA);
  ASSERT_TRUE(Get(path)->Success);
  clock->Advance(29000);
  ASSERT_TRUE(Get(path)->Success);
  EXPECT_EQ(Count(QStringLiteral("/Auth/SessionKontrol")), 1);
  // 29000 + 1000 = 30000 ms since the first check. The limit itself already counts as expired; at
  // 29000 ms the earlier result was still used.
  clock->Advance(1000);
  ASSERT_TRUE(Get(path)->Success);
  EXPECT_EQ(Count(QStringLiteral("/Auth/SessionKontrol")), 2);
  const QString fresh = NewerToken();
  ASSERT_NE(fresh, aliceToken);
  // The clock has not moved since the second check, so only the new token can cause the third.
  SetSessionToken(fresh);
  ASSERT_TRUE(Get(path)->Success);
  EXPECT_EQ(Count(QStringLiteral("/Auth/SessionKontrol")), 3);
  auto log = Log();
  const auto gets = RequestsTo(*log, QStringLiteral("/Params/ProjectUserData"));
  ASSERT_EQ(gets.size(), 4u);
  EXPECT_EQ(gets[0]->GetString(QStringLiteral("query")),
            QStringLiteral("firmGuid=%1&projectGuid=%2&dataId=profile").arg(kFirmA, kProjectA));
  // The last request must carry the new token, not the one that the earlier checks were made for.
  EXPECT_EQ(gets[3]->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("authorization")), MaskedBearer(fresh));
}

// A check may answer with a replacement token. The waiting request then goes out with that token,
// and the session keeps it for later requests.
TEST_F(ApiClientTest, RenewedTokenIsCarriedAndHeld) {
  // The status is false, but a newJwtToken in the first data object still means that the session
  // holds.
  ASSERT_TRUE(Fault(QStringLiteral("GET"), QStringLiteral("/services/Auth/SessionKontrol"),
                    R"({"action":"reply","status":200,"type":"application/json",)"
                    R"("body":"{\"status\":false,\"message\":\"\",\"data\":[{\"newJwtToken\":\"$NEW_TOKEN\"}]}"})", 1));
  ASSERT_NE(NewerToken(), aliceToken);  // so that $NEW_TOKEN differs from the current one
  auto out = Post(QStringLiteral("Products/listoff"), ListBody());
  ASSERT_TRUE(out->Success) << qPrintable(out->Message);
  const QString renewed = SessionToken();
  EXPECT_NE(renewed, aliceToken);
  EXPECT_FALSE(renewed.isEmpty());
  auto log = Log();
  const auto posts = RequestsTo(*log, QStringLiteral("/Products/listoff"));
  ASSERT_EQ(posts.size(), 1u);
  // The header is built after the check: with the order reversed, the post would carry the old
  // token.
  EXPECT_EQ(posts[0]->GetObject(QStringLiteral("headers"))->GetString(QStringLiteral("authorization")), MaskedBearer(renewed));
}

// The server answers the check with 500, yet the caller sees 401 and the session text, because the
// client makes up this failure itself and drops the request.
TEST_F(ApiClientTest, FailedSessionCheckIs401AndFiresTheHandlerOnce) {
  int fired = 0;
  GSessionExpiredHandler = [&fired] { ++fired; };
  ASSERT_TRUE(Fault(QStringLiteral("GET"), QStringLiteral("/services/Auth/SessionKontrol"),
                    R"({"action":"reply","status":500,"body":"boom"})"));
  // Two rounds are needed: the second shows that the handler is not fired again for the same loss,
  // and that a failed check is not remembered as a passed one.
  for (int i = 0; i < 2; ++i) {
    auto out = Post(QStringLiteral("Products/listoff"), ListBody());
    EXPECT_FALSE(out->Success);
    EXPECT_EQ(out->Status, 401);
    EXPECT_EQ(out->Message, QStringLiteral("Oturum doğrulanamadı."));
  }
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Count(QStringLiteral("/Products/listoff")), 0) << "the request itself is not sent";
  EXPECT_EQ(Count(QStringLiteral("/Auth/SessionKontrol")), 2) << "a failed check leaves the state unchanged";
}

// The counterpart of the failed check: here the request does reach the server and the 401 is the
// server's own. No session was held, so none can expire and the handler stays quiet.
TEST_F(ApiClientTest, WithoutTokenNoHeaderNoCheckAndNoExpiry) {
  SetSessionToken(QString());
  int fired = 0;
  GSessionExpiredHandler = [&fired] { ++fired; };
  auto out = Post(QStringLiteral("Products/listoff"), ListBody());
  EXPECT_EQ(out->Status, 401);
  EXPECT_EQ(fired, 0);
  auto log = Log();
  const auto posts = RequestsTo(*log, QStringLiteral("/Products/listoff"));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_FALSE(posts[0]->GetObject(QStringLiteral("headers"))->Contains(QStringLiteral("authorization")));
  EXPECT_EQ(Count(QStringLiteral("/Auth/SessionKontrol")), 0);
}

// Bob's token is valid but belongs to another firm, so the refusal arrives as a plain 403 and not
// as the 401 of a lost session.
TEST_F(ApiClientTest, ErrorsAndEmptyReplies) {
  // another firm's GUIDs: the service's refusal with its status and body
  SetSessionToken(cloud->Token(kBobEmail));
  auto denied = Post(QStringLiteral("Products/listoff"), ListBody());
  EXPECT_FALSE(denied->Success);
  EXPECT_EQ(denied->Status, 403);
  EXPECT_FALSE(denied->Message.contains(QStringLiteral("Çay")));
  // 204 without a body: success with nothing
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Mail/SendNoReplay"),
                    R"({"action":"reply","status":204,"body":""})"));
  auto empty = Post(QStringLiteral("Mail/SendNoReplay"), std::make_unique<JsonObject>());
  EXPECT_TRUE(empty->Success);
  // NullValue lets a caller tell an empty reply from one with content, since both count as
  // success.
  EXPECT_TRUE(empty->NullValue);
}

// Status 0 means that no HTTP answer was received. A session check is due for this token too, so
// the test also shows that an unreachable server is not reported as 401.
TEST_F(ApiClientTest, UnreachableAndUnsafeAddressesAreTransportFailures) {
  GServiceBaseUrl = QStringLiteral("https://127.0.0.1:1/services");
  auto closed = Post(QStringLiteral("Products/listoff"), ListBody());
  EXPECT_EQ(closed->Status, 0);
  EXPECT_EQ(closed->Message, QStringLiteral("Sunucuya bağlanılamadı. Bağlantınızı kontrol edin."));
  // Plain http to a host that is not loopback is refused. The caller gets the same text as for a
  // closed port, so it needs no separate case for it.
  GServiceBaseUrl = QStringLiteral("http://cloud.example/services");
  auto unsafe = Post(QStringLiteral("Products/listoff"), ListBody());
  EXPECT_EQ(unsafe->Status, 0);
  EXPECT_EQ(unsafe->Message, TApiClient::ConnectFailedText());
}

// Starts five posts while the server holds the first four, then compares what the server counted
// before and after the release.
TEST_F(ApiClientTest, AtMostFourInFlightAndTheFifthWaitsForAClient) {
  // Without this the posts would bring session checks along, and those would count among the
  // requests in flight.
  TApiClient::TrustCurrentToken();
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/listoff"),
                    R"({"action":"stall","maxMs":20000})", 4));
  std::vector<std::shared_ptr<TOutcome>> outs;
  for (int i = 0; i < 5; ++i) {
    outs.push_back(std::make_shared<TOutcome>());
    auto [ok, err] = Record(outs.back());
    TApiClient::PostJson(QStringLiteral("Products/listoff"), ListBody(), ok, err);
  }
  // four are stalled at the server; the fifth has no client yet
  ASSERT_TRUE(PumpUntil([&] { auto l = Log(); return l && l->GetInteger(QStringLiteral("inFlight")) == 4; }, 10000));
  // The condition is never true, so this pumps for the full 300 ms and gives a fifth request time
  // to show up if the limit did not hold.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Count(QStringLiteral("/Products/listoff")), 0) << "stalled requests are logged when they end";
  for (const auto& o : outs)
    EXPECT_FALSE(o->Done);
  // Lets the four stalled requests finish; only then does a client become free for the fifth.
  ASSERT_TRUE(cloud->Release());
  ASSERT_TRUE(PumpUntil([&] { for (const auto& o : outs) if (!o->Done) return false; return true; }));
  for (const auto& o : outs)
    EXPECT_TRUE(o->Success) << qPrintable(o->Message);
  auto log = Log();
  // The peak covers the whole run, so it also shows that the fifth request never overlapped with
  // all four others.
  EXPECT_EQ(log->GetInteger(QStringLiteral("peakInFlight")), 4);
  EXPECT_EQ(RequestsTo(*log, QStringLiteral("/Products/listoff")).size(), 5u);
}

// The server would hold the requests for up to 30 s, so Shutdown can only keep to its 2 s by
// breaking them off.
TEST_F(ApiClientTest, ShutdownWithStalledRequestsReturnsInTime) {
  TApiClient::TrustCurrentToken();
  ASSERT_TRUE(Fault(QStringLiteral("POST"), QStringLiteral("/services/Products/listoff"),
                    R"({"action":"stall","maxMs":30000})"));
  std::vector<std::shared_ptr<TOutcome>> outs;
  for (int i = 0; i < 4; ++i) {
    outs.push_back(std::make_shared<TOutcome>());
    auto [ok, err] = Record(outs.back());
    TApiClient::PostJson(QStringLiteral("Products/listoff"), ListBody(), ok, err);
  }
  ASSERT_TRUE(PumpUntil([&] { auto l = Log(); return l && l->GetInteger(QStringLiteral("inFlight")) == 4; }, 10000));
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(TApiClient::Shutdown(2000));
  // Leaves 500 ms above the limit given to Shutdown for slow machines.
  EXPECT_LT(timer.elapsed(), 2500);
  // Each broken-off request still owes its caller a callback. These callbacks need the pump, so
  // they are awaited after Shutdown has returned.
  ASSERT_TRUE(PumpUntil([&] { for (const auto& o : outs) if (!o->Done) return false; return true; }, 2000));
  for (const auto& o : outs)
    EXPECT_EQ(o->Status, 0);
  // A request made after shutdown must still be answered through its error callback; without one a
  // caller would wait for ever.
  auto late = std::make_shared<TOutcome>();
  auto [ok, err] = Record(late);
  TApiClient::GetJson(QStringLiteral("Auth/GetMemberProfile"), ok, err);
  ASSERT_TRUE(PumpUntil([late] { return late->Done; }, 2000));
  EXPECT_EQ(late->Status, 0) << "refused after shutdown";
  // Ends the stalls on the server side, which could otherwise last up to 30 s.
  cloud->Release();
}

}  // namespace
