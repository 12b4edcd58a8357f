#pragma once
// Waiting on the UI thread without letting the user reach the scripts.
//
// While a TQvBlockingWaitScope exists, an application event filter drops (never defers) user
// input and close requests aimed at script forms; queued work, timers and painting go on.
// QvBlockingWait pumps one application message per turn (TApplication::HandleMessage, which
// idles briefly when nothing is pending) until `done` says so. The debugger's pauses and the
// cloud client's waits use both.
//
// The stop request (QvRequestStop) ends every blocking wait: a wait in progress ends at its
// next turn with its failure result, and later ones end at once.

#include <functional>

class TQvBlockingWaitScope {
public:
  TQvBlockingWaitScope();
  ~TQvBlockingWaitScope();
  TQvBlockingWaitScope(const TQvBlockingWaitScope&) = delete;
  TQvBlockingWaitScope& operator=(const TQvBlockingWaitScope&) = delete;
  // A wait is in progress (nested waits share one filter).
  static bool Active();
};

// Pumps until `done` returns true, the application terminates or `timeoutMs` passed (< 0: no
// limit). True when `done` ended it.
bool QvBlockingWait(const std::function<bool()>& done, int timeoutMs = -1);

// One turn of a blocking wait: queued calls, then one application message.
void QvBlockingWaitTurn();

// ---- the stop request ----
// Asked for from any thread (the runner's stop signal) when the process must end soon: every
// QvBlockingWait ends with false (the cloud waits and the debugger's exception hold end the
// same way), and the script engine's halt request is set (engine/vm/halt_request.h), so script
// code halts at its next jump or call and a debugger pause lets go. The request stays set.
void QvRequestStop() noexcept;
bool QvStopRequested() noexcept;
// Back to running normally (the engine's halt request too): a new session in the same
// process, and tests.
void QvClearStopRequest() noexcept;
