// A brush makes its gradient and bitmap when first asked for; copying and notifying behave as
// if it always had them.
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/brush.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(BrushParts, CopiesAsIfEveryBrushHadItsGradientAndBitmap) {
  TBrush styled(TBrushKind::Solid, 0xFF112233);
  styled.SetKind(TBrushKind::Gradient);
  styled.Gradient()->SetStyle(TGradientStyle::Radial);
  styled.Gradient()->Point(0)->SetColor(0xFFFF0000);
  styled.Bitmap()->Bitmap()->SetSize(4, 3);

  TBrush copy;
  copy.Assign(&styled);
  EXPECT_EQ(copy.Kind(), TBrushKind::Gradient);
  EXPECT_EQ(copy.Gradient()->Style(), TGradientStyle::Radial);
  EXPECT_EQ(copy.Gradient()->Point(0)->Color(), 0xFFFF0000u);
  EXPECT_EQ(copy.Bitmap()->Bitmap()->Width(), 4);

  // A plain brush copied over it puts both parts back to their defaults, in place.
  TGradient* gradient = copy.Gradient();
  TBrush plain;
  copy.Assign(&plain);
  EXPECT_EQ(copy.Gradient(), gradient);
  EXPECT_TRUE(copy.Gradient()->IsDefault());
  EXPECT_TRUE(copy.Bitmap()->Bitmap()->IsEmpty());
  EXPECT_EQ(copy.Kind(), TBrushKind::Solid);

  // A gradient brush paints its gradient even when nothing asked for it before.
  TBrush fresh;
  fresh.SetKind(TBrushKind::Gradient);
  EXPECT_NE(fresh.ToQBrush(QRectF(0, 0, 10, 10)).gradient(), nullptr);
}

TEST(BrushParts, AChangeOfAPartMadeLaterNotifiesTheBrush) {
  TBrush brush;
  int changes = 0;
  brush.OnChanged = [&changes] { ++changes; };
  brush.Gradient()->SetStyle(TGradientStyle::Radial);
  EXPECT_EQ(changes, 1);
  brush.Bitmap()->SetWrapMode(TWrapMode::TileStretch);
  EXPECT_EQ(changes, 2);
  TBrush other;
  other.Gradient()->Point(1)->SetColor(0xFF00FF00);
  brush.Assign(&other);  // one notice for the whole copy
  EXPECT_EQ(changes, 3);
}
