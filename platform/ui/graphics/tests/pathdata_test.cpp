/*
 * Tests path data from both sides: SVG path text read into a figure, and figures built by calls
 * and written back as text. The table-driven test compares bounds and one interior point for each
 * spelling of the commands, then feeds the written text to a second object. The error test reuses
 * one object through all the bad texts, so each failure must leave it as it was for the next.
 */
#include "platform/ui/graphics/pathdata.h"

#include <gtest/gtest.h>

namespace {
struct PathCase {
  const char* Name;
  const char* Text;
  TRectF Bounds;
  QPointF Inside;  // a point inside the filled figure
};
}  // namespace

class SvgPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(SvgPath, ParsesToTheFigure) {
  const PathCase& c = GetParam();
  TPathData p;
  p.SetData(QString::fromLatin1(c.Text));
  // The bounds enclose the control points, not just the drawn curve. Quadratic peaks at y = 50,
  // but is held as a cubic whose control points lie two thirds of the way to (50, 100), hence the
  // bottom of 66.67. In SmoothCubic the control point (50, 50) is reflected about (50, 0) to (50,
  // -50), which gives the top of -50.
  const TRectF b = p.GetBounds();
  EXPECT_NEAR(b.Left, c.Bounds.Left, 0.01);
  EXPECT_NEAR(b.Top, c.Bounds.Top, 0.01);
  EXPECT_NEAR(b.Right, c.Bounds.Right, 0.01);
  EXPECT_NEAR(b.Bottom, c.Bounds.Bottom, 0.01);
  EXPECT_TRUE(p.Path().contains(c.Inside));
  // Written back, the text reads to the same figure.
  TPathData again;
  again.SetData(p.Data());
  EXPECT_EQ(again.Data(), p.Data());
  EXPECT_EQ(again.Path(), p.Path());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SvgPath,
    ::testing::Values(PathCase{"AbsoluteLines", "M 10 10 L 90 10 L 90 50 L 10 50 Z", {10, 10, 90, 50}, {50, 30}},
                      PathCase{"RelativeAndImplicit", "m10,10 80,0 0,40 -80,0z", {10, 10, 90, 50}, {50, 30}},
                      PathCase{"HorizontalVertical", "M10 10H90V50H10Z", {10, 10, 90, 50}, {50, 30}},
                      PathCase{"RelativeHV", "M10 10h80v40h-80z", {10, 10, 90, 50}, {50, 30}},
                      PathCase{"Cubic", "M0 0 C 0 100 100 100 100 0 Z", {0, 0, 100, 100}, {50, 50}},
                      PathCase{"SmoothCubic", "M0 0 C0 50 50 50 50 0 S100 -50 100 0 L100 100 L0 100Z", {0, -50, 100, 100}, {25, 60}},
                      PathCase{"Quadratic", "M0 0 Q50 100 100 0 Z", {0, 0, 100, 66.67f}, {50, 30}},
                      PathCase{"SmoothQuadratic", "M0 50 Q25 0 50 50 T100 50 L100 100 L0 100 Z", {0, 16.67f, 100, 100}, {50, 80}},
                      PathCase{"Arc", "M0 50 A50 50 0 0 1 100 50 Z", {0, 0, 100, 50}, {50, 20}},
                      PathCase{"Exponents", "M1e1 1E1 L9.0e1 10 L90 5e1 L10 50 Z", {10, 10, 90, 50}, {50, 30}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(SvgPathErrors, NameThePositionAndKeepThePath) {
  TPathData p;
  p.SetData(QStringLiteral("M 0 0 L 10 10"));
  const QString before = p.Data();
  struct Bad {
    const char* Text;
    const char* Message;
  };
  // Positions count from 1. A text that ends too early is reported one past its last character: "M
  // 0 0 L 10" has 10 characters, so the position is 11. A number too large for a double, such as
  // 1e999, counts as no number.
  for (const Bad& b : {Bad{"M 0 0 L 10", "Invalid path data at position 11: a number is expected"},
                       Bad{"10 10", "Invalid path data at position 1: a command is expected"},
                       Bad{"M 0 0 K 1 1", "Invalid path data at position 7: unknown command 'K'"},
                       Bad{"M 0 0 A 5 5 0 2 1 10 10", "Invalid path data at position 15: an arc flag (0 or 1) is expected"},
                       Bad{"M 0 0 L 1e999 0", "Invalid path data at position 9: a number is expected"}}) {
    try {
      p.SetData(QString::fromLatin1(b.Text));
      ADD_FAILURE() << b.Text;
    } catch (const EPathDataError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(b.Message)) << b.Text;
    }
    // The path keeps its old content after a throw, even where the bad text began with valid
    // commands.
    EXPECT_EQ(p.Data(), before);
  }
  p.SetData(QString());
  EXPECT_TRUE(p.IsEmpty());
}

TEST(PathData, BuildsFitsAndNotifies) {
  TPathData p;
  int changes = 0;
  p.OnChanged = [&] { ++changes; };
  p.AddRectangle(TRectF(0, 0, 10, 20));
  EXPECT_EQ(p.Data(), QStringLiteral("M 0 0 L 10 0 L 10 20 L 0 20 Z"));
  EXPECT_GT(changes, 0);
  // The 10 by 20 rectangle is stretched to 20 by 20, each axis on its own scale (x by 2, y by 1),
  // and moved to (100, 100). LastPoint is the final corner before the closing Z: (0, 20) becomes
  // (100, 120).
  p.FitToRect(TRectF(100, 100, 120, 120));
  const TRectF b = p.GetBounds();
  EXPECT_FLOAT_EQ(b.Left, 100);
  EXPECT_FLOAT_EQ(b.Bottom, 120);
  EXPECT_FLOAT_EQ(b.Right, 120);
  EXPECT_EQ(p.LastPoint(), TPointF(100, 120));
  TPathData e;
  e.AddEllipse(TRectF(0, 0, 40, 20));
  EXPECT_TRUE(e.Path().contains(QPointF(20, 10)));
  EXPECT_FALSE(e.Path().contains(QPointF(1, 1)));
}
