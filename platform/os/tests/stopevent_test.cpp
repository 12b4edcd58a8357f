/*
 * Tests the named stop event between two processes and between threads. A peer program, started
 * with the event's name, waits for it or sets it while the test holds the other end. Each test
 * begins with IsolatedDirs, whose environment variables the child inherits, so both processes use
 * the same fresh runtime folder; being declared first, it outlives the event.
 */
#include "platform/os/stopevent.h"

#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "os_test_util.h"
#include "platform/os/childprocess.h"
#include "platform/os/threads.h"

namespace {

QString NewName()
{
    // A fresh UUID per call keeps the events of different tests apart.
    return QStringLiteral("Local\\QuorvelRunner-stop-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

TEST(TNamedStopEvent, AnotherProcessWaitsUntilThisOneSetsIt)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    QString error;
    auto ev = TNamedStopEvent::Create(name, &error);
    ASSERT_TRUE(ev) << error.toStdString();
    EXPECT_TRUE(ev->IsCreator());
    EXPECT_FALSE(ev->IsSet());

    // The callbacks write to these locals, so they are declared before the child object and
    // outlive it.
    QStringList lines;
    bool exited = false;
    int code = -1;
    TChildProcess waiter;
    ASSERT_TRUE(waiter.Start(QStringLiteral(QV_OS_PEER), {QStringLiteral("stop-wait"), name}, QString(),
                             [&](const QString& l) { lines << l; },
                             [&](int c) {
                                 exited = true;
                                 code = c;
                             }));
    // Stopping on exited as well makes a peer that dies early fail at once, not after 10 seconds.
    ASSERT_TRUE(ostest::PumpUntil([&] { return lines.contains(QStringLiteral("ready")) || exited; }, 10000));
    ASSERT_EQ(lines, QStringList{QStringLiteral("ready")});
    // The other process is waiting without limit: it is still there a while later.
    EXPECT_FALSE(ostest::PumpUntil([&] { return exited; }, 200));
    ev->Set();
    ASSERT_TRUE(ostest::PumpUntil([&] { return exited; }, 10000));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ready"), QStringLiteral("signalled")}));
}

TEST(TNamedStopEvent, AnotherProcessSetsItAndAThreadHereWakes)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    auto ev = TNamedStopEvent::Create(name);
    ASSERT_TRUE(ev);
    std::atomic<bool> woke{false};
    TThread waiter([&](TThread&) { woke = ev->Wait(-1); });
    TProcessResult r = RunProcess(QStringLiteral(QV_OS_PEER), {QStringLiteral("stop-set"), name}, QString(), 10000);
    EXPECT_EQ(r.exitCode, 0) << r.output.constData();
    // The thread has ended before woke is read, so the value is final.
    EXPECT_TRUE(waiter.WaitFor(5000));
    EXPECT_TRUE(woke);
    // It stays set: a later opener and later waits see it at once.
    auto again = TNamedStopEvent::Open(name, false);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->IsCreator());
    EXPECT_TRUE(again->Wait(0));
    EXPECT_TRUE(ev->Wait(0));
}

TEST(TNamedStopEvent, OpeningAMissingEventCreatesItOnlyWhenAsked)
{
    ostest::IsolatedDirs dirs;
    const QString name = NewName();
    QString error;
    EXPECT_FALSE(TNamedStopEvent::Open(name, false, &error));
    EXPECT_FALSE(error.isEmpty());
    QString path;
    {
        auto ev = TNamedStopEvent::Open(name, true);
        ASSERT_TRUE(ev);
        EXPECT_TRUE(ev->IsCreator());
        // Kept because the object is gone when the file's removal is checked.
        path = ev->Path();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
    EXPECT_FALSE(QFileInfo::exists(path));  // its creator cleaned it up
}

TEST(TNamedStopEvent, TimedWaitAndCancel)
{
    ostest::IsolatedDirs dirs;
    auto ev = TNamedStopEvent::Create(NewName());
    ASSERT_TRUE(ev);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(ev->Wait(60));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(55));

    // Starts true, so the false checked below can only come from the cancelled wait.
    std::atomic<bool> result{true};
    TThread waiter([&](TThread&) { result = ev->Wait(-1); });
    // Gives the thread time to block in Wait before the cancel.
    TThread::Sleep(30);
    ev->CancelWait();
    EXPECT_TRUE(waiter.WaitFor(5000));
    EXPECT_FALSE(result);
    // Cancelling ends the wait without signalling the event.
    EXPECT_FALSE(ev->IsSet());
    ev->ResetCancel();
    ev->Set();
    EXPECT_TRUE(ev->Wait(-1));
}

TEST(TNamedStopEvent, NamesThatCouldLeaveTheRuntimeFolderAreRefused)
{
    ostest::IsolatedDirs dirs;
    // Covers no name at all, the prefix with nothing after it, parent folders, both separators, a
    // leading dot and a space; each must be refused with a message.
    for (const char* bad : {"", "Local\\", "../x", "Local\\..\\x", "a/b", "..", ".hidden", "a b", "x\\y"}) {
        QString error;
        EXPECT_FALSE(TNamedStopEvent::Create(QString::fromUtf8(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

} // namespace
