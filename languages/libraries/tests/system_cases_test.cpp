// Runs every script of tests/cases (NAME.pas, WyxPascal) on a scripter with the standard
// libraries; the outcome must equal NAME.expected ("ok: " and the main routine's result as
// text, or the error class and its whole message). Adding a case means adding the two files.
#include "languages/libraries/tests/system_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

TEST(SystemLibraryCases, EveryCaseGivesItsExpectedOutcome) {
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/libraries/tests/cases"));
  const QStringList files = dir.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  // Cases that touch files work in a folder of their own, named by "$(TEMP)" in the source.
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString only = qEnvironmentVariable("QV_SYS_CASE");
  for (const QString& file : files) {
    const QString base = file.chopped(4);
    if (!only.isEmpty() && base != only) continue;
    const QString expected = systest::ToCrLf(ReadFile(dir.filePath(base + QStringLiteral(".expected")))).trimmed();
    QString source = ReadFile(dir.filePath(file));
    source.replace(QStringLiteral("$(TEMP)"), temp.path());
    systest::Script s(source);
    EXPECT_EQ(s.Outcome().trimmed().toStdString(), expected.toStdString()) << "case " << base.toStdString();
  }
}

}  // namespace
