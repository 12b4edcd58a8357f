// Animations and timers on the manual UI clock.
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"

#include <gtest/gtest.h>

// Runs property animations and a timer against a TUIClockScope, so time passes only when a test
// calls Advance. An animation finds its property by a path on the object it is attached to, Start
// begins the run, and the test reads the value back from the rectangle itself. The clock is
// declared first in each test, so it outlives the shape, the animation and the timer that use it.
TEST(Animation, AFloatAnimationOnPositionXLandsAfterItsDuration) {
  TUIClockScope clock;
  TRectangle r;
  auto* a = new TFloatAnimation(&r);
  a->SetParent(&r);
  a->SetPropertyName(QStringLiteral("Position.X"));
  a->SetStartValue(0);
  a->SetStopValue(100);
  a->SetDuration(1);
  int finished = 0, processed = 0;
  a->OnFinish = TNotifyEvent::Make(&finished, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  a->OnProcess = TNotifyEvent::Make(&processed, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  a->Start();
  EXPECT_TRUE(a->Running());
  clock->Advance(0.5);
  EXPECT_NEAR(r.Position()->X(), 50, 2);
  // The clock is now at 1.1 s, past the duration of 1 s, so the value must stop exactly at 100 and
  // not run on to 110.
  clock->Advance(0.6);
  EXPECT_FLOAT_EQ(r.Position()->X(), 100);
  EXPECT_FALSE(a->Running());
  EXPECT_EQ(finished, 1);
  // Advance has to step through the time in between: one jump per Advance call would give only a
  // few OnProcess calls.
  EXPECT_GT(processed, 50);
  // Inverse runs from the stop value to the start value.
  a->SetInverse(true);
  a->Start();
  clock->Advance(1.1);
  EXPECT_FLOAT_EQ(r.Position()->X(), 0);
}

TEST(Animation, DurationZeroSetsAtOnceAndABadPathNamesItself) {
  TUIClockScope clock;
  TRectangle r;
  r.SetName(QStringLiteral("Card"));
  auto* c = new TColorAnimation(&r);
  c->SetParent(&r);
  c->SetPropertyName(QStringLiteral("Fill.Color"));
  c->SetStopValue(0xFF112233);
  c->SetDuration(0);
  c->Start();
  // No Advance is needed, since a zero duration writes the stop value before Start returns.
  EXPECT_EQ(r.Fill()->Color(), 0xFF112233u);
  EXPECT_FALSE(c->Running());
  c->SetPropertyName(QStringLiteral("Fill.Colour"));
  try {
    // The path is resolved in Start; SetPropertyName above took the misspelt name without
    // complaint.
    c->Start();
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Property \"Fill.Colour\" not found in Card"));
  }
}

TEST(Animation, LoopAutoReverseDelayAndEasing) {
  TUIClockScope clock;
  TRectangle r;
  auto* a = new TFloatAnimation(&r);
  a->SetParent(&r);
  a->SetPropertyName(QStringLiteral("Opacity"));
  a->SetStartValue(0);
  a->SetStopValue(1);
  a->SetDuration(1);
  a->SetDelay(0.5);
  a->SetAutoReverse(true);
  a->Start();
  clock->Advance(0.5);
  EXPECT_FLOAT_EQ(r.Opacity(), 1);  // the delay: nothing moved yet
  // At 1.5 s the 0.5 s delay and the 1 s way up are over. The way back takes another second, so
  // the run ends at 2.5 s.
  clock->Advance(1.0);
  EXPECT_NEAR(r.Opacity(), 1, 0.02);  // at the top
  clock->Advance(0.5);
  EXPECT_NEAR(r.Opacity(), 0.5, 0.02);  // on the way back
  clock->Advance(0.6);
  EXPECT_FLOAT_EQ(r.Opacity(), 0);
  EXPECT_FALSE(a->Running());
  // Quadratic In: half the time gives a quarter of the way.
  a->SetDelay(0);
  a->SetAutoReverse(false);
  a->SetInterpolation(TInterpolationType::Quadratic);
  a->SetLoop(true);
  a->Start();
  clock->Advance(0.5);
  EXPECT_NEAR(r.Opacity(), 0.25, 0.02);
  // One whole duration later the second pass is again at its half, so the value is the same 0.5 *
  // 0.5 = 0.25.
  clock->Advance(1.0);
  EXPECT_NEAR(r.Opacity(), 0.25, 0.02);  // looped
  EXPECT_TRUE(a->Running());
  // Stopping moves the value on to the stop value; it does not stay at 0.25.
  a->Stop();
  EXPECT_FLOAT_EQ(r.Opacity(), 1);
}

TEST(Animation, TriggersStartOnTheNamedState) {
  TUIClockScope clock;
  TRectangle r;
  r.SetVisible(false);
  auto* a = new TFloatAnimation(&r);
  a->SetParent(&r);
  a->SetPropertyName(QStringLiteral("Opacity"));
  a->SetStartValue(0.2f);
  a->SetStopValue(0.8f);
  // With no duration, each triggered run is complete when SetVisible returns.
  a->SetDuration(0);
  a->SetTrigger(QStringLiteral("IsVisible=true"));
  a->SetTriggerInverse(QStringLiteral("IsVisible=false"));
  r.SetVisible(true);
  EXPECT_FLOAT_EQ(r.Opacity(), 0.8f);
  r.SetVisible(false);
  EXPECT_FLOAT_EQ(r.Opacity(), 0.2f);
}

TEST(Animation, AnimatorRunsAOneOffAndFreesIt) {
  TUIClockScope clock;
  TRectangle r;
  TAnimator::AnimateFloat(&r, QStringLiteral("Position.Y"), 40, 0.5f);
  EXPECT_EQ(r.ChildrenCount(), 1);
  clock->Advance(0.6);
  EXPECT_FLOAT_EQ(r.Position()->Y(), 40);
  // The finished animation may still be a child until pending messages have run, so the count is
  // checked after them.
  Application()->ProcessMessages();
  EXPECT_EQ(r.ChildrenCount(), 0);
  // A failed start must not leave its temporary animation behind as a child.
  EXPECT_THROW(TAnimator::AnimateFloat(&r, QStringLiteral("Nope"), 1), EInvalidOperation);
  EXPECT_EQ(r.ChildrenCount(), 0);
}

TEST(Timer, FiresEveryIntervalOnTheClockWhileEnabled) {
  TUIClockScope clock;
  TTimer t;
  int ticks = 0;
  t.OnTimer = TNotifyEvent::Make(&ticks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  t.SetInterval(100);
  // Ticks fall at 100, 200 and 300 ms; the remaining 50 ms must not count after the timer is
  // enabled again.
  clock->Advance(0.35);
  EXPECT_EQ(ticks, 3);
  t.SetEnabled(false);
  clock->Advance(1);
  EXPECT_EQ(ticks, 3);
  t.SetEnabled(true);
  clock->Advance(0.05);
  EXPECT_EQ(ticks, 3);  // enabling starts the interval anew
  clock->Advance(0.06);
  EXPECT_EQ(ticks, 4);
}
