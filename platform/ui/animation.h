// Animations: children of the object they move, changing one of its properties by a path
// ("Position.X", "Fill.Color", "Fill.Bitmap.Bitmap") on the UI clock's frames. Duration and
// Delay are in seconds; Loop repeats, AutoReverse runs back every other time, Inverse runs
// from the stop value. Trigger ("IsMouseOver=true;IsVisible=true") starts the animation when
// its parent's named state changes and all conditions hold; TriggerInverse runs it back.
// Duration 0 sets the stop value at once. A path that names no property raises
// EPropertyError naming it.
#pragma once

#include "platform/ui/fmxobject.h"
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/interpolation.h"

#include <memory>

class TPropertyInfo;

class TAnimation : public TFmxObject {
  QV_OBJECT(TAnimation)
  explicit TAnimation(TComponent* AOwner = nullptr);
  ~TAnimation() override;

  float Duration() const { return FDuration; }
  void SetDuration(float v) { FDuration = std::max(0.0f, v); }
  float Delay() const { return FDelay; }
  void SetDelay(float v) { FDelay = std::max(0.0f, v); }
  bool Loop() const { return FLoop; }
  void SetLoop(bool v) { FLoop = v; }
  bool AutoReverse() const { return FAutoReverse; }
  void SetAutoReverse(bool v) { FAutoReverse = v; }
  bool Inverse() const { return FInverse; }
  void SetInverse(bool v) { FInverse = v; }
  // True: started at once (after loading), as a running program expects.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  QString Trigger() const { return FTrigger; }
  void SetTrigger(const QString& v) { FTrigger = v; }
  QString TriggerInverse() const { return FTriggerInverse; }
  void SetTriggerInverse(const QString& v) { FTriggerInverse = v; }
  TAnimationType AnimationType() const { return FAnimationType; }
  void SetAnimationType(TAnimationType v) { FAnimationType = v; }
  TInterpolationType Interpolation() const { return FInterpolation; }
  void SetInterpolation(TInterpolationType v) { FInterpolation = v; }
  QString PropertyName() const { return FPropertyName; }
  void SetPropertyName(const QString& v) { FPropertyName = v; }

  bool Running() const { return FRunning; }
  bool Pause() const { return FPause; }
  void SetPause(bool v);
  // The eased progress last applied (0 .. 1).
  double NormalizedTime() const { return FNormalized; }
  double CurrentTime() const { return FTime; }

  virtual void Start();
  // Stops and jumps to the end (the stop value, or the start when inverse).
  virtual void Stop();
  // Stops where it is.
  void StopAtCurrent();
  // Starts when the trigger (or, inverted, the inverse trigger) names `property` of
  // `instance` and all its conditions hold.
  void StartTrigger(TFmxObject* instance, const QString& property);
  void Loaded() override;

  TNotifyEvent OnProcess, OnFinish;

protected:
  // Applies the eased progress `t` (0 .. 1) to the target.
  virtual void ProcessAnimation() = 0;
  // Called at the start, after the target is resolved (start-from-current reads it here).
  virtual void FirstFrame() {}
  // The object and property the path names; EPropertyError when it names none.
  void ResolvePath(TObject*& object, const TPropertyInfo*& prop) const;
  TObject* FTargetObject = nullptr;
  const TPropertyInfo* FTargetProp = nullptr;

private:
  void Frame(double now);
  void ApplyAt(double time);
  void Finish();
  bool TriggerHolds(const QString& trigger, TFmxObject* instance, const QString& property) const;

  float FDuration = 0.2f, FDelay = 0;
  bool FLoop = false, FAutoReverse = false, FInverse = false, FEnabled = false;
  bool FRunning = false, FPause = false, FReversing = false, FRunInverse = false;
  QString FTrigger, FTriggerInverse, FPropertyName;
  TAnimationType FAnimationType = TAnimationType::In;
  TInterpolationType FInterpolation = TInterpolationType::Linear;
  int FSubscription = 0;
  double FStartedAt = 0, FPausedAt = 0, FTime = 0, FNormalized = 0;
};

class TFloatAnimation : public TAnimation {
  QV_OBJECT(TFloatAnimation)
  explicit TFloatAnimation(TComponent* AOwner = nullptr) : TAnimation(AOwner) {}
  float StartValue() const { return FStartValue; }
  void SetStartValue(float v) { FStartValue = v; }
  float StopValue() const { return FStopValue; }
  void SetStopValue(float v) { FStopValue = v; }
  bool StartFromCurrent() const { return FStartFromCurrent; }
  void SetStartFromCurrent(bool v) { FStartFromCurrent = v; }

protected:
  void ProcessAnimation() override;
  void FirstFrame() override;

private:
  float FStartValue = 0, FStopValue = 0;
  bool FStartFromCurrent = false;
};

class TColorAnimation : public TAnimation {
  QV_OBJECT(TColorAnimation)
  explicit TColorAnimation(TComponent* AOwner = nullptr) : TAnimation(AOwner) {}
  TAlphaColor StartValue() const { return FStartValue; }
  void SetStartValue(TAlphaColor v) { FStartValue = v; }
  TAlphaColor StopValue() const { return FStopValue; }
  void SetStopValue(TAlphaColor v) { FStopValue = v; }
  bool StartFromCurrent() const { return FStartFromCurrent; }
  void SetStartFromCurrent(bool v) { FStartFromCurrent = v; }

protected:
  void ProcessAnimation() override;
  void FirstFrame() override;

private:
  TAlphaColor FStartValue = 0xFFFFFFFF, FStopValue = 0xFFFFFFFF;
  bool FStartFromCurrent = false;
};

// Blends from StartValue to StopValue into the target bitmap.
class TBitmapAnimation : public TAnimation {
  QV_OBJECT(TBitmapAnimation)
  explicit TBitmapAnimation(TComponent* AOwner = nullptr);
  ~TBitmapAnimation() override;
  TBitmap* StartValue() const { return FStart.get(); }
  void SetStartValue(TBitmap* v) { FStart->Assign(v); }
  TBitmap* StopValue() const { return FStop.get(); }
  void SetStopValue(TBitmap* v) { FStop->Assign(v); }

protected:
  void ProcessAnimation() override;

private:
  std::unique_ptr<TBitmap> FStart, FStop;
};

// Steps through the frames of AnimationBitmap (AnimationCount pictures in AnimationRowCount
// rows, left to right) into the target bitmap.
class TBitmapListAnimation : public TAnimation {
  QV_OBJECT(TBitmapListAnimation)
  explicit TBitmapListAnimation(TComponent* AOwner = nullptr);
  ~TBitmapListAnimation() override;
  TBitmap* AnimationBitmap() const { return FList.get(); }
  void SetAnimationBitmap(TBitmap* v) { FList->Assign(v); }
  qint32 AnimationCount() const { return FCount; }
  void SetAnimationCount(qint32 v) { FCount = std::max(1, v); }
  qint32 AnimationRowCount() const { return FRows; }
  void SetAnimationRowCount(qint32 v) { FRows = std::max(1, v); }
  // The frame shown last (0-based).
  qint32 CurrentFrame() const { return FFrame; }

protected:
  void ProcessAnimation() override;

private:
  std::unique_ptr<TBitmap> FList;
  qint32 FCount = 1, FRows = 1, FFrame = -1;
};

// One-off animations made in code: each creates an animation under `target`, starts it from
// the current value and frees it when it has finished.
namespace TAnimator {
void AnimateFloat(TFmxObject* target, const QString& path, float newValue, float duration = 0.2f,
                  TAnimationType type = TAnimationType::In, TInterpolationType interpolation = TInterpolationType::Linear);
void AnimateFloatDelay(TFmxObject* target, const QString& path, float newValue, float duration = 0.2f, float delay = 0,
                       TAnimationType type = TAnimationType::In,
                       TInterpolationType interpolation = TInterpolationType::Linear);
// Runs the animation to its end, pumping the application like ShowModal does.
void AnimateFloatWait(TFmxObject* target, const QString& path, float newValue, float duration = 0.2f,
                      TAnimationType type = TAnimationType::In,
                      TInterpolationType interpolation = TInterpolationType::Linear);
void AnimateColor(TFmxObject* target, const QString& path, TAlphaColor newValue, float duration = 0.2f,
                  TAnimationType type = TAnimationType::In, TInterpolationType interpolation = TInterpolationType::Linear);
// Starts the trigger animations among `instance`'s children for the named state.
void StartTriggerAnimation(TFmxObject* instance, const QString& property);
}  // namespace TAnimator
