/*
 * Checks colours and cursors as plain numbers: their name tables, the identifiers they are written
 * as and read from, opacity and blending, and conversion to hue-based forms and back. Most checks
 * are exact, and many convert in both directions, so a change to one direction has to be matched
 * in the other.
 */
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/cursor.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(AlphaColor, TableHasTheKeywordsAndNull) {
  EXPECT_EQ(AlphaColorNameCount(), 148);
  QSet<QString> names;
  // Lower-casing first means two names that differ only in case would count as one, so the table
  // is free of duplicates even for a lookup that ignores case.
  for (int i = 0; i < AlphaColorNameCount(); ++i) names.insert(AlphaColorName(i).toLower());
  EXPECT_EQ(names.size(), 148);
  EXPECT_EQ(AlphaColorName(0), QStringLiteral("Aliceblue"));
  EXPECT_EQ(AlphaColorName(147), QStringLiteral("Null"));
  // Legacy names are not colours here.
  TAlphaColor c = 1;
  EXPECT_FALSE(AlphaColorByName(QStringLiteral("LtGray"), c));
  EXPECT_FALSE(AlphaColorByName(QStringLiteral("MoneyGreen"), c));
  EXPECT_FALSE(AlphaColorByName(QStringLiteral("Cream"), c));
  // Checked at compile time, so these values must stay constant expressions.
  static_assert(TAlphaColors::White == 0xFFFFFFFF && TAlphaColors::Aliceblue == 0xFFF0F8FF &&
                TAlphaColors::Red == 0xFFFF0000 && TAlphaColors::Null == 0);
  EXPECT_EQ(TAlphaColors::Yellowgreen, 0xFF9ACD32u);
  EXPECT_EQ(TAlphaColors::Gray, TAlphaColors::Grey);
}

struct IdentCase {
  TAlphaColor Color;
  const char* Ident;
};

class AlphaColorIdent : public ::testing::TestWithParam<IdentCase> {};

TEST_P(AlphaColorIdent, WritesAndReadsBack) {
  const IdentCase& c = GetParam();
  EXPECT_EQ(AlphaColorToIdent(c.Color), QString::fromLatin1(c.Ident));
  // None of the cases uses this starting value, so a read that succeeds without storing a colour
  // is noticed.
  TAlphaColor back = 0x12345678;
  ASSERT_TRUE(IdentToAlphaColor(QString::fromLatin1(c.Ident), back));
  EXPECT_EQ(back, c.Color);
}

// A named colour is written as cla plus its name, others as x plus eight hex digits, padded with
// zeros. Alpha is part of the match, so half-transparent white has no name. The identifiers double
// as test names, for which gtest allows letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AlphaColorIdent,
                         ::testing::Values(IdentCase{0xFFFFFFFF, "claWhite"}, IdentCase{0xFF000000, "claBlack"},
                                           IdentCase{0x00000000, "claNull"}, IdentCase{0xFF00FFFF, "claAqua"},
                                           IdentCase{0xFFFF00FF, "claFuchsia"}, IdentCase{0xFF808080, "claGray"},
                                           IdentCase{0xFF1F61B0, "xFF1F61B0"}, IdentCase{0x80FFFFFF, "x80FFFFFF"},
                                           IdentCase{0x0000000A, "x0000000A"}),
                         [](const auto& info) { return std::string(info.param.Ident); });

TEST(AlphaColor, IdentifierSpellings) {
  TAlphaColor c = 0;
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("CLAWHITE"), c));
  EXPECT_EQ(c, TAlphaColors::White);
  // Cyan and Aqua share one value. Both names are read, but that value is written as claAqua.
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("claCyan"), c));
  EXPECT_EQ(c, TAlphaColors::Aqua);
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("$FF102030"), c));
  EXPECT_EQ(c, 0xFF102030u);
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("#FF102030"), c));
  for (const char* bad : {"claNotAColour", "xZZ", "x123456789", "White", "cla", ""})
    EXPECT_FALSE(IdentToAlphaColor(QString::fromLatin1(bad), c)) << bad;
}

TEST(AlphaColor, OpacityAndBlending) {
  // Opacity scales the alpha alone: 255 * 0.5 is 127.5, rounded up to 0x80. Values above 1 are
  // limited to 1, so the call with 2 leaves the colour unchanged.
  EXPECT_EQ(MakeColor(0xFFFFFFFF, 0.5), 0x80FFFFFFu);
  EXPECT_EQ(MakeColor(0xFF102030, 0), 0x00102030u);
  EXPECT_EQ(MakeColor(0xFF102030, 2), 0xFF102030u);
  EXPECT_EQ(InterpolateColor(0xFF000000, 0xFFFFFFFF, 0.5), 0xFF808080u);
  EXPECT_EQ(InterpolateColor(0x00000000, 0xFF0000FF, 1), 0xFF0000FFu);
  EXPECT_EQ(TAlphaColorRec(0x11223344).Color(), 0x11223344u);
  EXPECT_EQ(ToQColor(0x80FF0000).alpha(), 0x80);
}

TEST(Cursor, IdentifiersAndShapes) {
  EXPECT_EQ(CursorToIdent(crHandPoint), QStringLiteral("crHandPoint"));
  EXPECT_EQ(crHandPoint, -21);
  EXPECT_EQ(crHourGlass, -11);
  EXPECT_EQ(crNo, -18);
  EXPECT_EQ(crSQLWait, -17);
  EXPECT_EQ(crAppStart, -19);
  TCursor c = 0;
  EXPECT_TRUE(IdentToCursor(QStringLiteral("crhandpoint"), c));
  EXPECT_EQ(c, crHandPoint);
  EXPECT_FALSE(IdentToCursor(QStringLiteral("crPointyHand"), c));
  // A number without a name gives an empty string rather than an error.
  EXPECT_TRUE(CursorToIdent(-99).isEmpty());
  EXPECT_EQ(ToQtCursorShape(crHandPoint), Qt::PointingHandCursor);
  EXPECT_EQ(ToQtCursorShape(crIBeam), Qt::IBeamCursor);
}

TEST(AlphaColor, HueSaturationLightnessAndValue) {
  struct Case {
    TAlphaColor Color;
    double H, S, L, V;
  };
  // Hue is a fraction of a full turn, not degrees: green at 120 degrees is 1/3. Greys have no hue
  // of their own and are given 0.
  for (const Case& c : {Case{TAlphaColors::Red, 0, 1, 0.5, 1}, Case{TAlphaColors::Lime, 1.0 / 3, 1, 0.5, 1},
                        Case{TAlphaColors::Blue, 2.0 / 3, 1, 0.5, 1}, Case{TAlphaColors::White, 0, 0, 1, 1},
                        Case{TAlphaColors::Black, 0, 0, 0, 0}, Case{0xFF808080, 0, 0, 128 / 255.0, 128 / 255.0}}) {
    const THSL hsl = RGBtoHSL(c.Color);
    EXPECT_NEAR(hsl.H, c.H, 1e-6) << std::hex << c.Color;
    EXPECT_NEAR(hsl.S, c.S, 1e-6) << std::hex << c.Color;
    EXPECT_NEAR(hsl.L, c.L, 1e-6) << std::hex << c.Color;
    EXPECT_EQ(HSLtoRGB(hsl.H, hsl.S, hsl.L), c.Color);
    const THSV hsv = RGBtoHSV(c.Color);
    EXPECT_NEAR(hsv.V, c.V, 1e-6) << std::hex << c.Color;
    EXPECT_EQ(HSVtoRGB(hsv.H, hsv.S, hsv.V), c.Color);
  }
  // Every named colour goes there and back; the alpha is kept apart; the hue wraps.
  for (int i = 0; i < AlphaColorNameCount() - 1; ++i) {
    const TAlphaColor c = AlphaColorValue(i);
    const THSV v = RGBtoHSV(c);
    EXPECT_EQ(HSVtoRGB(v.H, v.S, v.V), c) << AlphaColorName(i).toStdString();
  }
  EXPECT_EQ(HSLtoRGB(0, 1, 0.5, 0x80), 0x80FF0000u);
  EXPECT_EQ(HSLtoRGB(1.0, 1, 0.5), TAlphaColors::Red);
  // Adding a full turn to -2/3 gives 1/3, the hue of Lime.
  EXPECT_EQ(HSLtoRGB(-2.0 / 3, 1, 0.5), TAlphaColors::Lime);
}
