// Script units: creation, the compile flow with a small test language (syntax errors,
// compile errors with rows and columns, silent compiles, pending labels), running the
// compiled code, source positions, the guards while the machine runs, the internal object
// and the unit collection.
#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/registry/members.h"
#include "engine/values/errors.h"
#include "engine/vm/headless_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Matches TwsMachineFactory, so it can serve both as the host's machine class and as the
// process-wide default.
TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

// A language of assignments, declarations, calls and a failing statement:
//   var x;   x := 5;   y := x;   call Name;   fail;
// The main block returns the variable "result" when the unit has one.
class MiniScript : public TwsScript {
public:
  // The numbers passed to GetItem below are the positions of the rules in this grammar, from
  // <prog> at 0 to <ref> at 8. Adding or moving a rule shifts them, and the events would then hang
  // on the wrong rules.
  explicit MiniScript(TwsScripts* owner) : TwsScript(owner) {
    Parser().SetGrammar({
        QStringLiteral("<prog>:(<stmt>) "),
        QStringLiteral("<stmt>: {<var>|<call>|<fail>|<assign>}"),
        QStringLiteral("<var>:var~ <id> ;"),
        QStringLiteral("<call>:call~ <id> ;"),
        QStringLiteral("<fail>:fail~ ;"),
        QStringLiteral("<assign>:<id> := {<num>|<ref>} ;"),
        QStringLiteral("<id>:@[(@)]"),
        QStringLiteral("<num>:#[(#)]"),
        QStringLiteral("<ref>:<id>"),
    });
    TNoTerminals& rules = Parser().NoTerminals();
    // The first event runs before the statements under <prog> are scanned and the second after
    // them, so the inPrepare comes ahead of their code and the inRet behind it. The other rules
    // use just the second event, when their child nodes have already emitted code.
    rules.GetItem(0)->AssignNodeScanningEvents([this](TNoTerminalNode*) { BeginMain(); },
                                               [this](TNoTerminalNode*) { EndMain(); });
    rules.GetItem(2)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      DeclareVariable(Token(n, 0), -1, moNone, false);
    });
    rules.GetItem(3)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      // A call carries only the name of its target. ReferenceLabel notes the name as pending, so a
      // target that is still undeclared here is no error yet; one that stays unknown makes the
      // compile fail with "Unknown method ou subroutine".
      TSimplifiedCode* c = AppendInstruction(inCall);
      c->vString = Token(n, 0);
      c->vDebugInfo = ScanningInputPos();
      ReferenceLabel(c->vString);
    });
    rules.GetItem(4)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode*) {
      // Pushes 1, then 0, so the division computes 1 / 0 and fails when the code runs, not when it
      // compiles. The drop would remove the quotient and keep the stack even. Every instruction
      // carries a position for the error text.
      for (int v : {1, 0}) {
        TSimplifiedCode* p = AppendInstruction(inPushInteger);
        p->valueInt64 = v;
        p->vDebugInfo = ScanningInputPos();
      }
      AppendInstruction(inOperDiv)->vDebugInfo = ScanningInputPos();
      AppendInstruction(inDrop)->vDebugInfo = ScanningInputPos();
    });
    rules.GetItem(5)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      // The value was already pushed by the <num> or <ref> below this node, so just the store is
      // left. An unknown name is declared on the spot unless the host's OptionExplicit is on, in
      // which case a normal compile fails here.
      EmitStoreVariable(ResolveVariable(Token(n, 0)), false);
    });
    rules.GetItem(7)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      TSimplifiedCode* p = AppendInstruction(inPushInteger);
      p->valueInt64 = n->StrToken().trimmed().toLongLong();
      p->vDebugInfo = ScanningInputPos();
    });
    rules.GetItem(8)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
      TwsVariableInfo* v = ResolveVariable(Token(n, 0));
      TSimplifiedCode* p = AppendInstruction(inPushVar);
      p->vInteger = v->VarIndex();
      p->vString = v->VarName();
      p->vDebugInfo = ScanningInputPos();
    });
  }
  int Clears = 0;
  void Clear() override {
    // The base goes first: when it refuses because the machine runs or is missing, the exception
    // skips the count, so Clears holds completed clears.
    TwsScript::Clear();
    ++Clears;
  }

private:
  static QString Token(TNoTerminalNode* n, int child) { return n->Nodes().GetItem(child)->StrToken().trimmed(); }
  void BeginMain() {
    // The inPrepare is emitted before the routine is declared because the declaration keeps a
    // pointer to it, which EndMain needs later. From SetCurrentRoutine on, the variables of the
    // statements belong to the main block.
    TSimplifiedCode* prepare = AppendInstruction(inPrepare);
    prepare->vString = QStringLiteral("___MAIN___");
    TwsRoutineInfo* main = ScriptInfo().DeclareRoutine(prepare->vString, prepare, false);
    ScriptInfo().SetMainRoutine(main);
    SetCurrentRoutine(main);
  }
  void EndMain() {
    // Pushed last before the inRet, the value of "result" becomes what the run returns. Without
    // such a variable nothing is pushed.
    if (TwsVariableInfo* r = CurrentRoutine()->VariableByName(QStringLiteral("result"))) {
      TSimplifiedCode* p = AppendInstruction(inPushVar);
      p->vInteger = r->VarIndex();
      p->vString = r->VarName();
    }
    AppendInstruction(inRet);
    // The number of locals is known only after the last statement, so it is written back into the
    // inPrepare emitted at the start. For "a := 5; result := a;" that is 2. It has to happen
    // before the current routine is reset.
    CurrentRoutine()->DeclarationInstruction()->vInteger = CurrentRoutine()->LocalVarCount();
    SetCurrentRoutine(nullptr);
  }
};

TwsScript* NewMini(TwsScripts& owner) { return new MiniScript(&owner); }

// Supplies what the units ask of their scripter: registry, machine, unit class and the explicit
// option. Explicit may be changed after a unit exists, since it is asked for while compiling;
// Factory has to be set before the unit is added. The counters record the notifications that come
// back.
class Host : public TwsScriptHost {
public:
  TwsClasses Registry;
  bool Explicit = false;
  TwsMachineFactory Factory = &NewHeadless;
  int BeforeCompiles = 0;
  int SourceChanges = 0;
  // The interface hands out a changeable registry from a const method, so the const of the member
  // has to be cast away.
  TwsClasses* Classes() const override { return const_cast<TwsClasses*>(&Registry); }
  TwsMachineFactory MachineClass() const override { return Factory; }
  TwsScriptFactory NewScriptClass() const override { return &NewMini; }
  bool OptionExplicit() const override { return Explicit; }
  void BeforeCompile(TwsScript*) override { ++BeforeCompiles; }
  void ScriptSourceChanged(TwsScript*) override { ++SourceChanges; }
};

struct Fixture {
  // The order of the members matters: scripts takes the address of host and creates unit, and
  // destruction runs the other way, so the host outlives the units that call it. The cast to
  // MiniScript holds because Host names NewMini as its unit class.
  Host host;
  TwsScripts scripts{&host};
  MiniScript* unit = static_cast<MiniScript*>(scripts.Add());
  Fixture(const QString& source = QString(), const QString& name = QStringLiteral("Main")) {
    unit->SetUnitName(name);
    unit->SetSourceText(source);
  }
  // An empty routine name runs the main block.
  Variant Run() { return unit->CurrentMachine()->ExecuteSubroutine(QString()); }
};

// Turns what f throws into text that starts with the class name, or gives "<nothing>" when it
// returns normally. The runtime error is caught by its C++ type and its prefix written out, so a
// match confirms the type itself and not just what ClassName says.
std::string Thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const EwsScripterRuntime& e) {
    return QString("EwsScripterRuntime: " + e.Message()).toStdString();
  } catch (const Exception& e) {
    return QString(e.ClassName() + ": " + e.Message()).toStdString();
  }
  return "<nothing>";
}

TEST(ScriptUnit, CompilesAndRuns) {
  Fixture f("a := 5;\r\nresult := a;");
  // The fixture set the source once; naming the unit is no change of source.
  EXPECT_EQ(f.host.SourceChanges, 1);
  f.unit->Compile();
  EXPECT_EQ(f.host.BeforeCompiles, 1);
  EXPECT_TRUE(f.unit->Compiled());
  EXPECT_TRUE(f.unit->SilentCompiled());
  // A normal compile turns the raw offsets into packed row and column; a silent one leaves them
  // raw, as the tests on raw positions below rely on.
  EXPECT_TRUE(f.unit->ExpandedDebugInfo());
  EXPECT_FALSE(f.unit->Compiling());
  EXPECT_EQ(f.unit->ScriptInfo().CodeSize(), f.unit->Code().Count());
  EXPECT_EQ(f.unit->ScriptInfo().UnitName(), "Main");
  EXPECT_EQ(VarToInt(f.Run()), 5);
  // Positions are packed (column shl 20) + row: "result := a;" stores on row 2.
  qint32 row = 0, col = 0;
  // Item 0 is the inPrepare and item 1 the store of 5, since a constant and its store become one
  // instruction. Item 2 is thus the first one of the second line.
  f.unit->GetInstructionRowCol(f.unit->Code().Item(2), row, col);
  EXPECT_EQ(row, 2);
  EXPECT_GE(col, 1);
}

// The columns come from the parser's positions (the syntax error's is where matching
// stopped); the rows and texts are checked exactly.
TEST(ScriptUnit, CompileErrorsCarryUnitRowAndColumn) {
  // Expected is the start of the message, not the whole: most entries end after the row and its
  // comma, which leaves the column open.
  const struct {
    const char* Source;
    bool Explicit;
    const char* Expected;
  } rows[] = {
      {"a := 1;\r\nb := ;", false, "EwsCompileError: Unit Main: Syntax error.\r\nSource position: 2,6"},
      {"var x;\r\n x := 1;\r\n  y := 2;", true, "EwsCompileError: Unit Main: Undeclared variable 'y'.\r\nSource position: 3,"},
      {"var x;\r\nvar x;", false, "EwsCompileError: Unit Main: Redeclaration of identifier 'x'.\r\nSource position: 2,"},
      {"a := 1;\r\n call Nowhere;", false,
       "EwsCompileError: Unit Main: Unknown method ou subroutine: 'Nowhere'.\r\nSource position: 2,"},
  };
  for (const auto& r : rows) {
    Fixture f(r.Source);
    // Setting the option after the fixture was built is early enough, as compiling starts below.
    f.host.Explicit = r.Explicit;
    const std::string msg = Thrown([&] { f.unit->Compile(); });
    // rfind with start 0 can match at the first character alone, so this is a test for "starts
    // with".
    EXPECT_EQ(msg.rfind(r.Expected, 0), 0u) << msg;
    EXPECT_FALSE(f.unit->Compiled());
    // The flag must drop even though the compile left by an exception, or the unit would look busy
    // from then on.
    EXPECT_FALSE(f.unit->Compiling());
  }
  // Without a unit name the "Unit" prefix is missing.
  Fixture unnamed("b := ;", QString());
  // In "b := ;" the name, the blanks and ":=" fill columns 1 to 5, so matching stops at the ";" in
  // column 6, where a value was due.
  EXPECT_EQ(Thrown([&] { unnamed.unit->Compile(); }), "EwsCompileError: Syntax error.\r\nSource position: 1,6");
}

TEST(ScriptUnit, SilentCompileRaisesNothingAndLeavesCompiledFalse) {
  Fixture f("a := 1;\r\nresult := ;");
  EXPECT_NO_THROW(f.unit->SilentCompile());
  // Compiled stays false because the code comes from faulty source, while SilentCompiled records
  // that the silent pass has run.
  EXPECT_FALSE(f.unit->Compiled());
  EXPECT_TRUE(f.unit->SilentCompiled());
  EXPECT_FALSE(f.unit->ExpandedDebugInfo());
  // Code generation ran on the partial tree.
  EXPECT_GT(f.unit->Code().Count(), 0);
  Fixture g("call Nowhere; y := 1;");
  g.host.Explicit = true;
  EXPECT_NO_THROW(g.unit->SilentCompile());
  // The unknown call does not stop the pass, and y is declared in the main block although Explicit
  // is on. A normal compile would end with an error instead.
  EXPECT_NE(g.unit->ScriptInfo().MainRoutine()->VariableByName("y"), nullptr);
  // Writing Compiled true compiles for real.
  f.unit->SetSourceText("result := 3;");
  f.unit->SetCompiled(true);
  EXPECT_TRUE(f.unit->Compiled());
  EXPECT_EQ(VarToInt(f.Run()), 3);
  // Writing false discards the result: both the instructions and the declared routines are gone,
  // not just the flag.
  f.unit->SetCompiled(false);
  EXPECT_FALSE(f.unit->Compiled());
  EXPECT_EQ(f.unit->Code().Count(), 0);
  EXPECT_EQ(f.unit->ScriptInfo().Routines().Count(), 0);
}

TEST(ScriptUnit, RuntimeErrorsNameTheUnitAndThePosition) {
  Fixture f("a := 1;\r\n  fail;");
  f.unit->Compile();
  const std::string msg = Thrown([&] { f.Run(); });
  // The message is built in three parts: the unit's name, the cause, and the position of the
  // failing instruction. "fail;" stands on the second line, so the row is 2; the column is left
  // open.
  EXPECT_EQ(msg.rfind("EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: ", 0), 0u) << msg;
  EXPECT_NE(msg.find("Division by zero"), std::string::npos) << msg;
  EXPECT_NE(msg.find("\r\nPosition: 2, "), std::string::npos) << msg;
}

TEST(ScriptUnit, RecompileStartsFromScratch) {
  Fixture f("result := 1;");
  f.unit->Compile();
  // Taken after the first compile, since earlier calls may have counted too. The second compile
  // must clear exactly once although the source is the same; otherwise the main block would be
  // declared twice and the code would grow.
  const int clears = f.unit->Clears;
  f.unit->Compile();
  EXPECT_EQ(f.unit->Clears, clears + 1);
  EXPECT_EQ(f.unit->ScriptInfo().Routines().Count(), 1);
  EXPECT_EQ(VarToInt(f.Run()), 1);
  f.unit->SetSourceText("result := 2;");
  // New source makes the old code stale, so the flag falls at once, before the next compile.
  EXPECT_FALSE(f.unit->Compiled());
  f.unit->Compile();
  EXPECT_EQ(VarToInt(f.Run()), 2);
}

// The hook is a plain function with a data pointer, so the pointer carries the std::function to
// call.
void CallHook(void* data, TwsVirtualMachine*) { (*static_cast<std::function<void()>*>(data))(); }

TEST(ScriptUnit, RunningUnitRefusesChanges) {
  Fixture f("a := 1;\r\nresult := a;");
  f.unit->Compile();
  const QStringList before = f.unit->SourceCode();
  std::vector<std::string> seen;
  std::function<void()> hook = [&] {
    // The hook can fire for more than one instruction. The attempts are made at the first alone,
    // which keeps seen at four entries.
    if (!seen.empty()) return;
    seen.push_back(Thrown([&] { f.unit->SetSourceText("result := 9;"); }));
    seen.push_back(Thrown([&] { f.unit->Clear(); }));
    seen.push_back(Thrown([&] { f.unit->Compile(); }));
    // An empty stream is enough: the refusal comes before any of it is read.
    seen.push_back(Thrown([&] { f.unit->LoadCodeFromStream(QByteArray()); }));
  };
  TwsVirtualMachine* m = f.unit->CurrentMachine();
  // Setting the hook is not enough, it is switched on separately. The function is passed by
  // address, so it has to live until the run ends.
  m->OnExecHook = {&CallHook, &hook};
  m->SetCallExecHookEvent(true);
  // Thrown catches each refusal inside the hook, so the run carries on. The result 1 comes from
  // the old code, where the refused source would have given 9.
  EXPECT_EQ(VarToInt(f.Run()), 1);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "EwsScripterFatal: Cannot change script source code while script is running.");
  EXPECT_EQ(seen[1], "EwsScripterFatal: Cannot clear script while script is running.");
  EXPECT_EQ(seen[2], "EwsScripterFatal: Cannot compile script while script is running.");
  EXPECT_EQ(seen[3], "EwsScripterFatal: Cannot load code from stream while script is running.");
  EXPECT_EQ(f.unit->SourceCode(), before);
  EXPECT_TRUE(f.unit->Compiled());
}

TEST(ScriptUnit, WithoutMachineClassNothingCompiles) {
  Host host;
  // Cleared before the unit is added, so the unit is created without a machine.
  host.Factory = nullptr;
  TwsScripts scripts(&host);
  TwsScript* unit = scripts.Add();
  EXPECT_EQ(unit->VirtualMachine(), nullptr);
  const std::string expected =
      "EwsInternalError: INTERNAL ERROR\r\nVirtual Machine class not specified. Please add unit \"ScripterInit\" to "
      "the uses clause of your application";
  // Taking source and clearing need the machine just as compiling does, and all three fail with
  // the same message.
  EXPECT_EQ(Thrown([&] { unit->Compile(); }), expected);
  EXPECT_EQ(Thrown([&] { unit->Clear(); }), expected);
  EXPECT_EQ(Thrown([&] { unit->SetSourceText("x := 1;"); }), expected);
}

TEST(ScriptUnit, UnitWithoutScripterStillReportsErrors) {
  // The default machine class is shared by the whole process, so it is saved here and put back at
  // the end for the other tests. The inner block destroys the units before that.
  const TwsMachineFactory previous = DefaultMachineClass();
  SetDefaultMachineClass(&NewHeadless);
  {
    // With no scripter to ask, the unit class comes from the second argument and the machine from
    // the default set above.
    TwsScripts scripts(nullptr, &NewMini);
    TwsScript* unit = scripts.Add();
    ASSERT_NE(unit->VirtualMachine(), nullptr);
    EXPECT_EQ(unit->InternalClass(), nullptr);  // no registry, no internal class
    unit->SetUnitName("Main");
    unit->SetSourceText("b := ;");
    EXPECT_EQ(Thrown([&] { unit->Compile(); }), "EwsCompileError: Unit Main: Syntax error.\r\nSource position: 1,6");
    EXPECT_FALSE(unit->Compiled());
    // Nothing is being compiled, so the stack is empty. The pop must raise an error that names the
    // unit and the element type, and not return something.
    const std::string pop = Thrown([&] { unit->PopStackElement(stContext); });
    EXPECT_EQ(pop.rfind("EwsScripterRuntime: RUNTIME ERROR\r\nFile library Main: Empty stack when trying to pop element "
                        "stContext",
                        0),
              0u)
        << pop;
    unit->SetSourceText("result := 4;");
    // The failed compile and the failed pop leave the unit usable: new source compiles and runs.
    unit->Compile();
    EXPECT_EQ(VarToInt(unit->CurrentMachine()->ExecuteSubroutine(QString())), 4);
  }
  SetDefaultMachineClass(previous);
}

TEST(ScriptUnit, RowAndColumnOfRawPositions) {
  Fixture f("a := 1;\r\nbb := 22;");
  f.unit->SilentCompile();
  // The probe below holds a plain offset. With the flag set, the same number would be unpacked as
  // row and column.
  ASSERT_FALSE(f.unit->ExpandedDebugInfo());
  // Raw positions go through SourcePosToRowCol on the unit's lines.
  TSimplifiedCode probe;
  probe.vDebugInfo = 10;  // "a := 1;\r\n" is 9 characters: offset 10 is the second of row 2
  qint32 row = 0, col = 0;
  f.unit->GetInstructionRowCol(&probe, row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(f.unit->SourcePositionText(10).toStdString(), ".\r\nSource position: 2,2");
  // A null instruction has to overwrite the outputs with 0, not leave the 2,2 of the call before.
  f.unit->GetInstructionRowCol(nullptr, row, col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

TEST(ScriptUnit, SourcePosToRowCol) {
  const QStringList lines{"ab", "", "cde"};  // "ab\r\n\r\ncde\r\n": 11 characters
  // A line break counts as two characters, so the lines start at offsets 0, 4 and 6. An offset on
  // a break belongs to the line before it and gives that line's last column: 3 is row 1, column 2.
  // An empty line has column 0. From the end of the text, 11, the answer is the row after the
  // last, column 1; a negative offset gives 0,0.
  const struct {
    int Pos, Row, Col;
  } rows[] = {{0, 1, 1}, {1, 1, 2}, {2, 1, 2}, {3, 1, 2}, {4, 2, 0}, {5, 2, 0},
              {6, 3, 1}, {8, 3, 3}, {10, 3, 3}, {11, 4, 1}, {500, 4, 1}, {-1, 0, 0}};
  for (const auto& r : rows) {
    // A start value that no case expects, so an output left unwritten shows up.
    int row = -9, col = -9;
    SourcePosToRowCol(lines, r.Pos, row, col);
    EXPECT_EQ(row, r.Row) << r.Pos;
    EXPECT_EQ(col, r.Col) << r.Pos;
  }
}

TEST(ScriptUnit, ExpandDebugInfoConvertsOnce) {
  Fixture f("a := 1;\r\n\r\n   b := 22;");
  f.unit->SilentCompile();
  ASSERT_FALSE(f.unit->ExpandedDebugInfo());
  std::vector<qint32> raw;
  for (TSimplifiedCode* r = f.unit->Code().First(); r; r = r->Next) raw.push_back(r->vDebugInfo);
  f.unit->ExpandDebugInfo(false);
  std::vector<qint32> packed;
  for (TSimplifiedCode* r = f.unit->Code().First(); r; r = r->Next) packed.push_back(r->vDebugInfo);
  // The second call must change nothing. Converting again would take packed values for offsets,
  // and numbers that large lie past the end of the text.
  f.unit->ExpandDebugInfo(false);
  int i = 0;
  for (TSimplifiedCode* r = f.unit->Code().First(); r; r = r->Next, ++i) EXPECT_EQ(r->vDebugInfo, packed[size_t(i)]);
  // The store of 22 sits on row 3, at the number's last digit (column 10).
  TSimplifiedCode* push22 = nullptr;
  // A constant and its store are merged into one inStoreVarInteger, so the search goes by that
  // code and the value 22 and not by a push.
  for (TSimplifiedCode* r = f.unit->Code().First(); r; r = r->Next)
    if (r->OpCode == inStoreVarInteger && r->valueInt64 == 22) push22 = r;
  ASSERT_NE(push22, nullptr);
  qint32 row = 0, col = 0;
  f.unit->GetInstructionRowCol(push22, row, col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 10);
  TSimplifiedCode probe;
  // After the conversion the same call unpacks instead of counting characters: (3 shl 20) + 2
  // holds column 3 in the high bits and row 2 in the low 20.
  probe.vDebugInfo = (3 << 20) + 2;
  f.unit->GetInstructionRowCol(&probe, row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 3);
  EXPECT_EQ(f.unit->SourcePositionText((3 << 20) + 2).toStdString(), ".\r\nSource position: 2,3");
  (void)raw;
}

TEST(ScriptUnit, InternalObjectAndItsClass) {
  Fixture f;
  TwsClass* cls = f.unit->InternalClass();
  ASSERT_NE(cls, nullptr);
  EXPECT_TRUE(cls->Name().startsWith("TwsInternalObject"));
  // "TwsInternalObject" has 17 characters, so the name must carry a suffix.
  EXPECT_GT(cls->Name().size(), 17);
  EXPECT_EQ(f.unit->InternalClassIndex(), cls->Index());
  EXPECT_EQ(f.host.Registry.GetItem(cls->Index()), cls);
  void* object = nullptr;
  // Index 0 gives the unit's own internal object. Any other index tried here, such as 1, reports
  // false.
  EXPECT_TRUE(f.unit->UnitDefaultInstance(0, object));
  EXPECT_EQ(object, f.unit->IntInstance()->Instance());
  EXPECT_FALSE(f.unit->UnitDefaultInstance(1, object));
  Fixture other;
  // The other fixture has a registry of its own, where the bare name would not clash, and still
  // the names differ: the suffix is not counted per registry.
  EXPECT_NE(other.unit->InternalClass()->Name(), cls->Name());

  TMachineProc none;
  TwsProperty* p = f.unit->DefineScriptProperty("Self", tkVariant, none, none, nullptr, false, 0);
  (void)p;
  // The object becomes visible to the script as a property of this unit's internal class, which is
  // where adding and removing it can be checked.
  f.unit->AddObject("Other", other.unit->IntInstance()->Instance());
  EXPECT_NE(cls->PropertyByName("Other"), nullptr);
  f.unit->RemoveObject("Other");
  EXPECT_EQ(cls->PropertyByName("Other"), nullptr);
}

TEST(ScriptUnit, FeaturesOfLaterPartsAreClearInternalErrors) {
  Fixture f;
  EXPECT_EQ(Thrown([&] { f.unit->DeclareScriptClass("TFoo"); }),
            "EwsInternalError: INTERNAL ERROR\r\nScript class 'TFoo' cannot be declared: the host has no script classes");
  f.unit->Clear();  // undoes the declaration
  EXPECT_EQ(f.unit->ScriptInfo().Behavior(), sbNormal);
  // A host that is no scripter keeps no libraries: the unit compiles, then is refused.
  Fixture lib("result := 1;", "Lib");
  EXPECT_EQ(Thrown([&] { lib.unit->SelfRegisterAsLibrary("Utils"); }),
            "EwsInternalError: INTERNAL ERROR\r\nUnit 'Utils' cannot serve as a library: the host keeps no libraries");
  EXPECT_TRUE(lib.unit->Compiled());
  EXPECT_FALSE(lib.unit->IsRegisteredAsLibrary());
}

TEST(ScriptUnit, CollectionFindsUnitsByNameIgnoringCase) {
  Host host;
  TwsScripts scripts(&host);
  TwsScript* a = scripts.Add();
  a->SetUnitName("Main");
  TwsScript* b = scripts.Add();
  b->SetUnitName("MAIN");
  scripts.Add()->SetUnitName("Utils");
  EXPECT_EQ(scripts.Count(), 3);
  // Units whose names differ only in case may stand side by side, and the first one answers.
  // Deleting it below lets the lookup reach b.
  EXPECT_EQ(scripts.FindByUnitName("main"), a);
  EXPECT_EQ(scripts.FindByUnitName("utils"), scripts.GetItem(2));
  EXPECT_EQ(scripts.FindByUnitName("none"), nullptr);
  EXPECT_NE(dynamic_cast<MiniScript*>(a), nullptr);  // the scripter's unit class
  scripts.Delete(0);
  EXPECT_EQ(scripts.FindByUnitName("main"), b);
  // Without a scripter the collection's own item class is used.
  TwsScripts plain;
  // No factory was passed either, so the new unit cannot be a MiniScript.
  EXPECT_EQ(dynamic_cast<MiniScript*>(plain.Add()), nullptr);
}

TEST(ScriptUnit, UsedUnitsAndDerivedUnits) {
  Host host;
  TwsScripts scripts(&host);
  TwsScript* base = scripts.Add();
  TwsScript* derived = scripts.Add();
  TwsUsedUnit* u = base->UsedUnits().Add();
  u->SetUnitName("Math");
  u->SetIsDefault(true);
  EXPECT_EQ(base->UsedUnits().FindByName("MATH"), u);
  EXPECT_EQ(base->UsedUnits().FindByName("x"), nullptr);
  // The base has to know of the link too, as its destruction must reset the pointer held by the
  // derived unit.
  TwsScript::SetOriginalScript(derived, base);
  EXPECT_EQ(derived->OriginalScript(), base);
  scripts.Delete(0);  // the base goes first: the derived unit is detached
  EXPECT_EQ(derived->OriginalScript(), nullptr);
}

}  // namespace
