// The panels painted through the kit: icons on the strips, the toolbar and the slot close
// buttons, the kit presets and painters on tabs, pages, grids and lists, and colours on screen
// at known points in the light and dark themes.

#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/panels/activitybar.h"
#include "ide/workbench/panels/dockregionhost.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr TAlphaColor kWhite = 0xFFFFFFFF;

TAlphaColor Pixel(const QImage& AShot, QPointF APoint)
{
  return TAlphaColor(AShot.pixel(int(APoint.x()), int(APoint.y())));
}

// A point a few pixels inside the control's left edge, at half its height: clear of rounded
// corners, icons and text.
QPointF InsideLeft(const TControl* AControl)
{
  const QRectF r = AControl->AbsoluteRect();
  return QPointF(r.left() + 3, r.top() + r.height() / 2);
}

TEST(PanelsPaint, ActivityBarAndRailIcons)
{
  TForm form;
  form.SetBounds(0, 0, 300, 300);
  TIDETheme theme;
  TIDEActivityBar bar(&form);
  TIDERightRail rail(&form);
  rail.SetCloudAvailable(true);
  bar.ApplyTheme(&theme);
  rail.ApplyTheme(&theme);
  bar.SetView(avDebug, false);
  const struct {
    TIDEActivityView View;
    const char* Icon;
  } kIcons[] = {{avDesign, "layer-group"}, {avUnits, "folder-tree"}, {avAssets, "cloud-arrow-up"},
                {avDebug, "bug"}, {avVersionControl, "code-branch"}};
  for (const auto& k : kIcons) {
    SCOPED_TRACE(k.Icon);
    TKitButton* b = bar.Button(k.View);
    TIDESvgIcon* icon = GetControlIcon(b);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Source(), LoadIconSvg(QString::fromLatin1(k.Icon)));
    EXPECT_EQ(icon->Align(), TAlignLayout::Center);
    EXPECT_FALSE(b->TextVisible());
    EXPECT_EQ(icon->OverrideColor(), k.View == avDebug ? kWhite : theme.Text());
  }
  // Closed: no button primary, every icon in the text colour.
  bar.SetOpen(false);
  EXPECT_EQ(GetControlIcon(bar.Button(avDebug))->OverrideColor(), theme.Text());

  TIDESvgIcon* cloud = nullptr;
  for (int i = 0; i < rail.Host()->ChildrenCount() && !cloud; ++i)
    if (auto* b = dynamic_cast<TKitButton*>(rail.Host()->Children(i)))
      cloud = GetControlIcon(b);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->Source(), LoadIconSvg(QStringLiteral("cloud-solid-full")));
  EXPECT_EQ(cloud->OverrideColor(), theme.Text());
  rail.SetCloudOpen(true);
  EXPECT_EQ(cloud->OverrideColor(), kWhite);
}

TEST(PanelsPaint, SlotCloseButtonShowsTheXmark)
{
  TForm form;
  form.SetBounds(0, 0, 260, 400);
  auto* area = new TLayout(&form);
  area->SetParent(&form);
  area->SetAlign(TAlignLayout::Client);
  auto* panel = new TLabel(&form);
  TIDEDockRegionHost host(area, drLeft);
  host.Present({{dpUnits, QStringLiteral("Units"), panel, 200, true}});
  auto findClose = [&]() -> TKitButton* {
    std::function<TKitButton*(TFmxObject*)> walk = [&](TFmxObject* o) -> TKitButton* {
      if (auto* b = dynamic_cast<TKitButton*>(o); b && b->TagString() == QStringLiteral("dock-close"))
        return b;
      for (int i = 0; i < o->ChildrenCount(); ++i)
        if (TKitButton* b = walk(o->Children(i)))
          return b;
      return nullptr;
    };
    return walk(area);
  };
  TKitButton* close = findClose();
  ASSERT_NE(close, nullptr);
  ASSERT_NE(GetControlIcon(close), nullptr);
  EXPECT_EQ(GetControlIcon(close)->Source(), LoadIconSvg(QStringLiteral("xmark")));
  EXPECT_EQ(GetControlIcon(close)->OverrideColor(), 0xFF394556u);
  EXPECT_EQ(close->Width(), 28);  // icon-only: not widened
  TIDETheme dark;
  dark.SetKind(tkDark);
  host.ApplyTheme(&dark);
  EXPECT_EQ(GetControlIcon(close)->OverrideColor(), dark.Text());
  EXPECT_EQ(close->FontColorNormal(), dark.Text());
  host.Clear();
}

TEST(PanelsPaint, KitPresetsAndPaintersOnThePanels)
{
  for (const TIDEThemeKind kind : {tkLight, tkDark}) {
    SCOPED_TRACE(int(kind));
    TIDETheme theme;
    theme.SetKind(kind);

    TFrameUnitTabs tabs;
    EXPECT_EQ(tabs.Tabs()->TabShape(), tsRound);
    EXPECT_EQ(tabs.Tabs()->CloseAction(), tcaNone);
    tabs.ApplyTheme(&theme);

    TFrameOutput output;
    EXPECT_FALSE(output.Pages()->ShowTabListButton());
    output.ApplyTheme(&theme);
    EXPECT_EQ(output.BtnClear->FontColorNormal(), theme.Text());

    TFrameDebug debug;
    EXPECT_FALSE(debug.WatchList()->ShowHeader());
    EXPECT_EQ(debug.WatchList()->FixedItemHeight(), 28);
    debug.ApplyTheme(&theme);
    ASSERT_NE(GetControlIcon(debug.BtnAddWatch), nullptr);
    EXPECT_EQ(GetControlIcon(debug.BtnAddWatch)->OverrideColor(), theme.Text());
    EXPECT_EQ(GetControlIcon(debug.BtnRemoveWatch)->Source(), LoadIconSvg(QStringLiteral("minus")));

    TFrameUnits units;
    EXPECT_FALSE(units.List()->ShowHeader());
    EXPECT_EQ(units.List()->FixedItemHeight(), 44);
    units.ApplyStrings();
    EXPECT_EQ(GetControlIcon(units.BtnNew)->OverrideColor(), 0xFF141A24u);
    units.ApplyTheme(&theme);
    EXPECT_EQ(GetControlIcon(units.BtnNew)->OverrideColor(), theme.Text());
    EXPECT_EQ(units.LblTitle->Font()->Size(), 11);
  }
}

// Known points on screen: the open Debug button and the activity bar's backdrop; the
// toolbar's primary Run button beside the normal Compile button.
TEST(PanelsPaint, ColoursOnScreenLightAndDark)
{
  for (const TIDEThemeKind kind : {tkLight, tkDark}) {
    SCOPED_TRACE(int(kind));
    TIDETheme theme;
    theme.SetKind(kind);
    TForm form;
    form.SetBounds(0, 0, 1280, 400);
    TFrameToolbar* bar = new TFrameToolbar(&form);
    bar->SetParent(&form);
    bar->SetAlign(TAlignLayout::Top);
    TIDEActivityBar activity(&form);
    activity.ApplyTheme(&theme);
    activity.SetView(avDebug, false);
    bar->ApplyStrings();
    bar->ApplyTheme(&theme);
    form.Show();
    const QImage shot = form.MakeScreenshot();
    ASSERT_FALSE(shot.isNull());
    TKitButton* debug = activity.Button(avDebug);
    const QRectF strip = activity.Host()->AbsoluteRect();
    const TAlphaColor backdrop = Pixel(shot, QPointF(strip.left() + 1, strip.bottom() - 4));
    const TAlphaColor open = Pixel(shot, InsideLeft(debug));
    const TAlphaColor run = Pixel(shot, InsideLeft(bar->BtnRun()));
    if (kind == tkLight) {
      EXPECT_EQ(backdrop, 0xFFE9EDF2u);
      EXPECT_EQ(open, 0xFF1F61B0u);
    } else {
      EXPECT_EQ(backdrop, theme.PanelAlt());
      EXPECT_EQ(open, debug->FillColor());
    }
    EXPECT_EQ(run, bar->BtnRun()->FillColor());
    EXPECT_NE(run, Pixel(shot, InsideLeft(bar->BtnCompile())));
    // The action group is centred on the form.
    const QRectF group = bar->LytActions->AbsoluteRect();
    EXPECT_NEAR(group.center().x(), 640, 1);
    EXPECT_EQ(group.width(), 823);
  }
}

} // namespace
