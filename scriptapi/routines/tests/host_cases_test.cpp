// The routine families through the runtime host: each case under host_cases runs the built
// qv-runtime-host on a project file and compares what it prints. A case NAME is NAME.args
// (one argument per line) with NAME.out (the expected standard output).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString kCases = QStringLiteral(QV_SOURCE_DIR "/scriptapi/routines/tests/host_cases");

QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                     : QString();
}

// The host is built beside this test program's folder.
QString HostBinary() {
  return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/qv-runtime-host/qv-runtime-host"));
}

class RoutinesThroughHost : public testing::TestWithParam<const char*> {};

TEST_P(RoutinesThroughHost, Transcript) {
  const QString host = HostBinary();
  if (!QFileInfo(host).isExecutable()) GTEST_SKIP() << "qv-runtime-host is not built";
  const QString base = kCases + u'/' + QLatin1String(GetParam());
  QStringList args;
  for (const QString& line : ReadText(base + QStringLiteral(".args")).split(u'\n'))
    if (!line.isEmpty()) args << line;
  QProcess p;
  p.setWorkingDirectory(kCases);
  p.start(host, args);
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).toStdString(), ReadText(base + QStringLiteral(".out")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutinesThroughHost,
                         testing::Values("routines_pascal", "routines_pascal_tr", "routines_wyxobject",
                                         "routines_wyxobject_tr"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
