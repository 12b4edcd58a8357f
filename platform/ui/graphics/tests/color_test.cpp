#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/graphics/cursor.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(AlphaColor, TableHasTheKeywordsAndNull) {
  EXPECT_EQ(AlphaColorNameCount(), 148);
  QSet<QString> names;
  for (int i = 0; i < AlphaColorNameCount(); ++i) names.insert(AlphaColorName(i).toLower());
  EXPECT_EQ(names.size(), 148);
  EXPECT_EQ(AlphaColorName(0), QStringLiteral("Aliceblue"));
  EXPECT_EQ(AlphaColorName(147), QStringLiteral("Null"));
  // Legacy names are not colours here.
  TAlphaColor c = 1;
  EXPECT_FALSE(AlphaColorByName(QStringLiteral("LtGray"), c));
  EXPECT_FALSE(AlphaColorByName(QStringLiteral("MoneyGreen"), c));
  EXPECT_FALSE(AlphaColorByName(QStringLiteral("Cream"), c));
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
  TAlphaColor back = 0x12345678;
  ASSERT_TRUE(IdentToAlphaColor(QString::fromLatin1(c.Ident), back));
  EXPECT_EQ(back, c.Color);
}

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
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("claCyan"), c));
  EXPECT_EQ(c, TAlphaColors::Aqua);
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("$FF102030"), c));
  EXPECT_EQ(c, 0xFF102030u);
  EXPECT_TRUE(IdentToAlphaColor(QStringLiteral("#FF102030"), c));
  for (const char* bad : {"claNotAColour", "xZZ", "x123456789", "White", "cla", ""})
    EXPECT_FALSE(IdentToAlphaColor(QString::fromLatin1(bad), c)) << bad;
}

TEST(AlphaColor, OpacityAndBlending) {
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
  EXPECT_TRUE(CursorToIdent(-99).isEmpty());
  EXPECT_EQ(ToQtCursorShape(crHandPoint), Qt::PointingHandCursor);
  EXPECT_EQ(ToQtCursorShape(crIBeam), Qt::IBeamCursor);
}
