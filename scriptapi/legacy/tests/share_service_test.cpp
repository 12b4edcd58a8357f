// The share service: the calls in their order, the temporary files and what reaches the
// desktop (the clipboard and the folder handed to a test opener).
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/os/clipboard.h"
#include "platform/os/shellopen.h"
#include "scriptapi/legacy/share_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class ShareService : public ::testing::Test {
protected:
  void SetUp() override {
    ShellOpen::SetOpener([this](const QUrl& u) {
      Opened << u.toLocalFile();
      return true;
    });
  }
  void TearDown() override { ShellOpen::SetOpener({}); }
  QStringList Opened;
};

TEST_F(ShareService, ShareTextWritesANewFileEachTimeAndCleansUp) {
  QStringList files;
  {
    TqvShareService s;
    s.ShareText(QStringLiteral("merhaba"));
    s.ShareText(QStringLiteral("ikinci"));
    files = s.TemporaryFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_NE(files[0], files[1]);
    for (const QString& f : files) {
      EXPECT_TRUE(QFileInfo(f).fileName().startsWith(QStringLiteral("QuorvelShare_")));
      EXPECT_TRUE(f.endsWith(QStringLiteral(".txt")));
    }
    QFile f(files[1]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFikinci"));
    EXPECT_EQ(s.Items(), QStringList{QStringLiteral("text:ikinci")});
    EXPECT_EQ(s.LastFilePath(), files[1]);
    if (Clipboard::Available()) {
      EXPECT_EQ(Clipboard::Text(), QStringLiteral("ikinci"));
    }
    EXPECT_EQ(Opened, (QStringList{QFileInfo(files[0]).absolutePath(), QFileInfo(files[1]).absolutePath()}));
  }
  for (const QString& f : files) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
}

TEST_F(ShareService, FilesResolveAgainstTheAssetsRoot) {
  QTemporaryDir dir;
  const TScriptRun r = RunScript(QStringLiteral(
      "var S: TqvShareService;\nbegin\n"
      "S := TqvShareService.Create;\n"
      "S.AddFile('/abs/a.png');\n"
      "S.AssetsRootPath := '%1';\n"
      "S.AddFile('b.png'); S.AddFile('/abs/c.png');\n"
      "S.ShareFile('d.txt', 'text/plain');\n"
      "S.Clear; S.Share;\n"
      "S.Free;\nend.").arg(dir.path()));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(Opened, (QStringList{dir.path()}));
}

}  // namespace
