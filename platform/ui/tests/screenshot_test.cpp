// MakeScreenshot shows every visible child as the window does: nested controls that paint only
// the part they are asked for, native controls with their scroll-area viewports, and shots of a
// control that does not sit at the window's origin.
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Paints only the area asked for, the way a large text view does: the painter's clip, else the
// paint engine's system clip, intersected with its own rectangle.
class TClipProbe : public TControl {
public:
  TClipProbe(TControl* AParent, QColor AColor, QRectF ARect) : TControl(AParent), Color(AColor) {
    SetBounds(float(ARect.x()), float(ARect.y()), float(ARect.width()), float(ARect.height()));
    SetParent(AParent);
  }
  void Paint(QPainter& p) override {
    QRectF area = LocalRect();
    if (p.hasClipping())
      area = area.intersected(p.clipBoundingRect());
    else if (p.paintEngine() && !p.paintEngine()->systemClip().isEmpty())
      area = area.intersected(QRectF(p.paintEngine()->systemClip().boundingRect()));
    p.fillRect(area, Color);
  }
  QColor Color;
};

class TFill : public TControl {
public:
  TFill(TControl* AParent, QColor AColor, QRectF ARect) : TControl(AParent), Color(AColor) {
    SetBounds(float(ARect.x()), float(ARect.y()), float(ARect.width()), float(ARect.height()));
    SetParent(AParent);
  }
  void Paint(QPainter& p) override { p.fillRect(LocalRect(), Color); }
  QColor Color;
};

QRgb At(const QImage& AImage, int AX, int AY) { return AImage.convertToFormat(QImage::Format_ARGB32).pixel(AX, AY); }

}  // namespace

TEST(Screenshot, ShowsNestedControlsThatPaintOnlyTheAskedPart) {
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  auto* back = new TFill(&form, QColor(0xF0, 0xF0, 0xF0), {0, 0, 300, 200});
  auto* panel = new TFill(back, QColor(0x20, 0x20, 0x20), {60, 40, 200, 140});
  auto* probe = new TClipProbe(panel, QColor(0xE5, 0x48, 0x4D), {30, 20, 120, 80});
  form.Show();
  const QImage shot = form.MakeScreenshot();
  ASSERT_EQ(shot.size(), QSize(300, 200));
  // The whole probe, its far corner included, and its parent around it.
  EXPECT_EQ(At(shot, 60 + 30 + 2, 40 + 20 + 2), 0xFFE5484Du);
  EXPECT_EQ(At(shot, 60 + 30 + 117, 40 + 20 + 77), 0xFFE5484Du);
  EXPECT_EQ(At(shot, 60 + 5, 40 + 5), 0xFF202020u);
  EXPECT_EQ(At(shot, 5, 5), 0xFFF0F0F0u);
  // The window's own paint agrees.
  const QImage grabbed = form.Peer()->grab().toImage();
  EXPECT_EQ(At(grabbed, 60 + 30 + 2, 40 + 20 + 2), 0xFFE5484Du);
  EXPECT_EQ(At(grabbed, 60 + 30 + 117, 40 + 20 + 77), 0xFFE5484Du);

  // A shot of the panel alone starts at the panel's corner.
  const QImage part = panel->MakeScreenshot();
  ASSERT_EQ(part.size(), QSize(200, 140));
  EXPECT_EQ(At(part, 5, 5), 0xFF202020u);
  EXPECT_EQ(At(part, 30 + 60, 20 + 40), 0xFFE5484Du);
  EXPECT_EQ(At(part, 30 + 117, 20 + 77), 0xFFE5484Du);

  // A hidden control leaves its parent's fill.
  probe->SetVisible(false);
  EXPECT_EQ(At(form.MakeScreenshot(), 60 + 30 + 2, 40 + 20 + 2), 0xFF202020u);
}

TEST(Screenshot, ShowsANativeMemoWithItsViewport) {
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  auto* back = new TFill(&form, QColor(0xF0, 0xF0, 0xF0), {0, 0, 300, 200});
  auto* memo = new TMemo(&form);
  memo->SetParent(back);
  memo->SetBounds(100, 50, 180, 120);
  QPalette palette = memo->TextEdit()->palette();
  palette.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
  memo->TextEdit()->setPalette(palette);
  form.Show();
  const QImage shot = form.MakeScreenshot();
  // The middle of the memo is its viewport, painted in the base colour.
  EXPECT_EQ(At(shot, 100 + 90, 50 + 60), 0xFF123456u);
  EXPECT_EQ(At(shot, 50, 25), 0xFFF0F0F0u);
}

TEST(Screenshot, AFormNeverShownGivesTheSameShot) {
  TForm form;
  form.SetBounds(0, 0, 300, 200);
  auto* back = new TFill(&form, QColor(0xF0, 0xF0, 0xF0), {0, 0, 300, 200});
  auto* panel = new TFill(back, QColor(0x20, 0x20, 0x20), {60, 40, 200, 140});
  new TClipProbe(panel, QColor(0xE5, 0x48, 0x4D), {30, 20, 120, 80});
  const QImage shot = form.MakeScreenshot();
  EXPECT_EQ(At(shot, 5, 5), 0xFFF0F0F0u);
  EXPECT_EQ(At(shot, 60 + 5, 40 + 5), 0xFF202020u);
  EXPECT_EQ(At(shot, 60 + 30 + 2, 40 + 20 + 2), 0xFFE5484Du);
  EXPECT_EQ(At(panel->MakeScreenshot(), 30 + 2, 20 + 2), 0xFFE5484Du);
}
