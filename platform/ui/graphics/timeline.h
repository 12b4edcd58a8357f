// The timing of an animation, without what it animates: it runs on the UI clock's frames and
// reports the eased progress (0 at the start value, 1 at the stop value) each frame.
//
//   Start: after Delay seconds the progress goes from 0 to 1 in Duration seconds (1 to 0 when
//   Inverse); AutoReverse runs it back once (each loop when Loop); Loop repeats until Stop.
//   A Duration of 0 reports the end at once and finishes. Stop jumps to the end and finishes;
//   StopAtCurrent finishes where it is. Pause holds the time while set.
#pragma once

#include "platform/ui/graphics/interpolation.h"

#include <functional>

class TAnimationTimeline {
public:
  TAnimationTimeline() = default;
  ~TAnimationTimeline();
  TAnimationTimeline(const TAnimationTimeline&) = delete;
  TAnimationTimeline& operator=(const TAnimationTimeline&) = delete;

  double Duration = 0.2;
  double Delay = 0;
  bool Loop = false;
  bool AutoReverse = false;
  bool Inverse = false;
  TAnimationType AnimationType = TAnimationType::In;
  TInterpolationType Interpolation = TInterpolationType::Linear;

  // The eased progress, each frame and at the start (unless delayed) and the end.
  std::function<void(double progress)> OnProcess;
  std::function<void()> OnFinish;

  void Start();
  void Stop();
  void StopAtCurrent();
  bool Running() const { return FRunning; }
  bool Pause() const { return FPause; }
  void SetPause(bool p) { FPause = p; }
  // Seconds into the current run (0 .. Duration) and the linear progress.
  double CurrentTime() const { return FTime; }
  double NormalizedTime() const;
  // True while the delay has not passed yet.
  bool Delaying() const { return FDelayLeft > 0; }

private:
  void Frame(double now);
  void Process();
  void Finish();
  void Detach();

  bool FRunning = false;
  bool FPause = false;
  bool FBackwards = false;  // the direction of the current run
  bool FReversed = false;   // AutoReverse has turned once (without Loop)
  double FTime = 0;
  double FDelayLeft = 0;
  double FLast = 0;
  int FSubscription = 0;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
