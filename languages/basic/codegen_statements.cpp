// Basic code generation: elseif, the for test, exit and return and the end of with. The
// other statements are those every script language generates the same way.
#include "engine/values/engine_state.h"
#include "engine/values/message_format.h"
#include "languages/basic/basic_unit.h"
#include "languages/basic/codegen_messages.h"
#include "languages/basic/grammar.h"
#include "languages/common/codegen_messages.h"
#include "languages/common/codegen_nodes.h"

#include <cmath>

using namespace wyxcg;
namespace R = BasicRule;

namespace {
QString L(const char* prefix, qint32 n) { return QString::fromLatin1(prefix) + QString::number(n); }
}  // namespace

// ---- if ----

// An elseif is an if nested in the else part of the one before it.
void TwsBasicScript::OpenElseIf(TNoTerminalNode* node) {
  ElseLabel(node);
  OpenIf(node);
}

// ---- for ... next ----

void TwsBasicScript::ForTest(TNoTerminalNode* node) {
  ForLoopHeader();
  // The step is a number literal; without one the loop counts up by the integer 1.
  TNoTerminalNode* forNode = node->ParentNode();
  TNoTerminalNode* stepNode = Child(forNode, forNode->Nodes().IndexOf(R::Step));
  const double step = stepNode ? Text(stepNode).toDouble() : 1;
  if (!stepNode) PushStackElement(stContext, step);
  ForLoopCompare(step);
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
  EmitLoopJump(target);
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

// ---- with ----

void TwsBasicScript::CloseWith(TNoTerminalNode*) {
  if (!FWithVariables.empty()) FWithVariables.pop_back();
}
