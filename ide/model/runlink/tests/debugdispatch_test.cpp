// The runner's command dispatch on a debugger that records what it is asked to do.
#include "ide/model/runlink/debugdispatch.h"
#include "ide/model/runlink/debugmessages.h"

#include <gtest/gtest.h>

namespace {

// Feeds JSON command lines to TRunnerDebugDispatch and checks both of its outlets: the calls that
// reach a recording debugger and the lines handed to the send callback. The recorder keeps
// breakpoint sets and watches apart from the named calls, so a test can count how often
// breakpoints were armed without touching the call order. Its pause flag starts true, so commands
// first meet a paused script.
class TRecorder : public IQvScriptDebugger {
public:
  void SetDebugEnabled(bool) override {}
  void SetBreakpoints(const QVector<TQvBreakpoint>& items) override { Sets.push_back(items); }
  void SetWatchExpressions(const QStringList& exprs) override { Watches = exprs; }
  // Only the exact text 1+2 has a value here; other expressions give an empty value and the error
  // "bad".
  void EvaluateWatch(const QString& expression, QString& value, QString& error) override
  {
    Calls << QStringLiteral("evaluate");
    value = expression == QLatin1String("1+2") ? QStringLiteral("3") : QString();
    error = value.isEmpty() ? QStringLiteral("bad") : QString();
  }
  void DebugContinue() override
  {
    Calls << QStringLiteral("continue");
    // GetDebugState reports this flag, so continue ends the pause, while the two step calls leave
    // it in place.
    Paused = false;
  }
  void DebugStepInto() override { Calls << QStringLiteral("stepInto"); }
  void DebugStepOver() override { Calls << QStringLiteral("stepOver"); }
  void DebugPause() override { Calls << QStringLiteral("pause"); }
  TQvDebugState GetDebugState() override
  {
    TQvDebugState st;
    st.Paused = Paused;
    st.UnitName = QStringLiteral("Main");
    st.Line = 4;
    return st;
  }
  void SetOnDebugPaused(const TQvDebugPausedEvent&) override {}

  QVector<QVector<TQvBreakpoint>> Sets;
  QStringList Watches, Calls;
  bool Paused = true;
};

QString NameOf(const QString& line)
{
  QString name;
  ParseDebugMessage(line, name);
  return name;
}

}  // namespace

TEST(RunnerDebugDispatch, CommandsDriveTheDebuggerAndAnswer)
{
  TRunnerDebugDispatch dispatch;
  TRecorder debugger;
  QStringList sent;
  const auto send = [&](const QString& l) { sent << l; };
  dispatch.Dispatch(DebugCmdSetWatches({QStringLiteral("s")}), debugger, send);
  EXPECT_EQ(debugger.Watches, QStringList{QStringLiteral("s")});
  ASSERT_EQ(sent.size(), 1);  // paused: the watches come back at once
  EXPECT_EQ(NameOf(sent[0]), QStringLiteral("paused"));
  dispatch.Dispatch(DebugCmdEvaluate(QStringLiteral("1+2")), debugger, send);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[1], DebugEventEvaluated(QStringLiteral("1+2"), QStringLiteral("3"), QString()));
  // None of these five lines may raise, answer or reach the debugger: sent stays at two and Calls
  // still holds just the evaluate.
  for (const char* odd : {"", "not json", "[1]", "{\"cmd\":1}", "{\"cmd\":\"dance\"}"})
    dispatch.Dispatch(QString::fromLatin1(odd), debugger, send);
  EXPECT_EQ(sent.size(), 2);
  EXPECT_EQ(debugger.Calls, QStringList{QStringLiteral("evaluate")});
  // Command names match regardless of letter case, so STEPOVER still reaches DebugStepOver.
  dispatch.Dispatch(QStringLiteral("{\"cmd\":\"STEPOVER\"}"), debugger, send);
  dispatch.Dispatch(DebugCmdContinue(), debugger, send);
  EXPECT_EQ(debugger.Calls.mid(1), (QStringList{QStringLiteral("stepOver"), QStringLiteral("continue")}));
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[2], DebugEventRunning());
}

TEST(RunnerDebugDispatch, AnUnchangedBreakpointSetIsNotArmedAgain)
{
  TRunnerDebugDispatch dispatch;
  TRecorder debugger;
  dispatch.ApplyBreakpoints(debugger, {{QStringLiteral("Main"), 4}, {QStringLiteral("Lib"), 2}});
  ASSERT_EQ(debugger.Sets.size(), 1);
  // The same set again, in another order and letter case: the pause's breakpoint stays as it is.
  dispatch.Dispatch(DebugCmdSetBreakpoints({{QStringLiteral("lib"), 2}, {QStringLiteral("MAIN"), 4}}), debugger, nullptr);
  EXPECT_EQ(debugger.Sets.size(), 1);
  dispatch.Dispatch(DebugCmdSetBreakpoints({{QStringLiteral("Main"), 4}}), debugger, nullptr);
  ASSERT_EQ(debugger.Sets.size(), 2);
  EXPECT_EQ(debugger.Sets[1].size(), 1);
  dispatch.Dispatch(DebugCmdSetBreakpoints({}), debugger, nullptr);
  EXPECT_EQ(debugger.Sets.size(), 3);
  // An empty set after one breakpoint was a change; an empty set after an empty set is not, so the
  // count stays at 3.
  dispatch.Dispatch(DebugCmdSetBreakpoints({}), debugger, nullptr);
  EXPECT_EQ(debugger.Sets.size(), 3);
}
