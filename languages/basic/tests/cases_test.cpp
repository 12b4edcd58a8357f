// Runs every script of tests/cases: NAME.bas is compiled and run as the unit "Main", and the
// outcome must equal NAME.expected ("ok: " and the main routine's result as text, or the
// error class and its whole message). Adding a case means adding the two files.
#include "languages/basic/tests/basic_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

QString ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

void RunCases() {
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/basic/tests/cases"));
  const QStringList files = dir.entryList({QStringLiteral("*.bas")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  // QV_BASIC_CASE narrows the run to one case while debugging it.
  const QString only = qEnvironmentVariable("QV_BASIC_CASE");
  for (const QString& file : files) {
    const QString base = file.chopped(4);
    if (!only.isEmpty() && base != only) continue;
    const QString expected = basictest::ToCrLf(ReadFile(dir.filePath(base + QStringLiteral(".expected")))).trimmed();
    basictest::Unit u(basictest::ToCrLf(ReadFile(dir.filePath(file))));
    const QString got = basictest::Outcome(u).trimmed();
    EXPECT_EQ(got.toStdString(), expected.toStdString()) << "case " << base.toStdString();
  }
}

TEST(BasicCases, EveryCaseGivesItsExpectedOutcome) { RunCases(); }

// The machine's fast paths switched off: every case gives the same outcome.
TEST(BasicCases, FastPathsOffGiveTheSameOutcomes) {
  TwsVirtualMachine::SetFastPaths(false);
  RunCases();
  TwsVirtualMachine::SetFastPaths(true);
}

}  // namespace
