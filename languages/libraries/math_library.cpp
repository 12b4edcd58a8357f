// The math library object: its class, its registration order and its constants.
#include "languages/libraries/math_library.h"

#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/scripter/scripter.h"
#include "platform/rtl/variant.h"

#include <bit>
#include <limits>
#include <memory>

namespace {

// Function statics: other units may reach the class during their own start-up.
const TwsHostClass& MathLibraryHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsMathLibrary"), wsScripterLibraryHostClass());
  return cls;
}

std::unique_ptr<TwsScripterLibrary> CreateMathLibrary(TwsCustomScripter* scripter) {
  return std::make_unique<TwsMathLibrary>(scripter);
}

}  // namespace

TwsMathLibrary::TwsMathLibrary(TwsCustomScripter* scripter) : TwsScripterLibrary(scripter) {}

const TwsLibraryClass& TwsMathLibrary::Class() {
  // Built on the first call and kept for the life of the process, so the address that start-up
  // registration hands to RegisterScripterLibrary stays valid. The entry ties together the host
  // class, the factory function and the name "Math" that scripts write in a uses clause.
  static const TwsLibraryClass cls(&MathLibraryHostClass(), &CreateMathLibrary, QStringLiteral("Math"));
  return cls;
}

const TwsHostClass* wsMathInvalidArgumentHostClass() {
  static const TwsHostClass cls(QStringLiteral("EInvalidArgument"));
  return &cls;
}

void TwsMathLibrary::Init() {
  // The exception class first, without members: scripts name it in their handlers.
  FScripter->DefineClass(wsMathInvalidArgumentHostClass());
  TwsClass* cls = FScripter->DefineClass(HostClass());
  // Each group adds to the same class entry, so `cls` must already be defined here.
  RegisterArithmetic(cls);
  RegisterRandom(cls);
  RegisterFinance(cls);
  RegisterFloatingPointControl(cls);
  RegisterConstants(cls);
}

void TwsMathLibrary::RegisterConstants(TwsClass* cls) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Stores the value as a 16-bit integer, so it must lie in -32768..32767. The cast does not
  // check: 40000 would be stored as -25536. Wider values go through AddConstant directly, as
  // MinComp does.
  const auto small = [cls](const char* name, int value) {
    cls->AddConstant(QString::fromLatin1(name), Variant(qint16(value)));
  };
  const auto real = [cls](const char* name, double value) { cls->AddConstant(QString::fromLatin1(name), Variant(value)); };

  small("ptEndOfPeriod", 0);
  small("ptStartOfPeriod", 1);
  // The rounding and precision handlers keep only the two low bits of their argument, so the
  // values 0 to 3 pass through unchanged, while 4 would arrive as 0.
  small("rmNearest", 0);
  small("rmDown", 1);
  small("rmUp", 2);
  small("rmTruncate", 3);
  small("pmSingle", 0);
  small("pmReserved", 1);
  small("pmDouble", 2);
  small("pmExtended", 3);
  // These are bit positions, not masks. A script that wants to mask division by zero passes 1 shl
  // exZeroDivide, which is 4, not the constant 2 itself, which would select bit 1, exDenormalized.
  small("exInvalidOp", 0);
  small("exDenormalized", 1);
  small("exZeroDivide", 2);
  small("exOverflow", 3);
  small("exUnderflow", 4);
  small("exPrecision", 5);
  real("MinSingle", 1.1754943508222875E-38);
  real("MinSingleDenormal", 1.401298464324817E-45);
  real("MaxSingle", 3.4028234663852886E38);
  real("MinDouble", 2.2250738585072014E-308);
  real("MinDoubleDenormal", 4.9406564584124654E-324);
  real("MaxDouble", 1.7976931348623157E308);
  // The 80-bit limits do not survive in a double.
  real("MinExtended80", 0);
  real("MinExtended80Denormal", 0);
  real("MaxExtended80", kInf);
  real("MinExtended", 2.2250738585072014E-308);
  real("MinExtendedDenormal", 4.9406564584124654E-324);
  real("MaxExtended", 1.7976931348623157E308);
  // One above the smallest 64-bit integer, so MinComp is exactly -MaxComp.
  cls->AddConstant(QStringLiteral("MinComp"), Variant(qint64(-9223372036854775807LL)));
  cls->AddConstant(QStringLiteral("MaxComp"), Variant(qint64(9223372036854775807LL)));
  // Given as bits to fix the sign as well: a quiet NaN with the sign bit set, the pattern x86
  // arithmetic produces for an invalid operation.
  real("NaN", std::bit_cast<double>(quint64(0xFFF8000000000000ULL)));
  real("Infinity", kInf);
  real("NegInfinity", -kInf);
  small("NegativeValue", -1);
  small("ZeroValue", 0);
  small("PositiveValue", 1);
  // Bits 0 to 5 set, one for each ex constant above: 1 + 2 + 4 + 8 + 16 + 32 = 63.
  cls->AddConstant(QStringLiteral("exAllArithmeticExceptions"), Variant(qint32(63)));
  cls->AddConstant(QStringLiteral("DefaultExceptionFlags"), Variant(qint32(0)));
  // Unlike the ex constants, these are single-bit masks already, so they combine by addition or
  // `or`: seSSE with seSSE2 is 3.
  small("seSSE", 1);
  small("seSSE2", 2);
  small("seSSE3", 4);
  small("seSSSE3", 8);
  small("seSSE41", 16);
  small("seSSE42", 32);
  small("sePOPCNT", 64);
  small("seAESNI", 128);
  small("sePCLMULQDQ", 256);
}
