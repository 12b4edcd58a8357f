// Stepping by line as the host does it, and the pause wait's contract with the debug hook.
#include "engine/debug/tests/debug_session.h"
#include "engine/values/conversions.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

using dbgtest::Session;

namespace {

const QString kCall = QStringLiteral(
    "var total, i;\r\n"              // 1
    "procedure AddTo(n);\r\n"        // 2
    "var twice;\r\n"                 // 3
    "begin\r\n"                      // 4
    "  twice := n * 2;\r\n"          // 5
    "  total := total + twice;\r\n"  // 6
    "end;\r\n"                       // 7
    "begin\r\n"                      // 8
    "  total := 0;\r\n"              // 9
    "  for i := 1 to 2 do\r\n"       // 10
    "    AddTo(i);\r\n"              // 11
    "  Result := total;\r\n"         // 12
    "end.");                         // 13

// Runs kCall paused from its start and answers every stop with `step`; the rows it stopped on.
QList<int> StepThrough(void (Session::*step)(), const std::function<void(Session&)>& setup = {}) {
  Session d(kCall);
  d.Compile();
  if (setup) setup(d);
  QList<int> lines;
  d.OnPause = [&](Session& s) {
    // Between a routine's end and its caller's next instruction there is no row to show:
    // the pause goes on in the caller.
    if (s.Line() < 0) return;
    lines << s.Line();
    if (lines.size() > 40) { s.Continue(); return; }
    (s.*step)();
  };
  d.Scripter.SetPaused(true);
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_FALSE(d.Scripter.Paused());
  return lines;
}

}  // namespace

TEST(Stepping, IntoEntersTheRoutineAndFollowsTheLoop) {
  EXPECT_EQ(StepThrough(&Session::StepInto), (QList<int>{9, 10, 11, 5, 6, 7, 10, 11, 5, 6, 7, 10, 12, 13}));
}

TEST(Stepping, OverRunsCallsToTheirEnd) {
  EXPECT_EQ(StepThrough(&Session::StepOver), (QList<int>{9, 10, 11, 10, 11, 10, 12, 13}));
}

// Stepping over a call whose routine holds a breakpoint stops there; the armed step stops
// later at the next row at its depth.
TEST(Stepping, OverACallStopsAtABreakpointInside) {
  EXPECT_EQ(StepThrough(&Session::StepOver, [](Session& d) { d.BreakAt(6); }),
            (QList<int>{9, 10, 11, 6, 7, 10, 11, 6, 7, 10, 12, 13}));
}

// Instruction steps: into enters the call, over runs it whole.
TEST(Stepping, ByInstruction) {
  for (bool into : {true, false}) {
    SCOPED_TRACE(into ? "trace into" : "step over");
    Session d(kCall);
    d.Compile();
    d.BreakAt(11);
    int maxDepth = 0, stops = 0;
    d.OnPause = [&](Session& s) {
      maxDepth = std::max(maxDepth, s.Machine().DebugStackLevel());
      if (++stops > 200 || s.Line() < 0) {
        s.Continue();
        return;
      }
      into ? s.Scripter.DebugTraceInto() : s.Scripter.DebugStepOver();
    };
    EXPECT_EQ(VarToInt(d.Run()), 6);
    EXPECT_LT(stops, 200);
    EXPECT_EQ(maxDepth, into ? 2 : 1);
  }
}

// The debug hook is called over and over while paused; a hook that raises ends the wait and
// the run with its error, and the machine is not left paused or hooking.
TEST(PauseWait, HookCalledUntilResumedAndErrorsEndTheRun) {
  Session d(kCall);
  d.Compile();
  d.BreakAt(5);
  int calls = 0;
  d.OnPause = [&](Session& s) {
    if (++calls % 3 == 0) s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(calls, 6);  // two stops, resumed at the third call of each
  EXPECT_GE(d.SingleHooks, 2);

  d.OnPause = [](Session&) { throw EAbort(QStringLiteral("stopped by the host")); };
  EXPECT_THROW(d.Run(), EAbort);
  EXPECT_FALSE(d.Scripter.Running());
  EXPECT_FALSE(d.Scripter.Paused());
  EXPECT_EQ(d.Machine().FHooking, 0);
  // Halting from the hook ends the run at once.
  d.OnPause = [](Session& s) { s.Scripter.Halt(); };
  d.Run();
  EXPECT_FALSE(d.Scripter.Running());
}

// Without a debug hook a headless machine cannot be resumed by anyone, so it goes on.
TEST(PauseWait, NoHookResumes) {
  Session d(kCall);
  d.Compile();
  d.Scripter.OnDebugHook = {};
  d.BreakAt(5);
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(d.BreakpointStops, 2);
}

// Pausing reaches every unit's machine; the machine's own write fires its event once per change.
TEST(PauseState, ReachesEveryUnitAndFiresOncePerChange) {
  Session d(kCall);
  d.Compile();
  TwsScript* other = d.Scripter.AddScript(QStringLiteral("Other"), QStringLiteral("begin end."), &TwsWyxPascalScript::Create);
  d.Scripter.SetPaused(true);
  EXPECT_TRUE(d.Machine().Paused());
  EXPECT_TRUE(other->CurrentMachine()->Paused());
  d.Scripter.SetPaused(false);
  EXPECT_FALSE(other->CurrentMachine()->Paused());
  int changes = 0;
  d.Machine().OnPauseChanged = {[](void* data, TwsVirtualMachine*) { ++*static_cast<int*>(data); }, &changes};
  d.Machine().SetPaused(true);
  d.Machine().SetPaused(true);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(other->CurrentMachine()->Paused());
  d.Machine().SetPaused(false);
  EXPECT_EQ(changes, 2);
  // Routine entries by name, ignoring case; an unknown one is the machine's run-time error.
  d.Scripter.SolveAbsoluteAddressing();
  EXPECT_EQ(d.Scripter.EntryPoint(QStringLiteral("addto"))->OpCode, inPrepare);
  try {
    d.Scripter.EntryPoint(QStringLiteral("Nope"));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Subroutine 'Nope' does not exist in script"))) << e.Message().toStdString();
  }
}
