// Runs the wyx binary on each case of tests/cases and compares what it prints and its exit code.
//
// A case NAME is NAME.cmd (the arguments, one line, file names relative to the cases folder)
// with NAME.out (expected stdout), and optionally NAME.err (expected stderr, else empty) and
// NAME.code (expected exit code, else 0).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

const QString kCases = QStringLiteral(QV_TEST_DATA_DIR);

QString ReadText(const QString& path, bool* exists = nullptr) {
  QFile f(path);
  const bool ok = f.open(QIODevice::ReadOnly);
  if (exists) *exists = ok;
  return ok ? QString::fromUtf8(f.readAll()) : QString();
}

// Line ends as LF, so the expected files can be edited anywhere.
QString Normal(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

class WyxTool : public testing::TestWithParam<QString> {};

TEST_P(WyxTool, Case) {
  const QString base = kCases + u'/' + GetParam();
  const QStringList args = ReadText(base + ".cmd").trimmed().split(u' ', Qt::SkipEmptyParts);
  bool hasErr = false, hasCode = false;
  const QString expectedOut = ReadText(base + ".out");
  const QString expectedErr = ReadText(base + ".err", &hasErr);
  const QString codeText = ReadText(base + ".code", &hasCode);
  const int expectedCode = hasCode ? codeText.trimmed().toInt() : 0;

  QProcess p;
  p.setWorkingDirectory(kCases);
  p.start(QStringLiteral(QV_WYX_BINARY), args);
  ASSERT_TRUE(p.waitForFinished(60000)) << "wyx did not finish";
  ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "wyx crashed";
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const QString err = QString::fromUtf8(p.readAllStandardError());
  EXPECT_EQ(p.exitCode(), expectedCode) << err.toStdString();
  EXPECT_EQ(Normal(out).toStdString(), Normal(expectedOut).toStdString());
  EXPECT_EQ(Normal(err).toStdString(), Normal(hasErr ? expectedErr : QString()).toStdString());
}

QStringList CaseNames() {
  QStringList names;
  for (const QString& f : QDir(kCases).entryList({QStringLiteral("*.cmd")}, QDir::Files, QDir::Name))
    names << f.chopped(4);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, WyxTool, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
