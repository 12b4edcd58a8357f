/*
 * Drives the activity bar and the right rail on a bare form and checks view, button and width
 * after each call. Changes are counted through the callbacks, which tells the calls that notify
 * from those that switch silently. The last test destroys the parent form before the two strips.
 */
#include "ide/workbench/panels/activitybar.h"

#include "ide/model/appcontext.h"
#include "ide/model/theme.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <gtest/gtest.h>

namespace {

TEST(ActivityBar, ViewsDesignAndOpen)
{
  TForm form;
  TIDEActivityBar bar(&form);
  std::vector<TIDEActivityView> changes;
  bar.OnChange = [&](TObject*, TIDEActivityView AView) { changes.push_back(AView); };
  EXPECT_EQ(bar.View(), avUnits);
  EXPECT_TRUE(bar.Open());
  EXPECT_FALSE(bar.Button(avDesign)->Visible());
  EXPECT_EQ(bar.Host()->Width(), 48);

  bar.SetView(avDesign, true);  // not available: Units
  // The event carries the view really taken, and it comes even though Units was already current.
  EXPECT_EQ(changes, std::vector<TIDEActivityView>{avUnits});
  bar.SetDesignAvailable(true);
  EXPECT_TRUE(bar.Button(avDesign)->Visible());
  // Invokes the button's handler directly, with the button as sender, in place of a mouse click.
  bar.Button(avDesign)->OnClick.Invoke(bar.Button(avDesign));
  EXPECT_EQ(bar.View(), avDesign);
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_TRUE(bar.ButtonPrimary(avDesign));
  bar.SetDesignAvailable(false);  // switches without an event
  EXPECT_EQ(bar.View(), avUnits);
  EXPECT_EQ(changes.size(), 2u);
  bar.SetView(avDebug, false);
  EXPECT_EQ(changes.size(), 2u);
  bar.SetOpen(false);
  // Debug is still the current view; its button loses the primary look because the bar is closed.
  EXPECT_FALSE(bar.ButtonPrimary(avDebug));

  TIDETheme theme;
  bar.ApplyTheme(&theme);
  // The background has to stay the host's first child for this lookup to find it.
  auto* bg = dynamic_cast<TRectangle*>(bar.Host()->Children(0));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->Fill()->Color(), 0xFFE9EDF2u);
  AppContext().SetLanguage(QStringLiteral("tr"));
  bar.ApplyStrings();
  EXPECT_EQ(bar.Button(avVersionControl)->Hint(), QStringLiteral("Sürüm kontrolü"));
  // The language is application-wide, so it is put back for the tests that follow.
  AppContext().SetLanguage(QStringLiteral("en"));
}

TEST(RightRail, AvailabilityClosesAndClicks)
{
  TForm form;
  TIDERightRail rail(&form);
  int clicks = 0;
  rail.OnCloudClick = [&](TObject*) { ++clicks; };
  EXPECT_FALSE(rail.Host()->Visible());
  rail.SetCloudAvailable(true);
  EXPECT_TRUE(rail.Host()->Visible());
  EXPECT_EQ(rail.Host()->Width(), 48);
  rail.SetCloudOpen(true);
  rail.CloudButton()->OnClick.Invoke(rail.CloudButton());
  EXPECT_EQ(clicks, 1);
  rail.SetCloudAvailable(false);
  EXPECT_FALSE(rail.CloudOpen());
  // Losing the cloud closes the panel and gives up the 48 pixels; getting it back below does not
  // reopen it.
  EXPECT_EQ(rail.Host()->Width(), 0);
  rail.SetCloudAvailable(true);
  EXPECT_FALSE(rail.CloudOpen());
}

TEST(RightRail, ParentFreedFirst)
{
  // The strips own their hosts: a parent going first leaves them detached, freed once by the strip.
  auto* form = new TForm;
  TIDERightRail rail(form);
  TIDEActivityBar bar(form);
  delete form;
  // A host may also be null by now; what it may not do is point at the deleted form.
  if (rail.Host())
    EXPECT_EQ(rail.Host()->Parent(), nullptr);
  if (bar.Host())
    EXPECT_EQ(bar.Host()->Parent(), nullptr);
}

} // namespace
