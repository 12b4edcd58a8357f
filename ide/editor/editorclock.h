// The editor's timers and click timing: the caret blink, multi-click timing and the hover delay run
// on the UI clock, so tests step them by hand with a manual UI clock (TUIClockScope). Frames come
// 60 times a second: a timer fires on the first frame at or after its interval, half a frame early
// counting.
#pragma once

#include "platform/ui/timer.h"

#include <cstdint>
#include <functional>

class TEditorTimer : public TTimer {
 public:
  explicit TEditorTimer(std::function<void()> ATick);
  // (Re)starts the timer: the tick runs every AIntervalMs until Stop.
  void Start(int AIntervalMs);
  void Stop() { SetEnabled(false); }
  bool Active() const { return Enabled(); }

 protected:
  void DoOnTimer() override;

 private:
  std::function<void()> tick_;
};

// Milliseconds on the UI clock.
uint64_t EditorNowMs();
