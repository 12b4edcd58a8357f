// The structured statements every script language writes the same way: if, the while, repeat
// and for loops, case, try and the with objects. The loop-closing instructions (the for
// increment and back-jump, the while back-jump) carry the position of the loop header, so
// that stepping and breakpoints stop on the loop's own line.
#include "engine/values/engine_state.h"
#include "engine/values/message_format.h"
#include "languages/common/codegen_messages.h"
#include "languages/common/codegen_nodes.h"
#include "languages/common/codegen_unit.h"

#include <algorithm>
#include <cmath>

using namespace wyxcg;

namespace {
QString L(const char* prefix, qint32 n) { return QString::fromLatin1(prefix) + QString::number(n); }
}  // namespace

// ---- jumps out of loops ----

void TwsCodegenScript::EmitLoopJump(const QString& label) {
  // The byte tells the jump how many try blocks it leaves. With three open now and one open where
  // the loop began, it is 2; outside a loop it is 0.
  EmitJump(inJump, label);
  const qint32 blocks = FLoopTryDepth.empty() ? 0 : FTryDepth - FLoopTryDepth.back();
  LastInstruction()->vByte = quint8(std::clamp<qint32>(blocks, 0, 255));
}

void TwsCodegenScript::CloseLoopTryDepth() {
  if (!FLoopTryDepth.empty()) FLoopTryDepth.pop_back();
}

// ---- if ----

void TwsCodegenScript::OpenIf(TNoTerminalNode*) {
  // The number of the enclosing if waits on the context stack while this one is compiled. Numbers
  // come from a running count, so labels of nested and successive ifs never collide.
  PushStackElement(stContext, FCurrentIf);
  FCurrentIf = ++FIfCount;
}

// Runs between the condition and the then part. Three or more children of the if mean that an else
// is written: if number 4 then jumps to @Else4 on false, otherwise straight to @EndIf4.
void TwsCodegenScript::IfTest(TNoTerminalNode* node) {
  const bool hasElse = ChildCount(node->ParentNode()) >= 3;
  EmitJump(inJumpIfFalse, L(hasElse ? "@Else" : "@EndIf", FCurrentIf));
}

void TwsCodegenScript::JumpOverElse(TNoTerminalNode* node) {
  // The test has to match the one in IfTest. Without this jump the then part would run on into the
  // else part.
  if (ChildCount(node->ParentNode()) >= 3) EmitJump(inJump, L("@EndIf", FCurrentIf));
}

void TwsCodegenScript::ElseLabel(TNoTerminalNode*) { DefineLabel(L("@Else", FCurrentIf)); }

void TwsCodegenScript::CloseIf(TNoTerminalNode*) {
  // Defined with or without an else, and before the outer number is restored, since the label name
  // needs this if's own number.
  DefineLabel(L("@EndIf", FCurrentIf));
  FCurrentIf = PopStackInteger(stContext);
}

// ---- while loops ----

void TwsCodegenScript::OpenWhile(TNoTerminalNode* node) {
  // Two values go on the context stack, the outer loop's number and its kind; CloseWhile pops them
  // in reverse order. Everything a loop body pushes there must be popped before the loop closes.
  PushStackElement(stContext, FCurrentWhile);
  FCurrentWhile = FWhileCount++;
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentLoop = lsWhile;
  FLoopHeaderPos.push_back(node->InputInitialPos());
  FLoopTryDepth.push_back(FTryDepth);
}

void TwsCodegenScript::WhileLabel(TNoTerminalNode*) { DefineLabel(L("@WhileLoop", FCurrentWhile)); }

// With untilForm the condition ends the loop when it is true, so the jump is inverted.
void TwsCodegenScript::WhileTest(TNoTerminalNode*, bool untilForm) {
  EmitJump(untilForm ? inJumpIfTrue : inJumpIfFalse, L("@EndWhile", FCurrentWhile));
}

void TwsCodegenScript::CloseWhile(TNoTerminalNode*) {
  // The back-jump goes to the label before the condition, which is therefore evaluated again on
  // every pass. @EndWhile is defined after it, so that leaving the loop does not run into the
  // jump.
  EmitJump(inJump, L("@WhileLoop", FCurrentWhile));
  LastInstruction()->vDebugInfo = FLoopHeaderPos.back();
  FLoopHeaderPos.pop_back();
  CloseLoopTryDepth();
  DefineLabel(L("@EndWhile", FCurrentWhile));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentWhile = PopStackInteger(stContext);
}

// ---- repeat loops ----

void TwsCodegenScript::OpenRepeat(TNoTerminalNode*) {
  // No header position is pushed here, so CloseRepeat pops none, unlike the closing of the while
  // and for loops.
  PushStackElement(stContext, FCurrentRepeat);
  FCurrentRepeat = ++FRepeatCount;
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentLoop = lsRepeat;
  FLoopTryDepth.push_back(FTryDepth);
  DefineLabel(L("@RepeatLoop", FCurrentRepeat));
}

// Marks the start of the condition; a jump here skips the rest of the body but still evaluates the
// test.
void TwsCodegenScript::RepeatTestLabel(TNoTerminalNode*) { DefineLabel(L("@RepeatTest", FCurrentRepeat)); }

void TwsCodegenScript::CloseRepeat(TNoTerminalNode*, bool untilForm) {
  EmitJump(untilForm ? inJumpIfFalse : inJumpIfTrue, L("@RepeatLoop", FCurrentRepeat));
  CloseLoopTryDepth();
  DefineLabel(L("@EndRepeat", FCurrentRepeat));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentRepeat = PopStackInteger(stContext);
}

// ---- for loops ----

void TwsCodegenScript::OpenFor(TNoTerminalNode* node) {
  PushStackElement(stContext, FCurrentFor);
  FCurrentFor = ++FForCount;
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentLoop = lsFor;
  FLoopHeaderPos.push_back(node->InputInitialPos());
  FLoopTryDepth.push_back(FTryDepth);
}

// Expects the start value on the machine's stack with the stop value above it. The stop is stored
// ahead of the label, so it is evaluated once.
void TwsCodegenScript::ForLoopHeader() {
  const QString stopName = L("#ForStop", FCurrentFor);
  TwsVariableInfo* stop = DeclareHidden(stopName);
  EmitStoreVariable(stop, false);
  // Each pass enters here with the next value on the stack: the start value at first, later the
  // sum left by CloseFor. For 1 to 3, the stores are 1, 2, 3 and 4, and the test 4 <= 3 ends the
  // loop with the variable at 4.
  DefineLabel(L("@ForLoop", FCurrentFor));
  TwsVariableInfo* v = ResolveVariable(PopStackString(stIdentifierList));
  const TInstruction store = v->Global() ? inStoreGlobalVar : v->Modifier() == moVar ? inStoreVarRef : inStoreVar;
  Emit(store, v->VarIndex(), v->VarName());
  // CloseFor pops the step first and then these three in reverse, so the step has to be pushed
  // after them.
  PushStackElement(stContext, v->VarName());
  PushStackElement(stContext, qint32(v->VarIndex()));
  PushStackElement(stContext, v->Global());
  Emit(v->Global() ? inPushGlobalVar : inPushVar, v->VarIndex(), v->VarName());
  Emit(inPushVar, stop->VarIndex(), stopName);
}

void TwsCodegenScript::ForLoopCompare(double step) {
  // A negative step counts down and continues while the variable is at or above the stop; zero is
  // treated like an upward step.
  Emit(step < 0 ? inOperGE : inOperLE);
  EmitJump(inJumpIfFalse, L("@EndFor", FCurrentFor));
}

void TwsCodegenScript::StepValue(TNoTerminalNode* node) { PushStackElement(stContext, Text(node).toDouble()); }

void TwsCodegenScript::CloseFor(TNoTerminalNode*) {
  const qint32 header = FLoopHeaderPos.back();
  FLoopHeaderPos.pop_back();
  DefineLabel(L("@ForStep", FCurrentFor));
  const double step = PopStackFloat(stContext);
  // A whole step is an integer (so an integer loop variable stays one); a fraction is a
  // double, and so is, where the language asks for it, a step beyond the 64-bit range.
  if (step != std::trunc(step) || (FSyntax.LargeStepIsDouble && std::fabs(step) >= 9.2e18)) {
    Emit(inPushDouble);
    LastInstruction()->vDouble = step;
  } else {
    Emit(inPushInteger);
    LastInstruction()->valueInt64 = qint64(std::llround(step));
  }
  LastInstruction()->vDebugInfo = header;
  const bool global = PopStackBoolean(stContext);
  const qint32 index = PopStackInteger(stContext);
  const QString name = PopStackString(stContext);
  Emit(global ? inPushGlobalVar : inPushVar, index, name);
  LastInstruction()->vDebugInfo = header;
  Emit(inOperAdd);
  LastInstruction()->vDebugInfo = header;
  // The sum stays on the stack for the store at @ForLoop, which is why no store is emitted here.
  EmitJump(inJump, L("@ForLoop", FCurrentFor));
  LastInstruction()->vDebugInfo = header;
  CloseLoopTryDepth();
  DefineLabel(L("@EndFor", FCurrentFor));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentFor = PopStackInteger(stContext);
}

// ---- case ----

void TwsCodegenScript::OpenCase(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentCase);
  FCurrentCase = ++FCaseCount;
  PushStackElement(stContext, FCaseVarIndex);
}

// The selector is evaluated once into a hidden variable, which every test of this case reads.
void TwsCodegenScript::CaseValue(TNoTerminalNode*) {
  TwsVariableInfo* v = DeclareHidden(L("#Case", FCurrentCase));
  FCaseVarIndex = v->VarIndex();
  EmitStoreVariable(v, false);
}

void TwsCodegenScript::BranchLabel(TNoTerminalNode*) {
  // The level is the nesting depth of the branches, as each further branch is a child of the one
  // before it. The case number in the label keeps a case inside a branch apart.
  ++FCaseBranchLevel;
  DefineLabel(QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TwsCodegenScript::BranchLevelBack(TNoTerminalNode*) { --FCaseBranchLevel; }

// For a branch written 1, 2 in case 1 at level 1, the test of 1 jumps to @Case1Match1 when it
// holds. The test of 2, being the last, jumps to @Case1Branch2 when it fails and otherwise falls
// into the match.
void TwsCodegenScript::CaseTest(TNoTerminalNode* node) {
  TNoTerminalNode* next = Child(node->ParentNode(), IndexInParent(node) + 1);
  const QString var = L("#Case", FCurrentCase);
  if (RuleOf(next) == FSyntax.CaseTest)
    EmitVarTest(FCaseVarIndex, var, QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel), true);
  else
    EmitVarTest(FCaseVarIndex, var, QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel + 1),
                false);
}

void TwsCodegenScript::MatchLabel(TNoTerminalNode*) {
  DefineLabel(QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TwsCodegenScript::JumpToCaseEnd(TNoTerminalNode* node) {
  // The jump is needed only when another branch follows inside this one; the last branch reaches
  // the end by itself.
  if (RuleOf(LastChild(node->ParentNode())) == FSyntax.CaseBranch)
    EmitJump(inJump, L("@EndCase", FCurrentCase));
}

void TwsCodegenScript::CloseCase(TNoTerminalNode*) {
  DefineLabel(L("@EndCase", FCurrentCase));
  FCaseVarIndex = PopStackInteger(stContext);
  FCurrentCase = PopStackInteger(stContext);
}

// ---- try ----

void TwsCodegenScript::OpenTry(TNoTerminalNode* node) {
  ++FTryDepth;
  Emit(RuleOf(Child(node, 1)) == FSyntax.Except ? inTryExcept : inTryFinally);
  // Patched twice: where the handler starts, then where the statement ends.
  FOpenTries.push_back(LastInstruction());
  FOpenTries.push_back(LastInstruction());
}

void TwsCodegenScript::HandlerStart(TNoTerminalNode*) {
  if (FOpenTries.empty()) return;
  // A nested try has taken both its entries off by now, so the top one belongs to this statement.
  // CodeLine() + 1 is the position of the next instruction to be emitted.
  FOpenTries.back()->vInteger = CodeLine() + 1;
  FOpenTries.pop_back();
}

void TwsCodegenScript::EndOfTry(TNoTerminalNode*) {
  // The depth drops only here, so a loop jump written in the handler still counts this try as
  // open.
  if (FTryDepth > 0) --FTryDepth;
  if (FOpenTries.empty()) return;
  FOpenTries.back()->vInteger2 = CodeLine() + 1;
  FOpenTries.pop_back();
}

// ---- with ----

void TwsCodegenScript::WithObject(TNoTerminalNode*) {
  if (!FCurrentClass) ReportCompileError(QString::fromLatin1(FSyntax.WithObjectRequired), ScanningInputPos());
  if (FCurrentClass == wsUntypedClass())
    ReportCompileError(QString::fromLatin1(wsmsg::cg::SWithUndefinedClass), ScanningInputPos());
  ++FCurrentWith;
  TwsVariableInfo* v = DeclareHidden(L("#With", FCurrentWith));
  ++FWithCount;
  // The hidden variable takes the object's class, so that members named inside the with can be
  // looked up in it.
  v->SetDeclaredClass(FCurrentClass);
  EmitStoreVariable(v, false);
  FWithVariables.push_back(v);
}
