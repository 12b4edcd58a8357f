/*
 * Checks loaded code before it counts as compiled, raising an internal error at the first bad
 * value. ValidateLoadedCode derives the limits from the instruction count and the number of
 * globals, then makes one pass over the instruction list and one over the routines. For each
 * operation the checker tests just the fields listed under it, since the same field can be a jump
 * target in one operation and a slot or a size in another.
 */
#include "engine/compiler/image_validator.h"

#include "engine/compiler/script_info.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/instruction.h"
#include "engine/vm/machine.h"
#include "engine/vm/opcodes.h"

#include <algorithm>

namespace {

constexpr qint32 kStack = TwsVirtualMachine::kStackSize;
constexpr qint32 kMaxGlobals = TwsVirtualMachine::kMaxGlobals;

// An unknown operation has no short name to look up, so its number is shown instead.
[[noreturn]] void BadInstruction(int number, const TSimplifiedCode& r, const QString& why) {
  RaiseInternalError(FormatMessage(wsmsg::SImageBadInstruction,
                                   {number, IsValidInstruction(r.OpCode) ? InstructionShortName(r.OpCode)
                                                                         : QString::number(int(r.OpCode)),
                                    why}));
}

struct Checker {
  int Count;
  // Global slots: the stack's first kStack slots, or the unit's globals when it has more (the
  // machine keeps kStack slots above them for the frames).
  qint32 GlobalSlots;
  int Number = 0;
  const TSimplifiedCode* Record = nullptr;

  // A target equal to Count is allowed and means the end of the code: with 10 instructions, 0 to
  // 10 pass and 11 is refused.
  void Target(qint32 v, const char* field) const {
    if (v < 0 || v > Count)
      BadInstruction(Number, *Record, QStringLiteral("%1 %2 is outside the code").arg(QLatin1String(field)).arg(v));
  }
  // A frame-relative slot: arguments lie below the frame base, locals and results above it.
  void Local(qint32 v, const char* field) const {
    if (v < -kStack || v >= kStack)
      BadInstruction(Number, *Record, QStringLiteral("local slot %1 %2 is outside the stack").arg(QLatin1String(field)).arg(v));
  }
  void Global(qint32 v, const char* field) const {
    if (v < 0 || v >= GlobalSlots)
      BadInstruction(Number, *Record, QStringLiteral("global slot %1 %2 is outside the stack").arg(QLatin1String(field)).arg(v));
  }
  // A size counts slots and does not address one, so the limit itself is allowed here, while Local
  // and Global refuse it.
  void Size(qint32 v, qint32 limit) const {
    if (v < 0 || v > limit) BadInstruction(Number, *Record, QStringLiteral("frame size %1 is outside the stack").arg(v));
  }

  void Check(const TSimplifiedCode& r) {
    // Set before any test, because the helpers take the instruction for their message from Record
    // and its zero-based position from Number.
    Record = &r;
    // The operation came from a raw byte in the image, so it is tested before the switch.
    if (!IsValidInstruction(r.OpCode)) BadInstruction(Number, r, QStringLiteral("not an operation"));
    switch (r.OpCode) {
      case inJumpIfFalse:
      case inJumpIfTrue:
      case inJump:
      case inTestIfFalse:
      case inTestIfTrue:
        Target(r.vInteger, "target");
        break;
      case inVarTest:
      case inVarTestInteger:
      case inVarTestString:
        Target(r.vInteger, "target");
        Local(r.vInteger2, "vInteger2");
        break;
      case inVarTestDouble:
        Target(r.vInteger, "target");
        // This test keeps its slot in vInteger1, unlike the neighbouring ones, which use
        // vInteger2.
        Local(r.vInteger1, "vInteger1");
        break;
      case inVarTestVar:
        Target(r.vInteger, "target");
        Local(r.vInteger2, "vInteger2");
        Local(r.vInteger3, "vInteger3");
        break;
      case inTryFinally:
      case inTryExcept:
        Target(r.vInteger, "target");
        // Both positions of a try block are instruction numbers, so both are held to the code's
        // range.
        Target(r.vInteger2, "end");
        break;
      case inPrepare:
        Size(r.vInteger, kStack);
        break;
      case inGlobalPrepare:
        // Limited by the global slots, not kStack, so that a unit with more globals than the stack
        // has slots is still accepted.
        Size(r.vInteger, GlobalSlots);
        break;
      case inPushOutput:
        Local(r.vInteger, "vInteger");
        break;
      case inStoreVar:
      case inStoreVarRef:
      case inStoreIdxVar:
      case inStoreIdxVarRef:
      case inStoreVarInteger:
      case inStoreVarRefInteger:
      case inStoreVarDouble:
      case inStoreVarRefDouble:
      case inStoreVarString:
      case inStoreVarRefString:
      case inStoreVarConst:
      case inStoreVarRefConst:
      case inStoreInput:
      case inPushVar:
      case inPushIdxVar:
      case inPushVarByRef:
        Local(r.vInteger, "vInteger");
        break;
      case inCopyVar:
      case inCopyVarRef:
        Local(r.vInteger, "vInteger");
        Local(r.vInteger2, "vInteger2");
        break;
      case inStoreGlobalVar:
      case inStoreGlobalIdxVar:
      case inPushGlobalVar:
      case inPushGlobalIdxVar:
      case inPushGlobalVarByRef:
        Global(r.vInteger, "vInteger");
        break;
      case inCopyGlobalVar:
        Global(r.vInteger, "vInteger");
        Global(r.vInteger2, "vInteger2");
        break;
      // No fields are tested here, so a new operation that carries a target, slot or size needs
      // its own case above.
      default:
        break;
    }
    ++Number;
  }
};

void CheckRoutine(const TwsRoutineInfo& r) {
  const int vars = r.Variables().Count();
  // Arguments are counted among the routine's variables, so 3 arguments with 2 variables are
  // refused, while 2 of 2 pass.
  if (r.ArgCount() < 0 || r.ArgCount() > vars)
    RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine,
                                     {r.Name(), QStringLiteral("argument count %1 of %2 variables").arg(r.ArgCount()).arg(vars)}));
  for (int i = 0; i < vars; ++i) {
    const qint32 arg = r.Variables().GetItem(i)->ArgIndex();
    // -1 is accepted because ReadVariables stores it when the index is missing.
    if (arg < -1 || arg >= kStack)
      RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine, {r.Name(), QStringLiteral("argument index %1").arg(arg)}));
  }
  if (r.ResultIndex() < -kStack || r.ResultIndex() >= kStack)
    RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine, {r.Name(), QStringLiteral("result index %1").arg(r.ResultIndex())}));
}

}  // namespace

void ValidateLoadedCode(const TwsCodeList& code, const TwsScriptInfo& info) {
  const qsizetype globals = info.Globals().Count();
  // Compared at full width first, so the narrowing to qint32 below works on a number already known
  // to be within kMaxGlobals.
  if (globals > kMaxGlobals)
    RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine, {QString(), QStringLiteral("%1 globals").arg(globals)}));
  // With no more than kStack globals the limit stays kStack; with kStack + 5 of them, slots up to
  // kStack + 4 are valid.
  Checker checker{code.Count(), std::max(kStack, qint32(globals))};
  for (const TSimplifiedCode* r = code.First(); r; r = r->Next) checker.Check(*r);
  for (int i = 0; i < info.Routines().Count(); ++i) CheckRoutine(*info.Routines().GetItem(i));
}
