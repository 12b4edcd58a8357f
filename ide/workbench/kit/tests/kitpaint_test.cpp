// The UI pack's painters and presets on live controls: the pack's button through its states
// on the stepped clock, the presets' settings and behaviour, and screens of both kinds.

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
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Runs the painters and presets on real controls and checks the properties they set, the answers
// to mouse and key calls made straight on the control, and pixels of a form's screenshot. Bind
// turns a static function and a data pointer into an event by filling its TMethod base, so a
// handler can write to a local log. The button tests share a fixture whose clock moves just when
// Advance is called, which makes the animations repeatable. Screen tests build, paint and show the
// form before they take the picture, then compare points with the theme's colours.
template <class E, class... A>
E Bind(void* data, void (*handler)(void*, A...)) {
  E e;
  static_cast<TMethod&>(e) = TEventOf<A...>::Make(data, handler);
  return e;
}

// Looks at direct children only. A count that stays the same after repeated state changes shows
// that animations are reused and not piled up.
int CountAnimations(TFmxObject* AHost) {
  int n = 0;
  for (int i = 0; i < AHost->ChildrenCount(); ++i)
    if (dynamic_cast<TFloatAnimation*>(AHost->Children(i))) ++n;
  return n;
}

struct KitButtonFixture : ::testing::Test {
  // Declared before the form, so the stepped clock exists before the controls do and outlives them
  // on destruction.
  TUIClockScope Clock;
  TIDETheme Theme;
  TForm Form;
  // Owned by Form, so the fixture does not delete it.
  TKitButton* Btn = nullptr;
  void SetUp() override {
    Form.SetBounds(0, 0, 300, 200);
    Btn = new TKitButton(&Form);
    Btn->SetParent(&Form);
    // 100 by 36 is large enough for the button to scale, and the inside and outside points used in
    // the tests are measured against this size.
    Btn->SetBounds(20, 20, 100, 36);
    Btn->SetText(QStringLiteral("Run"));
  }
};

TEST_F(KitButtonFixture, NeutralLightThroughHoverPressAndRelease) {
  PaintButton(&Theme, Btn, false);
  // TagFloat holds the button's state: 0.0 is normal, 0.1 hover and 0.2 pressed, while a primary
  // button at rest has 1.0.
  EXPECT_NEAR(Btn->TagFloat(), 0.0, 1e-9);
  EXPECT_EQ(Btn->CurrentFill(), 0xFFFFFFFFu);
  EXPECT_EQ(Btn->CurrentStroke(), 0xFFD4DBE4u);
  EXPECT_EQ(Btn->CurrentFontColor(), 0xFF141A24u);
  EXPECT_EQ(Btn->CornerRadius(), 6);

  Btn->DoMouseEnter();
  // State and colours change at once. The scale needs time, so it is read after the clock has
  // moved.
  EXPECT_NEAR(Btn->TagFloat(), 0.1, 1e-9);
  EXPECT_EQ(Btn->CurrentFill(), 0xFFEFF6FCu);
  EXPECT_EQ(Btn->CurrentStroke(), 0xFF1F61B0u);
  Clock->Advance(0.2);
  EXPECT_NEAR(Btn->Scale()->X(), 1.04, 1e-4);
  EXPECT_NEAR(Btn->Scale()->Y(), 1.04, 1e-4);

  Btn->MouseDown(mbRight, {}, 5, 5);  // only the left button presses
  EXPECT_NEAR(Btn->TagFloat(), 0.1, 1e-9);
  Btn->MouseDown(mbLeft, {}, 5, 5);
  EXPECT_NEAR(Btn->TagFloat(), 0.2, 1e-9);
  EXPECT_EQ(Btn->CurrentFill(), 0xFFB8D7F4u);
  Clock->Advance(0.05);
  // After 0.05 the scale is still on its way from 1.04 to 0.96, and another 0.1 is enough to
  // finish it.
  EXPECT_LT(Btn->Scale()->X(), 1.04f);
  EXPECT_GT(Btn->Scale()->X(), 0.96f);
  Clock->Advance(0.1);
  EXPECT_NEAR(Btn->Scale()->X(), 0.96, 1e-4);

  Btn->MouseUp(mbLeft, {}, 10, 10);  // inside: hover again
  EXPECT_NEAR(Btn->TagFloat(), 0.1, 1e-9);
  EXPECT_EQ(Btn->CurrentFill(), 0xFFEFF6FCu);
  Clock->Advance(0.2);
  EXPECT_NEAR(Btn->Scale()->X(), 1.04, 1e-4);

  Btn->MouseDown(mbLeft, {}, 5, 5);
  // x = 150 is beyond the width of 100, so the release drops the hover state as well as the
  // pressed one.
  Btn->MouseUp(mbLeft, {}, 150, 10);  // outside: normal
  EXPECT_NEAR(Btn->TagFloat(), 0.0, 1e-9);
  EXPECT_EQ(Btn->CurrentFill(), 0xFFFFFFFFu);
  Clock->Advance(0.2);
  EXPECT_NEAR(Btn->Scale()->X(), 1.0, 1e-4);
  EXPECT_EQ(CountAnimations(Btn), 2);  // one per axis, reused

  // The edges: the last pixel column is inside, the right and bottom edges are not.
  for (auto [x, y, tag] : {std::tuple{99.5f, 35.5f, 0.1}, std::tuple{100.0f, 10.0f, 0.0}, std::tuple{10.0f, 36.0f, 0.0}}) {
    // Pressed afresh for each point, as the release decides the state from its coordinates. In a
    // 100 by 36 button (99.5, 35.5) is inside and gives 0.1, while x = 100 or y = 36 is already
    // outside and gives 0.0.
    Btn->MouseDown(mbLeft, {}, 5, 5);
    Btn->MouseUp(mbLeft, {}, x, y);
    EXPECT_NEAR(Btn->TagFloat(), tag, 1e-9) << x << "," << y;
  }
}

TEST_F(KitButtonFixture, PrimaryDarkWhiteTextAndRepaintingKeepsOneAnimationPerAxis) {
  Theme.SetDarkMode(true);
  // The second round paints a button that is already painted. If painting added animations anew,
  // there would be four at the end, not two.
  for (int round = 0; round < 2; ++round) {
    PaintButton(&Theme, Btn, true);
    EXPECT_NEAR(Btn->TagFloat(), 1.0, 1e-9);
    EXPECT_EQ(Btn->CurrentFill(), 0xFF2F7ACCu);
    EXPECT_EQ(Btn->CurrentFontColor(), 0xFFFFFFFFu);
    Btn->DoMouseEnter();
    EXPECT_EQ(Btn->CurrentFill(), 0xFF5496DCu);
    Btn->MouseDown(mbLeft, {}, 1, 1);
    EXPECT_EQ(Btn->CurrentFill(), 0xFF194376u);
    EXPECT_EQ(Btn->CurrentStroke(), 0xFF194376u);
    // The pointer leaves with the button still held, so the next round also checks that painting
    // brings back the normal colours after a press without a release.
    Btn->DoMouseLeave();
    Clock->Advance(0.2);
  }
  EXPECT_EQ(CountAnimations(Btn), 2);
  // A neutral button in the dark kind shows the theme's text.
  PaintButton(&Theme, Btn, false);
  // The button was primary until now, so the repaint must replace its white text and blue fill.
  EXPECT_EQ(Btn->CurrentFontColor(), Theme.Text());
  EXPECT_EQ(Btn->CurrentFill(), Theme.Panel());
}

TEST_F(KitButtonFixture, SmallButtonsChangeColourButDoNotScale) {
  // Each size falls short in one direction: 50 is too narrow, 28 is too low. Either one alone is
  // enough to stop the scaling.
  for (QSizeF size : {QSizeF(50, 36), QSizeF(100, 28)}) {
    Btn->SetBounds(20, 20, size.width(), size.height());
    PaintButton(&Theme, Btn, false);
    Btn->DoMouseEnter();
    Clock->Advance(0.2);
    EXPECT_EQ(Btn->CurrentFill(), 0xFFEFF6FCu);
    // Compared exactly, not with a tolerance: the scale must not have moved at all.
    EXPECT_EQ(Btn->Scale()->X(), 1.0f) << size.width();
    // Back to normal, so the next size does not start from the hover state.
    Btn->DoMouseLeave();
  }
}

TEST(KitPaintTest, NullThemeOrControlDoesNothing) {
  TIDETheme theme;
  TKitListBox list;
  // Read before the call, so the null theme can be shown to change nothing. The null controls
  // below have no result to compare; those calls just have to return.
  const TAlphaColor before = list.SelectedFillColor();
  PaintKitListBox(nullptr, &list);
  EXPECT_EQ(list.SelectedFillColor(), before);
  PaintKitControl(&theme, nullptr);
  PaintKitListBox(&theme, nullptr);
  PaintKitTreeView(&theme, nullptr);
  PaintKitGrid(&theme, nullptr);
  PaintKitEdit(&theme, nullptr);
  PaintKitPageControl(&theme, nullptr);
  PaintKitTabSet(&theme, nullptr);
  PaintButton(&theme, static_cast<TKitButton*>(nullptr), true);
  KitStyleButton(static_cast<TKitButton*>(nullptr), true);
  KitStyleListBox(nullptr);
  KitSetListMouseEvents(nullptr, {}, {}, {});
  KitSetListKeyDown(nullptr, {});
  KitStyleTreeView(nullptr);
  KitStylePropertyGrid(nullptr);
  KitPaintPropertyGrid(nullptr);
  KitSizeEdit(nullptr);
  KitStyleEdit(nullptr);
  KitStylePageControl(nullptr);
  KitStyleTabSet(nullptr);
  KitPrepareButton(nullptr);
}

TEST(KitPaintTest, ColoursOfEveryPackControlFollowTheKind) {
  // These controls have no parent and are never shown: the painters set properties, and those can
  // be read back without a form.
  for (bool dark : {false, true}) {
    TIDETheme t;
    t.SetDarkMode(dark);
    TKitTreeView tree;
    PaintKitTreeView(&t, &tree);
    EXPECT_EQ(tree.FillColor(), t.PanelAlt());
    EXPECT_EQ(tree.StrokeColor(), t.Border());
    EXPECT_EQ(tree.NodeFillColor(), t.PanelAlt());
    EXPECT_EQ(tree.NodeFontColor(), t.Text());
    EXPECT_EQ(tree.SelectedFillColor(), t.Accent());
    // White in both kinds, since it stands on the accent colour and not on a panel.
    EXPECT_EQ(tree.SelectedFontColor(), 0xFFFFFFFFu);
    EXPECT_EQ(tree.HeaderFillColor(), t.Panel());
    TKitEdit edit;
    PaintKitEdit(&t, &edit);
    EXPECT_EQ(edit.TextColor(), t.Text());
    TKitPageControl pages;
    PaintKitPageControl(&t, &pages);
    // Painting the page control must reach the tab set inside it, where the tab colours are kept.
    TKitTabSet* s = pages.TabSet();
    EXPECT_EQ(s->TabFillColor(), t.Panel());
    EXPECT_EQ(s->ActiveTabFillColor(), t.PanelAlt());
    EXPECT_EQ(s->TabTextColor(), t.TextMuted());
    EXPECT_EQ(s->ActiveTabTextColor(), t.Text());
    EXPECT_EQ(s->ActiveTabStrokeColor(), t.Accent());
    // Hover and pressed fills differ between the two kinds, while the pressed close button below
    // has one colour for both.
    EXPECT_EQ(s->HoverTabFillColor(), dark ? 0xFF193A62u : 0xFFEFF6FCu);
    EXPECT_EQ(s->PressedTabFillColor(), dark ? 0xFF194376u : 0xFFB8D7F4u);
    EXPECT_EQ(s->CloseHoverFillColor(), t.AccentHover());
    EXPECT_EQ(s->ClosePressedFillColor(), 0xFF194376u);
    EXPECT_EQ(s->HoverTabStrokeColor(), t.Accent());
    EXPECT_EQ(s->PressedTabStrokeColor(), t.Accent());
    EXPECT_EQ(s->HoverTabTextColor(), t.Text());
    EXPECT_EQ(s->PressedTabTextColor(), t.Text());
    // The painter also sets the shape and spacing of the tabs, not just their colours.
    EXPECT_EQ(s->TabShape(), tsRound);
    EXPECT_EQ(s->Rounding(), 6);
    EXPECT_EQ(s->Spacing(), 4);
    EXPECT_EQ(s->TextSpacing(), 8);
    // The page control's own fill and outline.
    EXPECT_EQ(pages.FillColor(), t.PanelAlt());
    EXPECT_EQ(pages.StrokeColor(), t.Border());
    TKitGrid grid;
    PaintKitGrid(&t, &grid);
    TKitGridAppearance* a = grid.Appearance();
    EXPECT_EQ(a->FixedLayout()->Fill()->Color(), t.Panel());
    EXPECT_EQ(a->FixedLayout()->Font()->Color(), t.Text());
    // The line colour is set on each of these layouts separately, so one left out would show other
    // lines in that cell state.
    for (TKitGridLayout* l : {a->NormalLayout(), a->SelectedLayout(), a->FocusedLayout(), a->FixedLayout(),
                              a->FixedSelectedLayout()})
      EXPECT_EQ(l->Stroke()->Color(), t.Border());
  }
}

// ---- presets ----

TEST(KitPresetTest, ListBoxPresetAndHandlersOnTheInnerView) {
  TForm form;
  auto* list = new TKitListBox(&form);
  list->SetParent(&form);
  list->SetBounds(0, 0, 200, 150);
  // Switched on first, so the preset has something to undo. Otherwise the checks could pass on
  // default values alone.
  list->SetShowHeader(true);
  list->SetAllowReorder(true);
  list->SetDragDropMode(TKitDragDropMode::ddmMove);
  KitStyleListBox(list);
  EXPECT_FALSE(list->ShowHeader());
  EXPECT_FALSE(list->AllowReorder());
  EXPECT_EQ(list->DragDropMode(), TKitDragDropMode::ddmNone);
  EXPECT_EQ(list->FixedItemHeight(), 28);
  EXPECT_TRUE(list->ShowFocus());

  struct Log {
    // The handlers are static and reach this list through the data pointer given to Bind.
    QStringList Seen;
    static void Down(void* d, TObject*, TMouseButton, TShiftState, float, float) { static_cast<Log*>(d)->Seen << "down"; }
    static void Move(void* d, TObject*, TShiftState, float, float) { static_cast<Log*>(d)->Seen << "move"; }
    static void Up(void* d, TObject*, TMouseButton, TShiftState, float, float) { static_cast<Log*>(d)->Seen << "up"; }
    static void Key(void* d, TObject*, quint16&, QChar&, TShiftState) { static_cast<Log*>(d)->Seen << "key"; }
  } log;
  list->AddItem(QStringLiteral("a"));
  KitSetListMouseEvents(list, Bind<TMouseEvent>(&log, &Log::Down), Bind<TMouseMoveEvent>(&log, &Log::Move),
                        Bind<TMouseEvent>(&log, &Log::Up));
  KitSetListKeyDown(list, Bind<TKeyEvent>(&log, &Log::Key));
  // The calls go to the inner view, so handlers set on the outer list alone would record nothing.
  TKitListBoxTree* inner = list->TreeView();
  ASSERT_NE(inner, nullptr);
  inner->MouseDown(mbLeft, {}, 5, 5);
  inner->MouseMove({}, 6, 6);
  inner->MouseUp(mbLeft, {}, 6, 6);
  // Variables and not literals, as the key handler takes both by reference.
  quint16 key = 0;
  QChar ch('x');
  inner->KeyDown(key, ch, {});
  // Compares order and number together: a handler attached twice would show up as a repeated word.
  EXPECT_EQ(log.Seen, (QStringList{"down", "move", "up", "key"}));
  // The outer list must carry the same handlers as the inner view.
  EXPECT_EQ(list->OnMouseUp.Data, static_cast<void*>(&log));
  EXPECT_EQ(list->OnKeyDown.Data, static_cast<void*>(&log));
}

TEST(KitPresetTest, TreeViewPresetAddsOneColumnOnce) {
  TKitTreeView tree;
  tree.SetHeaderTopSize(24);
  tree.SetShowNodeLines(false);
  tree.SetStretchColumns(false);
  KitStyleTreeView(&tree);
  // The second call must find the column already there; adding blindly would make two.
  KitStyleTreeView(&tree);
  EXPECT_EQ(tree.ColumnCount(), 1);
  EXPECT_TRUE(tree.StretchColumns());
  EXPECT_EQ(tree.HeaderTopSize(), 0);
  EXPECT_EQ(tree.HeaderBottomSize(), 0);
  EXPECT_TRUE(tree.ShowNodeLines());
  // Unlike the list box preset, this one leaves dragging on, as a move.
  EXPECT_EQ(tree.DragDropMode(), TKitDragDropMode::ddmMove);
}

TEST(KitPresetTest, PropertyGridHasTwoColumnsAndTheSecondFollowsTheWidth) {
  TForm form;
  auto* grid = new TKitGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 400, 200);
  KitStylePropertyGrid(grid);
  EXPECT_EQ(grid->ColumnCount(), 2);
  // The preset sets up columns but no rows; whoever fills the grid sets the row count.
  EXPECT_EQ(grid->RowCount(), 0);
  EXPECT_EQ(grid->FixedRows(), 0);
  EXPECT_EQ(grid->FixedColumns(), 0);
  EXPECT_EQ(grid->DefaultRowHeight(), 22);
  EXPECT_EQ(grid->ColumnWidths(0), 120);
  // The first column keeps 120 and the second takes the rest: 400 - 120 = 280, and 300 - 120 = 180
  // once the grid is narrower.
  EXPECT_EQ(grid->ColumnWidths(1), 280);
  grid->SetWidth(300);
  EXPECT_EQ(grid->ColumnWidths(1), 180);
  const TKitGridOptions* o = grid->Options();
  EXPECT_FALSE(o->Editing()->Enabled());
  EXPECT_EQ(o->Sorting()->Mode(), gsmNone);
  EXPECT_FALSE(o->Filtering()->DropDown());
  EXPECT_TRUE(o->Mouse()->ColumnSizing());
  EXPECT_EQ(o->Mouse()->SizingMargin(), 8);
  EXPECT_FALSE(o->Mouse()->AutoSizeOnDblClick());
  EXPECT_FALSE(o->ScrollBars()->ShowHorizontal());
  EXPECT_FALSE(o->URL()->Display());
  EXPECT_FALSE(o->URL()->Open());

  // The dark painting comes first, so a colour that KitPaintPropertyGrid fails to set would still
  // be dark and fail below.
  TIDETheme dark;
  dark.SetDarkMode(true);
  PaintKitGrid(&dark, grid);
  KitPaintPropertyGrid(grid);  // fixed light colours win
  const TKitGridAppearance* a = grid->Appearance();
  EXPECT_EQ(a->Fill()->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(a->Stroke()->Color(), 0xFFD4DBE4u);
  EXPECT_EQ(a->NormalLayout()->Fill()->Color(), 0xFFFFFFFFu);
  EXPECT_EQ(a->NormalLayout()->Font()->Color(), 0xFF141A24u);
  for (const TKitGridLayout* l : {a->SelectedLayout(), a->FocusedLayout()}) {
    EXPECT_EQ(l->Fill()->Color(), 0xFF1F61B0u);
    EXPECT_EQ(l->Font()->Color(), 0xFFFFFFFFu);
  }
}

TEST(KitPresetTest, EditSizeAndDarkText) {
  TKitEdit edit;
  // No theme is passed to either preset, so the text colour is a fixed dark one.
  KitSizeEdit(&edit);
  KitStyleEdit(&edit);
  EXPECT_EQ(edit.Height(), 28);
  EXPECT_EQ(edit.TextColor(), 0xFF141A24u);
}

TEST(KitPresetTest, StyledPageControlKeepsItsPageOnTheWheel) {
  TForm form;
  auto* pages = new TKitPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(0, 0, 300, 200);
  pages->AddContainer(QStringLiteral("One"));
  pages->AddContainer(QStringLiteral("Two"));
  // Wheel and keyboard are switched on first to give the preset something to turn off, and there
  // are two pages so that a wheel turn has somewhere to go.
  pages->SetSelectByWheel(true);
  pages->SetKeyboardEditing(true);
  pages->SetActivePageIndex(0);
  KitStylePageControl(pages);
  EXPECT_EQ(pages->TabTopMargin(), 4);
  EXPECT_EQ(pages->CloseMode(), tcmNone);
  EXPECT_EQ(pages->InsertMode(), timNone);
  EXPECT_FALSE(pages->ShowTabListButton());
  EXPECT_FALSE(pages->KeyboardEditing());
  EXPECT_FALSE(pages->AllowReorder());
  EXPECT_FALSE(pages->SelectByWheel());
  pages->TabSet()->SetSelectByWheel(true);  // even so, the blocker swallows the turn
  // True means the turn was handled. It is sent to the tab set and to the page control, and
  // neither may move the page from 0 to 1.
  EXPECT_TRUE(pages->TabSet()->MouseWheel({}, -120));
  EXPECT_TRUE(pages->MouseWheel({}, -120));
  EXPECT_EQ(pages->ActivePageIndex(), 0);
}

TEST(KitPresetTest, StyledTabSetLeavesClosingToTheOwner) {
  TForm form;
  auto* tabs = new TKitTabSet(&form);
  tabs->SetParent(&form);
  tabs->SetBounds(0, 0, 400, 36);
  tabs->AddTab(QStringLiteral("main"));
  tabs->AddTab(QStringLiteral("Form1"));
  KitStyleTabSet(tabs);
  EXPECT_EQ(tabs->InsertMode(), timNone);
  // tcmTabs puts a close button on the tabs, while tcaNone leaves the tab in place when it is
  // clicked. The click only raises OnTabClose, and the owner decides.
  EXPECT_EQ(tabs->CloseMode(), tcmTabs);
  EXPECT_EQ(tabs->CloseAction(), tcaNone);
  EXPECT_FALSE(tabs->ShowTabListButton());
  EXPECT_FALSE(tabs->KeyboardEditing());
  EXPECT_FALSE(tabs->AllowReorder());
  EXPECT_EQ(tabs->TabShape(), tsRound);
  EXPECT_EQ(tabs->Rounding(), 6);
  EXPECT_EQ(tabs->Overlap(), 0);
  EXPECT_EQ(tabs->Slope(), 0);
  EXPECT_EQ(tabs->Spacing(), 4);
  struct Log {
    QList<qint32> Closed;
    static void Hit(void* d, TObject*, qint32 index, TKitTabCloseAction&) { static_cast<Log*>(d)->Closed << index; }
  } log;
  tabs->OnTabClose = Bind<TKitTabCloseEvent>(&log, &Log::Hit);
  // Given in the tab set's own coordinates, which is what MouseDown and MouseUp take. An empty
  // rectangle has no usable centre, so the test stops there.
  const QRectF close = tabs->CloseButtonRect(1);
  ASSERT_FALSE(close.isEmpty());
  tabs->MouseDown(mbLeft, {}, float(close.center().x()), float(close.center().y()));
  tabs->MouseUp(mbLeft, {}, float(close.center().x()), float(close.center().y()));
  EXPECT_EQ(log.Closed, QList<qint32>{1});
  // Still two tabs, although the close event has come for index 1.
  EXPECT_EQ(tabs->TabCount(), 2);
  // A tab the owner adds later has its close button too.
  tabs->AddTab(QStringLiteral("Unit2"));
  // Inserting at 0 moves the others up: Unit3 is 0, main 1, Form1 2 and Unit2 3. Indexes 0 and 3
  // are therefore the two tabs added after the preset.
  tabs->InsertTab(0, QStringLiteral("Unit3"));
  EXPECT_TRUE(tabs->Tabs(0)->ShowCloseButton());
  EXPECT_TRUE(tabs->Tabs(3)->ShowCloseButton());
  const QRectF later = tabs->CloseButtonRect(3);
  ASSERT_FALSE(later.isEmpty());
  tabs->MouseDown(mbLeft, {}, float(later.center().x()), float(later.center().y()));
  tabs->MouseUp(mbLeft, {}, float(later.center().x()), float(later.center().y()));
  // The second click adds index 3 to the log, and again no tab goes away.
  EXPECT_EQ(log.Closed, (QList<qint32>{1, 3}));
  EXPECT_EQ(tabs->TabCount(), 4);
}

TEST(KitPresetTest, ToolButtonAndPreparedButton) {
  TForm form;
  // The form is passed twice, first as owner and then as parent; the checks below cover both.
  TKitButton* b = KitCreateToolButton(&form, &form, TAlignLayout::Left, 90, QStringLiteral("Run"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Owner(), &form);
  EXPECT_EQ(b->Parent(), &form);
  EXPECT_EQ(b->Align(), TAlignLayout::Left);
  EXPECT_EQ(b->Width(), 90);
  EXPECT_EQ(b->Text(), QStringLiteral("Run"));
  EXPECT_EQ(b->Margins()->Left(), 4);
  EXPECT_EQ(b->Margins()->Top(), 10);
  EXPECT_EQ(b->Margins()->Right(), 4);
  EXPECT_EQ(b->Margins()->Bottom(), 10);
  // These three start out wrong, so that KitPrepareButton has to put them right.
  b->SetTextVisible(false);
  b->SetCanFocus(true);
  b->RotationCenter()->SetX(0);
  KitPrepareButton(b);
  EXPECT_TRUE(b->TextVisible());
  EXPECT_TRUE(b->ShowHint());
  EXPECT_FALSE(b->CanFocus());
  EXPECT_EQ(b->Cursor(), crHandPoint);
  EXPECT_TRUE(b->DisableFocusEffect());
  // The centre is a fraction of the button's size, so 0.5 is its middle whatever the size.
  EXPECT_EQ(b->RotationCenter()->X(), 0.5f);
  EXPECT_EQ(b->RotationCenter()->Y(), 0.5f);
}

TEST(KitPresetTest, StyledPackButtonStaysLightWhileTheIdeIsDark) {
  // This theme is dark but is not handed to the button. KitStyleButton takes no theme, and its
  // colours must stay the light ones.
  TIDETheme ide;
  ide.SetDarkMode(true);
  TKitButton b;
  KitStyleButton(&b, false);
  EXPECT_EQ(b.CurrentFill(), 0xFFFFFFFFu);
  EXPECT_EQ(b.CurrentFontColor(), 0xFF141A24u);
  // Restyled on the same button, so the primary colours must replace the neutral ones.
  KitStyleButton(&b, true);
  EXPECT_EQ(b.CurrentFill(), 0xFF1F61B0u);
  EXPECT_EQ(b.CurrentFontColor(), 0xFFFFFFFFu);
  EXPECT_FALSE(b.CanFocus());
}

// Screens of both kinds: list selection in Accent with white text, the tree's backdrop, the
// grid's selected and normal cells, active and inactive tabs with the Accent stroke, the
// pack's buttons with their corners outside the radius.
TEST(KitPaintScreenTest, PackControlsInBothKinds) {
  for (bool dark : {false, true}) {
    TIDETheme t;
    t.SetDarkMode(dark);
    TForm form;
    form.SetBounds(0, 0, 600, 320);
    // Gives the form the theme's background, which the button corners are compared with further
    // down.
    PaintForm(&t, &form);

    auto* list = new TKitListBox(&form);
    list->SetParent(&form);
    list->SetBounds(10, 10, 180, 120);
    KitStyleListBox(list);
    for (const char* s : {"alpha", "beta", "gamma"}) list->AddItem(QString::fromLatin1(s));
    // The middle row, so there is an unselected row above it to compare with.
    list->SetItemIndex(1);
    PaintKitListBox(&t, list);

    auto* tree = new TKitTreeView(&form);
    tree->SetParent(&form);
    tree->SetBounds(210, 10, 180, 120);
    KitStyleTreeView(tree);
    tree->AddNode(nullptr, QStringLiteral("Project"));
    TKitTreeNode* sel = tree->AddNode(nullptr, QStringLiteral("Units"));
    tree->SetSelectedNode(sel);
    PaintKitTreeView(&t, tree);

    auto* grid = new TKitGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(10, 150, 260, 100);
    KitStylePropertyGrid(grid);
    // The preset leaves the grid without rows, so they must be added before a cell can be
    // selected.
    grid->SetRowCount(3);
    PaintKitGrid(&t, grid);
    // Column 1, row 1. If the selection were refused, the pixel checks of the grid would mean
    // nothing, so the test stops.
    ASSERT_TRUE(grid->SelectCell(1, 1));

    auto* tabs = new TKitTabSet(&form);
    tabs->SetParent(&form);
    tabs->SetBounds(290, 150, 300, 36);
    tabs->AddTab(QStringLiteral("main"));
    tabs->AddTab(QStringLiteral("Form1"));
    tabs->SetTabIndex(0);
    PaintKitTabSet(&t, tabs);

    auto* edit = new TKitEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 270, 200, 28);
    edit->SetText(QStringLiteral("x"));
    PaintKitEdit(&t, edit);

    TKitButton* btns[2];
    for (int i = 0; i < 2; ++i) {
      btns[i] = new TKitButton(&form);
      btns[i]->SetParent(&form);
      btns[i]->SetBounds(290 + i * 120, 210, 100, 36);
      btns[i]->SetText(QStringLiteral("OK"));
      KitPrepareButton(btns[i]);
      // The first button is neutral and the second primary, and the checks at the end use the same
      // rule.
      PaintButton(&t, btns[i], i == 1);
    }

    form.Show();
    // One picture serves the checks below, so it is taken after the controls have been filled,
    // painted and shown.
    const QImage shot = form.MakeScreenshot();
    auto at = [&](QPointF p) { return shot.pixel(int(p.x()), int(p.y())); };
    // Points are cut down to whole pixels by at(). A tolerance of 4 suits flat fills; thin or
    // curved outlines are blended with what lies beside them and pass a wider one.
    auto expect = [&](QPointF p, TAlphaColor c, const char* what, int tol = 4) {
      EXPECT_TRUE(NearColor(at(p), c, tol)) << (dark ? "dark " : "light ") << what << " " << std::hex << at(p);
    };

    // List: the selected row in Accent beside its text, white text in it, others PanelAlt.
    const QRectF row = list->ItemRect(1).translated(10, 10 + list->TreeView()->Position()->Y());
    // The row's rectangle belongs to the inner view, so the list's position and the inner view's
    // top are added to it. Ten pixels from the right edge is clear of the short text.
    expect(QPointF(row.right() - 10, row.center().y()), t.Accent(), "list selection");
    // Counts near-white pixels in the first 80 columns of the row, where the text is. The
    // tolerance of 40 also takes in softened letter edges, and more than 5 are needed so that a
    // stray pixel does not count as text.
    int white = 0;
    for (int x = int(row.left()); x < int(row.left()) + 80; ++x)
      for (int y = int(row.top()); y < int(row.bottom()); ++y)
        if (NearColor(shot.pixel(x, y), 0xFFFFFFFF, 40)) ++white;
    EXPECT_GT(white, 5) << dark;
    // Rows are 28 high, so going up by 28 lands in the unselected row above.
    expect(QPointF(row.right() - 10, row.center().y() - 28), t.PanelAlt(), "list item");
    // Three rows of 28 from y = 10 end at 94, and the list ends at 130, so y = 125 is empty space
    // under the items.
    expect(QPointF(100, 125), t.PanelAlt(), "list backdrop");

    // Tree: the backdrop under the nodes, the selected node in Accent.
    expect(QPointF(300, 120), t.PanelAlt(), "tree backdrop");
    // Moved by the tree's position, since the screenshot uses the form's coordinates.
    const QRectF node = tree->NodeRect(sel).translated(210, 10);
    expect(QPointF(node.right() - 10, node.center().y()), t.Accent(), "tree selection");

    // Grid: selected cell Accent, a normal cell PanelAlt.
    expect(grid->CellRect(1, 1).translated(10, 150).center() + QPointF(40, 0), t.Accent(), "grid selected");
    // The second column is 260 - 120 = 140 wide, so 40 to the right of its centre is still inside
    // the cell. Row 2 is not selected.
    expect(grid->CellRect(1, 2).translated(10, 150).center() + QPointF(40, 0), t.PanelAlt(), "grid cell");

    // Tabs: the active one PanelAlt with its Accent outline, the other Panel.
    const QRectF active = tabs->TabRect(0).translated(290, 150);
    const QRectF other = tabs->TabRect(1).translated(290, 150);
    expect(QPointF(active.left() + 5, active.center().y()), t.PanelAlt(), "active tab");
    // The outline is a thin line at the very top of the tab, hence the tolerance of 60.
    expect(QPointF(active.center().x(), active.top()), t.Accent(), "active tab stroke", 60);
    expect(QPointF(other.left() + 5, other.center().y()), t.Panel(), "inactive tab");

    // Edit: the themed backdrop beside its text.
    expect(QPointF(190, 284), t.PanelAlt(), "edit backdrop");

    // Buttons: the fill beside the caption, the corner outside the radius unfilled.
    for (int i = 0; i < 2; ++i) {
      // bsNormal, because the mouse has touched neither button.
      const TIDEButtonColors c = ButtonColors(t, i == 1, bsNormal);
      const QPointF o(btns[i]->Position()->X(), btns[i]->Position()->Y());
      // Half of the height of 36 and 10 from the left, which keeps clear of the centred caption.
      expect(o + QPointF(10, 18), c.Fill, i ? "primary fill" : "neutral fill");
      expect(o + QPointF(50, 0.5), c.Stroke, "button stroke", 60);
      // The top left point lies outside the rounded corner, so the form's background must show
      // there.
      expect(o, t.Background(), "button corner");
    }
  }
}

// The strip's own buttons take the theme's hover and pressed fills.
TEST(KitPaintScreenTest, TabStripButtonsTakeTheHoverAndPressedFills) {
  for (bool dark : {false, true}) {
    TIDETheme t;
    t.SetDarkMode(dark);
    TForm form;
    form.SetBounds(0, 0, 400, 60);
    auto* tabs = new TKitTabSet(&form);
    tabs->SetParent(&form);
    tabs->SetBounds(0, 0, 400, 36);
    tabs->AddTab(QStringLiteral("main"));
    // Gives the strip a button for adding tabs; without it InsertButtonRect would have nothing to
    // return.
    tabs->SetInsertMode(timButton);
    PaintKitTabSet(&t, tabs);
    form.Show();
    const QRectF b = tabs->InsertButtonRect();
    ASSERT_FALSE(b.isEmpty());
    tabs->MouseMove({}, float(b.center().x()), float(b.center().y()));
    // Off the middle of the button, so a sign drawn there is not read in place of the fill.
    const QPoint probe(int(b.left()) + 5, int(b.center().y()) + 6);
    EXPECT_TRUE(NearColor(form.MakeScreenshot().pixel(probe), t.HoverFill())) << dark;
    tabs->MouseDown(mbLeft, {}, float(b.center().x()), float(b.center().y()));
    // A new picture is taken for each state, as an earlier one does not change with the control.
    EXPECT_TRUE(NearColor(form.MakeScreenshot().pixel(probe), t.NeutralPressedFill())) << dark;
    // The press was with the left button and the release is with the right, which must not count
    // as a click, so there is still one tab.
    tabs->MouseUp(mbRight, {}, float(b.center().x()), float(b.center().y()));  // no insert
    EXPECT_EQ(tabs->TabCount(), 1);
  }
}

// The grid's fixed row and column in Panel, its cell lines in Border; a page control's own
// outline in Border around its PanelAlt page.
TEST(KitPaintScreenTest, GridHeadersLinesAndPageOutlineInBothKinds) {
  for (bool dark : {false, true}) {
    TIDETheme t;
    t.SetDarkMode(dark);
    TForm form;
    form.SetBounds(0, 0, 600, 260);
    PaintForm(&t, &form);
    auto* grid = new TKitGrid(&form);  // 5 x 5 with one fixed row and column
    grid->SetParent(&form);
    grid->SetBounds(10, 10, 300, 130);
    // Column first, then row: this text is in the fixed row, above column 1.
    grid->SetCells(1, 0, QStringLiteral("Name"));
    PaintKitGrid(&t, grid);
    auto* pages = new TKitPageControl(&form);
    pages->SetParent(&form);
    pages->SetBounds(340, 10, 240, 200);
    pages->AddContainer(QStringLiteral("One"));
    PaintKitPageControl(&t, pages);
    form.Show();
    const QImage shot = form.MakeScreenshot();
    auto expect = [&](QPointF p, TAlphaColor c, const char* what, int tol = 4) {
      const QRgb got = shot.pixel(int(p.x()), int(p.y()));
      EXPECT_TRUE(NearColor(got, c, tol)) << (dark ? "dark " : "light ") << what << " " << std::hex << got;
    };
    // Column 2 of the fixed row, which has no text, so the probe reads plain fill.
    const QRectF head = grid->CellRect(2, 0).translated(10, 10);
    expect(QPointF(head.center().x(), head.top() + 4), t.Panel(), "fixed row");
    const QRectF side = grid->CellRect(0, 2).translated(10, 10);
    expect(QPointF(side.left() + 4, side.center().y()), t.Panel(), "fixed column");
    const QRectF cell = grid->CellRect(2, 2).translated(10, 10);
    expect(QPointF(cell.center().x(), cell.center().y()), t.PanelAlt(), "cell");
    // A cell's lines run along its right and bottom edges. Taking off 0.5 before the cut to whole
    // pixels picks the last pixel inside: an edge at 200 gives 199.5 and so column 199.
    expect(QPointF(cell.right() - 0.5, cell.center().y()), t.Border(), "column line");
    expect(QPointF(cell.center().x(), cell.bottom() - 0.5), t.Border(), "row line");
    // The page control: its outline at the bottom edge, its page PanelAlt inside.
    expect(QPointF(340 + 120, 10 + 199.5), t.Border(), "page outline");
    // 340.5 is cut down to 340, the control's first column. In the same way 209.5 above gives 209,
    // the last row of a control that spans 10 to 210.
    expect(QPointF(340 + 0.5, 10 + 150), t.Border(), "page outline left");
    // Well inside the control and below its tabs, so it shows the page and not the outline.
    expect(QPointF(340 + 120, 10 + 150), t.PanelAlt(), "page");
  }
}

}  // namespace
