// The math library's financial functions: the worked examples, the agreement between the
// functions (payment parts, solving back for rate and periods), the argument checks and the
// depreciation rules.
#include "languages/libraries/math_functions.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/fpenv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace wsmath;

// Tests the loan and depreciation functions against figures worked out by hand, against one
// another, and by the errors they give for bad arguments. Amounts are signed by the direction the
// money flows, so a loan of 100 received goes with negative payments. The consistency tests
// compute a payment first and feed it to the other functions, so a wrong Payment shows up there
// too. The last argument of the loan functions says whether payments fall at the end or the start
// of a period.
constexpr qint32 kEnd = 0;
constexpr qint32 kStart = 1;

// The routine name an EInvalidArgument carries, or "<nothing>".
std::string Failure(const std::function<void()>& f) {
  // Only EInvalidArgument is turned into text; an exception of another type escapes and fails the
  // test. The fixed answer for no exception matches no routine name, so a missing check cannot
  // pass.
  try {
    f();
  } catch (const EInvalidArgument& e) {
    return e.Message().toStdString();
  }
  return "<nothing>";
}

class MathFinance : public ::testing::Test {
protected:
  void SetUp() override { ResetFpEnv(); }
  FpEnvSaver FSaved;
};

TEST_F(MathFinance, WorkedExamples) {
  // At rate 0 there is no growth, only 10 payments of 100.
  EXPECT_DOUBLE_EQ(FutureValue(0, 10, -100, 0, kEnd), 1000);
  // The payment is 100 * 0.1 * 1.21 / 0.21. Of the first one, 10 is interest on 100, and the
  // remaining 47.619 pays off the loan, as the next two checks expect.
  EXPECT_NEAR(Payment(0.1, 2, 100, 0, kEnd), -57.619047619047619, 1E-12);
  EXPECT_NEAR(InterestPayment(0.1, 1, 2, 100, 0, kEnd), -10, 1E-12);
  EXPECT_NEAR(PeriodPayment(0.1, 1, 2, 100, 0, kEnd), -47.619047619047619, 1E-12);
  // Payments at the start of each period earn one period more.
  EXPECT_NEAR(Payment(0.1, 2, 100, 0, kStart), -121 / 2.31, 1E-12);
  // The payments grow for two periods and for one: 121 + 110 = 231.
  EXPECT_NEAR(FutureValue(0.1, 2, -100, 0, kStart), 231, 1E-12);
  EXPECT_NEAR(PresentValue(0.1, 2, -57.619047619047619, 0, kEnd), 100, 1E-9);
  EXPECT_NEAR(PresentValue(0, 4, -25, -100, kEnd), 200, 1E-12);
  // A tiny rate uses the series form of the annuity factor.
  EXPECT_NEAR(FutureValue(1E-5, 12, -100, 0, kEnd), 1200.066, 1E-6);
  // A compound factor beyond 1E16: the perpetuity forms.
  EXPECT_NEAR(PresentValue(1, 60, -10, 0, kEnd), 10, 1E-12);
  // The compound factor is 2^60, about 1.15E18. The payment then covers interest alone, and paying
  // at the start divides it by 1 + rate: 100 / 2 = 50.
  EXPECT_NEAR(Payment(1, 60, 100, 0, kStart), -50, 1E-12);
}

TEST_F(MathFinance, InterestAndPrincipalPartsAddUpToThePaymentInEveryPeriod) {
  const struct {
    double Rate;
    qint32 NPeriods;
    double PresentValue, FutureValue;
    qint32 PaymentTime;
  } loans[] = {{0.1, 2, 100, 0, kEnd}, {0.05, 12, -1000, 200, kEnd}, {0.01, 36, 20000, 0, kStart}};
  for (const auto& l : loans) {
    const double payment = Payment(l.Rate, l.NPeriods, l.PresentValue, l.FutureValue, l.PaymentTime);
    for (qint32 period = 1; period <= l.NPeriods; ++period) {
      const double parts = InterestPayment(l.Rate, period, l.NPeriods, l.PresentValue, l.FutureValue, l.PaymentTime) +
                           PeriodPayment(l.Rate, period, l.NPeriods, l.PresentValue, l.FutureValue, l.PaymentTime);
      // The tolerance scales with the payment, since the loans differ widely in size.
      EXPECT_NEAR(parts, payment, 1E-9 * std::abs(payment)) << l.Rate << " period " << period;
    }
  }
}

TEST_F(MathFinance, RateAndPeriodsSolveBackToTheirLoan) {
  const struct {
    double Rate;
    qint32 NPeriods;
    double PresentValue, FutureValue;
    qint32 PaymentTime;
  } loans[] = {{0.1, 2, 100, 0, kEnd},        {0.05, 12, -1000, 0, kStart}, {0.01, 360, 200000, 0, kEnd},
               {0.08, 10, -500, 10000, kStart}, {0.2, 5, 1000, -200, kEnd}};
  for (const auto& l : loans) {
    // The payment comes from the known rate and length; each check then solves for one of the
    // loan's figures and must find it again.
    const double payment = Payment(l.Rate, l.NPeriods, l.PresentValue, l.FutureValue, l.PaymentTime);
    EXPECT_NEAR(InterestRate(l.NPeriods, payment, l.PresentValue, l.FutureValue, l.PaymentTime), l.Rate, 1E-10)
        << l.Rate << " " << l.NPeriods;
    EXPECT_NEAR(NumberOfPeriods(l.Rate, payment, l.PresentValue, l.FutureValue, l.PaymentTime), l.NPeriods, 1E-8)
        << l.Rate << " " << l.NPeriods;
    EXPECT_NEAR(FutureValue(l.Rate, l.NPeriods, payment, l.PresentValue, l.PaymentTime), l.FutureValue, 1E-6)
        << l.Rate << " " << l.NPeriods;
  }
  // At rate 0 the number of periods is simply 100 / 10.
  EXPECT_NEAR(NumberOfPeriods(0, -10, 100, 0, kEnd), 10, 1E-12);
}

TEST_F(MathFinance, ArgumentChecksFailWithTheRoutinesName) {
  // Periods count from 1 to the length of the loan, so 0 and 3 are both refused for a loan of 2
  // periods. A rate of -1 or below is refused as well.
  const struct {
    const char* Expected;
    std::function<void()> Call;
  } cases[] = {
      {"FutureValue", [] { FutureValue(-1, 10, 1, 1, kEnd); }},
      {"FutureValue", [] { FutureValue(1, 60, 1, 1, kEnd); }},  // compound factor beyond 1E16
      {"PresentValue", [] { PresentValue(-1.5, 10, 1, 1, kEnd); }},
      {"Payment", [] { Payment(-1, 10, 1, 1, kEnd); }},
      {"InterestPayment", [] { InterestPayment(0.1, 0, 2, 100, 0, kEnd); }},
      {"InterestPayment", [] { InterestPayment(0.1, 3, 2, 100, 0, kEnd); }},
      {"PeriodPayment", [] { PeriodPayment(-1, 1, 2, 100, 0, kEnd); }},
      {"NumberOfPeriods", [] { NumberOfPeriods(-1, -10, 100, 0, kEnd); }},
      {"NumberOfPeriods", [] { NumberOfPeriods(0.1, -10, 100, 0, kEnd); }},  // the payment only pays interest
      {"NumberOfPeriods", [] { NumberOfPeriods(0.1, -20, 100, -1000, kEnd); }},  // never reaches that value
      {"InterestRate", [] { InterestRate(0, -10, 100, 0, kEnd); }},
      {"InterestRate", [] { InterestRate(10, 0, 0, 0, kEnd); }},
      {"InterestRate", [] { InterestRate(10, 10, 100, 100, kEnd); }},  // money only comes in
      {"SLNDepreciation", [] { SLNDepreciation(100, 10, 0); }},
  };
  for (const auto& c : cases) EXPECT_EQ(Failure(c.Call), c.Expected);
}

TEST_F(MathFinance, Depreciation) {
  // The loss in value is spread evenly: (100 - 10) / 3.
  EXPECT_DOUBLE_EQ(SLNDepreciation(100, 10, 3), 30);
  // For a life of 5 the Syd weights add up to 15, so period 1 takes 900 * 5 / 15 = 300. Ddb takes
  // 2/5 of the remaining value: 400, then 240. By period 5 the value is 129.6, and only 29.6 may
  // go before it reaches the salvage value of 100. Periods outside the life give 0 and no error.
  const struct {
    double Cost, Salvage;
    qint32 Life, Period;
    double Syd, Ddb;
  } cases[] = {
      {1000, 100, 5, 1, 300, 400},     {1000, 100, 5, 2, 240, 240},  {1000, 100, 5, 5, 60, 29.6},
      {1000, 100, 5, 0, 0, 0},         {1000, 100, 5, 6, 0, 0},      {100, 100, 5, 1, 0, 0},
      {1000, 100, 2, 1, 600, 900},     {1000, 100, 2, 2, 300, 0},    {1000, 100, 1, 1, 900, 900},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(SYDDepreciation(c.Cost, c.Salvage, c.Life, c.Period), c.Syd, 1E-9) << c.Life << "/" << c.Period;
    EXPECT_NEAR(DoubleDecliningBalance(c.Cost, c.Salvage, c.Life, c.Period), c.Ddb, 1E-9) << c.Life << "/" << c.Period;
  }
}

}  // namespace
