/*
 * Moves a time value between 0 and Duration on clock frames and reports it, eased, through
 * OnProcess. Start subscribes to the clock, Frame advances the time and decides at either end
 * whether to turn, wrap or finish, and Finish or Stop unsubscribes and calls OnFinish. Handlers
 * may stop, restart or delete the timeline, so state is settled before they are called and checked
 * again after.
 */
#include "platform/ui/graphics/timeline.h"

#include "platform/ui/graphics/uiclock.h"

#include <algorithm>

namespace {
constexpr double kImmediate = 0.001;  // durations below this run at once
}

// Callers further up the stack hold a copy of this flag and read it after a handler returns, when
// the members may be gone.
TAnimationTimeline::~TAnimationTimeline() {
  *FAlive = false;
  Detach();
}

double TAnimationTimeline::NormalizedTime() const {
  if (Duration < kImmediate) return FBackwards ? 0 : 1;
  return std::clamp(FTime / Duration, 0.0, 1.0);
}

void TAnimationTimeline::Process() {
  if (OnProcess) OnProcess(InterpolateValue(NormalizedTime(), Interpolation, AnimationType));
}

void TAnimationTimeline::Detach() {
  if (FSubscription) TUIClock::Unsubscribe(FSubscription);
  FSubscription = 0;
}

void TAnimationTimeline::Finish() {
  FRunning = false;
  Detach();
  if (OnFinish) OnFinish();
}

void TAnimationTimeline::Start() {
  if (FRunning) Detach();
  FBackwards = Inverse;
  FReversed = false;
  FDelayLeft = 0;
  // Too short to divide by: the end is reported inside Start, without a subscription and without
  // waiting for Delay.
  if (Duration < kImmediate) {
    FRunning = true;
    FTime = Inverse ? 0 : Duration;
    auto alive = FAlive;
    Process();
    if (*alive && FRunning) Finish();
    return;
  }
  FRunning = true;
  FTime = Inverse ? Duration : 0;
  FDelayLeft = std::max(0.0, Delay);
  FLast = TUIClock::Current().Now();
  FSubscription = TUIClock::Subscribe([this](double now) { Frame(now); });
  if (FDelayLeft <= 0) Process();
}

void TAnimationTimeline::Frame(double now) {
  const double dt = std::max(0.0, now - FLast);
  // Updated even while paused, so that the paused time is not added on resuming.
  FLast = now;
  if (!FRunning || FPause) return;
  if (FDelayLeft > 0) {
    FDelayLeft -= dt;
    // The frame that ends the delay reports the start value and adds nothing to the run; any
    // surplus of that frame is dropped.
    if (FDelayLeft <= 1e-9) {
      FDelayLeft = 0;
      FLast = now;
      Process();
    }
    return;
  }
  FTime += FBackwards ? -dt : dt;
  const double eps = 1e-9;
  if (!FBackwards && FTime >= Duration - eps) {
    FTime = Duration;
    // With Duration 1 and no Loop, the time turns at 1 and sets FReversed, so on reaching 0 it
    // stops.
    if (AutoReverse && (Loop || !FReversed)) {
      FReversed = true;
      FBackwards = true;
    } else if (Loop) {
      FTime = 0;
    } else {
      FRunning = false;
    }
  } else if (FBackwards && FTime <= eps) {
    FTime = 0;
    if (AutoReverse && (Loop || !FReversed)) {
      FReversed = true;
      FBackwards = false;
    } else if (Loop) {
      FTime = Duration;
    } else {
      FRunning = false;
    }
  }
  auto alive = FAlive;
  const int subscription = FSubscription;
  Process();
  // The handler may have stopped, restarted or destroyed the timeline.
  if (!*alive || FSubscription != subscription) return;
  if (!FRunning) Finish();
}

void TAnimationTimeline::Stop() {
  if (!FRunning) return;
  Detach();
  // The end of the whole run: where an auto-reversed run comes back to.
  const bool endsAtStart = AutoReverse ? !Inverse : Inverse;
  FBackwards = endsAtStart;
  FTime = endsAtStart ? 0 : Duration;
  FDelayLeft = 0;
  FRunning = false;  // a handler that stops again while hearing the end does nothing
  auto alive = FAlive;
  Process();
  // If the handler has started a new run, FRunning is true again and OnFinish is left to that run.
  if (*alive && !FRunning && OnFinish) OnFinish();
}

void TAnimationTimeline::StopAtCurrent() {
  if (!FRunning) return;
  FDelayLeft = 0;
  Finish();
}
