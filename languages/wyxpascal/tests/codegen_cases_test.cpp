// Runs every script of tests/cases (NAME.pas, WyxPascal) and tests/wyxobject_cases (NAME.wxo,
// WyxObject): each is compiled and run as the unit "Main", and
// the outcome must equal NAME.expected ("ok: " and the main routine's result as text, or
// the error class and its whole message). Adding a case means adding the two files.
#include "languages/wyxpascal/tests/codegen_test_support.h"
#include "languages/wyxpascal/wyxobject_unit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

QString ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

using langtest::ToCrLf;

// Every NAME.<extension> of the folder against its NAME.expected.
void RunCases(const QString& folder, const QString& extension, TwsScriptFactory language) {
  const QDir dir(QStringLiteral(QV_SOURCE_DIR "/languages/wyxpascal/tests/") + folder);
  const QStringList files = dir.entryList({QStringLiteral("*.") + extension}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  // QV_WYX_CASE narrows the run to one case while debugging it.
  const QString only = qEnvironmentVariable("QV_WYX_CASE");
  for (const QString& file : files) {
    const QString base = file.chopped(extension.size() + 1);
    if (!only.isEmpty() && base != only) continue;
    const QString expected = ToCrLf(ReadFile(dir.filePath(base + QStringLiteral(".expected")))).trimmed();
    wyxtest::Unit u(ToCrLf(ReadFile(dir.filePath(file))), language);
    const QString got = wyxtest::Outcome(u).trimmed();
    EXPECT_EQ(got.toStdString(), expected.toStdString()) << "case " << base.toStdString();
  }
}

TEST(WyxPascalCases, EveryCaseGivesItsExpectedOutcome) {
  RunCases(QStringLiteral("cases"), QStringLiteral("pas"), &TwsWyxPascalScript::Create);
}

TEST(WyxObjectCases, EveryCaseGivesItsExpectedOutcome) {
  RunCases(QStringLiteral("wyxobject_cases"), QStringLiteral("wxo"), &TwsWyxScript::Create);
}

// The machine's fast paths switched off: every case gives the same outcome.
TEST(WyxPascalCases, FastPathsOffGiveTheSameOutcomes) {
  TwsVirtualMachine::SetFastPaths(false);
  RunCases(QStringLiteral("cases"), QStringLiteral("pas"), &TwsWyxPascalScript::Create);
  RunCases(QStringLiteral("wyxobject_cases"), QStringLiteral("wxo"), &TwsWyxScript::Create);
  TwsVirtualMachine::SetFastPaths(true);
}

}  // namespace
