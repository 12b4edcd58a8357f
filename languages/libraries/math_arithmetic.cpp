// The math library's arithmetic: checked primitives, comparisons with tolerance,
// trigonometry, angle conversions, hyperbolic functions, logarithms, powers and rounding.
#include "languages/libraries/math_functions.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fpenv.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace wsmath {

namespace {

// Computes the library's real-number functions, reporting an invalid operand or a result out of
// range through FpSignal together with the quiet value to go on with. Div, Ln, Sqrt, Exp and the
// two Checked overloads form the base layer, which lets a NaN operand pass quietly. The
// trigonometric, hyperbolic, logarithm and power functions are built on that layer, so the inner
// call does the reporting. Some inverse functions return infinity directly when IsZero or
// SameValue finds the argument at a pole.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;
constexpr double kHalfPi = std::numbers::pi / 2;

}  // namespace

// ---- checked primitives ----

double Div(double x, double y) {
  // A zero divisor is split by dividend: 0/0 is an invalid operation, anything else is a division
  // by zero whose quiet result keeps the sign, so 1/-0 gives minus infinity.
  if (y == 0 && !std::isnan(x)) {
    const double quiet = x / y;
    return FpSignal(x == 0 ? exInvalidOp : exZeroDivide, quiet);
  }
  return Checked(x / y, x, y);
}

double Ln(double x) {
  if (std::isnan(x)) return x;
  if (x < 0) return FpSignal(exInvalidOp, kNaN);
  if (x == 0) return FpSignal(exZeroDivide, -kInf);
  return std::log(x);
}

double Sqrt(double x) {
  // A NaN fails this comparison and comes back from std::sqrt unchanged, without a signal.
  if (x < 0) return FpSignal(exInvalidOp, kNaN);
  return std::sqrt(x);
}

double Exp(double x) {
  const double r = std::exp(x);
  // Only a finite x can overflow or underflow: 710 is too large and -746 gives 0, while minus
  // infinity gives an exact 0 with no signal.
  if (std::isfinite(x)) {
    if (std::isinf(r)) return FpSignal(exOverflow, r);
    if (r == 0) return FpSignal(exUnderflow, r);
  }
  return r;
}

// Judges a finished result by its operand: NaN from a number means an invalid operation, infinity
// from a finite operand means overflow. A NaN or infinity that was already in the operand is
// passed on.
double Checked(double result, double x) {
  if (std::isnan(result)) {
    if (!std::isnan(x)) return FpSignal(exInvalidOp, result);
  } else if (std::isinf(result) && std::isfinite(x)) {
    return FpSignal(exOverflow, result);
  }
  return result;
}

double Checked(double result, double x, double y) {
  if (std::isnan(result)) {
    if (!std::isnan(x) && !std::isnan(y)) return FpSignal(exInvalidOp, result);
  } else if (std::isinf(result) && std::isfinite(x) && std::isfinite(y)) {
    return FpSignal(exOverflow, result);
  }
  return result;
}

qint64 Trunc64(double x) {
  // 2^63 is exact as a double; the range is [-2^63, 2^63).
  constexpr double kTwo63 = 9223372036854775808.0;
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(x >= -kTwo63 && x < kTwo63)) {
    FpSignal(exInvalidOp, 0);
    return std::numeric_limits<qint64>::min();
  }
  return qint64(x);
}

float ToSingle(double x) {
  // The range is tested before the cast because converting an out-of-range double to float is
  // undefined.
  if (std::isfinite(x) && std::fabs(x) > double(std::numeric_limits<float>::max()))
    return float(FpSignal(exOverflow, std::copysign(kInf, x)));
  return float(x);
}

// ---- comparisons with tolerance ----

bool SameValue(double a, double b, double epsilon) {
  // An epsilon of 0 asks for a default: relative to the smaller magnitude, but not below
  // kDefaultEpsilon. For 1000 and 2000 the tolerance is 1000 * kDefaultEpsilon; for 0.1 and 5 it
  // is kDefaultEpsilon itself.
  if (epsilon == 0) epsilon = std::fmax(std::fmin(std::fabs(a), std::fabs(b)) * kDefaultEpsilon, kDefaultEpsilon);
  return std::fabs(a - b) <= epsilon;
}

bool IsZero(double a, double epsilon) {
  if (epsilon == 0) epsilon = kDefaultEpsilon;
  return std::fabs(a) <= epsilon;
}

int CompareValue(double a, double b, double epsilon) {
  if (SameValue(a, b, epsilon)) return 0;
  return a < b ? -1 : 1;
}

// ---- trigonometry ----

double ArcTan2(double y, double x) {
  if (std::isnan(y) || std::isnan(x)) return y + x;
  // Zeros and infinities: the signed results of the usual table (atan2(0, -1) is pi,
  // atan2(1, 0) is pi/2, atan2(inf, -inf) is 3pi/4 ...).
  if (y == 0 || x == 0 || std::isinf(y) || std::isinf(x)) return std::atan2(y, x);
  const double sign = std::signbit(y) ? -1.0 : 1.0;
  // Y so much larger than X that Y/X says nothing more: straight up or down.
  if (std::ilogb(y) - std::ilogb(x) >= 56) return sign * kHalfPi;
  const double r = std::atan(y / x);
  if (x > 0) return r;
  // The arctangent covers only the right half plane, so a negative x is moved by pi towards the
  // sign of y: for (1, -1), -pi/4 + pi = 3pi/4.
  return r + sign * kPi;
}

// The product (1 + x) * (1 - x) keeps digits that 1 - x * x would lose near 1. For x = 2 it is -3,
// so Sqrt signals the invalid operand.
double ArcCos(double x) { return ArcTan2(Sqrt((1 + x) * (1 - x)), x); }

double ArcSin(double x) { return ArcTan2(x, Sqrt((1 + x) * (1 - x))); }

void SinCos(float theta, float& sinValue, float& cosValue) {
  if (!std::isfinite(theta)) {
    // NaN stays quiet; an infinite angle is an invalid operation.
    sinValue = cosValue = float(Checked(std::sin(double(theta)), theta));
    return;
  }
  // The float overloads compute and round in single precision.
  sinValue = std::sin(theta);
  cosValue = std::cos(theta);
}

double Tan(double x) { return Checked(std::tan(x), x); }
double Cotan(double x) { return Div(1, Tan(x)); }
double Secant(double x) { return Div(1, Checked(std::cos(x), x)); }
double Cosecant(double x) { return Div(1, Checked(std::sin(x), x)); }

double Hypot(double x, double y) {
  // NaN must be caught first, because fmin and fmax ignore a NaN operand.
  if (std::isnan(x) || std::isnan(y)) return x + y;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double a = std::fmin(ax, ay), b = std::fmax(ax, ay);
  if (std::isinf(b)) return b;
  if (a == 0) return b;
  // Dividing by the larger side keeps the square from overflowing: for 3E200 and 4E200, q is 0.75
  // and the result 4E200 * 1.25 = 5E200. The early returns above keep inf/inf and 0/0 out of this
  // line.
  const double q = a / b;
  return Checked(b * std::sqrt(q * q + 1), x, y);
}

double ArcCot(double x) {
  if (IsZero(x)) return kHalfPi;
  return std::atan(1 / x);
}

double ArcSec(double x) {
  if (IsZero(x)) return kInf;
  // An x between -1 and 1 gives a reciprocal outside the domain of acos; for 0.5, acos(2) is NaN
  // and Checked signals an invalid operation.
  return Checked(std::acos(1 / x), x);
}

double ArcCsc(double x) {
  if (IsZero(x)) return kInf;
  return Checked(std::asin(1 / x), x);
}

// ---- angles ----

double RadToDeg(double x) { return Checked(x * 57.29577951308232, x); }
double RadToGrad(double x) { return Checked(x * 63.66197723675813, x); }
// Conversions that shrink the value cannot make a finite angle infinite, so they skip Checked;
// those that enlarge it need it.
double RadToCycle(double x) { return x / 6.283185307179586; }
double DegToRad(double x) { return x * 0.017453292519943295; }
double DegToGrad(double x) { return Checked(x * 1.1111111111111112, x); }
double DegToCycle(double x) { return x * 0.017453292519943295 / 6.283185307179586; }

double DegNormalize(double x) {
  // 1/360 as the single-precision constant it has always been.
  constexpr double kInv360 = 0.0027777778450399637;
  double r = x - 360 * std::trunc(x * kInv360);
  // Brings negative angles into range, -90 becoming 270. It also repairs the constant being
  // slightly above 1/360: 359.999999 truncates to one full turn, leaving -0.000001, and ends at
  // 359.999999 again.
  if (r < 0) r += 360;
  return Checked(r, x);
}

double GradToRad(double x) { return x * 0.015707963267948967; }
double GradToDeg(double x) { return x * 0.9; }
double GradToCycle(double x) { return x * 0.015707963267948967 / 6.283185307179586; }
double CycleToRad(double x) { return Checked(x * 6.283185307179586, x); }
double CycleToDeg(double x) { return Checked(x * 360, x); }
double CycleToGrad(double x) { return Checked(x * 400, x); }

// ---- hyperbolic functions ----

double Cosh(double x) {
  if (IsZero(x)) return 1;
  return (Exp(x) + Exp(-x)) / 2;
}

double Sinh(double x) {
  if (IsZero(x)) return 0;
  return (Exp(x) - Exp(-x)) / 2;
}

double Tanh(double x) {
  // Beyond 23 the distance to 1 is about 2E-20, too small for a double to show.
  if (std::fabs(x) > 23) return std::copysign(1.0, x);
  return std::tanh(x);
}

double CotH(double x) { return Div(1, Tanh(x)); }
double SecH(double x) { return Div(1, Cosh(x)); }
double CscH(double x) { return Div(1, Sinh(x)); }

// Equals ln(x + sqrt(x^2 - 1)) without squaring x, which could overflow. For 1.25 the root is 1/3,
// times 2.25 is 0.75, giving ln 2. Below the domain, 0.5 fails in Sqrt and -3 in Ln.
double ArcCosh(double x) { return Ln(x + Sqrt(Div(x - 1, x + 1)) * (x + 1)); }

double ArcSinh(double x) { return Ln(x + Sqrt(x * x + 1)); }

double ArcTanh(double x) {
  if (SameValue(x, 1)) return kInf;
  if (SameValue(x, -1)) return -kInf;
  // For 0.6 this is 0.5 * ln(1.6 / 0.4) = ln 2; beyond the poles the quotient is negative and Ln
  // signals.
  return 0.5 * Ln(Div(1 + x, 1 - x));
}

double ArcCotH(double x) {
  if (SameValue(x, 1)) return kInf;
  if (SameValue(x, -1)) return -kInf;
  return 0.5 * Ln(Div(x + 1, x - 1));
}

double ArcSecH(double x) {
  if (IsZero(x)) return kInf;
  if (SameValue(x, 1)) return 0;
  return Ln(Div(1 + Sqrt(1 - x * x), x));
}

double ArcCscH(double x) {
  if (IsZero(x)) return kInf;
  // The root's sign follows x so that the quotient stays positive: -0.75 gives (1 - 1.25) / -0.75
  // = 1/3, hence -ln 3.
  if (x < 0) return Ln(Div(1 - Sqrt(x * x + 1), x));
  return Ln(Div(1 + Sqrt(x * x + 1), x));
}

// ---- logarithms and powers ----

double LnXP1(double x) {
  if (std::isnan(x)) return x;
  if (x < -1) return FpSignal(exInvalidOp, kNaN);
  if (x == -1) return FpSignal(exZeroDivide, -kInf);
  // log1p keeps a tiny x that 1 + x would round away: 1E-20 yields 1E-20, not 0.
  return std::log1p(x);
}

double Log10(double x) { return Ln(x) * 0.4342944819032518; }
double Log2(double x) { return Ln(x) * 1.4426950408889634; }
double LogN(double base, double x) { return Div(Ln(x), Ln(base)); }

double IntPower(double base, qint32 exponent) {
  // Negating in unsigned arithmetic also works for the smallest qint32, whose magnitude has no
  // signed form.
  quint32 n = exponent < 0 ? 0u - quint32(exponent) : quint32(exponent);
  double r = 1;
  double b = base;
  while (n) {
    if (n & 1) r *= b;
    n >>= 1;
    // Squares only while bits remain, so an unused last square cannot overflow. For 3^5, r goes 3,
    // then 243, as b goes 3, 9, 81.
    if (n) b *= b;
  }
  r = Checked(r, base);
  return exponent < 0 ? Div(1, r) : r;
}

double Power(double base, double exponent) {
  if (exponent == 0) return 1;
  if (base == 0 && exponent > 0) return 0;
  // Whole exponents go to IntPower, which accepts a negative base: Power(-2, 3) is -8. The bound
  // makes the cast to qint32 exact.
  if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
    return IntPower(base, qint32(exponent));
  if (base < 0) return FpSignal(exInvalidOp, kNaN);
  return Exp(exponent * Ln(base));
}

void Frexp(float x, float& mantissa, qint32& exponent) {
  exponent = 0;
  // Zero, infinity and NaN get exponent 0 here, since std::frexp leaves the exponent unspecified
  // for the last two.
  if (x == 0 || !std::isfinite(x)) {
    mantissa = x == 0 ? 0.0f : x;
    return;
  }
  int e = 0;
  mantissa = std::frexp(x, &e);
  exponent = e;
}

double Ldexp(double x, qint32 p) { return Checked(std::ldexp(x, p), x); }

// ---- rounding ----

qint64 Ceil(double x) {
  const qint64 t = Trunc64(x);
  // Truncation already rounds negatives up, so only a positive fraction adds 1: 2.1 gives 3, -2.1
  // gives -2. A double with a fraction is far below 2^63, so the sum cannot overflow.
  if (std::isfinite(x) && x - std::trunc(x) > 0) return t + 1;
  return t;
}

qint64 Floor(double x) {
  const qint64 t = Trunc64(x);
  if (std::isfinite(x) && x - std::trunc(x) < 0) return t - 1;
  return t;
}

double FMod(double numerator, double denominator) {
  // Truncating towards zero gives the remainder the numerator's sign: for -7 and 3, q is -2 and
  // the result -1. A quotient outside the qint64 range is signalled by Trunc64.
  const qint64 q = Trunc64(Div(numerator, denominator));
  return numerator - double(q) * denominator;
}

namespace {

// 10^-20 ... 10^20 as decimal literals (each the double nearest to its power).
constexpr double kPowersOfTen[41] = {
    1E-20, 1E-19, 1E-18, 1E-17, 1E-16, 1E-15, 1E-14, 1E-13, 1E-12, 1E-11, 1E-10, 1E-9, 1E-8, 1E-7,
    1E-6,  1E-5,  1E-4,  1E-3,  1E-2,  1E-1,  1E0,   1E1,   1E2,   1E3,   1E4,   1E5,  1E6,  1E7,
    1E8,   1E9,   1E10,  1E11,  1E12,  1E13,  1E14,  1E15,  1E16,  1E17,  1E18,  1E19, 1E20};

// Holds the rounding mode at nearest for its lifetime.
class NearestRounding {
public:
  NearestRounding() : FSaved(SetRoundMode(TRoundingMode::rmNearest)) {}
  // Runs on every way out of the scope, so an exception cannot leave the changed mode behind.
  ~NearestRounding() { SetRoundMode(FSaved); }
  NearestRounding(const NearestRounding&) = delete;
  NearestRounding& operator=(const NearestRounding&) = delete;

private:
  TRoundingMode FSaved;
};

}  // namespace

double RoundTo(double value, qint32 digit) {
  // The limits keep both table indexes within 0 to 40. Digit -2 scales by 1E2 and back by 1E-2:
  // 1234.5678 becomes 123456.78, then 123457, then 1234.57.
  if (digit < -20 || digit > 20) throw EArgumentException(QStringLiteral("Invalid argument"));
  NearestRounding nearest;
  double scaled = Checked(value * kPowersOfTen[20 - digit], value);
  // 2^52: from here on every double is already an integer.
  if (std::fabs(scaled) < 4503599627370496.0) scaled = FpRoundByMode(scaled);
  return Checked(scaled * kPowersOfTen[20 + digit], scaled);
}

double SimpleRoundTo(double value, qint32 digit) {
  const double f = IntPower(10, digit);
  // Rounds halves away from zero whatever the rounding of RoundTo: with digit 0, 2.5 gives 3 and
  // -2.5 gives -3.
  if (value >= 0) return std::trunc(Div(value, f) + 0.5) * f;
  return std::trunc(Div(value, f) - 0.5) * f;
}

}  // namespace wsmath
