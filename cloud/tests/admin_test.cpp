// The admin state without sockets: the request log and the fault rules.
#include "cloud/admin.h"

#include <gtest/gtest.h>

using namespace qvcloud;

TEST(RequestLog, KeepsTheLastEntriesAndBoundsItsMemory) {
  TRequestLog log;
  // Five entries too many push out paths 0 to 4, so the oldest one left is /storage/upload/5. Each
  // body is also ten bytes over the limit for a single body.
  for (int i = 0; i < kRequestLogSize + 5; ++i) {
    TLoggedRequest e;
    e.Method = "PUT";
    e.Path = QStringLiteral("/storage/upload/%1").arg(i);
    e.Body = QByteArray(kLoggedBodyBytes + 10, 'x');
    log.Add(std::move(e));
  }
  auto json = log.ToJson();
  const JsonArray* items = json->GetArray("requests");
  ASSERT_EQ(items->Count(), kRequestLogSize);
  EXPECT_EQ(items->At(0)->AsObject()->GetString("path"), "/storage/upload/5");
  const JsonObject* last = items->At(items->Count() - 1)->AsObject();
  // The stored body is cut at the limit, while bodySize still tells the full length that was sent.
  EXPECT_EQ(last->GetString("body").size(), kLoggedBodyBytes);
  EXPECT_EQ(last->GetInteger("bodySize"), kLoggedBodyBytes + 10);
  // The limit on all bodies together costs the oldest entry its body. The entry itself stays in
  // the log and is marked.
  EXPECT_TRUE(items->At(0)->AsObject()->GetBoolean("bodyDropped"));
  qint64 kept = 0;
  for (qsizetype i = 0; i < items->Count(); ++i) kept += items->At(i)->AsObject()->GetString("body").size();
  EXPECT_LE(kept, kLoggedBodyTotalBytes);
}

TEST(RequestLog, MasksSecrets) {
  TRequestLog log;
  TLoggedRequest e;
  e.Method = "POST";
  e.Path = "/services/Auth/ChangePassword";
  e.Headers = {{"authorization", "Bearer abc.def.ghi"}, {"x-quorvel-admin", "secret"}};
  e.Body = R"({"email":"a@x","newPassword":"Secret-1","reNewPassword":"Secret-1","confirmCode":"123456"})";
  log.Add(std::move(e));
  // The search runs over the whole serialized log, so a secret that turns up under any key fails
  // the test.
  const QString text = log.ToJson()->ToJson();
  EXPECT_FALSE(text.contains("Secret-1"));
  EXPECT_FALSE(text.contains("abc.def.ghi"));
  // The quotes make this look for the exact header value, not for the word inside a longer text.
  EXPECT_FALSE(text.contains("\"secret\""));
  EXPECT_TRUE(text.contains("Bearer sha256:"));
}

TEST(FaultRules, FirstMatchWinsAndTimesCount) {
  TFaultRules rules;
  // An empty method, path or e-mail leaves that part unchecked, and times 0 sets no limit on the
  // uses.
  auto rule = [](const char* method, const char* path, const char* email, int times, TFaultAction a) {
    TFaultRule r;
    r.Method = method;
    r.Path = path;
    r.Email = email;
    r.Times = times;
    r.Action = a;
    return r;
  };
  ASSERT_TRUE(rules.Add(rule("GET", "/services/Firms", "", 1, TFaultAction::Reply)));
  ASSERT_TRUE(rules.Add(rule("", "/services/*", "bob@x", 0, TFaultAction::Drop)));
  ASSERT_TRUE(rules.Add(rule("", "/SERVICES/*", "", 2, TFaultAction::Delay)));
  int asked = 0;
  // Take gets a function instead of a string, so the e-mail is worked out only when a rule needs
  // it. The counter makes that visible.
  auto alice = [&] { ++asked; return QStringLiteral("alice@x"); };
  auto bob = [] { return QStringLiteral("BOB@x"); };
  // The first rule matches despite the different case, and no rule with an e-mail has been reached
  // yet, so asked stays 0.
  EXPECT_EQ(rules.Take("get", "/services/firms", alice)->Action, TFaultAction::Reply);
  // The first rule had one use and is spent. The second wants bob, so alice is asked for once, and
  // the third rule answers with the first of its two uses.
  EXPECT_EQ(rules.Take("GET", "/services/Firms", alice)->Action, TFaultAction::Delay);
  EXPECT_EQ(asked, 1);  // asked once per request, only when a rule names an e-mail
  EXPECT_EQ(rules.Take("GET", "/services/Firms", bob)->Action, TFaultAction::Drop);
  // This takes the second and last use of the delay rule, so the same request finds nothing on the
  // next line.
  EXPECT_EQ(rules.Take("POST", "/services/X", alice)->Action, TFaultAction::Delay);
  EXPECT_FALSE(rules.Take("POST", "/services/X", alice));
  EXPECT_FALSE(rules.Take("GET", "/admin/x", bob));
  // The drop rule has fired before and still applies, because its times value is 0.
  EXPECT_EQ(rules.Take("GET", "/services/x", bob)->Action, TFaultAction::Drop);
  rules.Clear();
  EXPECT_FALSE(rules.Take("GET", "/services/x", bob));
}

TEST(FaultRules, ParseRefusesBadRules) {
  struct Case {
    const char* Json;
    bool Ok;
  } cases[] = {
      {R"({"action":"delay","ms":10})", true},
      {R"({"action":"stall"})", true},
      {R"({"action":"reply","status":503,"type":"text/plain","body":"x"})", true},
      {R"({"action":"drop","match":{"path":"/services/*"}})", true},
      {R"({"action":"reply","status":99})", false},
      {R"({"action":"delay","ms":-1})", false},
      {R"({"action":"delay","ms":600001})", false},
      {R"({"action":"explode"})", false},
      {R"({"action":"drop","times":-2})", false},
  };
  for (const Case& c : cases) {
    TFaultRule r;
    QString error;
    // The return value and the error text belong together: a refused rule has to give a reason.
    // The JSON is added to the message because the rows share one assertion.
    EXPECT_EQ(ParseFaultRule(*ParseJsonObject(QByteArray(c.Json)), r, error), c.Ok) << c.Json;
    if (!c.Ok) {
      EXPECT_FALSE(error.isEmpty()) << c.Json;
    }
  }
}
