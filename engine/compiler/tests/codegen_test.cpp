// Code-generation operations: the instruction list, labels and forward references, the
// compile-time stacks, variables and the store folding, element references, and a program
// generated with them that runs on the headless machine (with run-time variable access).
#include "engine/compiler/codegen.h"
#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/values/errors.h"
#include "engine/vm/headless_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A generator without parser: the scanning position is set by the test, compile errors are
// raised with the position they were reported at.
class Gen : public TwsCodeGenerator {
public:
  Gen() : Machine(Machines().Add<TwsHeadlessMachine>()) {}
  int Pos = 1;
  bool Explicit = false;
  TwsClasses* Registry = nullptr;
  TwsHeadlessMachine* Machine;

  int ScanningInputPos() const override { return Pos; }
  bool OptionExplicit() const override { return Explicit; }
  TwsClasses* Classes() const override { return Registry; }
  // Puts the position into the message, so one string comparison checks both. The expected texts
  // have row 0 and the source position in the column place, as in "@0,12".
  void RaiseCompileError(const QString& msg, int row, int col) override {
    throw EwsCompileError(QStringLiteral("%1 @%2,%3").arg(msg).arg(row).arg(col));
  }
  void SetSilent(bool silent) { FSilentCompilation = silent; }

  // The name is defined as a label before the inPrepare record is appended, so calls by name land
  // on that record. The routine then stays current, and receives the locals declared, until
  // EndRoutine; the two calls must be paired.
  TwsRoutineInfo* BeginRoutine(const QString& name, bool isFunction = false) {
    DefineLabel(name);
    TSimplifiedCode* prepare = AppendInstruction(inPrepare);
    prepare->vString = name;
    TwsRoutineInfo* r = ScriptInfo().DeclareRoutine(name, prepare, isFunction);
    SetCurrentRoutine(r);
    return r;
  }
  void EndRoutine() {
    AppendInstruction(inRet);
    // The number of locals is known only once the body has been generated, so it is written back
    // into the routine's inPrepare record here, while the routine is still current.
    CurrentRoutine()->DeclarationInstruction()->vInteger = CurrentRoutine()->LocalVarCount();
    SetCurrentRoutine(nullptr);
  }
  TSimplifiedCode* PushInt(qint64 v) {
    TSimplifiedCode* r = AppendInstruction(inPushInteger);
    // The value goes into valueInt64, which leaves vInteger free for the variable's slot when a
    // following store folds this push.
    r->valueInt64 = v;
    r->vDebugInfo = Pos;
    return r;
  }
  TSimplifiedCode* PushVar(TwsVariableInfo* v) {
    TSimplifiedCode* r = AppendInstruction(v->Global() ? inPushGlobalVar : inPushVar);
    r->vInteger = v->VarIndex();
    r->vString = v->VarName();
    return r;
  }
  // Expects the arguments to be pushed already. ReferenceLabel acts on the last record, so it has
  // to run before inPushOutput is appended; otherwise the wrong record would get the target.
  // inPushOutput then makes the call's result an operand for what follows.
  void Call(const QString& name, int argCount) {
    TSimplifiedCode* c = AppendInstruction(inCall);
    c->vByte = quint8(argCount);
    c->vString = name;
    c->vDebugInfo = Pos;
    ReferenceLabel(name);
    AppendInstruction(inPushOutput);
  }
};

// Messages as std::string, so that failures print them as text.
std::string CompileError(const std::function<void()>& f) {
  try {
    f();
  } catch (const EwsCompileError& e) {
    return e.Message().toStdString();
  }
  return "<no error>";
}

std::string RuntimeMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const EwsScripterRuntime& e) {
    return e.OriginalMessage().toStdString();
  } catch (const Exception& e) {
    return e.Message().toStdString();
  }
  return "<no error>";
}

TEST(CodeGen, AppendNumbersRecordsAndLinksThem) {
  Gen g;
  // CodeLine is the number of the last record, counted from 0, so an empty list gives -1 and the
  // number of records is CodeLine plus one.
  EXPECT_EQ(g.CodeLine(), -1);
  TSimplifiedCode* a = g.AppendInstruction(inPushConst);
  TSimplifiedCode* b = g.AppendInstruction(inDrop);
  EXPECT_EQ(g.CodeLine(), 1);
  EXPECT_EQ(g.FirstInstruction(), a);
  EXPECT_EQ(a->Next, b);
  EXPECT_EQ(g.LastInstruction(), b);
  EXPECT_EQ(b->vInteger, 0);
  EXPECT_TRUE(b->vString.isEmpty());
}

TEST(CodeGen, DetachAndReattachMoveTheLastRecord) {
  Gen g;
  TSimplifiedCode* a = g.AppendInstruction(inPushConst);
  TSimplifiedCode* b = g.AppendInstruction(inPushConst);
  TSimplifiedCode* c = g.AppendInstruction(inCall);
  EXPECT_EQ(g.DetachLastInstruction(), c);
  EXPECT_EQ(g.CodeLine(), 1);
  EXPECT_EQ(g.LastInstruction(), b);
  // The new record takes number 2, which c gave up. Reattaching then links c behind it as number
  // 3, so code can be slipped in front of a record generated earlier.
  TSimplifiedCode* d = g.AppendInstruction(inOperAdd);
  EXPECT_EQ(b->Next, d);
  g.ReattachInstruction(c);
  EXPECT_EQ(g.CodeLine(), 3);
  EXPECT_EQ(d->Next, c);
  EXPECT_EQ(c->Next, nullptr);
  EXPECT_EQ(g.LastInstruction(), c);
  (void)a;
  // A record that was not detached, or detaching from a one-record list, is refused.
  EXPECT_THROW(g.ReattachInstruction(c), EwsInternalError);
  Gen one;
  one.AppendInstruction(inRet);
  EXPECT_THROW(one.DetachLastInstruction(), EwsInternalError);
  EXPECT_EQ(one.CodeLine(), 0);
}

TEST(CodeGen, ForwardReferencesArePatchedWhenTheLabelIsDefined) {
  Gen g;
  g.AppendInstruction(inJump);
  // The reference belongs to the record appended last. With the label still unknown it yields 0 as
  // a placeholder, and the record is remembered in Refs until DefineLabel fills in the target.
  EXPECT_EQ(g.ReferenceLabel("@1"), 0);
  TSimplifiedCode* first = g.LastInstruction();
  EXPECT_EQ(first->vInteger, 0);
  g.AppendInstruction(inJumpIfFalse);
  g.ReferenceLabel("@1");
  TSimplifiedCode* second = g.LastInstruction();
  ASSERT_NE(g.FindLabelSpec("@1"), nullptr);
  EXPECT_EQ(g.FindLabelSpec("@1")->Refs.size(), 2u);
  g.AppendInstruction(inDrop);
  g.DefineLabel("@1");  // target: the next record, number 3
  EXPECT_EQ(first->vInteger, 3);
  EXPECT_EQ(second->vInteger, 3);
  EXPECT_TRUE(g.FindLabelSpec("@1")->Refs.empty());
  // Backward reference: the value at once.
  g.AppendInstruction(inJump);
  EXPECT_EQ(g.ReferenceLabel("@1"), 3);
  EXPECT_EQ(g.LastInstruction()->vInteger, 3);
  // Defining again moves the label for later references only.
  g.DefineLabel("@1");
  // Records 0 to 3 exist when the label is defined again, so its new target is 4, the number this
  // very jump receives. The first jump was patched and dropped from Refs, so it keeps 3.
  g.AppendInstruction(inJump);
  EXPECT_EQ(g.ReferenceLabel("@1"), 4);
  EXPECT_EQ(first->vInteger, 3);
  // Names compare case-insensitively.
  g.DefineLabel("Routine");
  EXPECT_EQ(g.FindLabelSpec("ROUTINE"), g.FindLabelSpec("routine"));
  EXPECT_EQ(g.FindLabelSpec("none"), nullptr);
}

TEST(CodeGen, PendingLabelsAreCompileErrors) {
  Gen g;
  g.AppendInstruction(inPrepare);
  g.DefineLabel("Known");
  // vDebugInfo supplies the position in the error. Three references stay unresolved, at 17, 30 and
  // 40, and only the first is reported, since raising it ends the check.
  g.AppendInstruction(inCall)->vDebugInfo = 17;
  g.ReferenceLabel("Missing");
  g.AppendInstruction(inCall)->vDebugInfo = 30;
  g.ReferenceLabel("Missing");
  g.AppendInstruction(inCall)->vDebugInfo = 40;
  g.ReferenceLabel("Other");
  EXPECT_EQ(CompileError([&] { g.CheckPendingLabels(); }), "Unknown method ou subroutine: 'Missing' @0,17");
  g.SetSilent(true);
  EXPECT_NO_THROW(g.CheckPendingLabels());
}

TEST(CodeGen, StacksCountFromTheLastMarker) {
  Gen g;
  EXPECT_TRUE(g.StackIsEmpty(stContext));
  g.PushStackElement(stContext, Variant("x"));
  EXPECT_EQ(g.StackTop(stContext)->Index, 0);
  // A marker opens a new level: its own Index is -1, so the next element starts at 0 again
  // although "x" lies below it.
  g.PushStackMarker(stContext);
  EXPECT_EQ(g.StackTop(stContext)->Index, -1);
  for (int i = 0; i < 3; ++i) {
    g.PushStackElement(stContext, Variant(qint32(10 + i)));
    EXPECT_EQ(g.StackTop(stContext)->Index, i);
  }
  EXPECT_EQ(g.PeekStackInteger(stContext), 12);
  EXPECT_EQ(g.PopStackInteger(stContext), 12);
  EXPECT_EQ(g.PopStackString(stContext), "11");
  EXPECT_DOUBLE_EQ(g.PopStackFloat(stContext), 10.0);
  EXPECT_EQ(g.StackTop(stContext)->Index, -1);
  EXPECT_TRUE(g.PeekStackIsNull(stContext));
  EXPECT_TRUE(VarIsNull(g.PopStackElement(stContext)));
  EXPECT_EQ(g.PopStackString(stContext), "x");
  g.PushStackElement(stPendingOperators, Variant(true));
  EXPECT_TRUE(g.PopStackBoolean(stPendingOperators));
  // The other stacks are separate.
  g.PushStackElement(stTempVariables, Variant(qint32(1)));
  EXPECT_TRUE(g.StackIsEmpty(stIdentifierList));
  g.ClearStacks();
  EXPECT_TRUE(g.StackIsEmpty(stTempVariables));
}

TEST(CodeGen, EmptyStackPopAndPeekAreRuntimeErrors) {
  Gen g;
  EXPECT_EQ(RuntimeMessage([&] { g.PopStackElement(stIdentifierList); }),
            "Empty stack when trying to pop element stIdentifierList");
  EXPECT_EQ(RuntimeMessage([&] { g.PeekStackElement(stPendingOperators); }),
            "Empty stack when trying to pop element stPendingOperators");
  EXPECT_TRUE(g.StackIsEmpty(stPendingOperators));
}

TEST(CodeGen, DeclareVariableRefusesRedeclarations) {
  Gen g;
  g.Pos = 12;
  TwsVariableInfo* a = g.DeclareVariable("a", -1, moNone, true);
  EXPECT_TRUE(a->Global());
  EXPECT_EQ(a->DeclarationSourcePos(), 12);
  // Position 3 is passed, yet the error carries 12: a repeated global is reported at the scanning
  // position, whereas the repeated local below is reported at the position passed, 25.
  EXPECT_EQ(CompileError([&] { g.DeclareVariable("A", -1, moNone, true, 3); }),
            "Redeclaration of global identifier 'A' @0,12");
  g.BeginRoutine("P");
  TwsVariableInfo* x = g.DeclareVariable("x", 0, moVar, false, 20);
  EXPECT_EQ(x->ArgIndex(), 0);
  EXPECT_EQ(g.CurrentRoutine()->ByRefArgMask(), 1u);
  EXPECT_EQ(CompileError([&] { g.DeclareVariable("X", -1, moNone, false, 25); }),
            "Redeclaration of identifier 'X' @0,25");
  // A local may hide a global.
  EXPECT_NO_THROW(g.DeclareVariable("a", -1, moNone, false));
  g.SetSilent(true);
  g.DeclareVariable("x", -1, moNone, false);
  // The three are x, the local a and the x repeated in silent mode; the X refused before added
  // nothing.
  EXPECT_EQ(g.CurrentRoutine()->Variables().Count(), 3);
}

TEST(CodeGen, ResolveVariableFindsLocalsThenGlobalsThenDeclares) {
  Gen g;
  TwsVariableInfo* ga = g.DeclareVariable("a", -1, moNone, true);
  g.BeginRoutine("P");
  TwsVariableInfo* lb = g.DeclareVariable("b", -1, moNone, false);
  EXPECT_EQ(g.ResolveVariable("B"), lb);
  EXPECT_EQ(g.ResolveVariable("a"), ga);
  // No local or global is called c, so with Explicit false the name becomes a new local of the
  // current routine. A later lookup in other case finds that same variable instead of declaring
  // another.
  TwsVariableInfo* implicit = g.ResolveVariable("c");
  EXPECT_FALSE(implicit->Global());
  EXPECT_EQ(implicit->Routine(), g.CurrentRoutine());
  EXPECT_EQ(g.ResolveVariable("C"), implicit);
  g.Explicit = true;
  g.Pos = 44;
  EXPECT_EQ(CompileError([&] { g.ResolveVariable("zz"); }), "Undeclared variable 'zz' @0,44");
  g.SetSilent(true);
  EXPECT_NE(g.ResolveVariable("zz"), nullptr);
}

struct FoldCase {
  TInstruction Push;
  bool ByRef;
  TInstruction Expected;
};

// Checks that a store rewrites a simple push in place rather than adding a record, which saves an
// instruction at run time. The inOperAdd rows are the counterexample: a computed value has no
// operand to absorb, so a separate store follows.
TEST(CodeGen, StoreFoldsThePushBeforeIt) {
  const FoldCase cases[] = {
      {inPushInteger, false, inStoreVarInteger}, {inPushInteger, true, inStoreVarRefInteger},
      {inPushDouble, false, inStoreVarDouble},   {inPushDouble, true, inStoreVarRefDouble},
      {inPushString, false, inStoreVarString},   {inPushString, true, inStoreVarRefString},
      {inPushConst, false, inStoreVarConst},     {inPushConst, true, inStoreVarRefConst},
      {inPushVar, false, inCopyVar},             {inPushVar, true, inCopyVarRef},
      {inOperAdd, false, inStoreVar},            {inOperAdd, true, inStoreVarRef},
  };
  for (const FoldCase& c : cases) {
    Gen g;
    g.Pos = 9;
    g.BeginRoutine("P");
    g.DeclareVariable("arg", 0, c.ByRef ? moVar : moNone, false);
    TwsVariableInfo* a = g.DeclareVariable("a", -1, moNone, false);
    TwsVariableInfo* target = c.ByRef ? g.CurrentRoutine()->VariableByName("arg") : g.DeclareVariable("b", -1, moNone, false);
    // The push is built by hand with position 5 while the scanner stands at 9; the position of the
    // final record then shows whether it was rewritten or new.
    TSimplifiedCode* push = g.AppendInstruction(c.Push);
    push->vDebugInfo = 5;
    if (c.Push == inPushInteger) push->valueInt64 = 77;
    if (c.Push == inPushDouble) push->vDouble = 2.5;
    if (c.Push == inPushString) push->vString = "xyz";
    if (c.Push == inPushVar) {
      push->vInteger = a->VarIndex();
      push->vString = "a";
    }
    const int before = g.CodeLine();
    g.EmitStoreVariable(target, false);
    TSimplifiedCode* last = g.LastInstruction();
    EXPECT_EQ(last->OpCode, c.Expected) << InstructionName(c.Push).toStdString() << " byRef " << c.ByRef;
    const bool folded = c.Push != inOperAdd;
    EXPECT_EQ(g.CodeLine(), folded ? before : before + 1);
    EXPECT_EQ(last->vDebugInfo, folded ? 5 : 9);
    const QString name = target->VarName();
    switch (c.Push) {
      case inPushInteger:
        EXPECT_EQ(last->valueInt64, 77);
        EXPECT_EQ(last->vInteger, target->VarIndex());
        EXPECT_EQ(last->vString, name);
        break;
      case inPushDouble:
        EXPECT_DOUBLE_EQ(last->vDouble, 2.5);
        EXPECT_EQ(last->vString, name);
        break;
      case inPushString:
        // Text and variable name share vString; vInteger3 holds the length of the text, 3 for
        // "xyz", and so marks where the name begins.
        EXPECT_EQ(last->vString, "xyz" + name);
        EXPECT_EQ(last->vInteger3, 3);
        break;
      case inPushConst:
        EXPECT_EQ(last->vString, name);
        EXPECT_EQ(last->vInteger3, 0);
        break;
      case inPushVar:
        // A copy needs two slots: vInteger for the source and vInteger2 for the target. The names
        // are joined too, split after the one character of "a".
        EXPECT_EQ(last->vInteger, a->VarIndex());
        EXPECT_EQ(last->vInteger2, target->VarIndex());
        EXPECT_EQ(last->vInteger3, 1);
        EXPECT_EQ(last->vString, "a" + name);
        break;
      default:
        EXPECT_EQ(last->vInteger, target->VarIndex());
        EXPECT_EQ(last->vString, name);
    }
  }
}

TEST(CodeGen, CopyVarOfAIntoB) {
  Gen g;
  g.BeginRoutine("P");
  TwsVariableInfo* a = g.DeclareVariable("a", -1, moNone, false);
  TwsVariableInfo* b = g.DeclareVariable("b", -1, moNone, false);
  g.PushVar(a);
  g.EmitStoreVariable(b, false);
  EXPECT_EQ(g.LastInstruction()->OpCode, inCopyVar);
  EXPECT_EQ(g.LastInstruction()->vString, "ab");
  EXPECT_EQ(g.LastInstruction()->vInteger3, 1);
}

TEST(CodeGen, StoresIntoGlobalsAndConstants) {
  Gen g;
  g.Pos = 33;
  TwsVariableInfo* k = g.DeclareVariable("k", -1, moConst, true);
  TwsVariableInfo* glob = g.DeclareVariable("g", -1, moNone, true);
  TwsVariableInfo* ref = g.DeclareVariable("r", -1, moVar, true);
  g.PushInt(1);
  g.EmitStoreVariable(glob, false);
  EXPECT_EQ(g.LastInstruction()->OpCode, inStoreGlobalVar);
  EXPECT_EQ(g.LastInstruction()->vInteger, 1);
  EXPECT_EQ(g.LastInstruction()->vString, "g");
  EXPECT_EQ(g.LastInstruction()->vDebugInfo, 33);
  g.PushInt(2);
  // The second argument marks the store that initialises a constant; with false the same store is
  // refused as an assignment.
  EXPECT_NO_THROW(g.EmitStoreVariable(k, true));
  EXPECT_EQ(CompileError([&] { g.EmitStoreVariable(k, false); }), "Cannot assign a value to constant 'k' @0,33");
  // A by-reference global cannot be stored to. Reaching this combination is reported as an
  // internal error, though it is raised as a compile error with a position.
  EXPECT_EQ(CompileError([&] { g.EmitStoreVariable(ref, false); }),
            "Internal error: Trying to generate StoreGlobalVarRef(r) @0,33");
}

TEST(CodeGen, VarTestReferencesItsLabel) {
  Gen g;
  g.Pos = 8;
  // The test is record 0 and its label is still open, so vInteger stays 0 until inDrop has become
  // record 1 and the label is defined at 2.
  g.EmitVarTest(2, "#3", "@4", true);
  TSimplifiedCode* t = g.LastInstruction();
  EXPECT_EQ(t->OpCode, inVarTest);
  EXPECT_EQ(t->vByte, 1);
  EXPECT_EQ(t->vInteger2, 2);
  EXPECT_EQ(t->vString, "#3");
  EXPECT_EQ(t->vDebugInfo, 8);
  EXPECT_EQ(t->vInteger, 0);
  g.AppendInstruction(inDrop);
  g.DefineLabel("@4");
  EXPECT_EQ(t->vInteger, 2);
  g.EmitVarTest(0, "x", "@4", false);
  EXPECT_EQ(g.LastInstruction()->vInteger, 2);
  EXPECT_EQ(g.LastInstruction()->vByte, 0);
}

TEST(CodeGen, ElementReferencesPackKindIndexAndClass) {
  TwsClasses classes;
  for (int i = 0; i < 3; ++i) classes.Add(QStringLiteral("TC%1").arg(i));
  TwsClass* c3 = classes.Add("TCounter");
  TMachineProc none;
  TwsMethod* m = nullptr;
  for (int i = 0; i < 6; ++i) m = c3->DefineNewMethod(QStringLiteral("M%1").arg(i), 0, tkNone, nullptr, none);
  TwsProperty* p = c3->DefineIntegerProp("Value", none, none);
  ASSERT_EQ(m->Index(), 5);
  Gen g;
  TSimplifiedCode* r = g.AppendInstruction(inCallProc);
  r->vSave1 = 99;
  g.SaveMethodRef(m, r);
  EXPECT_EQ(r->vSave1, 0);
  // The class index is shifted by 17, the member index by 2, and the low two bits hold the kind: 3
  // * 131072 + 5 * 4 + 3 = 393239. Kind 1 is a getter, 2 a setter and 3 a method.
  EXPECT_EQ(r->vSave2, 393239);
  EXPECT_EQ(r->vString2, "TCounter");
  g.SaveGetterRef(p, r);
  EXPECT_EQ(r->vSave2, qint64(p->Index()) * 4 + (3 << 17) + 1);
  g.SaveSetterRef(p, r);
  EXPECT_EQ(r->vSave2 & 3, 2);
  TSimplifiedCode* late = g.AppendInstruction(inCallProc);
  // With no element just the kind is stored and the class name stays empty, so the record still
  // tells which sort of member is wanted.
  g.SaveGetterRef(nullptr, late);
  EXPECT_EQ(late->vSave2, 1);
  g.SaveSetterRef(nullptr, late);
  EXPECT_EQ(late->vSave2, 2);
  g.SaveMethodRef(nullptr, late);
  EXPECT_EQ(late->vSave2, 3);
  EXPECT_TRUE(late->vString2.isEmpty());
}

// fact(n) with a forward call from the main block, globals, locals, folded stores and a
// recursive call; published and run on the headless machine.
struct FactProgram : Gen {
  TwsVariableInfo* G = nullptr;
  TwsVariableInfo* R = nullptr;
  TwsVariableInfo* N = nullptr;
  TwsVariableInfo* Result = nullptr;
  FactProgram() {
    G = DeclareVariable("g", -1, moNone, true);
    AppendInstruction(inGlobalPrepare)->vInteger = 1;
    BeginRoutine("___MAIN___");
    ScriptInfo().SetMainRoutine(CurrentRoutine());
    R = DeclareVariable("r", -1, moNone, false);
    TwsVariableInfo* s = DeclareVariable("s", -1, moNone, false);
    PushInt(3);
    EmitStoreVariable(R, false);
    PushVar(R);
    EmitStoreVariable(s, false);
    PushVar(s);
    Call("Fact", 1);  // forward
    EmitStoreVariable(G, false);
    PushVar(G);
    EndRoutine();

    BeginRoutine("Fact", true);
    N = DeclareVariable("n", 0, moNone, false);
    Result = DeclareVariable("Result", -1, moNone, false);
    PushVar(N);
    PushInt(1);
    // n and 1 were pushed in that order, so this tests n <= 1; when false, control goes to the
    // recursive branch at @1.
    AppendInstruction(inOperLE);
    AppendInstruction(inJumpIfFalse);
    ReferenceLabel("@1");
    PushInt(1);
    EmitStoreVariable(Result, false);
    AppendInstruction(inJump);
    ReferenceLabel("@2");
    DefineLabel("@1");
    // The first n waits on the stack as the left factor during the recursive call; the second is
    // used up by the subtraction that makes the argument n - 1.
    PushVar(N);
    PushVar(N);
    PushInt(1);
    AppendInstruction(inOperSub);
    Call("Fact", 1);
    AppendInstruction(inOperMul);
    EmitStoreVariable(Result, false);
    DefineLabel("@2");
    PushVar(Result);
    EndRoutine();
    CheckPendingLabels();
    PublishCode();
  }
};

TEST(CodeGen, GeneratedProgramRuns) {
  FactProgram p;
  EXPECT_EQ(p.Code().Count(), p.CodeLine() + 1);
  EXPECT_EQ(p.FirstInstruction(), p.Code().First());
  // The routines point at the published records.
  EXPECT_EQ(p.ScriptInfo().RoutineByName("fact")->DeclarationInstruction(), p.EntryPoint("Fact"));
  EXPECT_EQ(VarToInt(p.Machine->ExecuteSubroutine(QString())), 6);
  EXPECT_EQ(VarToInt(p.Machine->ExecuteSubroutine("FACT", Variant(qint32(5)))), 120);
  // The direct call of Fact with 5 doesn't run the main block, so g still has the 6 that main
  // stored from fact(3) = 3 * 2 * 1.
  EXPECT_EQ(VarToInt(p.G->Value()), 6);
  p.G->SetValue(Variant(qint32(-1)));
  EXPECT_EQ(VarToInt(p.G->Value()), -1);
  EXPECT_THROW(p.AppendInstruction(inRet), EwsInternalError);
}

struct HookState {
  FactProgram* P;
  std::function<void(FactProgram&)> Step;
};

// A plain function, because the machine takes a function pointer with a data pointer. It just
// forwards to the closure in HookState, which must therefore outlive the run.
void RunHook(void* data, TwsVirtualMachine*) {
  auto* s = static_cast<HookState*>(data);
  s->Step(*s->P);
}

TEST(CodeGen, VariableValuesWhileTheProgramRuns) {
  FactProgram p;
  std::vector<std::string> seen;
  bool changed = false;
  HookState state{&p, [&](FactProgram& f) {
                    TSimplifiedCode* prepare = f.Machine->PrepareInstruction();
                    if (!prepare) return;
                    // Waits until the store of 3 into r has run, then replaces it before main
                    // copies r into s. The copy passes 4 on, and the final result is 4 * 3 * 2 * 1
                    // = 24.
                    if (prepare->vString == "___MAIN___" && !changed && !VarIsNull(f.R->Value()) &&
                        VarToInt(f.R->Value()) == 3) {
                      f.R->SetValue(Variant(qint32(4)));  // main then computes fact(4)
                      changed = true;
                    }
                    // Only the first call of Fact is recorded, where n is 4; the recursive calls
                    // would repeat it with smaller values.
                    if (prepare->vString == "Fact" && seen.empty()) {
                      seen.push_back(std::to_string(VarToInt(f.N->Value())));
                      // r lives in the frame of main, which isn't the current one during Fact.
                      // Reading and writing both fail, with messages that differ: only the read
                      // names the owning routine.
                      seen.push_back(RuntimeMessage([&] { (void)f.R->Value(); }));
                      seen.push_back(RuntimeMessage([&] { f.R->SetValue(Variant(qint32(0))); }));
                    }
                  }};
  p.Machine->OnExecHook = {&RunHook, &state};
  p.Machine->SetCallExecHookEvent(true);
  EXPECT_EQ(VarToInt(p.Machine->ExecuteSubroutine(QString())), 24);
  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[0], "4");
  EXPECT_EQ(seen[1], "ScriptInfo ERROR\r\nVariable 'r' of routine '___MAIN___' is not available during execution of routine 'Fact'");
  EXPECT_EQ(seen[2], "ScriptInfo ERROR\r\nVariable 'r' is not available during execution of routine 'Fact'");
  p.Machine->SetCallExecHookEvent(false);
  // After the run no frame is left, so a local can't be read, while a global such as g remains
  // readable, as the test above shows.
  EXPECT_EQ(RuntimeMessage([&] { (void)p.N->Value(); }), "ScriptInfo ERROR\r\nVariable 'n' is only available while routine 'Fact' is running");
}

}  // namespace
