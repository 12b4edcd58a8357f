// The panels painted through the kit: icons on the strips, the toolbar and the slot close
// buttons, the kit presets and painters on tabs, pages, grids and lists, and colours on screen
// at known points in the light and dark themes.

#include "ide/model/theme.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/svgicon.h"
#include "ide/workbench/panels/activitybar.h"
#include "ide/workbench/panels/dockregionhost.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/framedebugsession.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "ide/workbench/panels/runrecording/runreplay.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Colours are written as alpha, red, green, blue from the top byte down, the same layout that
// QImage::pixel returns.
constexpr TAlphaColor kWhite = 0xFFFFFFFF;

// Coordinates are cut to whole pixels, so 3.7 reads column 3. Control positions are used directly
// as image positions, which needs a screenshot at one pixel per unit.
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

// The debug view is selected, so its icon alone is expected in white while the others take the
// theme's text colour. Each icon is compared by its SVG source, which also catches a button that
// carries the wrong picture.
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
  // The search ends at the first button that has an icon; a button without one leaves cloud null
  // and the loop goes on.
  for (int i = 0; i < rail.Host()->ChildrenCount() && !cloud; ++i)
    if (auto* b = dynamic_cast<TKitButton*>(rail.Host()->Children(i)))
      cloud = GetControlIcon(b);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(cloud->Source(), LoadIconSvg(QStringLiteral("cloud-solid-full")));
  EXPECT_EQ(cloud->OverrideColor(), theme.Text());
  rail.SetCloudOpen(true);
  // The pointer found above is read again, so opening the cloud has to recolour the existing icon
  // rather than replace it.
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
    // A lambda cannot call itself by name, so the walk is held in a std::function. It goes depth
    // first and returns the first button tagged "dock-close", or null when the tree has none.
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
  // No theme has been applied yet, so this is the colour the icon starts with. ApplyTheme below
  // must replace it on the same button.
  EXPECT_EQ(GetControlIcon(close)->OverrideColor(), 0xFF394556u);
  EXPECT_EQ(close->Width(), 28);  // icon-only: not widened
  TIDETheme dark;
  dark.SetKind(tkDark);
  host.ApplyTheme(&dark);
  EXPECT_EQ(GetControlIcon(close)->OverrideColor(), dark.Text());
  EXPECT_EQ(close->FontColorNormal(), dark.Text());
  // Locals are destroyed in reverse order, so the dark theme goes before the host. The host is
  // emptied here while both still exist.
  host.Clear();
}

// Presets are read straight after construction, before ApplyTheme, so they must come from the
// frames themselves. Colours are read after it and compared with the theme in use, which lets one
// set of checks serve both the light and the dark pass.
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
    // Before a theme is applied the icon has a fixed colour. Checking it first shows that the
    // later match with theme.Text() comes from ApplyTheme.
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
    // Strings, theme and view are all set before the form is shown, so the screenshot has the
    // final captions and colours.
    form.Show();
    const QImage shot = form.MakeScreenshot();
    ASSERT_FALSE(shot.isNull());
    TKitButton* debug = activity.Button(avDebug);
    const QRectF strip = activity.Host()->AbsoluteRect();
    // One pixel in from the left and four up from the bottom, the sample falls on the strip
    // itself, away from its buttons.
    const TAlphaColor backdrop = Pixel(shot, QPointF(strip.left() + 1, strip.bottom() - 4));
    const TAlphaColor open = Pixel(shot, InsideLeft(debug));
    const TAlphaColor run = Pixel(shot, InsideLeft(bar->BtnRun()));
    // The light theme is pinned to literal colours, so a change of its palette fails here. The
    // dark pass compares the screen with what the theme and the button report, so it checks the
    // painting but not the shades.
    if (kind == tkLight) {
      EXPECT_EQ(backdrop, 0xFFE9EDF2u);
      EXPECT_EQ(open, 0xFF1F61B0u);
    } else {
      EXPECT_EQ(backdrop, theme.PanelAlt());
      EXPECT_EQ(open, debug->FillColor());
    }
    EXPECT_EQ(run, bar->BtnRun()->FillColor());
    // Run is the primary button, so it must be told apart from Compile by colour.
    EXPECT_NE(run, Pixel(shot, InsideLeft(bar->BtnCompile())));
    // The action group is centred on the form.
    const QRectF group = bar->LytActions->AbsoluteRect();
    // Half of 1280 is 640. A group 823 wide leaves 228.5 on either side, so the tolerance of 1
    // allows for an edge placed on a whole pixel.
    EXPECT_NEAR(group.center().x(), 640, 1);
    EXPECT_EQ(group.width(), 823);
  }
}

// The window's layout at 1280 x 760 in the light theme, paused at a breakpoint: the left slots'
// boxes, and the colours of the slot header line, the selected frame, the session bar (paused,
// then running) and the memo.
TEST(PanelsPaint, PausedHarnessLight)
{
  TIDETheme theme;
  TForm form;
  form.SetBounds(0, 0, 1280, 760);
  auto* toolbar = new TFrameToolbar(&form);
  toolbar->SetParent(&form);
  toolbar->SetAlign(TAlignLayout::Top);
  TIDEActivityBar activity(&form);
  auto* left = new TLayout(&form);
  left->SetParent(&form);
  left->SetAlign(TAlignLayout::Left);
  left->SetWidth(260);
  auto* bottom = new TLayout(&form);
  bottom->SetParent(&form);
  bottom->SetAlign(TAlignLayout::Bottom);
  bottom->SetHeight(200);
  auto* units = new TFrameUnits(&form);
  auto* debug = new TFrameDebug(&form);
  auto* session = new TFrameDebugSession(&form);
  auto* output = new TFrameOutput(&form);
  TIDEDockRegionHost leftHost(left, drLeft);
  TIDEDockRegionHost bottomHost(bottom, drBottom);
  // The number in each entry is the wanted height. The checks below expect 0 to become 160 and 120
  // to be kept, while the 300 of the last slot gives way to whatever height remains.
  leftHost.Present({{dpUnits, QStringLiteral("Units"), units, 0, true},
                    {dpDebugSession, QStringLiteral("Session"), session, 120, true},
                    {dpDebug, QStringLiteral("Debug"), debug, 300, true}});
  bottomHost.Present({{dpMessages, QStringLiteral("Output"), output, 200, false}});
  toolbar->ApplyStrings();
  toolbar->ApplyTheme(&theme);
  activity.ApplyTheme(&theme);
  activity.SetView(avDebug, false);
  leftHost.ApplyTheme(&theme);
  bottomHost.ApplyTheme(&theme);
  units->ApplyTheme(&theme);
  debug->ApplyTheme(&theme);
  session->ApplyTheme(&theme);
  output->ApplyTheme(&theme);

  // Paused at the breakpoint of the recorded Greet run.
  TRunReplay replay;
  ASSERT_TRUE(replay.LoadFromFile(QStringLiteral(QV_TEST_DATA_DIR "/greet_debug.qvrun")));
  // One function passes the replay's state to the toolbar and both debug panels, so they cannot
  // show different moments of the run. It asks the replay afresh on each call, which is why the
  // pause handler can ignore its argument.
  const auto update = [&] {
    toolbar->ApplySession(replay.IsRunning(), replay.IsPaused(), replay.IsDebugging());
    debug->ApplySession(replay.IsRunning(), replay.IsPaused(), replay.LastDebugState());
    session->ApplySession(replay.IsRunning(), replay.IsPaused());
  };
  // The handlers are set before PlayThrough, because the replay reports its log lines and state
  // changes through them while it plays.
  replay.OnLog = [&](TIDEMessageKind AKind, const QString& AText) { output->Append(AKind, AText); };
  replay.OnDebugPaused = [&](const TQvDebugState&) { update(); };
  replay.OnDebugRunning = update;
  ASSERT_TRUE(replay.PlayThrough(TRunReplay::lkEvent, QStringLiteral("paused")));
  // The log handler just appends and does not select a page, so Messages has to be the active page
  // without help from the test.
  ASSERT_EQ(output->Pages()->ActivePageIndex(), int(TFrameOutput::pgMessages));
  form.Show();

  // Left slots: 0 gives the default 160, 120 is kept, the last takes the rest; splitters 6.
  std::vector<float> heights;
  // Hidden children are left out, so the list should hold three slots with a splitter between each
  // pair, five heights in all, in child order.
  for (int i = 0; i < left->ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(left->Children(i)); c && c->Visible())
      heights.push_back(c->Height());
  ASSERT_EQ(heights.size(), 5u);
  EXPECT_EQ(heights[0], 160);
  EXPECT_EQ(heights[1], 6);
  EXPECT_EQ(heights[2], 120);
  EXPECT_EQ(heights[3], 6);
  // The first two slots and the two splitters take 160 + 6 + 120 + 6 = 292, and the last slot gets
  // the rest of the column.
  EXPECT_EQ(heights[4], left->Height() - 160 - 6 - 120 - 6);

  QImage shot = form.MakeScreenshot();
  ASSERT_FALSE(shot.isNull());
  TControl* line = nullptr;
  // The walk visits the whole tree, but the test on line keeps the first match, so the header line
  // checked is that of the first tagged control in child order.
  std::function<void(TFmxObject*)> findLine = [&](TFmxObject* o) {
    if (auto* c = dynamic_cast<TControl*>(o); c && !line && c->TagString() == QStringLiteral("dock-line"))
      line = c;
    for (int i = 0; i < o->ChildrenCount(); ++i)
      findLine(o->Children(i));
  };
  findLine(left);
  ASSERT_NE(line, nullptr);
  const QRectF lineRect = line->AbsoluteRect();
  EXPECT_EQ(Pixel(shot, QPointF(lineRect.left() + 40, lineRect.top())), 0xFFD4DBE4u);
  EXPECT_EQ(Pixel(shot, InsideLeft(activity.Button(avDebug))), 0xFF1F61B0u);
  // The form is 760 high, so 740 lies 20 above its lower edge, near the foot of the strip.
  EXPECT_EQ(Pixel(shot, QPointF(activity.Host()->AbsoluteRect().left() + 1, 740)), 0xFFE9EDF2u);

  TKitListBox* frames = debug->CallStackList();
  ASSERT_EQ(frames->ItemIndex(), 0);
  const QRectF item = frames->ItemRect(0);
  // ItemRect is relative to the list's inner view, while the screenshot is read in form
  // coordinates, so the point has to be converted first.
  const QPointF itemPoint = frames->TreeView()->LocalToAbsolute(QPointF(item.left() + item.width() * 0.75, item.center().y()));
  EXPECT_EQ(Pixel(shot, itemPoint), 0xFF1F61B0u);

  // The rectangle is kept for the second screenshot too, which relies on the session bar staying
  // in place when the run resumes.
  const QRectF bar = session->RectSessionBar->AbsoluteRect();
  EXPECT_EQ(Pixel(shot, bar.center()), 0xFF1F61B0u);
  const QRectF memo = output->MemoMessages->AbsoluteRect();
  // The sample is inset from the lower right corner, so it reads the memo's background and not its
  // edge.
  EXPECT_EQ(Pixel(shot, QPointF(memo.right() - 30, memo.bottom() - 10)), 0xFFFAFBFCu);

  // The action group centred on the window.
  EXPECT_NEAR(toolbar->LytActions->AbsoluteRect().center().x(), 640, 1);

  // Playback goes on from the pause to the "running" event, whose handler updates the panels. A
  // QImage is a snapshot, so a new one is needed to see the bar change from blue to green.
  ASSERT_TRUE(replay.PlayThrough(TRunReplay::lkEvent, QStringLiteral("running")));
  shot = form.MakeScreenshot();
  EXPECT_EQ(Pixel(shot, bar.center()), 0xFF2E9F6Au);
  leftHost.Clear();
  bottomHost.Clear();
}

} // namespace
