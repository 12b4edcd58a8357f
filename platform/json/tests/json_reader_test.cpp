/*
 * Checks the values the JSON reader builds, the inputs it refuses and the errors it reports. Many
 * tests are tables of input and expectation run through ParseJson, with the input streamed into
 * the failure message so that the failing row can be told. A null result means failure. The writer
 * is used to show order, duplicates and lone surrogates in a parsed value. Both entries are
 * covered, UTF-8 bytes and UTF-16 strings, since they differ in what they can carry.
 */
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

QByteArray Nested(int depth, char open, char close) {
  return QByteArray(depth, open) + QByteArray(depth, close);
}

// The innermost value is the number 1, so depth counts objects only: depth 2 gives {"a":{"a":1}}.
QByteArray NestedObjects(int depth) {
  QByteArray s;
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  s += "1";
  s += QByteArray(depth, '}');
  return s;
}

TEST(JsonReaderTest, ReadsEveryKind) {
  auto v = ParseJson(QByteArray(
      " \t\r\n{\"n\":null,\"t\":true,\"f\":false,\"i\":-12,\"d\":0.5,\"e\":1E3,\"s\":\"x\",\"a\":[1,[]],\"o\":{}} \n"));
  ASSERT_TRUE(v && v->IsObject());
  const JsonObject& o = *v->AsObject();
  EXPECT_TRUE(o.Find("n")->IsNull());
  EXPECT_TRUE(o.GetBoolean("t"));
  // The default is true, so a false result must come from the member and not from a failed lookup.
  EXPECT_FALSE(o.GetBoolean("f", true));
  EXPECT_TRUE(o.Find("i")->IsInteger());
  EXPECT_EQ(o.GetInteger("i"), -12);
  EXPECT_TRUE(o.Find("d")->IsFloat());
  EXPECT_DOUBLE_EQ(o.GetFloat("d"), 0.5);
  EXPECT_TRUE(o.Find("e")->IsFloat());  // an exponent makes a float
  EXPECT_DOUBLE_EQ(o.GetFloat("e"), 1000.0);
  EXPECT_EQ(o.GetString("s"), "x");
  EXPECT_EQ(o.GetArray("a")->Count(), 2);
  EXPECT_TRUE(o.GetObject("o")->IsEmpty());
}

TEST(JsonReaderTest, ScalarsAtTopLevel) {
  EXPECT_TRUE(ParseJson(QByteArray("null"))->IsNull());
  EXPECT_EQ(ParseJson(QByteArray(" 7 "))->AsInteger(), 7);
  EXPECT_EQ(ParseJson(QByteArray("\"\""))->AsString("x"), "");
}

TEST(JsonReaderTest, DuplicateKeysAreKeptInOrder) {
  auto o = ParseJsonObject(QByteArray(R"({"k":1,"other":0,"k":2,"k":{"x":3}})"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->Count(), 4);
  // Lookup by name stops at the first k; the second one is reached by its index.
  EXPECT_EQ(o->GetInteger("k"), 1);
  EXPECT_EQ(o->NameAt(2), "k");
  EXPECT_EQ(o->ValueAt(2)->AsInteger(), 2);
  EXPECT_EQ(WriteJson(*o), R"({"k":1,"other":0,"k":2,"k":{"x":3}})");
}

TEST(JsonReaderTest, StringEscapes) {
  struct Case {
    const char* json;
    QString expected;
  } cases[] = {
      {R"("\" \\ \/ \b \f \n \r \t")", QString::fromUtf16(u"\" \\ / \b \f \n \r \t")},
      {R"("\u0041\u00e9\u00E9")", QString::fromUtf16(u"A\u00e9\u00e9")},
      {R"("\u0000x")", QString(QChar(0)) + "x"},
      {R"("\uD83D\uDE00")", QString::fromUtf16(u"\U0001F600")},  // surrogate pair
      {"\"\xC3\xA7\xF0\x9F\x98\x80\"", QString::fromUtf16(u"\u00e7\U0001F600")},  // raw UTF-8
      // A lone surrogate is kept as that single UTF-16 unit.
      {R"("a\uD800b")", QString(QChar(u'a')) + QChar(char16_t(0xD800)) + QChar(u'b')},
      {R"("\uDC00")", QString(QChar(char16_t(0xDC00)))},
      {R"("\uDE00\uD83D")", QString(QChar(char16_t(0xDE00))) + QChar(char16_t(0xD83D))},  // reversed pair
      {"\"\x7F\"", QString(QChar(0x7F))},  // DEL is not a control character in JSON
  };
  for (const auto& c : cases) {
    auto v = ParseJson(QByteArray(c.json));
    ASSERT_TRUE(v) << c.json;
    EXPECT_EQ(v->AsString(), c.expected) << c.json;
  }
}

// Escaped and Raw must give the very same text here, as both escape a lone half. Pretty adds line
// breaks, so it is checked through its read-back alone.
TEST(JsonReaderTest, LoneSurrogateRoundTripsThroughEveryWriter) {
  auto v = ParseJson(QByteArray(R"(["x\uD800y","\uDFFF"])"));
  ASSERT_TRUE(v);
  EXPECT_EQ(WriteJson(*v, JsonStyle::Escaped), R"(["x\uD800y","\uDFFF"])");
  EXPECT_EQ(WriteJson(*v, JsonStyle::Raw), R"(["x\uD800y","\uDFFF"])");
  for (JsonStyle style : {JsonStyle::Escaped, JsonStyle::Raw, JsonStyle::Pretty}) {
    auto again = ParseJson(WriteJsonUtf8(*v, style));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Equals(*v));
  }
}

// An integer needs plain digits that fit qint64; a fraction, an exponent, an overflow or -0 makes
// a float. 9223372036854775808 is 2^63, one above the largest qint64, and so becomes a double. -0
// has to be a float because qint64 has no negative zero.
TEST(JsonReaderTest, Numbers) {
  struct Case {
    const char* json;
    bool integer;
    qint64 i;
    double d;
  } cases[] = {
      {"0", true, 0, 0},
      {"-0", false, 0, -0.0},
      {"9223372036854775807", true, std::numeric_limits<qint64>::max(), 0},
      {"-9223372036854775808", true, std::numeric_limits<qint64>::min(), 0},
      {"9223372036854775808", false, 0, 9223372036854775808.0},  // overflows qint64
      {"-9223372036854775809", false, 0, -9223372036854775809.0},
      {"123456789012345678901234567890", false, 0, 1.2345678901234568e29},
      {"1.7976931348623157e308", false, 0, 1.7976931348623157e308},
      {"1e-400", false, 0, 0.0},  // below the double range: 0
      {"-1e-400", false, 0, -0.0},
      {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001e5",
       false, 0, 0.0},
      {"1E+2", false, 0, 100.0},
      {"2.5e-3", false, 0, 0.0025},
      {"-0.0", false, 0, -0.0},
  };
  for (const auto& c : cases) {
    auto v = ParseJson(QByteArray(c.json));
    ASSERT_TRUE(v && v->IsNumber()) << c.json;
    EXPECT_EQ(v->IsInteger(), c.integer) << c.json;
    // Only the column of the expected kind is compared; the other holds a filler. EXPECT_DOUBLE_EQ
    // takes 0.0 and -0.0 as equal, so the sign of zero is pinned by the round-trip tests instead.
    if (c.integer)
      EXPECT_EQ(v->AsInteger(), c.i) << c.json;
    else
      EXPECT_DOUBLE_EQ(v->AsFloat(), c.d) << c.json;
  }
}

TEST(JsonReaderTest, ByteOrderMark) {
  auto v = ParseJson(QByteArray("\xEF\xBB\xBF{\"a\":1}"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->AsObject()->GetInteger("a"), 1);
  // The same through the UTF-16 entry.
  auto w = ParseJson(QString::fromUtf16(u"\uFEFF [true]"));
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->AsArray()->At(0)->AsBoolean());
  // Only one, and only at the very start.
  EXPECT_FALSE(ParseJson(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{}")));
  EXPECT_FALSE(ParseJson(QByteArray(" \xEF\xBB\xBF{}")));
  EXPECT_FALSE(ParseJson(QByteArray("\xEF\xBB\xBF")));
}

// The limit is inclusive and the same for arrays and objects. The number inside the innermost
// object does not count as a level, or the third check would fail.
TEST(JsonReaderTest, DepthLimit) {
  EXPECT_TRUE(ParseJson(Nested(kJsonMaxDepth, '[', ']')));
  EXPECT_FALSE(ParseJson(Nested(kJsonMaxDepth + 1, '[', ']')));
  EXPECT_TRUE(ParseJson(NestedObjects(kJsonMaxDepth)));
  EXPECT_FALSE(ParseJson(NestedObjects(kJsonMaxDepth + 1)));
  // Far beyond the limit: a clean failure, no stack exhaustion.
  JsonParseError error;
  // Brackets at offsets 0 to 511 open the 512 allowed levels, and the one at offset 512 is
  // refused. An error there, and not at the end of the million bytes, shows that the limit is
  // applied on the way down.
  EXPECT_FALSE(ParseJson(QByteArray(1000000, '['), &error));
  EXPECT_EQ(error.Message, "nesting deeper than 512 levels");
  EXPECT_EQ(error.Offset, kJsonMaxDepth);
}

// Every entry must give null, without crashing or throwing.
TEST(JsonReaderTest, BadInputGivesNull) {
  // Entries with a zero byte state their length, 3, since a QByteArray made from a bare C string
  // ends at the first zero. Numbers too large for a double are refused, while the Numbers test has
  // those too small for it accepted as 0.
  const QByteArray cases[] = {
      // empty and white space only
      "", " ", "\r\n\t",
      // truncations
      "{", "[", "\"", "\"abc", "{\"a\"", "{\"a\":", "{\"a\":1", "{\"a\":1,", "[1,", "[1", "tru", "nul", "fals",
      "\"\\", "\"\\u12", "\"\\u", "-", "1.", "1e", "1e+", "{\"a\":[1,{\"b\":",
      // structure
      "{,}", "[,]", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{'a':1}", "{1:2}", "[1 2]", "{\"a\":1 \"b\":2}",
      "]", "}", ":", "[}", "{]",
      // trailing garbage
      "{} x", "1 2", "[]]", "nullx", "true false", "\"a\"\"b\"", QByteArray("{}\0", 3), QByteArray("[\0]", 3),
      // literals and numbers outside the grammar
      "True", "NULL", "NaN", "Infinity", "-Infinity", "+1", ".5", "01", "-01", "00", "1.e5", "0x10", "1_000",
      "--1", "1e5.5", "- 1",
      // beyond the double range
      "1e400", "-1e400", "1e99999999999999999999", "2e308",
      // strings
      "\"a\x01\"", "\"tab\there\"", "\"line\nbreak\"", "\"\x1F\"", "\"\\x41\"", "\"\\U0041\"", "\"\\u12G4\"",
      "\"\\'\"", "'single'",
      // invalid UTF-8: stray continuation, truncated sequence, overlong, encoded surrogate, beyond U+10FFFF
      "\"\x80\"", "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\xFF",
      // comments are not JSON
      "// c\n{}", "{/* c */}",
  };
  for (const QByteArray& c : cases) {
    JsonParseError error;
    std::unique_ptr<JsonValue> v = ParseJson(c, &error);
    EXPECT_FALSE(v) << c.toStdString() << " gave " << (v ? WriteJson(*v).toStdString() : "");
    EXPECT_TRUE(error.IsError()) << c.toStdString();
  }
}

TEST(JsonReaderTest, ErrorTellsWhereAndWhy) {
  struct Case {
    const char* json;
    const char* message;
    qsizetype offset;
  } cases[] = {
      {"", "empty input", 0},
      {"[1,2", "unexpected end of input", 4},
      {"[1;2]", "',' or ']' expected", 2},
      {"{\"a\":1]", "',' or '}' expected", 6},
      {"{\"a\" 1}", "':' expected", 5},
      {"{1}", "member name expected", 1},
      {"[tru]", "invalid literal", 4},
      {"\"a\x01\"", "control character in string", 2},
      {"\"\\q\"", "invalid escape", 2},
      {"\"\\u00G0\"", "invalid \\u escape", 5},
      {"[01]", "leading zero in number", 2},
      {"[1e400]", "number out of range", 1},
      {"{} {}", "unexpected text after the value", 3},
      {"@", "unexpected character", 0},
      {"\"\xFF\"", "invalid UTF-8", 0},
  };
  for (const auto& c : cases) {
    JsonParseError error;
    EXPECT_FALSE(ParseJson(QByteArray(c.json), &error)) << c.json;
    EXPECT_EQ(error.Message, c.message) << c.json;
    EXPECT_EQ(error.Offset, c.offset) << c.json;
  }
  JsonParseError ok;
  EXPECT_TRUE(ParseJson(QByteArray("[]"), &ok));
  EXPECT_FALSE(ok.IsError());
  EXPECT_EQ(ok.ToString(), QString());
  JsonParseError bad;
  ParseJson(QByteArray("[1,"), &bad);
  EXPECT_EQ(bad.ToString(), "unexpected end of input at offset 3");
}

// Valid JSON of the wrong kind gives null and an error of its own; a syntax error gives null as
// well. The error argument may be left out.
TEST(JsonReaderTest, TypedEntryPoints) {
  JsonParseError error;
  EXPECT_TRUE(ParseJsonObject(QByteArray("{}")));
  EXPECT_FALSE(ParseJsonObject(QByteArray("[]"), &error));
  EXPECT_EQ(error.Message, "not a JSON object");
  EXPECT_TRUE(ParseJsonArray(QString("[1]")));
  EXPECT_FALSE(ParseJsonArray(QString("{}"), &error));
  EXPECT_EQ(error.Message, "not a JSON array");
  EXPECT_FALSE(ParseJsonArray(QString("[")));
}

TEST(JsonReaderTest, Utf16InputKeepsWhatItHolds) {
  // The QString entry reads UTF-16 as it stands, lone surrogates included.
  QString text = QString::fromUtf16(u"{\"\u00fc\":\"\U0001F600\"}");
  auto v = ParseJsonObject(text);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->GetString(QString::fromUtf16(u"\u00fc")), QString::fromUtf16(u"\U0001F600"));
  // UTF-16 input can carry this unit unescaped, while its UTF-8 form, ED A0 80, is among the
  // refused entries of BadInputGivesNull.
  QString lone = QString("\"") + QChar(char16_t(0xD800)) + "\"";
  auto w = ParseJson(lone);
  ASSERT_TRUE(w);
  EXPECT_EQ(WriteJson(*w), "\"\\uD800\"");
}

}  // namespace
