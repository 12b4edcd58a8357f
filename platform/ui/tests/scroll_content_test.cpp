// A scroll box's content follows its plain (not aligned) children as they move, resize, show
// and hide, so scrolling reaches a moved child: on the window, offscreen.
#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Paints itself red and counts its clicks.
class TTarget : public TControl {
public:
  explicit TTarget(TComponent* owner) : TControl(owner) {
    OnClick = TNotifyEvent::Make(this, [](void* self, TObject*) { ++static_cast<TTarget*>(self)->Clicks; });
  }
  void Paint(QPainter& p) override { p.fillRect(LocalRect(), Qt::red); }
  int Clicks = 0;
};

using uitest::ClickAt;

QColor PixelAt(TForm& form, QPoint pt) {
  return form.Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixelColor(pt);
}

struct ScrollContent : testing::Test {
  void SetUp() override {
    form.SetBounds(0, 0, 300, 300);
    form.Show();
    box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(0, 0, 200, 200);
    target = new TTarget(&form);
    target->SetBounds(10, 10, 40, 40);
    target->SetParent(box);
  }
  TForm form;
  TScrollBox* box = nullptr;
  TTarget* target = nullptr;
};
}  // namespace

TEST_F(ScrollContent, AMovedChildCanBeScrolledToAndClicked) {
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 200);
  EXPECT_FALSE(box->VScrollBar()->Visible());
  // Moved below the viewport through its Position: the content grows, the bar shows.
  target->Position()->SetY(500);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 540);
  EXPECT_TRUE(box->VScrollBar()->Visible());
  EXPECT_FLOAT_EQ(box->VScrollBar()->Max(), 340);
  // Scrolling to the end brings it into view, painted and clickable where it shows.
  box->SetViewportPosition(TPointF(0, 1000));
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 340);
  EXPECT_EQ(target->AbsoluteRect(), QRectF(10, 160, 40, 40));
  EXPECT_EQ(PixelAt(form, {30, 180}), QColor(Qt::red));
  ClickAt(form, {30, 180});
  EXPECT_EQ(target->Clicks, 1);

  // Moved back up: the content shrinks to the viewport and the view follows.
  target->Position()->SetPoint(10, 10);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 200);
  EXPECT_FLOAT_EQ(box->ViewportPosition().Y, 0);
  EXPECT_FALSE(box->VScrollBar()->Visible());
  EXPECT_EQ(target->AbsoluteRect(), QRectF(10, 10, 40, 40));
}

TEST_F(ScrollContent, FollowsSizeBoundsAndVisibility) {
  target->Size()->SetWidth(450);  // through Size
  EXPECT_FLOAT_EQ(box->ContentSize().Width, 460);
  EXPECT_TRUE(box->HScrollBar()->Visible());
  target->SetBounds(300, 10, 40, 40);  // through SetBounds: both axes at once
  EXPECT_FLOAT_EQ(box->ContentSize().Width, 340);
  target->SetHeight(400);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 410);
  target->SetVisible(false);  // a hidden child takes no room
  EXPECT_FLOAT_EQ(box->ContentSize().Width, 200);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 200);
  target->SetVisible(true);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 410);
  // The margins past the child count as before.
  target->Margins()->SetAll(0, 0, 5, 7);
  box->RealignContent();
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 417);
}

TEST_F(ScrollContent, InsideAnUpdateBracketItIsMeasuredAtTheEnd) {
  int changes = 0;
  box->OnViewportPositionChange = TNotifyEvent::Make(&changes, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  box->BeginUpdate();
  target->Position()->SetY(500);
  auto* added = new TTarget(&form);  // a plain child added inside the bracket
  added->SetBounds(0, 700, 10, 10);
  added->SetParent(box);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 200);
  box->EndUpdate();
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 710);
  EXPECT_TRUE(box->VScrollBar()->Visible());
  EXPECT_EQ(changes, 0);
}

TEST_F(ScrollContent, AlignedChildrenAndGrandchildrenKeepTheirWay) {
  // An aligned child is placed by the content's layout, which measures the content itself.
  auto* top = new TTarget(&form);
  top->SetAlign(TAlignLayout::Top);
  top->SetHeight(300);
  top->SetParent(box);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 300);
  top->SetHeight(350);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 350);
  // A grandchild moving inside its own parent does not resize the content.
  auto* inner = new TTarget(&form);
  inner->SetBounds(0, 0, 10, 10);
  inner->SetParent(target);
  inner->Position()->SetY(900);
  EXPECT_FLOAT_EQ(box->ContentSize().Height, 350);
}
