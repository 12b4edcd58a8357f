// Flow members: the global bitmap, assets and the plain sleep of "SleepAndCall".
#include "scriptapi/tests/script_api_test_support.h"

#include "platform/ui/graphics/bitmap.h"
#include "scriptapi/globals/global_object.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The variables come before the body as Pascal requires: "B: TBitmap" becomes "var B: TBitmap;"
// above begin.
QString Pas(const QString& body, const QString& vars = QString()) {
  return (vars.isEmpty() ? QString() : QStringLiteral("var ") + vars + QStringLiteral(";\n")) + QStringLiteral("begin\n") +
         body + QStringLiteral("\nend.");
}

TEST(FlowMembers, GlobalBitmapSavesIntoTheProjectFilesFolder) {
  QTemporaryDir dir;
  TRegisteredScripter s;
  TQuorvelGlobalObj* g = QvGlobalObject();
  ASSERT_NE(g, nullptr);
  // Kept so it can be put back at the end, as the temporary folder is deleted together with dir.
  const QString savedFolder = g->FAppFilesPath;
  g->FAppFilesPath = dir.path() + u'/';
  g->GlobalBitmap()->SetSize(4, 3);
  // Opaque red in alpha, red, green, blue order, the layout QImage::pixel returns, so the two
  // values compare directly.
  g->GlobalBitmap()->Clear(0xFFFF0000);
  // The folder "shots" does not exist yet, so the first save has to create it. The second has a
  // blank name and must raise.
  const TScriptRun r = s.Run(Pas(QStringLiteral(
      "Quorvel.GlobalBitmapSaveToFile('shots/shot.png');\n"
      "B := TBitmap.Create;\n"
      "try Quorvel.GlobalBitmapSaveToFile('  '); except QuorvelLog(LastExceptionMessage); end;\n"
      "B.Free;"), QStringLiteral("B: TBitmap")));
  EXPECT_EQ(r.Log, QStringList{QStringLiteral("GlobalBitmapSaveToFile: dosya adı boş olamaz.")});
  const QImage saved(dir.filePath(QStringLiteral("shots/shot.png")));
  EXPECT_EQ(saved.width(), 4);
  EXPECT_EQ(saved.pixel(0, 0), 0xFFFF0000u);
  // Exactly one file: saving leaves no helper file beside the picture.
  EXPECT_EQ(QDir(dir.filePath(QStringLiteral("shots"))).entryList(QDir::Files).size(), 1);
  g->FreeGlobalBitmap();
  g->FAppFilesPath = savedFolder;
}

TEST(FlowMembers, AssetsOfTheProjectFilesFolder) {
  QTemporaryDir dir, source;
  TRegisteredScripter s;
  TQuorvelGlobalObj* g = QvGlobalObject();
  ASSERT_NE(g, nullptr);
  const QString savedFolder = g->FAppFilesPath;
  g->FAppFilesPath = dir.path() + u'/';
  // Empty files are enough, since the script counts the entries and does not read them.
  QFile(dir.filePath(QStringLiteral("b.png"))).open(QIODevice::WriteOnly);
  QFile(dir.filePath(QStringLiteral("A.txt"))).open(QIODevice::WriteOnly);
  const QString src = source.filePath(QStringLiteral("logo.png"));
  {
    // The inner block closes the file, which writes out its buffer before the script copies it.
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
  }
  // The listing comes before AddAsset, so it counts 2 files and not 3. The script frees the list
  // it receives.
  const TScriptRun r = s.Run(Pas(QStringLiteral(
      "L := Quorvel.GetAssets;\n"
      "QuorvelLog(IntToStr(L.Count));\n"
      "L.Free;\n"
      "QuorvelLog(Quorvel.AddAsset('%1', 'copy.png'));").arg(src), QStringLiteral("L: TStringList")));
  EXPECT_EQ(r.Error, QString());
  EXPECT_EQ(r.Log, (QStringList{"2", QFileInfo(dir.filePath(QStringLiteral("copy.png"))).absoluteFilePath()}));
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("copy.png"))));
  g->FAppFilesPath = savedFolder;
}

TEST(FlowMembers, SleepAndCallWithBlankNamesOnlySleeps) {
  QStringList calls;
  const int installer = 0;
  GCallRoutineHook.Install(&installer, [&](const QString& r) { calls << r; });
  QElapsedTimer t;
  t.start();
  // A name of spaces and an empty one are treated alike: no routine is called, and the wait of 30
  // ms is all that remains.
  const TScriptRun r = RunScript(Pas(QStringLiteral("Quorvel.SleepAndCall(30, '  ', '');")));
  // A lower bound, because a sleep may last longer than asked.
  EXPECT_GE(t.elapsed(), 30);
  // Cleared by hand, as no fixture does it here and the hook refers to the local list calls.
  GCallRoutineHook.Clear(&installer);
  EXPECT_EQ(r.Error, QString());
  EXPECT_TRUE(calls.isEmpty());
}

} // namespace
