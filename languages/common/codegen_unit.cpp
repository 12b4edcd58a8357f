/*
 * Connects the grammar rules shared by the script languages to the methods that generate their
 * code, and appends the instructions those methods produce. Each rule gets a callback before its
 * children, after them, or both, so code comes out in the order the tree is scanned. Nested
 * constructs pass their state through the unit's fields and compile-time stacks, which makes the
 * pairing of opening and closing callbacks essential. Clear puts the fields back to their starting
 * values before a unit is compiled anew.
 */
#include "languages/common/codegen_unit.h"

#include "engine/compiler/parser.h"
#include "engine/compiler/syntax_tree.h"
#include "engine/values/engine_state.h"

TwsCodegenScript::TwsCodegenScript(TwsScripts* collection, const TCodegenSyntax& syntax)
    : TwsScript(collection), FSyntax(syntax) {}

TwsCodegenScript::~TwsCodegenScript() = default;

// The callbacks capture this, so they may run only while the unit exists. While and repeat loops
// are not attached here.
void TwsCodegenScript::AttachSharedCallbacks(const TSharedRules& r) {
  TNoTerminals& rules = Parser().NoTerminals();
  auto on = [&rules](int rule, TNodeScanProc before, TNodeScanProc after) {
    rules.GetItem(rule)->AssignNodeScanningEvents(std::move(before), std::move(after));
  };
  using N = TNoTerminalNode*;
  on(FSyntax.ArgList, [this](N n) { OpenArgList(n); }, [this](N n) { CloseArgList(n); });
  on(r.Indexing, [this](N n) { SaveChainState(n); }, [this](N n) { RestoreChainState(n); });
  on(r.For, [this](N n) { OpenFor(n); }, [this](N n) { CloseFor(n); });
  on(r.Step, nullptr, [this](N n) { StepValue(n); });
  on(r.If, [this](N n) { OpenIf(n); }, [this](N n) { CloseIf(n); });
  // The condition is complete when the then part is entered, so the test goes before it and the
  // jump over the else after it.
  on(r.Then, [this](N n) { IfTest(n); }, [this](N n) { JumpOverElse(n); });
  on(r.Else, [this](N n) { ElseLabel(n); }, nullptr);
  on(FSyntax.Expression, [this](N n) { OperatorMarker(n); }, [this](N n) { FlushOperators(n); });
  on(r.Operator, nullptr, [this](N n) { BinaryOperator(n); });
  on(r.Unary, nullptr, [this](N n) { UnaryOperator(n); });
  // Names wait on this stack until a later step takes them, as ForLoopHeader does with its loop
  // variable.
  on(r.Id, nullptr, [this](N n) { PushStackElement(stIdentifierList, n->StrToken().trimmed()); });
  on(r.Real, nullptr, [this](N n) { NumberLiteral(n); });
  on(r.Vector, nullptr, [this](N n) { VectorLiteral(n); });
  // A try has no closing callback of its own: the end of its statements and the end of its handler
  // part complete the instruction.
  on(r.Try, [this](N n) { OpenTry(n); }, nullptr);
  on(r.TryStatements, nullptr, [this](N n) { HandlerStart(n); });
  on(r.TryUpshot, nullptr, [this](N n) { EndOfTry(n); });
  on(r.Case, [this](N n) { OpenCase(n); }, [this](N n) { CloseCase(n); });
  on(r.CaseExpr, nullptr, [this](N n) { CaseValue(n); });
  on(FSyntax.CaseBranch, [this](N n) { BranchLabel(n); }, [this](N n) { BranchLevelBack(n); });
  on(FSyntax.CaseTest, nullptr, [this](N n) { CaseTest(n); });
  on(r.CaseMatch, [this](N n) { MatchLabel(n); }, [this](N n) { JumpToCaseEnd(n); });
  on(r.WithObj, nullptr, [this](N n) { WithObject(n); });
}

void TwsCodegenScript::Clear() {
  TwsScript::Clear();
  // All counters restart from one base, so label and hidden variable numbers do not depend on an
  // earlier compilation.
  const qint32 base = CounterInit();
  FForCount = FCurrentFor = FWhileCount = FCurrentWhile = FRepeatCount = FCurrentRepeat = base;
  FIfCount = FCurrentIf = FCaseCount = FCurrentCase = FCaseBranchLevel = FCaseVarIndex = base;
  FWithCount = FCurrentWith = FOperatorCount = FCurrentOperator = base;
  FCurrentLoop = lsNone;
  FThereIsAnySubrot = false;
  FCurrentClass = nullptr;
  FIsClassReference = false;
  FLastByRefArgMask = FByRefArgMask = 0;
  // These point into the lists that the next line destroys.
  FPushVarList = FLastPushVarList = nullptr;
  FPushVarListObjects.clear();
  FOpenTries.clear();
  FLoopHeaderPos.clear();
  FTryDepth = 0;
  FLoopTryDepth.clear();
  FChainStates.clear();
  FWithVariables.clear();
}

// The other operands, such as vDouble or vByte, are set by the caller through LastInstruction()
// before anything else is emitted.
void TwsCodegenScript::Emit(TInstruction op, qint32 vInteger, const QString& vString) {
  TSimplifiedCode* c = AppendInstruction(op);
  c->vInteger = vInteger;
  c->vString = vString;
  c->vDebugInfo = ScanningInputPos();
}

void TwsCodegenScript::EmitJump(TInstruction op, const QString& label, const QString& vString) {
  TSimplifiedCode* c = AppendInstruction(op);
  c->vString = vString;
  c->vDebugInfo = ScanningInputPos();
  // The label may still be undefined: IfTest refers to @EndIf long before CloseIf defines it.
  c->vInteger = ReferenceLabel(label);
}
