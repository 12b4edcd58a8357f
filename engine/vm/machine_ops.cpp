// The instruction bodies: one switch over the opcode of the bound record.
#include "engine/registry/members.h"
#include "engine/registry/record_wrapper.h"
#include "engine/registry/value_handlers.h"
#include "engine/values/conversions.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/halt_request.h"
#include "engine/vm/machine.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The value of a slot: a by-reference value is followed to its referent.
inline const Variant& Val(const Variant& v) { return Q_LIKELY(!v.IsByRef()) ? v : VarRefTarget(v); }

// Where a store through a reference goes: the referent of a 0x400C chain, else the slot.
inline Variant& StoreTarget(Variant& slot) {
  return slot.VType() == (varByRef | varVariant) ? VarRefTarget(slot) : slot;
}

// An operand rounded as the bitwise and integer operators read it.
inline qint64 RoundedOperand(const Variant& v) {
  const Variant& x = Val(v);
  switch (x.VType()) {
    case varInteger: return x.VInteger();
    case varInt64: return x.VInt64();
    case varByte: return x.VByte();
    case varSmallint: return x.VSmallint();
    case varWord: return x.VWord();
    case varLongWord: return x.VLongWord();
    case varShortInt: return x.VShortInt();
    case varBoolean: return x.VBoolean() ? -1 : 0;
    default: return ScriptRound(VarToDouble(x));
  }
}

inline bool Truth(const Variant& v) {
  const Variant& x = Val(v);
  if (x.VType() == varBoolean) return x.VBoolean();
  return VarToBool(x);
}


inline qint32 Low32(qint64 v) { return qint32(quint32(quint64(v))); }

// Fast paths for the common integer operands (Integer and Int64); they give exactly what the
// Variant operations give and leave every other case to them.
inline bool IntOperands(const Variant& a, const Variant& b, qint64& x, qint64& y) {
  const quint16 ta = a.VType(), tb = b.VType();
  if (ta == varInteger) x = a.VInteger();
  else if (ta == varInt64) x = a.VInt64();
  else return false;
  if (tb == varInteger) y = b.VInteger();
  else if (tb == varInt64) y = b.VInt64();
  else return false;
  return true;
}

// An array index the fast paths take: an Integer, or an Int64 in Integer range.
inline bool SmallIndex(const Variant& v, qint32& index) {
  if (v.VType() == varInteger) {
    index = v.VInteger();
    return true;
  }
  if (v.VType() == varInt64 && v.VInt64() == qint32(v.VInt64())) {
    index = qint32(v.VInt64());
    return true;
  }
  return false;
}

inline Variant IntResult(const Variant& a, const Variant& b, qint64 r) {
  if (a.VType() == varInteger && b.VType() == varInteger && r >= INT32_MIN && r <= INT32_MAX) return Variant(qint32(r));
  return Variant(r);
}

inline Variant Add(const Variant& a, const Variant& b) {
  qint64 x, y, r;
  if (IntOperands(a, b, x, y) && !__builtin_add_overflow(x, y, &r)) return IntResult(a, b, r);
  return VarAdd(a, b);
}

inline Variant Sub(const Variant& a, const Variant& b) {
  qint64 x, y, r;
  if (IntOperands(a, b, x, y) && !__builtin_sub_overflow(x, y, &r)) return IntResult(a, b, r);
  return VarSub(a, b);
}

inline TVariantRelationship Compare(const Variant& a, const Variant& b) {
  qint64 x, y;
  if (IntOperands(a, b, x, y)) return x < y ? vrLessThan : (x > y ? vrGreaterThan : vrEqual);
  return VarCompare(a, b);
}

inline bool Equal(const Variant& a, const Variant& b) { return Compare(Val(a), Val(b)) == vrEqual; }

}  // namespace

// `s := s + t` on texts. The store that follows overwrites the variable the left operand was
// read from; when the variable and the operand hold the only references to the text, the
// variable lets go of it first and the text grows in place, so a loop of appends takes linear
// time instead of copying the whole text each pass. The result is the same either way.
bool TwsVirtualMachine::AppendInPlace(Variant& a, const Variant& b) {
  if (a.VType() != varUString || b.VType() != varUString) return false;
  const TSimplifiedCode* next = FNextInstruction;
  if (!next) return false;
  Variant* slot = nullptr;
  if (next->OpCode == inStoreGlobalVar) {
    if (next->vInteger < 0 || next->vInteger >= FStackSize) return false;
    slot = &Slot(next->vInteger);
  } else if (next->OpCode == inStoreVar) {
    const qint64 index = qint64(FStackBase) + next->vInteger;
    if (index < 0 || index >= FStackSize) return false;
    slot = &LocalSlot(next->vInteger);
  } else {
    return false;
  }
  if (!slot->SharesTextWith(a)) return false;
  slot->Clear();
  if (a.AppendToUnsharedText(b.VString())) return true;
  // Someone else holds the text too: give the variable its value back, copy as usual.
  *slot = a;
  return false;
}

void TwsVirtualMachine::PrepareConstant(TSimplifiedCode& in) {
  switch (in.OpCode) {
    case inPushInteger:
    case inStoreVarInteger:
    case inStoreVarRefInteger:
      in.FConstValue = in.vByte ? Variant(in.valueUInt64) : Variant(in.valueInt64);
      break;
    case inPushDouble:
    case inStoreVarDouble:
    case inStoreVarRefDouble:
    case inVarTestDouble:
      in.FConstValue = Variant(in.vDouble);
      break;
    case inPushString:
      in.FConstValue = Variant(in.vString);
      break;
    case inStoreVarString:
    case inStoreVarRefString:
    case inVarTestString:
      in.FConstValue = Variant(in.vString.left(std::max(in.vInteger3, 0)));
      break;
    case inVarTestInteger:
      in.FConstValue = Variant(in.vInteger3);
      break;
    default:
      break;
  }
}

#define QV_NEED(n)                                  \
  do {                                              \
    if (Q_UNLIKELY(FStackTop < (n))) StackOverflow(); \
  } while (0)

#define QV_CONST(in)                                                     \
  (Q_UNLIKELY((in).FConstValue.VType() == varEmpty) ? (PrepareConstant(in), (in).FConstValue) \
                                                    : (in).FConstValue)

void TwsVirtualMachine::ExecuteInstruction(TSimplifiedCode* instruction) { StepFull(*instruction); }

namespace {
bool gFastPaths = true;
}  // namespace

void TwsVirtualMachine::SetFastPaths(bool on) { gFastPaths = on; }
bool TwsVirtualMachine::FastPaths() { return gFastPaths; }

// The same loop without the fast paths.
void TwsVirtualMachine::RunLoopFull(TSimplifiedCode* stop1, TSimplifiedCode* stop2) {
  for (TSimplifiedCode* cur = FCurrentInstruction; cur && cur != stop1 && cur != stop2; cur = FCurrentInstruction) {
    FNextInstruction = cur->Next;
    // What nests a run loop is called from here, so that recursion does not take
    // StepFull's large frame for each level.
    switch (cur->OpCode) {
      case inCall: DoCall(*cur); break;
      case inTryFinally: DoTryFinally(*cur); break;
      case inTryExcept: DoTryExcept(*cur); break;
      default: StepFull(*cur); break;
    }
    if (Q_UNLIKELY(FAutoPause | FPaused | FCallExecHookEvent)) AfterInstruction();
    FCurrentInstruction = FNextInstruction;
  }
}

inline void TwsVirtualMachine::CompareResult(Variant* stack, TSimplifiedCode& in, bool result) {
  // Fused with the jump only while nothing would look at the machine between the two (a
  // breakpoint on the jump has replaced its opcode, so it is never fused).
  const TSimplifiedCode* next = in.Next;
  if (next && (next->OpCode == inJumpIfFalse || next->OpCode == inJumpIfTrue) &&
      !(FAutoPause | FPaused | FCallExecHookEvent)) {
    FStackTop -= 2;
    if (result == (next->OpCode == inJumpIfTrue)) {
      FNextInstruction = next->Target();
      if (Q_UNLIKELY(wsHaltRequested())) Halt();
    } else {
      FNextInstruction = next->Next;
    }
    return;
  }
  stack[FStackTop - 2].SetBoolean(result);
  --FStackTop;
}

namespace {

// The handlers of registered constants and objects (both return the value the property
// holds), which the run loop reads without calling them.
const TMachineProc::Code gConstantGetter = wsvalue::GetConstantValue().FCode;
const TMachineProc::Code gObjectGetter = wsvalue::GetObjectValue().FCode;

}  // namespace

void TwsVirtualMachine::RunLoop(TSimplifiedCode* stop1, TSimplifiedCode* stop2) {
  if (Q_UNLIKELY(!gFastPaths))
    RunLoopFull(stop1, stop2);
  else if (stop1 || stop2)
    RunLoopFast<true>(stop1, stop2);
  else
    RunLoopFast<false>(nullptr, nullptr);
}

// The run loop, with the instructions of almost every loop and call inlined into it. Each body
// ends in its own dispatch of the next record (threaded code: the processor predicts each
// opcode's successor apart, not all through one jump), and each keeps to values it changes in
// place, so the loop's frame, which every level of script recursion takes, stays small.
// Everything else, and every operand type these do not handle, is StepFull's. A routine's own
// loop has no stop instructions (kStops false): it ends only where the list or a return does.
template <bool kStops>
void TwsVirtualMachine::RunLoopFast(TSimplifiedCode* stop1, TSimplifiedCode* stop2) {
  // The body of every opcode in opcode order, then the full step for every other value a
  // record's opcode byte can hold.
  static_assert(kInstructionCount == 83, "one dispatch entry per opcode");
#define QV_FULL4 &&full, &&full, &&full, &&full
#define QV_FULL16 QV_FULL4, QV_FULL4, QV_FULL4, QV_FULL4
#define QV_FULL64 QV_FULL16, QV_FULL16, QV_FULL16, QV_FULL16
  static const void* const kDispatch[] = {
      &&prepare, &&pushConstant, &&pushConstant, &&pushConstant, &&full, &&pushOutput,  // 0-5
      &&full, &&full, &&full, &&full, &&full, &&notEqual,  // 6-11
      &&greaterEqual, &&lessEqual, &&equal, &&greater, &&less, &&addSub,  // 12-17
      &&full, &&addSub, &&full, &&full, &&mul, &&full,  // 18-23
      &&full, &&full, &&full, &&full, &&full, &&full,  // 24-29
      &&full, &&full, &&full, &&jumpIf, &&jumpIf, &&jump,  // 30-35
      &&storeVar, &&full, &&storeIdxVar, &&full, &&full, &&full,  // 36-41
      &&full, &&full, &&full, &&full, &&full, &&full,  // 42-47
      &&copyVar, &&full, &&storeInput, &&pushVar, &&pushIdxVar, &&full,  // 48-53
      &&full, &&full, &&full, &&full, &&full, &&storeGlobalVar,  // 54-59
      &&storeGlobalIdxVar, &&pushGlobalVar, &&pushGlobalIdxVar, &&full, &&call, &&ret,  // 60-65
      &&full, &&memberAccess, &&tryFinally, &&tryExcept, &&memberAccess, &&full,  // 66-71
      &&full, &&full, &&full, &&full, &&full, &&full,  // 72-77
      &&full, &&full, &&full, &&full, &&full,  // 78-82
      // the 173 byte values above the last opcode
      QV_FULL64, QV_FULL64, QV_FULL16, QV_FULL16, QV_FULL4, QV_FULL4, QV_FULL4, &&full};
#undef QV_FULL64
#undef QV_FULL16
#undef QV_FULL4
  static_assert(sizeof(kDispatch) / sizeof(kDispatch[0]) == 256);

  TSimplifiedCode* cur = FCurrentInstruction;
  if (!cur || (kStops && (cur == stop1 || cur == stop2))) return;
  // The stack does not move while anything runs (ReserveGlobals waits): its base stays in a
  // register instead of being read again after every store into a slot.
  Variant* const stack = FProcStack;
  FNextInstruction = cur->Next;
  goto* kDispatch[cur->OpCode];

  // After each record: the hooks, then on to the next one unless the loop ends there.
#define QV_NEXT()                                                                  \
  do {                                                                             \
    if (Q_UNLIKELY(FAutoPause | FPaused | FCallExecHookEvent)) AfterInstruction(); \
    cur = FCurrentInstruction = FNextInstruction;                                  \
    if (Q_UNLIKELY(!cur || (kStops && (cur == stop1 || cur == stop2)))) return;    \
    FNextInstruction = cur->Next;                                                  \
    goto* kDispatch[cur->OpCode];                                               \
  } while (0)

full:
  StepFull(*cur);
  QV_NEXT();

prepare: {
  const qint32 n = cur->vInteger;
  if (Q_UNLIKELY(n < 0 || FStackTop < 0 || n > FStackSize - FStackTop)) StackOverflow();
  for (qint32 i = 0; i < n; ++i) stack[FStackTop + i] = Variant::Null();
  FStackTop += n;
  FPrepareInstruction = cur;
  QV_NEXT();
}
storeInput:
  LocalSlotIn(stack, cur->vInteger) = Val(SlotIn(stack, FInputBase + FInputOffset));
  ++FInputOffset;
  QV_NEXT();
pushConstant:
  PushIn(stack, QV_CONST(*cur));
  QV_NEXT();
pushOutput:
  PushIn(stack, SlotIn(stack, FOutputBase + cur->vInteger));
  QV_NEXT();
copyVar: {
  const Variant& source = Val(LocalSlotIn(stack, cur->vInteger));
  Variant& target = LocalSlotIn(stack, cur->vInteger2);
  if (&source != &target) target = Variant(source);
  QV_NEXT();
}
pushVar:
  PushIn(stack, Val(LocalSlotIn(stack, cur->vInteger)));
  QV_NEXT();
pushGlobalVar:
  PushIn(stack, Val(SlotIn(stack, cur->vInteger)));
  QV_NEXT();
storeVar:
  QV_NEED(1);
  LocalSlotIn(stack, cur->vInteger) = std::move(stack[--FStackTop]);
  QV_NEXT();
storeGlobalVar:
  QV_NEED(1);
  SlotIn(stack, cur->vInteger) = std::move(stack[--FStackTop]);
  QV_NEXT();
jump:
  if (Q_UNLIKELY(cur->vByte != 0))
    StartLeavingJump(*cur);
  else
    FNextInstruction = cur->Target();
  if (Q_UNLIKELY(wsHaltRequested())) Halt();
  QV_NEXT();
jumpIf: {
  QV_NEED(1);
  const Variant& v = stack[FStackTop - 1];
  if (Q_UNLIKELY(v.VType() != varBoolean)) goto full;
  --FStackTop;
  if (v.VBoolean() == (cur->OpCode == inJumpIfTrue)) {
    FNextInstruction = cur->Target();
    if (Q_UNLIKELY(wsHaltRequested())) Halt();
  }
  QV_NEXT();
}
call:
  DoCall(*cur);
  QV_NEXT();
ret:
  FNextInstruction = nullptr;
  QV_NEXT();
memberAccess:
  // A registered constant (True, False, an enumeration member) or object: its value straight
  // into the output slot, with the registers laid out as the member call lays them out.
  if ((cur->vProc.FCode == gConstantGetter || cur->vProc.FCode == gObjectGetter) && cur->OpCode == inCallProc &&
      cur->vByte == 0 && cur->vInteger1 == 0 && cur->vPointer) {
    Variant& output = SlotIn(stack, FStackTop);
    FOutputBase = FCurrentOutputArgIndex = FCurrentArrayIndexBase = FCurrentInputArgBase = FStackTop;
    FCurrentObject = cur->vPointer;
    FCurrentClass = nullptr;
    output = static_cast<const TwsProperty*>(cur->vProc.FData)->FValue;
    if (Q_UNLIKELY(FRecordWrappers != nullptr) && FRecordWrappers->Count() >= FCollectRecordWrappersAt &&
        FNestedExecutions == 0)
      CollectRecordWrappersDuringRun();
    QV_NEXT();
  }
  DoMemberAccess(*cur);
  QV_NEXT();

  // One index into a one-dimensional array, the index an Integer: the element without copying
  // the array (reads) or unsharing it when this variable is its only holder (writes).
pushIdxVar:
  if (cur->vByte == 1 && FStackTop >= 1) {
    Variant& index = stack[FStackTop - 1];
    qint32 at;
    if (SmallIndex(index, at))
      if (const Variant* element = VarArrayElementAt(Val(LocalSlotIn(stack, cur->vInteger)), at)) {
        index = *element;
        QV_NEXT();
      }
  }
  goto full;
pushGlobalIdxVar:
  if (cur->vByte == 1 && FStackTop >= 1) {
    Variant& index = stack[FStackTop - 1];
    qint32 at;
    if (SmallIndex(index, at))
      if (const Variant* element = VarArrayElementAt(Val(SlotIn(stack, cur->vInteger)), at)) {
        index = *element;
        QV_NEXT();
      }
  }
  goto full;
storeIdxVar:
  if (cur->vByte == 1 && FStackTop >= 2) {
    const Variant& index = stack[FStackTop - 1];
    const Variant& value = stack[FStackTop - 2];
    qint32 at;
    if (SmallIndex(index, at) && !value.IsByRef())
      if (Variant* element = VarArrayElementForWrite(StoreTarget(LocalSlotIn(stack, cur->vInteger)), at)) {
        *element = value;
        FStackTop -= 2;
        QV_NEXT();
      }
  }
  goto full;
storeGlobalIdxVar:
  if (cur->vByte == 1 && FStackTop >= 2) {
    const Variant& index = stack[FStackTop - 1];
    const Variant& value = stack[FStackTop - 2];
    qint32 at;
    if (SmallIndex(index, at) && !value.IsByRef())
      if (Variant* element = VarArrayElementForWrite(StoreTarget(SlotIn(stack, cur->vInteger)), at)) {
        *element = value;
        FStackTop -= 2;
        QV_NEXT();
      }
  }
  goto full;
tryFinally:
  DoTryFinally(*cur);
  QV_NEXT();
tryExcept:
  DoTryExcept(*cur);
  QV_NEXT();

  // Two integers (Integer or Int64, no reference): what Add, Sub, Mul and Compare give. Two
  // Doubles (arithmetic) or Doubles and Integers (comparisons) go to their own label.
#define QV_OPERANDS(doubles)                                     \
  QV_NEED(2);                                                    \
  Variant& a = stack[FStackTop - 2];                        \
  const Variant& b = stack[FStackTop - 1];                  \
  qint64 x, y;                                                   \
  if (Q_UNLIKELY(!IntOperands(a, b, x, y))) goto doubles;
#define QV_NUMBERS QV_OPERANDS(doubleArithmetic)
#define QV_INTS QV_OPERANDS(doubleCompare)
addSub: {
  QV_NUMBERS
  qint64 r;
  if (Q_UNLIKELY(cur->OpCode == inOperAdd ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r)))
    goto full;
  if (a.VType() == varInteger && b.VType() == varInteger && r >= INT32_MIN && r <= INT32_MAX)
    a.SetInteger(qint32(r));
  else
    a.SetInt64(r);
  --FStackTop;
  QV_NEXT();
}
mul: {
  QV_NUMBERS
  qint64 r;
  if (Q_UNLIKELY(__builtin_mul_overflow(x, y, &r))) goto full;
  if (a.VType() == varInteger && b.VType() == varInteger && r >= INT32_MIN && r <= INT32_MAX)
    a.SetInteger(qint32(r));
  else
    a.SetInt64(r);
  --FStackTop;
  QV_NEXT();
}
  // Two Doubles: the sum, difference or product when it is finite (what VarAdd, VarSub and
  // VarMul give); anything else takes the full step, which also reports overflows.
doubleArithmetic: {
  Variant& a = stack[FStackTop - 2];
  const Variant& b = stack[FStackTop - 1];
  if (a.VType() != varDouble || b.VType() != varDouble) goto full;
  const double x = a.VDouble(), y = b.VDouble();
  const double r = cur->OpCode == inOperAdd ? x + y : cur->OpCode == inOperSub ? x - y : x * y;
  if (Q_UNLIKELY(!std::isfinite(r))) goto full;
  a.SetDouble(r);
  --FStackTop;
  QV_NEXT();
}
  // Doubles, or a Double and an Integer, neither NaN: ordered as VarCompare orders them.
doubleCompare: {
  const Variant& a = stack[FStackTop - 2];
  const Variant& b = stack[FStackTop - 1];
  const quint16 ta = a.VType(), tb = b.VType();
  if (!((ta == varDouble && (tb == varDouble || tb == varInteger)) || (ta == varInteger && tb == varDouble)))
    goto full;
  const double x = ta == varDouble ? a.VDouble() : double(a.VInteger());
  const double y = tb == varDouble ? b.VDouble() : double(b.VInteger());
  if (Q_UNLIKELY(std::isnan(x) || std::isnan(y))) goto full;
  bool result;
  switch (cur->OpCode) {
    case inOperLess: result = x < y; break;
    case inOperLE: result = x <= y; break;
    case inOperGreater: result = x > y; break;
    case inOperGE: result = x >= y; break;
    case inOperEqual: result = x == y; break;
    default: result = x != y; break;
  }
  CompareResult(stack, *cur, result);
  QV_NEXT();
}
#define QV_COMPARE(label, op) \
  label: {                    \
    QV_INTS                   \
    CompareResult(stack, *cur, x op y); \
    QV_NEXT();                \
  }
  QV_COMPARE(less, <)
  QV_COMPARE(lessEqual, <=)
  QV_COMPARE(greater, >)
  QV_COMPARE(greaterEqual, >=)
  QV_COMPARE(equal, ==)
  QV_COMPARE(notEqual, !=)
#undef QV_COMPARE
#undef QV_INTS
#undef QV_NUMBERS
#undef QV_OPERANDS
#undef QV_NEXT
}
// Every instruction.
[[gnu::noinline]] void TwsVirtualMachine::StepFull(TSimplifiedCode& in) {
  switch (in.OpCode) {
    case inPrepare: {
      const qint32 n = in.vInteger;
      if (Q_UNLIKELY(n < 0 || FStackTop < 0 || n > FStackSize - FStackTop)) StackOverflow();
      const Variant& null = wsNullValue();
      for (qint32 i = 0; i < n; ++i) FProcStack[FStackTop + i] = null;
      FStackTop += n;
      FPrepareInstruction = &in;
      return;
    }
    case inPushInteger:
    case inPushDouble:
    case inPushString:
      Push(QV_CONST(in));
      return;
    case inPushConst:
      Push(wsConstant(in.vByte));
      return;
    case inPushOutput:
      Push(Slot(FOutputBase + in.vInteger));
      return;
    case inPushClass:
      DoPushClass(in);
      return;
    case inDuplicate:
      QV_NEED(1);
      Push(Variant(FProcStack[FStackTop - 1]));
      return;
    case inDuplicate2: {
      QV_NEED(2);
      Variant a = FProcStack[FStackTop - 2];
      Variant b = FProcStack[FStackTop - 1];
      Push(std::move(a));
      Push(std::move(b));
      return;
    }
    case inDrop:
      Drop(in.vInteger);
      return;
    case inSwap2:
      QV_NEED(2);
      FProcStack[FStackTop - 2].Swap(FProcStack[FStackTop - 1]);
      return;

    // ---- comparisons and arithmetic: pop b, then a; push the result ----
#define QV_BINARY(expr)                                        \
  {                                                            \
    QV_NEED(2);                                                \
    Variant& a = FProcStack[FStackTop - 2];                    \
    const Variant& b = FProcStack[FStackTop - 1];              \
    a = (expr);                                                \
    --FStackTop;                                               \
    return;                                                    \
  }
    case inOperNE: QV_BINARY(Variant(Compare(Val(a), Val(b)) != vrEqual))
    case inOperGE: QV_BINARY(Variant([&] {
        const auto r = Compare(Val(a), Val(b));
        return r == vrGreaterThan || r == vrEqual;
      }()))
    case inOperLE: QV_BINARY(Variant([&] {
        const auto r = Compare(Val(a), Val(b));
        return r == vrLessThan || r == vrEqual;
      }()))
    case inOperEqual: QV_BINARY(Variant(Compare(Val(a), Val(b)) == vrEqual))
    case inOperGreater: QV_BINARY(Variant(Compare(Val(a), Val(b)) == vrGreaterThan))
    case inOperLess: QV_BINARY(Variant(Compare(Val(a), Val(b)) == vrLessThan))
    case inOperAdd:
    case inOperConcat: {
      QV_NEED(2);
      Variant& a = FProcStack[FStackTop - 2];
      const Variant& b = FProcStack[FStackTop - 1];
      if (!AppendInPlace(a, b)) a = in.OpCode == inOperAdd ? Add(Val(a), Val(b)) : Variant(VarToScriptStr(a) + VarToScriptStr(b));
      --FStackTop;
      return;
    }
    case inOperSub: QV_BINARY(Sub(Val(a), Val(b)))
    case inOperMul: QV_BINARY(VarMul(Val(a), Val(b)))
    case inOperSlash: QV_BINARY(VarDiv(Val(a), Val(b)))
    case inOperOr: QV_BINARY(Variant(Low32(RoundedOperand(a) | RoundedOperand(b))))
    case inOperXor: QV_BINARY(Variant(Low32(RoundedOperand(a) ^ RoundedOperand(b))))
    case inOperAnd: QV_BINARY(Variant(Low32(RoundedOperand(a) & RoundedOperand(b))))
    case inOperDiv: QV_BINARY(Variant([&] {
        const qint64 x = RoundedOperand(a), y = RoundedOperand(b);
        if (y == 0) throw EDivByZero(QLatin1String(wsmsg::SDivByZero));
        // -2^63 div -1 wraps instead of trapping.
        return Low32(y == -1 ? qint64(0 - quint64(x)) : x / y);
      }()))
    case inOperMod: QV_BINARY(Variant([&] {
        const qint64 x = RoundedOperand(a), y = RoundedOperand(b);
        if (y == 0) throw EDivByZero(QLatin1String(wsmsg::SDivByZero));
        return Low32(y == -1 ? 0 : x % y);
      }()))
    case inOperShl: QV_BINARY(Variant(Low32(qint64(quint64(RoundedOperand(a)) << (RoundedOperand(b) & 63)))))
    case inOperShr: QV_BINARY(Variant(Low32(qint64(quint64(RoundedOperand(a)) >> (RoundedOperand(b) & 63)))))
    case inOperExp: QV_BINARY(Variant(std::pow(VarToDouble(Val(a)), VarToDouble(Val(b)))))
#undef QV_BINARY
    case inOperIs:
      DoOperIs();
      return;
    case inOperNeg: {
      QV_NEED(1);
      Variant& a = FProcStack[FStackTop - 1];
      a = VarNeg(Val(a));
      return;
    }
    case inOperNot: {
      QV_NEED(1);
      Variant& a = FProcStack[FStackTop - 1];
      a = Variant(RoundedOperand(a) == 0);
      return;
    }

    // ---- jumps ----
    case inJumpIfFalse:
      QV_NEED(1);
      if (!Truth(FProcStack[--FStackTop])) TakeJump(in.Target());
      return;
    case inJumpIfTrue:
      QV_NEED(1);
      if (Truth(FProcStack[--FStackTop])) TakeJump(in.Target());
      return;
    case inJump:
      if (Q_UNLIKELY(in.vByte != 0))
        StartLeavingJump(in);
      else
        FNextInstruction = in.Target();
      if (Q_UNLIKELY(wsHaltRequested())) Halt();
      return;
    case inTestIfFalse:
      QV_NEED(1);
      if (!Truth(FProcStack[FStackTop - 1])) FNextInstruction = in.Target();
      return;
    case inTestIfTrue:
      QV_NEED(1);
      if (Truth(FProcStack[FStackTop - 1])) FNextInstruction = in.Target();
      return;

    // ---- locals ----
    case inStoreVar: {
      QV_NEED(1);
      Variant& slot = LocalSlot(in.vInteger);
      slot = FProcStack[--FStackTop];
      return;
    }
    case inStoreVarRef: {
      QV_NEED(1);
      Variant& slot = LocalSlot(in.vInteger);
      VarAssignThroughRef(slot, Val(FProcStack[--FStackTop]));
      return;
    }
    case inStoreIdxVar:
    case inStoreIdxVarRef: {
      const int n = in.vByte;
      QV_NEED(n + 1);
      Variant& slot = LocalSlot(in.vInteger);
      FStackTop -= n + 1;
      WriteIndexed(StoreTarget(slot), 1, n, FProcStack[FStackTop]);
      return;
    }
    case inStoreVarInteger:
    case inStoreVarDouble:
    case inStoreVarString:
      LocalSlot(in.vInteger) = QV_CONST(in);
      return;
    case inStoreVarRefInteger:
    case inStoreVarRefDouble:
    case inStoreVarRefString:
      VarAssignThroughRef(LocalSlot(in.vInteger), QV_CONST(in));
      return;
    case inStoreVarConst:
      LocalSlot(in.vInteger) = wsConstant(in.vByte);
      return;
    case inStoreVarRefConst:
      VarAssignThroughRef(LocalSlot(in.vInteger), wsConstant(in.vByte));
      return;
    case inCopyVar: {
      const Variant& source = Val(LocalSlot(in.vInteger));
      Variant& target = LocalSlot(in.vInteger2);
      if (&source != &target) target = Variant(source);
      return;
    }
    case inCopyVarRef: {
      const Variant source = Val(LocalSlot(in.vInteger));
      VarAssignThroughRef(LocalSlot(in.vInteger2), source);
      return;
    }
    case inStoreInput: {
      const Variant value = Val(Slot(FInputBase + FInputOffset));
      LocalSlot(in.vInteger) = value;
      ++FInputOffset;
      return;
    }
    case inPushVar:
      Push(Variant(Val(LocalSlot(in.vInteger))));
      return;
    case inPushIdxVar: {
      const int n = in.vByte;
      QV_NEED(n);
      const Variant& value = Val(LocalSlot(in.vInteger));
      FStackTop -= n;
      Variant element = ReadIndexed(value, 1, n);
      Push(std::move(element));
      return;
    }
    case inPushVarByRef:
      Push(VarMakeRef(LocalSlot(in.vInteger)));
      return;

    // ---- tests of a case statement ----
    case inVarTest: {
      QV_NEED(1);
      const bool eq = Equal(LocalSlot(in.vInteger2), FProcStack[--FStackTop]);
      if (int(eq) == int(in.vByte)) FNextInstruction = in.Target();
      return;
    }
    case inVarTestInteger:
    case inVarTestString: {
      const bool eq = Equal(LocalSlot(in.vInteger2), QV_CONST(in));
      if (int(eq) == int(in.vByte)) FNextInstruction = in.Target();
      return;
    }
    case inVarTestDouble: {
      const bool eq = Equal(LocalSlot(in.vInteger1), QV_CONST(in));
      if (int(eq) == int(in.vByte)) FNextInstruction = in.Target();
      return;
    }
    case inVarTestVar: {
      const bool eq = Equal(LocalSlot(in.vInteger2), LocalSlot(in.vInteger3));
      if (int(eq) == int(in.vByte)) FNextInstruction = in.Target();
      return;
    }

    // ---- globals ----
    case inStoreGlobalVar: {
      QV_NEED(1);
      Variant& slot = Slot(in.vInteger);
      slot = FProcStack[--FStackTop];
      return;
    }
    case inStoreGlobalIdxVar: {
      const int n = in.vByte;
      QV_NEED(n + 1);
      Variant& slot = Slot(in.vInteger);
      FStackTop -= n + 1;
      WriteIndexed(StoreTarget(slot), 1, n, FProcStack[FStackTop]);
      return;
    }
    case inPushGlobalVar:
      Push(Variant(Val(Slot(in.vInteger))));
      return;
    case inPushGlobalIdxVar: {
      const int n = in.vByte;
      QV_NEED(n);
      const Variant& value = Val(Slot(in.vInteger));
      FStackTop -= n;
      Variant element = ReadIndexed(value, 1, n);
      Push(std::move(element));
      return;
    }
    case inPushGlobalVarByRef:
      Push(VarMakeRef(Slot(in.vInteger)));
      return;
    case inCopyGlobalVar: {
      const Variant& source = Val(Slot(in.vInteger));
      Variant& target = Slot(in.vInteger2);
      if (&source != &target) target = Variant(source);
      return;
    }

    // ---- calls and blocks ----
    case inCall:
      DoCall(in);
      return;
    case inRet:
      FNextInstruction = nullptr;
      return;
    case inExecFun:
      RuntimeError(QLatin1String(wsmsg::SObsoleteUserFunctions));
    case inCallProc:
    case inCallClassProc:
      DoMemberAccess(in);
      return;
    case inCastClass:
      DoCastClass(in);
      return;
    case inWithObject:
      DoWithObject(in);
      return;
    case inTryFinally:
      DoTryFinally(in);
      return;
    case inTryExcept:
      DoTryExcept(in);
      return;
    case inBreakPoint:
      if (in.vProc.Assigned() && !FDebugScriptRuns) in.vProc(this);
      return;
    case inAbort:
      throw EAbort(QLatin1String(wsmsg::SOperationAborted));

    // ---- arrays and the temporary stack ----
    case inArrayOf: {
      const int n = in.vInteger;
      if (Q_UNLIKELY(n < 0)) StackOverflow();
      QV_NEED(n);
      QList<Variant> values;
      values.reserve(n);
      for (int i = FStackTop - n; i < FStackTop; ++i) values.append(VarDeref(FProcStack[i]));
      FStackTop -= n;
      Push(VarArrayOf(std::span<const Variant>(values.constData(), size_t(values.size()))));
      return;
    }
    case inInitArray: {
      QV_NEED(1);
      const qint64 high = ScriptRound(VarToDouble(Val(FProcStack[FStackTop - 1])));
      if (high < -1 || high > std::numeric_limits<qint32>::max() - 1)
        throw EVariantArrayCreateError(QLatin1String(wsmsg::SArrayCreateError));
      Push(VarArrayCreate({0, qint32(high)}, varVariant));
      return;
    }
    case inGlobalPrepare: {
      const qint32 n = in.vInteger;
      if (Q_UNLIKELY(n < 0 || FStackTop < 0 || n > FStackSize - FStackTop)) StackOverflow();
      FStackTop += n;
      return;
    }
    case inSaveStackValue: {
      const int n = in.vInteger;
      if (Q_UNLIKELY(n < 0 || n > kTempStackSize - FTempStackTop)) StackOverflow();
      QV_NEED(n);
      for (int i = 0; i < n; ++i) FTempStack[FTempStackTop++] = std::move(FProcStack[--FStackTop]);
      return;
    }
    case inLoadStackValue: {
      const int n = in.vInteger;
      if (Q_UNLIKELY(n < 0 || n > FTempStackTop)) StackOverflow();
      for (int i = 0; i < n; ++i) {
        Push(std::move(FTempStack[--FTempStackTop]));
        FTempStack[FTempStackTop].Clear();
      }
      return;
    }
  }
  RuntimeError(FormatMessage(wsmsg::SUnknownInstruction, {int(in.OpCode)}));
}

#undef QV_NEED
#undef QV_CONST

// ---- indexed variables ----

Variant TwsVirtualMachine::ReadIndexed(const Variant& value, int first, int count) {
  const Variant& v = Val(value);
  const int base = FStackTop + first - 1;  // slot of this level's first index
  if (VarIsArray(v)) {
    const int dims = VarArrayDimCount(v);
    const int available = count - first + 1;
    if (available < dims) RuntimeError(FormatMessage(wsmsg::STooFewIndexes, {available, dims}));
    qint32 idx[64];
    for (int i = 0; i < dims; ++i) idx[i] = VarToInt(Val(Slot(base + i)));
    Variant element = VarArrayGet(v, std::span<const qint32>(idx, size_t(dims)));
    if (first + dims - 1 < count) return ReadIndexed(element, first + dims, count);
    return element;
  }
  const quint16 t = v.VType();
  if (t == varOleStr || t == varString || t == varUString) {
    if (first != count) RuntimeError(QLatin1String(wsmsg::SStringOneDimension));
    const qint32 pos = VarToInt(Val(Slot(base)));
    const QString& s = v.VString();
    if (pos < 1 || pos > s.size()) throw ERangeError(QLatin1String(wsmsg::SRangeError));
    return Variant(QString(s[pos - 1]));
  }
  if (t == varInteger || t == varInt64) {
    Variant result;
    if (ReadDefaultProperty(v, first, result)) return result;
  }
  RuntimeError(QLatin1String(wsmsg::SNotAnArray));
}

void TwsVirtualMachine::WriteIndexed(Variant& target, int first, int count, const Variant& value) {
  const int base = FStackTop + first;  // slot of this level's first index
  if (VarIsArray(target)) {
    const int dims = VarArrayDimCount(target);
    const int available = count - first + 1;
    if (available < dims) RuntimeError(FormatMessage(wsmsg::STooFewIndexes, {available, dims}));
    qint32 idx[64];
    for (int i = 0; i < dims; ++i) idx[i] = VarToInt(Val(Slot(base + i)));
    const std::span<const qint32> at(idx, size_t(dims));
    if (first + dims - 1 == count) {
      VarArrayPut(target, Val(value), at);
      return;
    }
    Variant element = VarArrayGet(target, at);
    WriteIndexed(element, first + dims, count, value);
    VarArrayPut(target, element, at);
    return;
  }
  const Variant& v = Val(target);
  const quint16 t = v.VType();
  if (t == varOleStr || t == varString || t == varUString) {
    if (first != count) RuntimeError(QLatin1String(wsmsg::SStringOneDimension));
    const qint32 pos = VarToInt(Val(Slot(base)));
    QString s = v.VString();
    // Delete one character at pos, insert the text there (out-of-range positions delete
    // nothing and insert at the nearest end).
    if (pos >= 1 && pos <= s.size()) s.remove(pos - 1, 1);
    const qsizetype at = std::clamp<qsizetype>(qsizetype(pos) - 1, 0, s.size());
    s.insert(at, VarToScriptStr(value));
    target = Variant::FromString(s, t);
    return;
  }
  if (t == varInteger || t == varInt64) {
    if (WriteDefaultProperty(v, first, count)) return;
  }
  RuntimeError(QLatin1String(wsmsg::SNotAnArray));
}
