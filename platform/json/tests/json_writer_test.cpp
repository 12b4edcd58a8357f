/*
 * Tests the JSON writer by comparing its exact text with literals in the Escaped, Raw and Pretty
 * styles. Values are either built in code (strings, arrays, an object) or parsed from a byte
 * literal, then passed to WriteJson, WriteJsonUtf8 or FormatJsonFloat. Several tests feed the
 * output back through ParseJson to show that it is still valid JSON. The tests are independent of
 * one another, and the one that changes the process locale puts it back before it checks anything.
 */
#include "platform/json/json_number.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Reads up to the terminating zero, so a text that contains U+0000 can't come from one literal and
// is joined from QChar pieces instead.
QString Str(const char16_t* s) { return QString::fromUtf16(s); }

TEST(JsonWriterTest, StringEscapingPerStyle) {
  struct Case {
    QString text;
    const char* escaped;
    QString raw;  // Raw and Pretty write strings alike
  } cases[] = {
      {Str(u"plain"), R"("plain")", Str(u"\"plain\"")},
      {Str(u"\" \\ /"), R"("\" \\ /")", Str(u"\"\\\" \\\\ /\"")},  // no "\/"
      {Str(u"\b\t\n\f\r"), R"("\b\t\n\f\r")", Str(u"\"\\b\\t\\n\\f\\r\"")},
      {QString(QChar(0)) + QChar(1) + QChar(0x1F) + QChar(0x0B), R"("\u0000\u0001\u001F\u000B")",
       Str(u"\"\\u0000\\u0001\\u001F\\u000B\"")},
      {Str(u"\x7F"), "\"\x7F\"", Str(u"\"\x7F\"")},  // DEL is neither control nor > 0x7F
      {Str(u"\u00e7\u011f\u00fc"), R"("\u00E7\u011F\u00FC")", Str(u"\"\u00e7\u011f\u00fc\"")},
      {Str(u"\u20ac\uFFFF"), R"("\u20AC\uFFFF")", Str(u"\"\u20ac\uFFFF\"")},
      {Str(u"\U0001F600"), R"("\uD83D\uDE00")", Str(u"\"\U0001F600\"")},  // UTF-16 units
      // Lone surrogates have no UTF-8 form: escaped in every style.
      {QString(QChar(char16_t(0xD83D))) + "x", R"("\uD83Dx")", Str(u"\"\\uD83Dx\"")},
      {QString(QChar(char16_t(0xDE00))), R"("\uDE00")", Str(u"\"\\uDE00\"")},
      {QString(QChar(char16_t(0xDE00))) + QChar(char16_t(0xD83D)), R"("\uDE00\uD83D")",
       Str(u"\"\\uDE00\\uD83D\"")},
      {QString(QChar(char16_t(0xD83D))) + QChar(char16_t(0xD83D)) + QChar(char16_t(0xDE00)),
       R"("\uD83D\uD83D\uDE00")", QString("\"\\uD83D") + Str(u"\U0001F600") + "\""},
  };
  // The escaped form is streamed as the failure message, since the row number alone would not tell
  // which text failed.
  for (const auto& c : cases) {
    JsonString s(c.text);
    EXPECT_EQ(WriteJson(s, JsonStyle::Escaped), QString::fromLatin1(c.escaped)) << c.escaped;
    EXPECT_EQ(WriteJson(s, JsonStyle::Raw), c.raw) << c.escaped;
    EXPECT_EQ(WriteJson(s, JsonStyle::Pretty), c.raw) << c.escaped;
  }
}

TEST(JsonWriterTest, EscapedTextIsPureAscii) {
  JsonObject o;
  o.AddString(Str(u"k\u00fc"), Str(u"\u0130stanbul \U0001F600 \u0001"));
  const QByteArray utf8 = WriteJsonUtf8(o, JsonStyle::Escaped);
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and fails the lower bound; where
  // it is unsigned, it fails the upper one. Both bounds are therefore needed.
  for (char c : utf8) EXPECT_TRUE(c >= 0x20 && c <= 0x7F) << int(c);
  EXPECT_EQ(utf8, R"({"k\u00FC":"\u0130stanbul \uD83D\uDE00 \u0001"})");
  // Raw keeps the letters as UTF-8 in the key and the value, yet the control character U+0001 is
  // still escaped.
  EXPECT_EQ(WriteJsonUtf8(o, JsonStyle::Raw),
            QByteArray("{\"k\xC3\xBC\":\"\xC4\xB0stanbul \xF0\x9F\x98\x80 \\u0001\"}"));
}

TEST(JsonWriterTest, FloatsHaveFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},  // rounded, not cut
      {double(0.7f), "0.699999988079071"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.9, "1E15"},  // rounding carries into the exponent
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {-1.5e20, "-1.5E20"},
      {1e100, "1E100"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.00001, "1E-5"},
      {-1.25e-7, "-1.25E-7"},
      {1.7976931348623157e308, "1.7976931348623157E308"},  // 15 digits would overflow on reading
      {-1.7976931348623157e308, "-1.7976931348623157E308"},
      {1.79769313486231e308, "1.79769313486231E308"},
      {5e-324, "4.94065645841247E-324"},
      {100.0, "100"},
      {1234.5678, "1234.5678"},
      {12345678901234567890.0, "1.23456789012346E19"},
  };
  // Checks the text first, then parses that same text, so a form that looks right but isn't a JSON
  // number fails too.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatJsonFloat(c.value), c.text) << c.text;
    // Every form is valid JSON and reads back as a float near the value.
    auto back = ParseJson(QByteArray(c.text));
    // ASSERT leaves the test here, because the lines below dereference the result.
    ASSERT_TRUE(back) << c.text;
    if (c.value != 0.0) {
      // The expected number comes from the text and not from the original value, as fifteen digits
      // can lose the last bits: 0.1 + 0.2 is slightly above 0.3 but is written, and so read back,
      // as 0.3.
      const double expected = QByteArray(c.text).toDouble();
      EXPECT_DOUBLE_EQ(back->AsFloat(), expected) << c.text;
    }
  }
}

// JSON has no token for NaN or infinity. A null for each keeps the array length and the positions
// of its elements.
TEST(JsonWriterTest, NonFiniteFloatsBecomeNull) {
  JsonArray a;
  a.AddFloat(std::numeric_limits<double>::quiet_NaN());
  a.AddFloat(std::numeric_limits<double>::infinity());
  a.AddFloat(-std::numeric_limits<double>::infinity());
  EXPECT_EQ(WriteJson(a), "[null,null,null]");
  EXPECT_TRUE(ParseJson(WriteJsonUtf8(a)));
}

// The two qint64 limits would lose digits if they passed through a double, which holds 53 bits of
// precision, so they prove that integers have a path of their own.
TEST(JsonWriterTest, IntegersHaveNoDecimalPoint) {
  JsonArray a;
  a.AddInteger(0);
  a.AddInteger(-42);
  a.AddInteger(std::numeric_limits<qint64>::max());
  a.AddInteger(std::numeric_limits<qint64>::min());
  EXPECT_EQ(WriteJson(a), "[0,-42,9223372036854775807,-9223372036854775808]");
}

TEST(JsonWriterTest, LocaleDoesNotChangeNumbers) {
  const QLocale saved;
  // German writes a decimal comma and groups thousands with a point, so 1234.5 would show as
  // 1.234,5 if the writer followed the locale.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied into a string because the storage setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string restore = previous ? previous : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing on the machine; harmless then
  JsonArray a;
  a.AddFloat(1234.5);
  a.AddFloat(1.5e20);
  const QString text = WriteJson(a);
  // Parsed while the German locale is still active, so the reader is tested under it as well.
  auto back = ParseJson(QByteArray("[0.25]"));
  // Both locales are restored before the checks: ASSERT_TRUE may leave the function early, and
  // later tests would then run under German settings.
  std::setlocale(LC_ALL, restore.c_str());
  QLocale::setDefault(saved);
  EXPECT_EQ(text, "[1234.5,1.5E20]");
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->AsArray()->At(0)->AsFloat(), 0.25);
}

TEST(JsonWriterTest, CompactStylesHaveNoWhiteSpace) {
  // The input has spaces around nearly every token, so any that survive parsing and writing would
  // show.
  auto v = ParseJson(QByteArray(" { \"a\" : [ 1 , { } , [ ] ] , \"b\" : null } "));
  ASSERT_TRUE(v);
  EXPECT_EQ(WriteJson(*v, JsonStyle::Escaped), R"({"a":[1,{},[]],"b":null})");
  EXPECT_EQ(WriteJson(*v, JsonStyle::Raw), R"({"a":[1,{},[]],"b":null})");
}

TEST(JsonWriterTest, PrettyUsesTwoSpaceIndentation) {
  auto v = ParseJson(QByteArray(R"({"a":1,"list":[true,{"x":"\u00e7"},[]],"empty":{},"n":null})"));
  ASSERT_TRUE(v);
  // Covers nesting two levels deep, an object inside an array, and empty containers, which stay on
  // one line as [] and {}. The escape in the input comes out as the letter itself, and no line
  // break follows the last brace.
  const QString expected = Str(
      u"{\n"
      u"  \"a\": 1,\n"
      u"  \"list\": [\n"
      u"    true,\n"
      u"    {\n"
      u"      \"x\": \"\u00e7\"\n"
      u"    },\n"
      u"    []\n"
      u"  ],\n"
      u"  \"empty\": {},\n"
      u"  \"n\": null\n"
      u"}");
  EXPECT_EQ(WriteJson(*v, JsonStyle::Pretty), expected);
  EXPECT_EQ(WriteJson(JsonArray(), JsonStyle::Pretty), "[]");
  EXPECT_EQ(WriteJson(JsonNumber(2.5), JsonStyle::Pretty), "2.5");
}

}  // namespace
