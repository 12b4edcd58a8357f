#pragma once
// Threads and synchronisation primitives.
//
// TThread runs a body on its own thread with a terminate flag and a wait. Self-freeing workers
// (RunDetached) are tracked so that an orderly shutdown joins them (JoinDetachedWorkers, and at the
// latest at program exit). A wait on the main thread keeps the main-thread queue running, so a
// worker blocked in MainQueue::Synchronize can finish.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A recursive lock (the same thread may enter it again).
class TCriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    bool TryEnter() { return mutex_.try_lock(); }
    // BasicLockable, for std::lock_guard / std::unique_lock.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_mutex mutex_;
};

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError };

// An event object: manual reset (stays signalled until ResetEvent) or auto reset (one waiter
// consumes the signal).
class TEvent {
public:
    explicit TEvent(bool manualReset = true, bool initialState = false)
        : manualReset_(manualReset), signaled_(initialState) {}
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // timeoutMs < 0 waits without limit.
    TWaitResult WaitFor(int timeoutMs = -1);

private:
    const bool manualReset_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signaled_;
};

class TThread {
public:
    using Body = std::function<void(TThread&)>;

    // Creates a thread for body; with start it runs at once, else call Start().
    explicit TThread(Body body, bool start = true);
    // Terminates and waits for the thread (never from the thread itself).
    ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    void Start();
    // Sets the terminate flag and runs the terminate hooks (e.g. to wake a blocking wait).
    void Terminate();
    bool Terminated() const { return terminated_.load(); }
    bool Started() const { return started_.load(); }
    bool Finished() const { return finished_.load(); }
    // Waits for the body to return; timeoutMs < 0 waits without limit. On the main thread the
    // main-thread queue keeps running during the wait (what a queued procedure raises goes to
    // MainQueue::HandleException). True when the thread has finished.
    bool WaitFor(int timeoutMs = -1);
    // Terminate, then WaitFor without limit.
    void TerminateAndWait();
    // Called by Terminate (on the terminating thread), e.g. to cancel a pending read.
    void SetOnTerminateRequest(std::function<void()> hook);
    // An exception that escaped the body (rethrown by nobody; available for inspection).
    std::exception_ptr FatalException() const;
    QString FatalMessage() const;

    // Hands work to the main thread with this thread as its source, so that
    // MainQueue::RemoveQueuedEvents(thread) drops what it queued and has not run yet.
    void Queue(std::function<void()> proc) const;
    void ForceQueue(std::function<void()> proc) const;
    void Synchronize(std::function<void()> proc) const;

    bool IsCurrentThread() const;
    // The TThread running the calling code, or nullptr.
    static TThread* Current();

    // Starts a self-freeing worker. Shutdown joins every worker still running.
    static void RunDetached(std::function<void()> body);
    // Joins every self-freeing worker (pumping the main-thread queue when called on the main
    // thread). Returns false when some were still running after timeoutMs (< 0: no limit).
    static bool JoinDetachedWorkers(int timeoutMs = -1);
    static int DetachedWorkerCount();

    // Sleeps the calling thread.
    static void Sleep(int ms);

private:
    void Run();

    Body body_;
    std::thread thread_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::function<void()> onTerminate_;
    std::exception_ptr fatal_;
};
