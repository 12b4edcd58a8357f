// The drawing paint box driven by mouse calls: trails, dots, the fill tool, the rectangle
// preview, text stamps, resizes that keep the picture, JPEG output and thumbnails.
#include "components/forms/paint_box.h"
#include "platform/rtl/streams.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/font.h"

#include <gtest/gtest.h>

namespace {
constexpr TAlphaColor kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kRed = 0xFFFF0000;

struct Box {
  TForm form;
  TqvPaintBox* box;
  explicit Box(float w = 200, float h = 200) {
    form.SetClientWidth(w);
    form.SetClientHeight(h);
    box = new TqvPaintBox(&form);  // the owner is also its parent; aligned to the client
  }
  void Down(float x, float y) { box->MouseDown(mbLeft, TShiftState{}, x, y); }
  void Move(float x, float y) { box->MouseMove(TShiftState{ssLeft}, x, y); }
  void Up(float x, float y) { box->MouseUp(mbLeft, TShiftState{}, x, y); }
  TAlphaColor At(int x, int y) const { return box->DrawingPixel(x, y); }
  bool Inked(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (At(x, y) != kWhite) return true;
    return false;
  }
};
}  // namespace

TEST(PaintBox, StartsAsTheBackgroundAtTheClientSize) {
  Box b;
  EXPECT_EQ(b.box->Parent(), &b.form);
  EXPECT_EQ(b.box->Align(), TAlignLayout::Client);
  EXPECT_EQ(b.box->DrawingImage().size(), QSize(200, 200));
  EXPECT_EQ(b.At(100, 100), kWhite);
  EXPECT_EQ(b.box->FuncDraw(), fdPen);
  EXPECT_EQ(b.box->Thickness(), 1);
  TqvPaintBox loose(nullptr);  // no FMX owner: no parent
  EXPECT_EQ(loose.Parent(), nullptr);
}

TEST(PaintBox, APenDragLeavesATrailAndAClickADot) {
  Box b;
  b.box->SetThickness(3);
  b.Down(10, 10);
  b.Move(30, 10);
  b.Move(50, 10);
  EXPECT_EQ(b.At(20, 10), kBlack);  // committed while dragging
  b.Up(50, 10);
  EXPECT_EQ(b.At(40, 10), kBlack);
  EXPECT_FALSE(b.box->Drawing());
  b.box->SetThickness(6);
  b.Down(100, 100);
  b.Up(100, 100);
  EXPECT_EQ(b.At(100, 100), kBlack);  // a zero-length segment with round caps
  EXPECT_EQ(b.At(100, 110), kWhite);
}

TEST(PaintBox, TheFillToolIgnoresMovesAndFillsOnRelease) {
  Box b;
  b.box->SetBackgroundColor(kRed);
  b.box->SetFuncDraw(fdFillBgr);
  b.Down(10, 10);
  b.Move(60, 60);
  EXPECT_EQ(b.At(100, 100), kWhite);
  b.Up(60, 60);
  EXPECT_EQ(b.At(100, 100), kRed);
  EXPECT_EQ(b.At(0, 0), kRed);
}

TEST(PaintBox, ANoFillRectangleChangesTheDrawingOnlyOnRelease) {
  Box b;
  b.box->SetFuncDraw(fdRectangle);
  b.box->SetNoFill(true);
  b.box->SetThickness(2);
  b.box->SetBackgroundColor(kRed);  // would show inside if it were filled
  b.Down(10, 10);
  b.Move(50, 30);
  EXPECT_EQ(b.At(10, 20), kWhite);  // only a preview while dragging
  b.Up(50, 30);
  EXPECT_EQ(b.At(10, 20), kBlack);
  EXPECT_EQ(b.At(30, 20), kWhite);
  EXPECT_EQ(b.At(50, 20), kBlack);
}

TEST(PaintBox, StampTextInksAroundSeventyFiveEighty) {
  TFont::SetDefaultFamily(QStringLiteral("DejaVu Sans"));
  Box b;
  TFont f;
  f.SetSize(14);
  b.box->StampText(100, 100, &f, QStringLiteral("XX"));
  EXPECT_TRUE(b.Inked(60, 70, 90, 90));
  EXPECT_FALSE(b.Inked(0, 120, 199, 199));
  EXPECT_FALSE(b.Inked(110, 0, 199, 199));
  b.box->StampText(100, 100, &f, QString());  // empty: nothing
}

TEST(PaintBox, ResizesKeepThePictureOverTheBackground) {
  Box fresh(50, 50);
  fresh.form.SetClientWidth(100);
  fresh.form.SetClientHeight(100);
  EXPECT_EQ(fresh.box->DrawingImage().size(), QSize(100, 100));
  EXPECT_EQ(fresh.At(75, 75), kWhite);  // a fresh box shows the background, not black

  Box b(100, 100);
  TBitmap red(50, 50);
  red.Clear(kRed);
  b.box->LoadFromBitmap(&red);
  EXPECT_EQ(b.At(25, 25), kRed);
  EXPECT_EQ(b.At(75, 75), kWhite);
  b.form.SetClientWidth(200);
  b.form.SetClientHeight(200);
  EXPECT_EQ(b.At(50, 50), kRed);  // stretched twice
  EXPECT_EQ(b.At(150, 150), kWhite);
  b.box->FillColor(kBlack);
  b.form.SetClientWidth(100);
  EXPECT_EQ(b.At(50, 50), kBlack);  // the fill was saved too
}

TEST(PaintBox, JpegOutputAndThumbnails) {
  Box b(200, 100);
  TMemoryStream jpeg;
  b.box->SaveToJPEGStream(&jpeg);
  ASSERT_GE(jpeg.Bytes().size(), 2);
  EXPECT_EQ(quint8(jpeg.Bytes()[0]), 0xFF);
  EXPECT_EQ(quint8(jpeg.Bytes()[1]), 0xD8);
  TBitmap thumb(1, 1);
  b.box->SaveToBitmap(&thumb, 64, 64);
  EXPECT_EQ(thumb.Width(), 64);
  EXPECT_EQ(thumb.Height(), 32);
  TBitmap empty;
  b.box->SaveToBitmap(&empty, 64, 64);
  EXPECT_TRUE(empty.IsEmpty());
  TBitmap copy;
  b.box->SaveToBitmap(&copy);
  EXPECT_EQ(copy.Width(), 200);
}
