/*
 * Checks how work posted to MainQueue reaches the main thread, in which order it runs, and what
 * becomes of exceptions, waiting callers and targets that have gone. Posted work is run by
 * CheckSynchronize, by PumpUntil or by the Qt event loop, and the tests use all three. The queue
 * is shared by the whole process and the posted lambdas capture locals by reference, so work has
 * to be run or removed before a test ends.
 */
#include "platform/os/mainqueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "os_test_util.h"
#include "platform/os/threads.h"
#include "platform/rtl/exceptions.h"

namespace {

TEST(MainQueue, WorkFromSeveralThreadsRunsOnTheMainThreadInFifoOrderPerThread)
{
    ASSERT_TRUE(MainQueue::IsMainThread());
    std::vector<std::pair<int, int>> seen;
    std::vector<std::thread> workers;
    // The workers only post; the appends to seen happen on the main thread, so the vector needs no
    // lock.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &seen] {
            EXPECT_FALSE(MainQueue::IsMainThread());
            for (int i = 0; i < 500; ++i)
                MainQueue::Queue([t, i, &seen] {
                    EXPECT_TRUE(MainQueue::IsMainThread());
                    seen.emplace_back(t, i);
                });
        });
    for (auto& w : workers)
        w.join();
    // With the workers joined, all 4 * 500 items are waiting, and a single round has to run them.
    EXPECT_TRUE(MainQueue::CheckSynchronize(0));
    ASSERT_EQ(seen.size(), 2000u);
    // Threads may interleave in any way, but the numbers of one thread must count up from 0;
    // next[t] is the number due from thread t.
    int next[4] = {0, 0, 0, 0};
    for (auto [t, i] : seen)
        EXPECT_EQ(i, next[t]++);
    EXPECT_FALSE(MainQueue::CheckSynchronize(0));
}

TEST(MainQueue, QueueOnTheMainThreadRunsAtOnceAndForceQueueWaits)
{
    std::vector<int> order;
    MainQueue::ForceQueue([&] { order.push_back(1); });
    // On the main thread Queue skips the line and overtakes the item already waiting, which gives
    // 2, 1. ForceQueue is the call for work that must run later.
    MainQueue::Queue([&] { order.push_back(2); });
    EXPECT_EQ(order, std::vector<int>({2}));
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(order, std::vector<int>({2, 1}));
}

TEST(MainQueue, WorkQueuedWhileDrainingWaitsForTheNextRound)
{
    int runs = 0;
    // A round is limited to what was waiting when it began, so work that queues itself again
    // cannot keep CheckSynchronize from returning.
    MainQueue::ForceQueue([&] {
        ++runs;
        MainQueue::ForceQueue([&] { ++runs; });
    });
    EXPECT_TRUE(MainQueue::CheckSynchronize(0));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(MainQueue::CheckSynchronize(0));
    EXPECT_EQ(runs, 2);
}

TEST(MainQueue, CheckSynchronizeWaitsForWorkUpToItsTimeout)
{
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        MainQueue::Queue([&] { ran = true; });
    });
    const auto t0 = std::chrono::steady_clock::now();
    bool any = false;
    // Repeats in case a wait ends without having run anything; five seconds bound the whole
    // attempt.
    while (!any && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5))
        any = MainQueue::CheckSynchronize(2000);
    worker.join();
    EXPECT_TRUE(any);
    EXPECT_TRUE(ran);

    const auto t1 = std::chrono::steady_clock::now();
    EXPECT_FALSE(MainQueue::CheckSynchronize(80));
    // Ten milliseconds below the timeout leave room for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t1, std::chrono::milliseconds(70));
}

TEST(MainQueue, CheckSynchronizeRunsQueuedWorkButNoOtherEvents)
{
    ostest::App();
    bool timerFired = false;
    bool eventDelivered = false;
    // The timer and the posted event are both pending before CheckSynchronize is called, so it
    // would deliver them if it ran the event loop. The processEvents call further down shows that
    // they were held back, not lost.
    QTimer::singleShot(0, QCoreApplication::instance(), [&] { timerFired = true; });
    struct Receiver : QObject {
        bool* flag;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::User) { *flag = true; return true; }
            return QObject::event(e);
        }
    } receiver;
    receiver.flag = &eventDelivered;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    bool queued = false;
    MainQueue::ForceQueue([&] { queued = true; });

    EXPECT_TRUE(MainQueue::CheckSynchronize(10));
    EXPECT_TRUE(queued);
    EXPECT_FALSE(timerFired);
    EXPECT_FALSE(eventDelivered);
    QCoreApplication::processEvents();
    EXPECT_TRUE(eventDelivered);
    EXPECT_TRUE(timerFired);
}

TEST(MainQueue, TheQtEventLoopDrainsTheQueue)
{
    std::atomic<int> runs{0};
    MainQueue::ForceQueue([&] { ++runs; });  // possibly before the application exists
    ostest::App();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.load(), 1);
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i)
            MainQueue::Queue([&] { ++runs; });
    });
    worker.join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // One item from before plus ten from the worker.
    EXPECT_EQ(runs.load(), 11);
    EXPECT_EQ(MainQueue::PendingCount(), 0);
}

TEST(MainQueue, AnExceptionFromTheEventLoopGoesToTheHandlerAndTheRestStillRuns)
{
    ostest::App();
    QString caught;
    // The handler gets an exception_ptr, so it rethrows to reach the type and the message.
    MainQueue::SetExceptionHandler([&](std::exception_ptr e) {
        try { std::rethrow_exception(e); } catch (const Exception& ex) { caught = ex.Message(); }
    });
    bool second = false;
    MainQueue::ForceQueue([] { throw EAbort(QStringLiteral("boom")); });
    MainQueue::ForceQueue([&] { second = true; });
    // No caller of ours could catch what is thrown inside the event loop, so it goes to the
    // handler and the next item still runs. CheckSynchronize instead lets the exception out, as
    // the next test shows.
    QCoreApplication::processEvents();
    // The handler refers to the local caught, so it must not outlive this test.
    MainQueue::SetExceptionHandler(nullptr);
    EXPECT_EQ(caught, QStringLiteral("boom"));
    EXPECT_TRUE(second);
}

TEST(MainQueue, AnExceptionFromCheckSynchronizeKeepsTheRestQueued)
{
    bool second = false;
    MainQueue::ForceQueue([] { throw EAbort(QStringLiteral("x")); });
    MainQueue::ForceQueue([&] { second = true; });
    EXPECT_THROW(MainQueue::CheckSynchronize(0), EAbort);
    EXPECT_FALSE(second);
    // The item that threw has already left the queue; otherwise this call would throw again
    // instead of running the second one.
    EXPECT_TRUE(MainQueue::CheckSynchronize(0));
    EXPECT_TRUE(second);
}

TEST(MainQueue, SynchronizeWaitsForTheMainThreadAndCarriesExceptionsBack)
{
    int value = 0;
    std::atomic<bool> done{false};
    QString error;
    std::thread worker([&] {
        // The plain int is enough because the worker stays blocked until the main thread has run
        // the lambda.
        MainQueue::Synchronize([&] { value = 42; });
        EXPECT_EQ(value, 42);  // ran before Synchronize returned
        try {
            MainQueue::Synchronize([] { throw EConvertError(QStringLiteral("bad")); });
        } catch (const EConvertError& e) {
            error = e.Message();
        }
        done = true;
    });
    // The main thread has to pump before it joins: the worker is waiting for it to run the work,
    // so joining first would deadlock.
    EXPECT_TRUE(ostest::PumpUntil([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(error, QStringLiteral("bad"));
    int direct = 0;
    MainQueue::Synchronize([&] { direct = 1; });  // on the main thread: at once
    EXPECT_EQ(direct, 1);
}

TEST(MainQueue, PumpUntilRunsQueuedWorkUntilDoneOrTheDeadline)
{
    std::atomic<bool> flag{false};
    bool answered = false;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        MainQueue::Queue([&] { answered = true; });  // the answer arrives through the queue
    });
    EXPECT_TRUE(MainQueue::PumpUntil([&] { return answered; }, 5000));
    worker.join();

    const auto t0 = std::chrono::steady_clock::now();
    // Nothing sets flag yet, so the call has to last its 120 ms and then report false.
    EXPECT_FALSE(MainQueue::PumpUntil([&] { return flag.load(); }, 120));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(110));
    EXPECT_LT(took, std::chrono::seconds(2));

    // Work queued right at the end still runs once more.
    MainQueue::ForceQueue([&] { flag = true; });
    // Even with a timeout of 0 the queue is run once before the condition gets its final look.
    EXPECT_TRUE(MainQueue::PumpUntil([&] { return flag.load(); }, 0));
}

TEST(MainQueue, RemoveQueuedEventsDropsOnlyThatSource)
{
    int a = 0, b = 0, none = 0;
    // Only the addresses matter: two separate variables give two distinct sources, although both
    // hold 0.
    const int srcA = 0, srcB = 0;
    MainQueue::ForceQueue([&] { ++a; }, &srcA);
    MainQueue::ForceQueue([&] { ++b; }, &srcB);
    MainQueue::ForceQueue([&] { ++none; });
    MainQueue::ForceQueue([&] { ++a; }, &srcA);
    // Removes both items of srcA, including the one posted after the others; the item without a
    // source stays.
    MainQueue::RemoveQueuedEvents(&srcA);
    MainQueue::RemoveQueuedEvents(nullptr);  // no source: nothing is dropped
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(none, 1);
}

TEST(MainQueue, GuardedWorkDoesNothingOnceItsTargetIsGone)
{
    struct Target { int hits = 0; };
    auto alive = std::make_shared<Target>();
    auto gone = std::make_shared<Target>();
    std::weak_ptr<Target> goneWeak = gone;
    int goneRuns = 0;
    // Passing true makes the work wait although this is the main thread; run at once, it would
    // come before gone.reset() and prove nothing.
    MainQueue::QueueGuarded<Target>(alive, [](Target& t) { ++t.hits; }, true);
    MainQueue::QueueGuarded<Target>(gone, [&](Target&) { ++goneRuns; }, true);
    gone.reset();
    // The queued item must hold only a weak reference. A shared one would keep the target alive
    // here and let its work run.
    EXPECT_TRUE(goneWeak.expired());

    bool guardRan = false;
    MainQueue::Proc guarded;
    {
        // The guard ends with this block while the wrapped function lives on, so calling it later
        // has to skip the inner lambda.
        TWeakGuard guard;
        guarded = guard.Guard([&] { guardRan = true; });
    }
    MainQueue::ForceQueue(guarded);
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(alive->hits, 1);
    EXPECT_EQ(goneRuns, 0);
    EXPECT_FALSE(guardRan);
}

} // namespace
