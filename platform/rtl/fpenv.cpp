// The emulated floating-point environment, one per thread.
#include "platform/rtl/fpenv.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"

#include <cmath>
#include <utility>

namespace {

// Keeps a software copy of rounding, precision and exception state for each thread, and applies it
// to results that callers pass in. The setters cut values down to their valid bits, so the readers
// need no range checks. FpCheck() classifies a result and hands trouble to FpSignal(), which
// records a flag and then either returns the quiet value or throws. FpEnvSaver brackets a stretch
// of code and puts the whole state back afterwards.
thread_local TFpEnv tEnv;

// Keeps the low two bits, so every result is one of the four modes: 3 stays rmTruncate and 4 wraps
// to rmNearest.
TRoundingMode CheckedMode(TRoundingMode mode) { return TRoundingMode(quint8(mode) & 3); }

}  // namespace

TFpEnv GetFpEnv() { return tEnv; }

void SetFpEnv(const TFpEnv& env) {
  tEnv = env;
  tEnv.RoundMode = CheckedMode(env.RoundMode);
  tEnv.FpuRoundMode = CheckedMode(env.FpuRoundMode);
  tEnv.PrecisionMode = TFPUPrecisionMode(quint8(env.PrecisionMode) & 3);
  tEnv.ExceptionMask &= kAllFpExceptions;
  tEnv.FpuExceptionMask &= kAllFpExceptions;
  tEnv.ExceptionFlags &= kAllFpExceptions;
}

void ResetFpEnv() { tEnv = TFpEnv(); }

TRoundingMode GetRoundMode() { return tEnv.RoundMode; }

TRoundingMode SetRoundMode(TRoundingMode mode) {
  // std::exchange stores the new mode and returns the old one, which a caller can pass back later
  // to restore it. FpuRoundMode is separate and stays as it was.
  return std::exchange(tEnv.RoundMode, CheckedMode(mode));
}

TFPUPrecisionMode GetPrecisionMode() { return tEnv.PrecisionMode; }

TFPUPrecisionMode SetPrecisionMode(TFPUPrecisionMode mode) {
  return std::exchange(tEnv.PrecisionMode, TFPUPrecisionMode(quint8(mode) & 3));
}

TFPUExceptionMask GetExceptionMask() { return tEnv.ExceptionMask; }

TFPUExceptionMask SetExceptionMask(TFPUExceptionMask mask) {
  return std::exchange(tEnv.ExceptionMask, TFPUExceptionMask(mask & kAllFpExceptions));
}

bool FpExceptionMasked(TFPUException ex) { return (tEnv.ExceptionMask & ex) != 0; }

TFPUExceptionMask GetExceptionFlags() { return tEnv.ExceptionFlags; }

TFPUExceptionMask SetExceptionFlags(TFPUExceptionMask flags) {
  // Setting flags here only records them; exceptions are thrown from FpSignal() alone.
  return std::exchange(tEnv.ExceptionFlags, TFPUExceptionMask(flags & kAllFpExceptions));
}

void ClearExceptionFlags() { tEnv.ExceptionFlags = 0; }

TRoundingMode GetFpuRoundMode() { return tEnv.FpuRoundMode; }

TRoundingMode SetFpuRoundMode(TRoundingMode mode) {
  return std::exchange(tEnv.FpuRoundMode, CheckedMode(mode));
}

TFPUExceptionMask GetFpuExceptionMask() { return tEnv.FpuExceptionMask; }

TFPUExceptionMask SetFpuExceptionMask(TFPUExceptionMask mask) {
  return std::exchange(tEnv.FpuExceptionMask, TFPUExceptionMask(mask & kAllFpExceptions));
}

// For -2.5, rmDown gives -3, while rmUp, rmTruncate and rmNearest give -2.
double FpRoundByMode(double v) {
  if (!std::isfinite(v)) return v;
  switch (tEnv.RoundMode) {
    case TRoundingMode::rmDown: return std::floor(v);
    case TRoundingMode::rmUp: return std::ceil(v);
    case TRoundingMode::rmTruncate: return std::trunc(v);
    case TRoundingMode::rmNearest: break;
  }
  return RoundHalfEvenValue(v);
}

double FpApplyPrecision(double v) {
  // The trip through float drops bits beyond its 24-bit significand: 16777217 becomes 16777216.
  if (tEnv.PrecisionMode == TFPUPrecisionMode::pmSingle) return double(float(v));
  return v;
}

double FpSignal(TFPUException ex, double quietResult) {
  // The flag is set before the mask is tested, so it stays set even when the call throws.
  tEnv.ExceptionFlags |= ex;
  if (tEnv.ExceptionMask & ex) return quietResult;
  switch (ex) {
    case exInvalidOp: throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    case exZeroDivide: throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    case exOverflow: throw EOverflow(QStringLiteral("Floating point overflow"));
    case exUnderflow: throw EUnderflow(QStringLiteral("Floating point underflow"));
    case exDenormalized: throw EMathError(QStringLiteral("Floating point denormal operand"));
    case exPrecision: throw EMathError(QStringLiteral("Floating point inexact result"));
  }
  // Reached when ex is not exactly one of the listed bits, such as a combination of two.
  throw EMathError(QStringLiteral("Floating point error"));
}

double FpCheck(double result, bool operandsFinite) {
  if (!operandsFinite) return result;
  if (std::isnan(result)) return FpSignal(exInvalidOp, result);
  // Any infinity counts as overflow here, so a caller dividing by zero must signal exZeroDivide
  // itself beforehand. With overflow unmasked, 1e308 * 10 throws EOverflow.
  if (std::isinf(result)) return FpSignal(exOverflow, result);
  return result;
}

FpEnvSaver::FpEnvSaver() : FSaved(tEnv) {}

// FSaved is initialized before the body runs, so it holds the old state, not newEnv.
FpEnvSaver::FpEnvSaver(const TFpEnv& newEnv) : FSaved(tEnv) { SetFpEnv(newEnv); }

// Also runs while an exception unwinds. Sticky flags are restored too, so those raised inside the
// scope are lost unless read first. The saver must be destroyed on the thread that created it,
// since tEnv is per thread.
FpEnvSaver::~FpEnvSaver() { tEnv = FSaved; }
