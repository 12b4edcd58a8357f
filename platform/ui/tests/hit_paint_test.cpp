// Mouse pass-through, painting outside the bounds, opacity and scale as they reach the screen.
#include "platform/ui/form.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QWidget>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
// Paints itself in one colour and counts its clicks.
class TProbe : public TControl {
public:
  explicit TProbe(TControl* parent, QColor color, QRectF r) : TControl(parent), Color(color) {
    SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
    SetParent(parent);
    OnClick = TNotifyEvent::Make(this, [](void* self, TObject*) { ++static_cast<TProbe*>(self)->Clicks; });
  }
  void Paint(QPainter& p) override {
    if (Color.isValid()) p.fillRect(LocalRect(), Color);
  }
  QColor Color;
  int Clicks = 0;
};

using uitest::ClickAt;

QImage Grab(TForm& form) { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
}  // namespace

TEST(HitAndPaint, AClickPassesAHitTestFalseLayerWhoseChildTakesItsOwn) {
  TForm form;
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  auto* below = new TProbe(&form, QColor(), {0, 0, 200, 200});
  auto* layer = new TProbe(&form, QColor(), {0, 0, 200, 200});
  layer->SetHitTest(false);
  auto* button = new TProbe(layer, QColor(), {10, 10, 50, 50});
  ClickAt(form, {100, 100});
  EXPECT_EQ(below->Clicks, 1);
  EXPECT_EQ(layer->Clicks, 0);
  ClickAt(form, {20, 20});
  EXPECT_EQ(button->Clicks, 1);
  EXPECT_EQ(below->Clicks, 1);
  // A parent under the point takes it when no sibling does.
  below->SetVisible(false);
  int formDowns = 0;
  static_cast<TMethod&>(form.OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(&formDowns, [](void* d, TObject*, TMouseButton, TShiftState, float, float) {
    ++*static_cast<int*>(d);
  });
  ClickAt(form, {150, 150});
  EXPECT_EQ(formDowns, 1);
}

TEST(HitAndPaint, AChildOutsideItsParentIsPaintedAndClickable) {
  TForm form;
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  auto* parent = new TProbe(&form, Qt::blue, {20, 20, 50, 50});
  auto* outside = new TProbe(parent, Qt::red, {0, 51, 30, 20});  // y = height + 1
  auto* other = new TProbe(&form, QColor(), {100, 0, 100, 200});
  (void)other;
  QImage shot = Grab(form);
  EXPECT_EQ(shot.pixelColor(25, 25), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(25, 80), QColor(Qt::red));
  ClickAt(form, {25, 80});
  EXPECT_EQ(outside->Clicks, 1);
  EXPECT_EQ(parent->Clicks, 0);
  // The grown area that is no control's own passes the mouse on: here to the form.
  int formDowns = 0;
  static_cast<TMethod&>(form.OnMouseDown) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(&formDowns, [](void* d, TObject*, TMouseButton, TShiftState, float, float) {
    ++*static_cast<int*>(d);
  });
  ClickAt(form, {60, 80});
  EXPECT_EQ(formDowns, 1);
  EXPECT_EQ(parent->Clicks, 0);
  // Clipping children keeps them inside.
  parent->SetClipChildren(true);
  shot = Grab(form);
  EXPECT_NE(shot.pixelColor(25, 80), QColor(Qt::red));
}

TEST(HitAndPaint, HalfWhiteOverBlackReadsAboutHalf) {
  TForm form;
  form.SetBounds(0, 0, 100, 100);
  form.Show();
  auto* black = new TProbe(&form, Qt::black, {0, 0, 100, 100});
  auto* white = new TProbe(black, Qt::white, {10, 10, 40, 40});
  white->SetOpacity(0.5f);
  QImage shot = Grab(form);
  EXPECT_NEAR(qRed(shot.pixel(20, 20)), 0x80, 2);
  // Opacity multiplies down: a white child of the half-opaque one at half again adds a
  // quarter of white over the 0x80 its parent left.
  auto* inner = new TProbe(white, Qt::white, {10, 10, 10, 10});
  inner->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(inner->AbsoluteOpacity(), 0.25f);
  shot = Grab(form);
  EXPECT_NEAR(qRed(shot.pixel(25, 25)), 0x80 + (0xFF - 0x80) / 4, 2);
}

TEST(HitAndPaint, ScaleMapsTheControlAndItsChildrenAroundTheCentre) {
  TForm form;
  form.SetBounds(0, 0, 200, 200);
  form.Show();
  auto* box = new TProbe(&form, Qt::green, {50, 50, 40, 40});
  auto* child = new TProbe(box, Qt::red, {0, 0, 10, 10});
  box->Scale()->SetPoint(2, 2);
  // Around the centre (70, 70): the box covers 30..110, its child 30..50.
  EXPECT_EQ(box->AbsoluteRect(), QRectF(30, 30, 80, 80));
  EXPECT_EQ(child->AbsoluteRect(), QRectF(30, 30, 20, 20));
  QImage shot = Grab(form);
  EXPECT_EQ(shot.pixelColor(35, 35), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(100, 100), QColor(Qt::green));
  ClickAt(form, {45, 45});
  EXPECT_EQ(child->Clicks, 1);
  // Rotation turns the own painting only; the geometry stays.
  box->SetRotationAngle(45);
  EXPECT_EQ(box->AbsoluteRect(), QRectF(30, 30, 80, 80));
}
