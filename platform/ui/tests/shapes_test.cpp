// Shapes paint their figure with Fill and Stroke, inside their bounds; effects reach outside.
#include "platform/ui/effect.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Going through RGB32 fixes the alpha at 0xFF, so a grabbed pixel can be compared exactly with an
// opaque QColor.
QImage Grab(TForm& form) { return form.Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A white form of 200 x 200, shown.
struct WhiteForm {
  TForm form;
  TRectangle* back;
  // The backdrop is created before the shapes under test so that it lies behind them, and it has
  // no stroke so that white reaches the form's edges. The form owns it, so nothing here frees it.
  WhiteForm() {
    form.SetBounds(0, 0, 200, 200);
    form.Show();
    back = new TRectangle(&form);
    back->SetParent(&form);
    back->SetAlign(TAlignLayout::Contents);
    back->Fill()->SetColor(0xFFFFFFFF);
    back->Stroke()->SetKind(TBrushKind::None);
  }
};
}  // namespace

TEST(Shapes, RectangleFillsAndStrokesInsideItsBoundsWithRoundCorners) {
  WhiteForm w;
  auto* r = new TRectangle(&w.form);
  r->SetParent(&w.form);
  r->SetBounds(20, 20, 100, 60);
  r->Fill()->SetColor(0xFFFF0000);
  r->Stroke()->SetColor(0xFF0000FF);
  r->Stroke()->SetThickness(4);
  r->SetXRadius(20);
  r->SetYRadius(20);
  const QImage shot = Grab(w.form);
  EXPECT_EQ(shot.pixelColor(70, 50), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(70, 21), QColor(Qt::blue));  // the stroke lies inside the top edge
  // The point is (1, 1) in the rectangle. The corner's arc is centred on (20, 20) with radius 20,
  // and the point is about 26.9 away from that centre, so it shows the backdrop.
  EXPECT_EQ(shot.pixelColor(21, 21), QColor(Qt::white));  // the rounded corner is outside
  // Hit testing takes the control's own coordinates: (1, 1) here is pixel (21, 21) above, and (50,
  // 30) is pixel (70, 50).
  EXPECT_FALSE(r->PointInObject(QPointF(1, 1)));
  EXPECT_TRUE(r->PointInObject(QPointF(50, 30)));
  // Only the bottom side: the top shows the fill.
  r->SetSides(TSides{TSide::Bottom});
  r->SetXRadius(0);
  const QImage sides = Grab(w.form);
  // Row 23 is 3 below the top edge, where the 4 thick stroke would show if the top side were
  // drawn. Row 78 is 58 down, inside the bottom band from 56 to 60.
  EXPECT_EQ(sides.pixelColor(70, 23), QColor(Qt::red));
  EXPECT_EQ(sides.pixelColor(70, 78), QColor(Qt::blue));
}

TEST(Shapes, CircleArcLineAndPathPaintTheirFigures) {
  WhiteForm w;
  auto* circle = new TCircle(&w.form);
  circle->SetParent(&w.form);
  circle->SetBounds(0, 0, 100, 50);  // the circle is 50 across, centred
  circle->Fill()->SetColor(0xFF00FF00);
  circle->Stroke()->SetKind(TBrushKind::None);
  auto* line = new TLine(&w.form);
  line->SetParent(&w.form);
  line->SetBounds(0, 100, 100, 20);
  line->SetLineType(TLineType::Top);
  line->Stroke()->SetThickness(2);
  auto* path = new TPath(&w.form);
  path->SetParent(&w.form);
  path->SetBounds(100, 100, 100, 100);
  path->Data()->SetData(QStringLiteral("M 0 0 L 10 0 L 10 10 Z"));  // stretched to the bounds
  path->Fill()->SetColor(0xFFFF0000);
  path->Stroke()->SetKind(TBrushKind::None);
  const QImage shot = Grab(w.form);
  EXPECT_EQ(shot.pixelColor(50, 25), QColor(Qt::green));
  // The circle spans x from 25 to 75, so x = 10 is inside the control's bounds but outside its
  // figure. Painting and hit testing must agree on that.
  EXPECT_EQ(shot.pixelColor(10, 25), QColor(Qt::white));
  EXPECT_FALSE(circle->PointInObject(QPointF(10, 25)));
  // No stroke colour was set, so this is the default black. The 2 thick line hugs the top edge,
  // leaving row 110 white.
  EXPECT_EQ(shot.pixelColor(50, 100), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(50, 110), QColor(Qt::white));
  // Stretching 10 units to 100 puts the triangle's corners at (100, 100), (200, 100) and (200,
  // 200). A point is inside where its local x exceeds its local y: (90, 10) is, (10, 90) is not.
  EXPECT_EQ(shot.pixelColor(190, 110), QColor(Qt::red));  // above the diagonal
  EXPECT_EQ(shot.pixelColor(110, 190), QColor(Qt::white));
}

TEST(Shapes, TextDrawsInItsColourAndAutoSizeFollowsTheText) {
  WhiteForm w;
  auto* text = new TText(&w.form);
  text->SetParent(&w.form);
  text->SetBounds(0, 0, 200, 100);
  text->TextSettings()->Font()->SetSize(40);
  text->TextSettings()->SetFontColor(0xFF0000FF);
  text->SetText(QStringLiteral("WWW"));
  const QImage shot = Grab(w.form);
  // Glyph shapes and smoothed edges vary with the font, so the test counts nearly blue pixels
  // instead of probing fixed ones. The limit on red keeps the white backdrop out of the count.
  int blue = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (qBlue(shot.pixel(x, y)) > 200 && qRed(shot.pixel(x, y)) < 80) ++blue;
  EXPECT_GT(blue, 100);
  text->SetWordWrap(false);
  text->SetAutoSize(true);
  EXPECT_GT(text->Width(), 60);
  EXPECT_LT(text->Width(), 200);
  // The height of one unwrapped line is the reference for the next text, which must still fit on
  // one line once its doubled ampersand is shown as one.
  const float oneLine = text->Height();
  text->SetText(QStringLiteral("A&&B"));
  text->SetPrefixStyle(HidePrefix);
  EXPECT_EQ(text->DisplayText(), QStringLiteral("A&B"));
  EXPECT_NEAR(text->Height(), oneLine, 1);
}

TEST(Shapes, AShadowPaintsOutsideTheControl) {
  WhiteForm w;
  auto* card = new TRectangle(&w.form);
  card->SetParent(&w.form);
  card->SetBounds(50, 50, 60, 60);
  card->Fill()->SetColor(0xFFFFFFFF);
  card->Stroke()->SetKind(TBrushKind::None);
  auto* shadow = new TShadowEffect(&w.form);
  shadow->SetDistance(8);
  shadow->SetDirection(90);  // straight down
  shadow->SetOpacity(1);
  shadow->SetParent(card);
  // The extent is in the card's own coordinates: its height of 60 plus the shift of 8, and more
  // for the soft edge.
  EXPECT_GT(card->ExtentRect().bottom(), 60 + 8);
  const QImage shot = Grab(w.form);
  // The card ends at y = 110, so row 113 lies 3 below it, within the shift of 8.
  EXPECT_LT(qRed(shot.pixel(80, 113)), 200);   // under the card: shadow
  EXPECT_EQ(shot.pixelColor(80, 80), QColor(Qt::white));  // the card itself
  shadow->SetEnabled(false);
  EXPECT_EQ(Grab(w.form).pixelColor(80, 113), QColor(Qt::white));
}
