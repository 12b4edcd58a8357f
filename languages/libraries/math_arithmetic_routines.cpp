// The script routines of the math library's arithmetic: trigonometry, angles, hyperbolic
// functions, logarithms and powers, rounding, ranges and comparisons.
#include "languages/libraries/math_functions.h"
#include "languages/libraries/math_library.h"
#include "languages/libraries/math_routines.h"

#include "platform/rtl/exceptions.h"

#include <cmath>

namespace wsmath {

namespace {

// Connects script calls to the arithmetic functions. Each handler reads its arguments from the
// machine by position, calls the function or does the small integer computation itself, and either
// returns a value through ReturnOutputArg or writes results back into parameters with SetInputArg.
// The table at the end gives each routine its script name, signature and handler, with the
// RealOfReal and RealOfReals templates serving functions of one or two doubles. RegisterArithmetic
// passes that table to DefineRoutines, so a routine missing from it is not defined there.
void SinCosHandler(void*, TwsVirtualMachine* m) {
  float s = 0, c = 0;
  SinCos(ToSingle(FloatArg(m, 0)), s, c);
  m->SetInputArg(1, Variant(s));
  m->SetInputArg(2, Variant(c));
}

// Needs its own handler because the exponent is a qint32, while the RealOfReals template is used
// for functions of two doubles.
void IntPowerHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(IntPower(FloatArg(m, 0), IntArg(m, 1))));
}

// Gives two results through parameters 1 and 2, the same positions the table row lists as {1, 2};
// the routine itself returns nothing. X is narrowed by ToSingle first, so a value beyond single
// range is signalled as an overflow before it is split. For 8 the script gets mantissa 0.5 and
// exponent 4.
void FrexpHandler(void*, TwsVirtualMachine* m) {
  float mantissa = 0;
  qint32 exponent = 0;
  Frexp(ToSingle(FloatArg(m, 0)), mantissa, exponent);
  m->SetInputArg(1, Variant(mantissa));
  m->SetInputArg(2, Variant(exponent));
}

void LdexpHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(Ldexp(FloatArg(m, 0), IntArg(m, 1)))); }

// Ceil and Floor yield a qint64, so the result goes through IntegerResult, where the handlers with
// a qint32 result build a Variant directly.
void CeilHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(IntegerResult(Ceil(FloatArg(m, 0)))); }
void FloorHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(IntegerResult(Floor(FloatArg(m, 0)))); }

// Both values are read as qint32 before they are compared, so this is an integer minimum and its
// result an integer.
void MinHandler(void*, TwsVirtualMachine* m) {
  const qint32 a = IntArg(m, 0), b = IntArg(m, 1);
  m->ReturnOutputArg(Variant(a < b ? a : b));
}

void MaxHandler(void*, TwsVirtualMachine* m) {
  const qint32 a = IntArg(m, 0), b = IntArg(m, 1);
  m->ReturnOutputArg(Variant(a > b ? a : b));
}

// Reduces the value to -1, 0 or 1: -7 gives -1. The table declares the result as an enumeration,
// unlike the integer routines around it.
void SignHandler(void*, TwsVirtualMachine* m) {
  const qint32 v = IntArg(m, 0);
  m->ReturnOutputArg(Variant(qint32(v < 0 ? -1 : v > 0 ? 1 : 0)));
}

void CompareValueHandler(void*, TwsVirtualMachine* m) {
  // An omitted epsilon becomes 0, which CompareValue takes as a request for its default tolerance,
  // so passing 0 and passing nothing mean the same.
  const int r = CompareValue(FloatArg(m, 0), FloatArg(m, 1), OptionalFloatArg(m, 2, 0));
  // The result is -1, 0 or 1, so narrowing to qint16 loses nothing.
  m->ReturnOutputArg(Variant(qint16(r)));
}

// Shares the meaning of epsilon with CompareValue: the two agree on when values count as equal,
// because CompareValue asks SameValue first.
void SameValueHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(SameValue(FloatArg(m, 0), FloatArg(m, 1), OptionalFloatArg(m, 2, 0))));
}

void IsZeroHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(IsZero(FloatArg(m, 0), OptionalFloatArg(m, 1, 0))));
}

void IsNanHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(bool(std::isnan(FloatArg(m, 0))))); }
// True for both infinities, and false for NaN.
void IsInfiniteHandler(void*, TwsVirtualMachine* m) { m->ReturnOutputArg(Variant(bool(std::isinf(FloatArg(m, 0))))); }

void IfThenHandler(void*, TwsVirtualMachine* m) {
  const bool condition = BoolArg(m, 0);
  const qint32 whenTrue = IntArg(m, 1);
  // Both alternatives are read before one is chosen, so this is no short-circuit conditional. An
  // omitted third argument counts as 0.
  const qint32 whenFalse = OptionalIntArg(m, 2, 0);
  m->ReturnOutputArg(Variant(condition ? whenTrue : whenFalse));
}

void InRangeHandler(void*, TwsVirtualMachine* m) {
  const qint32 v = IntArg(m, 0), lo = IntArg(m, 1), hi = IntArg(m, 2);
  // Both limits belong to the range: 5 is within 1 to 5. With the limits reversed no value is in
  // range.
  m->ReturnOutputArg(Variant(lo <= v && v <= hi));
}

void EnsureRangeHandler(void*, TwsVirtualMachine* m) {
  const qint32 v = IntArg(m, 0), lo = IntArg(m, 1), hi = IntArg(m, 2);
  // The lower limit is tested first, which decides the result when the limits are reversed: 5 with
  // limits 10 and 1 gives 10. In the normal case 15 with limits 0 and 10 gives 10.
  m->ReturnOutputArg(Variant(v < lo ? lo : v > hi ? hi : v));
}

void DivModHandler(void*, TwsVirtualMachine* m) {
  // The casts reinterpret the script's signed integers: a dividend of -1 is taken as 4294967295,
  // and only the low 16 bits of the divisor count.
  const quint32 dividend = quint32(IntArg(m, 0));
  const quint16 divisor = quint16(IntArg(m, 1));
  // Tested after the narrowing, since a divisor such as 65536 becomes 0 only there and would
  // otherwise reach the division.
  if (divisor == 0) throw EDivByZero(QStringLiteral("Division by zero"));
  // For 100000 and 7 the quotient is 14285 and the remainder 5. For 70000 and 1 the quotient
  // exceeds 65535 and the next check throws.
  const quint32 quotient = dividend / divisor;
  // The quotient is stored as a Word: one that does not fit would be silently wrong.
  if (quotient > 0xFFFF) throw EIntOverflow(QStringLiteral("Integer overflow"));
  m->SetInputArg(2, Variant(quint16(quotient)));
  // The remainder needs no check of its own: it is smaller than a 16-bit divisor. Both results are
  // written only after the checks, so a failing call leaves the script's variables as they were.
  m->SetInputArg(3, Variant(quint16(dividend % divisor)));
}

// The digit is passed on unchecked; RoundTo itself throws EArgumentException for one outside -20
// to 20.
void RoundToHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(RoundTo(FloatArg(m, 0), IntArg(m, 1))));
}

void SimpleRoundToHandler(void*, TwsVirtualMachine* m) {
  // Without a second argument the value is rounded to hundredths. This default must agree with the
  // "= -2" in the table's signature text.
  m->ReturnOutputArg(Variant(SimpleRoundTo(FloatArg(m, 0), OptionalIntArg(m, 1, -2))));
}

// Each row holds the script name, the parameter count, the result type, the number of optional
// parameters, the signature and the handler. Rows that write results back add how many parameters
// do so and their positions, counted from 0. These numbers repeat what the signature says, so
// change them together. Cot, Sec and Csc are second names for Cotan, Secant and Cosecant.
const Routine kArithmetic[] = {
    // trigonometry
    {"ArcCos", 1, tkVariant, 0, "X: Extended", &RealOfReal<ArcCos>},
    {"ArcSin", 1, tkVariant, 0, "X: Extended", &RealOfReal<ArcSin>},
    {"ArcTan2", 2, tkVariant, 0, "Y: Extended; X: Extended", &RealOfReals<ArcTan2>},
    {"SinCos", 3, tkNone, 0, "Theta: Single; Sin: Single; Cos: Single", &SinCosHandler, 2, {1, 2}},
    {"Tan", 1, tkVariant, 0, "X: Single", &RealOfReal<Tan>},
    {"Cotan", 1, tkVariant, 0, "X: Single", &RealOfReal<Cotan>},
    {"Secant", 1, tkVariant, 0, "X: Single", &RealOfReal<Secant>},
    {"Cosecant", 1, tkVariant, 0, "X: Single", &RealOfReal<Cosecant>},
    {"Cot", 1, tkVariant, 0, "X: Single", &RealOfReal<Cotan>},
    {"Sec", 1, tkVariant, 0, "X: Single", &RealOfReal<Secant>},
    {"Csc", 1, tkVariant, 0, "X: Single", &RealOfReal<Cosecant>},
    {"Hypot", 2, tkVariant, 0, "X: Single; Y: Single", &RealOfReals<Hypot>},
    {"ArcCot", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcCot>},
    {"ArcSec", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcSec>},
    {"ArcCsc", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcCsc>},
    // angles
    {"RadToDeg", 1, tkVariant, 0, "Radians: Single", &RealOfReal<RadToDeg>},
    {"RadToGrad", 1, tkVariant, 0, "Radians: Single", &RealOfReal<RadToGrad>},
    {"RadToCycle", 1, tkVariant, 0, "Radians: Single", &RealOfReal<RadToCycle>},
    {"DegToRad", 1, tkVariant, 0, "Degrees: Single", &RealOfReal<DegToRad>},
    {"DegToGrad", 1, tkVariant, 0, "Degrees: Single", &RealOfReal<DegToGrad>},
    {"DegToCycle", 1, tkVariant, 0, "Degrees: Single", &RealOfReal<DegToCycle>},
    {"DegNormalize", 1, tkVariant, 0, "Degrees: Single", &RealOfReal<DegNormalize>},
    {"GradToRad", 1, tkVariant, 0, "Grads: Single", &RealOfReal<GradToRad>},
    {"GradToDeg", 1, tkVariant, 0, "Grads: Single", &RealOfReal<GradToDeg>},
    {"GradToCycle", 1, tkVariant, 0, "Grads: Single", &RealOfReal<GradToCycle>},
    {"CycleToRad", 1, tkVariant, 0, "Cycles: Single", &RealOfReal<CycleToRad>},
    {"CycleToDeg", 1, tkVariant, 0, "Cycles: Single", &RealOfReal<CycleToDeg>},
    {"CycleToGrad", 1, tkVariant, 0, "Cycles: Single", &RealOfReal<CycleToGrad>},
    // hyperbolic functions
    {"Cosh", 1, tkVariant, 0, "X: Single", &RealOfReal<Cosh>},
    {"Sinh", 1, tkVariant, 0, "X: Single", &RealOfReal<Sinh>},
    {"Tanh", 1, tkVariant, 0, "X: Single", &RealOfReal<Tanh>},
    {"CotH", 1, tkVariant, 0, "X: Single", &RealOfReal<CotH>},
    {"SecH", 1, tkVariant, 0, "X: Single", &RealOfReal<SecH>},
    {"CscH", 1, tkVariant, 0, "X: Single", &RealOfReal<CscH>},
    {"ArcCosh", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcCosh>},
    {"ArcSinh", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcSinh>},
    {"ArcTanh", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcTanh>},
    {"ArcCotH", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcCotH>},
    {"ArcSecH", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcSecH>},
    {"ArcCscH", 1, tkVariant, 0, "X: Single", &RealOfReal<ArcCscH>},
    // logarithms and powers
    {"LnXP1", 1, tkVariant, 0, "X: Single", &RealOfReal<LnXP1>},
    {"Log10", 1, tkVariant, 0, "X: Single", &RealOfReal<Log10>},
    {"Log2", 1, tkVariant, 0, "X: Single", &RealOfReal<Log2>},
    {"LogN", 2, tkVariant, 0, "Base: Single; X: Single", &RealOfReals<LogN>},
    {"IntPower", 2, tkVariant, 0, "Base: Single; Exponent: Integer", &IntPowerHandler},
    {"Power", 2, tkVariant, 0, "Base: Extended; Exponent: Extended", &RealOfReals<Power>},
    {"Frexp", 3, tkNone, 0, "X: Single; Mantissa: Single; Exponent: Integer", &FrexpHandler, 2, {1, 2}},
    {"Ldexp", 2, tkVariant, 0, "X: Single; P: Integer", &LdexpHandler},
    // rounding, ranges and comparisons
    {"Ceil", 1, tkInteger, 0, "X: Single", &CeilHandler},
    {"Floor", 1, tkInteger, 0, "X: Single", &FloorHandler},
    {"Min", 2, tkInteger, 0, "A: Integer; B: Integer", &MinHandler},
    {"Max", 2, tkInteger, 0, "A: Integer; B: Integer", &MaxHandler},
    {"Sign", 1, tkEnumeration, 0, "AValue: Integer", &SignHandler},
    {"CompareValue", 3, tkVariant, 1, "A: Extended; B: Extended; Epsilon: Extended = 0", &CompareValueHandler},
    {"SameValue", 3, tkVariant, 1, "A: Extended; B: Extended; Epsilon: Extended = 0", &SameValueHandler},
    {"IsZero", 2, tkVariant, 1, "A: Extended; Epsilon: Extended = 0", &IsZeroHandler},
    {"IsNan", 1, tkVariant, 0, "AValue: Single", &IsNanHandler},
    {"IsInfinite", 1, tkVariant, 0, "AValue: Single", &IsInfiniteHandler},
    {"IfThen", 3, tkInteger, 1, "AValue: Boolean; ATrue: Integer; AFalse: Integer = 0", &IfThenHandler},
    {"FMod", 2, tkVariant, 0, "ANumerator: Single; ADenominator: Single", &RealOfReals<FMod>},
    {"InRange", 3, tkVariant, 0, "AValue: Integer; AMin: Integer; AMax: Integer", &InRangeHandler},
    {"EnsureRange", 3, tkInteger, 0, "AValue: Integer; AMin: Integer; AMax: Integer", &EnsureRangeHandler},
    {"DivMod", 4, tkNone, 0, "Dividend: Cardinal; Divisor: Word; Result: Word; Remainder: Word", &DivModHandler, 2,
     {2, 3}},
    {"RoundTo", 2, tkVariant, 0, "AValue: Extended; ADigit: TRoundToEXRangeExtended", &RoundToHandler},
    {"SimpleRoundTo", 2, tkVariant, 1, "AValue: Single; ADigit: TRoundToRange = -2", &SimpleRoundToHandler},
};

}  // namespace

}  // namespace wsmath

// Must stay in the same source file as kArithmetic, which an unnamed namespace hides from others.
void TwsMathLibrary::RegisterArithmetic(TwsClass* cls) { wsmath::DefineRoutines(cls, this, wsmath::kArithmetic); }
