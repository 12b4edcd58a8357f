/*
 * Keeps the process-wide list of frame handlers and the one installed clock that calls them. A
 * clock, real or manual, passes its time to Frame, which walks the list; the list in turn tells
 * the clock through Activity when it gets its first handler and loses its last. Because the list
 * is separate from the clock, Install can swap clocks and only has to idle the old one and wake
 * the new one.
 */
#include "platform/ui/graphics/uiclock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cmath>
#include <map>

namespace {

struct Subscribers {
  std::map<int, std::shared_ptr<TUIClock::TFrameHandler>> Handlers;  // id order = subscription order
  int NextId = 1;
};

Subscribers& Subs() {
  static Subscribers s;
  return s;
}

// Kept for the whole process (never destroyed at exit, when the event loop is gone).
std::unique_ptr<TUIClock>& Installed() {
  static auto* clock = new std::unique_ptr<TUIClock>();
  return *clock;
}

}  // namespace

TUIClock::~TUIClock() = default;

TUIClock& TUIClock::Current() {
  auto& c = Installed();
  if (!c) {
    c = std::make_unique<TRealUIClock>();
    // The first Subscribe adds its handler before asking for the clock, so Activity(true) may
    // arrive twice in a row; the real clock starts its timer only if it isn't running.
    if (!Subs().Handlers.empty()) c->Activity(true);
  }
  return *c;
}

std::unique_ptr<TUIClock> TUIClock::Install(std::unique_ptr<TUIClock> clock) {
  if (!clock) clock = std::make_unique<TRealUIClock>();
  auto& c = Installed();
  std::unique_ptr<TUIClock> previous = std::move(c);
  // The outgoing clock is idled first, so two clocks never drive the same handlers.
  if (previous) previous->Activity(false);
  c = std::move(clock);
  if (!Subs().Handlers.empty()) c->Activity(true);
  return previous;
}

int TUIClock::Subscribe(TFrameHandler handler) {
  Subscribers& s = Subs();
  const int id = s.NextId++;
  const bool first = s.Handlers.empty();
  s.Handlers.emplace(id, std::make_shared<TFrameHandler>(std::move(handler)));
  if (first) Current().Activity(true);
  return id;
}

void TUIClock::Unsubscribe(int id) {
  Subscribers& s = Subs();
  if (s.Handlers.erase(id) && s.Handlers.empty() && Installed()) Installed()->Activity(false);
}

int TUIClock::SubscriberCount() { return int(Subs().Handlers.size()); }

void TUIClock::Frame(double now) {
  Subscribers& s = Subs();
  if (s.Handlers.empty()) return;
  // Those subscribed when the frame starts hear it, unless they go during it.
  const int last = s.NextId - 1;
  int id = 0;
  // Each step looks up the next id afresh, since a handler may erase entries and so invalidate a
  // stored iterator. With ids 1, 2 and 3, if handler 1 removes 2 and adds 4, this frame calls 1
  // and 3.
  for (;;) {
    auto it = s.Handlers.upper_bound(id);
    if (it == s.Handlers.end() || it->first > last) break;
    id = it->first;
    std::shared_ptr<TFrameHandler> h = it->second;  // survives its own unsubscription
    if (*h) (*h)(now);
  }
}

// ---- real clock ----

struct TRealUIClock::Impl {
  QElapsedTimer Elapsed;
  std::unique_ptr<QTimer> Timer;
};

TRealUIClock::TRealUIClock() : D(std::make_unique<Impl>()) { D->Elapsed.start(); }

TRealUIClock::~TRealUIClock() = default;

double TRealUIClock::Now() const { return double(D->Elapsed.nsecsElapsed()) / 1e9; }

void TRealUIClock::Activity(bool any) {
  if (!any) {
    if (D->Timer) D->Timer->stop();
    return;
  }
  if (!D->Timer) {
    D->Timer = std::make_unique<QTimer>();
    D->Timer->setTimerType(Qt::PreciseTimer);
    // 1000 / 60 rounds to 17 ms, slightly more than a frame. Handlers get the measured time, so
    // the rounding does not add up.
    D->Timer->setInterval(int(std::lround(kFrameInterval * 1000)));
    QObject::connect(D->Timer.get(), &QTimer::timeout, [this] { Frame(Now()); });
  }
  if (!D->Timer->isActive()) D->Timer->start();
}

// ---- manual clock ----

void TManualUIClock::Advance(double seconds) {
  // Written this way round, the test also turns away NaN.
  if (!(seconds > 0)) return;
  FCarry += seconds;
  // A tiny tolerance so that 0.5 s is 30 frames despite rounding.
  const int frames = int(std::floor(FCarry / kFrameInterval + 1e-9));
  // The tolerance can round up to a frame that is not quite complete, which would leave a tiny
  // negative rest. Two calls of 0.01 s give 0 frames, then 1, with about 0.0033 s carried on.
  FCarry = std::max(0.0, FCarry - frames * kFrameInterval);
  StepFrames(frames);
}

void TManualUIClock::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    FNow += kFrameInterval;
    Frame(FNow);
  }
}

TUIClockScope::TUIClockScope() {
  auto clock = std::make_unique<TManualUIClock>();
  // The installed slot owns the clock; this pointer is valid only while the clock stays installed,
  // so nested scopes must end in reverse order.
  FClock = clock.get();
  FPrevious = TUIClock::Install(std::move(clock));
}

TUIClockScope::~TUIClockScope() {
  // Null if no clock existed before the scope; a new real clock is then installed. The manual
  // clock that Install returns is destroyed here.
  std::unique_ptr<TUIClock> previous = std::move(FPrevious);
  if (previous) TUIClock::Install(std::move(previous));
  else TUIClock::Install(nullptr);
}
