// The scroll bars of the scroll boxes: shown when the content reaches past the viewport, in
// step with the viewport, and driven by the mouse.
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/grid.h"
#include "platform/ui/scrollbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
void SendMouse(QWidget* w, QEvent::Type type, QPointF pos) {
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
  QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TControl* Child(TControl* parent, float w, float h) {
  auto* c = new TControl(parent);
  c->SetBounds(0, 0, w, h);
  c->SetParent(parent);
  return c;
}
}  // namespace

TEST(ScrollBars, ShownOnlyWhileTheContentReachesPastTheViewport) {
  TForm form;
  form.Show();
  auto* box = new TScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 100, 100);
  TControl* c = Child(box, 50, 300);
  EXPECT_TRUE(box->VScrollBar()->Visible());
  EXPECT_FALSE(box->HScrollBar()->Visible());
  EXPECT_EQ(box->VScrollBar()->BoundsRect(), QRectF(90, 0, 10, 100));
  EXPECT_FLOAT_EQ(box->VScrollBar()->Max(), 200);
  EXPECT_NEAR(box->VScrollBar()->ThumbRect().height(), 100.0 / 3, 0.01);

  // Both axes: each bar leaves the corner free.
  // A plain child that moves resizes the content (measuring again on request changes nothing).
  c->SetBounds(0, 0, 250, 300);
  box->RealignContent();
  EXPECT_TRUE(box->HScrollBar()->Visible());
  EXPECT_EQ(box->VScrollBar()->BoundsRect(), QRectF(90, 0, 10, 90));
  EXPECT_EQ(box->HScrollBar()->BoundsRect(), QRectF(0, 90, 90, 10));

  c->SetBounds(0, 0, 50, 50);
  box->RealignContent();
  EXPECT_FALSE(box->VScrollBar()->Visible());
  EXPECT_FALSE(box->HScrollBar()->Visible());
  box->SetAutoHide(false);
  EXPECT_TRUE(box->VScrollBar()->Visible());
  EXPECT_TRUE(box->HScrollBar()->Visible());
  box->SetShowScrollBars(false);
  EXPECT_FALSE(box->VScrollBar()->Visible());
  EXPECT_FALSE(box->HScrollBar()->Visible());

  // A vertical box never shows a horizontal bar.
  auto* vbox = new TVertScrollBox(&form);
  vbox->SetParent(&form);
  vbox->SetAutoHide(false);
  EXPECT_TRUE(vbox->VScrollBar()->Visible());
  EXPECT_FALSE(vbox->HScrollBar()->Visible());
}

TEST(ScrollBars, FollowTheViewportAndMoveItByDragAndPage) {
  TForm form;
  form.Show();
  auto* box = new TVertScrollBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 100, 100);
  Child(box, 50, 300);
  TScrollBar* bar = box->VScrollBar();

  box->MouseWheel(TShiftState{}, -120);
  EXPECT_FLOAT_EQ(bar->Value(), 40);
  box->SetViewportPosition(TPointF(0, 0));
  EXPECT_FLOAT_EQ(bar->Value(), 0);

  // Dragging the thumb half its free travel scrolls half the range.
  const QRectF thumb = bar->ThumbRect();
  SendMouse(bar->Peer(), QEvent::MouseButtonPress, QPointF(5, 10));
  SendMouse(bar->Peer(), QEvent::MouseMove, QPointF(5, 10 + (100 - thumb.height()) / 2));
  EXPECT_NEAR(box->ViewportPosition().Y, 100, 0.01);
  SendMouse(bar->Peer(), QEvent::MouseMove, QPointF(5, 500));
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 200);  // clamped to the end
  SendMouse(bar->Peer(), QEvent::MouseButtonRelease, QPointF(5, 500));

  // A press on the track above the thumb pages back by the viewport's height.
  SendMouse(bar->Peer(), QEvent::MouseButtonPress, QPointF(5, 5));
  SendMouse(bar->Peer(), QEvent::MouseButtonRelease, QPointF(5, 5));
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 100);
  EXPECT_NEAR(bar->ThumbRect().top(), (100 - thumb.height()) / 2, 0.01);
}

TEST(ScrollBars, AreNotWrittenToFormText) {
  TForm form;
  form.SetName(QStringLiteral("F"));
  auto* box = new TScrollBox(&form);
  box->SetName(QStringLiteral("Box"));
  box->SetParent(&form);
  auto* inner = new TControl(&form);
  inner->SetName(QStringLiteral("Inner"));
  inner->SetBounds(0, 0, 50, 300);
  inner->SetParent(box);
  TFormText ft;
  const QString text = ft.Write(&form);
  EXPECT_TRUE(text.contains(QStringLiteral("object Inner: TControl"))) << text.toStdString();
  // A child that leaves the content shrinks it again and hides the bar.
  EXPECT_TRUE(box->VScrollBar()->Visible());
  delete inner;
  EXPECT_FALSE(box->VScrollBar()->Visible());
  EXPECT_FALSE(text.contains(QStringLiteral("TScrollBar")));
}

TEST(ScrollBars, GridShowsThemBesideItsRowsAndColumns) {
  TForm form;
  form.Show();
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetBounds(0, 0, 200, 100);
  grid->AddColumn(QStringLiteral("A"));
  grid->AddColumn(QStringLiteral("B"));
  EXPECT_FALSE(grid->VScrollBar()->Visible());
  grid->SetRowCount(10);  // 210 high under a 24 high header: 76 shown
  ASSERT_TRUE(grid->VScrollBar()->Visible());
  EXPECT_FALSE(grid->HScrollBar()->Visible());
  EXPECT_EQ(grid->VScrollBar()->BoundsRect(), QRectF(190, 24, 10, 76));
  EXPECT_FLOAT_EQ(grid->VScrollBar()->Max(), 210 - 76);

  for (int i = 0; i < 3; ++i) grid->AddColumn(QStringLiteral("C%1").arg(i));  // 320 wide
  ASSERT_TRUE(grid->HScrollBar()->Visible());
  EXPECT_EQ(grid->HScrollBar()->BoundsRect(), QRectF(0, 90, 190, 10));
  EXPECT_FLOAT_EQ(grid->HScrollBar()->Max(), 120);

  // The wheel moves the bar; the bar moves the rows.
  grid->MouseWheel(TShiftState{}, -120);
  EXPECT_FLOAT_EQ(grid->VScrollBar()->Value(), grid->ViewportY());
  EXPECT_GT(grid->ViewportY(), 0);
  TScrollBar* bar = grid->VScrollBar();
  SendMouse(bar->Peer(), QEvent::MouseButtonPress, bar->ThumbRect().center());
  SendMouse(bar->Peer(), QEvent::MouseMove, QPointF(5, 500));
  SendMouse(bar->Peer(), QEvent::MouseButtonRelease, QPointF(5, 500));
  EXPECT_FLOAT_EQ(grid->ViewportY(), 210 - 76);
  EXPECT_EQ(grid->TopRow(), int((210 - 76) / 21));
  TScrollBar* hbar = grid->HScrollBar();
  SendMouse(hbar->Peer(), QEvent::MouseButtonPress, QPointF(185, 5));  // the track right of the thumb
  SendMouse(hbar->Peer(), QEvent::MouseButtonRelease, QPointF(185, 5));
  EXPECT_FLOAT_EQ(grid->ViewportX(), 120);

  // The bars are no columns and never reach the form text.
  EXPECT_EQ(grid->ColumnCount(), 5);
  grid->SetName(QStringLiteral("G"));
  TFormText ft;
  EXPECT_FALSE(ft.Write(&form).contains(QStringLiteral("TScrollBar")));
  grid->SetRowCount(0);
  EXPECT_FALSE(grid->VScrollBar()->Visible());
}
