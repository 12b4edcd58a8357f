/*
 * Checks conversions between numbers and text for floats, integers, hex and currency, and the
 * rounding functions beneath them. Tables give a text, whether it is accepted and the value
 * expected; the Try forms return false on bad text, while StrToFloat, StrToInt and StrToInt64
 * throw EConvertError. Rounding a double to an integer sends halves to even, but rounding decimal
 * digits sends them away from zero. Float text follows the decimal separator of the process-wide
 * settings.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Puts the process-wide settings back at the end of the scope, so the comma set by one test does
// not break the parsing in another.
struct SettingsGuard {
  ~SettingsGuard() { ResetFormatSettings(); }
};

// Fifteen significant digits are kept, so 0.1 + 0.2 prints as 0.3 without its binary tail. The
// table marks where the exponent form begins: 1E15 at the top, while fifteen nines stay plain, and
// 1E-5 at the bottom, while 0.0001 stays plain. Negative zero prints without a sign.
TEST(NumConv, FloatToStrGeneralForm) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.5, "-1.5"},
      {0.1 + 0.2, "0.3"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-0.000015, "-1.5E-5"},
      {1e15, "1E15"},
      {999999999999999.0, "999999999999999"},
      {1.5e20, "1.5E20"},
      {123456.789, "123456.789"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {100.0, "100"},
      {1e-300, "1E-300"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST(NumConv, FloatToStrFollowsTheDecimalSeparator) {
  SettingsGuard guard;
  SetFormatSettings(TFormatSettings::Turkish());
  EXPECT_EQ(FloatToStr(-1.25), QStringLiteral("-1,25"));
  EXPECT_EQ(FloatToStr(1.5e20), QStringLiteral("1,5E20"));
  EXPECT_EQ(FloatToStr(1.25, TFormatSettings::English()), QStringLiteral("1.25"));
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("1,25"), v));
  EXPECT_EQ(v, 1.25);
  // The dot is Turkish's thousand separator, and it is refused here, not skipped or read as a
  // decimal point.
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("1.25"), v));
}

TEST(NumConv, StrToFloatReadsAndRejects) {
  const struct {
    const char* text;
    bool ok;
    double v;
  } cases[] = {
      {"1.5", true, 1.5},        {"  -2.25  ", true, -2.25}, {"+3", true, 3},
      {"1e3", true, 1000},       {"1.5E-2", true, 0.015},    {".5", true, 0.5},
      {"5.", true, 5},           {"0.1", true, 0.1},         {"", false, 0},
      {"   ", false, 0},         {"abc", false, 0},          {"1.2.3", false, 0},
      {"1e", false, 0},          {"1,5", false, 0},          {"--1", false, 0},
      {"1e400", false, 0},       {"12abc", false, 0},        {"1 000", false, 0},
  };
  for (const auto& c : cases) {
    // -99 is no expected result in the table, so it shows whether a refused text has touched the
    // output.
    double v = -99;
    EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.text), v), c.ok) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(v, c.v) << c.text;
    else EXPECT_EQ(v, -99) << "value left unchanged: " << c.text;
  }
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("-INF"), v));
  EXPECT_TRUE(std::isinf(v) && v < 0);
  EXPECT_TRUE(TryStrToFloat(FloatToStr(std::nan("")), v));
  EXPECT_TRUE(std::isnan(v));
  try {
    StrToFloat(QStringLiteral("x1"));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x1' is not a valid floating point value"));
  }
}

TEST(NumConv, FloatToStrRoundTripsFifteenDigits) {
  for (double v : {3.14159265358979, -2.5e-7, 123456789012345.0, 1e100, 0.000123}) {
    double back = 0;
    ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back));
    // The texts are compared, not the doubles: fifteen digits do not identify every double, but a
    // second pass must print the same text.
    EXPECT_EQ(FloatToStr(back), FloatToStr(v));
  }
}

// Leading spaces are accepted, but trailing ones and tabs are not, unlike the float reader, which
// takes spaces on both sides. Hex is read as a bit pattern of up to 32 bits, so $FFFFFFFF is -1.
// Leading zeros do not count towards that limit: nine digits pass in $000000001 but not in
// $100000000.
TEST(NumConv, StrToIntDecimalAndHex) {
  const struct {
    const char* text;
    bool ok;
    int v;
  } cases[] = {
      {"12", true, 12},
      {" 12", true, 12},
      {"12 ", false, 0},
      {"-2147483648", true, INT_MIN},
      {"2147483647", true, INT_MAX},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$FF", true, 255},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"x1f", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$000000001", true, 1},
      {"$100000000", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"1a", false, 0},
      {"$G", false, 0},
      {"007", true, 7},
      {"\t1", false, 0},
  };
  for (const auto& c : cases) {
    int v = -99;
    EXPECT_EQ(TryStrToInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.v) << c.text;
    }
  }
  EXPECT_EQ(StrToIntDef(QStringLiteral("y"), 7), 7);
  try {
    StrToInt(QStringLiteral("12 "));
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'12 ' is not a valid integer value"));
  }
}

TEST(NumConv, StrToInt64Range) {
  qint64 v = 0;
  EXPECT_TRUE(TryStrToInt64(QStringLiteral("-9223372036854775808"), v));
  EXPECT_EQ(v, std::numeric_limits<qint64>::min());
  EXPECT_TRUE(TryStrToInt64(QStringLiteral("9223372036854775807"), v));
  EXPECT_EQ(v, std::numeric_limits<qint64>::max());
  EXPECT_FALSE(TryStrToInt64(QStringLiteral("9223372036854775808"), v));
  EXPECT_TRUE(TryStrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF"), v));
  EXPECT_EQ(v, -1);
  // The same eight digits that give -1 for a 32-bit integer fit into 64 bits here and stay
  // positive.
  EXPECT_TRUE(TryStrToInt64(QStringLiteral("$FFFFFFFF"), v));
  EXPECT_EQ(v, 4294967295LL);
  EXPECT_FALSE(TryStrToInt64(QStringLiteral("$1FFFFFFFFFFFFFFFF"), v));
  EXPECT_THROW(StrToInt64(QStringLiteral("1.0")), EConvertError);
}

TEST(NumConv, IntToStrAndHex) {
  EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
  EXPECT_EQ(IntToStr(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"));
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
  // The second argument is only a minimum. A negative number shows all digits of its type, eight
  // for int and sixteen for qint64.
  EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(IntToHex(0x1234, 2), QStringLiteral("1234"));
  EXPECT_EQ(IntToHex(quint64(0xABCDEF0123456789ull), 0), QStringLiteral("ABCDEF0123456789"));
  EXPECT_EQ(IntToHex(qint64(-1), 1), QStringLiteral("FFFFFFFFFFFFFFFF"));
  EXPECT_EQ(IntToHex(0, -5), QStringLiteral("0"));
}

TEST(NumConv, CurrencyTextBothWays) {
  EXPECT_EQ(CurrToStr(0), QStringLiteral("0"));
  EXPECT_EQ(CurrToStr(12345), QStringLiteral("1.2345"));
  EXPECT_EQ(CurrToStr(-15000), QStringLiteral("-1.5"));
  // The sign must be written separately, since the integer part is zero and carries none.
  EXPECT_EQ(CurrToStr(-5), QStringLiteral("-0.0005"));
  EXPECT_EQ(CurrToStr(std::numeric_limits<qint64>::min()), QStringLiteral("-922337203685477.5808"));
  // Currency is stored as ten-thousandths in a qint64, so the last accepted value on each side is
  // the limit of that type. One unit more on the positive side is refused, whereas a tiny number
  // such as 1e-100000 is accepted as zero.
  const struct {
    const char* text;
    bool ok;
    qint64 units;
  } cases[] = {
      {"1.2345", true, 12345},
      {"-1.5", true, -15000},
      {"0.00005", true, 0},   // half to even: 0.5 unit goes to 0
      {"0.00015", true, 2},   // 1.5 units go to 2
      {"0.000151", true, 2},
      {"1e2", true, 1000000},
      {"922337203685477.5807", true, std::numeric_limits<qint64>::max()},
      {"-922337203685477.5808", true, std::numeric_limits<qint64>::min()},
      {"922337203685477.5808", false, 0},
      {"1e30", false, 0},
      {"1e-100000", true, 0},
      {"abc", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    qint64 u = -99;
    EXPECT_EQ(TryStrToCurr(QString::fromLatin1(c.text), u), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(u, c.units) << c.text;
    }
  }
}

TEST(NumConv, RoundHalfEvenAndItsLimits) {
  // 1e15 + 0.5 is held exactly by a double, so it is a true tie and goes to the even integer.
  const struct {
    double v;
    qint64 r;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
               {-3.5, -4}, {-1.51, -2}, {1e15 + 0.5, 1000000000000000}, {-9223372036854775808.0,
               std::numeric_limits<qint64>::min()}};
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
    EXPECT_EQ(RoundHalfEvenValue(c.v), double(c.r)) << c.v;
  }
  // Beyond the integer range the float form still rounds, and passes non-finite values on.
  EXPECT_EQ(RoundHalfEvenValue(1e300), 1e300);
  // This is 2^52 + 1, where doubles are one apart. Adding a half and rounding down would give
  // 4503599627370498, so a value without a fraction must pass through as it is.
  EXPECT_EQ(RoundHalfEvenValue(4503599627370497.0), 4503599627370497.0);  // odd, already integral
  EXPECT_TRUE(std::isnan(RoundHalfEvenValue(std::nan(""))));
  EXPECT_EQ(RoundHalfEvenValue(-std::numeric_limits<double>::infinity()),
            -std::numeric_limits<double>::infinity());
  // 9223372036854775808.0 is 2^63, the first double past the qint64 range. Converting it with a
  // plain cast would be undefined, so the function has to test the range first.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 9223372036854775808.0,
                     -1e19}) {
    try {
      RoundHalfEven(bad);
      FAIL() << bad;
    } catch (const EInvalidOp& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid floating point operation"));
    }
  }
  // Truncation drops the fraction towards zero, so -1.9 gives -1 and not -2.
  EXPECT_EQ(TruncToInt64(-1.9), -1);
  EXPECT_THROW(TruncToInt64(std::nan("")), EInvalidOp);
}

TEST(NumConv, DecimalDigitsRoundHalfAwayFromZero) {
  // A decimal is read as 0.Digits times ten to the Exponent: "101" with exponent 1 is 1.01.
  // Trailing zeros are removed, and a carry can raise the exponent, as when 9.995 becomes "1" with
  // exponent 2. A negative place rounds left of the point, so 1234 at -2 is "12" with exponent 4,
  // or 1200.
  TFloatDecimal d = FloatToDecimal(1.005, 15);  // 1.00500000000000 at 15 digits
  RoundDecimalTo(d, 2);
  EXPECT_EQ(d.Digits, QByteArray("101"));
  EXPECT_EQ(d.Exponent, 1);
  d = FloatToDecimal(9.995, 15);
  RoundDecimalTo(d, 2);
  EXPECT_EQ(d.Digits, QByteArray("1"));
  EXPECT_EQ(d.Exponent, 2);  // 10.00
  d = FloatToDecimal(0.004, 15);
  RoundDecimalTo(d, 2);
  EXPECT_TRUE(d.IsZero());
  d = FloatToDecimal(0.5, 15);
  RoundDecimalTo(d, 0);
  EXPECT_EQ(d.Digits, QByteArray("1"));
  EXPECT_EQ(d.Exponent, 1);
  d = FloatToDecimal(1234.0, 15);
  RoundDecimalTo(d, -2);
  EXPECT_EQ(d.Digits, QByteArray("12"));
  EXPECT_EQ(d.Exponent, 4);
}

}  // namespace

namespace {

TEST(NumConv, GarbageInputNeverCrashes) {
  // The letters favour near misses: hex prefixes, exponents, signs and the pieces of INF and NAN.
  const QString alphabet = QStringLiteral("0123456789$xXabcdefABCDEF+-.,eE INFNA");
  quint32 seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    QString s;
    const int len = int(next() % 24);
    for (int i = 0; i < len; ++i) s += alphabet[next() % alphabet.size()];
    int i32 = 0;
    qint64 i64 = 0, units = 0;
    double d = 0;
    (void)TryStrToInt(s, i32);
    (void)TryStrToInt64(s, i64);
    (void)TryStrToCurr(s, units);
    // The value is printed only when the text was accepted, so FloatToStr also sees infinities and
    // NaN if the noise spells them.
    if (TryStrToFloat(s, d)) (void)FloatToStr(d);
  }
}

}  // namespace
