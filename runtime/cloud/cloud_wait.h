// Blocking waits for cloud answers on the UI thread.
//
// The hook handlers of the project runner and of the runner's cloud bridge turn one asynchronous
// service call into a blocking call with a deadline. While they wait, queued work and painting go
// on and user input to script forms is dropped (TQvBlockingWaitScope). The state a call's two
// callbacks fill is held by shared_ptr, so an answer that arrives after the deadline lands in a
// live object nobody reads any more. Only one such wait runs at a time: a hook called from queued
// work while another waits gets the in-progress result at once (TQvCloudWaitGuard).
#pragma once

#include <QString>

#include <functional>
#include <memory>

inline constexpr int kCloudWaitSliceMs = 10;         // the project runner's slices
inline constexpr int kBridgeCloudWaitSliceMs = 50;   // the runner's cloud bridge
inline constexpr int kCloudQueryWaitMs = 30000;
inline constexpr int kCloudSendWaitMs = 20000;

// The blocking calls and their texts.
enum class TQvCloudCall { Query, Post, Sql, UserData, Notifications, Param, Send, Mail };

// "Cloud query timed out." ... picked for the UI language; empty for calls without one.
QString CloudTimedOutText(TQvCloudCall call);
// "Cloud query service returned an empty error." ... picked; empty for calls without one.
QString CloudEmptyErrorText(TQvCloudCall call);
// "A cloud request is already in progress." picked.
QString CloudBusyText();
// "The server returned an empty error." picked (the notification texts).
QString CloudServerEmptyErrorText();

// The shared state of one blocking call.
template <typename TResult>
struct TQvCloudWaitState {
  bool Done = false;
  TResult Result{};
};

template <typename TResult>
std::shared_ptr<TQvCloudWaitState<TResult>> MakeCloudWaitState(TResult initial) {
  auto state = std::make_shared<TQvCloudWaitState<TResult>>();
  state->Result = std::move(initial);
  return state;
}

// The query-like calls (lists, saves, SQL, user data, notifications) share their result handling.
struct TQvCloudQueryResult;
using TQvCloudQueryState = std::shared_ptr<TQvCloudWaitState<TQvCloudQueryResult>>;
// "[]" and the in-progress text: the answer of a call made while another waits.
TQvCloudQueryResult CloudBusyResult();
// A state that starts unsuccessful with `json` and the call's time-out text.
TQvCloudQueryState NewCloudQueryState(TQvCloudCall call, const QString& json);
// Success: the delivered text, no error. Error: the delivered message, or the call's empty-error text.
std::function<void(const QString&)> CloudQueryOk(const TQvCloudQueryState& state);
std::function<void(const QString&)> CloudQueryError(const TQvCloudQueryState& state, TQvCloudCall call);

// Waits on the UI thread until done() holds or `timeoutMs` have passed on the runtime clock,
// running queued work in slices of `sliceMs` (and, with an application object, its events, user
// input to script forms dropped); then gives queued work one last turn. Returns done(); false
// once the stop request (QvRequestStop) has ended the wait.
bool QvCloudWait(const std::function<bool()>& done, int timeoutMs, int sliceMs = kCloudWaitSliceMs);

// The one-request guard: Acquired() is false when another blocking cloud call is waiting.
class TQvCloudWaitGuard {
public:
  TQvCloudWaitGuard();
  ~TQvCloudWaitGuard();
  TQvCloudWaitGuard(const TQvCloudWaitGuard&) = delete;
  TQvCloudWaitGuard& operator=(const TQvCloudWaitGuard&) = delete;
  bool Acquired() const { return FAcquired; }
  static bool Busy();

private:
  bool FAcquired;
};
