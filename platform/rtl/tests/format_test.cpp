/*
 * Checks Format, FormatFloat, FormatCurr and FloatToStrF together with the settings that supply
 * separators, currency layouts and names. Tables pair a format string and its arguments with the
 * exact text expected. Settings come either as a last argument or from a process-wide instance,
 * and tests that change the instance hold a guard that resets it. Format reports bad directives
 * with EConvertError, whereas FormatFloat is expected to give a result for whatever picture it
 * gets.
 */
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Resets the process-wide settings when the scope ends, also if an exception leaves the test.
// Without it a Turkish decimal comma would leak into later tests.
struct SettingsGuard {
  ~SettingsGuard() { ResetFormatSettings(); }
};

QString Q(const char* s) { return QString::fromUtf8(s); }

// Precision means the least number of digits for integers, sign not counted, so -12 with %.5d is
// -00012, but the greatest number of characters for strings. Unsigned and hex output follow the
// argument's own width: -1 gives eight F digits as int and sixteen as qint64. An index also moves
// the position for what follows, so in "%1:s %0:s %s" the last directive takes argument 1. A star
// reads its number from the arguments, and a negative width aligns left.
TEST(Format, IntegerStringAndPointerDirectives) {
  const int ptrTarget = 0;
  const struct {
    const char* fmt;
    QList<TVarRec> args;
    const char* out;
  } cases[] = {
      {"%d items", {3}, "3 items"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.5d", {-12}, "-00012"},
      {"%3d", {12345}, "12345"},
      {"%d", {qint64(-9223372036854775807LL - 1)}, "-9223372036854775808"},
      {"%u", {-1}, "4294967295"},
      {"%u", {qint64(-1)}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%X", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
      {"[%s]", {Q("abc")}, "[abc]"},
      {"[%.2s]", {Q("abc")}, "[ab]"},
      {"[%5s]", {Q("abc")}, "[  abc]"},
      {"[%-5s]", {Q("abc")}, "[abc  ]"},
      {"%s%s", {QChar(u'x'), "yz"}, "xyz"},
      {"%1:s %0:s %s", {Q("a"), Q("b")}, "b a b"},
      {"%*d|", {5, 42}, "   42|"},
      {"%-*d|", {4, 7}, "7   |"},
      {"%*d|", {-4, 7}, "7   |"},
      {"%*.*f", {8, 2, 3.14159}, "    3.14"},
      {"100%%", {}, "100%"},
      {"%p", {static_cast<const void*>(nullptr)}, "0000000000000000"},
      {"no directives", {1, 2}, "no directives"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(Q(c.fmt), c.args), Q(c.out)) << c.fmt;
  EXPECT_EQ(Format(QStringLiteral("%p"), {static_cast<const void*>(&ptrTarget)}).size(), 16);
}

// Halves are rounded away from zero on the decimal digits, so 2.5 gives 3 and -2.0005 gives
// -2.001. A result that rounds to zero loses its minus sign. For %e the precision counts
// significant digits, not decimals, which is why %.3e shows 1.23. Currency arguments are whole
// ten-thousandths, so 12345 stands for 1.2345. A value as large as 1e20 leaves the fixed form for
// the exponent form.
TEST(Format, FloatDirectives) {
  const struct {
    const char* fmt;
    QList<TVarRec> args;
    const char* out;
  } cases[] = {
      {"%f", {3.14159}, "3.14"},
      {"%.3f", {-2.0005}, "-2.001"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.0f", {-0.4}, "0"},
      {"%.2f", {-0.001}, "0.00"},
      {"%8.2f|", {-1.5}, "   -1.50|"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123456}, "-1.23E-004"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%g", {1234.5}, "1234.5"},
      {"%g", {1.5e20}, "1.5E020"},
      {"%g", {0.00001}, "1E-005"},
      {"%.3g", {1234.5}, "1.23E003"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {-1234.5}, "-1,235"},
      {"%n", {999.999}, "1,000.00"},
      {"%m", {1234.5}, "$1,234.50"},
      {"%m", {-1234.5}, "($1,234.50)"},
      {"%m", {TVarRec::Currency(12345)}, "$1.23"},
      {"%.4f", {TVarRec::Currency(-12345)}, "-1.2345"},
      {"%f", {std::nan("")}, "NAN"},
      {"%f", {-HUGE_VAL}, "-INF"},
      {"%f", {1e20}, "1E20"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(Q(c.fmt), c.args), Q(c.out)) << c.fmt;
}

TEST(Format, CurrencyLayoutsFollowTheSettings) {
  TFormatSettings tr = TFormatSettings::Turkish();
  EXPECT_EQ(Format(QStringLiteral("%m"), {1234.5}, tr), QStringLiteral("1.234,50 TL"));
  EXPECT_EQ(Format(QStringLiteral("%m"), {-1234.5}, tr), QStringLiteral("-1.234,50 TL"));
  // These settings are passed to each call and do not touch the process-wide instance, so no guard
  // is needed.
  TFormatSettings s;
  s.CurrencyString = QStringLiteral("EUR");
  const struct {
    int neg;
    const char* out;
  } layouts[] = {{0, "(EUR1.00)"}, {1, "-EUR1.00"}, {2, "EUR-1.00"}, {3, "EUR1.00-"},
                 {4, "(1.00EUR)"}, {5, "-1.00EUR"}, {6, "1.00-EUR"}, {7, "1.00EUR-"},
                 {8, "-1.00 EUR"}, {9, "-EUR 1.00"}, {10, "1.00 EUR-"}, {11, "EUR 1.00-"},
                 {12, "EUR -1.00"}, {13, "1.00- EUR"}, {14, "(EUR 1.00)"}, {15, "(1.00 EUR)"}};
  // NegCurrFormat picks one of sixteen layouts that differ in the place of the sign or brackets,
  // the side of the symbol and the space. The numbers are an index into this fixed order, as are
  // the four of CurrencyFormat below.
  for (const auto& l : layouts) {
    s.NegCurrFormat = quint8(l.neg);
    EXPECT_EQ(Format(QStringLiteral("%m"), {-1.0}, s), Q(l.out)) << l.neg;
  }
  for (int f = 0; f < 4; ++f) {
    s.CurrencyFormat = quint8(f);
    const char* expected[] = {"EUR1.00", "1.00EUR", "EUR 1.00", "1.00 EUR"};
    EXPECT_EQ(Format(QStringLiteral("%m"), {1.0}, s), Q(expected[f]));
  }
}

TEST(Format, BadDirectivesAndArgumentsRaise) {
  const QString incompatible = QStringLiteral("Format '%1' invalid or incompatible with argument");
  const struct {
    const char* fmt;
    QList<TVarRec> args;
    // Tells which of two messages is due: true when the arguments run out, false when the
    // directive is malformed or the argument has the wrong type. With "%*d" and a single 5, the
    // star uses up the 5 and nothing is left for the value. Types are not converted, so an integer
    // is refused by %f and a double by %d.
    bool missing;
  } cases[] = {
      {"%d", {}, true},
      {"%s %s", {Q("a")}, true},
      {"%5:d", {1}, true},
      {"%*d", {5}, true},
      {"%d", {Q("x")}, false},
      {"%s", {1}, false},
      {"%s", {true}, false},
      {"%f", {1}, false},
      {"%d", {1.5}, false},
      {"%x", {2.0}, false},
      {"%p", {1}, false},
      {"%d", {TVarRec(static_cast<const Variant*>(nullptr))}, false},
      {"%", {1}, false},
      {"%5", {1}, false},
      {"%y", {1}, false},
      {"%2000000d", {1}, false},
      {"%*d", {Q("w"), 1}, false},
      {"%*d", {2000000, 1}, false},
  };
  for (const auto& c : cases) {
    try {
      Format(Q(c.fmt), c.args);
      ADD_FAILURE() << c.fmt;
    } catch (const EConvertError& e) {
      const QString expected = c.missing ? QStringLiteral("No argument for format '%1'").arg(Q(c.fmt))
                                         : incompatible.arg(Q(c.fmt));
      EXPECT_EQ(e.Message(), expected) << c.fmt;
    }
  }
}

// Rounding comes before the section is chosen: 0.001 rounds to 0.00 and takes the third section,
// and -0.001 without a third section takes the first, so no brackets appear. An empty second
// section falls back to the first with a minus. 1.005 gives 1.01 although its binary value lies
// slightly below, because the decimal digits are rounded. Surplus integer digits go in front of
// the first placeholder, so 12345 in "0-00" becomes 123-45.
TEST(FormatFloat, Pictures) {
  const struct {
    const char* fmt;
    double v;
    const char* out;
  } cases[] = {
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 0, "0.00"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1,000"},
      {"#,##0", -1000000, "-1,000,000"},
      {"#,##0", 999.5, "1,000"},
      {"0.00", 1.005, "1.01"},
      {"0.00", 2.675, "2.68"},
      {"0.00", -0.004, "0.00"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.4, "0"},
      {"0", -0.4, "0"},
      {"000", 5, "005"},
      {"#0#", 5, "05"},
      {"#.##", 0.5, ".5"},
      {"#.##", 1, "1"},
      {"0.##", 2.999, "3"},
      {"0.0#", 2.5, "2.5"},
      {"0.0#", 2.555, "2.56"},
      {".00", 12.5, "12.50"},
      {"0-00", 12345, "123-45"},
      {"\"$\"#,##0.00", 1234.5, "$1,234.50"},
      {"0.0 'kg'", 2, "2.0 kg"},
      {"'#'0", 7, "#7"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00)", 5, "5.00"},
      {"0.00;(0.00);\"zero\"", 0, "zero"},
      {"0.00;(0.00);\"zero\"", 0.001, "zero"},
      {"0.00;(0.00);\"zero\"", -0.001, "zero"},
      {"0.00;(0.00)", -0.001, "0.00"},
      {"#,##0.00;;zero", -3, "-3.00"},
      {"#,##0.00;;zero", 0, "zero"},
      {"'a;b' 0", 1, "a;b 1"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.00E-00", 1234.5, "1.23E03"},
      {"0.00E-00", 0.00012345, "1.23E-04"},
      {"0.0e+0", -12, "-1.2e+1"},
      {"0.00E+00", 0, "0.00E+00"},
      {"#.##E+0", 0, "0E+0"},
      {"00.0E+0 'x'", 1234.5, "12.3E+2 x"},
      {"", 1.5, "1.5"},
      {"0.00", 1e20, "1E20"},
      {"0.00", -1e20, "-1E20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(Q(c.fmt), c.v), Q(c.out)) << c.fmt << " " << c.v;
  EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::nan("")), QStringLiteral("NAN"));
  EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -HUGE_VAL), QStringLiteral("-INF"));
}

TEST(FormatFloat, SettingsAndCurrency) {
  SettingsGuard guard;
  SetFormatSettings(TFormatSettings::Turkish());
  EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1.234,50"));
  // FormatCurr takes ten-thousandths as an integer: -12345678 is -1234.5678. The largest qint64
  // below must show all 19 digits, more than a double could carry.
  EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.0000"), -12345678), QStringLiteral("-1.234,5678"));
  ResetFormatSettings();
  EXPECT_EQ(FormatCurr(QStringLiteral("0.00"), 15000), QStringLiteral("1.50"));
  EXPECT_EQ(FormatCurr(QStringLiteral("0.00"), 125), QStringLiteral("0.01"));
  EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.####"), std::numeric_limits<qint64>::max()),
            QStringLiteral("922,337,203,685,477.5807"));
}

// The first number is the count of significant digits. The second is the count of decimals, or of
// exponent digits for ffExponent. Significant digits are cut first, so 1.23456789 with 4 and 6
// becomes 1.235 and is then filled up to 1.235000. If the integer part needs more digits than
// allowed, as 123456.7 does with 4, the fixed form gives way to the exponent form.
TEST(FloatToStrF, Formats) {
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), QStringLiteral("1234.57"));
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 2), QStringLiteral("1,234.57"));
  EXPECT_EQ(FloatToStrF(1234.5678, ffExponent, 4, 2), QStringLiteral("1.235E+03"));
  EXPECT_EQ(FloatToStrF(1234.5, ffGeneral, 3, 0), QStringLiteral("1.23E3"));
  EXPECT_EQ(FloatToStrF(123456.7, ffFixed, 4, 2), QStringLiteral("1.235E5"));
  EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 2), QStringLiteral("($5.00)"));
  EXPECT_EQ(FloatToStrF(1.23456789, ffFixed, 4, 6), QStringLiteral("1.235000"));
}

}  // namespace

namespace {

// Random pictures and format strings from the characters that matter: never a crash, and
// Format fails only with its own conversion error.
TEST(Format, GarbageInputNeverCrashes) {
  const QString alphabet = QStringLiteral("%0#.,;:-*Ee+dsfgnmxup'\"123 9");
  quint32 seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped before the
    // remainder is taken.
    return seed >> 8;
  };
  const QList<TVarRec> args = {1, 2.5, QStringLiteral("s"), qint64(-3), TVarRec::Currency(7)};
  const double values[] = {0.0, -0.0, 1.5, -1234567.891, 1e300, -1e-300, std::nan(""), HUGE_VAL};
  for (int round = 0; round < 4000; ++round) {
    QString fmt;
    const int len = int(next() % 12);
    for (int i = 0; i < len; ++i) fmt += alphabet[next() % alphabet.size()];
    try {
      Format(fmt, args);
    } catch (const EConvertError&) {
    }
    // These calls stand outside the try block, so an exception from any picture or value fails the
    // test. The smallest qint64 is included because it has no positive counterpart in its type.
    for (double v : values) (void)FormatFloat(fmt, v);
    (void)FormatCurr(fmt, std::numeric_limits<qint64>::min());
  }
}

}  // namespace

namespace {

TEST(FormatSettings, PresetsAndProcessWideInstance) {
  {
    // The inner block ends the guard's life before the checks that follow, which therefore see the
    // settings after the reset.
    SettingsGuard guard;
    SetFormatSettings(TFormatSettings::Turkish());
    EXPECT_EQ(FormatSettings().DecimalSeparator, QChar(u','));
    // Month names count from zero, so index 1 is February. Day names below start with Sunday at
    // index 0.
    EXPECT_EQ(FormatSettings().LongMonthNames.value(1), QString::fromUtf8("Şubat"));
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, QChar(u'.'));  // reset to English
  EXPECT_EQ(FormatSettings().ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(FormatSettings().LongTimeFormat, QStringLiteral("hh:nn:ss"));
  EXPECT_EQ(FormatSettings().ShortTimeFormat, QStringLiteral("hh:nn"));
  const TFormatSettings de = TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(de.DecimalSeparator, QChar(u','));
  EXPECT_EQ(de.ThousandSeparator, QChar(u'.'));
  EXPECT_EQ(de.LongMonthNames.value(2), QString::fromUtf8("März"));
  EXPECT_EQ(de.LongDayNames.value(0), QStringLiteral("Sonntag"));
  EXPECT_EQ(de.ShortDateFormat, QStringLiteral("dd.mm.yyyy"));
  EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, de), QStringLiteral("1.234,50"));
  EXPECT_EQ(TFormatSettings::Invariant().DecimalSeparator, QChar(u'.'));
}

}  // namespace
