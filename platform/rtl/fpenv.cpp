// The emulated floating-point environment, one per thread.
#include "platform/rtl/fpenv.h"

#include "platform/rtl/exceptions.h"

#include <cmath>

namespace {

thread_local TFpEnv tEnv;

double RoundHalfEven(double v) {
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return f + 1.0;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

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
  const TRoundingMode old = tEnv.RoundMode;
  tEnv.RoundMode = CheckedMode(mode);
  return old;
}

TFPUPrecisionMode GetPrecisionMode() { return tEnv.PrecisionMode; }

TFPUPrecisionMode SetPrecisionMode(TFPUPrecisionMode mode) {
  const TFPUPrecisionMode old = tEnv.PrecisionMode;
  tEnv.PrecisionMode = TFPUPrecisionMode(quint8(mode) & 3);
  return old;
}

TFPUExceptionMask GetExceptionMask() { return tEnv.ExceptionMask; }

TFPUExceptionMask SetExceptionMask(TFPUExceptionMask mask) {
  const TFPUExceptionMask old = tEnv.ExceptionMask;
  tEnv.ExceptionMask = mask & kAllFpExceptions;
  return old;
}

bool FpExceptionMasked(TFPUException ex) { return (tEnv.ExceptionMask & ex) != 0; }

TFPUExceptionMask GetExceptionFlags() { return tEnv.ExceptionFlags; }

TFPUExceptionMask SetExceptionFlags(TFPUExceptionMask flags) {
  const TFPUExceptionMask old = tEnv.ExceptionFlags;
  tEnv.ExceptionFlags = flags & kAllFpExceptions;
  return old;
}

void ClearExceptionFlags() { tEnv.ExceptionFlags = 0; }

TRoundingMode GetFpuRoundMode() { return tEnv.FpuRoundMode; }

TRoundingMode SetFpuRoundMode(TRoundingMode mode) {
  const TRoundingMode old = tEnv.FpuRoundMode;
  tEnv.FpuRoundMode = CheckedMode(mode);
  return old;
}

TFPUExceptionMask GetFpuExceptionMask() { return tEnv.FpuExceptionMask; }

TFPUExceptionMask SetFpuExceptionMask(TFPUExceptionMask mask) {
  const TFPUExceptionMask old = tEnv.FpuExceptionMask;
  tEnv.FpuExceptionMask = mask & kAllFpExceptions;
  return old;
}

double FpRoundByMode(double v) {
  if (!std::isfinite(v)) return v;
  switch (tEnv.RoundMode) {
    case TRoundingMode::rmDown: return std::floor(v);
    case TRoundingMode::rmUp: return std::ceil(v);
    case TRoundingMode::rmTruncate: return std::trunc(v);
    case TRoundingMode::rmNearest: break;
  }
  return RoundHalfEven(v);
}

double FpApplyPrecision(double v) {
  if (tEnv.PrecisionMode == TFPUPrecisionMode::pmSingle) return double(float(v));
  return v;
}

double FpSignal(TFPUException ex, double quietResult) {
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
  throw EMathError(QStringLiteral("Floating point error"));
}

double FpCheck(double result, bool operandsFinite) {
  if (!operandsFinite) return result;
  if (std::isnan(result)) return FpSignal(exInvalidOp, result);
  if (std::isinf(result)) return FpSignal(exOverflow, result);
  return result;
}

FpEnvSaver::FpEnvSaver() : FSaved(tEnv) {}

FpEnvSaver::FpEnvSaver(const TFpEnv& newEnv) : FSaved(tEnv) { SetFpEnv(newEnv); }

FpEnvSaver::~FpEnvSaver() { tEnv = FSaved; }
