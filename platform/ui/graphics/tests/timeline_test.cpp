/*
 * Drives animation timelines frame by frame on a manual clock, then tests property paths and
 * trigger texts against a small component declared here. Each timeline test sets its options,
 * starts the run, advances the clock and compares the recorded progress and the number of
 * finishes. Subscriptions are shared by the whole process, so a run has to be over before another
 * clock is stepped, and a subscriber count of 0 shows that none was left behind.
 */
#include "platform/component/component.h"
#include "platform/ui/graphics/propertypath.h"
#include "platform/ui/graphics/timeline.h"
#include "platform/ui/graphics/uiclock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Timelines measured in frames of the manual clock.
struct TimedRun {
  // Declared before the timeline, so the manual clock is installed before T can subscribe and is
  // replaced only after T has been destroyed.
  TUIClockScope Clock;
  TAnimationTimeline T;
  std::vector<double> Seen;
  int Finished = 0;
  TimedRun(double duration) {
    T.Duration = duration;
    T.OnProcess = [this](double p) { Seen.push_back(p); };
    T.OnFinish = [this] { ++Finished; };
  }
  // -1 stands for "nothing reported yet"; the curves used in these tests stay within 0..1, so it
  // can't be mistaken for progress.
  double Last() const { return Seen.empty() ? -1 : Seen.back(); }
};

}  // namespace

TEST(Timeline, RunsLinearlyOverItsDuration) {
  TimedRun r(1);
  r.T.Start();
  EXPECT_TRUE(r.T.Running());
  EXPECT_DOUBLE_EQ(r.Last(), 0);  // the start value at once
  r.Clock->Advance(0.5);
  EXPECT_NEAR(r.Last(), 0.5, 1e-6);
  r.Clock->Advance(0.5);
  EXPECT_DOUBLE_EQ(r.Last(), 1);
  EXPECT_FALSE(r.T.Running());
  EXPECT_EQ(r.Finished, 1);
  // One value from Start plus 60 frames for the second make 61 entries, and the count must stay
  // there.
  const size_t frames = r.Seen.size();
  r.Clock->Advance(1);
  EXPECT_EQ(r.Seen.size(), frames);  // no frames after the end
  EXPECT_EQ(TUIClock::SubscriberCount(), 0);
}

TEST(Timeline, ZeroDurationSetsAtOnce) {
  TimedRun r(0);
  r.T.Start();
  // Exactly one value is reported, with no clock step needed; the inverse run below reports its
  // own end, 0.
  EXPECT_EQ(r.Seen, std::vector<double>{1});
  EXPECT_EQ(r.Finished, 1);
  EXPECT_FALSE(r.T.Running());
  r.T.Inverse = true;
  r.T.Start();
  EXPECT_DOUBLE_EQ(r.Last(), 0);
}

TEST(Timeline, DelayInverseEasing) {
  TimedRun r(1);
  r.T.Delay = 0.5;
  r.T.Inverse = true;
  r.T.Interpolation = TInterpolationType::Quadratic;
  r.T.Start();
  EXPECT_TRUE(r.Seen.empty());  // nothing during the delay
  // 0.25 s is 15 frames, half of the delay. The frame that uses up the delay reports the start
  // value, and the time of the run counts from there.
  r.Clock->Advance(0.25);
  EXPECT_TRUE(r.Seen.empty());
  EXPECT_TRUE(r.T.Delaying());
  r.Clock->Advance(0.25);
  ASSERT_FALSE(r.Seen.empty());
  EXPECT_DOUBLE_EQ(r.Last(), 1);  // inverse starts at the end
  r.Clock->Advance(0.5);
  EXPECT_NEAR(r.Last(), 0.25, 1e-6);  // quadratic at t = 0.5
  r.Clock->Advance(0.5);
  EXPECT_DOUBLE_EQ(r.Last(), 0);
  EXPECT_EQ(r.Finished, 1);
}

TEST(Timeline, AutoReverseLoopAndStops) {
  TimedRun r(1);
  r.T.AutoReverse = true;
  r.T.Start();
  r.Clock->Advance(1);
  EXPECT_DOUBLE_EQ(r.Last(), 1);
  EXPECT_TRUE(r.T.Running());
  r.Clock->Advance(0.5);
  EXPECT_NEAR(r.Last(), 0.5, 1e-6);
  r.Clock->Advance(0.5);
  EXPECT_DOUBLE_EQ(r.Last(), 0);
  EXPECT_FALSE(r.T.Running());
  EXPECT_EQ(r.Finished, 1);

  TimedRun loop(1);
  loop.T.Loop = true;
  loop.T.Start();
  // A lap that ends wraps to 0 within the same frame, so frames 60 and 120 report 0 and frame 150
  // reports 0.5.
  loop.Clock->Advance(2.5);
  EXPECT_TRUE(loop.T.Running());
  EXPECT_NEAR(loop.Last(), 0.5, 1e-6);
  loop.T.Stop();  // jumps to the end
  EXPECT_DOUBLE_EQ(loop.Last(), 1);
  EXPECT_EQ(loop.Finished, 1);
  EXPECT_FALSE(loop.T.Running());

  TimedRun cur(1);
  cur.T.Start();
  cur.Clock->Advance(0.25);
  // Unlike Stop, this reports no further progress: the last value stays 0.25 and only OnFinish is
  // called.
  cur.T.StopAtCurrent();
  EXPECT_NEAR(cur.Last(), 0.25, 1e-6);
  EXPECT_EQ(cur.Finished, 1);
}

TEST(Timeline, PauseHoldsAndHandlersMayStopOrDestroy) {
  TimedRun r(1);
  r.T.Start();
  r.Clock->Advance(0.25);
  r.T.SetPause(true);
  // The second that passes here must not be made up later: after the pause, 0.25 s more leads to
  // 0.5 and not to the end.
  r.Clock->Advance(1);
  EXPECT_NEAR(r.T.NormalizedTime(), 0.25, 1e-6);
  r.T.SetPause(false);
  r.Clock->Advance(0.25);
  EXPECT_NEAR(r.Last(), 0.5, 1e-6);
  // Ends the subscription of r, which would otherwise go on hearing frames from the clocks
  // installed below.
  r.T.Stop();

  // Stopped from its own handler: finishes once.
  TimedRun s(1);
  // Stop reports the end value through this same handler, nested inside the outer call. Running()
  // is already false by then, so the nested call records 1 and returns, and OnFinish is heard
  // once.
  s.T.OnProcess = [&](double p) {
    s.Seen.push_back(p);
    if (p > 0.3 && s.T.Running()) s.T.Stop();
  };
  s.T.Start();
  s.Clock->Advance(1);
  EXPECT_EQ(s.Finished, 1);
  EXPECT_DOUBLE_EQ(s.Last(), 1);

  // Destroyed from its own handler.
  TUIClockScope clock;
  auto* t = new TAnimationTimeline;
  t->Duration = 1;
  int calls = 0;
  t->OnProcess = [&](double p) {
    ++calls;
    // The first call comes from Start with 0, so the deletion happens later, inside a clock frame.
    // The destructor must drop the subscription while that frame is still being delivered.
    if (p > 0.1) delete t;
  };
  t->Start();
  clock->Advance(1);
  EXPECT_GT(calls, 1);
  EXPECT_EQ(TUIClock::SubscriberCount(), 0);
}

// ---- property paths and triggers ----

class TPathTestPoint : public TPersistent {
  QV_OBJECT(TPathTestPoint)
  float FX = 0;
};
QV_CLASS(TPathTestPoint, TPersistent)
  .Property("X", &TPathTestPoint::FX, &TPathTestPoint::FX).Published()
QV_END_CLASS

class TPathTestControl : public TComponent {
  QV_OBJECT(TPathTestControl)
  using TComponent::TComponent;
  TPathTestPoint* Position() const { return FPosition.get(); }
  bool FIsMouseOver = false;
  bool FIsPressed = false;
  int FCount = 0;

private:
  std::unique_ptr<TPathTestPoint> FPosition = std::make_unique<TPathTestPoint>();
};
// Position has a getter and no setter, yet "Position.X" can be written, because the value goes
// into the point that the getter returns.
QV_CLASS(TPathTestControl, TComponent)
  .Property("Position", &TPathTestControl::Position).Published()
  .Property("IsMouseOver", &TPathTestControl::FIsMouseOver, &TPathTestControl::FIsMouseOver)
  .Property("IsPressed", &TPathTestControl::FIsPressed, &TPathTestControl::FIsPressed)
  .Property("Count", &TPathTestControl::FCount, &TPathTestControl::FCount)
QV_END_CLASS

TEST(PropertyPath, ResolvesThroughObjectsAndNamesBadPaths) {
  TPathTestControl c;
  c.SetName(QStringLiteral("Button1"));
  const TPropertyPathTarget t = ResolvePropertyPath(&c, QStringLiteral("Position.X"));
  t.Set(Variant(12.5));
  EXPECT_FLOAT_EQ(c.Position()->FX, 12.5f);
  EXPECT_DOUBLE_EQ(VarToDouble(t.Get()), 12.5);
  // Names are matched without regard to case, and a path may end at an object as well as at a
  // plain value.
  EXPECT_EQ(ResolvePropertyPath(&c, QStringLiteral("position")).ObjectValue(), c.Position());
  // Among these, "Position.Z" fails at its last name, "Count.X" tries to go through an integer,
  // and "Position." lacks a name after the dot. The message quotes the whole path, not the part
  // that failed.
  for (const char* bad : {"Position.Z", "Count.X", "Nothing", "", "Position."}) {
    try {
      ResolvePropertyPath(&c, QString::fromLatin1(bad));
      ADD_FAILURE() << bad;
    } catch (const EPropertyPathError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Property path \"%1\" is not valid for Button1").arg(QLatin1String(bad)));
    }
  }
  TPropertyPathTarget out;
  EXPECT_FALSE(TryResolvePropertyPath(nullptr, QStringLiteral("X"), out));
}

TEST(Trigger, TextsNameAndMatchBooleanProperties) {
  TPathTestControl c;
  // Conditions are separated by semicolons; spaces around them and the case of names and values
  // don't matter. All conditions must hold at once, so the text matches only while the mouse is
  // over and the button is not pressed.
  const QString trigger = QStringLiteral("IsMouseOver=true; IsPressed = FALSE");
  EXPECT_TRUE(TriggerMentions(trigger, QStringLiteral("ismouseover")));
  EXPECT_TRUE(TriggerMentions(trigger, QStringLiteral("IsPressed")));
  EXPECT_FALSE(TriggerMentions(trigger, QStringLiteral("IsFocused")));
  EXPECT_FALSE(TriggerMatches(&c, trigger));
  c.FIsMouseOver = true;
  EXPECT_TRUE(TriggerMatches(&c, trigger));
  c.FIsPressed = true;
  EXPECT_FALSE(TriggerMatches(&c, trigger));
  // A text that can't be evaluated counts as not matching and throws nothing. Count exists but is
  // an integer, so "Count=true" fails as well.
  for (const char* bad : {"", "IsMouseOver", "IsMouseOver=maybe", "IsNothing=true", "Count=true"})
    EXPECT_FALSE(TriggerMatches(&c, QString::fromLatin1(bad))) << bad;
}
