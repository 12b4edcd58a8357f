// Fuzz target: bytes as the debug channel's stream, cut with a small line cap, and every line
// through every parser. Nothing may crash, leak or hang; the pending buffer never passes the cap;
// a paused event built from a parsed state parses back to the same state (within the caps), and
// so do breakpoint and watch commands. Every line also goes through the runner's command dispatch
// on a debugger that only records: what it is handed stays within the caps, and every answer is a
// line the IDE's end parses, and every line and answer goes through the IDE's event handling.
#include "ide/model/runlink/debugdispatch.h"
#include "ide/model/runlink/debuglines.h"
#include "ide/model/runlink/debugmessages.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
  if (!ok)
    std::abort();
}

bool SameState(const TQvDebugState& a, const TQvDebugState& b)
{
  if (a.UnitName != b.UnitName || a.Line != b.Line || a.ExceptionText != b.ExceptionText ||
      a.Stack.size() != b.Stack.size() || a.Watches.size() != b.Watches.size())
    return false;
  for (qsizetype i = 0; i < a.Stack.size(); ++i)
    if (a.Stack[i].UnitName != b.Stack[i].UnitName || a.Stack[i].Line != b.Stack[i].Line ||
        a.Stack[i].Routine != b.Stack[i].Routine)
      return false;
  for (qsizetype i = 0; i < a.Watches.size(); ++i)
    if (a.Watches[i].Expression != b.Watches[i].Expression || a.Watches[i].Value != b.Watches[i].Value ||
        a.Watches[i].Error != b.Watches[i].Error)
      return false;
  return true;
}

// Takes what the dispatch hands it and checks it; answers with a state built from the last input.
class TRecordingDebugger : public IQvScriptDebugger {
public:
  void SetDebugEnabled(bool) override {}
  void SetBreakpoints(const QVector<TQvBreakpoint>& items) override
  {
    for (const TQvBreakpoint& bp : items)
      Check(bp.Line >= 1 && bp.Line <= kDebugMaxLine && !bp.UnitName.trimmed().isEmpty());
    ++Calls;
  }
  void SetWatchExpressions(const QStringList& exprs) override
  {
    Watches = exprs;
    ++Calls;
  }
  void EvaluateWatch(const QString& expression, QString& value, QString& error) override
  {
    Check(expression.size() <= kDebugMaxExpressionChars);
    value = expression;
    error.clear();
    ++Calls;
  }
  void DebugContinue() override { Paused = !Paused; }
  void DebugStepInto() override { ++Calls; }
  void DebugStepOver() override { ++Calls; }
  void DebugPause() override { Paused = true; }
  TQvDebugState GetDebugState() override
  {
    TQvDebugState st = State;
    st.Paused = Paused;
    for (const QString& w : Watches)
      st.Watches.push_back({w, w, QString()});
    return st;
  }
  void SetOnDebugPaused(const TQvDebugPausedEvent&) override {}

  TQvDebugState State;
  QStringList Watches;
  bool Paused = true;
  int Calls = 0;
};

void ToTheIde(const QString& line)
{
  TIDEDebugEventHandlers handlers;
  handlers.Paused = [](const TQvDebugState& s) {
    Check(s.Stack.size() <= kDebugMaxFrames && s.Watches.size() <= kDebugMaxWatches);
  };
  handlers.Running = [] {};
  handlers.Evaluated = [](const QString&, const QString&, const QString&) {};
  DispatchDebugEvent(line, handlers);
}

void OnAnswer(const QString& line)
{
  ToTheIde(line);
  // The runner's answers are one line of the channel each, under the line cap, and parse.
  Check(!line.contains(u'\n') && !line.contains(u'\r'));
  Check(line.toUtf8().size() < kDebugMaxLineBytes);
  QString name;
  Check(ParseDebugMessage(line, name) != nullptr && !name.isEmpty());
}

void OnLine(const QString& line)
{
  static TRunnerDebugDispatch dispatch;
  static TRecordingDebugger debugger;
  dispatch.Dispatch(line, debugger, OnAnswer);
  ToTheIde(line);

  QString name;
  const auto message = ParseDebugMessage(line, name);
  if (!message) {
    Check(name.isEmpty());
    return;
  }
  // Built from a parsed state, a paused event re-parses to what was built (texts may be cut).
  const QString built = DebugEventPaused(ParseDebugState(*message));
  QString builtName;
  const auto again = ParseDebugMessage(built, builtName);
  Check(again && builtName == QLatin1String("paused"));
  const TQvDebugState once = ParseDebugState(*again);
  debugger.State = once;
  const auto twice = ParseDebugMessage(DebugEventPaused(once), builtName);
  Check(twice && SameState(once, ParseDebugState(*twice)));

  const QVector<TQvBreakpoint> bps = ParseBreakpointItems(*message);
  for (const TQvBreakpoint& bp : bps)
    Check(bp.Line >= 1 && bp.Line <= kDebugMaxLine && !bp.UnitName.trimmed().isEmpty());
  const auto bpMessage = ParseDebugMessage(DebugCmdSetBreakpoints(bps), builtName);
  Check(bpMessage && builtName == QLatin1String("setBreakpoints") && ParseBreakpointItems(*bpMessage).size() == bps.size());

  const QStringList watches = ParseWatchItems(*message);
  const auto wMessage = ParseDebugMessage(DebugCmdSetWatches(watches), builtName);
  Check(wMessage && ParseWatchItems(*wMessage) == watches);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TLineSplitter cutter(4096);
  // Two reads, split in the middle, so lines and characters cross a read boundary.
  const char* bytes = reinterpret_cast<const char*>(data);
  const qsizetype half = qsizetype(size / 2);
  cutter.Feed(bytes, half, OnLine);
  Check(cutter.PendingBytes() <= 4096);
  cutter.Feed(bytes + half, qsizetype(size) - half, OnLine);
  Check(cutter.PendingBytes() <= 4096);
  return 0;
}
