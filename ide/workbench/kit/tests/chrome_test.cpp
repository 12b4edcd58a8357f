// The chrome presets on live controls and repeated theming: replacement of a designed control,
// the tool separator, the presets' light theme, and switches that create nothing new.

#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"

#include "kit_test_util.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/kit/kittreeview.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"

#include <gtest/gtest.h>

namespace {

// Counts owned components through all levels, without AComponent itself: a form owning two
// controls, one of which owns a label, gives 3.
int CountOwned(TComponent* AComponent) {
  int n = AComponent->ComponentCount();
  for (int i = 0; i < AComponent->ComponentCount(); ++i) n += CountOwned(AComponent->Components(i));
  return n;
}

TEST(ChromeTest, ReplaceControlTakesThePlaceAndHidesThePlaceholder) {
  TForm form;
  auto* panel = new TLayout(&form);
  panel->SetParent(&form);
  panel->SetBounds(0, 0, 300, 200);
  auto* designed = new TEdit(&form);
  designed->SetParent(panel);
  designed->SetAlign(TAlignLayout::Top);
  designed->SetHeight(30);
  designed->Margins()->SetAll(1, 2, 3, 4);
  // Has an owner but no parent, so the parent, alignment and margins checked below must come from
  // the designed control.
  auto* runtime = new TEdit(&form);
  KitReplaceControl(runtime, designed);
  EXPECT_EQ(runtime->Parent(), panel);
  EXPECT_EQ(runtime->Align(), TAlignLayout::Top);
  // Bottom is the fourth value of SetAll, which shows that the margins were not copied as one
  // single value.
  EXPECT_EQ(runtime->Margins()->Bottom(), 4);
  EXPECT_FALSE(designed->Visible());
  EXPECT_FALSE(designed->HitTest());
  // No alignment and no size: the hidden placeholder must not keep a strip of the panel for
  // itself.
  EXPECT_EQ(designed->Align(), TAlignLayout::None);
  EXPECT_EQ(designed->Width(), 0);
  EXPECT_EQ(designed->Height(), 0);
  // A null on either side has to be tolerated; the test passes here by not crashing.
  KitReplaceControl(nullptr, designed);
  KitReplaceControl(runtime, nullptr);
}

TEST(ChromeTest, ToolSeparatorIsOnePixelWithItsMarginsAndPaintsItsFill) {
  TForm form;
  form.SetBounds(0, 0, 200, 60);
  form.Fill()->SetKind(TBrushKind::Solid);
  form.Fill()->SetColor(0xFFFFFFFF);
  auto* bar = new TLayout(&form);
  bar->SetParent(&form);
  bar->SetAlign(TAlignLayout::Top);
  bar->SetHeight(60);
  auto* btn = new TButton(&form);
  btn->SetParent(bar);
  btn->SetAlign(TAlignLayout::Left);
  btn->SetWidth(60);
  btn->Margins()->SetAll(4, 10, 4, 10);
  TRectangle* sep = KitCreateToolSeparator(&form, bar, TAlignLayout::Left);
  // A colour used nowhere else on the form, so the screenshot pixels below can be told apart from
  // the white background.
  sep->Fill()->SetColor(0xFF123456);
  EXPECT_EQ(sep->Width(), 1);
  EXPECT_FALSE(sep->HitTest());
  EXPECT_EQ(sep->Stroke()->Kind(), TBrushKind::None);
  // Button 4 + 60 + 4, then the separator 6 in, 14 down.
  EXPECT_EQ(btn->Position()->X(), 4);
  EXPECT_EQ(btn->Position()->Y(), 10);
  // This makes 74, the column that the pixel checks read.
  EXPECT_EQ(sep->Position()->X(), 4 + 60 + 4 + 6);
  EXPECT_EQ(sep->Position()->Y(), 14);
  // 14 above and 14 below leave 32 of the bar's 60, so the line runs from 14 to 46.
  EXPECT_EQ(sep->Height(), 60 - 28);
  form.Show();
  const QImage shot = form.MakeScreenshot();
  // Column 74 is the line itself and column 75 is already background, which proves the width of
  // one pixel. Row 10 lies above the line's top at 14.
  EXPECT_TRUE(NearColor(shot.pixel(74, 30), 0xFF123456));
  EXPECT_TRUE(NearColor(shot.pixel(75, 30), 0xFFFFFFFF));
  EXPECT_TRUE(NearColor(shot.pixel(74, 10), 0xFFFFFFFF));
}

TEST(ChromeTest, StyleButtonStaysLightWhileTheIdeIsDark) {
  TIDETheme ide;
  // Switches this local theme object to dark; the presets below must still give their light
  // colours.
  ide.SetDarkMode(true);
  TForm form;
  auto* btn = new TButton(&form);
  btn->SetParent(&form);
  btn->SetBounds(0, 0, 100, 32);
  KitStyleButton(btn, false);
  // The theme that IDETheme() returns is light in spite of the dark local one.
  EXPECT_FALSE(IDETheme()->DarkMode());
  EXPECT_EQ(FindFillRect(btn, false)->Fill()->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(btn->FontColor(), 0xFF141A24u);
  // The same button is styled again as primary: its fill and font colours must be replaced, not
  // kept from the first call.
  KitStyleButton(btn, true);
  EXPECT_EQ(FindFillRect(btn, false)->Fill()->Color(), 0xFF1F61B0u);
  EXPECT_EQ(btn->FontColor(), 0xFFFFFFFFu);
  EXPECT_FALSE(btn->CanFocus());
  // The cast gives the null pointer a button type; a null button must be accepted.
  KitStyleButton(static_cast<TCustomButton*>(nullptr), true);
}

TEST(ChromeTest, TheSharedWheelBlockerMarksEveryTurnHandled) {
  TKitPageWheelBlocker* blocker = KitPageWheelBlocker();
  // Two calls give the same object, so one blocker can serve many controls.
  EXPECT_EQ(blocker, KitPageWheelBlocker());
  TLayout pages;
  // Without the handler the turn is reported as not handled, which shows that the true results
  // below come from the blocker.
  EXPECT_FALSE(pages.MouseWheel({}, 120));
  pages.OnMouseWheel = blocker->Event();
  EXPECT_TRUE(pages.MouseWheel({}, 120));
  // The other direction, with Shift held, must be caught as well.
  EXPECT_TRUE(pages.MouseWheel(TShiftState{ssShift}, -240));
}

// Paints a form full of controls ten times in alternating themes and compares the number of owned
// components before and after the last pass. Painting may create helper objects at first, but it
// has to find and reuse them later, or each theme switch would make the form grow.
TEST(ChromeTest, TheTenthSwitchCreatesNoObject) {
  TIDETheme theme;
  TForm form;
  for (int i = 0; i < 4; ++i) {
    auto* b = new TButton(&form);
    b->SetParent(&form);
    b->SetBounds(0, float(i * 40), 100, 32);
    auto* e = new TEdit(&form);
    e->SetParent(&form);
    auto* l = new TListBox(&form);
    l->SetParent(&form);
    // An item gives the list something to paint, as do the node, page and tab added further down.
    l->Items()->Add(QStringLiteral("x"));
    auto* t = new TTreeView(&form);
    t->SetParent(&form);
  }
  // The pack's controls too.
  auto* kb = new TKitButton(&form);
  kb->SetParent(&form);
  kb->SetBounds(0, 200, 100, 36);
  auto* kl = new TKitListBox(&form);
  kl->SetParent(&form);
  kl->AddItem(QStringLiteral("x"));
  auto* kt = new TKitTreeView(&form);
  kt->SetParent(&form);
  kt->AddNode(nullptr, QStringLiteral("n"));
  auto* kg = new TKitGrid(&form);
  kg->SetParent(&form);
  auto* ke = new TKitEdit(&form);
  ke->SetParent(&form);
  auto* kp = new TKitPageControl(&form);
  kp->SetParent(&form);
  kp->AddContainer(QStringLiteral("p"));
  auto* ks = new TKitTabSet(&form);
  ks->SetParent(&form);
  ks->AddTab(QStringLiteral("t"));
  auto paintKit = [&] {
    PaintButton(&theme, kb, false);
    // Entering and leaving runs the hover handling, so objects created there are counted too.
    kb->DoMouseEnter();
    kb->DoMouseLeave();
    PaintKitListBox(&theme, kl);
    PaintKitTreeView(&theme, kt);
    PaintKitGrid(&theme, kg);
    PaintKitEdit(&theme, ke);
    PaintKitPageControl(&theme, kp);
    PaintKitTabSet(&theme, ks);
  };
  auto paintAll = [&] {
    paintKit();
    PaintForm(&theme, &form);
    // Goes through the form's direct children and picks the paint function by type; the pack
    // controls are painted by name in paintKit.
    for (TControl* c : form.ChildControls()) {
      if (auto* b = dynamic_cast<TButton*>(c)) {
        PaintButton(&theme, b, true);
        b->DoMouseEnter();
        b->DoMouseLeave();
      } else if (auto* e = dynamic_cast<TEdit*>(c)) PaintEdit(&theme, e);
      else if (auto* l = dynamic_cast<TListBox*>(c)) PaintListBox(&theme, l);
      else if (auto* t = dynamic_cast<TTreeView*>(c)) PaintTreeView(&theme, t);
    }
  };
  int before = 0;
  for (int i = 1; i <= 10; ++i) {
    // Odd passes are dark and even ones light, so both looks have been painted several times
    // before the count is taken.
    theme.SetDarkMode(i % 2 == 1);
    // Counted after nine passes and before the tenth is painted; what the first passes create on
    // demand is already included.
    if (i == 10) before = CountOwned(&form);
    paintAll();
  }
  EXPECT_EQ(CountOwned(&form), before);
}

}  // namespace
