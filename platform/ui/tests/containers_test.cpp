// Containers, scroll boxes and lists place and pick their children.
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/scrollbox.h"

#include <gtest/gtest.h>

namespace {
// Makes the parent both owner and visual parent, so a child is freed with the container standing
// on the test's stack. The size is set before SetParent, so a layout that places children as they
// arrive finds it already there.
TControl* Box(TControl* parent, float w, float h) {
  auto* c = new TControl(parent);
  c->SetBounds(0, 0, w, h);
  c->SetParent(parent);
  return c;
}
}  // namespace

TEST(Containers, TabsShowOnlyTheActiveItemUnderTheStrip) {
  TTabControl tabs;
  tabs.SetBounds(0, 0, 300, 200);
  TTabItem* a = tabs.Add(QStringLiteral("A"));
  TTabItem* b = tabs.Add(QStringLiteral("B"));
  // The first tab added becomes the active one without any call to select it; adding the second
  // does not take that over.
  EXPECT_EQ(tabs.TabIndex(), 0);
  EXPECT_TRUE(a->Visible());
  EXPECT_FALSE(b->Visible());
  // The strip takes 30 units off the top, leaving 200 - 30 = 170 for the page.
  EXPECT_EQ(a->BoundsRect(), QRectF(0, 30, 300, 170));
  tabs.MouseDown(mbLeft, TShiftState{}, 150, 10);  // the second title (120 wide each)
  EXPECT_EQ(tabs.ActiveTab(), b);
  EXPECT_FALSE(a->Visible());
  // Deleting the active tab must not leave the index at 1, past the end: it falls back to the
  // remaining tab.
  delete b;
  EXPECT_EQ(tabs.TabIndex(), 0);
}

TEST(Containers, FlowGridAndScaledLayoutsPlaceTheirChildren) {
  TFlowLayout flow;
  flow.SetBounds(0, 0, 100, 100);
  flow.SetHorizontalGap(5);
  TControl* f1 = Box(&flow, 40, 10);
  TControl* f2 = Box(&flow, 40, 20);
  TControl* f3 = Box(&flow, 40, 10);
  // The first line takes 40 + 5 + 40 = 85 units; a third box would need 85 + 5 + 40 = 130 of 100,
  // so it starts a new line, without a leading gap.
  flow.Realign();
  EXPECT_EQ(f1->BoundsRect(), QRectF(0, 0, 40, 10));
  EXPECT_EQ(f2->BoundsRect(), QRectF(45, 0, 40, 20));
  EXPECT_EQ(f3->BoundsRect(), QRectF(0, 20, 40, 10));  // wrapped under the tallest

  TGridLayout grid;
  grid.SetBounds(0, 0, 130, 200);
  // The 1 x 1 sizes are replaced by the 64 x 64 cell. A width of 130 holds two columns (128), so
  // the third child opens the second row.
  TControl* g[3] = {Box(&grid, 1, 1), Box(&grid, 1, 1), Box(&grid, 1, 1)};
  grid.Realign();
  EXPECT_EQ(g[1]->BoundsRect(), QRectF(64, 0, 64, 64));
  EXPECT_EQ(g[2]->BoundsRect(), QRectF(0, 64, 64, 64));

  TScaledLayout scaled;
  scaled.SetOriginalWidth(100);
  scaled.SetOriginalHeight(100);
  TControl* s = Box(&scaled, 50, 50);
  // Each axis scales on its own: 200 / 100 = 2 across and 300 / 100 = 3 down, turning 50 x 50 into
  // 100 x 150. Proportions are not kept.
  scaled.SetBounds(0, 0, 200, 300);
  EXPECT_EQ(s->AbsoluteRect(), QRectF(0, 0, 100, 150));
}

TEST(Containers, SplitterDragsItsNeighbourAndExpanderFolds) {
  TControl p;
  p.SetBounds(0, 0, 400, 100);
  TControl* left = Box(&p, 100, 10);
  left->SetAlign(TAlignLayout::Left);
  auto* split = new TSplitter(&p);
  split->SetParent(&p);
  split->SetMinSize(50);
  // The mouse positions are the splitter's own. Pressing at 2 and moving to 32 is a drag of 30,
  // which takes the left neighbour from 100 to 130.
  split->MouseDown(mbLeft, TShiftState{}, 2, 50);
  split->MouseMove(TShiftState{}, 32, 50);
  EXPECT_FLOAT_EQ(left->Width(), 130);
  split->MouseMove(TShiftState{}, -200, 50);
  EXPECT_FLOAT_EQ(left->Width(), 50);  // not below MinSize
  split->MouseUp(mbLeft, TShiftState{}, -200, 50);

  TExpander ex;
  ex.SetBounds(0, 0, 200, 150);
  TControl* inside = Box(&ex, 10, 10);
  // Folding leaves only the 25 unit header and hides the children. The full height is remembered,
  // since unfolding has to bring back 150 with no new SetBounds.
  ex.SetIsExpanded(false);
  EXPECT_FLOAT_EQ(ex.Height(), 25);
  EXPECT_FALSE(inside->Visible());
  ex.SetIsExpanded(true);
  EXPECT_FLOAT_EQ(ex.Height(), 150);
}

TEST(ScrollBox, ContentFollowsTheChildrenAndTheViewportClamps) {
  TVertScrollBox box;
  box.SetBounds(0, 0, 100, 100);
  // The box is passed as parent, but the child lands in the inner content control, which is what
  // moves when scrolling. Two stacked boxes of 60 give the content height of 120.
  TControl* a = Box(&box, 10, 60);
  a->SetAlign(TAlignLayout::Top);
  TControl* b = Box(&box, 10, 60);
  b->SetAlign(TAlignLayout::Top);
  EXPECT_EQ(a->Parent(), box.Content());
  EXPECT_FLOAT_EQ(box.ContentSize().Height, 120);
  EXPECT_FLOAT_EQ(box.ContentSize().Width, 100);
  // The furthest position is the content height less the viewport height, 120 - 100 = 20. The
  // second child, at 60 in the content, then shows at 60 - 20 = 40.
  EXPECT_TRUE(box.MouseWheel(TShiftState{}, -120));  // a notch down
  EXPECT_FLOAT_EQ(box.ViewportPosition().Y, 20);      // clamped to the end
  EXPECT_EQ(b->AbsoluteRect(), QRectF(0, 40, 100, 60));
  box.SetViewportPosition(TPointF(0, -10));
  EXPECT_FLOAT_EQ(box.ViewportPosition().Y, 0);
  // The content bounds event can grow them.
  box.OnCalcContentBounds = TOnCalcContentBoundsEvent{};
  // The rectangle comes by reference, so what the handler writes to Bottom becomes the content's
  // height in place of the 120 the children need.
  static_cast<TMethod&>(box.OnCalcContentBounds) =
      TEventOf<TObject*, TRectF&>::Make(&box, [](void*, TObject*, TRectF& r) { r.Bottom = 500; });
  box.RealignContent();
  EXPECT_FLOAT_EQ(box.ContentSize().Height, 500);
}

TEST(Lists, ListBoxItemsFromLinesAndObjectsAndTheIndex) {
  TListBox list;
  list.SetBounds(0, 0, 100, 100);
  int changes = 0;
  list.OnChange = TNotifyEvent::Make(&changes, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  list.Items()->Add(QStringLiteral("one"));
  list.Items()->Add(QStringLiteral("two"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.ListItems(1)->Text(), QStringLiteral("two"));
  // Items stack downwards, so the second one's top, 19, is the height of the first.
  EXPECT_FLOAT_EQ(list.ListItems(1)->Position()->Y(), 19);
  // The press goes to the item in its own coordinates, and the item passes the selection on to its
  // list. The count of 1 also shows that adding lines raised no OnChange.
  list.ListItems(1)->MouseDown(mbLeft, TShiftState{}, 1, 1);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_TRUE(list.ListItems(1)->IsSelected());
  EXPECT_EQ(changes, 1);
  list.SetItemIndex(0);
  EXPECT_FALSE(list.ListItems(1)->IsSelected());
  // An item parented by hand counts just like one made from a line, and deleting it takes it out
  // of the list again.
  auto* extra = new TListBoxItem(&list);
  extra->SetParent(&list);
  EXPECT_EQ(list.Count(), 3);
  delete extra;
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST(Lists, ListViewDataByNameSearchAndTheClickHookFirst) {
  TListView lv;
  lv.SetBounds(0, 0, 200, 300);
  TAppearanceObject side;
  side.Name = QStringLiteral("SIDE_TEXT_TOP");
  side.Width = 80;
  side.AlignTrailing = true;
  lv.AppearanceObjects().append(side);
  // AppearanceObjects hands out the plain list, so an edit made straight in it has to be announced
  // by this call.
  lv.AppearanceChanged();
  TListViewItem* apple = lv.AddItem();
  apple->SetText(QStringLiteral("Apple"));
  apple->SetData(QStringLiteral("SIDE_TEXT_TOP"), Variant(QStringLiteral("3 kg")));
  lv.AddItem()->SetText(QStringLiteral("Banana"));
  // Drawables are found by name whatever its case; an unknown name gives null, so callers must
  // check before using the result.
  ASSERT_NE(apple->FindDrawable(QStringLiteral("side_text_top")), nullptr);
  EXPECT_EQ(apple->FindDrawable(QStringLiteral("SIDE_TEXT_TOP"))->Text(), QStringLiteral("3 kg"));
  EXPECT_EQ(apple->FindDrawable(QStringLiteral("NOPE")), nullptr);
  QStringList order;
  lv.BeforeItemClick = [&](TListViewItem* i) { order << QStringLiteral("hook ") + i->Text(); };
  // The lambda captures nothing and gets the order list as its data pointer. Both handlers write
  // to the same list, which proves that the hook runs before the event.
  static_cast<TMethod&>(lv.OnItemClick) = TEventOf<TObject*, TListViewItem*>::Make(
      &order, [](void* d, TObject*, TListViewItem* i) { *static_cast<QStringList*>(d) << QStringLiteral("event ") + i->Text(); });
  // Rows are 44 high, so y 49 lies 5 units into the second row. The release alone counts as the
  // click here.
  lv.MouseUp(mbLeft, TShiftState{}, 10, 44 + 5);  // the second row
  EXPECT_EQ(order, QStringList({QStringLiteral("hook Banana"), QStringLiteral("event Banana")}));
  EXPECT_EQ(lv.ItemIndex(), 1);
  lv.SetSearchVisible(true);
  // The search ignores case and narrows VisibleItems, so "app" finds "Apple" and leaves "Banana"
  // out.
  lv.SearchBox()->SetText(QStringLiteral("app"));
  ASSERT_EQ(lv.VisibleItems().size(), 1);
  EXPECT_EQ(lv.VisibleItems()[0], apple);
  lv.ClearItems();
  EXPECT_EQ(lv.ItemCount(), 0);
  EXPECT_EQ(lv.ItemIndex(), -1);
}

TEST(Lists, ListViewStandardTextAndDetailObjectsEditTheirAppearanceObjects) {
  TListView lv;
  TTextObjectAppearance* text = lv.TextObject();
  ASSERT_EQ(text, lv.TextObject());
  EXPECT_EQ(text->Name(), QStringLiteral("Text"));
  EXPECT_EQ(lv.DetailObject()->Name(), QStringLiteral("Detail"));
  EXPECT_TRUE(text->InAppearance());
  EXPECT_TRUE(text->Visible());
  EXPECT_EQ(text->Height(), 22);
  TListViewItem* item = lv.AddItem();
  item->SetText(QStringLiteral("Apple"));
  // Taken before the appearance changes, to tell an updated drawable from one made anew: a
  // caller's pointer must stay valid.
  TListItemDrawable* held = item->FindDrawable(QStringLiteral("Text"));
  ASSERT_NE(held, nullptr);
  // These setters write through to entry 0 of AppearanceObjects, and the detail object's to entry
  // 1. They reach existing items without a call to AppearanceChanged.
  text->SetVisible(false);
  text->SetHeight(30);
  lv.DetailObject()->SetTextColor(0xFFFF0000);
  EXPECT_FALSE(held->Visible());  // the drawable a caller holds lives on and follows
  EXPECT_EQ(item->FindDrawable(QStringLiteral("Text")), held);
  EXPECT_EQ(lv.AppearanceObjects()[0].Height, 30);
  EXPECT_FALSE(lv.AppearanceObjects()[0].Visible);
  EXPECT_EQ(lv.AppearanceObjects()[1].TextColor, 0xFFFF0000);
  // A layout of other objects: the standard objects are kept apart, hidden, and touch nothing.
  TAppearanceObject main;
  main.Name = QStringLiteral("MAIN_TEXT");
  lv.AppearanceObjects() = {main};
  lv.AppearanceChanged();
  EXPECT_FALSE(text->InAppearance());
  EXPECT_FALSE(text->Visible());
  // The value is kept in the detached object itself; entry 0 now belongs to MAIN_TEXT and its
  // width must stay 0.
  text->SetWidth(99);
  EXPECT_EQ(text->Width(), 99);
  EXPECT_EQ(lv.AppearanceObjects()[0].Width, 0);
}

TEST(Containers, FlowLayoutJustifiesEachLineAndFlowsRightToLeft) {
  TFlowLayout flow;
  flow.SetBounds(0, 0, 100, 100);
  flow.SetHorizontalGap(10);
  TControl* a = Box(&flow, 30, 10);
  TControl* b = Box(&flow, 30, 10);
  TControl* c = Box(&flow, 30, 10);  // wraps: 30 + 10 + 30 + 10 + 30 > 100
  // Justify rules the lines before the last and JustifyLastLine the last one. Nothing calls
  // Realign here: each setter places the children again by itself.
  flow.SetJustify(TFlowJustify::Justify);
  flow.SetJustifyLastLine(TFlowJustify::Right);
  EXPECT_EQ(a->Position()->X(), 0);
  EXPECT_EQ(b->Position()->X(), 70);  // the 30 free units widen the one gap
  EXPECT_EQ(c->Position()->X(), 70);
  flow.SetJustify(TFlowJustify::Center);
  // Centring puts half of the 30 free units in front: 30 / 2 = 15.
  EXPECT_EQ(a->Position()->X(), 15);
  flow.SetJustify(TFlowJustify::Left);
  flow.SetJustifyLastLine(TFlowJustify::Left);
  // With the flow reversed, Left means the side where the flow starts, the right edge: a sits at
  // 100 - 30 = 70, b at 70 - 10 - 30 = 30, and c starts the next line at 70.
  flow.SetFlowDirection(TFlowDirection::RightToLeft);
  EXPECT_EQ(a->Position()->X(), 70);
  EXPECT_EQ(b->Position()->X(), 30);
  EXPECT_EQ(c->Position()->X(), 70);
  EXPECT_EQ(c->Position()->Y(), 10);
}

TEST(Containers, ChildrenAlignedToTheWholeAreaTakeNoCellOrPlaceInALine) {
  for (TAlignLayout whole : {TAlignLayout::Client, TAlignLayout::Contents}) {
    TGridLayout grid;
    grid.SetBounds(0, 0, 130, 200);
    // The padding leaves 128 units, exactly two cells. If the background child took a cell, the
    // first box would move to x 66 and the second would wrap.
    grid.Padding()->SetLeft(2);
    TControl* back = Box(&grid, 1, 1);
    back->SetAlign(whole);
    TControl* a = Box(&grid, 1, 1);
    TControl* b = Box(&grid, 1, 1);
    grid.Realign();
    // Contents ignores the padding; Client keeps it.
    EXPECT_EQ(back->BoundsRect(), whole == TAlignLayout::Contents ? QRectF(0, 0, 130, 200) : QRectF(2, 0, 128, 200));
    EXPECT_EQ(a->BoundsRect(), QRectF(2, 0, 64, 64));
    EXPECT_EQ(b->BoundsRect(), QRectF(66, 0, 64, 64));

    TFlowLayout flow;
    flow.SetBounds(0, 0, 100, 100);
    // The overlay is added first and fills the width, so if it took a place in the line, both
    // boxes would be pushed below it. Without it they need 60 + 30 = 90 of 100.
    TControl* overlay = Box(&flow, 1, 1);
    overlay->SetAlign(whole);
    TControl* f1 = Box(&flow, 60, 10);
    TControl* f2 = Box(&flow, 30, 10);
    flow.Realign();
    EXPECT_EQ(overlay->BoundsRect(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(f1->BoundsRect(), QRectF(0, 0, 60, 10));
    EXPECT_EQ(f2->BoundsRect(), QRectF(60, 0, 30, 10));
  }
}
