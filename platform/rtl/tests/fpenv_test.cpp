/*
 * Checks a floating point environment kept in software: rounding mode, precision, exception mask
 * and sticky flags. Setters change the calling thread's state and return the old value, and the Fp
 * functions obey that state while the processor's own rounding mode stays untouched. Tests change
 * this state freely, so each one holds a guard that resets it.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fpenv.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <thread>

namespace {

struct EnvGuard {
  ~EnvGuard() { ResetFpEnv(); }
};

// Only rmNearest sends halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The negative
// values tell rmDown from rmTruncate: -2.1 goes to -3 in the first and to -2 in the second.
TEST(FpEnv, RoundByModeTable) {
  EnvGuard guard;
  const double values[] = {2.5, 3.5, -2.5, 2.1, -2.1, 2.9, -0.5};
  const struct {
    TRoundingMode mode;
    double expected[7];
  } table[] = {
      {TRoundingMode::rmNearest, {2, 4, -2, 2, -2, 3, -0.0}},
      {TRoundingMode::rmDown, {2, 3, -3, 2, -3, 2, -1}},
      {TRoundingMode::rmUp, {3, 4, -2, 3, -2, 3, -0.0}},
      {TRoundingMode::rmTruncate, {2, 3, -2, 2, -2, 2, -0.0}},
  };
  for (const auto& row : table) {
    SetRoundMode(row.mode);
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(FpRoundByMode(values[i]), row.expected[i]) << int(row.mode) << " " << values[i];
  }
  EXPECT_TRUE(std::isnan(FpRoundByMode(std::nan(""))));
  EXPECT_TRUE(std::isinf(FpRoundByMode(HUGE_VAL)));
}

TEST(FpEnv, SettersReturnThePreviousValue) {
  EnvGuard guard;
  EXPECT_EQ(SetRoundMode(TRoundingMode::rmUp), TRoundingMode::rmNearest);
  EXPECT_EQ(SetRoundMode(TRoundingMode::rmDown), TRoundingMode::rmUp);
  EXPECT_EQ(SetPrecisionMode(TFPUPrecisionMode::pmSingle), TFPUPrecisionMode::pmExtended);
  EXPECT_EQ(SetExceptionMask(kAllFpExceptions), kDefaultFpExceptionMask);
  EXPECT_EQ(SetExceptionMask(0xFF), kAllFpExceptions);
  EXPECT_EQ(GetExceptionMask(), kAllFpExceptions);  // bits above the six are dropped
  EXPECT_EQ(SetFpuRoundMode(TRoundingMode::rmTruncate), TRoundingMode::rmNearest);
  EXPECT_EQ(GetRoundMode(), TRoundingMode::rmDown);  // the saved x87 field is separate
  // 7 masked with 3 is 3, which is rmTruncate.
  EXPECT_EQ(SetRoundMode(TRoundingMode(7)), TRoundingMode::rmDown);
  EXPECT_EQ(GetRoundMode(), TRoundingMode::rmTruncate);  // out-of-range modes are masked to 0..3
}

TEST(FpEnv, SignalRaisesOrRecordsByTheMask) {
  EnvGuard guard;
  const struct {
    TFPUException ex;
    const char* message;
  } unmasked[] = {{exInvalidOp, "Invalid floating point operation"},
                  {exZeroDivide, "Floating point division by zero"},
                  {exOverflow, "Floating point overflow"}};
  for (const auto& u : unmasked) {
    ClearExceptionFlags();
    try {
      FpSignal(u.ex, 0);
      ADD_FAILURE() << u.message;
    } catch (const EMathError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(u.message));
    }
    EXPECT_EQ(GetExceptionFlags(), u.ex);  // the sticky flag is set even when it raises
  }
  EXPECT_THROW(FpSignal(exZeroDivide, 0), EZeroDivide);
  // Flags add up until they are cleared. The check after the next few calls expects underflow,
  // zero divide and invalid operation together, one from each call since this point.
  ClearExceptionFlags();
  EXPECT_EQ(FpSignal(exUnderflow, 0.0), 0.0);  // masked by default
  EXPECT_EQ(GetExceptionFlags(), exUnderflow);
  SetExceptionMask(kAllFpExceptions);
  EXPECT_TRUE(std::isinf(FpSignal(exZeroDivide, HUGE_VAL)));
  EXPECT_TRUE(std::isnan(FpCheck(std::nan(""))));
  EXPECT_EQ(GetExceptionFlags(), exUnderflow | exZeroDivide | exInvalidOp);
  // An empty mask lets every exception raise, underflow included. FpCheck then reports infinity as
  // overflow unless its second argument is false.
  SetExceptionMask(0);
  EXPECT_THROW(FpCheck(HUGE_VAL), EOverflow);
  EXPECT_NO_THROW(FpCheck(HUGE_VAL, false));
  EXPECT_THROW(FpSignal(exUnderflow, 0), EUnderflow);
}

TEST(FpEnv, SaverRestoresEvenWhenUnwinding) {
  EnvGuard guard;
  SetRoundMode(TRoundingMode::rmDown);
  const TFpEnv before = GetFpEnv();
  try {
    TFpEnv script;
    script.RoundMode = TRoundingMode::rmUp;
    script.ExceptionMask = kAllFpExceptions;
    FpEnvSaver saver(script);
    EXPECT_EQ(GetRoundMode(), TRoundingMode::rmUp);
    EXPECT_EQ(saver.Saved(), before);
    SetPrecisionMode(TFPUPrecisionMode::pmSingle);
    // Overflow is masked by the script environment, so this call returns and the EAbort below is
    // what unwinds the saver.
    FpSignal(exOverflow, 0);
    throw EAbort(QString());
  } catch (const EAbort&) {
  }
  EXPECT_EQ(GetFpEnv(), before);
}

TEST(FpEnv, PerThreadAndNeverTheProcessor) {
  EnvGuard guard;
  const int hostMode = std::fegetround();
  SetRoundMode(TRoundingMode::rmUp);
  SetExceptionMask(0);
  EXPECT_EQ(std::fegetround(), hostMode);
  EXPECT_EQ(std::nearbyint(2.5), 2.0);  // the host still rounds to even
  // Starts with a value the new thread must not report, so the test also fails if the thread
  // leaves it unset. A new thread begins with the defaults and does not inherit rmUp from its
  // creator.
  TRoundingMode seen = TRoundingMode::rmUp;
  double rounded = 0;
  std::thread t([&] {
    seen = GetRoundMode();
    rounded = FpRoundByMode(2.5);
  });
  t.join();
  EXPECT_EQ(seen, TRoundingMode::rmNearest);
  EXPECT_EQ(rounded, 2.0);
  // The other thread's work has not changed this one, which still rounds up.
  EXPECT_EQ(FpRoundByMode(2.1), 3.0);
}

TEST(FpEnv, PrecisionModeRoundsThroughSingle) {
  EnvGuard guard;
  EXPECT_EQ(FpApplyPrecision(0.1), 0.1);
  SetPrecisionMode(TFPUPrecisionMode::pmSingle);
  EXPECT_EQ(FpApplyPrecision(0.1), double(0.1f));
}

}  // namespace
