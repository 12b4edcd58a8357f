// Reading a toast's message and options: defaults, types, colours, positions, the message
// that is itself the options.
#include "components/forms/toasts.h"

#include <gtest/gtest.h>

namespace {
// One row: name, message, options and type go in, the rest is the expected entry. Title, radius,
// dismissible and press routine are not covered here; the ToastOptions tests below check them.
struct ParseCase {
  const char* name;
  const char* message;
  const char* options;
  const char* type;
  const char* text;
  const char* position;
  qint32 duration;
  TAlphaColor background;
  // UTF-16, unlike the other texts, which are read as UTF-8. An empty string means the card shows
  // no icon.
  const char16_t* icon;
};

class ToastParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ToastParse, GivesTheEntry) {
  const ParseCase& c = GetParam();
  const TQvToastEntry e = TQvToast::ParseEntry(QString::fromUtf8(c.message), QString::fromUtf8(c.options),
                                               QString::fromUtf8(c.type));
  EXPECT_EQ(e.Text, QString::fromUtf8(c.text));
  EXPECT_EQ(e.Position, QString::fromUtf8(c.position));
  EXPECT_EQ(e.DurationMs, c.duration);
  EXPECT_EQ(e.Background, c.background);
  EXPECT_EQ(e.Icon, QString::fromUtf16(c.icon));
  // ShowIcon has no column of its own because it must follow from the icon, whether that came from
  // the type or the options.
  EXPECT_EQ(e.ShowIcon, !e.Icon.isEmpty());
  // No row sets "iconColor", so the entry's zero must have been replaced by the text colour.
  EXPECT_EQ(e.IconColor, e.TextColor);
}

// The duration column tells whether an options object was read: 2800 is the entry's default and
// survives only when there are no options or they are invalid or not an object. Once an object is
// read, a missing, zero or fractional "durationMs" gives 0. The type is matched after trimming and
// lowercasing, so " Success " and "INFO" both count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToastParse,
    ::testing::Values(
        ParseCase{"MessageOnly", "Saved", "", "", "Saved", "bottom", 2800, 0xFF1E293B, u""},
        ParseCase{"Success", "Done", "", " Success ", "Done", "bottom", 2800, 0xFF10B981, u"\u2713"},
        ParseCase{"Error", "Bad", "", "error", "Bad", "bottom", 2800, 0xFFEF4444, u"\u2715"},
        ParseCase{"Warning", "Hm", "", "warning", "Hm", "bottom", 2800, 0xFFF59E0B, u"\u26A0"},
        ParseCase{"Info", "Fyi", "", "info", "Fyi", "bottom", 2800, 0xFF3B82F6, u"\u2139"},
        ParseCase{"TypeFromOptions", "x", R"({"type":"INFO","durationMs":10})", "", "x", "bottom", 10, 0xFF3B82F6,
                  u"\u2139"},
        ParseCase{"ForcedTypeWins", "x", R"({"type":"info","durationMs":10})", "error", "x", "bottom", 10,
                  0xFFEF4444, u"\u2715"},
        ParseCase{"MessageIsTheOptions", R"(  {"message":"Hi","position":" TOP "})", "", "", "Hi", "top", 0,
                  0xFF1E293B, u""},
        ParseCase{"TextWhenNoMessage", "m", R"({"text":"T","position":"center"})", "", "T", "center", 0,
                  0xFF1E293B, u""},
        ParseCase{"OtherPositionIsBottom", "m", R"({"position":"left","durationMs":0})", "", "m", "bottom", 0,
                  0xFF1E293B, u""},
        ParseCase{"FloatDurationIsZero", "m", R"({"durationMs":1.5})", "", "m", "bottom", 0, 0xFF1E293B, u""},
        ParseCase{"InvalidJsonIsIgnored", "m", R"({"durationMs":)", "", "m", "bottom", 2800, 0xFF1E293B, u""},
        ParseCase{"NonObjectIsIgnored", "m", "[1,2]", "", "m", "bottom", 2800, 0xFF1E293B, u""},
        ParseCase{"OwnIconAndBackground", "m", R"({"icon":"*","bgColor":"#102030"})", "success", "m", "bottom", 0,
                  0xFF102030, u"*"},
        ParseCase{"BackgroundBeatsBgColor", "m", R"({"backgroundColor":"#80102030","bgColor":"#FFFFFF"})", "", "m",
                  "bottom", 0, 0x80102030, u""},
        ParseCase{"UnreadableBackgroundIsZero", "m", R"({"backgroundColor":"blue"})", "", "m", "bottom", 0, 0, u""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });
}  // namespace

// The fallback 0x11111111 equals none of the valid results, so a row expecting it proves that the
// text was rejected. Only six digits get an opaque alpha: "#123" stays 0x00000123. Wider values
// keep their low 32 bits, so "-1" and the nine-digit "#1FFFFFFFF" both give 0xFFFFFFFF.
TEST(ToastColor, ReadsHexDecimalAndDollarAndFallsBack) {
  struct {
    const char* text;
    TAlphaColor want;
  } cases[] = {{"#FF0000", 0xFFFF0000}, {" #80FF0000 ", 0x80FF0000}, {"#123", 0x00000123}, {"255", 0x000000FF},
               {"$FF00FF00", 0xFF00FF00}, {"-1", 0xFFFFFFFF},        {"", 0x11111111},       {"#", 0x11111111},
               {"#GG0000", 0x11111111},  {"red", 0x11111111},        {"#1FFFFFFFF", 0xFFFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(TQvToast::ParseColor(QString::fromLatin1(c.text), 0x11111111), c.want) << c.text;
}

// Parses nearly the same options twice, first with a broken literal and then without it, to show
// that one syntax error drops all members and not just the bad one.
TEST(ToastOptions, TitleColoursRadiusDismissibleAndPress) {
  const TQvToastEntry e = TQvToast::ParseEntry(
      QStringLiteral("m"),
      QStringLiteral(R"({"title":"T","textColor":"#000000","iconColor":"#00FF00","borderRadius":"4",)"
                     R"("dismissible":FALSE,"onPress":"OnToast"})"),
      QString());
  // FALSE is no JSON literal: the options are invalid and ignored as a whole.
  EXPECT_EQ(e.Title, QString());
  // The default, not something read from the options.
  EXPECT_TRUE(e.Dismissible);
  const TQvToastEntry g = TQvToast::ParseEntry(
      QStringLiteral("m"),
      QStringLiteral(R"({"title":"T","textColor":"#000000","iconColor":"#00FF00","borderRadius":"4",)"
                     R"("onPress":"OnToast"})"),
      QString());
  EXPECT_EQ(g.Title, QStringLiteral("T"));
  // The six-digit "#000000" becomes opaque black, with FF put in front.
  EXPECT_EQ(g.TextColor, 0xFF000000u);
  EXPECT_EQ(g.IconColor, 0xFF00FF00u);
  // The radius came as the string "4"; numbers in strings are accepted too.
  EXPECT_EQ(g.Radius, 4);
  EXPECT_EQ(g.OnPress, QStringLiteral("OnToast"));
  EXPECT_EQ(g.DurationMs, 0);  // options without "durationMs": stays until clicked
}

// "dismissible" is compared as text without regard to case, so the string "False" and the JSON
// literal false both turn it off.
TEST(ToastOptions, DismissibleFalseAndNumericRadius) {
  const TQvToastEntry e = TQvToast::ParseEntry(
      QStringLiteral("m"), QStringLiteral(R"({"dismissible":"False","borderRadius":7.5,"iconColor":"bad"})"), QString());
  EXPECT_FALSE(e.Dismissible);
  EXPECT_EQ(e.Radius, 7.5f);
  // The unreadable "bad" falls back to the text colour, here still the default white.
  EXPECT_EQ(e.IconColor, e.TextColor);
  const TQvToastEntry b = TQvToast::ParseEntry(QStringLiteral("m"), QStringLiteral(R"({"dismissible":false,"borderRadius":"x"})"), QString());
  EXPECT_FALSE(b.Dismissible);
  // "x" is no number, so the radius goes back to 16.
  EXPECT_EQ(b.Radius, 16);
}
