/*
 * Draws on small in-memory bitmaps and reads single pixels back, so painting is judged by its
 * result. Many tests share a helper that opens a scene, clears, runs the test's drawing lambda and
 * closes the scene before a pixel is read. Sample points sit away from smoothed edges or are
 * compared within a tolerance. Other tests work without the helper: text measuring and layout, a
 * layer painted onto an image, outline paths, and drawing methods called through class
 * information.
 */
#include "platform/ui/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace {

// A bitmap cleared to `background`, drawn on by `draw` inside a scene.
template <class F>
std::unique_ptr<TBitmap> Drawn(int w, int h, TAlphaColor background, F draw) {
  // The canvas belongs to the bitmap, so `c` is used here while `b` is alive, and the caller
  // receives ownership of the bitmap alone.
  auto b = std::make_unique<TBitmap>(w, h);
  TCanvas* c = b->Canvas();
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
  // function has to return one.
  EXPECT_TRUE(c->BeginScene());
  c->Clear(background);
  draw(*c);
  // The scene is closed before returning, so callers read finished pixels.
  c->EndScene();
  return b;
}

// Colours are laid out as AARRGGBB, so 0xFF1F61B0 gives 0x1F. The result is a signed int, which
// keeps comparisons and differences in the tests free of unsigned wrap-around.
int Red(TAlphaColor c) { return int((c >> 16) & 0xFF); }

}  // namespace

TEST(Canvas, HalfWhiteOverBlackReadsAboutHalf) {
  auto b = Drawn(20, 20, TAlphaColors::Black, [](TCanvas& c) {
    c.Fill()->SetColor(TAlphaColors::White);
    c.FillRect(TRectF(0, 0, 20, 20), 0.5f);
  });
  const TAlphaColor p = b->Pixel(10, 10);
  // 255 * 0.5 is 127.5, so the tolerance of 1 accepts rounding either way. The alpha stays 0xFF
  // because the black underneath is already opaque.
  EXPECT_NEAR(Red(p), 0x80, 1);
  EXPECT_EQ(p >> 24, 0xFFu);
}

TEST(Canvas, RoundedCornersLeaveTheCornerEmpty) {
  auto b = Drawn(100, 60, TAlphaColors::Null, [](TCanvas& c) {
    c.Fill()->SetColor(TAlphaColors::Red);
    c.FillRect(TRectF(0, 0, 100, 60), 20, 20, AllCorners(), 1);
  });
  // The centre of this pixel is (1.5, 1.5), about 26.2 from the corner circle's centre at (20,
  // 20), so it lies clearly outside the radius of 20.
  EXPECT_EQ(b->Pixel(1, 1), 0u);                       // cut away
  EXPECT_EQ(b->Pixel(50, 30), TAlphaColors::Red);      // inside
  EXPECT_EQ(b->Pixel(50, 1), TAlphaColors::Red);       // the straight edge stays
  // Only the top-left corner rounded.
  auto one = Drawn(100, 60, TAlphaColors::Null, [](TCanvas& c) {
    c.Fill()->SetColor(TAlphaColors::Red);
    c.FillRect(TRectF(0, 0, 100, 60), 20, 20, TCorners{TCorner::TopLeft}, 1);
  });
  EXPECT_EQ(one->Pixel(1, 1), 0u);
  // Mirror images of (1, 1) at two other corners: with those corners rounded as well, both pixels
  // would be empty.
  EXPECT_EQ(one->Pixel(98, 1), TAlphaColors::Red);
  EXPECT_EQ(one->Pixel(98, 58), TAlphaColors::Red);
}

TEST(Canvas, StrokesLinesEllipsesAndArcs) {
  auto b = Drawn(100, 100, TAlphaColors::White, [](TCanvas& c) {
    c.Stroke()->SetColor(TAlphaColors::Blue);
    // A stroke is centred on its line: thickness 4 around y = 10 covers 8 to 12, and around the
    // arc's radius of 30 it covers 28 to 32.
    c.Stroke()->SetThickness(4);
    c.DrawLine(TPointF(0, 10), TPointF(100, 10), 1);
    c.Fill()->SetColor(TAlphaColors::Lime);
    // The ellipse is a circle of radius 30 around (50, 50), the same outline the arc follows. The
    // arc is drawn afterwards, so its red covers the green edge.
    c.FillEllipse(TRectF(20, 20, 80, 80), 1);
    c.Stroke()->SetColor(TAlphaColors::Red);
    c.DrawArc(TPointF(50, 50), TPointF(30, 30), 0, 90, 1);  // clockwise: right to bottom
  });
  EXPECT_EQ(b->Pixel(50, 10), TAlphaColors::Blue);
  EXPECT_EQ(b->Pixel(50, 16), TAlphaColors::White);  // between line and ellipse
  EXPECT_EQ(b->Pixel(50, 60), TAlphaColors::Lime);
  EXPECT_EQ(b->Pixel(21, 21), TAlphaColors::White);   // outside the ellipse
  // Pixel column 50 spans x = 50 to 51, just to the right of the centre, so it still falls inside
  // the sweep that ends at 90 degrees.
  EXPECT_EQ(b->Pixel(50, 80), TAlphaColors::Red);     // arc end at the bottom
  EXPECT_EQ(b->Pixel(50, 23), TAlphaColors::Lime);    // no arc at the top
  EXPECT_EQ(b->Pixel(79, 50), TAlphaColors::Red);     // arc start at the right
}

TEST(Canvas, NoneBrushesDrawNothingAndZeroThicknessNoStroke) {
  auto b = Drawn(20, 20, TAlphaColors::White, [](TCanvas& c) {
    c.Fill()->SetKind(TBrushKind::None);
    c.FillRect(TRectF(0, 0, 20, 20), 1);
    // A Qt pen of width 0 is cosmetic and paints one pixel wide, so zero thickness has to mean no
    // stroke at all instead of being passed on as a width.
    c.Stroke()->SetThickness(0);
    c.DrawRect(TRectF(2, 2, 18, 18), 1);
  });
  EXPECT_EQ(b->Pixel(10, 10), TAlphaColors::White);
  // The outline's corner would pass through here, so this pixel shows a stray stroke that the
  // middle of the rectangle would miss.
  EXPECT_EQ(b->Pixel(2, 2), TAlphaColors::White);
}

TEST(Canvas, GradientAndBitmapFills) {
  auto b = Drawn(100, 100, TAlphaColors::Null, [](TCanvas& c) {
    c.Fill()->SetKind(TBrushKind::Gradient);  // black at the top, white at the bottom
    c.FillRect(TRectF(0, 0, 100, 100), 1);
  });
  // Row 2 is 2.5% of the way down, about 6 of 255; row 97 is 97.5%, about 249. The limits leave
  // room for rounding in the gradient.
  EXPECT_LT(Red(b->Pixel(50, 2)), 20);
  EXPECT_GT(Red(b->Pixel(50, 97)), 235);
  EXPECT_NEAR(Red(b->Pixel(50, 50)), 128, 6);

  TBitmap tile(2, 2);
  tile.Clear(TAlphaColors::Red);
  auto tiled = Drawn(10, 10, TAlphaColors::Null, [&](TCanvas& c) {
    c.Fill()->SetKind(TBrushKind::Bitmap);
    c.Fill()->Bitmap()->SetBitmap(&tile);
    c.FillRect(TRectF(0, 0, 10, 10), 1);
  });
  // This pixel lies far outside the 2 x 2 source, so it is red only if the default wrap mode
  // carries the bitmap beyond its own size.
  EXPECT_EQ(tiled->Pixel(9, 9), TAlphaColors::Red);
}

TEST(Canvas, DrawsNothingOutsideAScene) {
  TBitmap b(10, 10);
  // Clearing through the bitmap itself works without a scene, unlike the canvas call below.
  b.Clear(TAlphaColors::White);
  // The colour is kept although no scene is open, and the fill inside the nested scene further
  // down relies on it.
  b.Canvas()->Fill()->SetColor(TAlphaColors::Black);
  b.Canvas()->FillRect(TRectF(0, 0, 10, 10), 1);
  EXPECT_EQ(b.Pixel(5, 5), TAlphaColors::White);
  // Scenes nest; the outermost end finishes drawing.
  TCanvas* c = b.Canvas();
  ASSERT_TRUE(c->BeginScene());
  ASSERT_TRUE(c->BeginScene());
  c->EndScene();
  // One EndScene has answered two BeginScene calls, so a scene is still open and this fill must
  // reach the bitmap.
  c->FillRect(TRectF(0, 0, 10, 10), 1);
  c->EndScene();
  EXPECT_FALSE(c->InScene());
  EXPECT_EQ(b.Pixel(5, 5), TAlphaColors::Black);
}

TEST(Canvas, TextIsDrawnWhereItIsAligned) {
  const QString text = QStringLiteral("Hello");
  auto b = Drawn(200, 40, TAlphaColors::White, [&](TCanvas& c) {
    c.Font()->SetFamily(QStringLiteral("DejaVu Sans"));
    c.Font()->SetSize(20);
    c.Fill()->SetColor(TAlphaColors::Black);
    c.FillText(TRectF(0, 0, 200, 40), text, false, 1, TFillTextFlags(), TTextAlign::Trailing, TTextAlign::Center);
  });
  // Dark pixels only in the right part of the box.
  auto darkIn = [&](int x0, int x1) {
    // On black text over white, a red value below 100 picks the solid parts of the letters and
    // skips their light, smoothed edges.
    int n = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < 40; ++y)
        if (Red(b->Pixel(x, y)) < 100) ++n;
    return n;
  };
  // The columns from 100 to 129 are left unchecked, which gives the text's width some room to vary
  // with the font.
  EXPECT_EQ(darkIn(0, 100), 0);
  EXPECT_GT(darkIn(130, 200), 20);
}

TEST(Canvas, MeasuresTextWithoutAPainter) {
  // There is nothing to draw on, yet the font can be set and text measured, since measuring needs
  // font metrics and no painter.
  TCanvas c(static_cast<QPainter*>(nullptr));
  c.Font()->SetFamily(QStringLiteral("DejaVu Sans"));
  c.Font()->SetSize(12);
  QFont f(QStringLiteral("DejaVu Sans"));
  // The canvas font size is in pixels. A point size here would be scaled by the screen's
  // resolution and the widths would differ.
  f.setPixelSize(12);
  const QFontMetricsF fm(f);
  EXPECT_FLOAT_EQ(c.TextWidth(QStringLiteral("Quorvel")), float(fm.horizontalAdvance(QStringLiteral("Quorvel"))));
  // A line break gives two lines of the font's full height, with no extra leading between them.
  EXPECT_FLOAT_EQ(c.TextHeight(QStringLiteral("a\nb")), float(fm.height() * 2));
  EXPECT_GT(c.TextWidth(QStringLiteral("WWW")), c.TextWidth(QStringLiteral("iii")));

  TRectF r(0, 0, 300, 100);
  // The rectangle goes in as the available box and comes back as the text's own bounds, placed
  // inside that box by the two alignments.
  c.MeasureText(r, QStringLiteral("Quorvel"), false, TFillTextFlags(), TTextAlign::Center, TTextAlign::Center);
  EXPECT_NEAR(r.Width(), fm.horizontalAdvance(QStringLiteral("Quorvel")), 0.01);
  EXPECT_NEAR(r.Left, (300 - r.Width()) / 2, 0.01);
  EXPECT_NEAR(r.Top, (100 - fm.height()) / 2, 0.01);
}

TEST(Canvas, WordWrapAndTrimming) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(12);
  const QString text = QStringLiteral("one two three four five six");
  const TTextLayoutResult wrapped = LayoutText(f, TRectF(0, 0, 60, 200), text, true, TTextAlign::Leading, TTextAlign::Leading);
  EXPECT_GT(wrapped.Lines.size(), 2);
  // Half a pixel of slack allows for fractional glyph widths.
  for (const TRectF& lr : wrapped.LineRects) EXPECT_LE(lr.Width(), 60.5f);
  // Lines break at spaces and drop them, so joining with one space must restore the text with no
  // word lost or split.
  EXPECT_EQ(wrapped.Lines.join(QLatin1Char(' ')), text);

  const TTextLayoutResult trimmed =
      LayoutText(f, TRectF(0, 0, 60, 20), text, false, TTextAlign::Leading, TTextAlign::Leading, TTextTrimming::Character);
  ASSERT_EQ(trimmed.Lines.size(), 1);
  EXPECT_TRUE(trimmed.Lines[0].endsWith(QChar(0x2026)));
  // The added ellipsis counts towards the width: text is removed until both fit into 60 pixels
  // together.
  EXPECT_LE(trimmed.Bounds.Width(), 60.5f);
  const TTextLayoutResult words =
      LayoutText(f, TRectF(0, 0, 60, 20), text, false, TTextAlign::Leading, TTextAlign::Leading, TTextTrimming::Word);
  EXPECT_TRUE(words.Lines[0].startsWith(QStringLiteral("one")));
  // Trimming by word must not cut inside one: "thr" may appear only as part of a complete "three".
  EXPECT_FALSE(words.Lines[0].contains(QStringLiteral("thr")) && !words.Lines[0].contains(QStringLiteral("three")));
}

TEST(CanvasLayer, KeepsDrawingUntilCleared) {
  TCanvasLayer layer;
  layer.Resize(40, 40);
  EXPECT_TRUE(layer.IsEmpty());
  TCanvas* c = layer.Canvas();
  c->Fill()->SetColor(TAlphaColors::Red);
  // Unlike a bitmap's canvas, the layer's canvas accepts drawing here without a BeginScene call.
  c->FillRect(TRectF(0, 0, 20, 20), 1);
  EXPECT_FALSE(layer.IsEmpty());

  QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&target);
    layer.PaintOnto(p);
  }
  EXPECT_EQ(TAlphaColor(target.pixel(5, 5)), TAlphaColors::Red);
  // The layer is transparent where nothing was drawn, so the white target shows through.
  EXPECT_EQ(TAlphaColor(target.pixel(30, 30)), TAlphaColors::White);
  // Drawing goes on after being shown; a resize keeps what fits.
  layer.Canvas()->FillRect(TRectF(20, 20, 40, 40), 1);
  layer.Resize(30, 30);
  // (25, 25) lies in the second fill and inside the new 30 x 30 size, so its colour must survive
  // the resize.
  EXPECT_EQ(TAlphaColor(qUnpremultiply(layer.Image().pixel(25, 25))), TAlphaColors::Red);
  layer.Clear();
  EXPECT_TRUE(layer.IsEmpty());
  // A huge control gets a layer within the limits instead of an error.
  TCanvasLayer huge;
  huge.Resize(kMaxBitmapSide * 4, 2);
  EXPECT_EQ(huge.Image().width(), kMaxBitmapSide);
  huge.Resize(-5, 10);
  EXPECT_TRUE(huge.Image().isNull());
  // The target still holds the red from the first painting, so it is refilled; a cleared layer
  // must then leave it white.
  target.fill(Qt::white);
  {
    QPainter p(&target);
    layer.PaintOnto(p);
  }
  EXPECT_EQ(TAlphaColor(target.pixel(5, 5)), TAlphaColors::White);
}

TEST(RoundRect, RadiiClampToHalfTheSides) {
  // Radii of 50 cannot fit into 20 x 10, so they are limited to at most 10 across and 5 down. The
  // outline keeps its full width instead of folding over itself.
  const QPainterPath p = RoundRectPath(TRectF(0, 0, 20, 10), 50, 50, AllCorners());
  EXPECT_TRUE(p.contains(QPointF(10, 5)));
  EXPECT_FALSE(p.contains(QPointF(0.5, 0.5)));
  EXPECT_NEAR(p.boundingRect().width(), 20, 0.01);
  for (TCornerType t : {TCornerType::Bevel, TCornerType::InnerRound, TCornerType::InnerLine}) {
    const QPainterPath q = RoundRectPath(TRectF(0, 0, 40, 40), 10, 10, AllCorners(), t);
    EXPECT_TRUE(q.contains(QPointF(20, 20)));
    // (1, 1) falls into the part removed from the corner; a bevel of 10, for example, cuts away
    // everything with x + y below 10.
    EXPECT_FALSE(q.contains(QPointF(1, 1)));
  }
}

TEST(Canvas, ScriptsSeeItsDrawingMethods) {
  const TClassInfo* cls = FindClass(QStringLiteral("TCanvas"));
  ASSERT_EQ(cls, TCanvas::StaticClass());
  // The number is the parameter count, which picks the overload: FillRect is also called with two
  // arguments in these tests, while five means the form with radii and corners.
  for (auto [name, args] : {std::pair{"FillRect", 5}, {"DrawRect", 5}, {"DrawLine", 3}, {"DrawArc", 5}, {"DrawEllipse", 2},
                            {"FillText", 7}, {"BeginScene", 0}, {"EndScene", 0}, {"Clear", 1}})
    EXPECT_NE(cls->FindOverload(QString::fromLatin1(name), args), nullptr) << name;
  TBitmap b(4, 4);
  TCanvas* c = b.Canvas();
  std::vector<Variant> none;
  cls->FindOverload(QStringLiteral("BeginScene"), 0)->InvokeVariant(c, none);
  // Boxed as a 64-bit integer because 0xFFFF0000 is 4294901760, too large for a signed 32-bit
  // value.
  std::vector<Variant> color{Variant(qint64(TAlphaColors::Red))};
  cls->FindOverload(QStringLiteral("Clear"), 1)->InvokeVariant(c, color);
  cls->FindOverload(QStringLiteral("EndScene"), 0)->InvokeVariant(c, none);
  EXPECT_EQ(b.Pixel(2, 2), TAlphaColors::Red);
  // A bitmap hands scripts its canvas.
  const TPropertyInfo* canvasProp = TBitmap::StaticClass()->FindProperty(QStringLiteral("Canvas"));
  ASSERT_NE(canvasProp, nullptr);
  EXPECT_EQ(canvasProp->GetValue(&b).AsObject(), c);
}

TEST(Canvas, StretchedBitmapFillCoversTheArea) {
  TBitmap tile(2, 1);
  TBitmapData d;
  ASSERT_TRUE(tile.Map(TMapAccess::Write, d));
  d.SetPixel(0, 0, TAlphaColors::Red);
  d.SetPixel(1, 0, TAlphaColors::Blue);
  // The mapping is closed before the bitmap serves as a brush, so the fill sees the written
  // pixels.
  tile.Unmap(d);
  auto b = Drawn(40, 20, TAlphaColors::Null, [&](TCanvas& c) {
    c.Fill()->SetKind(TBrushKind::Bitmap);
    c.Fill()->Bitmap()->SetBitmap(&tile);
    // Stretching 2 x 1 over 40 x 20 makes each source pixel 20 wide, with centres at x = 10 and x
    // = 30. The samples at 2 and 38 lie outside the blend between them.
    c.Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    c.FillRect(TRectF(0, 0, 40, 20), 1);
  });
  // One source pixel per half (smoothed where they meet).
  EXPECT_GT(Red(b->Pixel(2, 10)), 220);
  EXPECT_LT(int(b->Pixel(2, 10) & 0xFF), 35);
  EXPECT_GT(int(b->Pixel(38, 10) & 0xFF), 220);
  EXPECT_LT(Red(b->Pixel(38, 10)), 35);
}
