// The runner host against a stand-in runner (qv_runhost_child) that runs its "snapshot" as steps.
#include "ide/model/runhost/runnerhost.h"
#include "ide/model/appcontext.h"
#include "platform/os/mainqueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The host's callbacks append to FLines and count in FExits, and they run only while a test pumps
// the main queue. Each test keeps its host as a local, so it is destroyed before these members.
class RunnerHostTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FDir.isValid());
    qputenv("QUORVEL_RUNTIME_DIR", FDir.path().toUtf8());
    qputenv("QUORVEL_DATA_DIR", FDir.path().toUtf8());
    // The test's thread becomes the main thread, so callbacks run where the test pumps. English is
    // set because the tests compare the end line and an error message as text.
    MainQueue::SetMainThread();
    AppContext().SetLanguage(QStringLiteral("en"));
  }
  void TearDown() override
  {
    qunsetenv("QUORVEL_RUNTIME_DIR");
    qunsetenv("QUORVEL_DATA_DIR");
  }
  // A snapshot file holding the child's steps.
  QString Snapshot(const QByteArray& steps, const QString& name = QStringLiteral("run.json"))
  {
    const QString path = FDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed when it goes out of scope, before the path reaches the child.
    f.write(steps);
    return path;
  }
  bool StartRun(TIDERunnerHost& host, const QString& snapshot, const QString& workDir = QString(),
                const QString& pipe = QString())
  {
    return host.Start(QStringLiteral(QV_RUNHOST_CHILD), snapshot, workDir, [this](const QString& l) { FLines << l; },
                      [this] { ++FExits; }, pipe);
  }
  // False means the time ran out. With a condition that is never true it simply pumps for that
  // long, which gives unwanted late callbacks a chance to show.
  bool PumpUntil(const std::function<bool()>& done, int ms = 10000) { return MainQueue::PumpUntil(done, ms, 10); }

  QTemporaryDir FDir;
  QStringList FLines;
  int FExits = 0;
};

TEST_F(RunnerHostTest, LinesArriveWholeAndInOrderThenTheEndAndTheExit)
{
  TIDERunnerHost host;
  // "é" (C3 A9) written a byte at a time lands in two reads; CR LF, LF and no line end at all.
  const QString snapshot = Snapshot("say first\r\nerr second\nsay    \nhex 61c3a90d0a\nhex 6c617374");
  ASSERT_TRUE(StartRun(host, snapshot)) << host.LastError().toStdString();
  EXPECT_GT(host.ProcessHandle(), 0);
  ASSERT_TRUE(PumpUntil([&] { return FExits > 0; }));
  // The line of blanks from the third step is missing here, while "last" arrives although it has
  // no line end. The end line follows all output.
  EXPECT_EQ(FLines, (QStringList{"first", "second", QString::fromUtf8("a\xc3\xa9"), "last", "Script process ended."}));
  EXPECT_EQ(FExits, 1);
  EXPECT_FALSE(QFile::exists(snapshot));
  EXPECT_FALSE(host.IsRunning());
  EXPECT_EQ(host.ProcessHandle(), 0);
  // Pumps on for a moment to catch an exit reported twice.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(FExits, 1);
}

TEST_F(RunnerHostTest, ManyLinesArriveCompleteAndInOrderAndAnOverlongOneIsDropped)
{
  TIDERunnerHost host;
  // 4194304 + 1024 = 4195328 bytes, just over the cap, so this line must vanish without taking the
  // next one with it.
  const int big = int(TIDERunnerHost::kMaxLineBytes) + 1024;
  ASSERT_TRUE(StartRun(host, Snapshot("many 100000\nbig " + QByteArray::number(big) + "\nsay after")))
      << host.LastError().toStdString();
  ASSERT_TRUE(PumpUntil([&] { return FExits > 0; }, 60000));
  // 100000 numbered lines, "after" and the end line. That is far more than the 256 that may wait,
  // so the child's output has to be held back and released many times without loss.
  ASSERT_EQ(FLines.size(), 100002);
  for (int i = 0; i < 100000; ++i)
    if (FLines[i] != QStringLiteral("line:%1").arg(i)) {
      // Only the first mismatch is reported; one lost line would shift all that follow.
      ADD_FAILURE() << "line " << i << ": " << FLines[i].toStdString();
      break;
    }
  // The line over the cap is gone; the run and its lines go on after it.
  EXPECT_EQ(FLines[100000], QStringLiteral("after"));
  EXPECT_EQ(FLines[100001], QStringLiteral("Script process ended."));
}

TEST_F(RunnerHostTest, ArgumentsAndWorkingFolder)
{
  const QString work = FDir.filePath(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(work));
  // The first case shows that the working folder is trimmed but the channel name is passed with
  // its blanks. In the second both are blank: neither option is passed and the child keeps the
  // current folder.
  struct TCase {
    QString WorkDir, Pipe;
    QStringList Tail;  // the arguments after the stop event
    QString Cwd;
  } cases[] = {
      {"  " + work + "  ", " QuorvelDebug-1 ", {"--workdir", work, "--debug-pipe", " QuorvelDebug-1 "}, work},
      {"   ", "  ", {}, QDir::currentPath()},
  };
  for (const TCase& c : cases) {
    FLines.clear();
    FExits = 0;
    TIDERunnerHost host;
    const QString snapshot = Snapshot("args\ncwd\n");
    ASSERT_TRUE(StartRun(host, snapshot, c.WorkDir, c.Pipe));
    ASSERT_TRUE(PumpUntil([&] { return FExits > 0; }));
    // Four arguments and the folder line at least, so the fixed indexes below exist.
    ASSERT_GE(FLines.size(), 5);
    EXPECT_EQ(FLines[0], "arg:--project");
    EXPECT_EQ(FLines[1], "arg:" + snapshot);
    EXPECT_EQ(FLines[2], "arg:--stop-event");
    EXPECT_TRUE(FLines[3].startsWith("arg:Local\\QuorvelRunner-stop-")) << FLines[3].toStdString();
    QStringList tail;
    // Collects the arguments after the stop event's name and ends at the "cwd:" line; mid(4)
    // removes "arg:".
    for (int i = 4; i < FLines.size() && FLines[i].startsWith("arg:"); ++i)
      tail << FLines[i].mid(4);
    EXPECT_EQ(tail, c.Tail);
    EXPECT_TRUE(FLines.contains("cwd:" + c.Cwd)) << FLines.join('|').toStdString();
  }
}

TEST_F(RunnerHostTest, StopEndsTheRunQuietly)
{
  TIDERunnerHost host;
  const QString snapshot = Snapshot("say ready\nwait-stop\n");
  ASSERT_TRUE(StartRun(host, snapshot));
  // Waiting for "ready" makes sure the child is running its steps before the stop is timed.
  ASSERT_TRUE(PumpUntil([&] { return !FLines.isEmpty(); }));
  EXPECT_TRUE(host.IsRunning());
  QElapsedTimer t;
  t.start();
  host.Stop();
  EXPECT_LT(t.elapsed(), TIDERunnerHost::kStopWaitMs);  // the child followed the event
  EXPECT_FALSE(host.IsRunning());
  EXPECT_FALSE(QFile::exists(snapshot));
  // Callbacks still queued at the stop would run now; neither an exit nor the end line may appear.
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(FExits, 0);
  EXPECT_FALSE(FLines.contains("Script process ended."));
  host.Stop();  // again: nothing
}

TEST_F(RunnerHostTest, AFloodingChildIsHeldBackAndStillStopsAtOnce)
{
  TIDERunnerHost host;
  ASSERT_TRUE(StartRun(host, Snapshot("many 100000\nwait-stop\n")));
  // The UI takes no line: the child waits on its output with only a few lines queued.
  for (int i = 0; i < 500 && MainQueue::PendingCount() < TIDERunnerHost::kMaxQueuedLines; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The loop above waits up to 10 s for the queue to fill. This extra pause gives the host time to
  // exceed the limit, so the exact count below shows that it holds.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(MainQueue::PendingCount(), TIDERunnerHost::kMaxQueuedLines);
  // Runs what is queued once, which delivers exactly one full queue of lines.
  MainQueue::CheckSynchronize(0);
  EXPECT_EQ(FLines.size(), TIDERunnerHost::kMaxQueuedLines);
  EXPECT_TRUE(host.IsRunning());
  QElapsedTimer t;
  t.start();
  host.Stop();
  EXPECT_LT(t.elapsed(), TIDERunnerHost::kStopWaitMs);  // not held up by its full pipe
  EXPECT_FALSE(host.IsRunning());
  PumpUntil([] { return false; }, 100);
  // Lines the host still held when it was stopped are discarded, so the count does not grow.
  EXPECT_EQ(FLines.size(), TIDERunnerHost::kMaxQueuedLines);
  EXPECT_EQ(FExits, 0);
}

TEST_F(RunnerHostTest, AChildIgnoringTheEventIsKilledAndANewStartStopsTheOldRun)
{
  TIDERunnerHost host;
  ASSERT_TRUE(StartRun(host, Snapshot("say stubborn\nignore-stop\n", "a.json")));
  ASSERT_TRUE(PumpUntil([&] { return !FLines.isEmpty(); }));
  const qint64 oldPid = host.ProcessHandle();
  QElapsedTimer t;
  t.start();
  // The second run needs its own file: starting it stops the first run, whose cleanup deletes
  // a.json.
  const QString second = Snapshot("say two\n", "b.json");
  ASSERT_TRUE(StartRun(host, second));
  // The child ignores the event, so the full wait of 2000 ms must pass, less 100 ms for timer
  // tolerance. The upper bound of 5000 ms allows the wait for the event, the wait after the kill
  // and 1 s to spare.
  EXPECT_GE(t.elapsed(), TIDERunnerHost::kStopWaitMs - 100);
  EXPECT_LT(t.elapsed(), 2 * TIDERunnerHost::kStopWaitMs + 1000);
  EXPECT_FALSE(QFile::exists(FDir.filePath("a.json")));
  EXPECT_NE(host.ProcessHandle(), oldPid);
  ASSERT_TRUE(PumpUntil([&] { return FExits > 0; }));
  EXPECT_EQ(FExits, 1);  // the new run's only: the stopped one never reports
  EXPECT_EQ(FLines, (QStringList{"stubborn", "two", "Script process ended."}));
}

TEST_F(RunnerHostTest, MissingRunnerOrSnapshot)
{
  TIDERunnerHost host;
  // The snapshot exists and only the program is missing. The callbacks can be null because no run
  // begins.
  EXPECT_FALSE(host.Start(FDir.filePath("none"), Snapshot("say x\n"), QString(), nullptr, nullptr, QString()));
  EXPECT_EQ(host.LastError(), "QuorvelRunner.exe was not found in the IDE folder. Build QuorvelRunner (Win64) and try again.");
  // Here the program exists and the snapshot does not. The changed language shows that the message
  // is chosen when Start fails.
  AppContext().SetLanguage(QStringLiteral("tr"));
  EXPECT_FALSE(host.Start(QStringLiteral(QV_RUNHOST_CHILD), FDir.filePath("none.json"), QString(), nullptr, nullptr,
                          QString()));
  EXPECT_EQ(host.LastError(), QStringLiteral("Çalıştırma anlık görüntüsü yazılamadı."));
  EXPECT_EQ(host.ProcessHandle(), 0);
  // The language is shared state outside the fixture, so it is put back for whatever runs next.
  AppContext().SetLanguage(QStringLiteral("en"));
}

}  // namespace
