/*
 * Keeps one locked list of numbered procedures and drains it in bounded batches. Enqueue appends
 * an entry, wakes any thread sleeping in CheckSynchronize and posts at most one drain event to Qt.
 * Both drains note the last number handed out and pass it to RunUpTo, so work that a procedure
 * queues waits for a later batch. Procedures and handlers run with the mutex released and may
 * therefore call back into the queue. Exceptions reach the caller of CheckSynchronize, but go to
 * the handler when the event loop drains.
 */
#include "platform/os/mainqueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/rtl/exceptions.h"

namespace MainQueue {
namespace {

struct Entry {
    // Assigned under the mutex as the entry is appended, so the list is in ascending order and
    // checking the front is enough to end a batch.
    quint64 seq;
    Proc proc;
    const void* source;
};

// Process-wide state; never destroyed, so workers that queue during static destruction are safe.
struct State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Entry> entries;
    quint64 nextSeq = 1;
    // Consulted only while no QCoreApplication exists; after that the application's thread
    // decides.
    std::thread::id mainThread;
    bool mainThreadFixed = false;
    // True while a drain event is posted and has not started, so a burst of entries costs one
    // event.
    std::atomic<bool> wakePosted{false};
    ExceptionHandler handler;
};

State& S()
{
    static State* state = new State();
    return *state;
}

// The thread that runs static initialisation is the main thread unless told otherwise.
[[maybe_unused]] const bool g_initialised = [] {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Static initialisation elsewhere may already have called SetMainThread; its choice must
    // survive.
    if (!s.mainThreadFixed)
        s.mainThread = std::this_thread::get_id();
    return true;
}();

void DefaultHandler(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const Exception& ex) {
        qWarning("Unhandled exception in queued procedure: %s: %s", qPrintable(ex.ClassName()), qPrintable(ex.Message()));
    } catch (const std::exception& ex) {
        qWarning("Unhandled exception in queued procedure: %s", ex.what());
    } catch (...) {
        qWarning("Unhandled exception in queued procedure");
    }
}

} // namespace

void HandleException(std::exception_ptr e)
{
    // The handler is copied out so that it runs unlocked; it may queue work or replace itself
    // without deadlock.
    ExceptionHandler h;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        h = S().handler;
    }
    if (h)
        h(e);
    else
        DefaultHandler(e);
}

namespace {

// Runs queued entries whose sequence is at most `upTo`, front first. Returns whether any ran.
// An exception leaves the remaining entries queued and propagates.
bool RunUpTo(quint64 upTo)
{
    State& s = S();
    bool ran = false;
    for (;;) {
        Entry e;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            if (s.entries.empty() || s.entries.front().seq > upTo)
                break;
            // Taken off the list before it runs: a procedure that throws is not run again, and a
            // nested drain continues with the next entry.
            e = std::move(s.entries.front());
            s.entries.pop_front();
        }
        ran = true;
        if (e.proc)
            e.proc();
    }
    return ran;
}

quint64 LastSeq()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().nextSeq - 1;
}

// Drain step posted to the Qt event loop.
void DrainFromEventLoop()
{
    // Cleared before the last number is read. An entry added after that read then posts its own
    // event; clearing the flag later could leave such an entry with no wake-up.
    S().wakePosted.store(false);
    const quint64 upTo = LastSeq();
    for (;;) {
        try {
            RunUpTo(upTo);
            return;
        } catch (...) {
            // The loop then resumes with the entries behind the one that threw, still up to the
            // same number.
            HandleException(std::current_exception());
        }
    }
}

void WakeEventLoop()
{
    QCoreApplication* app = QCoreApplication::instance();
    // The flag stays clear here, so the start-up hook can still post the first event.
    if (!app)
        return;
    if (S().wakePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(app, [] { DrainFromEventLoop(); }, Qt::QueuedConnection);
}

void Enqueue(Proc proc, const void* source)
{
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.entries.push_back(Entry{s.nextSeq++, std::move(proc), source});
    }
    s.cv.notify_all();
    WakeEventLoop();
}

// Work queued before the application object existed is drained once its event loop runs.
void WakeAtApplicationStart()
{
    bool pending;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        pending = !S().entries.empty();
    }
    if (pending)
        WakeEventLoop();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WakeAtApplicationStart)

bool IsMainThread()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.mainThread == std::this_thread::get_id();
}

void SetMainThread()
{
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mainThread = std::this_thread::get_id();
    s.mainThreadFixed = true;
}

void Queue(Proc proc, const void* source)
{
    // An empty procedure is dropped here, as calling it would throw.
    if (!proc)
        return;
    // On the main thread the procedure runs ahead of entries already waiting; ForceQueue keeps the
    // order.
    if (IsMainThread()) {
        proc();
        return;
    }
    Enqueue(std::move(proc), source);
}

void ForceQueue(Proc proc, const void* source)
{
    if (!proc)
        return;
    Enqueue(std::move(proc), source);
}

void Synchronize(Proc proc)
{
    if (!proc)
        return;
    if (IsMainThread()) {
        proc();
        return;
    }
    struct Wait {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr error;
    };
    // Shared by both threads: the worker can wake and return before notify_all is reached, and the
    // closure's reference keeps the condition variable alive until then.
    auto wait = std::make_shared<Wait>();
    // Queued without a source, so RemoveQueuedEvents cannot discard it and leave the worker
    // waiting forever.
    Enqueue([wait, proc = std::move(proc)]() {
        try {
            proc();
        } catch (...) {
            // Stored before done is set under the lock, so the worker sees it once it sees done,
            // and rethrows it on its own thread.
            wait->error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(wait->m);
            wait->done = true;
        }
        wait->cv.notify_all();
    }, nullptr);
    std::unique_lock<std::mutex> lock(wait->m);
    wait->cv.wait(lock, [&] { return wait->done; });
    if (wait->error)
        std::rethrow_exception(wait->error);
}

bool CheckSynchronize(int timeoutMs)
{
    if (!IsMainThread())
        return false;
    State& s = S();
    quint64 upTo;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        // The wait ends as soon as work arrives, not after the full time-out.
        if (s.entries.empty() && timeoutMs > 0)
            s.cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !s.entries.empty(); });
        if (s.entries.empty())
            return false;
        upTo = s.nextSeq - 1;
    }
    return RunUpTo(upTo);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs, int sliceMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const bool main = IsMainThread();
    if (sliceMs < 1)
        sliceMs = 1;
    while (!done()) {
        int slice = sliceMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            // The last slice is shortened to fit: a 120 ms limit with 50 ms slices waits 50, 50
            // and 20 ms when no work arrives.
            if (left < slice)
                slice = int(left);
        }
        if (main)
            CheckSynchronize(slice);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(slice, 5)));
    }
    // Work that arrived as time ran out still gets its turn, so a wait that reached its limit can
    // return true.
    if (main)
        CheckSynchronize(0);
    return done();
}

void RemoveQueuedEvents(const void* source)
{
    // Null marks entries without a source, and those must not be removed as a group.
    if (!source)
        return;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        // Only waiting entries can be removed; one already taken off by RunUpTo still runs to its
        // end.
        if (it->source == source)
            it = s.entries.erase(it);
        else
            ++it;
    }
}

int PendingCount()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return int(S().entries.size());
}

void SetExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().handler = std::move(handler);
}

} // namespace MainQueue
