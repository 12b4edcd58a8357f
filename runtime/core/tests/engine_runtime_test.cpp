// The engine runtime on its own: run and routine paths, the two-pass compile, breakpoint
// placement in stored lines and the debugger's text helpers.
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/component/component.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogservice.h"
#include "runtime/core/blocking_wait.h"
#include "runtime/core/engine_script_runtime.h"
#include "runtime/core/script_validator.h"
#include "runtime/core/tests/test_support.h"

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Each test gets its own runtime, and what that runtime logs is gathered in Log in order. Many
// checks read Log.last(), so a line logged after the expected one makes them fail too.
struct RuntimeTest : ::testing::Test {
  std::unique_ptr<TQvEngineScriptRuntime> Rt = std::make_unique<TQvEngineScriptRuntime>();
  QStringList Log;
  void SetUp() override {
    // Set before Prepare, so that lines logged during Prepare are collected as well.
    Rt->SetLogHandler([this](const QString& m) { Log << m; });
    Rt->Prepare();
  }
  void TearDown() override {
    // The runtime goes first, while Log still exists. Members are destroyed in reverse order, so
    // without this reset Log would be gone before the runtime whose handler writes to it.
    Rt.reset();
    TQvScriptValidator::ResetForTesting();
  }
  // Runs the compile and turns its exception into text: an empty result means Compile returned
  // normally. Other exception types pass through and fail the test.
  QString CompileError() {
    try {
      Rt->Compile();
    } catch (const Exception& e) {
      return e.Message();
    }
    return QString();
  }
};

// Code on lines 8 and 12 only (1-based), blank elsewhere.
QString SparseUnit() {
  QString s;
  // Blank lines get their CRLF too, so the loop index is the 1-based line number that the
  // breakpoint tests use.
  for (int i = 1; i <= 13; ++i) {
    if (i == 1) s += "var n: Integer;";
    else if (i == 7) s += "begin";
    else if (i == 8) s += "  n := 1;";
    else if (i == 12) s += "  n := 2;";
    else if (i == 13) s += "end.";
    s += "\r\n";
  }
  return s;
}

// Records the captioned message dialogs it is asked and answers them with one result.
class RecordingAnswerer : public TDialogAnswerer {
public:
  explicit RecordingAnswerer(TModalResult answer) : FAnswer(answer) {}
  struct Asked {
    QString Caption, Message;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
  };
  QList<Asked> Calls;
  void ShowMessage(const QString&) override {}
  TModalResult MessageDialog(const QString& m, TMsgDlgType t, TMsgDlgButtons b, TMsgDlgBtn) override {
    // A dialog asked through the overload without a caption is recorded under a marker text, so a
    // caption check fails clearly instead of finding no call.
    Calls.append({QStringLiteral("<no caption>"), m, t, b});
    return FAnswer;
  }
  TModalResult CaptionedMessageDialog(const QString& c, const QString& m, TMsgDlgType t, TMsgDlgButtons b,
                                      TMsgDlgBtn) override {
    Calls.append({c, m, t, b});
    return FAnswer;
  }
  // The input and file dialogs act as cancelled: false, with the output argument left as it was.
  bool InputQuery(const QString&, const QString&, QString&) override { return false; }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }

private:
  TModalResult FAnswer;
};

} // namespace

TEST_F(RuntimeTest, AskAndCallAsksYesNoCaptionedSoruAndRunsTheChosenRoutine) {
  Rt->AddUnit("Main",
              "procedure Yes;\r\nbegin\r\n  QuorvelLog('yes');\r\nend;\r\n"
              "procedure No;\r\nbegin\r\n  QuorvelLog('no');\r\nend;\r\nbegin\r\nend.",
              "");
  Rt->Compile();
  // Yes runs the yes routine; any other answer (No, or the dialog dismissed) the no routine.
  const struct {
    TModalResult Answer;
    const char* Logged;
  } cases[] = {{mrYes, "[Script] yes"}, {mrNo, "[Script] no"}, {mrCancel, "[Script] no"}};
  for (const auto& c : cases) {
    RecordingAnswerer answerer(c.Answer);
    // The answerer is a local of this loop pass. The previous one is put back before the checks,
    // because a failing ASSERT leaves the test at once and would otherwise leave the service
    // pointing at a destroyed object.
    TDialogAnswerer* previous = DialogService::SetAnswerer(&answerer);
    Rt->AskAndCall("Continue?", "Main.Yes", "Main.No");
    DialogService::SetAnswerer(previous);
    ASSERT_EQ(answerer.Calls.size(), 1);
    EXPECT_EQ(answerer.Calls[0].Caption, "Soru");
    EXPECT_EQ(answerer.Calls[0].Message, "Continue?");
    EXPECT_EQ(answerer.Calls[0].Type, mtConfirmation);
    EXPECT_TRUE(answerer.Calls[0].Buttons == (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(Log.last(), c.Logged);
  }
}

TEST_F(RuntimeTest, CompileTakesFormAndClassUnitsThenMainOnly) {
  // Helpers has neither a form text nor a class directive, so Compile passes over it: the success
  // line names Main alone and the count is 1. Such a unit is compiled when one of its routines is
  // first run, as the breakpoint test for "Later" shows.
  Rt->AddUnit("Helpers", "procedure H;\r\nbegin\r\nend;\r\nbegin\r\nend.", "");
  Rt->AddUnit("Main", "begin\r\nend.", "");
  EXPECT_EQ(CompileError(), "");
  EXPECT_TRUE(Log.contains("[Compile] Success: Main"));
  EXPECT_FALSE(Log.contains("[Compile] Success: Helpers"));
  EXPECT_TRUE(Log.contains("[Compile] Project ready: 1 unit(s) compiled."));
}

TEST_F(RuntimeTest, LibraryUnitsCompileAsTheyLoad) {
  // Form and class units register as libraries, which compiles them: their errors come from
  // AddUnit, logged with the unit's name.
  EXPECT_THROW(Rt->AddUnit("Class1", "{$CLASS TThing}\r\nbegin\r\n  c := ;\r\nend.", ""), Exception);
  EXPECT_TRUE(Log.last().startsWith("[Runtime] Error (Compile Class1): ")) << Log.last().toStdString();
  Rt->AddUnit("Main", "begin\r\n  a := ;\r\nend.", "");
  // Both failing units are named in one exception, after both were logged.
  const QString msg = CompileError();
  EXPECT_TRUE(msg.startsWith("Compile failed: 2 unit(s) have errors. The script was not run.\r\nUnit \"Class1\": Syntax error."))
      << msg.toStdString();
  EXPECT_TRUE(msg.contains("\r\nUnit \"Main\": Syntax error.")) << msg.toStdString();
  // The line AddUnit logged starts with "[Runtime] Error (Compile Class1)" and does not match this
  // filter, so the two hits are the ones Compile logged itself.
  EXPECT_EQ(Log.filter("[Compile] Error: ").size(), 2);
}

TEST_F(RuntimeTest, RunAndRoutinePaths) {
  Rt->AddUnit("Main", "procedure Hello;\r\nbegin\r\n  QuorvelLog('hi');\r\nend;\r\nbegin\r\nend.", "");
  Rt->Compile();
  // RunProc wants "Unit.Routine" with both parts filled. A missing dot or an empty unit part is an
  // invalid path; a well-formed path to an unknown unit gets its own message. These failures are
  // logged, not thrown.
  Rt->RunProc("Hello");
  EXPECT_EQ(Log.last(), "[Runtime] Error (RunProc): invalid path Hello");
  Rt->RunProc(".Hello");
  EXPECT_EQ(Log.last(), "[Runtime] Error (RunProc): invalid path .Hello");
  Rt->RunProc("Nowhere.Hello");
  EXPECT_EQ(Log.last(), "[Runtime] Error (RunProc): unit not found Nowhere");
  Rt->RunProc("Main.Hello");
  EXPECT_EQ(Log.last(), "[Script] hi");
  Rt->RunUnit("Nowhere");
  EXPECT_EQ(Log.last(), "[Runtime] Error: unit not found Nowhere");
  // Unlike RunProc, this call takes a bare routine name and finds the unit itself.
  Rt->CallScriptRoutine("Hello");
  EXPECT_EQ(Log.last(), "[Script] hi");
  Rt->CallScriptRoutine("Main.Missing");
  EXPECT_EQ(Log.last(), "[Runtime] Error (AskAndCall): routine not found Main.Missing");
  // A blank name is ignored without a log line, so the last entry is still the one from the call
  // before.
  Rt->CallScriptRoutine("   ");
  EXPECT_EQ(Log.last(), "[Runtime] Error (AskAndCall): routine not found Main.Missing");
}

TEST_F(RuntimeTest, RunUnitErrorRaisesWithStoredPosition) {
  TQvLineMap inserted;
  inserted.InsertAtTop();  // the caller put a uses line on top
  // Main uses Lib before Lib has been added. That works because a plain unit is not compiled by
  // AddUnit; the names have to resolve by the time Compile runs.
  Rt->AddUnit("Main", "uses Lib;\r\nvar a, b: Integer;\r\nbegin\r\n  a := 0;\r\n  b := 1 div a;\r\nend.", "", inserted);
  Rt->AddUnit("Lib", "begin\r\nend.", "");
  Rt->Compile();
  try {
    Rt->RunUnit("Main");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains("Source position: 4,")) << e.Message().toStdString();
  }
  EXPECT_TRUE(Log.last().startsWith("[Runtime] Error (RunUnit Main): "));
  // A stack dump may be missing from the message, but if there is one its content must be gone. 29
  // is the length of the expected text: 17 characters for "Stack content is:" and 12 for "
  // [REDACTED].".
  const qsizetype dump = Log.last().indexOf("Stack content is:");
  if (dump >= 0) EXPECT_EQ(Log.last().mid(dump, 29), "Stack content is: [REDACTED].");
}

TEST_F(RuntimeTest, ErrorInsideALibraryUnitReportsThatUnitsLine) {
  // Main carries an inserted uses line, Lib none: Lib's line 4 must stay 4 on every path.
  TQvLineMap inserted;
  inserted.InsertAtTop();
  Rt->AddUnit("Main", "uses Lib;\r\nprocedure Go;\r\nbegin\r\n  Lib.Fail;\r\nend;\r\nbegin\r\n  Lib.Fail;\r\nend.", "",
              inserted);
  Rt->AddUnit("Lib", "procedure Fail;\r\nvar a: Integer;\r\nbegin\r\n  a := 0; a := 1 div a;\r\nend;\r\nbegin\r\nend.", "");
  Rt->Compile();
  try {
    Rt->RunUnit("Main");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().contains("Source position: 4,22")) << e.Message().toStdString();
  }
  Rt->RunProc("Main.Go");
  EXPECT_TRUE(Log.last().startsWith("[Runtime] Error (RunProc Main.Go): ")) << Log.last().toStdString();
  EXPECT_TRUE(Log.last().contains("Source position: 4,22")) << Log.last().toStdString();
  Rt->CallScriptRoutine("Main.Go");
  EXPECT_TRUE(Log.last().startsWith("[Runtime] Error (AskAndCall Main.Go): ")) << Log.last().toStdString();
  EXPECT_TRUE(Log.last().contains("Source position: 4,22")) << Log.last().toStdString();
}

TEST_F(RuntimeTest, BreakpointsLandOnCodeInStoredLines) {
  Rt->AddUnit("Main", SparseUnit(), "");
  Rt->Compile();
  Rt->SetBreakpoints({{"Main", 10}, {"", 3}, {"Main", 0}, {"Nowhere", 4}, {"Main", 12}});
  EXPECT_EQ(Log.filter("[Debug]"),
            (QStringList{"[Debug] Breakpoint moved Main:10 -> 12", "[Debug] Breakpoint unit not found: Nowhere:4"}));
  Log.clear();
  Rt->SetBreakpoints({{"Main", 40}, {"Main", 9}});
  EXPECT_EQ(Log.filter("[Debug]"),
            (QStringList{"[Debug] No executable code at Main:40", "[Debug] Breakpoint moved Main:9 -> 8"}));
}

TEST_F(RuntimeTest, FormUnitBreakpointsUseStoredLines) {
  // No directive of its own: the runtime puts one on top, which takes no breakpoint.
  Rt->AddUnit("Form1", "var n: Integer;\r\nbegin\r\n  n := 1;\r\nend.", "object Form1: TForm1\r\nend");
  Rt->Compile();
  EXPECT_EQ(Rt->LineMapOf("Form1").InsertedCount(), 1);
  Rt->SetBreakpoints({{"Form1", 3}});
  EXPECT_TRUE(Log.filter("[Debug]").isEmpty()) << Log.join('\n').toStdString();
  // The added directive is taken out again: the stored text equals what AddUnit was given.
  EXPECT_EQ(Rt->StoredTextOf(Rt->Scripter()->ScriptByName("Form1")), "var n: Integer;\r\nbegin\r\n  n := 1;\r\nend.");
}

TEST_F(RuntimeTest, EvaluateWithoutRunAndStop) {
  // The value starts as "x" so that the empty result proves EvaluateWatch cleared it.
  QString value = "x", error;
  Rt->EvaluateWatch("1 + 1", value, error);
  EXPECT_EQ(value, "");
  EXPECT_EQ(error, "Process is not accessible");
  const TQvDebugState st = Rt->GetDebugState();
  EXPECT_FALSE(st.Paused);
  EXPECT_TRUE(st.Stack.isEmpty());
  Rt->Stop();
  Rt->Stop();  // twice is fine
  EXPECT_FALSE(Rt->IsRunning());
}

// The stop request from another thread, 100 ms after it starts; the milliseconds `run` took.
qint64 RunStoppedFromAnotherThread(const std::function<void()>& run) {
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QvRequestStop();
  });
  QElapsedTimer timer;
  timer.start();
  // `run` has to return normally. An exception would skip the join, and destroying a std::thread
  // that is still joinable ends the process.
  run();
  const qint64 ms = timer.elapsed();
  // Joined before the request is cleared. If `run` came back early, clearing first would let the
  // late request stay set and stop the scripts of the next test.
  stopper.join();
  QvClearStopRequest();
  return ms;
}

TEST_F(RuntimeTest, StopRequestHaltsAScriptInAnEndlessLoop) {
  Rt->AddUnit("Main", "procedure Spin;\r\nvar n;\r\nbegin\r\n  n := 0;\r\n  while True do\r\n    n := n + 1;\r\nend;\r\nbegin\r\nend.", "");
  Rt->Compile();
  // The limit leaves slow machines plenty of room over the 100 ms delay. A loop that ignored the
  // request would hang here rather than fail.
  EXPECT_LT(RunStoppedFromAnotherThread([&] { Rt->RunProc("Main.Spin"); }), 2000);
  // Cleared, the runtime runs scripts again.
  Log.clear();
  Rt->AddUnit("Other", "procedure Hello;\r\nbegin\r\n  QuorvelLog('hi');\r\nend;\r\nbegin\r\nend.", "");
  Rt->Compile();
  Rt->RunProc("Other.Hello");
  // The log was just cleared and may be empty; value() then gives an empty string, where last()
  // would need an entry.
  EXPECT_EQ(Log.value(Log.size() - 1), "[Script] hi");
}

TEST_F(RuntimeTest, StopRequestEndsADebuggerPause) {
  Rt->AddUnit("Main", SparseUnit(), "");
  Rt->Compile();
  Rt->SetDebugEnabled(true);
  int pauses = 0;
  // Nothing continues the pause: only the stop request ends it.
  Rt->SetOnDebugPaused([&](const TQvDebugState&) { ++pauses; });
  Rt->SetBreakpoints({{"Main", 8}});
  EXPECT_LT(RunStoppedFromAnotherThread([&] { Rt->RunUnit("Main"); }), 2000);
  // The handler returns without continuing, so the wait goes on after it. One pause also shows
  // that the stop ended the run instead of resuming it.
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(Log.contains("[Debug] Paused at Main:8")) << Log.join('\n').toStdString();
  EXPECT_FALSE(Rt->GetDebugState().Paused);
  EXPECT_FALSE(Rt->IsRunning());
}

TEST_F(RuntimeTest, UntypedVariablesReachScriptFormMembers) {
  Rt->AddUnit("Form1", "var Counter: Integer;\r\nfunction Twice(x: Integer): Integer;\r\nbegin\r\n  Result := x * 2;\r\nend;\r\n"
                       "begin\r\nend.",
              "object Form1: TForm1\r\nend\r\n");
  // F has no declared type, so Counter and Twice have to be found through the object it holds at
  // run time. The result is 21 * 2 + 5 = 47.
  Rt->AddUnit("Main", "uses Form1;\r\nvar F;\r\nbegin\r\n  F := TForm1.Create(nil);\r\n  F.Counter := 5;\r\n"
                      "  QuorvelLog(IntToStr(F.Twice(21) + F.Counter));\r\n  F.Free;\r\nend.",
              "");
  Rt->Compile();
  Rt->RunUnit("Main");
  EXPECT_EQ(Log.last(), "[Script] 47");
}

// The form a form unit's name stands for is made once, on the first read after the unit
// compiled, and the runtime frees it when it stops.
TEST_F(RuntimeTest, FormUnitNameInstanceLivesUntilTheStop) {
  Rt->AddUnit("Form1", "procedure Greet;\r\nbegin\r\n  QuorvelLog('Greet ' + Caption);\r\nend;\r\nbegin\r\nend.",
              "object Form1: TForm1\r\n  Caption = 'One'\r\nend\r\n");
  Rt->AddUnit("Main", "begin\r\n  Form1.Greet;\r\n  Form1.Caption := Form1.Caption + '+';\r\nend.", "");
  EXPECT_EQ(Rt->FormUnitInstanceOf("Form1"), nullptr);
  Rt->Compile();
  EXPECT_EQ(Rt->FormUnitInstanceOf("Form1"), nullptr);  // nothing read it yet
  Rt->RunUnit("Main");
  // A weak reference, so that the test can see the form being freed by Stop without reading a
  // dangling pointer.
  TWeakRef<TComponent> made(Rt->FormUnitInstanceOf("Form1"));
  ASSERT_TRUE(made.IsAlive());
  Rt->RunUnit("Main");
  EXPECT_EQ(Rt->FormUnitInstanceOf("Form1"), made.Get());
  // The second run greets "One+" because it meets the same form, with the caption the first run
  // changed. A new form per run would greet "One" twice.
  EXPECT_EQ(Log.filter("[Script]"), QStringList({"[Script] Greet One", "[Script] Greet One+"}));
  Rt->Stop();
  EXPECT_FALSE(made.IsAlive());
  EXPECT_EQ(Rt->FormUnitInstanceOf("Form1"), nullptr);
}

TEST(DebuggerText, CompactErrorTextAndLocation) {
  // Line breaks and runs of spaces shrink to one space, outer spaces go, and everything from
  // "Stack content is:" on is cut, including the "x" on the next line.
  EXPECT_EQ(TQvEngineScriptRuntime::CompactErrorText("  RUNTIME ERROR\r\nFile library Lib:  boom\n\nnow. Stack content is: [1]\r\nx"),
            "RUNTIME ERROR File library Lib: boom now.");
  QString unit;
  int line = -1;
  TQvEngineScriptRuntime::ParseErrorLocation("RUNTIME ERROR\r\nFile library  Lib : x.\r\nSource position: 12,5", unit, line);
  EXPECT_EQ(unit, "Lib");
  EXPECT_EQ(line, 12);
  // Without a location both outputs are reset, so "Lib" and 12 from the call before do not linger.
  TQvEngineScriptRuntime::ParseErrorLocation("plain", unit, line);
  EXPECT_EQ(unit, "");
  EXPECT_EQ(line, 0);
}

TEST(DebuggerText, FormatWatchValue) {
  EXPECT_EQ(TQvEngineScriptRuntime::FormatWatchValue(Variant("it's")), "'it''s'");
  EXPECT_EQ(TQvEngineScriptRuntime::FormatWatchValue(Variant()), "(empty)");
  EXPECT_EQ(TQvEngineScriptRuntime::FormatWatchValue(Variant(qint32(42))), "42");
  EXPECT_EQ(TQvEngineScriptRuntime::FormatWatchValue(Variant(qint64(123456789))), "123456789");
  auto* c = new TComponent();
  const Variant ref = ObjectToVar(c, wsHostClassOf(c->ClassType()));
  EXPECT_EQ(TQvEngineScriptRuntime::FormatWatchValue(ref), "(TComponent)");
  // This copy still refers to the component after the delete. Formatting it must notice that the
  // object is gone; which text it gives instead is left open.
  const Variant gone = ref;
  delete c;
  EXPECT_NE(TQvEngineScriptRuntime::FormatWatchValue(gone), "(TComponent)");
}


TEST_F(RuntimeTest, BreakpointsInUncompiledUnitsWaitForTheirCompile) {
  Rt->AddUnit("Main", "begin\r\nend.", "");
  Rt->AddUnit("Later", "procedure Go;\r\nbegin\r\n\r\n  QuorvelLog('go');\r\nend;\r\nbegin\r\nend.", "");
  Rt->Compile();
  Rt->SetDebugEnabled(true);
  QVector<TQvDebugState> pauses;
  Rt->SetOnDebugPaused([&](const TQvDebugState& s) {
    pauses << s;
    // As a debug channel does it: the command arrives inside the pause wait.
    MainQueue::ForceQueue([this] { Rt->DebugContinue(); });
  });
  Rt->SetBreakpoints({{"Later", 3}});
  EXPECT_TRUE(Log.filter("[Debug]").isEmpty());
  Rt->RunProc("Later.Go");  // compiles Later, then its breakpoint is set
  EXPECT_TRUE(Log.contains("[Debug] Breakpoint moved Later:3 -> 4")) << Log.join('\n').toStdString();
  ASSERT_EQ(pauses.size(), 1);
  EXPECT_EQ(pauses[0].UnitName, "Later");
  EXPECT_EQ(pauses[0].Line, 4);
  // The innermost frame comes first. value(0) gives a default frame if the stack is empty, so the
  // check fails without a crash.
  EXPECT_EQ(pauses[0].Stack.value(0).Routine, "Go");
  EXPECT_EQ(Log.last(), "[Script] go");
}

TEST_F(RuntimeTest, PauseListsTheCallersBelowThePausedRoutine) {
  // Lib's routine called from Main's routine called from Main's block: three frames, each at
  // the stored line of its call (Main's text gets a `uses` line in front).
  TQvLineMap usesLine;
  usesLine.InsertAtTop();
  Rt->AddUnit("Lib", "procedure Work;\r\nbegin\r\n  QuorvelLog('work');\r\nend;\r\nbegin\r\nend.", "");
  Rt->AddUnit("Main",
              "uses Lib;\r\nprocedure Middle;\r\nbegin\r\n  Lib.Work;\r\nend;\r\nbegin\r\n  Middle;\r\n  Middle;\r\nend.", "",
              usesLine);
  Rt->Compile();
  Rt->SetDebugEnabled(true);
  QVector<TQvDebugState> pauses;
  Rt->SetOnDebugPaused([&](const TQvDebugState& s) {
    pauses << s;
    MainQueue::ForceQueue([this] { Rt->DebugContinue(); });
  });
  // Work is called twice, so the breakpoint pauses the run twice, and each pause queues its own
  // continue.
  Rt->SetBreakpoints({{"Lib", 3}});
  Rt->RunUnit("Main");
  ASSERT_EQ(pauses.size(), 2) << Log.join('\n').toStdString();
  auto frames = [](const TQvDebugState& s) {
    QStringList out;
    for (const TQvDebugFrame& f : s.Stack) out << f.UnitName + ':' + QString::number(f.Line) + ' ' + f.Routine;
    return out.join(" | ").toStdString();
  };
  EXPECT_EQ(QString(pauses[0].UnitName + QString::number(pauses[0].Line)).toStdString(), "Lib3");
  EXPECT_EQ(frames(pauses[0]), "Lib:3 Work | Main:3 Middle | Main:6 ___MAIN___");
  EXPECT_EQ(frames(pauses[1]), "Lib:3 Work | Main:3 Middle | Main:7 ___MAIN___");
  // Once the run is over nothing of it is left to list.
  EXPECT_EQ(TwsVirtualMachine::CallerFrames(), nullptr);
}
