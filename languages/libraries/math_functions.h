// The computations behind the math library's routines, free of the script machine.
//
// Every function works in double precision and reports floating-point conditions through
// this thread's emulated environment (platform/rtl/fpenv.h): an unmasked condition raises
// its exception, a masked one sets its sticky flag and gives the quiet result (NaN, an
// infinity or zero). A NaN operand propagates quietly. Argument checks of the financial
// functions raise EInvalidArgument with the routine's name as the message.
#pragma once

#include <QtGlobal>

namespace wsmath {

// ---- checked primitives ----
// x / y: 0/0 is an invalid operation, another x/0 a division by zero.
double Div(double x, double y);
// ln x: a negative x is an invalid operation, 0 a division by zero (giving -inf).
double Ln(double x);
// √x: a negative x is an invalid operation.
double Sqrt(double x);
// e^x: an infinite result from a finite x is an overflow, a zero result an underflow.
double Exp(double x);
// Checks the result of an operation on x (and y): a NaN made from operands that are not NaN
// is an invalid operation, an infinity made from finite operands an overflow.
double Checked(double result, double x);
double Checked(double result, double x, double y);
// Toward zero to a 64-bit integer; NaN, infinities and values outside the range are an
// invalid operation (the most negative 64-bit integer when masked).
qint64 Trunc64(double x);
// Rounds to single precision; a finite value beyond its range is an overflow.
float ToSingle(double x);

// ---- comparisons with tolerance ----
inline constexpr double kDefaultEpsilon = 1E-12;
// Epsilon 0: the larger of min(|a|, |b|) × 1E-12 and 1E-12.
bool SameValue(double a, double b, double epsilon = 0);
// Epsilon 0: 1E-12.
bool IsZero(double a, double epsilon = 0);
// 0 when SameValue, else -1 when a < b, else 1.
int CompareValue(double a, double b, double epsilon = 0);

// ---- trigonometry ----
double ArcTan2(double y, double x);
double ArcCos(double x);
double ArcSin(double x);
// Theta rounded to single precision; sine and cosine computed in single precision.
void SinCos(float theta, float& sinValue, float& cosValue);
double Tan(double x);
double Cotan(double x);
double Secant(double x);
double Cosecant(double x);
double Hypot(double x, double y);
double ArcCot(double x);
double ArcSec(double x);
double ArcCsc(double x);

// ---- angles ----
double RadToDeg(double x);
double RadToGrad(double x);
double RadToCycle(double x);
double DegToRad(double x);
double DegToGrad(double x);
double DegToCycle(double x);
double DegNormalize(double x);
double GradToRad(double x);
double GradToDeg(double x);
double GradToCycle(double x);
double CycleToRad(double x);
double CycleToDeg(double x);
double CycleToGrad(double x);

// ---- hyperbolic functions ----
double Cosh(double x);
double Sinh(double x);
double Tanh(double x);
double CotH(double x);
double SecH(double x);
double CscH(double x);
double ArcCosh(double x);
double ArcSinh(double x);
double ArcTanh(double x);
double ArcCotH(double x);
double ArcSecH(double x);
double ArcCscH(double x);

// ---- logarithms and powers ----
double LnXP1(double x);
double Log10(double x);
double Log2(double x);
double LogN(double base, double x);
double IntPower(double base, qint32 exponent);
double Power(double base, double exponent);
// X rounded to single precision = mantissa × 2^exponent, 0.5 ≤ |mantissa| < 1 (both 0 for 0).
void Frexp(float x, float& mantissa, qint32& exponent);
double Ldexp(double x, qint32 p);

// ---- rounding ----
// Smallest / largest integer not below / above x, in 64 bits (invalid operation outside).
qint64 Ceil(double x);
qint64 Floor(double x);
// x − Trunc(x / d) × d, the quotient truncated to a 64-bit integer.
double FMod(double numerator, double denominator);
// Half to even at the power of ten 10^digit; EArgumentException "Invalid argument" for a
// digit outside -20..20. Runs under the nearest rounding mode whatever the script set.
double RoundTo(double value, qint32 digit);
// Half away from zero at 10^digit.
double SimpleRoundTo(double value, qint32 digit = -2);

// ---- random numbers (the generator shared with the system library) ----
double RandG(double mean, double stdDev);
qint32 RandomRange(qint32 from, qint32 to);

// ---- financial functions; paymentTime 0 = end of period, 1 = start ----
double DoubleDecliningBalance(double cost, double salvage, qint32 life, qint32 period);
double FutureValue(double rate, qint32 nPeriods, double payment, double presentValue, qint32 paymentTime);
double InterestPayment(double rate, qint32 period, qint32 nPeriods, double presentValue, double futureValue,
                       qint32 paymentTime);
double InterestRate(qint32 nPeriods, double payment, double presentValue, double futureValue, qint32 paymentTime);
double NumberOfPeriods(double rate, double payment, double presentValue, double futureValue, qint32 paymentTime);
double Payment(double rate, qint32 nPeriods, double presentValue, double futureValue, qint32 paymentTime);
double PeriodPayment(double rate, qint32 period, qint32 nPeriods, double presentValue, double futureValue,
                     qint32 paymentTime);
double PresentValue(double rate, qint32 nPeriods, double payment, double futureValue, qint32 paymentTime);
double SLNDepreciation(double cost, double salvage, qint32 life);
double SYDDepreciation(double cost, double salvage, qint32 life, qint32 period);

}  // namespace wsmath
