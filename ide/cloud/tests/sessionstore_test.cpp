// The remembered session: sealed token, file bytes, migration, other keys, bad files.
#include "ide/cloud/sessionstore.h"

#include "ide/model/apppaths.h"
#include "platform/json/json.h"
#include "platform/os/dataprotect.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class SessionStoreTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    qputenv("QUORVEL_DATA_DIR", FData.path().toLocal8Bit());
    qputenv("QUORVEL_CONFIG_DIR", FConfig.path().toLocal8Bit());
  }
  QByteArray FileBytes() const
  {
    QFile f(SessionJsonPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteFile(const QByteArray& bytes) const
  {
    QFile f(SessionJsonPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QTemporaryDir FData;
  QTemporaryDir FConfig;
};

const QString kToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJkZXYifQ.c2lnbmF0dXJl");

}  // namespace

TEST_F(SessionStoreTest, SavesSealedWithTheKeyOrderBomAndMode0600)
{
  const QString name = QStringLiteral("Çağrı Öztürk");
  SaveSession(kToken, QStringLiteral("dev@example.com"), name);
  const QByteArray bytes = FileBytes();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF{\"v\":2,\"accessTokenProtected\":\""));
  EXPECT_TRUE(bytes.endsWith(R"(","email":"dev@example.com","displayName":"\u00C7a\u011Fr\u0131 \u00D6zt\u00FCrk"})"));
  EXPECT_FALSE(bytes.contains(kToken.toUtf8()));
  EXPECT_FALSE(bytes.contains("accessToken\""));
  struct stat st{};
  ASSERT_EQ(::stat(QFile::encodeName(SessionJsonPath()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(QDir(FData.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"session.json"});
  QString token, email, display;
  ASSERT_TRUE(LoadSession(token, email, display));
  EXPECT_EQ(token, kToken);
  EXPECT_EQ(email, "dev@example.com");
  EXPECT_EQ(display, name);
}

TEST_F(SessionStoreTest, ProtectedTextIsBase64WithCrLfEvery76)
{
  const QString sealed = ProtectSessionToken(QString(200, QLatin1Char('t')));
  const QStringList lines = sealed.split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 2);
  for (qsizetype i = 0; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i].size(), 76);
  EXPECT_LE(lines.last().size(), 76);
  EXPECT_EQ(UnprotectSessionToken(sealed), QString(200, QLatin1Char('t')));
  EXPECT_EQ(ProtectSessionToken(QString()), "");
  EXPECT_EQ(UnprotectSessionToken(QStringLiteral("  ")), "");
  EXPECT_EQ(UnprotectSessionToken(QStringLiteral("!!!!")), "");
  EXPECT_EQ(UnprotectSessionToken(QStringLiteral("QUJD")), "");
}

TEST_F(SessionStoreTest, APlainTokenIsMigratedAtOnce)
{
  WriteFile("{\"accessToken\":\"" + kToken.toUtf8() + "\"}");
  QString token, email, display;
  ASSERT_TRUE(LoadSession(token, email, display));
  EXPECT_EQ(token, kToken);
  const QByteArray bytes = FileBytes();
  EXPECT_FALSE(bytes.contains(kToken.toUtf8()));
  EXPECT_TRUE(bytes.contains(R"("email":"","displayName":""})"));
  ASSERT_TRUE(LoadSession(token, email, display));
  EXPECT_EQ(token, kToken);
}

TEST_F(SessionStoreTest, BothKeysUseTheSealedOneAndKeepTheFile)
{
  SaveSession(kToken, QStringLiteral("a"), QStringLiteral("b"));
  QByteArray bytes = FileBytes();
  bytes.replace("{\"v\":2,", "{\"v\":2,\"accessToken\":\"plain\",");
  WriteFile(bytes);
  QString token, email, display;
  ASSERT_TRUE(LoadSession(token, email, display));
  EXPECT_EQ(token, kToken);
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(SessionStoreTest, AnotherKeyFolderCannotReadItAndTheFileStays)
{
  SaveSession(kToken, QStringLiteral("a"), QStringLiteral("b"));
  const QByteArray bytes = FileBytes();
  QTemporaryDir other;
  qputenv("QUORVEL_CONFIG_DIR", other.path().toLocal8Bit());
  QString token, email, display;
  EXPECT_FALSE(LoadSession(token, email, display));
  EXPECT_EQ(token, "");
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(SessionStoreTest, FilesThatAreNoSessionGiveFalse)
{
  for (const QByteArray& bad : {QByteArray("[\"x\"]"), QByteArray("not json"), QByteArray(""),
                                QByteArray("\xEF\xBB\xBF{\"accessTokenProtected\":5}"),
                                QByteArray("{\"accessToken\":\"   \"}")}) {
    WriteFile(bad);
    QString token = QStringLiteral("old"), email, display;
    EXPECT_FALSE(LoadSession(token, email, display)) << bad.constData();
    EXPECT_EQ(token.trimmed(), "");
  }
  QFile::remove(SessionJsonPath());
  QString token, email, display;
  EXPECT_FALSE(LoadSession(token, email, display));
}

TEST_F(SessionStoreTest, ABlankTokenClearsTheStoredSession)
{
  SaveSession(kToken, QStringLiteral("a"), QStringLiteral("b"));
  ASSERT_TRUE(QFile::exists(SessionJsonPath()));
  SaveSession(QStringLiteral("  "), QStringLiteral("a"), QStringLiteral("b"));
  EXPECT_FALSE(QFile::exists(SessionJsonPath()));
  ClearStoredSession();  // nothing there: no error
}

TEST_F(SessionStoreTest, ProtectionFailingRaisesAndWritesNothing)
{
  // A configuration "folder" that is a file: no key can be made.
  QFile blocker(FConfig.path() + QStringLiteral("/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("QUORVEL_CONFIG_DIR", blocker.fileName().toLocal8Bit());
  EXPECT_THROW(SaveSession(kToken, QStringLiteral("a"), QStringLiteral("b")), std::exception);
  EXPECT_FALSE(QFile::exists(SessionJsonPath()));
  // A plain old file is not left at rest when it cannot be sealed again.
  WriteFile("{\"accessToken\":\"" + kToken.toUtf8() + "\"}");
  QString token, email, display;
  EXPECT_TRUE(LoadSession(token, email, display));
  EXPECT_EQ(token, kToken);
  EXPECT_FALSE(QFile::exists(SessionJsonPath()));
}
