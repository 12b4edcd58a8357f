/*
 * Implements the event, the thread object and the self-freeing workers on top of the standard
 * library. Start launches Run, which calls the body, keeps what escaped it and then marks the
 * thread finished under the mutex that waiters check. Waits for threads and for workers both go
 * through WaitPumping, which on the main thread runs the queue between short waits. Workers share
 * one registry, where a finished one stays until a later call joins it.
 */
#include "platform/os/threads.h"

#include <QtGlobal>

#include <chrono>
#include <list>

#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"

using Clock = std::chrono::steady_clock;

// ---- TEvent -------------------------------------------------------------------------------------

void TEvent::SetEvent()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signaled_ = true;
    }
    // With auto reset one waiter can take the signal, so one is woken; a set made while nobody
    // waits is kept in signaled_ for the next WaitFor.
    if (manualReset_)
        cv_.notify_all();
    else
        cv_.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    signaled_ = false;
}

bool TEvent::IsSet() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return signaled_;
}

TWaitResult TEvent::WaitFor(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [&] { return signaled_; };
    if (timeoutMs < 0)
        cv_.wait(lock, ready);
    else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return TWaitResult::wrTimeout;
    // Still under the lock, so two waiters cannot both take one automatic signal.
    if (!manualReset_)
        signaled_ = false;
    return TWaitResult::wrSignaled;
}

// ---- TThread ------------------------------------------------------------------------------------

namespace {
// Set by Run alone, so it is null on the main thread and in self-freeing workers.
thread_local TThread* t_current = nullptr;

// Waits on `done` (polled under the caller's condition) while pumping the main queue on the main thread.
template <typename Pred>
bool WaitPumping(std::mutex& m, std::condition_variable& cv, Pred done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const bool pump = MainQueue::IsMainThread();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m);
            if (done())
                return true;
            // Short slices on the main thread limit how long queued work is held up: with 12 ms
            // allowed and no wake-up, the waits are about 5, 5 and 2 ms.
            int slice = pump ? 5 : 100;
            if (timeoutMs >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0)
                    return false;
                if (left < slice)
                    slice = int(left);
            }
            if (cv.wait_for(lock, std::chrono::milliseconds(slice), done))
                return true;
        }
        // Runs after the lock is released, since a queued procedure may need the same mutex, for
        // example to start a worker.
        if (pump) {
            // A wait (also one in a destructor) never raises what a queued procedure raised.
            try {
                MainQueue::CheckSynchronize(0);
            } catch (...) {
                MainQueue::HandleException(std::current_exception());
            }
        }
    }
}
} // namespace

TThread::TThread(Body body, bool start) : body_(std::move(body))
{
    if (start)
        Start();
}

TThread::~TThread()
{
    // This runs the terminate hook even when the body has already returned, so whatever the hook
    // uses must outlive the thread object.
    if (started_.load() && !IsCurrentThread())
        TerminateAndWait();
    if (thread_.joinable()) {
        if (IsCurrentThread())
            thread_.detach();  // destroyed by its own body: nothing else can join it
        else
            thread_.join();
    }
}

void TThread::Start()
{
    if (started_.exchange(true))
        return;
    thread_ = std::thread([this] { Run(); });
}

void TThread::Run()
{
    t_current = this;
    try {
        if (body_)
            body_(*this);
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        fatal_ = std::current_exception();
    }
    t_current = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored under the mutex so that a waiter cannot test the flag, miss the notification and
        // then sleep; fatal_ is already in place by then.
        finished_.store(true);
    }
    cv_.notify_all();
}

void TThread::Terminate()
{
    // The flag goes first: a body woken by the hook must find Terminated() true, or it could block
    // again.
    terminated_.store(true);
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied out and called unlocked, so that the hook may use this object's locking methods.
        hook = onTerminate_;
    }
    if (hook)
        hook();
}

bool TThread::WaitFor(int timeoutMs)
{
    if (!started_.load())
        return true;
    if (IsCurrentThread())
        return false;
    if (!WaitPumping(mutex_, cv_, [this] { return finished_.load(); }, timeoutMs))
        return false;
    // Joining also makes sure Run has finished with cv_ before the caller destroys the object.
    if (thread_.joinable())
        thread_.join();
    return true;
}

void TThread::TerminateAndWait()
{
    Terminate();
    WaitFor(-1);
}

void TThread::SetOnTerminateRequest(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    onTerminate_ = std::move(hook);
}

std::exception_ptr TThread::FatalException() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fatal_;
}

QString TThread::FatalMessage() const
{
    return ExceptionMessage(FatalException());
}

void TThread::Queue(std::function<void()> proc) const
{
    MainQueue::Queue(std::move(proc), this);
}

void TThread::ForceQueue(std::function<void()> proc) const
{
    MainQueue::ForceQueue(std::move(proc), this);
}

void TThread::Synchronize(std::function<void()> proc) const
{
    MainQueue::Synchronize(std::move(proc));
}

bool TThread::IsCurrentThread() const
{
    return t_current == this;
}

TThread* TThread::Current()
{
    return t_current;
}

void TThread::Sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---- self-freeing workers -----------------------------------------------------------------------

namespace {

struct Workers {
    std::mutex mutex;
    std::condition_variable cv;
    std::list<std::thread> running;            // every worker not yet joined
    std::list<std::thread::id> finished;        // workers whose body has returned
    int live = 0;                               // bodies not yet returned

    // Joins the threads whose bodies have returned. Called with the lock held.
    void ReapLocked()
    {
        // A worker adds its id during its last use of the lock, so joining it with the lock held
        // cannot deadlock.
        for (auto id : finished) {
            for (auto it = running.begin(); it != running.end(); ++it) {
                if (it->get_id() == id) {
                    it->join();  // the body has returned; the join only waits for the thread's exit
                    running.erase(it);
                    break;
                }
            }
        }
        finished.clear();
    }
};

Workers& W()
{
    // Never freed, so it is still there for workers and for the joiner during program exit.
    static Workers* w = new Workers();
    return *w;
}

// Joins whatever is left at program exit, so no worker outlives the program.
struct ExitJoiner {
    ~ExitJoiner() { TThread::JoinDetachedWorkers(-1); }
} g_exitJoiner;

} // namespace

void TThread::RunDetached(std::function<void()> body)
{
    Workers& w = W();
    // Held until the thread is in running; otherwise a quick body could report its id before there
    // is an entry to join.
    std::lock_guard<std::mutex> lock(w.mutex);
    w.ReapLocked();
    ++w.live;
    w.running.emplace_back([body = std::move(body)]() mutable {
        // An exception leaving a std::thread function ends the whole program, so each is caught
        // and logged here.
        try {
            if (body)
                body();
        } catch (const Exception& ex) {
            qWarning("Worker thread ended by %s: %s", qPrintable(ex.ClassName()), qPrintable(ex.Message()));
        } catch (const std::exception& ex) {
            qWarning("Worker thread ended by exception: %s", ex.what());
        } catch (...) {
            qWarning("Worker thread ended by an unknown exception");
        }
        body = nullptr;  // captured state dies on the worker, before it is counted as finished
        Workers& ww = W();
        {
            std::lock_guard<std::mutex> l(ww.mutex);
            --ww.live;
            ww.finished.push_back(std::this_thread::get_id());
        }
        ww.cv.notify_all();
    });
}

bool TThread::JoinDetachedWorkers(int timeoutMs)
{
    Workers& w = W();
    const bool ok = WaitPumping(w.mutex, w.cv, [&] { return w.live == 0; }, timeoutMs);
    std::lock_guard<std::mutex> lock(w.mutex);
    w.ReapLocked();
    // A worker started after the wait succeeded may still be in running, which makes the answer
    // false.
    return ok && w.running.empty();
}

int TThread::DetachedWorkerCount()
{
    std::lock_guard<std::mutex> lock(W().mutex);
    return W().live;
}
