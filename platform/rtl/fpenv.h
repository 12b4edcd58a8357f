// The floating-point environment scripts see, emulated per thread.
//
// Scripts may set a rounding mode, a precision and an exception mask; the engine's math
// routines read them from here. Nothing touches the processor's real environment, so the
// host's own arithmetic is never affected; a script run saves and restores the environment
// with `FpEnvSaver`.
#pragma once

#include <QtGlobal>

enum class TRoundingMode : quint8 { rmNearest = 0, rmDown = 1, rmUp = 2, rmTruncate = 3 };
enum class TFPUPrecisionMode : quint8 { pmSingle = 0, pmReserved = 1, pmDouble = 2, pmExtended = 3 };

// Exception mask bits: a set bit masks (silences) that exception.
enum TFPUException : quint8 {
  exInvalidOp = 1 << 0,
  exDenormalized = 1 << 1,
  exZeroDivide = 1 << 2,
  exOverflow = 1 << 3,
  exUnderflow = 1 << 4,
  exPrecision = 1 << 5,
};
using TFPUExceptionMask = quint8;
constexpr TFPUExceptionMask kAllFpExceptions = 0x3F;
// The default: underflow and precision masked, the others raise.
constexpr TFPUExceptionMask kDefaultFpExceptionMask = exDenormalized | exUnderflow | exPrecision;

// The environment of one thread. RoundMode, ExceptionMask and ExceptionFlags are the state that
// double arithmetic follows (the SSE unit's); the Fpu* fields and PrecisionMode stand for the
// saved x87 control word, which scripts may read and write but which changes no result.
struct TFpEnv {
  TRoundingMode RoundMode = TRoundingMode::rmNearest;
  TFPUExceptionMask ExceptionMask = kDefaultFpExceptionMask;
  // Sticky flags of the conditions that occurred since they were last cleared.
  TFPUExceptionMask ExceptionFlags = 0;
  TRoundingMode FpuRoundMode = TRoundingMode::rmNearest;
  TFPUPrecisionMode PrecisionMode = TFPUPrecisionMode::pmExtended;
  TFPUExceptionMask FpuExceptionMask = kDefaultFpExceptionMask;
  bool operator==(const TFpEnv&) const = default;
};

// This thread's environment.
TFpEnv GetFpEnv();
void SetFpEnv(const TFpEnv& env);
// Back to the defaults (nearest, extended, default mask).
void ResetFpEnv();

TRoundingMode GetRoundMode();
// Returns the previous mode.
TRoundingMode SetRoundMode(TRoundingMode mode);
TFPUPrecisionMode GetPrecisionMode();
TFPUPrecisionMode SetPrecisionMode(TFPUPrecisionMode mode);
TFPUExceptionMask GetExceptionMask();
TFPUExceptionMask SetExceptionMask(TFPUExceptionMask mask);
// True when `ex` is masked in this thread.
bool FpExceptionMasked(TFPUException ex);
TFPUExceptionMask GetExceptionFlags();
// Returns the previous flags.
TFPUExceptionMask SetExceptionFlags(TFPUExceptionMask flags);
void ClearExceptionFlags();
TRoundingMode GetFpuRoundMode();
TRoundingMode SetFpuRoundMode(TRoundingMode mode);
TFPUExceptionMask GetFpuExceptionMask();
TFPUExceptionMask SetFpuExceptionMask(TFPUExceptionMask mask);

// Reports a floating-point condition: sets its sticky flag, then, when the condition is
// unmasked, raises its exception (EInvalidOp "Invalid floating point operation", EZeroDivide
// "Floating point division by zero", EOverflow "Floating point overflow", EUnderflow
// "Floating point underflow"; denormal and precision raise EMathError); otherwise returns
// `quietResult`.
double FpSignal(TFPUException ex, double quietResult);
// Checks a result computed from finite operands: NaN signals invalid, an infinity overflow.
// With `operandsFinite` false the result passes unchecked (NaN and infinities propagate).
double FpCheck(double result, bool operandsFinite = true);

// Rounds `v` to an integral value by this thread's rounding mode (nearest is half to even).
// NaN and infinities come back unchanged.
double FpRoundByMode(double v);
// Rounds `v` to the current precision mode (single rounds through float; the others keep the
// double).
double FpApplyPrecision(double v);

// Saves this thread's environment and restores it on destruction.
class FpEnvSaver {
public:
  FpEnvSaver();
  explicit FpEnvSaver(const TFpEnv& newEnv);  // saves, then installs newEnv
  ~FpEnvSaver();
  FpEnvSaver(const FpEnvSaver&) = delete;
  FpEnvSaver& operator=(const FpEnvSaver&) = delete;
  const TFpEnv& Saved() const { return FSaved; }

private:
  TFpEnv FSaved;
};
