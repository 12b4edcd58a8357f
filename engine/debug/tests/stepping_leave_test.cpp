// Stepping by line through a jump that leaves a protected block: the stop after the jump is
// in the finally part it leaves, the next one where the jump lands.
#include "engine/debug/tests/debug_session.h"
#include "engine/values/conversions.h"

#include <gtest/gtest.h>

using dbgtest::Session;

namespace {

const QString kBreakOutOfTry = QStringLiteral(
    "var s, i;\r\n"                  // 1
    "begin\r\n"                      // 2
    "  s := 0;\r\n"                  // 3
    "  for i := 1 to 3 do\r\n"       // 4
    "    try\r\n"                    // 5
    "      if i = 2 then break;\r\n" // 6
    "      s := s + 1;\r\n"          // 7
    "    finally\r\n"                // 8
    "      s := s + 10;\r\n"         // 9
    "    end;\r\n"                   // 10
    "  Result := s;\r\n"             // 11
    "end.");                         // 12

QList<int> StepThrough(const QString& source, void (Session::*step)(), int expected) {
  Session d(source);
  d.Compile();
  QList<int> lines;
  d.OnPause = [&](Session& s) {
    if (s.Line() < 0) return;
    lines << s.Line();
    if (lines.size() > 40) {
      s.Continue();
      return;
    }
    (s.*step)();
  };
  d.Scripter.SetPaused(true);
  EXPECT_EQ(VarToInt(d.Run()), expected);
  EXPECT_FALSE(d.Scripter.Paused());
  return lines;
}

}  // namespace

TEST(SteppingLeavingJump, BreakStopsInTheFinallyThenAfterTheLoop) {
  for (auto step : {&Session::StepOver, &Session::StepInto}) {
    const QList<int> lines = StepThrough(kBreakOutOfTry, step, 21);
    // First pass, second pass up to the break, the finally it leaves, after the loop.
    EXPECT_EQ(lines, (QList<int>{3, 4, 5, 6, 7, 9, 4, 5, 6, 9, 11, 12}));
  }
}

// A breakpoint in the finally part stops once per pass, also on the pass that breaks.
TEST(SteppingLeavingJump, BreakpointInTheFinallyStopsOnTheLeavingPass) {
  Session d(kBreakOutOfTry);
  d.Compile();
  d.BreakAt(9);
  QList<int> values;
  d.OnPause = [&](Session& s) {
    values << VarToInt(s.Watch(QStringLiteral("i")).Value);
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 21);
  EXPECT_EQ(values, (QList<int>{1, 2}));
}
