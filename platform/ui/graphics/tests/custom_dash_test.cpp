// Custom dash patterns of strokes: what a pattern may hold, and the gaps painting leaves.
#include "platform/ui/graphics/brush.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
QList<float> Repeat(float v, int n) { return QList<float>(n, v); }

// A 100 x 10 white image with a horizontal line through y = 5, stroked by `stroke`.
QImage StrokedLine(const TStrokeBrush& stroke) {
  QImage img(100, 10, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setPen(stroke.ToQPen(QRectF(0, 0, 100, 10)));
  p.drawLine(QPointF(0, 5), QPointF(100, 5));
  p.end();
  return img;
}

bool Inked(const QImage& img, int x) { return img.pixelColor(x, 5) == QColor(Qt::black); }
}  // namespace

TEST(CustomDash, BadPatternsRaiseAndLeaveTheStrokeAsItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    QList<float> pattern;
  } cases[] = {
      {"empty", {}},
      {"negative", {4, -1}},
      {"not a number", {4, nan}},
      {"infinite", {inf, 1}},
      {"all zero", {0, 0}},
      {"too long", Repeat(1, kMaxCustomDashLength + 1)},
  };
  TStrokeBrush stroke;
  stroke.SetCustomDash({3, 1}, 0.5f);
  int changes = 0;
  stroke.OnChanged = [&] { ++changes; };
  for (const Case& c : cases) {
    EXPECT_THROW(stroke.SetCustomDash(c.pattern), EConvertError) << c.what;
    EXPECT_THROW(stroke.SetCustomDashPattern(c.pattern), EConvertError) << c.what;
  }
  EXPECT_THROW(stroke.SetDashOffset(nan), EConvertError);
  EXPECT_THROW(stroke.SetCustomDash({1, 1}, inf), EConvertError);
  EXPECT_EQ(stroke.CustomDash(), (QList<float>{3, 1}));
  EXPECT_EQ(stroke.DashOffset(), 0.5f);
  EXPECT_EQ(changes, 0);
  // The longest pattern, a zero gap and a negative offset are fine.
  stroke.SetCustomDashPattern(Repeat(2, kMaxCustomDashLength));
  stroke.SetCustomDashPattern({1, 0});
  stroke.SetDashOffset(-2);
  EXPECT_EQ(changes, 3);
}

TEST(CustomDash, PaintingLeavesGapsWhereThePatternSays) {
  TStrokeBrush stroke;
  stroke.SetThickness(2);
  stroke.SetCustomDash({4, 1});  // in thicknesses: 8 pixels drawn, 2 left out
  const QImage dashed = StrokedLine(stroke);
  for (int x : {1, 7, 11, 17, 21}) EXPECT_TRUE(Inked(dashed, x)) << x;
  for (int x : {9, 19, 29}) EXPECT_FALSE(Inked(dashed, x)) << x;

  // Starting 4 thicknesses in, the line begins with the gap.
  stroke.SetDashOffset(4);
  const QImage shifted = StrokedLine(stroke);
  EXPECT_FALSE(Inked(shifted, 1));
  for (int x : {3, 9, 13}) EXPECT_TRUE(Inked(shifted, x)) << x;
  EXPECT_FALSE(Inked(shifted, 11));

  // Reading the pattern alone keeps another Dash: the line is solid.
  TStrokeBrush plain;
  plain.SetThickness(2);
  plain.SetCustomDashPattern({4, 1});
  EXPECT_EQ(plain.Dash(), TStrokeDash::Solid);
  const QImage solid = StrokedLine(plain);
  for (int x : {1, 9, 19, 29}) EXPECT_TRUE(Inked(solid, x)) << x;
}
