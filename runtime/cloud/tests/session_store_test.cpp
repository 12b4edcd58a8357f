/*
 * Checks how the app session is kept in memory and, when remembering is on, in an ini file.
 * Setting a token updates the memory and, with remembering on, writes the file with the token
 * sealed, next to the member's GUID and email. Turning remembering off deletes the file, and
 * ClearAppSession empties the session in memory. This state is global, so the fixture resets it
 * around each test.
 */
#include "platform/os/dataprotect.h"
#include "platform/os/inifile.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/tests/test_env.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class SessionStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    rtcloudtest::DocumentsDir();
    GSessionRemember = true;
    ClearSessionFile();
    GSessionRemember = false;
    SetSessionToken(QString());
  }
  void TearDown() override {
    // Turning remembering off removes the file from disk; the call after it clears what is left in
    // memory.
    SetSessionRemember(false);
    ClearAppSession();
  }
  // A file that cannot be opened reads as an empty text, which would also pass a check that
  // something is absent. The count of TokenProtected lines further down rules that out.
  static QString ReadFile() {
    QFile f(SessionFilePath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

TEST_F(SessionStoreTest, NoFileWhileRememberIsOff) {
  SetSessionToken(QStringLiteral("tok-1"));
  EXPECT_EQ(SessionToken(), QStringLiteral("tok-1"));
  EXPECT_FALSE(QFile::exists(SessionFilePath()));
}

TEST_F(SessionStoreTest, FileHoldsTheSealedTokenOnOneLineAndDropsTheClearOne) {
  const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret-token-text.sig");
  {
    // Prepares a file with the token in the clear and a foreign section. The block ends the
    // writer's life before the session code opens the same file.
    TMemIniFile old(SessionFilePath());
    old.WriteString(QStringLiteral("Session"), QStringLiteral("Token"), token);
    old.WriteString(QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("yes"));
    old.UpdateFile();
  }
  // Set before the token, because SetSessionToken is what writes the file and it stores these two
  // values along with it.
  GSessionMemberGuid = QStringLiteral("A0000000-0000-4000-8000-000000000001");
  GSessionEmail = QStringLiteral("alice@example.test");
  SetSessionRemember(true);  // keeps the file: only False deletes
  ASSERT_TRUE(QFile::exists(SessionFilePath()));
  SetSessionToken(token);

  const QString text = ReadFile();
  EXPECT_FALSE(text.contains(token)) << "the token is never stored in the clear";
  TMemIniFile ini(SessionFilePath());
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("Session"), QStringLiteral("Token")));
  // The file is updated and not rewritten from nothing, so entries of other sections survive.
  EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Kept")), QStringLiteral("yes"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Session"), QStringLiteral("Guid")), GSessionMemberGuid);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Session"), QStringLiteral("Email")), GSessionEmail);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Session"), QStringLiteral("Remember")), QStringLiteral("1"));
  const QString sealed = ini.ReadString(QStringLiteral("Session"), QStringLiteral("TokenProtected"));
  ASSERT_FALSE(sealed.isEmpty());
  // An ini value ends with its line, so a line break in the sealed text would cut it short on
  // reading.
  EXPECT_FALSE(sealed.contains(QLatin1Char('\n')) || sealed.contains(QLatin1Char('\r')));
  QString back;
  // The sealed text must open again to the same token; being different from the token would not be
  // enough.
  ASSERT_TRUE(DataProtection::UnprotectText(sealed, back));
  EXPECT_EQ(back, token);
  // exactly one line carries TokenProtected
  EXPECT_EQ(text.count(QStringLiteral("TokenProtected=")), 1);

  SetSessionRemember(false);
  EXPECT_FALSE(QFile::exists(SessionFilePath()));
}

TEST_F(SessionStoreTest, EmptyTokenNeverWritesTheFile) {
  SetSessionRemember(true);
  SetSessionToken(QString());
  EXPECT_FALSE(QFile::exists(SessionFilePath()));
  // Sealing an empty token gives an empty text, so having no token cannot be mistaken for a stored
  // one.
  EXPECT_TRUE(ProtectToken(QString()).isEmpty());
}

TEST_F(SessionStoreTest, ExpiredNoticeIsClaimedOncePerToken) {
  SetSessionToken(QStringLiteral("a"));
  EXPECT_TRUE(ClaimSessionExpiredNotice());
  EXPECT_FALSE(ClaimSessionExpiredNotice());
  EXPECT_FALSE(ClaimSessionExpiredNotice());
  // A new token makes the notice available again, so each session can report its expiry once,
  // however many requests fail.
  SetSessionToken(QStringLiteral("b"));
  EXPECT_TRUE(ClaimSessionExpiredNotice());
  EXPECT_FALSE(ClaimSessionExpiredNotice());
}

TEST_F(SessionStoreTest, SessionUserAndShutdownClearing) {
  SetSessionUser(QStringLiteral("U1"), QStringLiteral("Ayşe"));
  EXPECT_EQ(GRunUserGuid, QStringLiteral("U1"));
  EXPECT_EQ(GRunUserName, QStringLiteral("Ayşe"));
  SetSessionToken(QStringLiteral("t"));
  // A handler is set so that the clearing has something to remove; after a shutdown nothing may
  // call into it.
  GSessionExpiredHandler = [] {};
  ClearAppSession();
  EXPECT_TRUE(SessionToken().isEmpty());
  EXPECT_TRUE(GRunUserGuid.isEmpty());
  EXPECT_TRUE(GRunUserName.isEmpty());
  EXPECT_FALSE(GSessionExpiredHandler);
}

}  // namespace
