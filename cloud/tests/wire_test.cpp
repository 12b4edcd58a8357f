// The wire rules every path shares: matching, methods, bodies, envelope, queries.
#include "cloudtest.h"

#include "cloud/server.h"
#include "cloud/wire.h"

using namespace qvcloud;
using namespace qvcloud::test;

class WireTest : public CloudTest {};

// An unknown path gives 404, a known path asked with the wrong method gives 405. A doubled or
// trailing slash makes a different path, so those are 404 even though letter case is ignored.
TEST_F(WireTest, PathsMatchIgnoringCaseOthersAre404Or405) {
  const QByteArray t = AliceToken();
  EXPECT_EQ(Call("GET", "/services/Firms", {}, t).Status, 200);
  EXPECT_EQ(Call("GET", "/SERVICES/fIRMS", {}, t).Status, 200);
  struct Case {
    const char* Method;
    const char* Path;
    int Status;
  } cases[] = {
      {"GET", "/services//Firms", 404},     {"GET", "/services/Firmss", 404},  {"GET", "/Firms", 404},
      {"GET", "/services/Auth//Login", 404}, {"POST", "/services/Firms", 405}, {"GET", "/services/Auth/Login", 405},
      {"PATCH", "/services/Params/Unit", 405}, {"GET", "/services", 404}, {"GET", "/services/Firms/", 404},
  };
  for (const Case& c : cases) {
    TAnswer a = Call(c.Method, c.Path, {}, t);
    EXPECT_EQ(a.Status, c.Status) << c.Method << " " << c.Path;
    EXPECT_FALSE(a.Ok());
    // A refusal still carries a data array, only an empty one. ASSERT ends the test here if there
    // is none, since the next line dereferences it.
    ASSERT_TRUE(a.Data());
    EXPECT_EQ(a.Data()->Count(), 0);
  }
}

TEST_F(WireTest, BodiesAreReadByNameInAnyOrder) {
  // The members stand in the order password, browser, user, so a reader that took them by position
  // would fail this login.
  TAnswer a = Post("Auth/Login", R"({"password":"Alice-Pass1","browser":"x","user":"alice@example.test"})");
  EXPECT_EQ(a.Status, 200);
  EXPECT_TRUE(a.Ok());
  // Names are matched exactly first, then ignoring case (the runtime writes "FirmGuid").
  a = Post("Projects/GetProjectsByFirm", Body({{"FirmGuid", kFirmA}}), AliceToken());
  EXPECT_EQ(a.Status, 200);
}

TEST_F(WireTest, BadJsonMissingMemberAndHugeBodies) {
  TAnswer a = Post("Auth/Login", "{\"user\": ");
  EXPECT_EQ(a.Status, 400);
  EXPECT_EQ(a.Message(), "Invalid JSON body.");
  a = Post("Auth/Login", R"({"user":"alice@example.test"})");
  EXPECT_EQ(a.Status, 400);
  EXPECT_EQ(a.Message(), "Missing member \"password\".");
  // One byte over the limit: 8388608 + 1 blanks. Blanks are no valid JSON either, so 413 instead
  // of 400 shows that the size is judged before the text is parsed.
  a = Post("Auth/Login", QByteArray(int(kMaxJsonBodyBytes) + 1, ' '));
  EXPECT_EQ(a.Status, 413);
}

TEST_F(WireTest, EnvelopeIsEscapedAsciiWithFixedMemberOrder) {
  TAnswer a = Post("Params/ListofFirmProjectParams",
                   Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"moduleName", "PROJECT.SCRIPT"},
                         {"paramName", ""}}),
                   AliceToken());
  ASSERT_EQ(a.Status, 200);
  EXPECT_TRUE(a.Body.startsWith("{\"status\":true,\"message\":\"\",\"data\":[{\"Param_GUID\":"));
  EXPECT_TRUE(a.Body.contains("\\u00C7ay")) << a.Body.constData();
  // char may be signed; without the cast a raw byte such as 0xC3 would compare as negative and
  // pass.
  for (char c : a.Body) EXPECT_LT(uchar(c), 0x80);
}

TEST(WireHelpers, QueryDecodingAndGuids) {
  // %2B becomes a plus that stays, while a bare + becomes a blank. %zz is no escape and is kept as
  // text.
  auto q = ParseQuery("a=1&dataId=x%2By+z&empty=&%C3%A7=%C3%A7ay&bad=%zz&flag");
  ASSERT_EQ(q.size(), 6u);
  EXPECT_EQ(q[1].second, "x+y z");
  EXPECT_EQ(q[2].second, "");
  EXPECT_EQ(q[3].first, QString::fromUtf8("ç"));
  EXPECT_EQ(q[3].second, QString::fromUtf8("çay"));
  EXPECT_EQ(q[4].second, "%zz");
  EXPECT_EQ(q[5].first, "flag");
  EXPECT_EQ(NormalizeGuid(" {abcdef00-0000-4000-8000-000000000001} "), "ABCDEF00-0000-4000-8000-000000000001");
  EXPECT_EQ(FormatUtc(1740837909), "2025-03-01T14:05:09Z");
  qint64 t = 0;
  ASSERT_TRUE(ParseUtc("2025-03-01T14:05:09Z", t));
  EXPECT_EQ(t, 1740837909);
}

TEST(WireHelpers, UtcTextAcrossTheCalendar) {
  // The edges are the epoch, the leap day of a century year, 2099-12-31T23:59:59Z, a time before
  // 1970 and 9999-12-31T23:59:59Z, the last second a four-digit year can hold.
  for (qint64 t : {qint64(0), qint64(951782400) /* 2000-02-29 */, qint64(4102444799), qint64(1740837909),
                   qint64(-86401), qint64(253402300799)}) {
    qint64 back = 0;
    const QString text = FormatUtc(t);
    ASSERT_TRUE(ParseUtc(text, back)) << text.toStdString();
    EXPECT_EQ(back, t) << text.toStdString();
  }
  EXPECT_EQ(FormatUtc(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(FormatUtc(-1), "1969-12-31T23:59:59Z");
}

TEST(WireHelpers, LoggedPathsHideAssetKeysAndSignatures) {
  EXPECT_EQ(MaskStoragePath("/storage/a/ABC/0123456789abcdef0123456789abcdef/logo.png"), "/storage/a/ABC/***/logo.png");
  EXPECT_EQ(MaskStoragePath("/services/Firms"), "/services/Firms");
  // Only the value of sig is hidden, whether it ends the query or other pairs follow it.
  EXPECT_EQ(MaskQuery("exp=1&sig=abcd"), "exp=1&sig=***");
  EXPECT_EQ(MaskQuery("sig=abcd&x=1"), "sig=***&x=1");
  EXPECT_EQ(MaskQuery("design=1"), "design=1");
}
