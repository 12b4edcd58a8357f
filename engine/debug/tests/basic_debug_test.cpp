// The debugger on a Basic unit: a breakpoint in a loop body stops once per pass, a watch in
// Basic syntax reads the loop's variables, and Interpret-style in-process execution changes them.
#include "engine/debug/in_process.h"
#include "engine/debug/tests/debug_session.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "languages/basic/basic_unit.h"

#include <gtest/gtest.h>

using dbgtest::Session;

namespace {

const QString kBasicLoop = QStringLiteral(
    "Dim i, s\r\n"
    "s = 0\r\n"
    "For i = 1 To 3\r\n"
    "  s = s + i\r\n"
    "Next\r\n"
    "Main = s");

TEST(BasicDebugging, BreakpointAndWatchInABasicUnit) {
  Session d(kBasicLoop, &TwsBasicScript::Create);
  d.Compile();
  TwsScriptBreak* b = d.BreakAt(4);
  QStringList seen;
  d.OnPause = [&](Session& s) {
    const auto w = s.Watch(QStringLiteral("s * 10 + i"));
    seen << QStringLiteral("%1:%2").arg(s.Line()).arg(w.Status == wsEvaluated ? VarToStr(w.Value) : w.Error);
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 6);
  EXPECT_EQ(seen, (QStringList{"4:1", "4:12", "4:33"}));
  EXPECT_EQ(d.BreakpointStops, 3);
  (void)b;
}

TEST(BasicDebugging, InProcessExecutionInThePausedFrame) {
  Session d(kBasicLoop, &TwsBasicScript::Create);
  wsInstallInProcessExecution();
  d.Compile();
  d.BreakAt(4);
  int stops = 0;
  d.OnPause = [&](Session& s) {
    if (stops++ == 0) {
      EXPECT_TRUE(s.Scripter.InProcessExecute(QStringLiteral("s = 100")));
    }
    s.Continue();
  };
  EXPECT_EQ(VarToInt(d.Run()), 106);  // 100 + 1 + 2 + 3
  EXPECT_THROW(wsInProcessExecute(d.Machine(), QStringLiteral("s = 1")), EwsInternalError);  // not running
}

}  // namespace
