// Basic code generation: if (block and one-line, with elseif), the for, do and while loops,
// exit and return, select case, try and with. The loop-closing instructions (the for
// increment and back-jump, the while back-jump) carry the position of the loop header, so
// that stepping and breakpoints stop on the loop's own line.
#include "engine/values/engine_state.h"
#include "engine/values/message_format.h"
#include "languages/basic/basic_unit.h"
#include "languages/basic/codegen_messages.h"
#include "languages/basic/grammar.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"

#include <cmath>

using namespace wyxcg;
namespace R = BasicRule;

namespace {
QString L(const char* prefix, qint32 n) { return QString::fromLatin1(prefix) + QString::number(n); }
}  // namespace

// ---- if ----

void TwsBasicScript::OpenIf(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentIf);
  FCurrentIf = ++FIfCount;
}

void TwsBasicScript::IfTest(TNoTerminalNode* node) {
  const bool hasElse = ChildCount(node->ParentNode()) >= 3;
  EmitJump(inJumpIfFalse, L(hasElse ? "@Else" : "@EndIf", FCurrentIf));
}

void TwsBasicScript::JumpOverElse(TNoTerminalNode* node) {
  if (ChildCount(node->ParentNode()) >= 3) EmitJump(inJump, L("@EndIf", FCurrentIf));
}

void TwsBasicScript::ElseLabel(TNoTerminalNode*) { DefineLabel(L("@Else", FCurrentIf)); }

// An elseif is an if nested in the else part of the one before it.
void TwsBasicScript::OpenElseIf(TNoTerminalNode* node) {
  ElseLabel(node);
  OpenIf(node);
}

void TwsBasicScript::CloseIf(TNoTerminalNode*) {
  DefineLabel(L("@EndIf", FCurrentIf));
  FCurrentIf = PopStackInteger(stContext);
}

// ---- do while / do until ... loop, while ... end while ----

void TwsBasicScript::OpenWhile(TNoTerminalNode* node) {
  PushStackElement(stContext, FCurrentWhile);
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentWhile = FWhileCount++;
  FCurrentLoop = lsWhile;
  FLoopHeaderPos.push_back(node->InputInitialPos());
}

void TwsBasicScript::WhileLabel(TNoTerminalNode*) { DefineLabel(L("@WhileLoop", FCurrentWhile)); }

void TwsBasicScript::WhileTest(TNoTerminalNode*, bool untilForm) {
  EmitJump(untilForm ? inJumpIfTrue : inJumpIfFalse, L("@EndWhile", FCurrentWhile));
}

void TwsBasicScript::CloseWhile(TNoTerminalNode*) {
  EmitJump(inJump, L("@WhileLoop", FCurrentWhile));
  LastInstruction()->vDebugInfo = FLoopHeaderPos.back();
  FLoopHeaderPos.pop_back();
  DefineLabel(L("@EndWhile", FCurrentWhile));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentWhile = PopStackInteger(stContext);
}

// ---- do ... loop while / loop until ----

void TwsBasicScript::OpenRepeat(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentRepeat);
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentRepeat = ++FRepeatCount;
  FCurrentLoop = lsRepeat;
  DefineLabel(L("@RepeatLoop", FCurrentRepeat));
}

void TwsBasicScript::RepeatTestLabel(TNoTerminalNode*) { DefineLabel(L("@RepeatTest", FCurrentRepeat)); }

void TwsBasicScript::CloseRepeat(TNoTerminalNode* node) {
  const bool untilForm = node->Nodes().IndexOf(R::Until) >= 0;
  EmitJump(untilForm ? inJumpIfFalse : inJumpIfTrue, L("@RepeatLoop", FCurrentRepeat));
  DefineLabel(L("@EndRepeat", FCurrentRepeat));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentRepeat = PopStackInteger(stContext);
}

// ---- for ... next ----

void TwsBasicScript::OpenFor(TNoTerminalNode* node) {
  PushStackElement(stContext, FCurrentFor);
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentFor = ++FForCount;
  FCurrentLoop = lsFor;
  FLoopHeaderPos.push_back(node->InputInitialPos());
}

void TwsBasicScript::ForTest(TNoTerminalNode* node) {
  const QString stopName = L("#ForStop", FCurrentFor);
  TwsVariableInfo* stop = DeclareHidden(stopName);
  EmitStoreVariable(stop, false);
  DefineLabel(L("@ForLoop", FCurrentFor));
  TwsVariableInfo* v = ResolveVariable(PopStackString(stIdentifierList));
  const TInstruction store = v->Global() ? inStoreGlobalVar : v->Modifier() == moVar ? inStoreVarRef : inStoreVar;
  Emit(store, v->VarIndex(), v->VarName());
  PushStackElement(stContext, v->VarName());
  PushStackElement(stContext, qint32(v->VarIndex()));
  PushStackElement(stContext, v->Global());
  Emit(v->Global() ? inPushGlobalVar : inPushVar, v->VarIndex(), v->VarName());
  Emit(inPushVar, stop->VarIndex(), stopName);
  // The step is a number literal; without one the loop counts up by the integer 1.
  TNoTerminalNode* forNode = node->ParentNode();
  TNoTerminalNode* stepNode = Child(forNode, forNode->Nodes().IndexOf(R::Step));
  const double step = stepNode ? Text(stepNode).toDouble() : 1;
  if (!stepNode) PushStackElement(stContext, step);
  Emit(step < 0 ? inOperGE : inOperLE);
  EmitJump(inJumpIfFalse, L("@EndFor", FCurrentFor));
}

void TwsBasicScript::StepValue(TNoTerminalNode* node) { PushStackElement(stContext, Text(node).toDouble()); }

void TwsBasicScript::CloseFor(TNoTerminalNode*) {
  const qint32 header = FLoopHeaderPos.back();
  FLoopHeaderPos.pop_back();
  DefineLabel(L("@ForStep", FCurrentFor));
  const double step = PopStackFloat(stContext);
  // A whole step is an integer (so an integer loop variable stays one); a fraction, or a
  // step beyond the 64-bit range, is a double.
  if (step != std::trunc(step) || std::fabs(step) >= 9.2e18) {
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
  EmitJump(inJump, L("@ForLoop", FCurrentFor));
  LastInstruction()->vDebugInfo = header;
  DefineLabel(L("@EndFor", FCurrentFor));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentFor = PopStackInteger(stContext);
}

// ---- exit and return ----

void TwsBasicScript::ExitRoutine(bool functionForm) {
  if (!FCurrentRoutine || FCurrentRoutine->IsFunction() != functionForm) {
    ReportCompileError(QString::fromLatin1(wsmsg::basic::SInvalidExit), ScanningInputPos());
    return;
  }
  EmitJump(inJump, L("@EndSub", RoutineIndex(FCurrentRoutine)), QStringLiteral("EXIT"));
}

void TwsBasicScript::ExitLoop(bool forForm) {
  QString target;
  if (forForm && FCurrentLoop == lsFor) target = L("@EndFor", FCurrentFor);
  if (!forForm && FCurrentLoop == lsWhile) target = L("@EndWhile", FCurrentWhile);
  if (!forForm && FCurrentLoop == lsRepeat) target = L("@EndRepeat", FCurrentRepeat);
  if (target.isEmpty()) {
    ReportCompileError(QString::fromLatin1(wsmsg::basic::SInvalidExit), ScanningInputPos());
    return;
  }
  EmitJump(inJump, target);
}

void TwsBasicScript::ReturnStatement(TNoTerminalNode* node) {
  TwsRoutineInfo* r = FCurrentRoutine;
  if (!r) return;
  if (HasChildRule(node, R::Expression)) {
    if (!r->IsFunction()) {
      ReportCompileError(QString::fromLatin1(wsmsg::basic::SReturnFromSub), ScanningInputPos());
      // A silent compile goes on: the value is not used.
      Emit(inDrop, 1);
    } else if (TwsVariableInfo* result = r->Variables().GetItem(r->ResultIndex() + r->ArgCount())) {
      EmitStoreVariable(result, false);
    } else {
      Emit(inDrop, 1);
    }
  }
  EmitJump(inJump, L("@EndSub", RoutineIndex(r)), QStringLiteral("EXIT"));
}

// ---- select case ----

void TwsBasicScript::OpenCase(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentCase);
  PushStackElement(stContext, FCaseVarIndex);
  FCurrentCase = ++FCaseCount;
}

void TwsBasicScript::CaseValue(TNoTerminalNode*) {
  TwsVariableInfo* v = DeclareHidden(L("#Case", FCurrentCase));
  FCaseVarIndex = v->VarIndex();
  EmitStoreVariable(v, false);
}

void TwsBasicScript::BranchLabel(TNoTerminalNode*) {
  ++FCaseBranchLevel;
  DefineLabel(QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TwsBasicScript::BranchLevelBack(TNoTerminalNode*) { --FCaseBranchLevel; }

void TwsBasicScript::CaseTest(TNoTerminalNode* node) {
  TNoTerminalNode* next = Child(node->ParentNode(), IndexInParent(node) + 1);
  const QString var = L("#Case", FCurrentCase);
  if (RuleOf(next) == R::Case_test)
    EmitVarTest(FCaseVarIndex, var, QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel), true);
  else
    EmitVarTest(FCaseVarIndex, var, QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel + 1),
                false);
}

void TwsBasicScript::MatchLabel(TNoTerminalNode*) {
  DefineLabel(QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TwsBasicScript::JumpToCaseEnd(TNoTerminalNode* node) {
  if (RuleOf(LastChild(node->ParentNode())) == R::Case_branch) EmitJump(inJump, L("@EndCase", FCurrentCase));
}

void TwsBasicScript::CloseCase(TNoTerminalNode*) {
  DefineLabel(L("@EndCase", FCurrentCase));
  FCaseVarIndex = PopStackInteger(stContext);
  FCurrentCase = PopStackInteger(stContext);
}

// ---- try ----

void TwsBasicScript::OpenTry(TNoTerminalNode* node) {
  Emit(RuleOf(Child(node, 1)) == R::Except ? inTryExcept : inTryFinally);
  // Patched twice: where the handler starts, then where the statement ends.
  FOpenTries.push_back(LastInstruction());
  FOpenTries.push_back(LastInstruction());
}

void TwsBasicScript::HandlerStart(TNoTerminalNode*) {
  if (FOpenTries.empty()) return;
  FOpenTries.back()->vInteger = CodeLine() + 1;
  FOpenTries.pop_back();
}

void TwsBasicScript::EndOfTry(TNoTerminalNode*) {
  if (FOpenTries.empty()) return;
  FOpenTries.back()->vInteger2 = CodeLine() + 1;
  FOpenTries.pop_back();
}

// ---- with ----

void TwsBasicScript::WithObject(TNoTerminalNode*) {
  if (!FCurrentClass) ReportCompileError(QString::fromLatin1(wsmsg::basic::SWithObjectRequired), ScanningInputPos());
  if (FCurrentClass == wsUntypedClass())
    ReportCompileError(QString::fromLatin1(wsmsg::cg::SWithUndefinedClass), ScanningInputPos());
  ++FCurrentWith;
  TwsVariableInfo* v = DeclareHidden(L("#With", FCurrentWith));
  ++FWithCount;
  v->SetDeclaredClass(FCurrentClass);
  EmitStoreVariable(v, false);
  FWithVariables.push_back(v);
}

void TwsBasicScript::CloseWith(TNoTerminalNode*) {
  if (!FWithVariables.empty()) FWithVariables.pop_back();
}
