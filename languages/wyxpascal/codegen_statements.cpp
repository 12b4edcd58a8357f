// WyxPascal code generation: if, while, repeat, for, case, try, with and the statement
// words. The loop-closing instructions (the for increment and back-jump, the while back-jump)
// carry the position of the loop header, so that stepping and breakpoints stop on the loop's
// own line.
#include "engine/values/engine_state.h"
#include "engine/values/message_format.h"
#include "languages/wyxpascal/codegen_messages.h"
#include "languages/wyxpascal/codegen_nodes.h"
#include "languages/wyxpascal/grammar.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <cmath>

using namespace wyxcg;
namespace R = WyxPascalRule;

namespace {
QString L(const char* prefix, qint32 n) { return QString::fromLatin1(prefix) + QString::number(n); }
}  // namespace

// ---- if ----

void TwsWyxPascalScript::OpenIf(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentIf);
  FCurrentIf = ++FIfCount;
}

void TwsWyxPascalScript::IfTest(TNoTerminalNode* node) {
  const bool hasElse = ChildCount(node->ParentNode()) >= 3;
  EmitJump(inJumpIfFalse, (L(hasElse ? "@Else" : "@EndIf", FCurrentIf)));
}

void TwsWyxPascalScript::JumpOverElse(TNoTerminalNode* node) {
  if (ChildCount(node->ParentNode()) >= 3) EmitJump(inJump, (L("@EndIf", FCurrentIf)));
}

void TwsWyxPascalScript::ElseLabel(TNoTerminalNode*) { DefineLabel(L("@Else", FCurrentIf)); }

void TwsWyxPascalScript::CloseIf(TNoTerminalNode*) {
  DefineLabel(L("@EndIf", FCurrentIf));
  FCurrentIf = PopStackInteger(stContext);
}

// ---- while ----

void TwsWyxPascalScript::OpenWhile(TNoTerminalNode* node) {
  PushStackElement(stContext, FCurrentWhile);
  FCurrentWhile = FWhileCount++;
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentLoop = lsWhile;
  FLoopHeaderPos.push_back(node->InputInitialPos());
}

void TwsWyxPascalScript::WhileLabel(TNoTerminalNode*) { DefineLabel(L("@WhileLoop", FCurrentWhile)); }

void TwsWyxPascalScript::WhileTest(TNoTerminalNode*) {
  EmitJump(inJumpIfFalse, (L("@EndWhile", FCurrentWhile)));
}

void TwsWyxPascalScript::CloseWhile(TNoTerminalNode*) {
  EmitJump(inJump, (L("@WhileLoop", FCurrentWhile)));
  LastInstruction()->vDebugInfo = FLoopHeaderPos.back();
  FLoopHeaderPos.pop_back();
  DefineLabel(L("@EndWhile", FCurrentWhile));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentWhile = PopStackInteger(stContext);
}

// ---- repeat ----

void TwsWyxPascalScript::OpenRepeat(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentRepeat);
  FCurrentRepeat = ++FRepeatCount;
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentLoop = lsRepeat;
  DefineLabel(L("@RepeatLoop", FCurrentRepeat));
}

void TwsWyxPascalScript::RepeatTestLabel(TNoTerminalNode*) { DefineLabel(L("@RepeatTest", FCurrentRepeat)); }

void TwsWyxPascalScript::CloseRepeat(TNoTerminalNode*) {
  EmitJump(inJumpIfFalse, (L("@RepeatLoop", FCurrentRepeat)));
  DefineLabel(L("@EndRepeat", FCurrentRepeat));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentRepeat = PopStackInteger(stContext);
}

// ---- for ----

void TwsWyxPascalScript::OpenFor(TNoTerminalNode* node) {
  PushStackElement(stContext, FCurrentFor);
  FCurrentFor = ++FForCount;
  PushStackElement(stContext, qint32(FCurrentLoop));
  FCurrentLoop = lsFor;
  FLoopHeaderPos.push_back(node->InputInitialPos());
}

void TwsWyxPascalScript::ForTest(TNoTerminalNode* node, bool downto) {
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
  double step = 1;
  TNoTerminalNode* forNode = node->ParentNode();
  if (downto) {
    step = -1;
    PushStackElement(stContext, step);
  } else if (!HasChildRule(forNode, R::Step)) {
    PushStackElement(stContext, step);
  } else {
    step = Text(Child(forNode, forNode->Nodes().IndexOf(R::Step))).toDouble();
  }
  Emit(step < 0 ? inOperGE : inOperLE);
  EmitJump(inJumpIfFalse, (L("@EndFor", FCurrentFor)));
}

void TwsWyxPascalScript::StepValue(TNoTerminalNode* node) { PushStackElement(stContext, Text(node).toDouble()); }

void TwsWyxPascalScript::CloseFor(TNoTerminalNode*) {
  const qint32 header = FLoopHeaderPos.back();
  FLoopHeaderPos.pop_back();
  DefineLabel(L("@ForStep", FCurrentFor));
  const double step = PopStackFloat(stContext);
  if (step != std::trunc(step)) {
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
  EmitJump(inJump, (L("@ForLoop", FCurrentFor)));
  LastInstruction()->vDebugInfo = header;
  DefineLabel(L("@EndFor", FCurrentFor));
  FCurrentLoop = TLoopStatement(PopStackInteger(stContext));
  FCurrentFor = PopStackInteger(stContext);
}

// ---- case ----

void TwsWyxPascalScript::OpenCase(TNoTerminalNode*) {
  PushStackElement(stContext, FCurrentCase);
  FCurrentCase = ++FCaseCount;
  PushStackElement(stContext, FCaseVarIndex);
}

void TwsWyxPascalScript::CaseValue(TNoTerminalNode*) {
  TwsVariableInfo* v = DeclareHidden(L("#Case", FCurrentCase));
  FCaseVarIndex = v->VarIndex();
  EmitStoreVariable(v, false);
}

void TwsWyxPascalScript::BranchLabel(TNoTerminalNode*) {
  ++FCaseBranchLevel;
  DefineLabel(QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TwsWyxPascalScript::BranchLevelBack(TNoTerminalNode*) { --FCaseBranchLevel; }

void TwsWyxPascalScript::CaseTest(TNoTerminalNode* node) {
  TNoTerminalNode* next = Child(node->ParentNode(), IndexInParent(node) + 1);
  const QString var = L("#Case", FCurrentCase);
  if (RuleOf(next) == R::Case_test)
    EmitVarTest(FCaseVarIndex, var, QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel), true);
  else
    EmitVarTest(FCaseVarIndex, var, QStringLiteral("@Case%1Branch%2").arg(FCurrentCase).arg(FCaseBranchLevel + 1),
                false);
}

void TwsWyxPascalScript::MatchLabel(TNoTerminalNode*) {
  DefineLabel(QStringLiteral("@Case%1Match%2").arg(FCurrentCase).arg(FCaseBranchLevel));
}

void TwsWyxPascalScript::JumpToCaseEnd(TNoTerminalNode* node) {
  if (RuleOf(LastChild(node->ParentNode())) == R::Case_branch)
    EmitJump(inJump, (L("@EndCase", FCurrentCase)));
}

void TwsWyxPascalScript::CloseCase(TNoTerminalNode*) {
  DefineLabel(L("@EndCase", FCurrentCase));
  FCaseVarIndex = PopStackInteger(stContext);
  FCurrentCase = PopStackInteger(stContext);
}

// ---- try ----

void TwsWyxPascalScript::OpenTry(TNoTerminalNode* node) {
  Emit(RuleOf(Child(node, 1)) == R::Except ? inTryExcept : inTryFinally);
  FOpenTries.push_back(LastInstruction());
  FOpenTries.push_back(LastInstruction());
}

void TwsWyxPascalScript::HandlerStart(TNoTerminalNode*) {
  if (FOpenTries.empty()) return;
  FOpenTries.back()->vInteger = CodeLine() + 1;
  FOpenTries.pop_back();
}

void TwsWyxPascalScript::EndOfTry(TNoTerminalNode*) {
  if (FOpenTries.empty()) return;
  FOpenTries.back()->vInteger2 = CodeLine() + 1;
  FOpenTries.pop_back();
}

// ---- with ----

void TwsWyxPascalScript::WithObject(TNoTerminalNode*) {
  if (!FCurrentClass) ReportCompileError(QString::fromLatin1(wsmsg::cg::SWithObjectRequired), ScanningInputPos());
  if (FCurrentClass == wsUntypedClass())
    ReportCompileError(QString::fromLatin1(wsmsg::cg::SWithUndefinedClass), ScanningInputPos());
  ++FCurrentWith;
  TwsVariableInfo* v = DeclareHidden(L("#With", FCurrentWith));
  ++FWithCount;
  v->SetDeclaredClass(FCurrentClass);
  EmitStoreVariable(v, false);
  FWithVariables.push_back(v);
}

void TwsWyxPascalScript::CloseWith(TNoTerminalNode* node) {
  const int objects = CountChildren(node, R::With_obj);
  for (int i = 0; i < objects && !FWithVariables.empty(); ++i) FWithVariables.pop_back();
}

// ---- statement words ----

bool TwsWyxPascalScript::StatementWord(const QString& word) {
  if (word == QLatin1String("EXIT")) {
    EmitJump(inJump, (L("@EndSub", RoutineIndex(FCurrentRoutine))), QStringLiteral("EXIT"));
    return true;
  }
  const bool isBreak = word == QLatin1String("BREAK");
  if (isBreak || word == QLatin1String("CONTINUE")) {
    QString target;
    switch (FCurrentLoop) {
      case lsFor: target = L(isBreak ? "@EndFor" : "@ForStep", FCurrentFor); break;
      case lsWhile: target = L(isBreak ? "@EndWhile" : "@WhileLoop", FCurrentWhile); break;
      case lsRepeat: target = L(isBreak ? "@EndRepeat" : "@RepeatTest", FCurrentRepeat); break;
      case lsNone:
        ReportCompileError(QString::fromLatin1(isBreak ? wsmsg::cg::SBreakOutsideLoop : wsmsg::cg::SContinueOutsideLoop),
                           ScanningInputPos());
        return true;
    }
    EmitJump(inJump, (target));
    return true;
  }
  if (word == QLatin1String("ABORT")) {
    Emit(inAbort);
    return true;
  }
  return word == QLatin1String("NOTHING");
}
