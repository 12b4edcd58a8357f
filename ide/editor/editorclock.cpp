/*
 * Wraps a callback in a restartable timer and reads the UI clock in milliseconds.
 */
#include "ide/editor/editorclock.h"

#include "platform/ui/graphics/uiclock.h"

#include <algorithm>
#include <cmath>

TEditorTimer::TEditorTimer(std::function<void()> ATick) : TTimer(nullptr), tick_(std::move(ATick)) {
  SetEnabled(false);
}

void TEditorTimer::Start(int AIntervalMs) {
  SetEnabled(false);
  // A negative interval would wrap to a huge unsigned value.
  SetInterval(quint32(std::max(AIntervalMs, 1)));
  SetEnabled(true);
}

void TEditorTimer::DoOnTimer() {
  if (tick_) tick_();
}

uint64_t EditorNowMs() { return uint64_t(std::llround(TUIClock::Current().Now() * 1000.0)); }
