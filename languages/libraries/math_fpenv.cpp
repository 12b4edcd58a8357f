// The math library's floating-point control: the rounding mode, exception masks and sticky
// exception flags that all double arithmetic of the thread follows (the "SSE" routines and
// their plain-named twins), and the saved x87 control word that only the "FPU" routines
// read and write. All of it is this thread's emulated environment (platform/rtl/fpenv.h),
// which a top-level script execution saves and restores around itself.
//
// Modes travel as small integers (0 nearest, 1 down, 2 up, 3 toward zero; precision 0
// single, 1 reserved, 2 double, 3 extended); exception sets as bit masks, bit n for the kind
// whose constant is n (exInvalidOp 0 ... exPrecision 5). Only the low bits are used.
#include "languages/libraries/math_library.h"
#include "languages/libraries/math_routines.h"

#include "platform/rtl/fpenv.h"

namespace wsmath {

namespace {

Variant Mode(TRoundingMode mode) { return Variant(qint32(mode)); }
Variant Mask(TFPUExceptionMask mask) { return Variant(qint32(mask)); }
TRoundingMode ModeArg(TwsVirtualMachine* m) { return TRoundingMode(quint8(IntArg(m, 0) & 3)); }
TFPUExceptionMask MaskArg(TwsVirtualMachine* m) { return TFPUExceptionMask(IntArg(m, 0) & kAllFpExceptions); }

void GetFPURoundMode(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mode(GetFpuRoundMode())); }
void GetSSERoundMode(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mode(::GetRoundMode())); }
void SetFPURoundMode(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mode(SetFpuRoundMode(ModeArg(m)))); }
void SetSSERoundMode(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mode(::SetRoundMode(ModeArg(m)))); }

void GetPrecisionModeHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(qint32(GetPrecisionMode()))); }
void SetPrecisionModeHandler(void*, TwsVirtualMachine* m) {
  const auto mode = TFPUPrecisionMode(quint8(IntArg(m, 0) & 3));
  m->ReturnOutputArg(Variant(qint32(SetPrecisionMode(mode))));
}

void GetFPUExceptionMask(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mask(GetFpuExceptionMask())); }
void GetSSEExceptionMask(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mask(::GetExceptionMask())); }
void SetFPUExceptionMask(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mask(SetFpuExceptionMask(MaskArg(m)))); }
void SetSSEExceptionMask(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mask(::SetExceptionMask(MaskArg(m)))); }

// There are no x87 flags to clear: no arithmetic runs on the x87 unit.
void ClearFPUExceptions(void*, TwsVirtualMachine*) {}
// The clearing routines only clear the six flags; they raise nothing, whatever RaisePending
// and the flag set say.
void ClearSSEExceptions(void*, TwsVirtualMachine*) { ClearExceptionFlags(); }

void GetExceptions(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mask(GetExceptionFlags())); }
void SetExceptions(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Mask(SetExceptionFlags(MaskArg(m)))); }

const Routine kFloatingPointControl[] = {
    {"GetFPURoundMode", 0, tkEnumeration, 0, "", &GetFPURoundMode},
    {"GetSSERoundMode", 0, tkEnumeration, 0, "", &GetSSERoundMode},
    {"GetRoundMode", 0, tkEnumeration, 0, "", &GetSSERoundMode},
    {"SetFPURoundMode", 1, tkEnumeration, 0, "RoundMode: TFPURoundingMode", &SetFPURoundMode},
    {"SetSSERoundMode", 1, tkEnumeration, 0, "RoundMode: TSSERoundingMode", &SetSSERoundMode},
    {"SetRoundMode", 1, tkEnumeration, 0, "RoundMode: TRoundingMode", &SetSSERoundMode},
    {"GetPrecisionMode", 0, tkEnumeration, 0, "", &GetPrecisionModeHandler},
    {"SetPrecisionMode", 1, tkEnumeration, 0, "Precision: TFPUPrecisionMode", &SetPrecisionModeHandler},
    {"GetFPUExceptionMask", 0, tkInteger, 0, "", &GetFPUExceptionMask},
    {"GetSSEExceptionMask", 0, tkInteger, 0, "", &GetSSEExceptionMask},
    {"GetExceptionMask", 0, tkInteger, 0, "", &GetSSEExceptionMask},
    {"SetFPUExceptionMask", 1, tkInteger, 0, "Mask: TFPUExceptionMask", &SetFPUExceptionMask},
    {"SetSSEExceptionMask", 1, tkInteger, 0, "Mask: TSSEExceptionMask", &SetSSEExceptionMask},
    {"SetExceptionMask", 1, tkInteger, 0, "Mask: TArithmeticExceptionMask", &SetSSEExceptionMask},
    {"ClearFPUExceptions", 1, tkNone, 1, "RaisePending: Boolean = True", &ClearFPUExceptions},
    {"ClearSSEExceptions", 1, tkNone, 1, "RaisePending: Boolean = True", &ClearSSEExceptions},
    {"ClearExceptions", 2, tkNone, 2,
     "RaisePending: Boolean = True; ExceptionFlags: TArithmeticExceptions = DefaultExceptionFlags",
     &ClearSSEExceptions},
    {"GetExceptions", 0, tkInteger, 0, "", &GetExceptions},
    {"SetExceptions", 1, tkInteger, 0, "Exceptions: TArithmeticExceptions", &SetExceptions},
    {"RaiseExceptions", 1, tkNone, 1, "ExceptionFlags: TArithmeticExceptions = DefaultExceptionFlags",
     &ClearSSEExceptions},
};

}  // namespace

}  // namespace wsmath

void TwsMathLibrary::RegisterFloatingPointControl(TwsClass* cls) {
  wsmath::DefineRoutines(cls, this, wsmath::kFloatingPointControl);
}
