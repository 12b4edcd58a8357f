/*
 * Turns lines of the debug channel into calls, and calls into answer lines, at both ends. At the
 * runner, a command line is parsed, matched by name without regard to letter case and passed to
 * the debugger; continue, setWatches and evaluate may answer through the send callback. At the
 * IDE, an event line is parsed the same way and goes to the handler set for it. The one state kept
 * between lines is the sorted list of breakpoints last applied.
 */
#include "ide/model/runlink/debugdispatch.h"

#include "ide/model/runlink/debugmessages.h"
#include "platform/json/json_value.h"
#include "platform/rtl/exceptions.h"
#include "runtime/core/ui_language.h"

#include <algorithm>

void TRunnerDebugDispatch::ApplyBreakpoints(IQvScriptDebugger& ADebugger, const QVector<TQvBreakpoint>& AItems)
{
  QVector<TQvBreakpoint> items = AItems;
  // Sorted by unit and line so that the same set in another order compares equal: Main 4, Lib 2
  // and lib 2, main 4 both become Lib 2, Main 4.
  std::sort(items.begin(), items.end(), [](const TQvBreakpoint& a, const TQvBreakpoint& b) {
    const int c = a.UnitName.compare(b.UnitName, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.Line < b.Line;
  });
  const auto same = [](const TQvBreakpoint& a, const TQvBreakpoint& b) {
    return a.Line == b.Line && a.UnitName.compare(b.UnitName, Qt::CaseInsensitive) == 0;
  };
  if (items.size() == FApplied.size() && std::equal(items.begin(), items.end(), FApplied.begin(), same))
    return;
  // The debugger gets the list as it came; the sorted copy serves the next comparison only.
  ADebugger.SetBreakpoints(AItems);
  FApplied = std::move(items);
}

void TRunnerDebugDispatch::Dispatch(const QString& ALine, IQvScriptDebugger& ADebugger, const TSend& ASend)
{
  QString name;
  const std::unique_ptr<JsonObject> message = ParseDebugMessage(ALine, name);
  if (!message)
    return;
  const auto is = [&name](const char* command) { return name.compare(QLatin1String(command), Qt::CaseInsensitive) == 0; };
  const auto send = [&ASend](const QString& json) {
    if (ASend)
      ASend(json);
  };
  if (is("continue")) {
    ADebugger.DebugContinue();
    // The state is read after the call, so a debugger that is paused again by then is reported as
    // paused, not as running.
    const TQvDebugState state = ADebugger.GetDebugState();
    send(state.Paused ? DebugEventPaused(state) : DebugEventRunning());
  } else if (is("stepInto")) {
    ADebugger.DebugStepInto();
  } else if (is("stepOver")) {
    ADebugger.DebugStepOver();
  } else if (is("pause")) {
    ADebugger.DebugPause();
  } else if (is("setBreakpoints")) {
    ApplyBreakpoints(ADebugger, ParseBreakpointItems(*message));
  } else if (is("setWatches")) {
    ADebugger.SetWatchExpressions(ParseWatchItems(*message));
    const TQvDebugState state = ADebugger.GetDebugState();
    // While the script runs there are no values to show, so nothing is answered.
    if (state.Paused)
      send(DebugEventPaused(state));
  } else if (is("evaluate")) {
    const QString expr = message->GetString(QStringLiteral("expr"));
    QString value, error;
    // An expression over the limit is not evaluated, but it is still answered, with an error text.
    if (expr.size() > kDebugMaxExpressionChars) {
      error = Qv::PickUiText(DebugExpressionTooLongText());
    } else {
      try {
        ADebugger.EvaluateWatch(expr, value, error);
      } catch (const Exception& e) {
        // A value may have been filled in before the exception, so it is cleared and the answer
        // carries the error alone.
        value.clear();
        error = e.Message();
      }
    }
    send(DebugEventEvaluated(expr, value, error));
  }
}

void DispatchDebugEvent(const QString& ALine, const TIDEDebugEventHandlers& AHandlers)
{
  QString name;
  const std::unique_ptr<JsonObject> message = ParseDebugMessage(ALine, name);
  if (!message)
    return;
  if (name.compare(QLatin1String("paused"), Qt::CaseInsensitive) == 0) {
    if (AHandlers.Paused)
      AHandlers.Paused(ParseDebugState(*message));
  } else if (name.compare(QLatin1String("running"), Qt::CaseInsensitive) == 0) {
    if (AHandlers.Running)
      AHandlers.Running();
  } else if (name.compare(QLatin1String("evaluated"), Qt::CaseInsensitive) == 0) {
    if (AHandlers.Evaluated)
      AHandlers.Evaluated(message->GetString(QStringLiteral("expr")), message->GetString(QStringLiteral("value")),
                          message->GetString(QStringLiteral("error")));
  }
}
