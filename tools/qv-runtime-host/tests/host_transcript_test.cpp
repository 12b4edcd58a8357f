// Runs the host on each case of tests/cases and compares what it prints and its exit code.
//
// A case NAME is NAME.args (one argument per line; the project file relative to the cases
// folder) with NAME.out (expected stdout), and optionally NAME.err (expected stderr, else
// empty) and NAME.code (expected exit code, else 0).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
QT_END_NAMESPACE

namespace {

const QString kCases = QStringLiteral(QV_TEST_DATA_DIR);

QString ReadText(const QString& path, bool* exists = nullptr) {
  QFile f(path);
  const bool ok = f.open(QIODevice::ReadOnly);
  if (exists) *exists = ok;
  return ok ? QString::fromUtf8(f.readAll()) : QString();
}

QString Normal(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

class RuntimeHost : public testing::TestWithParam<QString> {};

TEST_P(RuntimeHost, Transcript) {
  const QString base = kCases + u'/' + GetParam();
  QStringList args;
  for (const QString& line : Normal(ReadText(base + ".args")).split(u'\n'))
    if (!line.isEmpty()) args << line;
  bool hasErr = false, hasCode = false;
  const QString expectedOut = ReadText(base + ".out");
  const QString expectedErr = ReadText(base + ".err", &hasErr);
  const QString codeText = ReadText(base + ".code", &hasCode);
  const int expectedCode = hasCode ? codeText.trimmed().toInt() : 0;

  QProcess p;
  p.setWorkingDirectory(kCases);
  p.start(QStringLiteral(QV_HOST_BINARY), args);
  ASSERT_TRUE(p.waitForFinished(120000)) << "the host did not finish";
  ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "the host crashed";
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  // Qt's own start-up notes (such as a missing runtime folder) are no output of the host.
  QStringList errLines = QString::fromUtf8(p.readAllStandardError()).split(u'\n');
  errLines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("QStandardPaths:")); });
  const QString err = errLines.join(u'\n');
  EXPECT_EQ(p.exitCode(), expectedCode) << err.toStdString();
  EXPECT_EQ(out.toStdString(), Normal(expectedOut).toStdString());
  if (hasErr) EXPECT_EQ(err.toStdString(), Normal(expectedErr).toStdString());
  else EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

QStringList CaseNames() {
  QStringList names;
  for (const QString& f : QDir(kCases).entryList({QStringLiteral("*.args")}, QDir::Files, QDir::Name))
    names << f.chopped(5);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeHost, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
