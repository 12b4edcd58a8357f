// The list box: items and selection, item markup heights, hit tests through the inner view,
// reordering by a drag, the inner view's own events, colours of a selected item.
#include "kit_test_support.h"
#include "platform/kit/kitlistbox.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Records the index passed with each item event, in order, so a test can check both which items
// fired and how often.
struct ItemLog {
  QList<qint32> hits;
  static void Hit(void* d, TObject*, qint32 i) { static_cast<ItemLog*>(d)->hits << i; }
};
struct MouseLog {
  int n = 0;
  static void Hit(void* d, TObject*, TMouseButton, TShiftState, float, float) { ++static_cast<MouseLog*>(d)->n; }
};

// Builds a 200 by 140 list on the caller's form. With the default height of 28, five rows fill it
// exactly, and the row and scroll numbers in the tests below rest on that.
TKitListBox* MakeList(TForm& form, int items, float itemHeight = 28) {
  form.SetBounds(0, 0, 300, 300);
  auto* l = new TKitListBox(&form);
  l->SetParent(&form);
  l->SetBounds(0, 0, 200, 140);
  l->SetFixedItemHeight(itemHeight);
  l->BeginUpdate();
  // Tags start at 100, so an item can still be recognised after a move or a delete has changed its
  // index.
  for (int i = 0; i < items; ++i) l->AddItem(QStringLiteral("Item %1").arg(i))->SetTag(100 + i);
  l->EndUpdate();
  return l;
}
}  // namespace

TEST(KitListBox, ItemsSelectionAndBounds) {
  TForm form;
  TKitListBox* l = MakeList(form, 3);
  NotifyCounter change;
  l->OnChange = change.Event();
  EXPECT_EQ(l->ItemIndex(), -1);
  l->SetItemIndex(2);
  EXPECT_EQ(l->Selected()->Tag(), 102);
  EXPECT_EQ(change.n, 1);
  // An index past the end clears the selection instead of throwing or being clamped to the last
  // item.
  l->SetItemIndex(9);
  EXPECT_EQ(l->ItemIndex(), -1);
  l->SetItemIndex(1);
  l->Delete(0);  // the selection follows its item
  EXPECT_EQ(l->ItemIndex(), 0);
  EXPECT_EQ(l->Selected()->Tag(), 101);
  // Tags 101, 102 become 102, 101; the selected 101 goes to index 1 and takes the selection with
  // it.
  l->MoveItem(0, 1);
  EXPECT_EQ(l->ItemIndex(), 1);
  EXPECT_EQ(l->IndexOfTag(102), 0);
  // Reading an item out of range does throw, unlike selecting one.
  EXPECT_THROW(l->Items(5), EListError);
  l->Clear();
  EXPECT_EQ(l->Count(), 0);
  EXPECT_EQ(l->ItemIndex(), -1);
}

TEST(KitListBox, ItemAtPointFollowsHeaderAndScroll) {
  TForm form;
  TKitListBox* l = MakeList(form, 20);
  EXPECT_EQ(l->ItemAtPoint(10, 5), 0);
  EXPECT_EQ(l->ItemAtPoint(10, 29), 1);
  l->SetShowHeader(true);
  EXPECT_EQ(l->ItemAtPoint(10, 5), -1);  // the header
  EXPECT_EQ(l->ItemAtPoint(10, 24 + 5), 0);
  l->ScrollToItem(19);
  // The header takes 24 of the 140 pixels, so the last item is in view at 560 - 116 = 444.
  EXPECT_FLOAT_EQ(l->ScrollOffset(), 20 * 28 - (140 - 24));
  // The point maps to 139 - 24 + 444 = 559 in the content, the last pixel row of item 19.
  EXPECT_EQ(l->ItemAtPoint(10, 139), 19);
  EXPECT_EQ(l->ItemAtPoint(-1, 50), -1);
}

// The header takes clicks of its own: one pressed and released on it fires OnHeaderClick
// once; a press that leaves it, a right click or a hidden header fire nothing.
TEST(KitListBox, AClickOnTheHeaderFiresOnHeaderClick) {
  TForm form;
  TKitListBox* l = MakeList(form, 5);
  NotifyCounter header, change;
  l->OnHeaderClick = header.Event();
  l->OnChange = change.Event();
  form.Show();
  QWidget* w = form.Peer();
  // As a real press: to the widget under it, which keeps the mouse until the release.
  auto click = [&](QPointF down, QPointF up, Qt::MouseButton button) {
    // childAt returns null where no child widget covers the point, and the form's own widget then
    // takes the press.
    QWidget* target = w->childAt(down.toPoint());
    if (!target) target = w;
    const QPointF d = target->mapFrom(w, down), u = target->mapFrom(w, up);
    QMouseEvent press(QEvent::MouseButtonPress, d, target->mapToGlobal(d), button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The release goes to the widget that got the press even if `up` lies outside it, as Qt's
    // implicit mouse grab would do.
    QMouseEvent release(QEvent::MouseButtonRelease, u, target->mapToGlobal(u), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  };
  click({50, 10}, {50, 10}, Qt::LeftButton);  // no header shown: the first item
  EXPECT_EQ(header.n, 0);
  EXPECT_EQ(l->ItemIndex(), 0);
  l->SetShowHeader(true);
  EXPECT_TRUE(l->HeaderAtPoint(50, 10));
  EXPECT_FALSE(l->HeaderAtPoint(50, 30));
  click({50, 10}, {60, 12}, Qt::LeftButton);
  EXPECT_EQ(header.n, 1);
  EXPECT_EQ(header.last, l);
  EXPECT_EQ(l->ItemIndex(), 0);  // the selection stays
  click({50, 10}, {50, 80}, Qt::LeftButton);  // released on the items
  click({50, 10}, {50, 10}, Qt::RightButton);
  EXPECT_EQ(header.n, 1);
  // y is 57, and 57 - 24 = 33 falls in the second row, so item 1 is selected. Together with the
  // first click on item 0 that makes two changes; the header clicks added none.
  click({50, 24 + 28 + 5}, {50, 24 + 28 + 5}, Qt::LeftButton);  // an item below it
  EXPECT_EQ(header.n, 1);
  EXPECT_EQ(l->ItemIndex(), 1);
  EXPECT_EQ(change.n, 2);
}

TEST(KitListBox, TextHighItemsGrowWithTheirMarkup) {
  TForm form;
  // A fixed height of 0 lets each item take its height from its markup, so the two-line item must
  // come out taller.
  TKitListBox* l = MakeList(form, 0, 0);
  l->AddItem(QStringLiteral("One line"));
  l->AddItem(QStringLiteral("Name<br/><font size=\"10\">Label</font>"));
  EXPECT_GT(l->ItemRect(1).height(), l->ItemRect(0).height());
}

TEST(KitListBox, ClicksOnTheInnerViewSelectAndReportItems) {
  TForm form;
  TKitListBox* l = MakeList(form, 5);
  ItemLog clicks;
  l->OnItemClick = TKitListItemEvent::Make(&clicks, &ItemLog::Hit);
  MouseLog innerUps;
  // A handler set on the inner view must run beside the list's own handling, not replace it.
  l->TreeView()->OnMouseUp = MakeEvent<TMouseEvent>(&innerUps, &MouseLog::Hit);
  l->Items(3)->SetEnabled(false);
  TKitListBoxTree* t = l->TreeView();
  t->MouseDown(mbLeft, {}, 10, 2 * 28 + 3);
  t->MouseUp(mbLeft, {}, 10, 2 * 28 + 3);
  EXPECT_EQ(l->ItemIndex(), 2);
  // y is 87, in row 3. The disabled item neither takes the selection nor reports a click, yet the
  // inner view still sees the release, hence two ups but one hit.
  t->MouseDown(mbLeft, {}, 10, 3 * 28 + 3);  // disabled
  t->MouseUp(mbLeft, {}, 10, 3 * 28 + 3);
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_EQ(clicks.hits, QList<qint32>{2});
  EXPECT_EQ(innerUps.n, 2);
}

TEST(KitListBox, DragReordersOnlyWhenAllowed) {
  TForm form;
  TKitListBox* l = MakeList(form, 4);
  TKitListBoxTree* t = l->TreeView();
  // The move carries ssLeft because a drag is a move with the button held; the release ends it.
  auto drag = [&](float fromY, float toY) {
    t->MouseDown(mbLeft, {}, 10, fromY);
    t->MouseMove(TShiftState{ssLeft}, 10, toY);
    t->MouseUp(mbLeft, {}, 10, toY);
  };
  drag(5, 3 * 28 + 5);
  EXPECT_EQ(l->Items(0)->Tag(), 100);
  l->SetAllowReorder(true);
  NotifyCounter reorder;
  l->OnReorder = reorder.Event();
  // Drags from row 0 to y 89, in row 3: tags 100, 101, 102, 103 become 101, 102, 103, 100, with
  // one OnReorder for the whole drag.
  drag(5, 3 * 28 + 5);
  EXPECT_EQ(l->Items(3)->Tag(), 100);
  EXPECT_EQ(l->Items(0)->Tag(), 101);
  EXPECT_EQ(reorder.n, 1);
}

TEST(KitListBox, SelectedItemPaintsTheAccentFill) {
  TForm form;
  TKitListBox* l = MakeList(form, 3);
  l->SetItemFillColor(0xFFE9EDF2);
  // Keeps the focus mark out of the pixels sampled below.
  l->SetShowFocus(false);
  l->SetItemIndex(1);
  const QImage img = l->MakeScreenshot();
  // x 190 is near the right edge, clear of the short item text; y 30 is two pixels into the
  // selected row.
  EXPECT_TRUE(NearColor(PixelAt(img, 190, 28 + 2), 0xFF1F61B0));
  EXPECT_TRUE(NearColor(PixelAt(img, 190, 2 * 28 + 2), 0xFFE9EDF2));
}

// The focus mark: dotted in the selected text's colour inside the focused selected item (it
// showed nothing before, drawn in the selection's own fill); none with DisableFocusEffect.
TEST(KitListBox, FocusMarkShowsOnTheSelectionUnlessDisabled) {
  TForm form;
  TKitListBox* l = MakeList(form, 3);
  l->SetItemIndex(1);
  form.Show();
  form.Peer()->activateWindow();
  QApplication::processEvents();
  l->TreeView()->SetFocus();
  QApplication::processEvents();
  // Whether a window can become active depends on the session, so the test is skipped rather than
  // failed without focus.
  if (!l->TreeView()->IsFocused()) GTEST_SKIP() << "no focus in this session";
  // Counts near-white pixels along the second pixel row of item 1, where the dotted mark runs.
  // ItemRect is relative to the inner view, so its Y position is added to reach screenshot
  // coordinates.
  auto marks = [l] {
    const QImage img = l->MakeScreenshot();
    const QRectF r = l->ItemRect(1).translated(0, l->TreeView()->Position()->Y());
    int white = 0;
    for (int x = int(r.left()) + 2; x < int(r.right()) - 2; ++x)
      if (NearColor(PixelAt(img, x, int(r.top()) + 1), 0xFFFFFFFF, 40)) ++white;
    return white;
  };
  EXPECT_GT(marks(), 20);
  l->SetDisableFocusEffect(true);
  EXPECT_EQ(marks(), 0);
  // Turns the first switch back off, so that the next count shows SetShowFocus hiding the mark by
  // itself.
  l->SetDisableFocusEffect(false);
  l->SetShowFocus(false);
  EXPECT_EQ(marks(), 0);
}

TEST(KitListBox, ScrollBarPagesAndDrags) {
  TForm form;
  TKitListBox* l = MakeList(form, 50);
  TKitListBoxTree* t = l->TreeView();
  // 50 rows of 28 make 1400 pixels against 140 visible, so the bar must show; the thumb read next
  // would mean nothing without it.
  ASSERT_TRUE(t->ScrollBar().Shown());
  const QRectF thumb = t->ScrollBar().Thumb();
  // Presses the track two pixels above its end, below the thumb, which scrolls by one page of 140.
  t->MouseDown(mbLeft, {}, float(thumb.center().x()), float(t->Height()) - 2);
  t->MouseUp(mbLeft, {}, float(thumb.center().x()), float(t->Height()) - 2);
  EXPECT_FLOAT_EQ(l->ScrollOffset(), 140);
  EXPECT_EQ(l->ItemIndex(), -1);  // the bar took the press
  // Paging has moved the thumb, so its rectangle is read again before it is grabbed.
  const QRectF t2 = t->ScrollBar().Thumb();
  t->MouseDown(mbLeft, {}, float(t2.center().x()), float(t2.center().y()));
  // Drags far past the end of the track; the offset must stop at 1400 - 140 = 1260.
  t->MouseMove(TShiftState{ssLeft}, float(t2.center().x()), 10000);
  t->MouseUp(mbLeft, {}, float(t2.center().x()), 10000);
  EXPECT_FLOAT_EQ(l->ScrollOffset(), 50 * 28 - 140);
}
