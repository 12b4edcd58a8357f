// Operators with their precedence and short-circuit evaluation, vectors, argument lists and
// the chain states they save and restore.
#include "engine/values/engine_state.h"
#include "engine/values/message_format.h"
#include "languages/common/codegen_messages.h"
#include "languages/common/codegen_nodes.h"
#include "languages/common/codegen_unit.h"
#include "platform/rtl/exceptions.h"

#include <cmath>

using namespace wyxcg;

namespace {

// A pending operator is one integer, with the opcode above bit 20 and the operator's number in the
// low 20 bits: opcode 5 with number 3 gives 5 * 1048576 + 3 = 5242883.
constexpr int kOpShift = 20;
constexpr qint32 kOpMask = (1 << kOpShift) - 1;

// A lower value binds tighter. And ranks with multiplication and Or with addition, so comparisons
// such as inOperLE, which take the default of 4, are applied after both.
int Precedence(TInstruction op) {
  switch (op) {
    case inOperNeg:
    case inOperNot: return 0;
    case inOperExp:
    case inOperIs: return 1;
    case inOperMul:
    case inOperSlash:
    case inOperDiv:
    case inOperMod:
    case inOperAnd:
    case inOperShl:
    case inOperShr: return 2;
    case inOperAdd:
    case inOperSub:
    case inOperConcat:
    case inOperOr:
    case inOperXor: return 3;
    default: return 4;
  }
}

}  // namespace

int TwsCodegenScript::ExpressionCount(const TNoTerminalNode* n) const { return CountChildren(n, FSyntax.Expression); }

// ---- operators ----

void TwsCodegenScript::OperatorMarker(TNoTerminalNode*) { PushStackMarker(stPendingOperators); }

// The label follows the operator's instruction, so a short-circuit jump skips the right operand
// and the operator as well.
void TwsCodegenScript::EmitPendingOperator(qint32 pending) {
  const auto op = TInstruction(pending >> kOpShift);
  Emit(op);
  if (ShortBooleanEval() && (op == inOperOr || op == inOperAnd))
    DefineLabel(QStringLiteral("@Oper%1").arg(pending & kOpMask));
}

// Runs when the left operand is compiled. Waiting operators that bind at least as tightly are
// emitted first, down to the marker of this expression. In a - b - c the second minus releases the
// first (3 <= 3), while in a + b * c the plus waits (3 <= 2 fails) and is emitted last.
void TwsCodegenScript::BinaryOperator(TNoTerminalNode* node) {
  const TInstruction op = FSyntax.BinaryOpcode(Text(node).toUpper());
  FCurrentOperator = ++FOperatorCount;
  while (!StackIsEmpty(stPendingOperators) && !PeekStackIsNull(stPendingOperators) &&
         Precedence(TInstruction(PeekStackInteger(stPendingOperators) >> kOpShift)) <= Precedence(op))
    EmitPendingOperator(PopStackInteger(stPendingOperators));
  // The test has to come after the loop above to see the complete left operand: in a and b or c,
  // the And is emitted before the test for the Or.
  if (ShortBooleanEval() && op == inOperOr) EmitJump(inTestIfTrue, QStringLiteral("@Oper%1").arg(FCurrentOperator));
  if (ShortBooleanEval() && op == inOperAnd) EmitJump(inTestIfFalse, QStringLiteral("@Oper%1").arg(FCurrentOperator));
  PushStackElement(stPendingOperators, qint32((qint32(op) << kOpShift) | (FCurrentOperator & kOpMask)));
}

// Nothing is popped here, because the operand is still to come. Any other sign adds no
// instruction.
void TwsCodegenScript::UnaryOperator(TNoTerminalNode* node) {
  FCurrentOperator = ++FOperatorCount;
  const QString t = Text(node).toUpper();
  if (t == QLatin1String("-"))
    PushStackElement(stPendingOperators, qint32((qint32(inOperNeg) << kOpShift) | (FCurrentOperator & kOpMask)));
  else if (t == QLatin1String("NOT"))
    PushStackElement(stPendingOperators, qint32((qint32(inOperNot) << kOpShift) | (FCurrentOperator & kOpMask)));
}

void TwsCodegenScript::FlushOperators(TNoTerminalNode*) {
  while (!StackIsEmpty(stPendingOperators) && !PeekStackIsNull(stPendingOperators))
    EmitPendingOperator(PopStackInteger(stPendingOperators));
  // Removes this expression's marker, so that the enclosing expression finds its own pending
  // operators on top again.
  if (!StackIsEmpty(stPendingOperators)) PopStackElement(stPendingOperators);
}

// ---- literals ----

void TwsCodegenScript::NumberLiteral(TNoTerminalNode* node) {
  const QString text = Text(node);
  if (!HasChildRule(node, FSyntax.Frac) && !HasChildRule(node, FSyntax.Exp)) {
    bool ok = false;
    qint64 v = text.toLongLong(&ok);
    quint8 isUnsigned = 0;
    if (!ok && FSyntax.UnsignedLiterals) {
      // Beyond the signed range: the literal is an unsigned 64-bit integer.
      v = qint64(text.toULongLong(&ok));
      // The 64 bits are kept as they are: 9223372036854775808 is stored as the lowest negative
      // qint64, and only vByte tells the two apart.
      isUnsigned = 1;
    }
    if (!ok) throw EConvertError(FormatMessage(wsmsg::cg::SInvalidInteger, {text}));
    Emit(inPushInteger);
    LastInstruction()->vByte = isUnsigned;
    LastInstruction()->valueInt64 = v;
    return;
  }
  bool ok = false;
  const double d = text.toDouble(&ok);
  if (!ok || !std::isfinite(d)) throw EConvertError(FormatMessage(wsmsg::cg::SInvalidNumber, {text}));
  Emit(inPushDouble);
  LastInstruction()->vDouble = d;
}

void TwsCodegenScript::VectorLiteral(TNoTerminalNode* node) { Emit(inArrayOf, ExpressionCount(node)); }

// ---- argument lists and indexes ----

void TwsCodegenScript::OpenArgList(TNoTerminalNode* node) {
  // Compiling the arguments overwrites the class reached so far, so it is saved for the call that
  // follows the list. FPushVarListObjects owns the new list, which keeps the raw pointers usable
  // after CloseArgList.
  FChainStates.push_back({FCurrentClass, FIsClassReference, FByRefArgMask, FPushVarList});
  FPushVarListObjects.push_back(std::make_unique<PushList>());
  FPushVarList = FPushVarListObjects.back().get();
  if (ExpressionCount(node) > 0) FByRefArgMask = 0;
}

void TwsCodegenScript::CloseArgList(TNoTerminalNode* node) {
  if (FChainStates.empty()) return;
  const ChainState s = FChainStates.back();
  FChainStates.pop_back();
  // This must be the same condition as in OpenArgList, which starts a new mask only for a list
  // with arguments.
  if (ExpressionCount(node) > 0) {
    FLastByRefArgMask = FByRefArgMask;
    FByRefArgMask = s.ByRefArgMask;
    FIsClassReference = s.IsClassReference;
    FCurrentClass = s.CurrentClass;
  }
  FLastPushVarList = FPushVarList;
  FPushVarList = s.PushVarList;
}

// An index expression may contain calls that replace FLastPushVarList, so that list is saved too.
// The mask is stored as 0 because RestoreChainState does not read it.
void TwsCodegenScript::SaveChainState(TNoTerminalNode* node) {
  if (ExpressionCount(node) > 0) FChainStates.push_back({FCurrentClass, FIsClassReference, 0, FLastPushVarList});
}

void TwsCodegenScript::RestoreChainState(TNoTerminalNode* node) {
  if (ExpressionCount(node) == 0 || FChainStates.empty()) return;
  const ChainState s = FChainStates.back();
  FChainStates.pop_back();
  FLastPushVarList = s.PushVarList;
  FIsClassReference = s.IsClassReference;
  FCurrentClass = s.CurrentClass;
}
