#include "engine/compiler/image_validator.h"

#include "engine/compiler/script_info.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/instruction.h"
#include "engine/vm/machine.h"
#include "engine/vm/opcodes.h"

namespace {

constexpr qint32 kStack = TwsVirtualMachine::kStackSize;

[[noreturn]] void BadInstruction(int number, const TSimplifiedCode& r, const QString& why) {
  RaiseInternalError(FormatMessage(wsmsg::SImageBadInstruction,
                                   {number, IsValidInstruction(r.OpCode) ? InstructionShortName(r.OpCode)
                                                                         : QString::number(int(r.OpCode)),
                                    why}));
}

struct Checker {
  int Count;
  int Number = 0;
  const TSimplifiedCode* Record = nullptr;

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
    if (v < 0 || v >= kStack)
      BadInstruction(Number, *Record, QStringLiteral("global slot %1 %2 is outside the stack").arg(QLatin1String(field)).arg(v));
  }
  void Size(qint32 v) const {
    if (v < 0 || v > kStack) BadInstruction(Number, *Record, QStringLiteral("frame size %1 is outside the stack").arg(v));
  }

  void Check(const TSimplifiedCode& r) {
    Record = &r;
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
        Target(r.vInteger2, "end");
        break;
      case inPrepare:
      case inGlobalPrepare:
        Size(r.vInteger);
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
      default:
        break;
    }
    ++Number;
  }
};

void CheckRoutine(const TwsRoutineInfo& r) {
  const int vars = r.Variables().Count();
  if (r.ArgCount() < 0 || r.ArgCount() > vars)
    RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine,
                                     {r.Name(), QStringLiteral("argument count %1 of %2 variables").arg(r.ArgCount()).arg(vars)}));
  for (int i = 0; i < vars; ++i) {
    const qint32 arg = r.Variables().GetItem(i)->ArgIndex();
    if (arg < -1 || arg >= kStack)
      RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine, {r.Name(), QStringLiteral("argument index %1").arg(arg)}));
  }
  if (r.ResultIndex() < -kStack || r.ResultIndex() >= kStack)
    RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine, {r.Name(), QStringLiteral("result index %1").arg(r.ResultIndex())}));
}

}  // namespace

void ValidateLoadedCode(const TwsCodeList& code, const TwsScriptInfo& info) {
  Checker checker{code.Count()};
  for (const TSimplifiedCode* r = code.First(); r; r = r->Next) checker.Check(*r);
  for (int i = 0; i < info.Routines().Count(); ++i) CheckRoutine(*info.Routines().GetItem(i));
  if (info.Globals().Count() > kStack)
    RaiseInternalError(FormatMessage(wsmsg::SImageBadRoutine, {QString(), QStringLiteral("%1 globals").arg(info.Globals().Count())}));
}
