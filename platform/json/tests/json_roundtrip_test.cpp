#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QByteArray ReadFixture(const char* name) {
  QFile f(QStringLiteral(QV_TEST_DATA_DIR "/") + QString::fromLatin1(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// Texts in the Escaped writer's own form: read and written again they come back unchanged,
// and the Raw and Pretty forms read back to an equal value.
TEST(JsonRoundTripTest, CanonicalTextsComeBackUnchanged) {
  const char* cases[] = {
      "null", "true", "false", "0", "-1", "9223372036854775807", "-9223372036854775808", "-0",
      "1.5", "-0.25", "0.0001", "1E-5", "1E15", "1.5E20", "-1.25E-7", "0.699999988079071",
      "1.7976931348623157E308", "\"\"", R"("\u00E7\uD83D\uDE00")", R"("\uD800")", R"("\uDC00\uD800")",
      R"("\u0000\b\t\n\f\r\"\\/\u001F")", "\"\x7F\"", "[]", "{}", "[[[]]]", R"({"a":{"a":{"a":[]}}})",
      R"({"":""})", R"({"a":1,"a":2,"a":{"a":3}})", R"([1,-0,0.5,"x",null,true,{},[]])",
      R"({"B":1,"a":2,"A":3})",
  };
  for (const char* text : cases) {
    JsonParseError error;
    auto v = ParseJson(QByteArray(text), &error);
    ASSERT_TRUE(v) << text << ": " << error.ToString().toStdString();
    EXPECT_EQ(WriteJson(*v, JsonStyle::Escaped), QString::fromLatin1(text));
    for (JsonStyle style : {JsonStyle::Raw, JsonStyle::Pretty}) {
      auto again = ParseJson(WriteJsonUtf8(*v, style));
      ASSERT_TRUE(again) << text;
      EXPECT_TRUE(again->Equals(*v)) << text;
    }
  }
}

TEST(JsonRoundTripTest, OtherSpellingsAreNormalised) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" [ 1 , 2 ] ", "[1,2]"},
      {"1.0", "1"},
      {"1e2", "100"},
      {"1E+2", "100"},
      {"-0.0", "-0"},
      {"0.30000000000000004", "0.3"},
      {"123456789012345678901", "1.23456789012346E20"},
      {"1e-400", "0"},
      {R"("\/")", R"("/")"},
      {R"("\u00e7\ud83d\ude00")", R"("\u00E7\uD83D\uDE00")"},
      {"\"\xC3\xA7\"", R"("\u00E7")"},
      {"\xEF\xBB\xBF{}", "{}"},
  };
  for (const auto& c : cases) {
    auto v = ParseJson(QByteArray(c.in));
    ASSERT_TRUE(v) << c.in;
    EXPECT_EQ(WriteJson(*v), QString::fromLatin1(c.out)) << c.in;
  }
}

// A run snapshot as another tool might write it: BOM, tabs, non-ASCII text, a duplicate
// top-level member, a number beyond qint64.
TEST(JsonRoundTripTest, FixtureInAllThreeStyles) {
  const QByteArray source = ReadFixture("run_snapshot.json");
  ASSERT_TRUE(source.startsWith("\xEF\xBB\xBF"));
  JsonParseError error;
  auto v = ParseJsonObject(source, &error);
  ASSERT_TRUE(v) << error.ToString().toStdString();

  EXPECT_EQ(v->Count(), 12);
  EXPECT_EQ(v->GetObject("project")->GetString("name"), QString::fromUtf8("Sipari\xC5\x9F Takibi"));
  EXPECT_EQ(v->ValueAt(11)->AsString(), "duplicate name, kept");
  EXPECT_TRUE(v->Find("big")->IsFloat());

  EXPECT_EQ(WriteJsonUtf8(*v, JsonStyle::Escaped), ReadFixture("run_snapshot.escaped.json"));
  EXPECT_EQ(WriteJsonUtf8(*v, JsonStyle::Pretty), ReadFixture("run_snapshot.pretty.json"));

  auto fromEscaped = ParseJson(ReadFixture("run_snapshot.escaped.json"));
  auto fromPretty = ParseJson(ReadFixture("run_snapshot.pretty.json"));
  auto fromRaw = ParseJson(WriteJsonUtf8(*v, JsonStyle::Raw));
  ASSERT_TRUE(fromEscaped && fromPretty && fromRaw);
  // "big" loses digits beyond the fifteenth once written, so the three read-backs agree
  // with each other rather than with the source.
  EXPECT_FALSE(fromEscaped->Equals(*v));
  EXPECT_TRUE(fromPretty->Equals(*fromEscaped));
  EXPECT_TRUE(fromRaw->Equals(*fromEscaped));
  v->Set("big", fromEscaped->AsObject()->Find("big")->Clone());
  EXPECT_TRUE(fromEscaped->Equals(*v));
}

}  // namespace
