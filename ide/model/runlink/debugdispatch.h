// Both ends' handling of a channel line. The runner's end of the debug commands: one line in, the
// debugger driven, the answer (if the command has one) handed back as a built event line. The
// IDE's end of the events: one line in, the handler of its event called.
#pragma once

#include "runtime/core/script_runtime.h"

#include <QString>
#include <QVector>
#include <functional>

class TRunnerDebugDispatch {
public:
  using TSend = std::function<void(const QString& ALine)>;

  // Runs one line of the channel against ADebugger. Lines that are not a command object, and
  // unknown commands, do nothing.
  void Dispatch(const QString& ALine, IQvScriptDebugger& ADebugger, const TSend& ASend);
  // Sets the breakpoints unless they are the set the debugger already holds (order and letter case
  // of the unit aside): re-arming the breakpoint of the line a pause sits on would make the next
  // continue stop there again.
  void ApplyBreakpoints(IQvScriptDebugger& ADebugger, const QVector<TQvBreakpoint>& AItems);

private:
  QVector<TQvBreakpoint> FApplied;  // sorted by unit, then line
};

// What the IDE does with the runner's events; an unset handler ignores its event.
struct TIDEDebugEventHandlers {
  std::function<void(const TQvDebugState& AState)> Paused;
  std::function<void()> Running;
  std::function<void(const QString& AExpr, const QString& AValue, const QString& AError)> Evaluated;
};

// Calls the handler of the line's event ("paused", "running", "evaluated"); other lines and events
// do nothing.
void DispatchDebugEvent(const QString& ALine, const TIDEDebugEventHandlers& AHandlers);
