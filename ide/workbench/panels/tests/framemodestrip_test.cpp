/*
 * Checks that the mode strip keeps one mode whichever way it is changed: SetMode moves the pressed
 * button silently, while a click also reports the new mode through OnModeChange.
 */
#include "ide/workbench/panels/framemodestrip.h"

#include "ide/model/appcontext.h"
#include "ide/model/theme.h"

#include <gtest/gtest.h>

namespace {

TEST(ModeStrip, ModeAndClicks)
{
  TFrameModeStrip strip;
  std::vector<TIDEViewMode> changes;
  strip.OnModeChange = [&](TObject*, TIDEViewMode AMode) { changes.push_back(AMode); };
  EXPECT_TRUE(strip.BtnCode->IsPressed());
  strip.SetMode(vmDesign);  // no event
  EXPECT_TRUE(strip.BtnDesign->IsPressed());
  EXPECT_FALSE(strip.BtnCode->IsPressed());
  EXPECT_TRUE(changes.empty());
  // Invoking the handler directly needs no mouse event or layout, so even BtnDfm, found hidden
  // below, can be clicked.
  strip.BtnCode->OnClick.Invoke(strip.BtnCode);
  EXPECT_EQ(strip.Mode(), vmCode);
  EXPECT_EQ(changes, std::vector<TIDEViewMode>{vmCode});
  strip.BtnDfm->OnClick.Invoke(strip.BtnDfm);
  EXPECT_EQ(changes.back(), vmDesignCode);

  TIDETheme theme;
  strip.ApplyTheme(&theme);
  AppContext().SetLanguage(QStringLiteral("tr"));
  strip.ApplyStrings();
  EXPECT_EQ(strip.BtnDesign->Text(), QStringLiteral("Tasarım"));
  EXPECT_FALSE(strip.BtnDfm->Visible());
  EXPECT_EQ(strip.Width(), 164);
  AppContext().SetLanguage(QStringLiteral("en"));
}

} // namespace
