// The math library's financial functions: time value of money and depreciation.
//
// Rate is the interest rate per period, NPeriods the number of periods, Payment the payment
// per period, PresentValue and FutureValue the values now and at the end; money paid out is
// negative. PaymentTime 1 means payments at the start of each period, 0 at the end.
#include "languages/libraries/math_functions.h"
#include "languages/libraries/math_library.h"
#include "languages/libraries/math_routines.h"

#include "platform/rtl/exceptions.h"

#include <cmath>
#include <utility>

namespace wsmath {

namespace {

// Computes loan, savings and depreciation figures and offers them to scripts. The time-value
// functions share one balance, PresentValue * C + Payment * A + FutureValue = 0, with C and A from
// CompoundFactors, and each solves it for a different unknown; InterestRate has no closed form and
// iterates. Arguments that allow no answer end in Fail, which throws EInvalidArgument with the
// routine's name, whereas two of the depreciation functions return 0 instead. Handlers fetch the
// arguments by position, and RegisterFinance passes their table to DefineRoutines.
[[noreturn]] void Fail(const char* routine) { throw EInvalidArgument(QString::fromLatin1(routine)); }

// Below this magnitude the rate is compounded through ln(1 + Rate) and the annuity factor
// taken from its series.
constexpr double kSmallRate = 6.1E-5;
// A compound factor beyond this makes the annuity terms meaningless.
constexpr double kHugeFactor = 1E16;

// The compound factor C = (1 + Rate)^NPeriods and the annuity factor A.
struct Factors {
  // What one unit of money grows to over all periods.
  double C;
  // What a payment of one unit per period adds up to at the end, interest included.
  double A;
};

// For a rate of 0.1 over 2 periods C is 1.21 and A is 0.21 / 0.1 = 2.1; payments at the start earn
// one period more, giving 2.31. A zero rate is answered first because A divides by it.
Factors CompoundFactors(double rate, qint32 nPeriods, qint32 paymentTime) {
  if (rate == 0) return {1, double(nPeriods)};
  Factors f;
  // For a tiny rate C is so close to 1 that C - 1 loses its digits, so A uses the first two series
  // terms: 12 periods at 1E-5 give 12.00066.
  if (std::fabs(rate) < kSmallRate) {
    f.C = std::exp(nPeriods * std::log(1 + rate));
    f.A = nPeriods * (1 + (nPeriods - 1) * rate / 2);
  } else {
    f.C = IntPower(1 + rate, nPeriods);
    f.A = (f.C - 1) / rate;
  }
  if (paymentTime == 1) f.A *= 1 + rate;
  return f;
}

// (1 + Rate)^(Period - 1), for the routines that split a payment of one period.
double PeriodFactor(double rate, qint32 period) { return IntPower(1 + rate, period - 1); }

void CheckPeriodArgs(const char* routine, double rate, qint32 period, qint32 nPeriods) {
  // A rate of -1 or less would make the compound base zero or negative. The two period tests
  // together also ensure that nPeriods is at least 1.
  if (rate <= -1 || period < 1 || period > nPeriods) Fail(routine);
}

}  // namespace

double FutureValue(double rate, qint32 nPeriods, double payment, double presentValue, qint32 paymentTime) {
  if (rate <= -1) Fail("FutureValue");
  const Factors f = CompoundFactors(rate, nPeriods, paymentTime);
  if (f.C > kHugeFactor) Fail("FutureValue");
  // At 0.1 over 2 periods, paying 100 each time after 1000 at the start gives 100 * 2.1 + 1000 *
  // 1.21 = 1420.
  return -payment * f.A - presentValue * f.C;
}

double PresentValue(double rate, qint32 nPeriods, double payment, double futureValue, qint32 paymentTime) {
  if (rate <= -1) Fail("PresentValue");
  const Factors f = CompoundFactors(rate, nPeriods, paymentTime);
  // With so large a factor the future value no longer counts and the payments act as endless: 100
  // per period at 0.1 is worth 1000. The rate is not 0 here, as that would give C = 1.
  if (f.C > kHugeFactor) return -payment * (1 + rate * paymentTime) / rate;
  return (-payment * f.A - futureValue) / f.C;
}

double Payment(double rate, qint32 nPeriods, double presentValue, double futureValue, qint32 paymentTime) {
  if (rate <= -1) Fail("Payment");
  const Factors f = CompoundFactors(rate, nPeriods, paymentTime);
  // Over so long a term the payment only covers the interest: 1000 at 0.1 costs 100 per period.
  if (f.C > kHugeFactor) return -presentValue * rate / (paymentTime * rate + 1);
  return Div(-presentValue * f.C - futureValue, f.A);
}

double InterestPayment(double rate, qint32 period, qint32 nPeriods, double presentValue, double futureValue,
                       qint32 paymentTime) {
  CheckPeriodArgs("InterestPayment", rate, period, nPeriods);
  const Factors f = CompoundFactors(rate, nPeriods, paymentTime);
  const double k = PeriodFactor(rate, period);
  // The interest share of one payment. For 1000 at 0.1 over 2 periods it is -100 in period 1 and
  // -1000 * (1.21 - 1.1) / 2.1 = -52.38 in period 2.
  return Div(futureValue * (k - 1) - presentValue * (f.C - k), f.A);
}

double PeriodPayment(double rate, qint32 period, qint32 nPeriods, double presentValue, double futureValue,
                     qint32 paymentTime) {
  CheckPeriodArgs("PeriodPayment", rate, period, nPeriods);
  const Factors f = CompoundFactors(rate, nPeriods, paymentTime);
  const double k = PeriodFactor(rate, period);
  // The principal share, which together with InterestPayment for the same arguments makes up
  // Payment: in the same loan -476.19 - 100 = -576.19 for period 1.
  return Div((-futureValue - presentValue) * k, f.A);
}

double NumberOfPeriods(double rate, double payment, double presentValue, double futureValue, qint32 paymentTime) {
  if (rate <= -1) Fail("NumberOfPeriods");
  if (paymentTime == 1) payment *= 1 + rate;
  const double t = presentValue * rate + payment;
  // Here the payment exactly balances the interest, so the balance stands still and no number of
  // periods changes it.
  if (t == 0) Fail("NumberOfPeriods");
  // Near a zero rate the periods simply divide the amount: 1000 paid off at 100 each takes 10.
  if (std::fabs(rate) < kSmallRate) return -(presentValue + futureValue) / t;
  const double y = -(presentValue + futureValue) * rate / t;
  if (y <= -1) Fail("NumberOfPeriods");
  // Solves (1 + rate)^n = 1 + y, so the count may be fractional. The check above keeps the
  // logarithm's argument positive.
  return Div(Ln(1 + y), Ln(1 + rate));
}

double InterestRate(qint32 nPeriods, double payment, double presentValue, double futureValue, qint32 paymentTime) {
  if (nPeriods <= 0) Fail("InterestRate");
  // The payment of the last (or the first) period is folded into the final (present) value.
  double p0 = presentValue, f0 = futureValue + payment;
  if (paymentTime == 1) {
    p0 = presentValue + payment;
    f0 = futureValue;
  }
  double q = payment;
  // Swapping the two ends runs time backwards, which turns the sign of x; the flag is needed again
  // when x is converted to a rate.
  const bool reversed = p0 * payment > 0;
  if (reversed) std::swap(p0, f0);
  // Negating all three amounts leaves the solution alone and makes p0 negative, so that -p0 can
  // serve as a positive divisor below.
  if (p0 > 0) {
    p0 = -p0;
    q = -q;
    f0 = -f0;
  }
  if (p0 == 0 || f0 < 0) Fail("InterestRate");

  // Newton steps on the continuously compounded rate x.
  const double n = nPeriods;
  double x = 0;
  for (int i = 0; i < 15; ++i) {
    const double e1 = std::exp(n * x);
    if (e1 + 1 == e1) {
      double r = -q / p0;
      if (reversed) r = std::exp(-std::log(1 + r)) - 1;
      return r;
    }
    const double e = std::exp(x);
    double g, d;
    // The closed forms in the other branch divide by e - 1, which is 0 at the starting point x =
    // 0.
    if (e - 1 == 0) {
      g = n;
      d = n * (n - 1) / 2;
    } else {
      // g is the sum of e^(j*x) for j from 1 to n - 1, the payments not folded into an end value,
      // and d is its derivative by x.
      g = e * (std::exp((n - 1) * x) - 1) / (e - 1);
      d = (n * e1 - e - g * e) / (e - 1);
    }
    const double v = q * g + f0 * e1;
    // The Newton step is taken on ln(v / -p0), which is 0 at the solution; its derivative is v' /
    // v.
    const double step = std::log(v / -p0) / ((q * d + f0 * n * e1) / v);
    x -= step;
    if (std::fabs(step) < 1E-15 + 1E-12 * std::fabs(x)) {
      // Without the swap x is a discount exponent, so its sign is turned first: x = -0.09531 gives
      // a rate of 0.1.
      if (!reversed) x = -x;
      return std::exp(x) - 1;
    }
  }
  // Reached when 15 steps did not bring the change below the tolerance.
  Fail("InterestRate");
}

double SLNDepreciation(double cost, double salvage, qint32 life) {
  if (life <= 0) Fail("SLNDepreciation");
  return (cost - salvage) / life;
}

double SYDDepreciation(double cost, double salvage, qint32 life, qint32 period) {
  if (period <= 0 || period > life || cost <= salvage) return 0;
  // Weights fall with each period: over a life of 3 they are 3/6, 2/6 and 1/6, so 600 is split
  // into 300, 200 and 100. Computing in double avoids integer overflow for a long life.
  return (cost - salvage) * (2.0 * life - 2.0 * period + 2) / (double(life) * (double(life) + 1));
}

double DoubleDecliningBalance(double cost, double salvage, qint32 life, qint32 period) {
  if (period < 1 || life < period || life < 1 || salvage >= cost) return 0;
  // For such a short life the doubled rate is at least the whole value, so everything goes in the
  // first period.
  if (life <= 2) return period == 1 ? cost - salvage : 0;
  const double value = cost * IntPower(1 - 2.0 / life, period - 1);
  double depreciation = value * 2 / life;
  // Stops at the salvage value. For 1000, salvage 100 and life 5, period 5 starts at 129.6 and
  // would take 51.84, but only 29.6 is left. Once the value is below salvage the difference is
  // negative and 0 is returned.
  if (depreciation > value - salvage) depreciation = value - salvage;
  return depreciation < 0 ? 0 : depreciation;
}

namespace {

void DoubleDecliningBalanceHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(DoubleDecliningBalance(FloatArg(m, 0), FloatArg(m, 1), IntArg(m, 2), IntArg(m, 3))));
}

void FutureValueHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(
      Variant(FutureValue(FloatArg(m, 0), IntArg(m, 1), FloatArg(m, 2), FloatArg(m, 3), IntArg(m, 4))));
}

void InterestPaymentHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(
      InterestPayment(FloatArg(m, 0), IntArg(m, 1), IntArg(m, 2), FloatArg(m, 3), FloatArg(m, 4), IntArg(m, 5))));
}

void InterestRateHandler(void*, TwsVirtualMachine* m) {
  // The number of periods comes first here, unlike in the routines that start with the rate, so
  // the integer is at position 0.
  m->ReturnOutputArg(
      Variant(InterestRate(IntArg(m, 0), FloatArg(m, 1), FloatArg(m, 2), FloatArg(m, 3), IntArg(m, 4))));
}

void NumberOfPeriodsHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(
      Variant(NumberOfPeriods(FloatArg(m, 0), FloatArg(m, 1), FloatArg(m, 2), FloatArg(m, 3), IntArg(m, 4))));
}

void PaymentHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(Payment(FloatArg(m, 0), IntArg(m, 1), FloatArg(m, 2), FloatArg(m, 3), IntArg(m, 4))));
}

void PeriodPaymentHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(
      PeriodPayment(FloatArg(m, 0), IntArg(m, 1), IntArg(m, 2), FloatArg(m, 3), FloatArg(m, 4), IntArg(m, 5))));
}

void PresentValueHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(
      Variant(PresentValue(FloatArg(m, 0), IntArg(m, 1), FloatArg(m, 2), FloatArg(m, 3), IntArg(m, 4))));
}

void SLNDepreciationHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(SLNDepreciation(FloatArg(m, 0), FloatArg(m, 1), IntArg(m, 2))));
}

void SYDDepreciationHandler(void*, TwsVirtualMachine* m) {
  m->ReturnOutputArg(Variant(SYDDepreciation(FloatArg(m, 0), FloatArg(m, 1), IntArg(m, 2), IntArg(m, 3))));
}

// The handlers read by position, so the order of names in each signature must match the indexes
// they use.
const Routine kFinance[] = {
    {"DoubleDecliningBalance", 4, tkVariant, 0, "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer",
     &DoubleDecliningBalanceHandler},
    {"FutureValue", 5, tkVariant, 0,
     "Rate: Extended; NPeriods: Integer; Payment: Extended; PresentValue: Extended; PaymentTime: TPaymentTime",
     &FutureValueHandler},
    {"InterestPayment", 6, tkVariant, 0,
     "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
     "PaymentTime: TPaymentTime",
     &InterestPaymentHandler},
    {"InterestRate", 5, tkVariant, 0,
     "NPeriods: Integer; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     &InterestRateHandler},
    {"NumberOfPeriods", 5, tkVariant, 0,
     "Rate: Extended; Payment: Extended; PresentValue: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     &NumberOfPeriodsHandler},
    {"Payment", 5, tkVariant, 0,
     "Rate: Extended; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     &PaymentHandler},
    {"PeriodPayment", 6, tkVariant, 0,
     "Rate: Extended; Period: Integer; NPeriods: Integer; PresentValue: Extended; FutureValue: Extended; "
     "PaymentTime: TPaymentTime",
     &PeriodPaymentHandler},
    {"PresentValue", 5, tkVariant, 0,
     "Rate: Extended; NPeriods: Integer; Payment: Extended; FutureValue: Extended; PaymentTime: TPaymentTime",
     &PresentValueHandler},
    {"SLNDepreciation", 3, tkVariant, 0, "Cost: Extended; Salvage: Extended; Life: Integer", &SLNDepreciationHandler},
    {"SYDDepreciation", 4, tkVariant, 0, "Cost: Extended; Salvage: Extended; Life: Integer; Period: Integer",
     &SYDDepreciationHandler},
};

}  // namespace

}  // namespace wsmath

// Defines the finance routines on the given class.
void TwsMathLibrary::RegisterFinance(TwsClass* cls) { wsmath::DefineRoutines(cls, this, wsmath::kFinance); }
