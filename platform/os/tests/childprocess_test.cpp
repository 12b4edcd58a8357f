/*
 * Runs real helper programs and shell commands to pin down how child processes are started, read,
 * limited and ended. The TLineSplitter tests feed bytes by hand. The TChildProcess tests mostly
 * let callbacks collect results while the test thread pumps the main queue, and some hold the
 * pumping back on purpose to see what stays queued. The RunProcess tests make one blocking call
 * and judge the result it returns.
 */
#include "platform/os/childprocess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <mutex>
#include <thread>

#include "os_test_util.h"
#include "platform/os/linesplitter.h"
#include "platform/os/mainqueue.h"

namespace {

using namespace std::chrono;

QString ChattyLine(int i)
{
    return QStringLiteral("%1 ğüşıöç İ €😀 %1").arg(i);
}

TEST(TLineSplitter, LineEndsAndBlankLines)
{
    // Empty lines are dropped, whether they end in LF or CR LF. A last line without a line end,
    // such as "three", is only delivered by Finish.
    struct Case {
        QByteArray input;
        QStringList lines;
    } cases[] = {
        {"one\r\ntwo\nthree", {"one", "two", "three"}},
        {"\n\r\n\nx\n", {"x"}},
        {"   \n", {"   "}},                     // blank but not empty: the caller decides
        {"a\r\r\nb", {"a\r", "b"}},            // only one CR is dropped
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        TLineSplitter s;
        s.Feed(c.input, [&](const QString& l) { got << l; });
        s.Finish([&](const QString& l) { got << l; });
        EXPECT_EQ(got, c.lines) << c.input.constData();
    }
}

TEST(TLineSplitter, ACharacterSplitAcrossReadsStaysIntact)
{
    const QByteArray bytes = QStringLiteral("Ağaç 😀\n").toUtf8();
    // The text is 12 bytes in UTF-8, so the cuts run from 1 to 11. Cut 2 separates the two bytes
    // of "ğ" and cuts 8 to 10 fall inside the four bytes of the emoji; decoding each read on its
    // own would damage them.
    for (int cut = 1; cut < bytes.size(); ++cut) {
        QStringList got;
        TLineSplitter s;
        auto add = [&](const QString& l) { got << l; };
        s.Feed(bytes.left(cut), add);
        s.Feed(bytes.mid(cut), add);
        s.Finish(add);
        ASSERT_EQ(got, QStringList{QStringLiteral("Ağaç 😀")}) << cut;
    }
}

TEST(TChildProcess, AHundredThousandLinesArriveCompleteAndInOrder)
{
    QStringList lines;
    int exitCode = -100;
    bool exited = false;
    // Declared after the variables its callbacks write to, so it is destroyed before them. Keep
    // this order in tests that capture locals by reference.
    TChildProcess child;
    QString error;
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_CHATTY), {QStringLiteral("100000")}, QString(),
                            [&](const QString& l) { lines << l; },
                            [&](int code) {
                                exited = true;
                                exitCode = code;
                            },
                            &error))
        << error.toStdString();
    EXPECT_GT(child.Pid(), 0);
    // The callbacks run on this thread while it pumps, so the captured variables need no lock.
    ASSERT_TRUE(ostest::PumpUntil([&] { return exited; }, 60000));
    EXPECT_EQ(exitCode, 7);
    EXPECT_EQ(child.ExitCode(), 7);
    // Checked as soon as the exit has been seen, so this also requires that the exit callback
    // comes after the last line.
    ASSERT_EQ(lines.size(), 100000);
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], ChattyLine(i)) << "line " << i;
}

TEST(TChildProcess, AQueueLimitHoldsTheChildBackAndLosesNoLine)
{
    QStringList lines;
    bool exited = false;
    TChildProcess child;
    child.SetMaxQueuedLines(16);
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_CHATTY), {QStringLiteral("20000")}, QString(),
                            [&](const QString& l) { lines << l; }, [&](int) { exited = true; }));
    // Nobody takes lines: the queue stops at the limit and the child waits on its full pipe.
    for (int i = 0; i < 500 && MainQueue::PendingCount() < 16; ++i)
        std::this_thread::sleep_for(milliseconds(20));
    // Gives a reader that ignores the limit time to queue a 17th line before the count is checked.
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(MainQueue::PendingCount(), 16);
    EXPECT_TRUE(child.IsRunning());
    // One pass delivers just the 16 waiting lines. The remaining 19984 arrive during the pumping
    // below, as the freed places let the child write on.
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(lines.size(), 16);
    ASSERT_TRUE(ostest::PumpUntil([&] { return exited; }, 60000));
    ASSERT_EQ(lines.size(), 20000);
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], ChattyLine(i)) << "line " << i;
}

TEST(TChildProcess, DroppedOutputLetsAHeldBackChildFinish)
{
    int delivered = 0;
    TChildProcess child;
    child.SetMaxQueuedLines(16);
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_CHATTY), {QStringLiteral("20000")}, QString(),
                            [&](const QString&) { ++delivered; }, [](int) {}));
    // Waits until the child is really held back; dropping the output earlier would not test the
    // release of a blocked child.
    for (int i = 0; i < 500 && MainQueue::PendingCount() < 16; ++i)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_TRUE(child.IsRunning());
    child.DropOutput();
    EXPECT_TRUE(child.WaitForExit(10000));  // without the main thread taking a line
    // Gives any callback still queued its chance to run, so the zero below means the lines were
    // discarded and not merely waiting.
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(delivered, 0);  // what was queued is not shown either
    child.Stop();
}

TEST(TChildProcess, TerminateEndsAHungChildAndStopDropsWhatIsQueued)
{
    QStringList lines;
    int exitCode = -100;
    bool exited = false;
    TChildProcess child;
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_HUNG), {}, QString(), [&](const QString& l) { lines << l; },
                            [&](int code) {
                                exited = true;
                                exitCode = code;
                            }));
    // The first line proves that the helper is up and running before it is tested for hanging and
    // then killed.
    ASSERT_TRUE(ostest::PumpUntil([&] { return !lines.isEmpty(); }, 10000));
    EXPECT_EQ(lines, QStringList{QStringLiteral("hung")});
    EXPECT_TRUE(child.IsRunning());
    EXPECT_FALSE(child.WaitForExit(50));
    child.Terminate();
    EXPECT_TRUE(child.WaitForExit(5000));
    EXPECT_FALSE(child.IsRunning());
    // A death by signal is reported as 128 plus the signal number, as shells do: SIGKILL is 9, so
    // 137.
    EXPECT_EQ(child.ExitCode(), 128 + 9);
    // The exit is queued but not yet run; Stop drops it.
    child.Stop();
    // Would run the exit callback if Stop had left it in the queue.
    MainQueue::CheckSynchronize(0);
    EXPECT_FALSE(exited);
}

TEST(TChildProcess, CallbacksCanRunOnTheWorkerThreads)
{
    std::mutex m;
    QStringList lines;
    TEvent exited;
    std::atomic<bool> onMain{false};
    TChildProcess child;
    // Has to come before Start here, so that the first line is already delivered on a worker
    // thread.
    child.SetDeliverOnMainQueue(false);
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_CHATTY), {QStringLiteral("50")}, QString(),
                            [&](const QString& l) {
                                if (MainQueue::IsMainThread())
                                    onMain = true;
                                // The lines are appended on a worker thread and read by the test
                                // thread, so both sides take the mutex. The flag above is atomic
                                // for the same reason.
                                std::lock_guard<std::mutex> lock(m);
                                lines << l;
                            },
                            [&](int) { exited.SetEvent(); }));
    ASSERT_EQ(exited.WaitFor(10000), TWaitResult::wrSignaled);  // no pumping needed
    EXPECT_FALSE(onMain);
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(lines.size(), 50);  // the exit comes after the last line
    EXPECT_EQ(lines.last(), ChattyLine(49));
}

TEST(TChildProcess, StartingAgainEndsThePreviousRunWithoutItsExitCallback)
{
    int firstExits = 0;
    bool secondExited = false;
    TChildProcess child;
    // The line callback may be null, which runs the child without anyone looking at its output.
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_HUNG), {}, QString(), nullptr, [&](int) { ++firstExits; }));
    const pid_t first = child.Pid();
    ASSERT_TRUE(child.Start(QStringLiteral(QV_OS_CHATTY), {QStringLiteral("3")}, QString(), nullptr,
                            [&](int) { secondExited = true; }));
    EXPECT_NE(child.Pid(), first);
    // Signal 0 sends nothing and only asks whether the process exists. It still succeeds for a
    // child that has ended but was not waited for, so a failure shows that it was reaped as well.
    EXPECT_NE(kill(first, 0), 0);  // the first child is gone (and reaped)
    ASSERT_TRUE(ostest::PumpUntil([&] { return secondExited; }, 10000));
    // One more pass, so that a late exit callback of the first run would be counted.
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(firstExits, 0);
}

TEST(TChildProcess, AProgramThatCannotStartGivesAnError)
{
    TChildProcess child;
    QString error;
    EXPECT_FALSE(child.Start(QStringLiteral("/nonexistent/prog"), {}, QString(), nullptr, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(child.Start(QStringLiteral(QV_OS_HUNG), {}, QStringLiteral("/nonexistent/folder"), nullptr, nullptr,
                             &error));
    // The same error variable is used twice. Looking for the folder's path makes sure the message
    // is from the second call, since the first one concerned another path.
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/folder")));
}

TEST(RunProcess, ArgumentsNeedNoQuotingAndOutputIsMerged)
{
    QTemporaryDir dir;
    // Holds characters that a shell would expand or strip, so it only comes back whole if it
    // travels as one argument without passing through a shell command line.
    const QString odd = QStringLiteral("a \"quoted\" $HOME `x` 'y' \\ ğ");
    // After -c and the script, the next argument becomes $0, so the odd text arrives as $1.
    TProcessResult r = RunProcess(QStringLiteral("sh"),
                                  {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$1\"; pwd; echo err >&2; exit 3"),
                                   QStringLiteral("sh"), odd},
                                  dir.path(), 10000);
    ASSERT_TRUE(r.started) << r.error.toStdString();
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    const QString out = QString::fromUtf8(r.output);
    // "err" was written to standard error, so finding it here shows the merge. The canonical path
    // is used because the temporary folder may be reached through a link, which pwd would show
    // resolved.
    EXPECT_EQ(out, odd + QLatin1Char('|') + QDir(dir.path()).canonicalPath() + QStringLiteral("\nerr\n"));
}

TEST(RunProcess, TheChildInheritsNoStrayDescriptors)
{
    // A descriptor opened without close-on-exec, as some library might, stays in the parent.
    const int stray = open("/dev/null", O_RDONLY);
    // Also stops the test when open failed and returned -1.
    ASSERT_GE(stray, 3);
    TProcessResult r = RunProcess(QStringLiteral(QV_OS_PEER), {QStringLiteral("list-fds")}, QString(), 10000);
    close(stray);
    ASSERT_TRUE(r.started);
    // 0, 1, 2 and the descriptor the listing itself opens.
    const QStringList fds = QString::fromUtf8(r.output).trimmed().split(QLatin1Char(' '));
    // An inherited stray descriptor would appear as an additional number in the list.
    EXPECT_EQ(fds.size(), 4) << r.output.constData();
    for (const QString& fd : fds)
        EXPECT_LE(fd.toInt(), 3) << r.output.constData();
}

TEST(RunProcess, AHungChildIsKilledAtItsDeadlineWithTheProgramsItStarted)
{
    const auto t0 = steady_clock::now();
    TProcessResult r = RunProcess(QStringLiteral(QV_OS_HUNG), {QStringLiteral("--child")}, QString(), 500);
    const auto took = duration_cast<milliseconds>(steady_clock::now() - t0).count();
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    // The exit code is -1 for a program that did not start, ran out of time or passed the output
    // limit, so the flags have to be read to tell these apart.
    EXPECT_EQ(r.exitCode, -1);
    // What was printed before the deadline is kept.
    EXPECT_EQ(r.output, QByteArray("hung\n"));
    // The floor leaves 50 ms of slack below the 500 ms deadline. The ceiling shows that the call
    // came back soon after the kill.
    EXPECT_GE(took, 450);
    EXPECT_LT(took, 3000);
}

TEST(RunProcess, AMissingProgramDoesNotStart)
{
    TProcessResult r = RunProcess(QStringLiteral("qv-no-such-program-here"), {}, QString(), 1000);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.error.isEmpty());
}

} // namespace

namespace {

TEST(RunProcess, OptionsGiveTheChildANullInputAndAnEditedEnvironment)
{
    // Both variables are set in the parent, so the child would see "kept" and "there" if the edits
    // had no effect.
    ostest::ScopedEnv keep("QV_OS_KEEP", "kept");
    ostest::ScopedEnv gone("QV_OS_GONE", "there");
    TProcessOptions options;
    options.stdinNull = true;
    options.removeEnv << QStringLiteral("QV_OS_GONE");
    options.setEnv << qMakePair(QStringLiteral("QV_OS_NEW"), QStringLiteral("a b ğ"))
                   << qMakePair(QStringLiteral("QV_OS_KEEP"), QStringLiteral("replaced"));
    // A read of standard input ends at once instead of waiting for the parent's terminal.
    TProcessResult r = RunProcess(QStringLiteral("sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("read x; echo \"read=$? [$x]\"; echo \"$QV_OS_NEW|$QV_OS_KEEP|${QV_OS_GONE-unset}\"")},
                                  QString(), 10000, options);
    ASSERT_TRUE(r.started) << r.error.toStdString();
    // read returns 1 at end of input and leaves x empty. ${QV_OS_GONE-unset} gives "unset" only
    // for a variable that does not exist, so one that was merely emptied would fail here.
    EXPECT_EQ(QString::fromUtf8(r.output), QStringLiteral("read=1 []\na b ğ|replaced|unset\n"));
    // Without options the parent's environment is passed unchanged.
    TProcessResult plain = RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $QV_OS_GONE")},
                                      QString(), 10000);
    // Also shows that the removal above was done for the child alone and not in the parent's own
    // environment.
    EXPECT_EQ(plain.output, QByteArray("there\n"));
}

TEST(RunProcess, APathInTheOptionsIsWhereTheProgramIsFound)
{
    TProcessOptions empty;
    empty.setEnv << qMakePair(QStringLiteral("PATH"), QString());
    TProcessResult none = RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("true")}, QString(),
                                     10000, empty);
    // The program is named without a folder and has to be looked up. The failed start shows that
    // the PATH of the options decides this, not the parent's.
    EXPECT_FALSE(none.started);
    TProcessOptions bin;
    bin.setEnv << qMakePair(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    TProcessResult found = RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $PATH")},
                                      QString(), 10000, bin);
    ASSERT_TRUE(found.started);
    // The same value that found the shell is also the one the shell sees.
    EXPECT_EQ(found.output, QByteArray("/usr/bin:/bin\n"));
}

TEST(RunProcess, AChildPassingTheOutputLimitIsStoppedAndNothingMoreIsKept)
{
    TProcessOptions options;
    options.maxOutputBytes = 100000;
    // The shell prints its pid, then becomes a writer that never stops.
    const auto t0 = steady_clock::now();
    // exec replaces the shell but keeps its process id, so the printed number is the id of the
    // endless writer.
    TProcessResult r = RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$; exec yes")},
                                  QString(), 20000, options);
    const auto took = duration_cast<milliseconds>(steady_clock::now() - t0).count();
    ASSERT_TRUE(r.started) << r.error.toStdString();
    EXPECT_TRUE(r.outputLimited);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, -1);
    // Exactly the limit, even if the last read brought more than fitted.
    EXPECT_EQ(r.output.size(), 100000);
    // Half of the 20 second time-out, so it was the limit and not the clock that ended the child.
    EXPECT_LT(took, 10000);
    const pid_t pid = pid_t(r.output.left(r.output.indexOf('\n')).toInt());
    // An id of 0 would make the kill below ask about the test's own process group.
    ASSERT_GT(pid, 0);
    EXPECT_EQ(kill(pid, 0), -1);
    // ESRCH means that no such process is left, not even an ended one waiting to be reaped.
    EXPECT_EQ(errno, ESRCH);

    // Output up to the limit, and no limit at all, leave the child alone.
    options.maxOutputBytes = 6;
    // Six bytes against a limit of 6: only going past the limit counts, so the child ends by
    // itself and its exit code 4 survives.
    TProcessResult exact = RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf abcdef; exit 4")},
                                      QString(), 10000, options);
    EXPECT_FALSE(exact.outputLimited);
    EXPECT_EQ(exact.exitCode, 4);
    EXPECT_EQ(exact.output, QByteArray("abcdef"));
    TProcessResult unlimited = RunProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("head -c 300000 /dev/zero")},
                                          QString(), 10000, TProcessOptions());
    // 300000 bytes is three times the limit used above, and the default options keep all of it.
    EXPECT_FALSE(unlimited.outputLimited);
    EXPECT_EQ(unlimited.output.size(), 300000);
}

} // namespace
