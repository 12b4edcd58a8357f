/*
 * Keeps the process-wide clock behind a mutex and implements the system and manual clocks.
 * Current() returns a shared_ptr copy taken under the lock, so a caller's clock stays alive even
 * if Install() swaps it a moment later.
 */
#include "runtime/cloud/runtime_clock.h"

#include <chrono>

namespace {

std::mutex& ClockLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<TQvRuntimeClock>& Installed() {
  static std::shared_ptr<TQvRuntimeClock> clock = std::make_shared<TQvSystemClock>();
  return clock;
}

}  // namespace

std::shared_ptr<TQvRuntimeClock> TQvRuntimeClock::Current() {
  std::lock_guard<std::mutex> guard(ClockLock());
  return Installed();
}

void TQvRuntimeClock::Install(std::shared_ptr<TQvRuntimeClock> clock) {
  std::lock_guard<std::mutex> guard(ClockLock());
  // Null becomes a new system clock, so Installed() never holds null and NowMs() can dereference
  // Current() unchecked.
  Installed() = clock ? std::move(clock) : std::make_shared<TQvSystemClock>();
}

qint64 TQvSystemClock::MonotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime TQvSystemClock::LocalNow() const { return QDateTime::currentDateTime(); }

TQvManualClock::TQvManualClock(qint64 startMs, QDateTime startLocal)
    : FMs(startMs), FStartMs(startMs), FStartLocal(std::move(startLocal)) {}

qint64 TQvManualClock::MonotonicMs() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FMs;
}

QDateTime TQvManualClock::LocalNow() const {
  std::lock_guard<std::mutex> guard(FLock);
  // Derived from the same counter as MonotonicMs, so both readings move together.
  return FStartLocal.addMSecs(FMs - FStartMs);
}

void TQvManualClock::Advance(qint64 ms) {
  std::lock_guard<std::mutex> guard(FLock);
  // Zero and negative steps are dropped to keep the clock monotonic.
  if (ms > 0)
    FMs += ms;
}
