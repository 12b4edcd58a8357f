// The math library's computations: rounding, powers and logarithms, comparisons with
// tolerance, trigonometry, angles and hyperbolic functions, and the floating-point
// conditions they report through the thread's environment.
#include "languages/libraries/math_functions.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fpenv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using namespace wsmath;

// Checks the math functions mostly against tables of inputs and expected results, one test per
// group of functions. The tests share a fixture that starts each of them in the default
// floating-point environment, because several change the rounding mode, the exception mask or the
// flags. Results that must be exact are compared with EXPECT_EQ, computed ones within a few units
// in the last place or a stated tolerance. In the default environment an invalid operation, a
// division by zero or an overflow is expected to raise an exception.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = std::numbers::pi;

// Every test starts from the default environment and leaves it behind as it found it.
class MathArithmetic : public ::testing::Test {
protected:
  void SetUp() override { ResetFpEnv(); }
  // As a member it is built before SetUp runs, so it captures the environment before the reset,
  // and it is destroyed with the fixture after the test.
  FpEnvSaver FSaved;
};

TEST_F(MathArithmetic, RoundToRoundsHalfToEvenAtThePowerOfTen) {
  // Digit is a power of ten: -2 rounds to hundredths, 2 to hundreds. The ties go to the even
  // neighbour: 1250 is 12.5 hundreds and becomes 1200, while 1350 is 13.5 and becomes 1400. 1.125
  // is exact in binary and so is a true tie. The last two rows use the outermost digits allowed,
  // 20 and -20.
  const struct {
    double Value;
    int Digit;
    double Expected;
  } cases[] = {
      {1234.5678, -2, 1234.57}, {2.5, 0, 2},         {3.5, 0, 4},     {-2.5, 0, -2},  {1250, 2, 1200},
      {1350, 2, 1400},          {1.125, -2, 1.12},   {0.5, 0, 0},     {-1.5, 0, -2},  {123456789, 3, 123457000},
      {1E20, 20, 1E20},         {-1E-20, -20, -1E-20},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundTo(c.Value, c.Digit), c.Expected) << c.Value << " " << c.Digit;
}

TEST_F(MathArithmetic, RoundToRefusesDigitsOutsideTheTableAndKeepsTheScriptsRoundingMode) {
  // 21 and -21 lie just past the accepted range on either side.
  for (int digit : {21, -21, 1000}) {
    try {
      RoundTo(1, digit);
      ADD_FAILURE() << digit;
    } catch (const EArgumentException& e) {
      EXPECT_EQ(e.Message(), "Invalid argument");
    }
  }
  // Rounding up would turn 2.5 into 3. Getting 2 shows that RoundTo works in its own mode, and the
  // next check that it puts the caller's mode back.
  SetRoundMode(TRoundingMode::rmUp);
  EXPECT_DOUBLE_EQ(RoundTo(2.5, 0), 2);
  EXPECT_EQ(GetRoundMode(), TRoundingMode::rmUp);
  // Also when the call fails half-way.
  SetExceptionMask(0);
  // With no condition masked, scaling 1E300 by 1E20 exceeds the largest double, about 1.8E308, and
  // raises. The caller's rounding mode must survive that exit too.
  EXPECT_THROW(RoundTo(1E300, -20), EOverflow);
  EXPECT_EQ(GetRoundMode(), TRoundingMode::rmUp);
}

TEST_F(MathArithmetic, SimpleRoundToRoundsHalfAwayFromZero) {
  // The ties 2.5 and 1.125 also appear in the RoundTo table, where they give 2 and 1.12; here they
  // move away from zero to 3 and 1.13.
  const struct {
    double Value;
    int Digit;
    double Expected;
  } cases[] = {{2.345, -2, 2.35}, {-2.5, 0, -3}, {2.5, 0, 3}, {1.125, -2, 1.13}, {-1.125, -2, -1.13}, {1234.5, 1, 1230}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(SimpleRoundTo(c.Value, c.Digit), c.Expected) << c.Value << " " << c.Digit;
  // Leaving out the digit must act like -2.
  EXPECT_DOUBLE_EQ(SimpleRoundTo(2.345), 2.35);
}

TEST_F(MathArithmetic, CeilAndFloorWorkInSixtyFourBits) {
  const struct {
    double X;
    qint64 Ceil;
    qint64 Floor;
  } cases[] = {
      {-0.5, 0, -1},   {2, 2, 2},     {2.1, 3, 2},   {-2.1, -2, -3},
      {0, 0, 0},       {-0.0, 0, 0},  {5E9, 5000000000LL, 5000000000LL},
      {-5E9 - 0.5, -5000000000LL, -5000000001LL},  // would wrap at 32 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ceil(c.X), c.Ceil) << c.X;
    EXPECT_EQ(Floor(c.X), c.Floor) << c.X;
  }
  // 1E19 is above the 64-bit maximum of about 9.22E18, and NaN has no integer value; both must
  // raise and not return some number.
  EXPECT_THROW(Ceil(1E19), EInvalidOp);
  EXPECT_THROW(Floor(std::nan("")), EInvalidOp);
}

TEST_F(MathArithmetic, PowersAndLogarithms) {
  // Anything to the power 0 is 1 here, even 0 and infinity. A negative base is accepted with a
  // whole exponent such as 3; the fraction 1/3 is refused in the next test.
  const struct {
    double Base;
    double Exponent;
    double Expected;
  } powers[] = {{2, 10, 1024}, {0, 0, 1}, {kInf, 0, 1}, {0, 5, 0}, {-2, 3, -8}, {4, 0.5, 2}, {2, -2, 0.25}, {8, 1.0 / 3, 2}};
  for (const auto& c : powers) EXPECT_DOUBLE_EQ(Power(c.Base, c.Exponent), c.Expected) << c.Base << "^" << c.Exponent;
  EXPECT_DOUBLE_EQ(IntPower(2, -2), 0.25);
  EXPECT_DOUBLE_EQ(IntPower(-3, 3), -27);
  EXPECT_DOUBLE_EQ(IntPower(7, 0), 1);
  // ldexp builds the power of two exactly, so it serves as a reference for a result near 1E-301.
  EXPECT_DOUBLE_EQ(IntPower(2, -1000), std::ldexp(1.0, -1000));
  EXPECT_DOUBLE_EQ(Log10(1000), 3);
  EXPECT_DOUBLE_EQ(Log2(8), 3);
  EXPECT_DOUBLE_EQ(LogN(3, 81), 4);
  EXPECT_DOUBLE_EQ(LnXP1(1E-20), 1E-20);  // ln(1 + x) would say 0
  EXPECT_DOUBLE_EQ(Ldexp(0.75, 2), 3);
}

TEST_F(MathArithmetic, FloatingPointConditionsRaiseWhenUnmaskedAndGiveQuietResultsWhenMasked) {
  // Each row is computed twice, once with exceptions raised and once masked. The calls are lambdas
  // without captures, so they fit a plain function pointer.
  const struct {
    const char* What;
    double (*Compute)();
    TFPUException Condition;
    // True for invalid operations, whose masked result is NaN; a division by zero or an overflow
    // must give something other than NaN.
    bool QuietIsNan;
  } cases[] = {
      {"Power(-8, 1/3)", [] { return Power(-8, 1.0 / 3); }, exInvalidOp, true},
      {"Power(0, -1)", [] { return Power(0, -1); }, exZeroDivide, false},
      {"IntPower(10, 400)", [] { return IntPower(10, 400); }, exOverflow, false},
      {"Log10(0)", [] { return Log10(0); }, exZeroDivide, false},
      {"Log2(-1)", [] { return Log2(-1); }, exInvalidOp, true},
      {"LnXP1(-2)", [] { return LnXP1(-2); }, exInvalidOp, true},
      {"ArcCos(2)", [] { return ArcCos(2); }, exInvalidOp, true},
      {"Cotan(0)", [] { return Cotan(0); }, exZeroDivide, false},
      {"CscH(0)", [] { return CscH(0); }, exZeroDivide, false},
      {"Cosh(1000)", [] { return Cosh(1000); }, exOverflow, false},
      {"FMod(1, 0)", [] { return FMod(1, 0); }, exZeroDivide, false},
      {"Tan(inf)", [] { return Tan(kInf); }, exInvalidOp, true},
      {"ToSingle(1E300)", [] { return double(ToSingle(1E300)); }, exOverflow, false},
  };
  for (const auto& c : cases) {
    // The previous round left every exception masked, so without this reset the next call would
    // not raise.
    ResetFpEnv();
    try {
      c.Compute();
      ADD_FAILURE() << c.What << " raised nothing";
    } catch (const EMathError& e) {
      // The table holds three conditions only, so whatever is neither invalid nor a division by
      // zero is an overflow.
      const char* expected = c.Condition == exInvalidOp   ? "Invalid floating point operation"
                             : c.Condition == exZeroDivide ? "Floating point division by zero"
                                                           : "Floating point overflow";
      EXPECT_EQ(e.Message(), expected) << c.What;
    }
    SetExceptionMask(kAllFpExceptions);
    // Clears what the raising call may have left, so that the flag checked below can only come
    // from the masked call.
    ClearExceptionFlags();
    const double quiet = c.Compute();
    EXPECT_EQ(std::isnan(quiet), c.QuietIsNan) << c.What;
    EXPECT_TRUE(GetExceptionFlags() & c.Condition) << c.What;
  }
  // A NaN operand passes quietly.
  ResetFpEnv();
  // Exceptions are unmasked again here, so these calls must neither raise nor set a flag.
  EXPECT_TRUE(std::isnan(Power(std::nan(""), 2)));
  EXPECT_TRUE(std::isnan(Log10(std::nan(""))));
  EXPECT_EQ(GetExceptionFlags(), 0);
}

TEST_F(MathArithmetic, ComparisonsWithTolerance) {
  // The default tolerance lies between the two cases: 1E-13 counts as equal and 1E-11 does not.
  EXPECT_TRUE(SameValue(1, 1 + 1E-13));
  EXPECT_FALSE(SameValue(0, 1E-11));
  EXPECT_TRUE(SameValue(1E20, 1E20 + 1E7));  // relative to the smaller magnitude
  // A tolerance that is passed in is compared with the plain difference: 0.1 is more than 0.05 but
  // less than 0.2.
  EXPECT_FALSE(SameValue(1, 1.1, 0.05));
  EXPECT_TRUE(SameValue(1, 1.1, 0.2));
  // NaN is the same as nothing, not even another NaN.
  EXPECT_FALSE(SameValue(std::nan(""), std::nan("")));
  EXPECT_TRUE(IsZero(1E-13));
  EXPECT_FALSE(IsZero(1E-11));
  EXPECT_TRUE(IsZero(0.01, 0.1));
  EXPECT_EQ(CompareValue(1, 2), -1);
  EXPECT_EQ(CompareValue(2, 2), 0);
  EXPECT_EQ(CompareValue(3, 2), 1);
  // The difference of 0.05 is within the tolerance, so the values count as equal and not as -1.
  EXPECT_EQ(CompareValue(1, 1.05, 0.1), 0);
}

TEST_F(MathArithmetic, TrigonometryAndItsSpecialValues) {
  // Y comes first. The rows cover the axes, the quadrants and quotients that overflow or
  // underflow: -1E-300 over -1E300 is too small for a double, yet the signs must still give -pi.
  const struct {
    double Y, X, Expected;
  } atan2Cases[] = {
      {0, -1, kPi},          {1, 0, kPi / 2},       {-1, 0, -kPi / 2},     {0, 1, 0},
      {1, 1, kPi / 4},       {1, -1, 3 * kPi / 4},  {-1, -1, -3 * kPi / 4}, {1E300, 1E-300, kPi / 2},
      {-1E300, -1E-300, -kPi / 2}, {kInf, -kInf, 3 * kPi / 4}, {1, kInf, 0},  {-1E-300, -1E300, -kPi},
  };
  for (const auto& c : atan2Cases) EXPECT_DOUBLE_EQ(ArcTan2(c.Y, c.X), c.Expected) << c.Y << " " << c.X;
  EXPECT_DOUBLE_EQ(ArcCos(1), 0);
  EXPECT_DOUBLE_EQ(ArcCos(-1), kPi);
  EXPECT_DOUBLE_EQ(ArcSin(1), kPi / 2);
  EXPECT_DOUBLE_EQ(ArcSin(-0.5), -kPi / 6);
  EXPECT_DOUBLE_EQ(ArcCot(0), kPi / 2);
  EXPECT_DOUBLE_EQ(ArcCot(1), kPi / 4);
  // Zero, or a value as close to it as 1E-13, gives infinity and raises nothing, unlike Cotan(0)
  // above.
  EXPECT_EQ(ArcSec(0), kInf);
  EXPECT_EQ(ArcCsc(1E-13), kInf);
  EXPECT_DOUBLE_EQ(ArcSec(2), kPi / 3);
  EXPECT_DOUBLE_EQ(Secant(0), 1);
  EXPECT_DOUBLE_EQ(Cosecant(kPi / 2), 1);
  EXPECT_DOUBLE_EQ(Hypot(3, -4), 5);
  EXPECT_DOUBLE_EQ(Hypot(0, -4), 4);
  EXPECT_DOUBLE_EQ(Hypot(1E300, 1E300), 1E300 * std::sqrt(2.0));  // no intermediate overflow
  EXPECT_EQ(Hypot(kInf, 1), kInf);

  float s = 0, c = 0;
  SinCos(0.1f, s, c);
  // The float overload of sin is the reference, so the single-precision results must match
  // exactly.
  EXPECT_EQ(s, std::sin(0.1f));
  EXPECT_EQ(c, std::cos(0.1f));
  // Both outputs start at 1, so the zeros checked below prove that Frexp wrote them.
  float mantissa = 1;
  qint32 exponent = 1;
  Frexp(0, mantissa, exponent);
  EXPECT_EQ(mantissa, 0);
  EXPECT_EQ(exponent, 0);
  // -3 is -0.75 * 2^2; the sign stays with the mantissa, whose magnitude is at least 0.5 and below
  // 1.
  Frexp(-3, mantissa, exponent);
  EXPECT_EQ(mantissa, -0.75f);
  EXPECT_EQ(exponent, 2);
  Frexp(0.1f, mantissa, exponent);  // single precision: 0.1f = 0.8000000119 * 2^-3
  EXPECT_EQ(mantissa, 0.8f);
  EXPECT_EQ(exponent, -3);
}

TEST_F(MathArithmetic, AngleConversions) {
  // A full circle is 360 degrees, 400 grads, 2 pi radians or 1 cycle, so 90 degrees is 100 grads
  // and 0.25 cycle. DegNormalize brings an angle into one turn: -90 becomes 270, and 720 becomes
  // 0.
  const struct {
    double (*F)(double);
    double X, Expected;
  } cases[] = {
      {&DegNormalize, -90, 270}, {&DegNormalize, 720, 0},    {&DegNormalize, 370, 10},     {&DegNormalize, -720, 0},
      {&RadToDeg, kPi, 180},     {&DegToRad, 180, kPi},      {&RadToGrad, kPi, 200},       {&GradToRad, 200, kPi},
      {&RadToCycle, 2 * kPi, 1}, {&DegToCycle, 90, 0.25},    {&GradToCycle, 100, 0.25},    {&CycleToRad, 0.5, kPi},
      {&CycleToDeg, 0.5, 180},   {&CycleToGrad, 0.5, 200},   {&DegToGrad, 90, 100},        {&GradToDeg, 100, 90},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.F(c.X), c.Expected, 1E-9) << c.X;
}

TEST_F(MathArithmetic, HyperbolicFunctions) {
  EXPECT_EQ(Cosh(1E-13), 1);
  // Tiny arguments count as zero: the true value is about -1E-13, but exactly 0 is expected.
  EXPECT_EQ(Sinh(-1E-13), 0);
  EXPECT_DOUBLE_EQ(Sinh(1), 1.1752011936438014);
  EXPECT_DOUBLE_EQ(Cosh(1), 1.5430806348152437);
  // This far out the distance to 1 is below what a double can resolve, so the exact limit is
  // expected.
  EXPECT_EQ(Tanh(23.5), 1);
  EXPECT_EQ(Tanh(-30), -1);
  EXPECT_DOUBLE_EQ(Tanh(0.5), std::tanh(0.5));
  EXPECT_DOUBLE_EQ(CotH(0.5), 1 / std::tanh(0.5));
  EXPECT_DOUBLE_EQ(SecH(1), 1 / 1.5430806348152437);
  // The ends of the domain give infinities and raise nothing, although exceptions are unmasked.
  EXPECT_EQ(ArcTanh(1), kInf);
  EXPECT_EQ(ArcTanh(-1), -kInf);
  EXPECT_EQ(ArcCotH(1), kInf);
  EXPECT_EQ(ArcCotH(-1), -kInf);
  EXPECT_EQ(ArcSecH(0), kInf);
  EXPECT_EQ(ArcSecH(1), 0);
  EXPECT_EQ(ArcCscH(0), kInf);
  // Each inverse undoes its function.
  for (double x : {0.3, 1.0, 2.5}) {
    EXPECT_NEAR(ArcSinh(std::sinh(x)), x, 1E-12) << x;
    // cosh is even, so ArcCosh can only return the positive x; for ArcCscH the negative side is
    // checked as well.
    EXPECT_NEAR(ArcCosh(std::cosh(x)), x, 1E-12) << x;
    EXPECT_NEAR(ArcCscH(1 / std::sinh(x)), x, 1E-12) << x;
    EXPECT_NEAR(ArcCscH(-1 / std::sinh(x)), -x, 1E-12) << x;
  }
  EXPECT_NEAR(ArcTanh(std::tanh(0.7)), 0.7, 1E-12);
  EXPECT_NEAR(ArcCotH(1 / std::tanh(0.7)), 0.7, 1E-12);
  EXPECT_NEAR(ArcSecH(1 / std::cosh(0.7)), 0.7, 1E-12);
}

TEST_F(MathArithmetic, FModKeepsTheSignOfTheNumerator) {
  EXPECT_DOUBLE_EQ(FMod(7.5, 2), 1.5);
  // The quotient is cut towards zero: -7.5 / 2 gives -3 and leaves -1.5, where rounding down would
  // leave 0.5. The sign of the divisor has no effect, as the next line shows.
  EXPECT_DOUBLE_EQ(FMod(-7.5, 2), -1.5);
  EXPECT_DOUBLE_EQ(FMod(7.5, -2), 1.5);
  EXPECT_DOUBLE_EQ(FMod(6, 3), 0);
}

}  // namespace
