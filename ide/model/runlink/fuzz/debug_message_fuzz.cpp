// Fuzz target: bytes as the debug channel's stream, cut with a small line cap, and every line
// through every parser. Nothing may crash, leak or hang; the pending buffer never passes the cap;
// a paused event built from a parsed state parses back to the same state (within the caps), and
// so do breakpoint and watch commands.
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

void OnLine(const QString& line)
{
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
