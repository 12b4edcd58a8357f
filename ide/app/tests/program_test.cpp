// The built QuorvelIDE, offscreen on a fresh data folder: it starts on the sign-in page (its first
// paint in the paint log), logs its versions, and SIGTERM ends it the normal way (exit 0, the shutdown line, window.json written).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

}  // namespace
