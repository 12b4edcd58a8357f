// The built QuorvelIDE, offscreen on a fresh data folder: it starts on the sign-in page (its first
// paint in the paint log), logs its versions, and SIGTERM ends it the normal way (exit 0, the
// shutdown line, window.json written). The same on a virtual X display, and scripts/run.sh, which
// starts a local cloud for it and stops that cloud again.
#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray ReadAll(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(QuorvelIDEProgram, StartsLogsAndEndsCleanlyOnSigterm)
{
  QTemporaryDir data, config;
  QProcess ide;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("QUORVEL_DATA_DIR"), data.path());
  env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), config.path());
  env.insert(QStringLiteral("QUORVEL_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9/"));
  const QString paints = data.path() + QStringLiteral("/paint.log");
  env.insert(QStringLiteral("QUORVEL_PAINT_LOG"), paints);
  ide.setProcessEnvironment(env);
  ide.setProcessChannelMode(QProcess::MergedChannels);
  ide.start(QStringLiteral(QV_IDE_BINARY), {});
  ASSERT_TRUE(ide.waitForStarted(10000));
  const QString log = data.path() + QStringLiteral("/app.log");
  ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("Quorvel IDE started"); }, 30000)) << ReadAll(log).constData();
  const QByteArray started = ReadAll(log);
  EXPECT_TRUE(started.contains("Quorvel IDE started \xE2\x80\x94 IDE ")) << started.constData();
  // The version note of the program itself (project VERSION, three numbers while the fourth is 0).
  EXPECT_TRUE(started.contains("Quorvel IDE started \xE2\x80\x94 IDE " QV_PROJECT_VERSION ", Kernel 1.0.24")) << started.constData();
  // The sign-in page's first paint is logged: "<pid> apLogin shown <µs>".
  ASSERT_TRUE(WaitFor([&] { return ReadAll(paints).contains(" apLogin shown "); }, 30000));
  const QList<QByteArray> fields = ReadAll(paints).trimmed().split(' ');
  ASSERT_EQ(fields.size(), 4);
  EXPECT_EQ(fields[0].toLongLong(), ide.processId());
  EXPECT_GT(fields[3].toLongLong(), 0);
  QThread::msleep(300);  // past the queued window step
  ::kill(pid_t(ide.processId()), SIGTERM);
  ASSERT_TRUE(ide.waitForFinished(30000));
  EXPECT_EQ(ide.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(ide.exitCode(), 0) << ide.readAll().constData();
  EXPECT_TRUE(ReadAll(log).contains("Quorvel IDE shutting down"));
  EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/window.json")));
}

// The pid of a process whose command line starts with AExe and whose command line or environment
// mentions ANeedle (0: none). Tests running at the same time tell their processes apart so.
qint64 FindProcess(const QString& AExe, const QString& ANeedle)
{
  QDirIterator it(QStringLiteral("/proc"));
  while (it.hasNext()) {
    const QString entry = it.next();
    bool number = false;
    const qint64 pid = it.fileName().toLongLong(&number);
    if (!number)
      continue;
    const QByteArray cmd = ReadAll(entry + QStringLiteral("/cmdline"));
    if (cmd.startsWith(AExe.toUtf8()) &&
        (cmd.contains(ANeedle.toUtf8()) || ReadAll(entry + QStringLiteral("/environ")).contains(ANeedle.toUtf8())))
      return pid;
  }
  return 0;
}

QProcessEnvironment FreshEnvironment(const QTemporaryDir& AData, const QTemporaryDir& AConfig)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  // On X, Qt loads the session libraries, whose own leaks at exit are not ours; without GL the
  // display driver (loaded and unloaded again) is not loaded at all.
  env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" QV_SOURCE_DIR "/ide/app/tests/xvfb_lsan.supp"));
  env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
  env.insert(QStringLiteral("QUORVEL_DATA_DIR"), AData.path());
  env.insert(QStringLiteral("QUORVEL_CONFIG_DIR"), AConfig.path());
  return env;
}

TEST(QuorvelIDEProgram, OnAVirtualDisplayTheSameStartAndEnd)
{
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
    GTEST_SKIP() << "xvfb-run is not installed";
  QTemporaryDir data, config;
  QProcessEnvironment env = FreshEnvironment(data, config);
  env.insert(QStringLiteral("QUORVEL_API_BASE_URL"), QStringLiteral("http://127.0.0.1:9/"));
  QProcess xvfb;
  xvfb.setProcessEnvironment(env);
  xvfb.setProcessChannelMode(QProcess::MergedChannels);
  xvfb.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral(QV_IDE_BINARY)});
  ASSERT_TRUE(xvfb.waitForStarted(10000));
  const QString log = data.path() + QStringLiteral("/app.log");
  ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("Quorvel IDE started \xE2\x80\x94 IDE "); }, 30000))
      << xvfb.readAll().constData();
  qint64 ide = 0;
  ASSERT_TRUE(WaitFor([&] { return (ide = FindProcess(QStringLiteral(QV_IDE_BINARY), data.path())) != 0; }, 5000));
  QThread::msleep(300);
  ::kill(pid_t(ide), SIGTERM);
  ASSERT_TRUE(xvfb.waitForFinished(30000));
  EXPECT_EQ(xvfb.exitCode(), 0) << xvfb.readAll().constData();
  EXPECT_TRUE(ReadAll(log).contains("Quorvel IDE shutting down"));
  EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/window.json")));
}

TEST(QuorvelIDEProgram, RunScriptStartsACloudForTheIDEAndStopsIt)
{
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
    GTEST_SKIP() << "xvfb-run is not installed";
  QTemporaryDir data, config, cloud;
  QProcessEnvironment env = FreshEnvironment(data, config);
  const QString bin = QFileInfo(QStringLiteral(QV_IDE_BINARY)).absolutePath();
  env.insert(QStringLiteral("QUORVEL_BUILD_DIR"), QFileInfo(bin).absolutePath());
  env.insert(QStringLiteral("QUORVEL_CLOUD_DIR"), cloud.path() + QStringLiteral("/c"));
  env.insert(QStringLiteral("QUORVEL_CLOUD_ARGS"), QStringLiteral("--listen 127.0.0.1:0"));
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  const QString script = QStringLiteral(QV_SOURCE_DIR "/scripts/run.sh");

  // No display: the hint and exit code 2, nothing started.
  QProcess bare;
  bare.setProcessEnvironment(env);
  bare.start(QStringLiteral("bash"), {script});
  ASSERT_TRUE(bare.waitForFinished(30000));
  EXPECT_EQ(bare.exitCode(), 2);
  EXPECT_TRUE(bare.readAllStandardError().contains("xvfb-run -a"));
  EXPECT_FALSE(QFile::exists(cloud.path() + QStringLiteral("/c/endpoint.json")));

  QProcess run;
  run.setProcessEnvironment(env);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QStringLiteral("xvfb-run"), {QStringLiteral("-a"), QStringLiteral("bash"), script});
  ASSERT_TRUE(run.waitForStarted(10000));
  const QString log = data.path() + QStringLiteral("/app.log");
  ASSERT_TRUE(WaitFor([&] { return ReadAll(log).contains("Quorvel IDE started"); }, 60000)) << run.readAll().constData();
  const qint64 service = FindProcess(bin.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/cloud/quorvel-cloud"),
                                     cloud.path());
  EXPECT_NE(service, 0);
  const QByteArray endpoint = ReadAll(cloud.path() + QStringLiteral("/c/endpoint.json"));
  EXPECT_TRUE(endpoint.contains("https://127.0.0.1:")) << endpoint.constData();
  qint64 ide = 0;
  ASSERT_TRUE(WaitFor([&] { return (ide = FindProcess(QStringLiteral(QV_IDE_BINARY), data.path())) != 0; }, 5000));
  QThread::msleep(300);
  ::kill(pid_t(ide), SIGTERM);
  ASSERT_TRUE(run.waitForFinished(30000));
  const QByteArray out = run.readAll();
  EXPECT_EQ(run.exitCode(), 0) << out.constData();
  EXPECT_TRUE(out.contains("Sign in as demo@quorvel.local")) << out.constData();
  EXPECT_TRUE(out.contains("quorvel-cloud stopped.")) << out.constData();
  EXPECT_EQ(FindProcess(bin.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/cloud/quorvel-cloud"), cloud.path()), 0);
}

}  // namespace
