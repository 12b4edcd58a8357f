// Sign-in, tokens, registration and password codes.
#include "cloudtest.h"

#include "cloud/crypto.h"
#include "cloud/token.h"

#include <QDir>
#include <QRegularExpression>

using namespace qvcloud;
using namespace qvcloud::test;

// Adds nothing to CloudTest and only gives these tests a suite name of their own.
class AuthTest : public CloudTest {};

namespace {
QByteArray LoginBody(const QString& user, const QString& pw) {
  return Body({{"user", user}, {"password", pw}, {"browser", "QuorvelIDE"}, {"longitude", "0"}, {"latitude", "0"}});
}
// Takes the first run of exactly six digits. The word boundaries keep it from cutting six digits
// out of a longer number, and a text without a code gives an empty string.
QString CodeIn(const QString& mail) {
  const auto m = QRegularExpression(QStringLiteral("\\b(\\d{6})\\b")).match(mail);
  return m.hasMatch() ? m.captured(1) : QString();
}
}  // namespace

TEST_F(AuthTest, LoginGivesTokenAndMember) {
  // The address is typed in mixed case here. It still finds the account, and the answer carries
  // the lower-case form.
  TAnswer a = Post("Auth/Login", LoginBody("ALICE@example.test", "Alice-Pass1"));
  ASSERT_EQ(a.Status, 200);
  const JsonObject* f = a.First();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->GetString("memberGuid"), kAlice);
  EXPECT_EQ(f->GetString("displayName"), "Alice");
  EXPECT_EQ(f->GetString("email"), "alice@example.test");
  const QByteArray token = f->GetString("jwtToken").toLatin1();
  TAnswer p = Call("GET", "Auth/GetMemberProfile", {}, token);
  ASSERT_EQ(p.Status, 200);
  EXPECT_EQ(p.First()->GetString("memberGuid"), kAlice);
  EXPECT_EQ(Call("GET", "Auth/Kontrol", {}, token).Message(), "ok");
}

// A wrong password gets the same answer for a known, an unknown and an inactive account. Only the
// right password reveals that carol's account is not activated.
TEST_F(AuthTest, LoginFailures) {
  struct Case {
    const char* User;
    const char* Password;
    int Status;
    const char* Message;
  } cases[] = {
      {"alice@example.test", "wrong", 400, "E-mail or password is incorrect."},
      {"nobody@example.test", "Alice-Pass1", 400, "E-mail or password is incorrect."},
      {"carol@example.test", "Carol-Pass3", 400, "Account is not activated."},
      {"carol@example.test", "wrong", 400, "E-mail or password is incorrect."},
  };
  for (const Case& c : cases) {
    TAnswer a = Post("Auth/Login", LoginBody(c.User, c.Password));
    EXPECT_EQ(a.Status, c.Status) << c.User;
    EXPECT_EQ(a.Message(), c.Message) << c.User;
  }
  EXPECT_EQ(Post("Auth/GoogleLogin", "{}").Status, 400);
  EXPECT_EQ(Post("Auth/AppleLogin", "{}").Status, 400);
}

TEST_F(AuthTest, TenFailuresLockTheAccountForFiveMinutes) {
  for (int i = 0; i < kLockFailures; ++i) Post("Auth/Login", LoginBody("bob@example.test", "nope"));
  // The password is right this time, so the 429 comes from the lock alone. Alice can still sign
  // in, which shows that the lock belongs to one account.
  EXPECT_EQ(Post("Auth/Login", LoginBody("bob@example.test", "Bob-Pass22")).Status, 429);
  EXPECT_EQ(Post("Auth/Login", LoginBody("alice@example.test", "Alice-Pass1")).Status, 200);
  // One second past the lock time, the same password works again.
  Svc->SetClockOffset(kLockSeconds + 1);
  EXPECT_EQ(Post("Auth/Login", LoginBody("bob@example.test", "Bob-Pass22")).Status, 200);
}

TEST_F(AuthTest, BadTokensAre401) {
  const QByteArray good = AliceToken();
  const QList<QByteArray> parts = good.split('.');
  QByteArray claims;
  ASSERT_TRUE(Base64UrlDecode(parts[1], claims));
  // Swaps Alice's guid for Bob's in the claims. Joined to the old signature below, this must not
  // let the holder act as Bob.
  const QByteArray otherClaims = Base64UrlEncode(QByteArray(claims).replace(kAlice.toLatin1(), kBob.toLatin1()));
  const QByteArray noneHeader = Base64UrlEncode(R"({"alg":"none","typ":"JWT"})");
  // The extra space leaves the JSON meaning unchanged but alters the encoded text, and the
  // signature is made over that text.
  const QByteArray spacedHeader = Base64UrlEncode(R"({"alg":"HS256", "typ":"JWT"})");
  // A token from another key is well formed and current, so only the check of its signature can
  // refuse it.
  TTokenSigner otherKey(RandomBytes(kTokenKeyBytes));
  const QByteArray foreign = otherKey.Issue(kAlice, "alice@example.test", 1, Svc->Now());
  // Each entry breaks one thing: no token at all, no token structure, changed claims, the "none"
  // algorithm without and with a signature, a re-encoded header, a changed signature end, added
  // padding, and a foreign key.
  const QList<QByteArray> bad = {
      "",
      "garbage",
      parts[0] + '.' + otherClaims + '.' + parts[2],
      noneHeader + '.' + parts[1] + '.',
      noneHeader + '.' + parts[1] + '.' + parts[2],
      spacedHeader + '.' + parts[1] + '.' + parts[2],
      parts[0] + '.' + parts[1] + '.' + parts[2].left(parts[2].size() - 2) + "AA",
      parts[0] + '.' + parts[1] + '.' + parts[2] + '=',
      foreign,
  };
  for (const QByteArray& t : bad) {
    TAnswer a = Call("GET", "Firms", {}, t);
    EXPECT_EQ(a.Status, 401) << t.constData();
    // The text is the same for every kind of bad token, so it does not tell which check failed.
    EXPECT_EQ(a.Message(), "Session expired. Please sign in again.");
  }
  // The untouched token still works, so the refusals above come from the changes made to it.
  EXPECT_EQ(Call("GET", "Firms", {}, good).Status, 200);
  // A scheme other than Bearer, or none at all.
  TCloudRequest q;
  q.Method = "GET";
  q.Path = "/services/Firms";
  q.SetHeader("Authorization", "Basic " + good);
  EXPECT_EQ(Svc->Handle(q).Status, 401);
}

TEST_F(AuthTest, TokensExpireAndRenewInTheLastQuarter) {
  const QByteArray t = AliceToken();
  TAnswer a = Call("GET", "Auth/SessionKontrol", {}, t);
  ASSERT_EQ(a.Status, 200);
  // Comparing the whole body also shows that no newJwtToken is sent while the token is still
  // outside its renewal window.
  EXPECT_EQ(a.Body, R"({"status":true,"message":"","data":[{"result":"Session is valid.","refreshStatus":false}]})");
  // Ten seconds into the last quarter of the token's life, where the same call starts to hand out
  // a new one.
  Svc->SetClockOffset(kTokenLifeSeconds * 3 / 4 + 10);
  a = Call("GET", "Auth/SessionKontrol", {}, t);
  ASSERT_EQ(a.Status, 200);
  EXPECT_EQ(a.First()->GetString("result"), "Session renewed.");
  EXPECT_TRUE(a.First()->GetBoolean("refreshStatus"));
  const QByteArray renewed = a.First()->GetString("newJwtToken").toLatin1();
  EXPECT_NE(renewed, t);
  EXPECT_EQ(Call("GET", "Firms", {}, t).Status, 200);  // the old one stays valid
  // The first token is now one second past its life. The renewed one was issued three quarters of
  // a life later, so it has about three quarters left.
  Svc->SetClockOffset(kTokenLifeSeconds + 1);
  EXPECT_EQ(Call("GET", "Auth/SessionKontrol", {}, t).Status, 401);
  EXPECT_EQ(Call("GET", "Firms", {}, renewed).Status, 200);
}

TEST_F(AuthTest, RegisterActivateAndSignIn) {
  const QByteArray reg = Body({{"displayName", "Dave"}, {"email", "dave@example.test"}, {"password", "weak"},
                               {"inviterGuid", ""}});
  // The weak password is refused without reserving the address, since the same e-mail registers
  // successfully right after.
  EXPECT_EQ(Post("Auth/MemberRegister", reg).Status, 400);
  const QByteArray good = Body({{"displayName", "Dave"}, {"email", "dave@example.test"}, {"password", "Dave-Pass4"},
                                {"inviterGuid", ""}});
  TAnswer a = Post("Auth/MemberRegister", good);
  ASSERT_EQ(a.Status, 200) << a.Body.constData();
  // The address is taken as soon as it is registered, even before the account is activated.
  EXPECT_EQ(Post("Auth/MemberRegister", good).Status, 409);
  EXPECT_EQ(Post("Auth/Login", LoginBody("dave@example.test", "Dave-Pass4")).Message(), "Account is not activated.");
  const QString code = CodeIn(LastMailText());
  ASSERT_EQ(code.size(), 6);
  // A real code could happen to be 000000. The guess then activates the account, so 200 is
  // expected and the second call is skipped.
  EXPECT_EQ(Post("Auth/ValMemActCode", Body({{"email", "dave@example.test"}, {"activationCode", "000000"}})).Status,
            code == "000000" ? 200 : 400);
  if (code != "000000") {
    EXPECT_EQ(Post("Auth/ValMemActCode", Body({{"email", "dave@example.test"}, {"activationCode", code}})).Status, 200);
  }
  const QByteArray token = LoginToken("dave@example.test", "Dave-Pass4");
  ASSERT_FALSE(token.isEmpty());
  // The new member owns a firm of its own.
  TAnswer firms = Call("GET", "Firms", {}, token);
  // Registration creates this firm and names it after the member's display name.
  ASSERT_EQ(firms.Data()->Count(), 1);
  EXPECT_EQ(firms.First()->GetString("Firm_Name"), "Dave");
}

TEST_F(AuthTest, CodesAllowFiveTriesAndExpire) {
  ASSERT_EQ(Post("Auth/RecoverPassword", Body({{"email", "alice@example.test"}})).Status, 200);
  const QString code = CodeIn(LastMailText());
  // Chosen so that it differs from the real code whatever that is.
  const QString wrong = code == "111111" ? "222222" : "111111";
  // Both passwords are valid and equal, so a refusal can only be due to the code.
  auto change = [&](const QString& c) {
    return Post("Auth/ChangePassword", Body({{"email", "alice@example.test"}, {"confirmCode", c},
                                             {"newPassword", "New-Pass99"}, {"reNewPassword", "New-Pass99"}}));
  };
  for (int i = 0; i < kCodeTries; ++i) EXPECT_EQ(change(wrong).Status, 400);
  // The right code fails as well once the wrong tries have used it up, so a new one has to be
  // requested.
  EXPECT_EQ(change(code).Status, 400);  // used up
  ASSERT_EQ(Post("Auth/RecoverPassword", Body({{"email", "alice@example.test"}})).Status, 200);
  const QString code2 = CodeIn(LastMailText());
  // No wrong try was made with the second code, so its age is the only reason left for the
  // refusal.
  Svc->SetClockOffset(kCodeLifeSeconds + 1);
  EXPECT_EQ(change(code2).Status, 400);
}

TEST_F(AuthTest, ChangePasswordRevokesEarlierTokens) {
  // Taken before the change and still within its life, so the 401 further down comes from the
  // password change and not from expiry.
  const QByteArray before = AliceToken();
  // Unknown e-mails get the same answer as known ones.
  TAnswer unknown = Post("Auth/RecoverPassword", Body({{"email", "nobody@example.test"}}));
  TAnswer known = Post("Auth/RecoverPassword", Body({{"email", "alice@example.test"}}));
  EXPECT_EQ(unknown.Body, known.Body);
  // The known address was asked for last, so the latest mail is the one with Alice's code.
  const QString code = CodeIn(LastMailText());
  TAnswer mismatch = Post("Auth/ChangePassword", Body({{"email", "alice@example.test"}, {"confirmCode", code},
                                                       {"newPassword", "New-Pass99"}, {"reNewPassword", "Other-9x"}}));
  // Two different passwords are refused without voiding the code, which is used successfully in
  // the next call.
  EXPECT_EQ(mismatch.Status, 400);
  TAnswer a = Post("Auth/ChangePassword", Body({{"email", "alice@example.test"}, {"confirmCode", code},
                                                {"newPassword", "New-Pass99"}, {"reNewPassword", "New-Pass99"}}));
  ASSERT_EQ(a.Status, 200) << a.Body.constData();
  EXPECT_EQ(Call("GET", "Firms", {}, before).Status, 401);
  // An empty token from LoginToken means that the sign-in failed, so the old password is dead and
  // the new one works.
  EXPECT_TRUE(LoginToken("alice@example.test", "Alice-Pass1").isEmpty());
  EXPECT_FALSE(LoginToken("alice@example.test", "New-Pass99").isEmpty());
}

TEST_F(AuthTest, NoPasswordOrTokenInTheStore) {
  // Signing in first sends both the password and a token through the service, so there is
  // something that could have been stored.
  const QByteArray token = LoginToken("alice@example.test", "Alice-Pass1");
  ASSERT_FALSE(token.isEmpty());
  Svc.reset();  // checkpoints the journal into cloud.db
  QByteArray db;
  QFile f(Dir->path() + "/data/cloud.db");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  db = f.readAll();
  EXPECT_FALSE(db.contains("Alice-Pass1"));
  EXPECT_FALSE(db.contains(token));
  // The signature is searched for on its own too, because a token stored in pieces would slip past
  // the check for the whole text.
  EXPECT_FALSE(db.contains(token.split('.').last()));
}

TEST(TokenSigner, RoundTripAndRenewWindow) {
  // A fixed key and a fixed time of 1000 make the test independent of the real clock and of random
  // bytes.
  TTokenSigner s(QByteArray(kTokenKeyBytes, 'k'));
  const QByteArray t = s.Issue("M", "m@x", 3, 1000);
  // The closing dot pins the whole first part of the token, not just how it begins.
  EXPECT_TRUE(t.startsWith("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."));
  TTokenClaims c;
  ASSERT_TRUE(s.Verify(t, 1000, c));
  EXPECT_EQ(c.Sub, "M");
  EXPECT_EQ(c.Gen, 3);
  EXPECT_EQ(c.Exp, 1000 + kTokenLifeSeconds);
  // The window opens exactly at three quarters: one second earlier is too soon, and the moment
  // itself counts.
  EXPECT_FALSE(TTokenSigner::IsRenewable(c, 1000 + kTokenLifeSeconds * 3 / 4 - 1));
  EXPECT_TRUE(TTokenSigner::IsRenewable(c, 1000 + kTokenLifeSeconds * 3 / 4));
  // The moment of Exp itself is already too late, so a token is valid only while the time is below
  // it.
  EXPECT_FALSE(s.Verify(t, 1000 + kTokenLifeSeconds, c));
}
