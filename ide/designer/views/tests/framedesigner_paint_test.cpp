// The chrome as painted: colours at known points of the canvas.
#include "ide/designer/views/tests/framedesigner_fixture.h"

#include <QImage>

namespace {

// Adds screenshot and colour helpers to the designer fixture. A shot is a picture of one moment,
// so it has to be taken again after every change to the chrome.
class FrameDesignerPaintTest : public FrameDesignerTest {
protected:
  QImage Shot() { return Frame->Canvas()->MakeScreenshot(); }
  // Compares channel by channel and ignores alpha. With the default tolerance, E5 to EB pass for
  // E8. The casts to int keep the differences signed.
  static bool Near(QRgb a, TAlphaColor b, int tol = 3) {
    return std::abs(qRed(a) - int((b >> 16) & 0xFF)) <= tol && std::abs(qGreen(a) - int((b >> 8) & 0xFF)) <= tol &&
           std::abs(qBlue(a) - int(b & 0xFF)) <= tol;
  }
  static std::string Hex(QRgb c) { return QString::number(c, 16).toStdString(); }
};

TEST_F(FrameDesignerPaintTest, SurfaceFrameAndHandles) {
  QImage img = Shot();
  // The surface with its grid dots every 8 px.
  EXPECT_TRUE(Near(img.pixel(12 + 4, 12 + 4), 0xFFE8E8E8)) << Hex(img.pixel(16, 16));
  // Surface point 16, 16 is a grid dot, while 4, 4 above lies halfway between dots.
  EXPECT_TRUE(Near(img.pixel(12 + 16, 12 + 16), 0xFF6B7280, 40)) << Hex(img.pixel(28, 28));
  TControl* a = Place("TqvButton", 40, 40);
  Designer->SelectControl(a);
  Frame->RefreshSelection();
  img = Shot();
  EXPECT_TRUE(Near(img.pixel(152, 84), kDesignSelectionColor)) << Hex(img.pixel(152, 84));  // handle 4
  EXPECT_TRUE(Near(img.pixel(52, 52), kDesignSelectionColor)) << Hex(img.pixel(52, 52));    // handle 0
  bool frameLine = false;
  // Column 120 runs between the handles, so only the frame line can match. A few rows around y =
  // 52 are tried.
  for (int y = 50; y <= 54; ++y) frameLine |= Near(img.pixel(120, y), kDesignSelectionColor, 40);
  EXPECT_TRUE(frameLine);
}

TEST_F(FrameDesignerPaintTest, ExtraFramesGuideAndMarquee) {
  TControl* a = Place("TqvButton", 40, 40);
  TControl* b = Place("TqvButton", 200, 150);
  Designer->SelectControl(a);
  Designer->AddToSelection(b);
  Frame->RefreshSelection();
  QImage img = Shot();
  bool extra = false;
  for (int y = 50; y <= 54; ++y) extra |= Near(img.pixel(120, y), kDesignExtraFrameColor, 40);
  EXPECT_TRUE(extra);
  // A guide mid-drag, across the surface.
  Designer->SelectControl(a);
  Press({50, 50});
  MoveTo({50 + 154, 50});
  img = Shot();
  // Row 242 is well below both buttons, so only a guide spanning the surface reaches it.
  EXPECT_TRUE(Near(img.pixel(212, 12 + 230), kDesignGuideColor)) << Hex(img.pixel(212, 242));
  Release({50 + 154, 50});
  // The marquee blends over the surface.
  Press({20, 200});
  MoveTo({150, 230});
  img = Shot();
  // Surface point 100, 213 lies between grid dots.
  EXPECT_TRUE(Near(img.pixel(12 + 100, 12 + 213), 0xFFC0CDDD, 6)) << Hex(img.pixel(112, 225));
  Release({150, 230});
}

}  // namespace
