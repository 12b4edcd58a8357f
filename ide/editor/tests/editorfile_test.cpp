/*
 * Writes raw bytes to a temporary folder and checks that loading and saving keep the byte order
 * mark and line breaks, and that bad input or an unwritable target gives False with a message.
 */
#include "ide/editor/editorfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(EditorFile, RoundTripKeepsTheBom) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("unit.wyx"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The literal is split after \xBF because the b and e of "begin" are hex digits and would join
  // the escape.
  f.write("\xEF\xBB\xBF" "begin\r\n  x := '\xC3\xA9';\r\nend;");
  f.close();
  TEditorFile file;
  QString err;
  ASSERT_TRUE(LoadEditorFile(path, file, err)) << err.toStdString();
  EXPECT_TRUE(file.HadBom);
  EXPECT_EQ(file.Text, QString::fromUtf8("begin\r\n  x := '\xC3\xA9';\r\nend;"));
  file.Text += QStringLiteral("\r\n");
  ASSERT_TRUE(SaveEditorFile(path, file, err));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF" "begin\r\n  x := '\xC3\xA9';\r\nend;\r\n"));
}

TEST(EditorFile, RefusesWhatItCannotKeep) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("latin1.pas"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // \xE9 opens a multi-byte UTF-8 sequence, but the file ends there, so decoding has to fail.
  f.write("caf\xE9");
  f.close();
  TEditorFile file;
  QString err;
  EXPECT_FALSE(LoadEditorFile(path, file, err));
  EXPECT_TRUE(err.contains(QStringLiteral("not UTF-8")));
  EXPECT_FALSE(LoadEditorFile(dir.filePath(QStringLiteral("missing")), file, err));
  // A folder in the way: the save fails and says so.
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  EXPECT_FALSE(SaveEditorFile(dir.filePath(QStringLiteral("sub")), file, err));
  EXPECT_FALSE(err.isEmpty());
}
