/*
 * Steps a hand-driven frame clock and counts the callbacks it runs, then lets the real clock tick
 * in the Qt event loop. Subscriptions go through static functions and are not tied to one clock,
 * so each test removes its own: the callbacks capture local variables by reference.
 */
#include "platform/ui/graphics/uiclock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

TEST(UIClock, ManualClockStepsWholeFrames) {
  TUIClockScope clock;
  std::vector<double> seen;
  const int id = TUIClock::Subscribe([&](double now) { seen.push_back(now); });
  // Half a second at 60 frames a second is 30 callbacks.
  clock->Advance(0.5);
  EXPECT_EQ(seen.size(), 30u);
  EXPECT_NEAR(seen.back(), 0.5, 1e-9);
  EXPECT_NEAR(TUIClock::Current().Now(), 0.5, 1e-9);
  // Less than a frame is kept for later.
  clock->Advance(0.01);
  EXPECT_EQ(seen.size(), 30u);
  // The two calls add up to 0.02 s, more than one frame of about 0.0167 s, so one callback runs.
  clock->Advance(0.01);
  EXPECT_EQ(seen.size(), 31u);
  clock->StepFrames(3);
  EXPECT_EQ(seen.size(), 34u);
  TUIClock::Unsubscribe(id);
  clock->StepFrames(3);
  EXPECT_EQ(seen.size(), 34u);
}

TEST(UIClock, SubscribersMayComeAndGoDuringAFrame) {
  TUIClockScope clock;
  int a = 0, b = 0, late = 0;
  int idA = 0, idLate = 0;
  idA = TUIClock::Subscribe([&](double) {
    ++a;
    TUIClock::Unsubscribe(idA);  // a one-shot
    idLate = TUIClock::Subscribe([&](double) { ++late; });
  });
  const int idB = TUIClock::Subscribe([&](double) { ++b; });
  clock->StepFrames(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(late, 0);  // subscribed during the frame: hears the next one
  clock->StepFrames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(late, 2);
  TUIClock::Unsubscribe(idB);
  TUIClock::Unsubscribe(idLate);
  TUIClock::Unsubscribe(12345);  // unknown ids are ignored
  EXPECT_EQ(TUIClock::SubscriberCount(), 0);
}

TEST(UIClock, SubscriptionsOutliveTheClock) {
  int frames = 0;
  int id = 0;
  {
    TUIClockScope first;
    id = TUIClock::Subscribe([&](double) { ++frames; });
    first->StepFrames(2);
  }
  TUIClockScope second;
  second->StepFrames(2);
  EXPECT_EQ(frames, 4);
  TUIClock::Unsubscribe(id);
}

TEST(UIClock, RealClockTicksInTheEventLoop) {
  int frames = 0;
  const int id = TUIClock::Subscribe([&](double) { ++frames; });
  // The time limit turns a clock that never ticks into a failed test instead of an endless loop.
  QElapsedTimer t;
  t.start();
  while (frames < 2 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  TUIClock::Unsubscribe(id);
  EXPECT_GE(frames, 2);
  EXPECT_GT(TUIClock::Current().Now(), 0);
}
