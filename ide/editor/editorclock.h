// The clock the editor's timers and click counting run on: the caret blink, multi-click timing and
// the hover delay. Tests install a manual clock and step it by hand. (The UI layer is to get a
// replaceable clock of its own; the editor then moves onto it.)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class TEditorTimer {
 public:
  virtual ~TEditorTimer() = default;
  // (Re)starts the timer: the tick runs every AIntervalMs until Stop.
  virtual void Start(int AIntervalMs) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
};

class TEditorClock {
 public:
  virtual ~TEditorClock() = default;
  // Milliseconds on a monotonic clock.
  virtual uint64_t NowMs() const = 0;
  virtual std::unique_ptr<TEditorTimer> CreateTimer(std::function<void()> ATick) = 0;
};

// The clock in use (the system clock unless one was installed).
TEditorClock& EditorClock();
// Installs a clock (null: the system clock again); returns the previous one. Timers keep the clock
// they were made on.
TEditorClock* SetEditorClock(TEditorClock* AClock);

// A clock that moves only when told to: Advance runs every timer tick that falls due, in time order.
class TManualEditorClock : public TEditorClock {
 public:
  TManualEditorClock();
  ~TManualEditorClock() override;
  uint64_t NowMs() const override { return now_; }
  std::unique_ptr<TEditorTimer> CreateTimer(std::function<void()> ATick) override;
  void Advance(uint64_t AMs);

 private:
  class Timer;
  friend class Timer;
  uint64_t now_ = 1'000'000;
  std::vector<Timer*> timers_;
};
