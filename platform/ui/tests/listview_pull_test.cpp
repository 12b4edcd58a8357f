// The list view's pull-to-refresh (a press and a drag down at the top, through the peer) and
// its edit mode (a check box per row; a click toggles the row's Checked).
#include "platform/ui/form.h"
#include "platform/ui/lists.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Follows Qt's rules for mouse events: a move names no button but reports the left one as held,
// and a release names the left button with none held any more.
void SendMouse(QWidget* w, QEvent::Type type, QPointF pos) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Goes to the target in two moves, as a real drag would. Midway runs after the last move with the
// button still down, the only time a pull can be seen, because the release lets the rows go back.
void Drag(TControl* c, QPointF from, QPointF to, const std::function<void()>& midway = {}) {
  SendMouse(c->Peer(), QEvent::MouseButtonPress, from);
  SendMouse(c->Peer(), QEvent::MouseMove, (from + to) / 2);
  SendMouse(c->Peer(), QEvent::MouseMove, to);
  if (midway) midway();
  SendMouse(c->Peer(), QEvent::MouseButtonRelease, to);
}

QImage Painted(TControl& c) {
  QImage img(int(c.Width()), int(c.Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  QPainter p(&img);
  c.Paint(p);
  p.end();
  return img;
}

// Counts calls for both kinds of event; the handlers are static, so the counter itself comes in as
// the data pointer.
struct Counter {
  int n = 0;
  static void Hit(void* d, TObject*) { ++static_cast<Counter*>(d)->n; }
  static void Item(void* d, TObject*, TListViewItem*) { ++static_cast<Counter*>(d)->n; }
};

// Each test gets a shown form, so the list has a peer to send to, and 20 rows, enough to scroll by
// 100. The events hold the addresses of the two counters, which are members so that they last
// through the test.
struct ListViewPull : ::testing::Test {
  TForm form;
  TListView* lv = nullptr;
  Counter refreshes, clicks;
  void SetUp() override {
    form.SetClientWidth(300);
    form.SetClientHeight(400);
    form.Show();
    lv = new TListView(&form);
    lv->SetParent(&form);
    lv->SetBounds(0, 0, 200, 300);
    for (int i = 0; i < 20; ++i) lv->AddItem()->SetText(QStringLiteral("Row %1").arg(i));
    lv->OnPullRefresh = TNotifyEvent::Make(&refreshes, &Counter::Hit);
    static_cast<TMethod&>(lv->OnItemClick) = TEventOf<TObject*, TListViewItem*>::Make(&clicks, &Counter::Item);
  }
};
}  // namespace

// The drag goes 80 down from y 10, and the distance followed is the same 80. The pull uses up the
// whole gesture: the release neither clicks a row nor changes the selection.
TEST_F(ListViewPull, APullPastTheThresholdAtTheTopRefreshesAndClicksNothing) {
  lv->SetPullToRefresh(true);
  float during = -1;
  QRgb band = 0;
  Drag(lv, QPointF(50, 10), QPointF(50, 10 + 80), [&] {
    during = lv->PullDistance();
    band = Painted(*lv).pixel(5, 5);
  });
  EXPECT_FLOAT_EQ(during, 80);
  EXPECT_EQ(band, 0xFFF3F4F6u);  // the pulled band over the rows
  EXPECT_EQ(refreshes.n, 1);
  EXPECT_EQ(clicks.n, 0);
  EXPECT_EQ(lv->ItemIndex(), -1);
  EXPECT_FLOAT_EQ(lv->PullDistance(), 0);  // the rows go back
  EXPECT_EQ(Painted(*lv).pixel(5, 5), 0xFFFFFFFFu);

  // Far beyond the most the list follows: still one refresh.
  Drag(lv, QPointF(50, 10), QPointF(50, 280), [&] { during = lv->PullDistance(); });
  // The pointer has moved 270, but the distance stops at kPullMax; the refresh still comes once,
  // on the release.
  EXPECT_FLOAT_EQ(during, TListView::kPullMax);
  EXPECT_EQ(refreshes.n, 2);
}

TEST_F(ListViewPull, AShortPullOrAListNotAtItsTopDoesNotRefresh) {
  lv->SetPullToRefresh(true);
  // Five short of the threshold, so the release gives up the pull.
  Drag(lv, QPointF(50, 10), QPointF(50, 10 + TListView::kPullThreshold - 5));
  EXPECT_EQ(refreshes.n, 0);
  EXPECT_EQ(clicks.n, 0);  // a drag is no click
  // Away from the top the same gesture, 140 long, starts no pull and leaves the scroll offset as
  // it was.
  lv->SetScrollOffset(100);
  Drag(lv, QPointF(50, 10), QPointF(50, 150));
  EXPECT_EQ(refreshes.n, 0);
  EXPECT_FLOAT_EQ(lv->ScrollOffset(), 100);
}

// Pulling has to be switched on. Without it the row under the release at y 120 is clicked and
// selected, not the one under the press.
TEST_F(ListViewPull, WithoutPullToRefreshADragDownNeitherPullsNorRefreshes) {
  float during = -1;
  Drag(lv, QPointF(50, 10), QPointF(50, 120), [&] { during = lv->PullDistance(); });
  EXPECT_FLOAT_EQ(during, 0);
  EXPECT_EQ(refreshes.n, 0);
  EXPECT_EQ(clicks.n, 1);  // as before: the release clicks the row under it
  EXPECT_EQ(lv->ItemIndex(), int(120 / lv->ItemHeight()));
  SendMouse(lv->Peer(), QEvent::MouseButtonPress, QPointF(50, 10));
  SendMouse(lv->Peer(), QEvent::MouseButtonRelease, QPointF(50, 10));
  EXPECT_EQ(clicks.n, 2);
  EXPECT_EQ(lv->ItemIndex(), 0);
}

TEST_F(ListViewPull, EditModeShowsACheckPerRowAndAClickTogglesIt) {
  lv->SetEditMode(true);
  const float h = lv->ItemHeight();
  // The middle of row 1, clear of the check box column, to show that a click anywhere in the row
  // toggles it.
  const QPointF secondRow(100, h + h / 2);
  SendMouse(lv->Peer(), QEvent::MouseButtonPress, secondRow);
  SendMouse(lv->Peer(), QEvent::MouseButtonRelease, secondRow);
  EXPECT_TRUE(lv->Item(1)->Checked());
  EXPECT_FALSE(lv->Item(0)->Checked());
  EXPECT_EQ(clicks.n, 1);
  // The check box: filled on the checked row, open on the others.
  const int cx = int(TListView::kEditGlyphWidth / 2);
  // Clears the selection left by the click, so the pixels below show only the check boxes and not
  // a selected row's colour.
  lv->SetItemIndex(-1);
  QImage img = Painted(*lv);
  // Measured up from the row's middle: 5 is inside the box, which is filled only when checked, and
  // 8 is on its ring, which is drawn either way.
  EXPECT_EQ(img.pixel(cx, int(h + h / 2 - 5)), 0xFF1F61B0u);
  EXPECT_EQ(img.pixel(cx, int(h / 2 - 5)), 0xFFFFFFFFu);
  EXPECT_NE(img.pixel(cx, int(h / 2 - 8)), 0xFFFFFFFFu);  // its ring

  SendMouse(lv->Peer(), QEvent::MouseButtonPress, secondRow);
  SendMouse(lv->Peer(), QEvent::MouseButtonRelease, secondRow);
  EXPECT_FALSE(lv->Item(1)->Checked());
  lv->SetEditMode(false);  // out of edit mode a click only selects
  SendMouse(lv->Peer(), QEvent::MouseButtonPress, secondRow);
  SendMouse(lv->Peer(), QEvent::MouseButtonRelease, secondRow);
  EXPECT_FALSE(lv->Item(1)->Checked());
  EXPECT_EQ(lv->ItemIndex(), 1);
  // With no check box, the pixel where the ring was looks the same as one 40 further right. Row 0
  // is used because row 1 is now selected.
  EXPECT_EQ(Painted(*lv).pixel(cx, int(h / 2 - 8)), Painted(*lv).pixel(cx + 40, int(h / 2 - 8)));
}
