/*
 * Turns UI clock frames into timer events. Setters and Loaded go through Update, which drops the
 * old subscription and, if the timer may run, sets a due time in seconds and subscribes Frame.
 */
#include "platform/ui/timer.h"

#include "platform/component/weakref.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics/uiclock.h"

TTimer::TTimer(TComponent* AOwner) : TFmxObject(AOwner) {}

TTimer::~TTimer() { TUIClock::Unsubscribe(FSubscription); }

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Update();
}

void TTimer::SetInterval(quint32 v) {
  if (v == FInterval) return;
  FInterval = v;
  Update();
}

void TTimer::Loaded() {
  TFmxObject::Loaded();
  Update();
}

// Runs while enabled with an interval and a handler; every change starts the interval anew.
void TTimer::Update() {
  TUIClock::Unsubscribe(FSubscription);
  // Cleared so the early return below leaves no stale id for a later Unsubscribe.
  FSubscription = 0;
  if (!FEnabled || FInterval == 0 || IsLoading() || ComponentState().Contains(csDestroying)) return;
  FDue = TUIClock::Current().Now() + FInterval / 1000.0;
  // Held weakly, so a frame arriving after the timer is gone does nothing.
  TWeakRef<TTimer> self(this);
  FSubscription = TUIClock::Subscribe([self](double now) {
    if (TTimer* t = self.Get()) t->Frame(now);
  });
}

void TTimer::Frame(double now) {
  // Half a frame early counts: frame times never land exactly on the interval.
  if (now + 0.5 / 60 < FDue) return;
  // Counted from this frame: at 1000 ms, firing at 1.3 makes 2.3 due. Set before the handler,
  // whose own SetInterval would otherwise be overwritten.
  FDue = now + FInterval / 1000.0;
  try {
    DoOnTimer();
  } catch (...) {
    Application()->HandleException(this, std::current_exception());
  }
}

void TTimer::DoOnTimer() { OnTimer.Invoke(this); }

QV_CLASS(TTimer, TFmxObject)
  .Factory(ComponentFactory<TTimer>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTimer(AOwner); }).Params({"AOwner"})
  .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Published().Default(true)
  .Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Published().Default(1000)
  .Property("OnTimer", &TTimer::OnTimer, &TTimer::OnTimer).Published()
QV_END_CLASS
