// Colour panel, combo colour box and arc dial: values, picking by mouse, events, painting at
// known points.
#include "platform/ui/colorctrls.h"
#include "platform/ui/form.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct Counter {
  int n = 0;
  static void Hit(void* d, TObject*) { ++static_cast<Counter*>(d)->n; }
  TNotifyEvent Event() { return TNotifyEvent::Make(this, &Counter::Hit); }
};

QImage Painted(TControl& c) {
  QImage img(int(c.Width()), int(c.Height()), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  c.Paint(p);
  p.end();
  return img;
}

void Click(TControl& c, float x, float y) {
  c.MouseDown(TMouseButton::mbLeft, TShiftState(), x, y);
  c.MouseUp(TMouseButton::mbLeft, TShiftState(), x, y);
}

}  // namespace

TEST(ColorPanel, ColourAndItsParts) {
  TColorPanel p;
  p.SetBounds(0, 0, 120, 120);  // square 100 x 100, hue bar at x 104, alpha bar at y 104
  Counter changes;
  p.OnChange = changes.Event();
  p.SetColor(TAlphaColors::Red);
  EXPECT_EQ(p.Color(), TAlphaColors::Red);
  EXPECT_DOUBLE_EQ(p.Saturation(), 1);
  EXPECT_DOUBLE_EQ(p.Brightness(), 1);
  EXPECT_EQ(changes.n, 1);
  p.SetColor(TAlphaColors::Red);  // the same: no event
  EXPECT_EQ(changes.n, 1);
  EXPECT_EQ(p.SquareRect(), QRectF(0, 0, 100, 100));
  EXPECT_EQ(p.HueRect(), QRectF(104, 0, 16, 100));
  EXPECT_EQ(p.AlphaRect(), QRectF(0, 104, 100, 16));

  Click(p, 112, 50);  // the middle of the hue bar: cyan
  EXPECT_EQ(p.Color(), TAlphaColors::Aqua);
  Click(p, 0, 99.99f);  // the square's bottom: black, the hue kept
  EXPECT_EQ(p.Color(), TAlphaColors::Black);
  EXPECT_NEAR(p.Hue(), 0.5, 1e-6);
  Click(p, 100, 0);  // top right: the hue at full strength
  EXPECT_EQ(p.Color(), TAlphaColors::Aqua);
  Click(p, 0, 110);  // the alpha bar's left end
  EXPECT_EQ(p.Color(), 0x0000FFFFu);
  // Dragging outside a part keeps to its edge.
  p.MouseDown(TMouseButton::mbLeft, TShiftState(), 50, 110);
  p.MouseMove(TShiftState(), 500, 0);
  p.MouseUp(TMouseButton::mbLeft, TShiftState(), 500, 0);
  EXPECT_EQ(p.Alpha(), 0xFF);
  // A grey keeps the hue.
  p.SetColor(0xFF808080);
  EXPECT_NEAR(p.Hue(), 0.5, 1e-6);
  EXPECT_EQ(p.Color(), 0xFF808080u);
  // Any colour set reads back exactly (no rounding through the hue).
  for (TAlphaColor c : {0xFF1F61B0u, 0x7F010203u, 0xFFFEFDFCu}) {
    p.SetColor(c);
    EXPECT_EQ(p.Color(), c);
  }
  // Without alpha, colours are opaque.
  p.SetUseAlpha(false);
  p.SetColor(0x40FF0000);
  EXPECT_EQ(p.Color(), TAlphaColors::Red);
  EXPECT_TRUE(p.AlphaRect().isEmpty());
}

TEST(ColorPanel, PaintsTheSquareAndTheHueBar) {
  TColorPanel p;
  p.SetBounds(0, 0, 120, 120);
  p.SetColor(TAlphaColors::Blue);
  const QImage img = Painted(p);
  const QRgb topRight = img.pixel(98, 1), bottom = img.pixel(50, 99), topLeft = img.pixel(1, 1);
  EXPECT_GT(qBlue(topRight), 230);
  EXPECT_LT(qRed(topRight), 30);
  EXPECT_LT(qBlue(bottom), 10);  // black at the bottom
  EXPECT_GT(qRed(topLeft), 240);  // white at the top left
  EXPECT_GT(qRed(img.pixel(112, 1)), 240);  // the hue bar starts red
  EXPECT_LT(qGreen(img.pixel(112, 1)), 30);
}

TEST(ComboColorBox, DropsAPanelThatSetsTheColour) {
  TForm form;
  form.SetBounds(0, 0, 400, 400);
  auto* box = new TComboColorBox(&form);
  box->SetParent(&form);
  box->SetBounds(10, 10, 60, 22);
  Counter changes;
  box->OnChange = changes.Event();
  box->SetColor(TAlphaColors::Red);
  EXPECT_EQ(changes.n, 1);
  EXPECT_FALSE(box->IsDropped());
  box->Click();
  ASSERT_TRUE(box->IsDropped());
  TColorPanel* panel = box->Panel();
  EXPECT_EQ(panel->Parent(), &form);
  EXPECT_FLOAT_EQ(panel->Position()->Y(), 32);
  EXPECT_EQ(panel->Color(), TAlphaColors::Red);
  EXPECT_EQ(panel->Owner(), box);  // not a control of the form's text
  Click(*panel, panel->HueRect().center().x(), panel->HueRect().center().y());
  EXPECT_EQ(box->Color(), TAlphaColors::Aqua);
  EXPECT_EQ(changes.n, 2);
  box->Click();
  EXPECT_FALSE(box->IsDropped());
  // Keys open and close it.
  quint16 key = VirtualKeys::vkReturn;
  QChar ch;
  box->KeyDown(key, ch, TShiftState());
  EXPECT_TRUE(box->IsDropped());
  key = VirtualKeys::vkEscape;
  box->KeyDown(key, ch, TShiftState());
  EXPECT_FALSE(box->IsDropped());
  EXPECT_EQ(key, 0);
  const QImage img = Painted(*box);
  EXPECT_EQ(TAlphaColor(img.pixel(15, 11)), TAlphaColors::Aqua);  // the swatch
}

TEST(ArcDial, AnglesSnapsDragAndWheel) {
  TArcDial d;
  d.SetBounds(0, 0, 100, 100);
  Counter changes;
  d.OnChange = changes.Event();
  d.SetValue(270);
  EXPECT_DOUBLE_EQ(d.Value(), -90);
  d.SetValue(-190);
  EXPECT_DOUBLE_EQ(d.Value(), 170);
  d.SetValue(180);
  EXPECT_DOUBLE_EQ(d.Value(), 180);
  EXPECT_EQ(changes.n, 3);
  EXPECT_NEAR(d.AngleAt(90, 50), 0, 1e-9);
  EXPECT_NEAR(d.AngleAt(50, 10), 90, 1e-9);
  EXPECT_NEAR(d.AngleAt(10, 50), 180, 1e-9);
  d.MouseDown(TMouseButton::mbLeft, TShiftState(), 50, 10);
  EXPECT_NEAR(d.Value(), 90, 1e-9);
  d.MouseMove(TShiftState(), 90, 90);
  EXPECT_NEAR(d.Value(), -45, 1e-9);
  d.MouseUp(TMouseButton::mbLeft, TShiftState(), 90, 90);
  d.MouseMove(TShiftState(), 10, 50);  // not dragging any more
  EXPECT_NEAR(d.Value(), -45, 1e-9);
  d.SetFrequency(30);
  EXPECT_DOUBLE_EQ(d.Value(), -60);  // -45 snaps to a multiple of 30 (halves away from zero)
  EXPECT_TRUE(d.MouseWheel(TShiftState(), 120));  // one notch: one step
  EXPECT_DOUBLE_EQ(d.Value(), -30);
  EXPECT_TRUE(d.MouseWheel(TShiftState(), 120));
  EXPECT_DOUBLE_EQ(d.Value(), 0);
  d.SetValue(std::nan(""));  // ignored
  EXPECT_DOUBLE_EQ(d.Value(), 0);
  const QImage img = Painted(d);
  EXPECT_GT(qBlue(img.pixel(80, 50)), 200);  // the pointer towards 0 degrees
  EXPECT_LT(qRed(img.pixel(80, 50)), 150);
}
