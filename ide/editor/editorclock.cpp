#include "ide/editor/editorclock.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

class SystemTimer : public TEditorTimer {
 public:
  explicit SystemTimer(std::function<void()> tick) { QObject::connect(&timer_, &QTimer::timeout, std::move(tick)); }
  void Start(int ms) override { timer_.start(ms); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class SystemClock : public TEditorClock {
 public:
  SystemClock() { elapsed_.start(); }
  uint64_t NowMs() const override { return uint64_t(elapsed_.elapsed()); }
  std::unique_ptr<TEditorTimer> CreateTimer(std::function<void()> tick) override {
    return std::make_unique<SystemTimer>(std::move(tick));
  }

 private:
  QElapsedTimer elapsed_;
};

TEditorClock* gInstalled = nullptr;

}  // namespace

TEditorClock& EditorClock() {
  static SystemClock system;
  return gInstalled ? *gInstalled : system;
}

TEditorClock* SetEditorClock(TEditorClock* AClock) {
  TEditorClock* previous = gInstalled;
  gInstalled = AClock;
  return previous;
}

class TManualEditorClock::Timer : public TEditorTimer {
 public:
  Timer(TManualEditorClock* clock, std::function<void()> tick) : clock_(clock), tick_(std::move(tick)) {
    clock_->timers_.push_back(this);
  }
  ~Timer() override {
    if (clock_) std::erase(clock_->timers_, this);
  }
  void Start(int ms) override {
    interval_ = std::max(ms, 1);
    due_ = (clock_ ? clock_->now_ : 0) + uint64_t(interval_);
    active_ = true;
  }
  void Stop() override { active_ = false; }
  bool Active() const override { return active_; }

  TManualEditorClock* clock_;
  std::function<void()> tick_;
  int interval_ = 1;
  uint64_t due_ = 0;
  bool active_ = false;
};

TManualEditorClock::TManualEditorClock() = default;

TManualEditorClock::~TManualEditorClock() {
  for (Timer* t : timers_) t->clock_ = nullptr;
}

std::unique_ptr<TEditorTimer> TManualEditorClock::CreateTimer(std::function<void()> ATick) {
  return std::make_unique<Timer>(this, std::move(ATick));
}

void TManualEditorClock::Advance(uint64_t AMs) {
  const uint64_t target = now_ + AMs;
  for (;;) {
    Timer* next = nullptr;
    for (Timer* t : timers_)
      if (t->active_ && t->due_ <= target && (!next || t->due_ < next->due_)) next = t;
    if (!next) break;
    now_ = next->due_;
    next->due_ += uint64_t(next->interval_);
    next->tick_();  // may stop or destroy timers
  }
  now_ = target;
}
