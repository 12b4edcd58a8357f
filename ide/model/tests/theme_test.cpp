// The workbench theme: defaults, clamping and the colour roles of both kinds.

#include "ide/model/theme.h"

#include <gtest/gtest.h>

namespace {

struct ClampCase {
  int In, TabOut, FontOut;
};

TEST(ThemeTest, DefaultsAreLightTabTwoFontThirteen) {
  TIDETheme t;
  EXPECT_EQ(t.Kind(), tkLight);
  EXPECT_FALSE(t.DarkMode());
  EXPECT_EQ(t.TabSize(), 2);
  EXPECT_EQ(t.EditorFontSize(), 13);
}

TEST(ThemeTest, SettersClampIntoTheirRanges) {
  // Each number goes into both setters, so one row checks both ranges: 12 is over the tab limit
  // and becomes 8, but is a valid font size and stays 12.
  const ClampCase cases[] = {{0, 1, 9}, {-5, 1, 9}, {5, 5, 9}, {8, 8, 9}, {12, 8, 12}, {30, 8, 24}, {24, 8, 24}};
  for (const ClampCase& c : cases) {
    TIDETheme t;
    t.SetTabSize(c.In);
    t.SetEditorFontSize(c.In);
    EXPECT_EQ(t.TabSize(), c.TabOut) << c.In;
    EXPECT_EQ(t.EditorFontSize(), c.FontOut) << c.In;
  }
}

// Each setter must show through the other's getter, so the two can't drift apart.
TEST(ThemeTest, DarkModeIsAViewOfKind) {
  TIDETheme t;
  t.SetDarkMode(true);
  EXPECT_EQ(t.Kind(), tkDark);
  t.SetKind(tkLight);
  EXPECT_FALSE(t.DarkMode());
}

TEST(ThemeTest, RolesOfBothKindsAndFixedColours) {
  TIDETheme t;
  EXPECT_EQ(t.Background(), 0xFFF4F6F8u);
  EXPECT_EQ(t.Panel(), 0xFFFFFFFFu);
  EXPECT_EQ(t.Accent(), 0xFF1F61B0u);
  EXPECT_EQ(t.Border(), 0xFFD4DBE4u);
  EXPECT_EQ(t.MemoText(), 0xFF383A42u);
  // The same object has to answer with the other palette at once: its background goes from
  // 0xFFF4F6F8 to 0xFF0A0E14.
  t.SetDarkMode(true);
  EXPECT_EQ(t.Background(), 0xFF0A0E14u);
  EXPECT_EQ(t.PanelAlt(), 0xFF242D3Au);
  EXPECT_EQ(t.AccentHover(), 0xFF5496DCu);
  EXPECT_EQ(t.TextMuted(), 0xFF8493A6u);
  EXPECT_EQ(t.EditorBackground(), 0xFF0F141Cu);
  EXPECT_EQ(t.HoverFill(), 0xFF193A62u);
  EXPECT_EQ(t.NeutralPressedFill(), 0xFF194376u);
  EXPECT_EQ(t.Danger(), 0xFFC74D4Du);
  EXPECT_EQ(t.Success(), 0xFF2E9F6Au);
  EXPECT_EQ(t.Warning(), 0xFFC4892Cu);
}

TEST(ThemeTest, LiveThemesAreKnownByAddress) {
  auto* t = new TIDETheme;
  // The address is kept for the check after the delete, where it is only looked up and not
  // dereferenced.
  const TIDETheme* address = t;
  EXPECT_TRUE(TIDETheme::IsAlive(t));
  // A copy has to register its own address; it stays alive on its own when the original is
  // deleted.
  TIDETheme copy(*t);
  EXPECT_TRUE(TIDETheme::IsAlive(&copy));
  delete t;
  EXPECT_FALSE(TIDETheme::IsAlive(address));
  EXPECT_FALSE(TIDETheme::IsAlive(nullptr));
}

}  // namespace
