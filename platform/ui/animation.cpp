/*
 * Moves one property of a parent object from a start to a stop value on the UI clock's ticks.
 * Start resolves the dotted path into FTargetObject and FTargetProp, lets the subclass read its
 * start value in FirstFrame, then subscribes; each tick goes through Frame to ApplyAt, which turns
 * elapsed seconds into eased progress for the subclass's ProcessAnimation to write. Finish ends a
 * run, unsubscribing before it raises OnFinish. TAnimator builds one-off animations on this and
 * starts the trigger animations among an object's children.
 */
#include "platform/ui/animation.h"

#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics/uiclock.h"

#include <QPainter>

#include <cmath>

TAnimation::TAnimation(TComponent* AOwner) : TFmxObject(AOwner) {}

TAnimation::~TAnimation() { TUIClock::Unsubscribe(FSubscription); }

void TAnimation::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  // While loading, only the flag is stored, since the parent and the path may not be set yet;
  // Loaded starts the animation afterwards.
  if (IsLoading()) return;
  if (v)
    Start();
  else
    Stop();
}

void TAnimation::Loaded() {
  TFmxObject::Loaded();
  if (FEnabled) Start();
}

// Pausing keeps the clock subscription; Frame just ignores the ticks. Resuming moves FStartedAt on
// by the length of the pause: started at 10, paused at 11 and resumed at 14 gives a start of 13,
// so 1 second has still elapsed.
void TAnimation::SetPause(bool v) {
  if (v == FPause) return;
  FPause = v;
  const double now = TUIClock::Current().Now();
  if (v)
    FPausedAt = now;
  else
    FStartedAt += now - FPausedAt;
}

// Walks the path from the parent: each part before the last must hold an object, which is the base
// for the next part. "Position.X" gives the object held in Position and its property X. A null
// object on the way raises just as an unknown name does.
void TAnimation::ResolvePath(TObject*& object, const TPropertyInfo*& prop) const {
  object = Parent();
  prop = nullptr;
  const QStringList parts = FPropertyName.split(QLatin1Char('.'));
  for (int i = 0; object && i < parts.size(); ++i) {
    prop = object->ClassType()->FindProperty(parts[i]);
    if (!prop) break;
    if (i + 1 < parts.size()) {
      object = prop->GetValue(object).AsObject();
      prop = nullptr;
    }
  }
  if (!object || !prop || FPropertyName.isEmpty())
    throw EInvalidOperation(QStringLiteral("Property \"%1\" not found in %2")
                                .arg(FPropertyName, Parent() ? Parent()->Name() : QStringLiteral("(no parent)")));
}

void TAnimation::Start() {
  if (!Parent()) return;
  ResolvePath(FTargetObject, FTargetProp);
  TUIClock::Unsubscribe(FSubscription);
  FSubscription = 0;
  FRunning = true;
  FPause = false;
  FReversing = false;
  // Fixes the direction for the whole run, so a later change of Inverse waits for the next Start.
  // StartTrigger relies on this.
  FRunInverse = FInverse;
  FirstFrame();
  if (FDuration <= 0 && FDelay <= 0) {
    // No time to run: the end at once.
    FTime = 0;
    FNormalized = FRunInverse ? 0 : 1;
    ProcessAnimation();
    OnProcess.Invoke(this);
    Finish();
    return;
  }
  FStartedAt = TUIClock::Current().Now();
  // Shows the first frame without waiting for a tick; with a delay set, ApplyAt returns before it
  // touches the target.
  ApplyAt(0);
  TWeakRef<TAnimation> self(this);
  FSubscription = TUIClock::Subscribe([self](double now) {
    if (TAnimation* a = self.Get()) a->Frame(now);
  });
}

// An exception goes to the application's handler rather than back into the clock. The subscription
// stays, so the next tick tries again.
void TAnimation::Frame(double now) {
  if (!FRunning || FPause) return;
  try {
    ApplyAt(now - FStartedAt);
  } catch (...) {
    Application()->HandleException(this, std::current_exception());
  }
}

// Direction and inverse are applied to the linear progress before easing, so a reversed run passes
// through the same eased values backwards.
void TAnimation::ApplyAt(double elapsed) {
  double t = elapsed - FDelay;
  if (t < 0) return;
  FTime = t;
  bool done = false;
  // Without a duration the end is applied in one step after the delay, even with Loop set, and the
  // divisions below never see zero.
  if (FDuration <= 0) {
    t = 1;
    done = true;
  } else if (t >= FDuration) {
    if (FLoop) {
      // A whole number of runs has passed: the next run starts from its beginning.
      const double runs = std::floor(t / FDuration);
      // Only an odd number of passed runs changes direction. With a duration of 2, t = 2.5 is one
      // run: the direction flips and t becomes 0.25, or 0.75 when running back. At t = 5 two runs
      // have passed, so the direction stays and t becomes 0.5.
      if (FAutoReverse && std::fmod(runs, 2) == 1) FReversing = !FReversing;
      // Moving the start by whole runs keeps the next tick from counting them again, and the delay
      // applies only before the first run.
      FStartedAt += runs * FDuration;
      t = std::fmod(t, FDuration) / FDuration;
    } else if (FAutoReverse && !FReversing) {
      FReversing = true;
      FStartedAt += FDuration;
      t = std::fmod(t, FDuration) / FDuration;
    } else {
      t = 1;
      done = true;
    }
  } else {
    t = t / FDuration;
  }
  double linear = FReversing ? 1 - t : t;
  if (FAutoReverse && !FLoop && done) linear = 0;
  if (FRunInverse) linear = 1 - linear;
  FNormalized = InterpolateValue(linear, FInterpolation, FAnimationType);
  ProcessAnimation();
  OnProcess.Invoke(this);
  if (done) Finish();
}

// FRunning is cleared before OnFinish, so a handler can start the animation again. The early
// return keeps a Stop called from OnProcess on the last frame from raising OnFinish twice.
void TAnimation::Finish() {
  TUIClock::Unsubscribe(FSubscription);
  FSubscription = 0;
  if (!FRunning) return;
  FRunning = false;
  OnFinish.Invoke(this);
}

void TAnimation::Stop() {
  if (!FRunning) return;
  FNormalized = FRunInverse ? 0 : (FAutoReverse ? 0 : 1);
  ProcessAnimation();
  Finish();
}

void TAnimation::StopAtCurrent() {
  if (!FRunning) return;
  Finish();
}

// All conditions must hold and one must name the changed property. With
// "IsMouseOver=true;IsVisible=true", a change of IsVisible counts only while IsMouseOver is true
// too. A part without an equals sign or with an unknown property fails the whole trigger without
// raising.
bool TAnimation::TriggerHolds(const QString& trigger, TFmxObject* instance, const QString& property) const {
  if (trigger.isEmpty()) return false;
  bool named = false;
  for (const QString& part : trigger.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const qsizetype eq = part.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    const QString name = part.left(eq).trimmed(), want = part.mid(eq + 1).trimmed();
    if (name.compare(property, Qt::CaseInsensitive) == 0) named = true;
    if (!instance->ClassType()->FindProperty(name)) return false;
    const bool value = VarToInt64(GetPropValue(instance, name)) != 0;
    if (value != (want.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)) return false;
  }
  return named;
}

// The forward trigger is tried first and wins when both hold. FInverse is changed only around
// Start, which has copied it into FRunInverse by the time the old value is put back.
void TAnimation::StartTrigger(TFmxObject* instance, const QString& property) {
  if (!instance || instance != Parent()) return;
  if (TriggerHolds(FTrigger, instance, property)) {
    const bool saved = FInverse;
    FInverse = false;
    Start();
    FInverse = saved;
  } else if (TriggerHolds(FTriggerInverse, instance, property)) {
    const bool saved = FInverse;
    FInverse = true;
    Start();
    FInverse = saved;
  }
}

// ---- value animations ----

void TFloatAnimation::FirstFrame() {
  // Overwrites the stored start value on each start. It is read before any delay runs, so a change
  // made to the property during the delay is not picked up.
  if (FStartFromCurrent) FStartValue = float(VarToDouble(FTargetProp->GetVariant(FTargetObject)));
}

void TFloatAnimation::ProcessAnimation() {
  FTargetProp->SetVariant(FTargetObject, Variant(InterpolateSingle(FStartValue, FStopValue, NormalizedTime())));
}

namespace {
// Blends each 8-bit channel separately: 0x00 to 0xFF at 0.5 gives 127.5, rounded to 0x80. The
// clamp keeps a result outside 0..255 from spilling into the neighbouring channel.
TAlphaColor BlendColor(TAlphaColor a, TAlphaColor b, double t) {
  auto ch = [&](int shift) {
    const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return TAlphaColor(std::clamp(qRound(x + (y - x) * t), 0, 255)) << shift;
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}

// The bitmap a path ends at ("Bitmap", "Fill.Bitmap.Bitmap").
TBitmap* TargetBitmap(TObject* obj, const TPropertyInfo* prop) {
  // A null property value also fails the cast, so it raises like an object of another class.
  auto* b = dynamic_cast<TBitmap*>(prop->GetValue(obj).AsObject());
  if (!b) throw EInvalidOperation(QStringLiteral("Property \"%1\" is not a bitmap").arg(prop->Name));
  return b;
}
}  // namespace

void TColorAnimation::FirstFrame() {
  if (FStartFromCurrent) FStartValue = TAlphaColor(VarToInt64(FTargetProp->GetVariant(FTargetObject)));
}

void TColorAnimation::ProcessAnimation() {
  FTargetProp->SetVariant(FTargetObject, Variant(qint64(BlendColor(FStartValue, FStopValue, NormalizedTime()))));
}

TBitmapAnimation::TBitmapAnimation(TComponent* AOwner)
    : TAnimation(AOwner), FStart(std::make_unique<TBitmap>()), FStop(std::make_unique<TBitmap>()) {}
TBitmapAnimation::~TBitmapAnimation() = default;

void TBitmapAnimation::ProcessAnimation() {
  TBitmap* target = TargetBitmap(FTargetObject, FTargetProp);
  const double t = NormalizedTime();
  // Both pictures are stretched to the larger width and height of the two. When that leaves no
  // area, the target keeps its picture.
  const int w = std::max(FStart->Width(), FStop->Width()), h = std::max(FStart->Height(), FStop->Height());
  if (w == 0 || h == 0) return;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is handed to the target.
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!FStart->IsEmpty()) {
      p.setOpacity(1 - t);
      p.drawImage(QRect(0, 0, w, h), FStart->Image());
    }
    if (!FStop->IsEmpty()) {
      p.setOpacity(t);
      p.drawImage(QRect(0, 0, w, h), FStop->Image());
    }
  }
  target->SetImage(img);
}

TBitmapListAnimation::TBitmapListAnimation(TComponent* AOwner) : TAnimation(AOwner), FList(std::make_unique<TBitmap>()) {}
TBitmapListAnimation::~TBitmapListAnimation() = default;

void TBitmapListAnimation::ProcessAnimation() {
  if (FList->IsEmpty()) return;
  // Progress 1 would give a frame one past the end, hence the clamp: with 8 frames, 0.5 gives
  // frame 4 and 1 gives 7 instead of 8.
  const int frame = std::clamp(int(NormalizedTime() * FCount), 0, FCount - 1);
  if (frame == FFrame) return;
  FFrame = frame;
  // Rounds up, so that the last row may be partly filled: 10 frames in 3 rows make 4 per row.
  // Frame 6 is then column 2 of row 1, and in a 400 x 300 sheet it is cut at (200, 100).
  const int perRow = (FCount + FRows - 1) / FRows;
  const int fw = FList->Width() / perRow, fh = FList->Height() / FRows;
  if (fw <= 0 || fh <= 0) return;
  TargetBitmap(FTargetObject, FTargetProp)->SetImage(FList->Image().copy((frame % perRow) * fw, (frame / perRow) * fh, fw, fh));
}

// ---- TAnimator ----

namespace {
template <class A, class V>
A* MakeOneOff(TFmxObject* target, const QString& path, V value, float duration, float delay, TAnimationType type,
              TInterpolationType interpolation) {
  auto* a = new A(target);
  a->SetParent(target);
  a->SetPropertyName(path);
  a->SetStopValue(value);
  a->SetStartFromCurrent(true);
  a->SetDuration(duration);
  a->SetDelay(delay);
  a->SetAnimationType(type);
  a->SetInterpolation(interpolation);
  TWeakRef<A> ref(a);
  // Finish runs inside the animation's own methods, so freeing it here would pull the object from
  // under them; the free is queued instead. The weak reference covers a target that is freed first
  // and takes the animation it owns with it.
  a->OnFinish = TNotifyEvent::Make(a, [](void* self, TObject*) {
    TWeakRef<A> r(static_cast<A*>(self));
    MainQueue::ForceQueue([r] {
      if (A* x = r.Get()) TObject::Free(x);
    });
  });
  try {
    a->Start();
  } catch (...) {
    // A failed start, such as a path that names no property, must not leave the new child under
    // the target.
    TObject::Free(a);
    throw;
  }
  return a;
}
}  // namespace

namespace TAnimator {
void AnimateFloat(TFmxObject* target, const QString& path, float newValue, float duration, TAnimationType type,
                  TInterpolationType interpolation) {
  MakeOneOff<TFloatAnimation>(target, path, newValue, duration, 0, type, interpolation);
}

void AnimateFloatDelay(TFmxObject* target, const QString& path, float newValue, float duration, float delay,
                       TAnimationType type, TInterpolationType interpolation) {
  MakeOneOff<TFloatAnimation>(target, path, newValue, duration, delay, type, interpolation);
}

void AnimateFloatWait(TFmxObject* target, const QString& path, float newValue, float duration, TAnimationType type,
                      TInterpolationType interpolation) {
  // The queued free can run inside HandleMessage, so the animation is held weakly and looked up
  // again on each turn. The wait ends when the run finishes, the animation is gone or the
  // application terminates.
  TWeakRef<TFloatAnimation> a(MakeOneOff<TFloatAnimation>(target, path, newValue, duration, 0, type, interpolation));
  TApplication* app = Application();
  while (a.Get() && a.Get()->Running() && !app->Terminated()) app->HandleMessage();
}

void AnimateColor(TFmxObject* target, const QString& path, TAlphaColor newValue, float duration, TAnimationType type,
                  TInterpolationType interpolation) {
  MakeOneOff<TColorAnimation>(target, path, newValue, duration, 0, type, interpolation);
}

void StartTriggerAnimation(TFmxObject* instance, const QString& property) {
  if (!instance) return;
  // Collects weak references first, because starting an animation can run handlers that add or
  // free children of the instance.
  QList<TWeakRef<TAnimation>> list;
  for (int i = 0; i < instance->ChildrenCount(); ++i)
    if (auto* a = dynamic_cast<TAnimation*>(instance->Children(i))) list.append(TWeakRef<TAnimation>(a));
  for (auto& r : list)
    if (TAnimation* a = r.Get()) a->StartTrigger(instance, property);
}
}  // namespace TAnimator

// ---- registration ----

QV_CLASS(TAnimation, TFmxObject)
  .Property("AnimationType", &TAnimation::AnimationType, &TAnimation::SetAnimationType).Published().Default(int(TAnimationType::In))
  .Property("AutoReverse", &TAnimation::AutoReverse, &TAnimation::SetAutoReverse).Published().Default(false)
  .Property("Delay", &TAnimation::Delay, &TAnimation::SetDelay).Published().Default(0.0)
  .Property("Duration", &TAnimation::Duration, &TAnimation::SetDuration).Published().Default(0.2f)
  .Property("Enabled", &TAnimation::Enabled, &TAnimation::SetEnabled).Published().Default(false)
  .Property("Interpolation", &TAnimation::Interpolation, &TAnimation::SetInterpolation).Published().Default(int(TInterpolationType::Linear))
  .Property("Inverse", &TAnimation::Inverse, &TAnimation::SetInverse).Published().Default(false)
  .Property("Loop", &TAnimation::Loop, &TAnimation::SetLoop).Published().Default(false)
  .Property("PropertyName", &TAnimation::PropertyName, &TAnimation::SetPropertyName).Published().Default("")
  .Property("Trigger", &TAnimation::Trigger, &TAnimation::SetTrigger).Published().Default("")
  .Property("TriggerInverse", &TAnimation::TriggerInverse, &TAnimation::SetTriggerInverse).Published().Default("")
  .Property("Running", &TAnimation::Running)
  .Property("Pause", &TAnimation::Pause, &TAnimation::SetPause)
  .Property("NormalizedTime", &TAnimation::NormalizedTime)
  .Property("OnProcess", &TAnimation::OnProcess, &TAnimation::OnProcess).Published()
  .Property("OnFinish", &TAnimation::OnFinish, &TAnimation::OnFinish).Published()
  .Method("Start", &TAnimation::Start)
  .Method("Stop", &TAnimation::Stop)
  .Method("StopAtCurrent", &TAnimation::StopAtCurrent)
QV_END_CLASS

QV_CLASS(TFloatAnimation, TAnimation)
  .Factory(ComponentFactory<TFloatAnimation>())
  .Constructor("Create", [](TComponent* AOwner) { return new TFloatAnimation(AOwner); }).Params({"AOwner"})
  .Property("StartValue", &TFloatAnimation::StartValue, &TFloatAnimation::SetStartValue).Published().Default(0.0)
  .Property("StopValue", &TFloatAnimation::StopValue, &TFloatAnimation::SetStopValue).Published().Default(0.0)
  .Property("StartFromCurrent", &TFloatAnimation::StartFromCurrent, &TFloatAnimation::SetStartFromCurrent).Published().Default(false)
QV_END_CLASS

QV_CLASS(TColorAnimation, TAnimation)
  .Factory(ComponentFactory<TColorAnimation>())
  .Constructor("Create", [](TComponent* AOwner) { return new TColorAnimation(AOwner); }).Params({"AOwner"})
  .Property("StartValue", &TColorAnimation::StartValue, &TColorAnimation::SetStartValue).Published().Default(qint64(0xFFFFFFFF)).As("TAlphaColor")
  .Property("StopValue", &TColorAnimation::StopValue, &TColorAnimation::SetStopValue).Published().Default(qint64(0xFFFFFFFF)).As("TAlphaColor")
  .Property("StartFromCurrent", &TColorAnimation::StartFromCurrent, &TColorAnimation::SetStartFromCurrent).Published().Default(false)
QV_END_CLASS

QV_CLASS(TBitmapAnimation, TAnimation)
  .Factory(ComponentFactory<TBitmapAnimation>())
  .Constructor("Create", [](TComponent* AOwner) { return new TBitmapAnimation(AOwner); }).Params({"AOwner"})
  .Property("StartValue", &TBitmapAnimation::StartValue, &TBitmapAnimation::SetStartValue).Published()
  .Property("StopValue", &TBitmapAnimation::StopValue, &TBitmapAnimation::SetStopValue).Published()
QV_END_CLASS

QV_CLASS(TBitmapListAnimation, TAnimation)
  .Factory(ComponentFactory<TBitmapListAnimation>())
  .Constructor("Create", [](TComponent* AOwner) { return new TBitmapListAnimation(AOwner); }).Params({"AOwner"})
  .Property("AnimationBitmap", &TBitmapListAnimation::AnimationBitmap, &TBitmapListAnimation::SetAnimationBitmap).Published()
  .Property("AnimationCount", &TBitmapListAnimation::AnimationCount, &TBitmapListAnimation::SetAnimationCount).Published().Default(1)
  .Property("AnimationRowCount", &TBitmapListAnimation::AnimationRowCount, &TBitmapListAnimation::SetAnimationRowCount).Published().Default(1)
QV_END_CLASS
