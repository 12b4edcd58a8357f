/*
 * Exercises the event, the thread object, the self-freeing workers and the recursive lock with
 * real threads and short sleeps. The tests run on the main thread, so their waits on threads also
 * run the main-thread queue, which several cases depend on. State shared with a TThread is
 * declared before it, since the thread's destructor waits for the body.
 */
#include "platform/os/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"

namespace {

using namespace std::chrono;

TEST(TEvent, ManualResetStaysSetAutoResetReleasesOneWait)
{
    TEvent manual(true, false);
    EXPECT_EQ(manual.WaitFor(20), TWaitResult::wrTimeout);
    manual.SetEvent();
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled);
    manual.ResetEvent();
    EXPECT_FALSE(manual.IsSet());

    // Starts signalled: the first wait takes the signal and the second finds none.
    TEvent automatic(false, true);
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(automatic.WaitFor(10), TWaitResult::wrTimeout);
}

TEST(TEvent, ASetFromAnotherThreadWakesAnUnlimitedWait)
{
    TEvent ev;
    TThread setter([&](TThread&) {
        TThread::Sleep(30);
        ev.SetEvent();
    });
    // The set may come before or during this wait; the flag is kept, so both orders pass.
    EXPECT_EQ(ev.WaitFor(-1), TWaitResult::wrSignaled);
    EXPECT_TRUE(setter.WaitFor(5000));
}

TEST(TThread, TerminateSetsTheFlagAndRunsTheHookThenWaitJoins)
{
    TEvent wake;
    std::atomic<int> loops{0};
    TThread t([&](TThread& self) {
        while (!self.Terminated()) {
            ++loops;
            wake.WaitFor(-1);
        }
    }, false);
    // Installed before Start, because the body blocks on wake without limit and this hook is the
    // only thing that sets it.
    t.SetOnTerminateRequest([&] { wake.SetEvent(); });
    EXPECT_FALSE(t.Started());
    t.Start();
    EXPECT_FALSE(t.WaitFor(30));
    t.Terminate();
    EXPECT_TRUE(t.WaitFor(5000));
    EXPECT_TRUE(t.Finished());
    EXPECT_GE(loops.load(), 1);
}

TEST(TThread, AnExceptionEndsOnlyTheThreadAndIsKept)
{
    TThread t([](TThread&) { throw EInvalidOperation(QStringLiteral("worker failed")); });
    EXPECT_TRUE(t.WaitFor(5000));
    EXPECT_EQ(t.FatalMessage(), QStringLiteral("worker failed"));
}

TEST(TThread, WaitingOnTheMainThreadLetsTheWorkerSynchronize)
{
    ASSERT_TRUE(MainQueue::IsMainThread());
    int value = 0;
    // Synchronize blocks the worker until the main thread runs the procedure, so a wait that did
    // not pump would never see it finish.
    TThread t([&](TThread&) { MainQueue::Synchronize([&] { value = 7; }); });
    EXPECT_TRUE(t.WaitFor(5000));
    EXPECT_EQ(value, 7);
}

TEST(TThread, AWaitThatRunsAThrowingProcedureDoesNotRaise)
{
    QString caught;
    MainQueue::SetExceptionHandler([&](std::exception_ptr e) {
        try { std::rethrow_exception(e); } catch (const Exception& ex) { caught = ex.Message(); }
    });
    {
        // The worker can only finish once the main thread has run both of its procedures.
        TThread t([](TThread&) {
            MainQueue::Queue([] { throw EAbort(QStringLiteral("queued failure")); });
            MainQueue::Synchronize([] {});
        });
    }  // the destructor waits, pumping the queue
    EXPECT_EQ(MainQueue::PendingCount(), 0);
    // The handler writes to the local caught and must not outlive it.
    MainQueue::SetExceptionHandler(nullptr);
    EXPECT_EQ(caught, QStringLiteral("queued failure"));
}

TEST(TThread, DestroyingARunningThreadTerminatesAndJoinsIt)
{
    std::atomic<bool> ended{false};
    {
        TThread t([&](TThread& self) {
            // Nothing in the test calls Terminate, so the loop can end only through the
            // destructor.
            while (!self.Terminated())
                TThread::Sleep(1);
            ended = true;
        });
    }
    EXPECT_TRUE(ended);
}

TEST(TThread, SelfFreeingWorkersAreJoinedAtShutdown)
{
    std::atomic<int> done{0};
    for (int i = 0; i < 8; ++i)
        TThread::RunDetached([&] {
            TThread::Sleep(20);
            MainQueue::Queue([&] { ++done; });
        });
    EXPECT_TRUE(TThread::JoinDetachedWorkers(10000));
    EXPECT_EQ(TThread::DetachedWorkerCount(), 0);
    // The join stops pumping as soon as no body is live, so the last increments may still be
    // queued.
    MainQueue::CheckSynchronize(0);
    EXPECT_EQ(done.load(), 8);
}

TEST(TThread, AThrowingSelfFreeingWorkerDoesNotTakeTheProgramDown)
{
    TThread::RunDetached([] { throw std::runtime_error("lost"); });
    EXPECT_TRUE(TThread::JoinDetachedWorkers(5000));
}

TEST(TCriticalSection, TheSameThreadMayEnterAgainOthersWait)
{
    TCriticalSection cs;
    cs.Enter();
    // Entered twice, left once: the lock is still held when the other thread tries, and free only
    // after the second Leave.
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
    std::atomic<bool> otherGot{true};
    TThread other([&](TThread&) { otherGot = cs.TryEnter(); });
    other.WaitFor(5000);
    EXPECT_FALSE(otherGot);
    cs.Leave();
    std::lock_guard<TCriticalSection> lock(cs);
}

} // namespace
