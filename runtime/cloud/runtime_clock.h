// The runtime's clock: monotonic milliseconds for deadlines and checks, and the local date-time.
//
// Everything in the cloud runtime that measures time (the session check, wait deadlines, crash
// report dedupe and their "occurredAt") reads this clock, so tests can swap in a manual one and
// move it forward. The installed clock is process-wide; swapping it is thread-safe.
#pragma once

#include <QDateTime>

#include <memory>
#include <mutex>

class TQvRuntimeClock {
public:
  virtual ~TQvRuntimeClock() = default;
  // Milliseconds since an arbitrary fixed point; never goes backwards.
  virtual qint64 MonotonicMs() const = 0;
  // Local date and time now.
  virtual QDateTime LocalNow() const = 0;

  // The installed clock (the system clock unless a test set another).
  static std::shared_ptr<TQvRuntimeClock> Current();
  // Installs a clock; nullptr restores the system clock.
  static void Install(std::shared_ptr<TQvRuntimeClock> clock);
  // Short forms of Current()->...
  static qint64 NowMs() { return Current()->MonotonicMs(); }
  static QDateTime Now() { return Current()->LocalNow(); }
};

// The system clock: steady_clock and QDateTime::currentDateTime.
class TQvSystemClock final : public TQvRuntimeClock {
public:
  qint64 MonotonicMs() const override;
  QDateTime LocalNow() const override;
};

// A clock that only moves when told; thread-safe.
class TQvManualClock final : public TQvRuntimeClock {
public:
  explicit TQvManualClock(qint64 startMs = 1000000,
                          QDateTime startLocal = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)));
  qint64 MonotonicMs() const override;
  QDateTime LocalNow() const override;
  void Advance(qint64 ms);

private:
  mutable std::mutex FLock;
  qint64 FMs;
  qint64 FStartMs;
  QDateTime FStartLocal;
};

// Installs a clock for the lifetime of the object, then restores the previous one (tests).
class TQvClockScope {
public:
  explicit TQvClockScope(std::shared_ptr<TQvRuntimeClock> clock)
      : FPrevious(TQvRuntimeClock::Current()) { TQvRuntimeClock::Install(std::move(clock)); }
  ~TQvClockScope() { TQvRuntimeClock::Install(FPrevious); }
  TQvClockScope(const TQvClockScope&) = delete;
  TQvClockScope& operator=(const TQvClockScope&) = delete;

private:
  std::shared_ptr<TQvRuntimeClock> FPrevious;
};
