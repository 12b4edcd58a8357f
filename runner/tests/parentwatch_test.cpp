// A runner never outlives its parent: killed with it, and ended at boot when the parent it was
// meant for is already gone.
#include "ide/model/runlink/runsnapshot.h"
#include "runner/parentwatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace {

// Alive and not a zombie.
bool ProcessAlive(pid_t APid)
{
  // The stat file is gone once the process has been reaped, so a failed open means dead. A killed
  // process that nobody has reaped yet still has the file, with state Z, and counts as dead too.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
  if (!stat.open(QIODevice::ReadOnly))
    return false;
  const QByteArray line = stat.readAll();
  // The program name stands in parentheses and may itself hold spaces or ')', so the state letter
  // is looked for after the last one: in "42 (a) b) S 1" that gives S, two characters further on.
  const int close = line.lastIndexOf(')');
  return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

class RunnerParentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    FEnv = QProcessEnvironment::systemEnvironment();
    FEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      FEnv.insert(QString::fromLatin1(v), FDir.path());
    TQvProject project;
    project.Guid = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");
    project.Name = QStringLiteral("Demo");
    project.Units.append({QStringLiteral("Main"), QStringLiteral("begin\r\n  QuorvelLog('up');\r\nend.\r\n"), QString()});
    FSnapshot = FDir.filePath(QStringLiteral("run.json"));
    WriteRunSnapshot(FSnapshot, project, {}, {}, TIDERunnerLiveInfo{});
    FEvent = QStringLiteral("Local\\QuorvelRunner-stop-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  }
  QTemporaryDir FDir;
  QProcessEnvironment FEnv;
  QString FSnapshot, FEvent;
};

TEST_F(RunnerParentTest, TheRunnerDiesWithAKilledParent)
{
  // A shell stands in for the IDE: it starts the runner, says its pid, and waits.
  QProcess parent;
  parent.setProcessEnvironment(FEnv);
  // With sh -c, the arguments after the script become $0, $1 and $2: the runner, the snapshot and
  // the event name. The final wait keeps the shell alive as the runner's parent.
  parent.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" --project \"$1\" --stop-event \"$2\" & echo $!; wait"),
                                           QStringLiteral(QV_RUNNER_BINARY), FSnapshot, FEvent});
  ASSERT_TRUE(parent.waitForStarted(5000));
  ASSERT_TRUE(parent.waitForReadyRead(5000));
  const pid_t runner = pid_t(parent.readLine().trimmed().toLongLong());
  ASSERT_GT(runner, 0);
  // The runner is the shell's child, not this QProcess's, so nothing else here would end it when
  // an ASSERT leaves the test early.
  struct TReap {
    pid_t Pid;
    ~TReap()
    {
      if (ProcessAlive(Pid))
        ::kill(Pid, SIGKILL);
    }
  } reap{runner};
  QByteArray out;
  QElapsedTimer t;
  t.start();
  // The runner inherits the shell's stdout, so its log arrives through the same pipe as the pid
  // did.
  while (!out.contains("up") && t.elapsed() < 20000) {
    parent.waitForReadyRead(100);
    out += parent.readAll();
  }
  ASSERT_TRUE(out.contains("up")) << out.constData();
  ASSERT_TRUE(ProcessAlive(runner));
  ::kill(pid_t(parent.processId()), SIGKILL);
  parent.waitForFinished(5000);
  t.restart();
  while (ProcessAlive(runner) && t.elapsed() < 2000)
    QThread::msleep(20);
  EXPECT_FALSE(ProcessAlive(runner));
}

TEST_F(RunnerParentTest, ARunnerWhoseParentIsAlreadyGoneEndsAtBoot)
{
  QProcess runner;
  // With a test pid of 4242 this names 104242, which is not the runner's real parent.
  FEnv.insert(QString::fromLatin1(kRunnerParentPidVariable), QString::number(::getpid() + 100000));
  runner.setProcessEnvironment(FEnv);
  runner.start(QStringLiteral(QV_RUNNER_BINARY), {QStringLiteral("--project"), FSnapshot});
  ASSERT_TRUE(runner.waitForFinished(10000));
  EXPECT_EQ(runner.exitCode(), 1);
  EXPECT_FALSE(runner.readAllStandardOutput().contains("Opening project"));

  // Named rightly, it runs.
  FEnv.insert(QString::fromLatin1(kRunnerParentPidVariable), QString::number(::getpid()));
  // QProcess holds its own copy of the environment, so the changed variable has to be handed over
  // again.
  runner.setProcessEnvironment(FEnv);
  runner.start(QStringLiteral(QV_RUNNER_BINARY), {QStringLiteral("--project"), FSnapshot});
  ASSERT_TRUE(runner.waitForStarted(5000));
  EXPECT_TRUE(runner.waitForReadyRead(20000));
  runner.kill();
  runner.waitForFinished(5000);
}

}  // namespace
