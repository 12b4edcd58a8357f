#pragma once
// The main-thread queue: work handed from any thread to the UI (main) thread.
//
// Procedures run in FIFO order on the main thread. The queue is drained by the Qt event loop
// (a posted event on the main thread's QCoreApplication) and by CheckSynchronize, so it also works
// with no QCoreApplication at all (headless tests): then only CheckSynchronize drains it.
//
// The main thread is the thread that owns the QCoreApplication, or, when there is none, the thread
// that started the program (SetMainThread can fix it explicitly). Work queued before the
// application object exists is drained once its event loop runs.

#include <exception>
#include <functional>
#include <memory>

namespace MainQueue {

using Proc = std::function<void()>;

void Queue(Proc proc, const void* source = nullptr);       // any thread; on the UI thread it runs at once
void ForceQueue(Proc proc, const void* source = nullptr);  // always queued, even on the UI thread
void Synchronize(Proc proc);                               // the calling worker waits until it ran; on the UI thread it runs at once
bool CheckSynchronize(int timeoutMs = 0);                  // UI thread: runs queued procs only (never user input), up to timeoutMs waiting for work; true when any ran
void RemoveQueuedEvents(const void* source);
bool IsMainThread();

// A blocking wait on the main thread: runs queued procedures (never user input) in slices of up to
// sliceMs until done() holds or timeoutMs pass (< 0: without limit), then once more without
// waiting. Returns done(). Off the main thread it only waits.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs, int sliceMs = 50);

// Makes the calling thread the main thread (for programs and tests without a QCoreApplication).
void SetMainThread();
// Number of procedures waiting (for diagnostics and tests).
int PendingCount();

// Called when a procedure run by the Qt event loop raises: exceptions never cross the event loop.
// The default handler writes the message with qWarning. Pass an empty function to restore it.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
void SetExceptionHandler(ExceptionHandler handler);
// Hands an exception to that handler (for waits that pump the queue but must not raise).
void HandleException(std::exception_ptr e);

// Queue a closure that runs only while `target` is still alive: the queue keeps a weak reference,
// and a closure whose target is gone by the time it runs does nothing. The target pointer is also
// used as the source for RemoveQueuedEvents.
template <typename T>
void QueueGuarded(const std::shared_ptr<T>& target, std::function<void(T&)> proc, bool force = false)
{
    std::weak_ptr<T> weak = target;
    Proc p = [weak, proc = std::move(proc)]() {
        if (auto strong = weak.lock())
            proc(*strong);
    };
    if (force)
        ForceQueue(std::move(p), target.get());
    else
        Queue(std::move(p), target.get());
}

} // namespace MainQueue

// A weak guard for objects that are not owned by shared_ptr: the object holds a TWeakGuard member
// and closures capture its Token(); when the object dies the token expires and the closure is a no-op.
class TWeakGuard {
public:
    TWeakGuard() : alive_(std::make_shared<char>(0)) {}
    TWeakGuard(const TWeakGuard&) : alive_(std::make_shared<char>(0)) {}
    TWeakGuard& operator=(const TWeakGuard&) { return *this; }
    ~TWeakGuard() = default;

    std::weak_ptr<void> Token() const { return alive_; }
    // Wraps proc so it runs only while the guarded object is alive.
    MainQueue::Proc Guard(MainQueue::Proc proc) const
    {
        std::weak_ptr<void> weak = alive_;
        return [weak, proc = std::move(proc)]() {
            if (!weak.expired())
                proc();
        };
    }
    // Invalidate every closure handed out so far (e.g. at the start of a destructor).
    void Reset() { alive_ = std::make_shared<char>(0); }

private:
    std::shared_ptr<void> alive_;
};
