// The scripter component: creation, units, compiling and running through the current unit,
// routines with arguments and qualified names, compile and run-time error handling with its
// events, the running state, the guards while running, and what later parts still lack.
#include "engine/scripter/scripter.h"
#include "engine/scripter/tests/scripter_test_support.h"
#include "engine/scripter/tests/test_language.h"
#include "engine/values/errors.h"
#include "engine/values/conversions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>

namespace {

using scriptertest::Thrown;

// A scripter of the test language that counts its compiles.
class Scripter : public TwsScripter {
public:
  // The unit name is set here because the expected error texts below contain it, as in "Unit Main:
  // Syntax error" and "File library Main: ...".
  Scripter() : TwsScripter(&NewTestScript, &NewTestMachine) { CurrentScript()->SetUnitName(QStringLiteral("Main")); }
  int Compiles = 0;
  // Counting in this hook lets a test tell a real compile from a request that found the unit
  // already compiled.
  void BeforeCompile(TwsScript*) override { ++Compiles; }
  void Source(const QString& text) { CurrentScript()->SetSourceText(text); }
};

// Events as (code, data) pairs calling a std::function.
struct ErrorHandler {
  // Has to be set before the event fires, since calling an empty std::function throws
  // std::bad_function_call.
  std::function<void(QString&, qint32, qint32, bool&)> Fn;
  // The data half of the event is the ErrorHandler itself. The text and the show flag are passed
  // by reference, so what Fn writes to them goes back to the scripter.
  static void Call(void* data, TwsCustomScripter*, QString& msg, qint32 row, qint32 col, bool& show) {
    static_cast<ErrorHandler*>(data)->Fn(msg, row, col, show);
  }
  // The event holds this object's address, not a copy, so the handler must stay alive and in place
  // while a scripter may still call it.
  TScriptErrorEvent Event() { return {&Call, this}; }
};

// The same pairing for events that report a machine; Fn gets the machine that sent the event.
struct MachineHandler {
  std::function<void(TwsVirtualMachine*)> Fn;
  static void Call(void* data, TwsVirtualMachine* m) { static_cast<MachineHandler*>(data)->Fn(m); }
  TwsMachineNotify Event() { return {&Call, this}; }
};

TEST(Scripter, NewScripterHasOneCurrentUnitAndTheGlobalConstants) {
  Scripter s;
  EXPECT_EQ(s.Scripts().Count(), 1);
  EXPECT_EQ(s.CurrentScript(), s.Scripts().GetItem(0));
  EXPECT_EQ(s.CurrentDebugScript(), s.CurrentScript());
  EXPECT_FALSE(s.Running());
  EXPECT_EQ(TwsScripter::ProductVersion(), "8.1");
  ASSERT_NE(s.InternalClass(), nullptr);
  EXPECT_NE(s.InternalClass()->PropertyByName("true"), nullptr);
  EXPECT_NE(s.InternalClass()->PropertyByName("False"), nullptr);
  // The internal instance is itself the one default instance. Scripts look names up in the default
  // instances, which is how they reach the constants of the internal class.
  EXPECT_EQ(s.DefaultInstances()->Count(), 1);
  EXPECT_EQ(s.DefaultInstances()->GetItem(0), s.InternalInstance());
  // The program's folder is searched before the current directory.
  EXPECT_EQ(s.LibOptions().SearchPath, QStringList({"$(APPDIR)", "$(CURDIR)"}));
  EXPECT_FALSE(s.LibOptions().UseScriptFiles);
  EXPECT_FALSE(s.OptionExplicit());
  EXPECT_FALSE(s.ShortBooleanEval());
  EXPECT_FALSE(s.AllowDLLCalls());
  EXPECT_FALSE(s.SaveCompiledCode());
  EXPECT_TRUE(s.EventSupport());
  EXPECT_EQ(s.EventSetMode(), esReplaceEvent);
  EXPECT_EQ(s.EventUnsetMode(), euReplaceNil);
  // The unit's machine knows its scripter.
  EXPECT_EQ(s.CurrentScript()->CurrentMachine()->FScripter, static_cast<void*>(&s));
  // The options are plain switches the languages read.
  s.SetOptionExplicit(true);
  s.SetShortBooleanEval(true);
  EXPECT_TRUE(s.OptionExplicit());
  EXPECT_TRUE(s.ShortBooleanEval());
  TScripterLibraryOptions other;
  other.SearchPath = QStringList{"lib"};
  other.SourceFileExt = ".pas";
  other.UseScriptFiles = true;
  s.SetLibOptions(other);
  EXPECT_EQ(s.LibOptions().SearchPath, QStringList{"lib"});
  EXPECT_EQ(s.LibOptions().SourceFileExt, ".pas");
  EXPECT_TRUE(s.LibOptions().UseScriptFiles);
}

TEST(Scripter, ScriptsReadTheGlobalConstants) {
  Scripter s;
  // Added before the first compile, because the test language looks a name up while it compiles:
  // "Answer + 1" reads the property and gives 41 + 1 = 42.
  s.AddConstant("Answer", Variant(41));
  const struct {
    const char* Source;
    Variant Expected;
  } cases[] = {{"result := True;", Variant(true)}, {"result := false;", Variant(false)}, {"result := Answer + 1;", Variant(42)}};
  for (const auto& c : cases) {
    s.Source(c.Source);
    // Each round puts new text into the same unit, so Execute must compile again; code kept from
    // the round before would return the wrong value.
    const Variant r = s.Execute();
    // VarToInt drops the type, so the Boolean cases also check that the constant did not come back
    // as a plain number.
    if (c.Expected.VType() == varBoolean) {
      EXPECT_EQ(r.VType(), varBoolean) << c.Source;
    }
    EXPECT_EQ(VarToInt(r), VarToInt(c.Expected)) << c.Source;
  }
}

TEST(Scripter, CompilesAndExecutesTheCurrentUnit) {
  Scripter s;
  // The list holds one entry per source line. The run stores 40 in a and returns 40 + 2 = 42
  // through the variable "result".
  s.SetSourceCode({"var a;", "a := 40;", "result := a + 2;"});
  EXPECT_EQ(s.SourceCode().size(), 3);
  EXPECT_FALSE(s.Compiled());
  s.Compile();
  EXPECT_TRUE(s.Compiled());
  EXPECT_EQ(s.Compiles, 1);
  EXPECT_NE(s.FirstInstruction(), nullptr);
  EXPECT_NE(s.ScriptInfo().MainRoutine(), nullptr);
  // Two runs in a row give the same value: the second starts the main block afresh, without a new
  // compile being asked for.
  EXPECT_EQ(VarToInt(s.Execute()), 42);
  EXPECT_EQ(VarToInt(s.ExecuteAsVariant()), 42);
  // Compiled := True on a compiled unit does nothing; False clears, True compiles again.
  s.SetCompiled(true);
  EXPECT_EQ(s.Compiles, 1);
  s.SetCompiled(false);
  EXPECT_FALSE(s.Compiled());
  s.SetCompiled(true);
  EXPECT_EQ(s.Compiles, 2);
  // Execute compiles a unit that is not compiled; Clear drops every unit's compiled state.
  s.Clear();
  EXPECT_FALSE(s.Compiled());
  EXPECT_EQ(VarToInt(s.Execute()), 42);
  EXPECT_TRUE(s.Compiled());
  // SilentCompile raises nothing.
  s.Source("result := ;");
  // The assignment has no term after ":=", so no rule of the grammar fits. With nothing thrown,
  // Compiled staying false is how the caller learns of the failure.
  EXPECT_NO_THROW(s.SilentCompile());
  EXPECT_FALSE(s.Compiled());
}

TEST(Scripter, ExecuteSubroutineWithArgumentsAndQualifiedNames) {
  Scripter s;
  // The main block comes first and the routines after it, as the grammar demands. Only the
  // routines are called here, so the main block's result of 1 must not show up in any value below.
  s.Source("result := 1;\r\nfunc Add arg a; arg b; begin result := a + b; end;\r\nfunc Seven begin result := 7; end;");
  s.Compile();
  EXPECT_EQ(VarToInt(s.ExecuteSubroutine("Seven")), 7);
  // Routine names are found without regard to case.
  EXPECT_EQ(VarToInt(s.ExecuteSubroutineAsVariant("seven")), 7);
  // Array elements are bound to the parameters by position: a gets 2, b gets 3, and the result is
  // 5.
  EXPECT_EQ(VarToInt(s.ExecuteSubroutine("Add", VarArrayOf({Variant(2), Variant(3)}))), 5);
  // The overload for a span of TVarRec binds in the same way: 20 + 22 = 42.
  TVarRec args[] = {TVarRec(20), TVarRec(22)};
  EXPECT_EQ(VarToInt(s.ExecuteSubroutine("Add", std::span<TVarRec>(args))), 42);
  // rfind with start position 0 can match only at the beginning, so comparing it with 0 is a
  // prefix test. It leaves the rest of the message, such as the position, open.
  EXPECT_EQ(Thrown([&] { s.ExecuteSubroutine("Nowhere"); }).rfind("EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: Subroutine 'Nowhere' does not exist in script", 0), 0u);

  // A qualified name runs on its own unit, whatever the current unit is.
  TwsScript* main = s.CurrentScript();
  TwsScript* other = s.AddScript("Other", "result := 0;");
  // "Other" has no routine Seven, so making it current proves that the qualified call below does
  // not fall back on the current unit.
  s.SetCurrentScript(other);
  const QString qualified = TwsScripter::QualifiedRoutineName(main, "Seven");
  // The number between the brackets is the unit's address written as a signed decimal. It
  // therefore identifies a unit only while that unit exists in this process.
  EXPECT_EQ(qualified, QStringLiteral("[%1]Seven").arg(qint64(reinterpret_cast<quintptr>(main))));
  EXPECT_EQ(VarToInt(s.ExecuteSubroutine(qualified)), 7);
  QString name = qualified;
  TwsVirtualMachine* m = nullptr;
  // The name is changed in place: the bracketed part is cut off, leaving "Seven", and the machine
  // of the unit it named is returned through m.
  s.GetInfoFromRoutineName(name, m);
  EXPECT_EQ(name, "Seven");
  EXPECT_EQ(m, main->CurrentMachine());
  // Identity 0, or one that is no unit of this scripter, names no unit: nothing runs.
  const Variant none = s.ExecuteSubroutine("[0]Foo");
  EXPECT_TRUE(VarIsEmpty(none));
  EXPECT_TRUE(VarIsEmpty(s.ExecuteSubroutine(QStringLiteral("[12345]Seven"))));
  // Text between the brackets that is no number is a conversion error.
  EXPECT_EQ(Thrown([&] { s.ExecuteSubroutine("[abc]Seven"); }), "EConvertError: 'abc' is not a valid integer value");
  // Without a closing bracket the identity is taken as empty text, not as 12, so the conversion
  // error quotes ''.
  EXPECT_EQ(Thrown([&] { s.ExecuteSubroutine("[12"); }), "EConvertError: '' is not a valid integer value");
}

// Each case compares only the start of the message. In "b := ;" the semicolon is the sixth
// character of the second line, which gives position 2,6. The undeclared variable case leaves its
// column open, and "<nothing>" is what Thrown returns when the call throws nothing.
TEST(Scripter, CompileErrorsGoThroughTheHandlerThenRaise) {
  struct Case {
    const char* Name;
    const char* Source;
    bool Explicit;
    const char* Expected;
  } cases[] = {
      {"Main", "a := 1;\r\nb := ;", false, "EwsCompileError: Unit Main: Syntax error.\r\nSource position: 2,6"},
      {"", "a := 1;\r\nb := ;", false, "EwsCompileError: Syntax error.\r\nSource position: 2,6"},
      {"Main", "var x;\r\nx := 1;\r\n  y := 2;", true, "EwsCompileError: Unit Main: Undeclared variable 'y'.\r\nSource position: 3,"},
      {"Main", "var x;\r\nx := 1;\r\n  y := 2;", false, "<nothing>"},
  };
  for (const Case& c : cases) {
    Scripter s;
    s.CurrentScript()->SetUnitName(c.Name);
    // Set before compiling, because undeclared names are met while the source is compiled. The
    // same source fails with the option on and passes with it off, where y is declared by its
    // first use.
    s.SetOptionExplicit(c.Explicit);
    s.Source(c.Source);
    const std::string msg = Thrown([&] { s.Compile(); });
    EXPECT_EQ(msg.rfind(c.Expected, 0), 0u) << msg;
  }

  // The handler sees the prefixed text with row and column, and may change the text.
  Scripter s;
  s.Source("a := 1;\r\nb := ;");
  ErrorHandler h;
  QString seen;
  qint32 seenRow = 0, seenCol = 0;
  h.Fn = [&](QString& msg, qint32 row, qint32 col, bool&) {
    seen = msg;
    seenRow = row;
    seenCol = col;
    msg = "Changed";
  };
  // The event keeps the address of h, so the later assignments to h.Fn take effect without setting
  // the event again.
  s.OnCompileError = h.Event();
  // The handler's text replaces the whole message, unit prefix included; the full stop and the
  // source position are added after the handler returns.
  EXPECT_EQ(Thrown([&] { s.Compile(); }), "EwsCompileError: Changed.\r\nSource position: 2,6");
  EXPECT_EQ(seen, "Unit Main: Syntax error");
  EXPECT_EQ(seenRow, 2);
  EXPECT_EQ(seenCol, 6);
  // ShowException False: the silent abort.
  h.Fn = [](QString&, qint32, qint32, bool& show) { show = false; };
  EXPECT_EQ(Thrown([&] { s.Compile(); }).rfind("EAbort", 0), 0u);
  // A debug unit never reaches the handler.
  int calls = 0;
  h.Fn = [&](QString&, qint32, qint32, bool&) { ++calls; };
  // Only the debug flag differs from the runs above. The handler is still assigned, so a count of
  // 0 shows that it was passed over, while the error itself is raised as usual.
  s.CurrentScript()->SetIsDebugScript(true);
  EXPECT_EQ(Thrown([&] { s.Compile(); }).rfind("EwsCompileError: Unit Main: Syntax error", 0), 0u);
  EXPECT_EQ(calls, 0);
}

TEST(Scripter, RuntimeErrorsGoThroughTheHandlerThenRaise) {
  Scripter s;
  s.Source("a := 1;\r\n  fail;");
  try {
    s.Execute();
    FAIL() << "no error";
  } catch (const EwsScripterRuntime& e) {
    EXPECT_EQ(e.Row(), 2);
    // Only a lower bound, so the test does not depend on which column of the statement the failing
    // instruction records.
    EXPECT_GE(e.Col(), 1);
    EXPECT_EQ(e.Script(), s.CurrentScript());
    // The prefix "File library Main: " is 19 characters long, counting the blank at its end.
    EXPECT_EQ(e.OriginalMessage().left(19), "File library Main: ");
    EXPECT_TRUE(e.OriginalMessage().contains("Division by zero")) << e.OriginalMessage().toStdString();
    // Message wraps OriginalMessage with the heading and the position, so the two must agree on
    // the text in the middle.
    EXPECT_EQ(e.Message(), QStringLiteral("RUNTIME ERROR\r\n%1\r\nPosition: 2, %2").arg(e.OriginalMessage()).arg(e.Col()));
  }
  // The running state must be reset on the way out of a failed run as well, or the guards for
  // running scripts would stay active.
  EXPECT_FALSE(s.Running());

  ErrorHandler h;
  QString seen;
  qint32 seenRow = -1;
  h.Fn = [&](QString& msg, qint32 row, qint32, bool&) {
    seen = msg;
    seenRow = row;
    msg = "File library Main: replaced";
  };
  s.OnRuntimeError = h.Event();
  // The handler gets the text with its prefix and must supply one itself if it wants it kept,
  // since none is added again. Heading and position are put around whatever it leaves.
  EXPECT_EQ(Thrown([&] { s.Execute(); }).rfind("EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: replaced\r\nPosition: 2, ", 0), 0u);
  EXPECT_TRUE(seen.startsWith("File library Main: "));
  EXPECT_EQ(seenRow, 2);
  h.Fn = [](QString&, qint32, qint32, bool& show) { show = false; };
  EXPECT_EQ(Thrown([&] { s.Execute(); }).rfind("EAbort", 0), 0u);
  EXPECT_FALSE(s.Running());

  // Without a current instruction the position is 0, 0; without unit name the symbol info's
  // name is used, and without either there is no prefix.
  s.OnRuntimeError = {};
  // This unit has the same name as the first one. It is told apart by its pointer, and as it has
  // never run there is no instruction to take a position from.
  TwsScript* fresh = s.AddScript("Main", "result := 1;");
  EXPECT_EQ(Thrown([&] { s.HandleRuntimeError("Boom", fresh, nullptr); }),
            "EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: Boom\r\nPosition: 0, 0");
  // Added without a name, so the message starts directly with the text passed in.
  TwsScript* anonymous = s.AddScript();
  EXPECT_EQ(Thrown([&] { s.HandleRuntimeError("Boom", anonymous, nullptr); }),
            "EwsScripterRuntime: RUNTIME ERROR\r\nBoom\r\nPosition: 0, 0");
}

TEST(Scripter, RunningChangedFiresOnEachFlipOfTheScripterState) {
  Scripter s;
  s.Source("result := 3;");
  TwsScript* second = s.AddScript("Second", "result := 4;", &NewTestScript);
  std::vector<bool> states;
  std::vector<TwsVirtualMachine*> senders;
  bool nestedDone = false;
  MachineHandler h;
  // The event comes after the state has changed, so Running() read here is already the new value:
  // true at the start, false at the end.
  h.Fn = [&](TwsVirtualMachine* m) {
    states.push_back(s.Running());
    senders.push_back(m);
    // A run of another unit inside the first one changes nothing scripter-wide.
    if (!nestedDone && s.Running()) {
      // Set before the nested run, so that a notification coming from that run could not start
      // another one.
      nestedDone = true;
      // The machine is started directly, leaving the current unit alone. If this inner run also
      // reported its start and end, states would hold four entries instead of two.
      EXPECT_EQ(VarToInt(second->CurrentMachine()->Execute()), 4);
    }
  };
  s.OnRunningChanged = h.Event();
  EXPECT_EQ(VarToInt(s.Execute()), 3);
  EXPECT_TRUE(nestedDone);
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_EQ(senders[0], s.CurrentScript()->CurrentMachine());
  EXPECT_EQ(senders[1], s.CurrentScript()->CurrentMachine());
  // A failing run reports its end too.
  states.clear();
  // nestedDone is still true from the first part, so this run has no nested one and its two
  // notifications come from the failing unit alone.
  s.Source("fail;");
  EXPECT_NE(Thrown([&] { s.Execute(); }), "<nothing>");
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
}

TEST(Scripter, CompiledCannotChangeWhileRunning) {
  Scripter s;
  s.Source("a := 1;\r\nresult := a;");
  s.Compile();
  std::vector<std::string> seen;
  MachineHandler hook;
  // The hook is called while the script executes, which puts the calls below inside a run. Thrown
  // catches each refusal here, so no exception reaches the machine and the script can finish with
  // 1.
  hook.Fn = [&](TwsVirtualMachine*) {
    // The hook can be called more than once per run; only the first call tries the forbidden
    // operations, which keeps seen at three entries.
    if (!seen.empty()) return;
    EXPECT_TRUE(s.Running());
    seen.push_back(Thrown([&] { s.SetCompiled(false); }));
    seen.push_back(Thrown([&] { s.SetSilentCompiled(false); }));
    seen.push_back(Thrown([&] { s.RemoveScript(s.CurrentScript()); }));
  };
  s.SetOnExecHook(hook.Event());
  s.SetCallExecHookEvent(true);
  EXPECT_EQ(VarToInt(s.Execute()), 1);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "EwsScripterFatal: Cannot change compiled property while script is running.");
  EXPECT_EQ(seen[1], "EwsScripterFatal: Cannot change compiled property while script is running.");
  EXPECT_EQ(seen[2], "EwsScripterFatal: Cannot remove script while script is running.");
  // A refused change must leave no trace: the unit is still compiled and still in the list.
  EXPECT_TRUE(s.Compiled());
  EXPECT_TRUE(s.SilentCompiled());
  EXPECT_EQ(s.Scripts().Count(), 1);
}

TEST(Scripter, UnitsAddedRenamedAndRemoved) {
  Scripter s;
  TwsScript* main = s.CurrentScript();
  TwsScript* lib = s.AddScript("Lib", "result := 5;", &NewTestScript);
  EXPECT_EQ(s.Scripts().Count(), 2);
  // Adding a unit does not make it the current one; that takes SetCurrentScript.
  EXPECT_EQ(s.CurrentScript(), main);
  EXPECT_EQ(s.ScriptByName("lib"), lib);
  // Lookup follows the present name: after the rename the old name finds nothing, and the new one
  // is found in any case.
  lib->SetUnitName("Tools");
  EXPECT_EQ(s.ScriptByName("Lib"), nullptr);
  EXPECT_EQ(s.ScriptByName("TOOLS"), lib);
  s.SetCurrentScript(lib);
  EXPECT_EQ(VarToInt(s.Execute()), 5);
  // A unit of another scripter is refused and the current unit stays.
  Scripter other;
  EXPECT_EQ(Thrown([&] { s.SetCurrentScript(other.CurrentScript()); }),
            "EwsInternalError: INTERNAL ERROR\r\nScript unit does not belong to this scripter");
  EXPECT_EQ(s.CurrentScript(), lib);
  // Removing the current unit moves to the first one left; removing the last leaves none.
  s.RemoveScript(lib);
  EXPECT_EQ(s.Scripts().Count(), 1);
  EXPECT_EQ(s.CurrentScript(), main);
  s.RemoveScript(main);
  EXPECT_EQ(s.CurrentScript(), nullptr);
  EXPECT_EQ(s.CurrentDebugScript(), nullptr);
  // With no unit left, the members split in two groups. Those that need a unit to answer raise
  // this error, while compiling, running a routine by name and declaring a handler return quietly
  // with an empty, zero or false result.
  const std::string none = "EwsInternalError: INTERNAL ERROR\r\nDefault script is not available";
  EXPECT_EQ(Thrown([&] { s.Execute(); }), none);
  EXPECT_EQ(Thrown([&] { (void)s.Compiled(); }), none);
  EXPECT_EQ(Thrown([&] { s.SetCompiled(true); }), none);
  EXPECT_EQ(Thrown([&] { (void)s.SourceCode(); }), none);
  EXPECT_EQ(Thrown([&] { (void)s.InputArgCount(); }), none);
  EXPECT_NO_THROW(s.Compile());
  EXPECT_NO_THROW(s.SilentCompile());
  EXPECT_TRUE(VarIsEmpty(s.ExecuteSubroutine("Foo")));
  EXPECT_EQ(s.DeclareEventHandler("Button1Click"), 0);
  // The result is false only because there is no unit; with a current unit the same call raises an
  // internal error, as a later test shows.
  EXPECT_FALSE(s.InProcessExecute("x := 1;"));
  // Units added later run as before.
  s.SetCurrentScript(s.AddScript("Again", "result := 6;", &NewTestScript));
  EXPECT_EQ(VarToInt(s.Execute()), 6);
}

TEST(Scripter, WithoutMachineClassMachineOperationsFail) {
  // The default machine class lives outside any scripter, so it has to be put back at the end or
  // later tests would run without machines.
  const TwsMachineFactory saved = DefaultMachineClass();
  SetDefaultMachineClass(nullptr);
  {
    // No machine factory is passed, so the scripter depends on the default, which is null at this
    // point. The inner block destroys it before the default is restored.
    TwsScripter s(&NewTestScript);
    const std::string noMachine =
        "EwsInternalError: INTERNAL ERROR\r\nVirtual Machine class not specified. Please add unit \"ScripterInit\" to "
        "the uses clause of your application";
    EXPECT_EQ(Thrown([&] { s.Execute(); }), noMachine);
    EXPECT_EQ(Thrown([&] { s.Halt(); }), noMachine);
    EXPECT_EQ(Thrown([&] { s.SetCompiled(true); }), noMachine);
    // Unlike Execute, running a routine by name does not raise without a machine; it returns an
    // empty value.
    EXPECT_TRUE(VarIsEmpty(s.ExecuteSubroutine("Foo")));
    EXPECT_FALSE(s.Running());
  }
  SetDefaultMachineClass(saved);
}

// A leading "On" is dropped in any case and the rest keeps its spelling, so "onclick" gives
// "click". The test is on the two letters alone, not on a whole word: "Online" becomes "line", and
// "On" leaves only the component name.
TEST(Scripter, BuildEventHandlerName) {
  const struct {
    const char* Prop;
    const char* Expected;
  } cases[] = {{"OnClick", "Button1Click"}, {"onclick", "Button1click"}, {"Click", "Button1Click"},
               {"Online", "Button1line"},   {"On", "Button1"},          {"", "Button1"}};
  for (const auto& c : cases) EXPECT_EQ(TwsScripter::BuildEventHandlerName("Button1", c.Prop), c.Expected) << c.Prop;
}

TEST(Scripter, HaltAndRefusedOrMissingFeatures) {
  Scripter s;
  s.Source("result := 2;");
  // Halting machines that do not run leaves nothing pending.
  s.AddScript("Other", "result := 1;", &NewTestScript);
  // If the halt were remembered, the Execute below would stop at once instead of returning 2.
  s.Halt();
  EXPECT_FALSE(s.Halted());
  EXPECT_EQ(VarToInt(s.Execute()), 2);
  EXPECT_EQ(Thrown([&] { s.AddFunction("Foo", nullptr); }), "EwsDefinitionError: Definition ERROR\r\nUse SetProc instead");
  // In-process execution comes later: a clear internal error. (Compiled-code images:
  // scripter_compiled_code_test.cpp.)
  EXPECT_EQ(Thrown([&] { s.LoadCodeFromStream(QByteArray("x")); }).rfind("EwsInternalError: INTERNAL ERROR\r\n", 0), 0u);
  // A fresh directory guarantees that the file does not exist, so the error comes from opening it
  // and not from its content.
  QTemporaryDir dir;
  EXPECT_EQ(Thrown([&] { s.LoadCodeFromFile(dir.filePath("missing.bin")); }).rfind("EFOpenError: ", 0), 0u);
  EXPECT_EQ(Thrown([&] { s.InProcessExecute("x := 1;"); }).rfind("EwsInternalError: INTERNAL ERROR\r\n", 0), 0u);
  // A library that nothing provides.
  EXPECT_EQ(Thrown([&] { s.LoadLibrary("Nowhere", false, false); }),
            "EwsInternalError: INTERNAL ERROR\r\nLibrary 'Nowhere' not found");
}

}  // namespace

namespace {

// Counts its calls and keeps the last sender. Call uses data without a null check, so the scripter
// must not call it through an event that has no data part.
struct ScripterHandler {
  int Calls = 0;
  TwsCustomScripter* Sender = nullptr;
  static void Call(void* data, TwsCustomScripter* s) {
    auto* h = static_cast<ScripterHandler*>(data);
    ++h->Calls;
    h->Sender = s;
  }
  TScripterNotifyEvent Event() { return {&Call, this}; }
};

// Here data is a plain int counter. The context is passed by reference, so the new name reaches
// the caller.
void RenameElement(void* data, TwsCustomScripter*, TElementContext& context) {
  ++*static_cast<int*>(data);
  context.ElementName = "Renamed";
}

// What units and machines report reaches the scripter's events; an event counts as assigned
// only with both parts.
TEST(Scripter, UnitReportsReachTheEvents) {
  Scripter s;
  TElementContext context;
  context.ElementName = "Unknown";
  // With no handler assigned the context must come back unchanged, which gives the later renaming
  // something to be compared with.
  s.CurrentScript()->DoUnknownElement(context);
  EXPECT_EQ(context.ElementName, "Unknown");
  int unknown = 0;
  s.OnUnknownElement = {&RenameElement, &unknown};
  s.CurrentScript()->DoUnknownElement(context);
  EXPECT_EQ(unknown, 1);
  EXPECT_EQ(context.ElementName, "Renamed");

  ScripterHandler stop, hook, single;
  // Reported before the event is assigned, so it must be dropped; the count of 1 below belongs to
  // the second report.
  s.CurrentScript()->DoBreakpointStop();
  s.OnBreakpointStop = stop.Event();
  s.CurrentScript()->DoBreakpointStop();
  EXPECT_EQ(stop.Calls, 1);
  EXPECT_EQ(stop.Sender, &s);
  TwsVirtualMachine* m = s.CurrentScript()->CurrentMachine();
  // The return value tells whether a handler was called: false with none assigned, true once both
  // parts are set.
  EXPECT_FALSE(s.DoDebugHook(m));
  s.OnDebugHook = {&ScripterHandler::Call, nullptr};  // no data: not assigned
  EXPECT_FALSE(s.DoDebugHook(m));
  s.OnDebugHook = hook.Event();
  EXPECT_TRUE(s.DoDebugHook(m));
  s.OnSingleDebugHook = single.Event();
  s.DoSingleDebugHook(m);
  // One call each also shows that the two debug events are separate: the single hook did not reach
  // the general handler, nor the other way round.
  EXPECT_EQ(hook.Calls, 1);
  EXPECT_EQ(single.Calls, 1);
}

}  // namespace
