// Line and instruction breakpoints on real WyxPascal units, with watches at each stop.
#include "engine/debug/tests/debug_session.h"
#include "engine/values/conversions.h"
#include "engine/vm/breakpoints.h"

#include <gtest/gtest.h>

using dbgtest::Session;

namespace {

const QString kLoop = QStringLiteral(
    "var i, s;\r\n"             // 1
    "begin\r\n"                 // 2
    "  s := 0;\r\n"             // 3
    "  for i := 1 to 3 do\r\n"  // 4
    "    s := s + i;\r\n"       // 5
    "  Result := s;\r\n"        // 6
    "end.");                    // 7

const QString kCall = QStringLiteral(
    "var total, i;\r\n"         // 1
    "procedure AddTo(n);\r\n"   // 2
    "var twice;\r\n"            // 3
    "begin\r\n"                 // 4
    "  twice := n * 2;\r\n"     // 5
    "  total := total + twice;\r\n"  // 6
    "end;\r\n"                  // 7
    "begin\r\n"                 // 8
    "  total := 0;\r\n"         // 9
    "  for i := 1 to 2 do\r\n"  // 10
    "    AddTo(i);\r\n"         // 11
    "  Result := total;\r\n"    // 12
    "end.");                    // 13

}  // namespace

// A breakpoint on a loop body stops once per pass; a watch on the loop's variables gives the
// pass's values, an unknown name a compile error; the run still returns its result.
TEST(LineBreakpoints, StopOncePerPassWithWatches) {
  Session d(kLoop);
  d.Compile();
  TwsScriptBreak* b = d.BreakAt(5);
  QList<int> lines, values;
  QList<TWatchStatus> unknown;
  d.OnPause = [&](Session& s) {
    lines << s.Line();
    const Session::WatchValue w = s.Watch(QStringLiteral("s * 10 + i"));
    EXPECT_EQ(w.Status, wsEvaluated) << w.Error.toStdString();
    values << VarToInt(w.Value);
    unknown << s.Watch(QStringLiteral("NoSuchName + 1")).Status;
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(lines, (QList<int>{5, 5, 5}));
  EXPECT_EQ(values, (QList<int>{1, 12, 33}));
  EXPECT_EQ(unknown, (QList<TWatchStatus>{wsCompileError, wsCompileError, wsCompileError}));
  EXPECT_EQ(d.BreakpointStops, 3);
  ASSERT_EQ(b->BreakList().size(), 1u);
  EXPECT_EQ(b->BreakList()[0]->PassCount, 3);
  // The breakpoint stays for the next run, which counts on.
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(b->BreakList()[0]->PassCount, 6);
}

// Watches see a routine's arguments and locals and the unit's globals, and leave the paused
// routine exactly where it was.
TEST(LineBreakpoints, WatchesInARoutineFrame) {
  Session d(kCall);
  d.Compile();
  d.BreakAt(6);
  QStringList seen;
  d.OnPause = [&](Session& s) {
    for (const char* e : {"n", "twice", "total", "n + twice * 100"}) {
      const Session::WatchValue w = s.Watch(QString::fromLatin1(e));
      seen << (w.Status == wsEvaluated ? VarToStr(w.Value) : QStringLiteral("status %1").arg(int(w.Status)));
    }
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(seen, (QStringList{"1", "2", "0", "201", "2", "4", "2", "402"}));
}

TEST(LineBreakpoints, AppliedAfterARecompileAndRemovedWithTheirLine) {
  Session d(kLoop);
  d.Compile();
  TwsScriptBreak* b = d.BreakAt(5);
  d.Compile();  // the machine's breakpoints go with the old list; the line break stays
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(d.BreakpointStops, 3);
  EXPECT_EQ(b->BreakList()[0]->PassCount, 3);
  // A line with no instruction holds no breakpoint; toggling the line off ends the stops.
  d.BreakAt(2);
  EXPECT_EQ(d.Unit->Breaks().FindByLine(2)->BreakList().size(), 0u);
  d.Unit->Breaks().ToggleBreak(5);
  EXPECT_EQ(d.Machine().BreakPoints().Count(), 0);
  d.BreakpointStops = 0;
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(d.BreakpointStops, 0);
}

// Toggling a breakpoint at a routine's entry lands on the first instruction of the same row,
// and toggling it off again restores that instruction field for field.
TEST(InstructionBreakpoints, ToggleTwiceRestoresTheInstruction) {
  Session d(QStringLiteral("var g;\r\nprocedure P; begin g := 7; end;\r\nbegin\r\n  P;\r\n  Result := g;\r\nend."));
  d.Compile();
  d.Scripter.SolveAbsoluteAddressing();
  TwsVirtualMachine& m = d.Machine();
  TSimplifiedCode* entry = m.EntryPoint(QStringLiteral("p"));
  ASSERT_EQ(entry->OpCode, inPrepare);
  TSimplifiedCode* first = entry->Next;
  const TSimplifiedCode before = *first;
  EXPECT_FALSE(m.DebugToggleBreakPoint(entry));
  EXPECT_EQ(entry->OpCode, inPrepare);
  EXPECT_EQ(first->OpCode, inBreakPoint);
  EXPECT_EQ(first->vDebugInfo, before.vDebugInfo);
  EXPECT_EQ(m.BreakPoints().BreakPointByLine(2), m.BreakPoints().GetItem(0));
  EXPECT_TRUE(m.DebugToggleBreakPoint(entry));
  EXPECT_EQ(first->OpCode, before.OpCode);
  EXPECT_EQ(first->Next, before.Next);
  EXPECT_EQ(first->vInteger, before.vInteger);
  EXPECT_EQ(first->vString, before.vString);
  EXPECT_EQ(first->vDebugInfo, before.vDebugInfo);
  EXPECT_EQ(first->vPointer, before.vPointer);
  EXPECT_EQ(first->Compute.FCode, before.Compute.FCode);
  EXPECT_EQ(first->vSave1, before.vSave1);
  EXPECT_EQ(m.BreakPoints().Count(), 0);
  // Refused targets.
  EXPECT_FALSE(m.DebugToggleBreakPoint(nullptr));
  EXPECT_EQ(m.DebugToggleBreakLine(99), nullptr);
  EXPECT_FALSE(m.BreakPoints().RemoveBreakPoint(first));
  EXPECT_EQ(m.DebugExecutionLine(), -1);
  EXPECT_EQ(VarToInt(d.Run()), 7);
}

// Removing the breakpoint the machine stands on makes the restored original the next
// instruction; the run goes on unchanged.
TEST(InstructionBreakpoints, RemovedWhilePausedOnIt) {
  Session d(kLoop);
  d.Compile();
  d.Scripter.SolveAbsoluteAddressing();
  TSimplifiedCode* target = d.Machine().InstructionByLine(5);
  ASSERT_NE(d.Machine().BreakPoints().InsertNormalBreak(target), nullptr);
  int stops = 0;
  d.OnPause = [&](Session& s) {
    ++stops;
    EXPECT_TRUE(s.Machine().BreakPoints().RemoveBreakPoint(target));
    EXPECT_EQ(s.Machine().NextInstruction(), target);
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(stops, 1);
}

// Breakpoints set again while the machine stands on one (an IDE re-sending its list) do not stop
// again on the line being left: the loop body still stops once per pass.
TEST(InstructionBreakpoints, SetAgainWhilePausedOnItStopsOncePerPass) {
  Session d(kLoop);
  d.Compile();
  d.Scripter.SolveAbsoluteAddressing();
  TSimplifiedCode* target = d.Machine().InstructionByLine(5);
  ASSERT_NE(d.Machine().BreakPoints().InsertNormalBreak(target), nullptr);
  QList<int> values;
  d.OnPause = [&](Session& s) {
    values << VarToInt(s.Watch(QStringLiteral("s * 10 + i")).Value);
    EXPECT_TRUE(s.Machine().BreakPoints().RemoveBreakPoint(target));
    ASSERT_NE(s.Machine().BreakPoints().InsertNormalBreak(target), nullptr);
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(values, (QList<int>{1, 12, 33}));
}

// Run to a line or to an instruction: one stop, nothing left behind, no breakpoint event.
TEST(InstructionBreakpoints, RunToLineAndToPointStopOnce) {
  for (bool toLine : {true, false}) {
    SCOPED_TRACE(toLine ? "to line" : "to point");
    Session d(kLoop);
    d.Compile();
    d.Scripter.SolveAbsoluteAddressing();
    QList<int> lines;
    d.OnPause = [&](Session& s) {
      lines << s.Line();
      s.Continue();
    };
    if (toLine)
      d.Scripter.DebugRunToLine(5);
    else
      d.Scripter.DebugRunToPoint(d.Machine().InstructionByLine(5));
    EXPECT_EQ(lines, (QList<int>{5}));
    EXPECT_EQ(d.BreakpointStops, 0);
    EXPECT_EQ(d.Unit->Breaks().Count(), 0);
    EXPECT_EQ(d.Machine().BreakPoints().Count(), 0);
    EXPECT_FALSE(d.Scripter.Running());
  }
}
