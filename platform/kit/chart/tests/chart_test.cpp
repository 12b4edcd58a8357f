/*
 * Tests the chart both through its geometry methods and through the pixels of a screenshot. Pixel
 * tests ask the chart where a bar or slice lies, then read the image there, so drawing and
 * geometry have to agree. They use opaque colours set on the series or points, which makes an
 * exact comparison possible inside a shape and against the white background. Tests that measure or
 * draw set the bounds first, because the layout follows from them. The last test sends a sample
 * chart through form text and back.
 */
#include "platform/kit/chart/chart.h"
#include "platform/kit/chart/chartclasses.h"
#include "platform/ui/formtext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000, kGreen = 0xFF008000, kBlue = 0xFF0000FF;

// Pixels of `color` in a column, from the bottom of the plot upwards without a gap.
int ColumnRun(const QImage& img, int x, int fromY, QRgb color) {
  // Counting ends at the first pixel of another colour or at the top of the image. A start pixel
  // that is already another colour gives 0.
  int n = 0;
  for (int y = fromY; y >= 0 && img.pixel(x, y) == color; --y) ++n;
  return n;
}

TEST(KitChart, BarHeightsFollowValuesAndLabelsAreFormatted) {
  TKitChart chart;
  chart.SetBounds(0, 0, 320, 260);
  chart.SetYValuesFormatType(TKitChartValueFormatType::vftFloat);
  chart.SetYValuesFormatString(QStringLiteral("#0.0"));
  TKitChartSerie* s = chart.AddSerie(TKitChartSerieType::stBar, QStringLiteral("Values"));
  // ColumnRun compares exact pixels, so the bars need a known opaque colour instead of one from
  // the palette.
  s->SetColor(kBlue);
  for (double v : {3.0, 5.0, 8.0}) s->AddPoint(v, QString::number(int(v)));
  EXPECT_EQ(chart.FormatValue(3), QStringLiteral("3.0"));
  EXPECT_EQ(chart.FormatValue(5), QStringLiteral("5.0"));
  EXPECT_EQ(chart.FormatValue(8), QStringLiteral("8.0"));

  const QImage shot = chart.MakeScreenshot();
  const QRectF plot = chart.PlotRect();
  int heights[3];
  for (int j = 0; j < 3; ++j) {
    const QRectF bar = chart.BarRect(0, j);
    // The count starts at the last whole pixel row above the plot's bottom edge: a bottom of 200.4
    // gives row 199.
    heights[j] = ColumnRun(shot, int(bar.center().x()), int(std::floor(plot.bottom())) - 1, kBlue);
    // The value label sits just above the bar: some of its pixels are text, not background.
    bool ink = false;
    // The two rows nearest the bar are left out so that a blurred bar edge does not pass for a
    // label.
    for (int y = int(bar.top()) - 12; y < int(bar.top()) - 2; ++y)
      for (int x = int(bar.center().x()) - 8; x <= int(bar.center().x()) + 8; ++x)
        if (shot.pixel(x, y) != 0xFFFFFFFFu) ink = true;
    EXPECT_TRUE(ink) << "no label above bar " << j;
  }
  // The tallest bar sets the scale. At 160 pixels for 8 a unit is 20, so the others should be 60
  // and 100. Requiring more than 100 pixels keeps the tolerance of 2 small beside those
  // differences.
  ASSERT_GT(heights[2], 100);
  const double unit = heights[2] / 8.0;
  EXPECT_NEAR(heights[0], 3 * unit, 2);
  EXPECT_NEAR(heights[1], 5 * unit, 2);
}

TEST(KitChart, PieSlicesByColourAtKnownAngles) {
  TKitChart chart;
  chart.SetBounds(0, 0, 300, 300);
  chart.SetShowLegend(false);
  TKitChartSerie* s = chart.AddSerie(TKitChartSerieType::stPie);
  s->SetShowLabels(false);
  const TAlphaColor colors[] = {kRed, kGreen, kBlue};
  // The values 1, 1 and 2 add up to 4, which gives sweeps of 90, 90 and 180 degrees.
  for (int j = 0; j < 3; ++j) chart.Series()->Serie(0)->Point(s->AddPoint(j == 2 ? 2 : 1))->SetColor(colors[j]);
  const QImage shot = chart.MakeScreenshot();
  const QPointF c = chart.PieCenter(0);
  // Sampling at 0.6 of the radius keeps clear of the centre, where the slices meet, and of the
  // smoothed rim.
  const double r = chart.PieRadius(0) * 0.6;
  auto at = [&](double deg) {  // clockwise from twelve o'clock
    // Image y grows downwards, so the cosine is subtracted: 0 degrees lands above the centre and
    // 90 degrees to its right.
    const double a = deg * M_PI / 180;
    return shot.pixel(int(c.x() + r * std::sin(a)), int(c.y() - r * std::cos(a)));
  };
  EXPECT_EQ(at(45), kRed);     // slice 0: 0..90
  EXPECT_EQ(at(135), kGreen);  // slice 1: 90..180
  EXPECT_EQ(at(200), kBlue);   // slice 2: 180..360
  EXPECT_EQ(at(340), kBlue);
}

TEST(KitChart, SizedPieRadiusFollowsValue) {
  TKitChart chart;
  chart.SetBounds(0, 0, 300, 300);
  chart.SetShowLegend(false);
  TKitChartSerie* s = chart.AddSerie(TKitChartSerieType::stSizedPie);
  s->SetShowLabels(false);
  s->Point(s->AddPoint(1))->SetColor(kRed);
  s->Point(s->AddPoint(2))->SetColor(kGreen);
  double start, sweep, radius;
  chart.SliceGeometry(0, 0, start, sweep, radius);
  // Value 1 out of a total of 3 sweeps 120 degrees, and 1 against the largest value 2 gives half
  // the full radius.
  EXPECT_DOUBLE_EQ(sweep, 120);
  EXPECT_DOUBLE_EQ(radius, chart.PieRadius(0) / 2);
  const QImage shot = chart.MakeScreenshot();
  const QPointF c = chart.PieCenter(0);
  const double R = chart.PieRadius(0);
  auto at = [&](double deg, double k) {
    const double a = deg * M_PI / 180;
    return shot.pixel(int(c.x() + k * R * std::sin(a)), int(c.y() - k * R * std::cos(a)));
  };
  // The middle of the small slice is at 60 degrees, and 0.3 of the full radius is inside its limit
  // of 0.5.
  EXPECT_EQ(at(60, 0.3), kRed);
  EXPECT_EQ(at(60, 0.8), 0xFFFFFFFFu);  // beyond the small slice: background
  // The second slice runs from 120 to 360 degrees at full radius, so 240 is its middle.
  EXPECT_EQ(at(240, 0.8), kGreen);
}

TEST(KitChart, LegendsAndEmptyChart) {
  TKitChart chart;
  chart.SetBounds(0, 0, 300, 200);
  const QImage empty = chart.MakeScreenshot();  // no series: background only, no crash
  EXPECT_EQ(empty.pixel(150, 100), 0xFFFFFFFFu);
  TKitChartSerie* s = chart.AddSerie(TKitChartSerieType::stPie, QStringLiteral("Share"));
  s->SetShowLabels(false);
  s->Point(s->AddPoint(1, QStringLiteral("a")))->SetColor(kRed);
  // The baseline is taken with the chart legend on, its default, and the series legend off, so
  // each switch below can be compared with it.
  const QRectF withoutLegend = chart.PlotRect();
  s->SetShowLegend(true);
  EXPECT_LT(chart.PlotRect().width(), withoutLegend.width());  // room for the point legend
  chart.SetShowLegend(false);
  EXPECT_GT(chart.PlotRect().height(), withoutLegend.height());
  // All zero values: no slice, no division by zero.
  s->Point(0)->SetValue(0);
  double start, sweep, radius;
  chart.SliceGeometry(0, 0, start, sweep, radius);
  EXPECT_EQ(sweep, 0);
  // Painting the same all-zero series has to finish as well; the image itself is not examined.
  chart.MakeScreenshot();
}

TEST(KitChart, PanningAndScalingOnlyWhenEnabled) {
  TKitChart chart;
  chart.SetBounds(0, 0, 300, 200);
  TKitChartSerie* s = chart.AddSerie(TKitChartSerieType::stLine);
  s->AddPoint(1);
  s->AddPoint(2);
  const QPointF p0 = chart.LinePoint(0, 0);
  chart.MouseDown(TMouseButton::mbLeft, {}, 100, 100);
  chart.MouseMove({ssLeft}, 130, 100);
  chart.MouseUp(TMouseButton::mbLeft, {}, 130, 100);
  // Panning is off by default, so a drag of 30 pixels must leave the point where it was.
  EXPECT_EQ(chart.LinePoint(0, 0), p0);
  EXPECT_FALSE(chart.MouseWheel({}, 120));
  EXPECT_EQ(chart.ZoomX(), 1);

  chart.SetInteractionPanning(true);
  chart.MouseDown(TMouseButton::mbLeft, {}, 100, 100);
  chart.MouseMove({ssLeft}, 130, 90);
  chart.MouseUp(TMouseButton::mbLeft, {}, 130, 90);
  // At zoom 1 the point moves by exactly the drag distance, from (100, 100) to (130, 90).
  EXPECT_EQ(chart.LinePoint(0, 0), p0 + QPointF(30, -10));
  chart.SetInteractionScaleMode(TKitChartScaleMode::csmHorizontal);
  EXPECT_TRUE(chart.MouseWheel({}, 120));
  EXPECT_GT(chart.ZoomX(), 1);
  EXPECT_EQ(chart.ZoomY(), 1);
  chart.SetInteractionScaleMode(TKitChartScaleMode::csmVertical);
  for (int i = 0; i < 100; ++i) chart.MouseWheel({}, 120);
  // A hundred steps go well past the limit, and the exact comparison shows that the zoom is
  // clamped to it.
  EXPECT_EQ(chart.ZoomY(), TKitChart::kMaxZoom);
  chart.ResetView();
  // The view is both panned and zoomed by now, so returning to p0 requires the reset to clear
  // both.
  EXPECT_EQ(chart.LinePoint(0, 0), p0);
}

TEST(KitChart, SampleAndFormTextRoundTrip) {
  EXPECT_TRUE(RegisterKitChartClasses().contains(QStringLiteral("TKitChartSerie")));
  TKitChart chart;
  chart.SetName(QStringLiteral("Chart1"));
  chart.InitSample();
  ASSERT_EQ(chart.Series()->Count(), 2);
  EXPECT_EQ(chart.Series()->Serie(0)->PointCount(), 6);
  // A colour other than the default 0 on a nested point shows that values survive at the deepest
  // level.
  chart.Series()->Serie(0)->Point(1)->SetColor(kRed);
  TFormText ft;
  const QString text = ft.Write(&chart);
  TKitChart back;
  TFormText reader;
  reader.Read(text, &back);
  EXPECT_TRUE(reader.Errors.isEmpty()) << reader.Errors.join(u'\n').toStdString();
  ASSERT_EQ(back.Series()->Count(), 2);
  EXPECT_EQ(back.Title(), chart.Title());
  const TKitChartSerie* s = back.Series()->Serie(1);
  EXPECT_EQ(s->SerieType(), TKitChartSerieType::stLine);
  ASSERT_EQ(s->PointCount(), 6);
  EXPECT_EQ(s->Point(5)->Text(), QStringLiteral("Jun"));
  EXPECT_EQ(back.Series()->Serie(0)->Point(1)->Color(), kRed);
  EXPECT_EQ(back.Series()->Serie(0)->Point(2)->Value(), 9);
  // Writing the copy again must give identical text, which also covers written properties not
  // checked one by one above.
  EXPECT_EQ(ft.Write(&back), text);
}

}  // namespace
