/*
 * Runs script routines after a delay without blocking the caller. Schedule files each call under
 * its due time, a worker thread sleeps until the earliest one is due, and the routine itself is
 * started from the main queue. FMutex guards the pending map and the stop flag.
 */
#include "scriptapi/routines/delayed_calls.h"

#include "platform/os/mainqueue.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct TDelayedCall {
  QString Routine;
  // The routine-call hook's installation when the call was made.
  quint64 Generation = 0;
};

class TDelayedCalls {
public:
  ~TDelayedCalls() { Stop(); }

  void Schedule(int delayMs, TDelayedCall call) {
    std::unique_lock lock(FMutex);
    FPending.emplace(Clock::now() + std::chrono::milliseconds(delayMs), std::move(call));
    if (!FThread.joinable()) {
      FStopping = false;
      FThread = std::thread([this] { Run(); });
    }
    // The thread may be waiting for a later call. If it sleeps towards 5000 ms and a call due in
    // 100 ms arrives, waking it makes the loop pick the new first entry.
    FWake.notify_one();
  }

  int Pending() {
    std::lock_guard lock(FMutex);
    return int(FPending.size());
  }

  void Stop() {
    {
      std::lock_guard lock(FMutex);
      FStopping = true;
      FPending.clear();
    }
    FWake.notify_one();
    // Joined outside the lock, because Run must take FMutex again to leave its wait; holding it
    // here would deadlock.
    if (FThread.joinable()) FThread.join();
  }

private:
  void Run() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
      if (FPending.empty()) {
        FWake.wait(lock);
        continue;
      }
      auto first = FPending.begin();
      // Checked again after each wait, since a wake-up may be early or caused by a new entry.
      if (Clock::now() < first->first) {
        FWake.wait_until(lock, first->first);
        continue;
      }
      TDelayedCall call = std::move(first->second);
      FPending.erase(first);
      MainQueue::ForceQueue([call] {
        if (!GCallRoutineHook.Assigned() || GCallRoutineHook.Generation() != call.Generation) return;
        GCallRoutineHook.Invoke(call.Routine);
      });
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  // Equal due times keep the order the calls were made in.
  std::multimap<Clock::time_point, TDelayedCall> FPending;
  std::thread FThread;
  bool FStopping = false;
};

TDelayedCalls& Calls() {
  // Its destructor joins the thread at program end; destroying a joinable std::thread would
  // terminate the program.
  static TDelayedCalls calls;
  return calls;
}

} // namespace

void QvScheduleDelayedCall(int delayMs, const QString& routine) {
  Calls().Schedule(delayMs < 0 ? 0 : delayMs, TDelayedCall{routine, GCallRoutineHook.Generation()});
}

int QvPendingDelayedCalls() { return Calls().Pending(); }

void QvStopDelayedCalls() { Calls().Stop(); }
