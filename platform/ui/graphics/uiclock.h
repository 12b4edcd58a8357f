// The one clock of the UI: animations, timers and anything else that moves in time subscribe
// to its frames (60 per second) instead of running timers of their own. The running program
// has a real clock driven by the event loop, ticking only while there are subscribers; tests
// install a manual clock and step it by hand, so time-dependent behaviour is deterministic:
//
//   TUIClockScope clock;          // installs a TManualUIClock, restores the previous one after
//   clock->Advance(0.5);          // 30 frames: each subscriber hears each frame
//
// Subscriptions belong to the process, not to a clock: they stay when another clock is
// installed. Subscribers may subscribe and unsubscribe (themselves or others) during a frame;
// a new subscriber hears the next frame first. UI thread only.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class TUIClock {
public:
  static constexpr int kFramesPerSecond = 60;
  static constexpr double kFrameInterval = 1.0 / kFramesPerSecond;
  using TFrameHandler = std::function<void(double now)>;

  virtual ~TUIClock();
  // Seconds since some fixed start, never going back.
  virtual double Now() const = 0;

  // The installed clock (a real one unless something else was installed).
  static TUIClock& Current();
  // Installs `clock` (null: a new real clock) and returns the one it replaces.
  static std::unique_ptr<TUIClock> Install(std::unique_ptr<TUIClock> clock);

  // Adds a frame handler; returns its id (> 0).
  static int Subscribe(TFrameHandler handler);
  // Removes it (an unknown id or 0 is ignored).
  static void Unsubscribe(int id);
  static int SubscriberCount();

protected:
  // Calls every subscriber with `now`.
  static void Frame(double now);
  // Told when the first subscriber comes and the last goes.
  virtual void Activity(bool any) { (void)any; }
};

// Driven by a Qt timer of the running event loop.
class TRealUIClock : public TUIClock {
public:
  TRealUIClock();
  ~TRealUIClock() override;
  double Now() const override;

protected:
  void Activity(bool any) override;

private:
  struct Impl;
  std::unique_ptr<Impl> D;
};

// Time moves only when a test says so.
class TManualUIClock : public TUIClock {
public:
  double Now() const override { return FNow; }
  // Moves time on by `seconds` in whole frames (the rest is kept for the next call), calling
  // the subscribers once per frame.
  void Advance(double seconds);
  void StepFrames(int frames);

private:
  double FNow = 0;
  double FCarry = 0;
};

// Installs a manual clock for its lifetime.
class TUIClockScope {
public:
  TUIClockScope();
  ~TUIClockScope();
  TUIClockScope(const TUIClockScope&) = delete;
  TUIClockScope& operator=(const TUIClockScope&) = delete;
  TManualUIClock* operator->() const { return FClock; }
  TManualUIClock& Clock() const { return *FClock; }

private:
  TManualUIClock* FClock;
  std::unique_ptr<TUIClock> FPrevious;
};
