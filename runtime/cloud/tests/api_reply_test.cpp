/*
 * Checks the parts of the cloud client that need no server: joining addresses, deciding which
 * paths and hosts go with a token, reading replies, and the manual clock. Most cases sit in
 * tables, with the input as the failure message. The tests that touch process-wide state, the base
 * address and the installed clock, put the old value back before they end.
 */
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/runtime_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(ApiUrl, ExactlyOneSlashBetweenBaseAndEndpoint) {
  const QString saved = GServiceBaseUrl;
  struct Case { const char* base; const char* endpoint; const char* url; };
  // Covers the four combinations of a slash at the end of the base and at the start of the
  // endpoint; a query string passes through unchanged.
  const Case cases[] = {
      {"https://h/services/", "/Auth/Login", "https://h/services/Auth/Login"},
      {"https://h/services/", "Auth/Login", "https://h/services/Auth/Login"},
      {"https://h/services", "Auth/Login", "https://h/services/Auth/Login"},
      {"https://h/services", "/Auth/Login?x=1", "https://h/services/Auth/Login?x=1"},
  };
  for (const Case& c : cases) {
    GServiceBaseUrl = QString::fromLatin1(c.base);
    EXPECT_EQ(TApiClient::BuildApiUrl(QString::fromLatin1(c.endpoint)), QString::fromLatin1(c.url)) << c.base << c.endpoint;
  }
  // Reached even when a case fails, because EXPECT_EQ does not leave the test.
  GServiceBaseUrl = saved;
}

// The path must match as a whole: a trailing slash is enough to lose the match, and sharing the
// Auth/ prefix gains nothing.
TEST(ApiUrl, AnonymousPathsMatchWholeIgnoringCase) {
  EXPECT_TRUE(TApiClient::IsAnonymousAuthPath(QStringLiteral("auth/LOGIN")));
  EXPECT_TRUE(TApiClient::IsAnonymousAuthPath(QStringLiteral("Auth/AppleLogin")));
  EXPECT_FALSE(TApiClient::IsAnonymousAuthPath(QStringLiteral("Auth/Login/")));
  EXPECT_FALSE(TApiClient::IsAnonymousAuthPath(QStringLiteral("Auth/SessionKontrol")));
}

TEST(ApiUrl, TokenGoesOnlyToHttpsOrLoopbackHttp) {
  struct Case { const char* url; bool safe; };
  // Loopback means any 127.x.x.x address, localhost or [::1]. The host 127.0.0.1.example only
  // begins like one and is an ordinary DNS name, so a prefix test would get it wrong. For ftp the
  // scheme decides, whatever the host.
  const Case cases[] = {
      {"https://cloud.example/services", true},   {"http://127.0.0.1:8080/services", true},
      {"http://127.3.4.5/services", true},        {"http://localhost/services", true},
      {"http://[::1]:9/services", true},          {"http://cloud.example/services", false},
      {"http://127.0.0.1.example/services", false}, {"ftp://127.0.0.1/services", false},
      {"services", false},                        {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSafeServiceAddress(QString::fromLatin1(c.url)), c.safe) << c.url;
}

TEST(ApiReply, EnvelopeReadsOnlyTypedMembers) {
  // Each member has the wrong type: a string for status, a number for message, an object for data.
  // None is converted; each reads as if it were absent.
  auto v = ParseJson(QByteArray(R"({"status":"true","message":5,"data":{"a":1}})"));
  TApiEnvelope e = ReadApiEnvelope(v.get());
  EXPECT_TRUE(e.IsObject);
  EXPECT_FALSE(e.Status);
  EXPECT_TRUE(e.Message.isEmpty());
  EXPECT_EQ(e.Data, nullptr);
  v = ParseJson(QByteArray(R"({"status":true,"message":"ok","data":[{"x":1},2]})"));
  e = ReadApiEnvelope(v.get());
  EXPECT_TRUE(e.Status);
  EXPECT_EQ(e.Message, QStringLiteral("ok"));
  ASSERT_NE(e.FirstObject(), nullptr);
  EXPECT_EQ(e.FirstObject()->GetInteger(QStringLiteral("x")), 1);
  EXPECT_FALSE(ReadApiEnvelope(nullptr).IsObject);
  EXPECT_EQ(ParseApiReplyBody(" \r\n"), nullptr);
  // A page of HTML instead of JSON gives null, just like a blank body, and does not throw.
  EXPECT_EQ(ParseApiReplyBody("<html>"), nullptr);
}

TEST(ApiReply, SessionCheckVerdicts) {
  struct Case { const char* body; bool holds; const char* token; const char* error; };
  // A token in the first data object is trimmed and wins. The top level is read only when there is
  // no such object: in the fourth row data has an object without a token, so "top" is ignored and
  // the check fails. A failure without a message gets the default text.
  const Case cases[] = {
      {R"({"status":true})", true, "", ""},
      {R"({"status":false,"data":[{"newJwtToken":" n1 "}]})", true, "n1", ""},
      {R"({"status":false,"NewJwtToken":"n2"})", true, "n2", ""},
      {R"({"status":false,"data":[{"other":1}],"newJwtToken":"top"})", false, "", "Oturum geçersiz."},
      {R"({"status":false,"message":"Süre doldu"})", false, "", "Süre doldu"},
      {R"([1,2])", false, "", "Oturum geçersiz."},
      {"not json", false, "", "Oturum geçersiz."},
  };
  for (const Case& c : cases) {
    QString token, error;
    EXPECT_EQ(ReadSessionCheckReply(QByteArray(c.body), token, error), c.holds) << c.body;
    EXPECT_EQ(token, QString::fromUtf8(c.token)) << c.body;
    // The error text has a meaning only for a failed check, so it is not compared for the others.
    if (!c.holds) {
      EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.body;
    }
  }
}

TEST(RuntimeClock, ManualClockMovesOnlyWhenTold) {
  auto clock = std::make_shared<TQvManualClock>(5000);
  TQvClockScope scope(clock);
  EXPECT_EQ(TQvRuntimeClock::NowMs(), 5000);
  const QDateTime start = TQvRuntimeClock::Now();
  clock->Advance(1500);
  EXPECT_EQ(TQvRuntimeClock::NowMs(), 6500);
  EXPECT_EQ(start.msecsTo(TQvRuntimeClock::Now()), 1500);
  // A negative step is ignored: 5000 + 1500 = 6500 stays as it is.
  clock->Advance(-10);
  EXPECT_EQ(TQvRuntimeClock::NowMs(), 6500);
}

}  // namespace
