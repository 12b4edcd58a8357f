/*
 * Draws a chart of bar, line and pie series and keeps the data behind it. Points belong to a
 * series and series to the chart; a change travels up through the OnUpdate handlers and ends in
 * Repaint. Paint measures the layout once, then draws axes, bars and lines, pies and legends from
 * it, while the public geometry functions measure again on each call. Mouse dragging and the wheel
 * alter a shared pan and zoom, which ValueToY and SlotX apply to bars, lines and axes but which
 * leave pies alone.
 */
#include "platform/kit/chart/chart.h"

#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"

#include <QFontMetricsF>
#include <QWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// Series colours by index, and slice colours by point for the pie kinds.
constexpr TAlphaColor kPalette[] = {0xFF4E79A7, 0xFFF28E2B, 0xFFE15759, 0xFF76B7B2,
                                    0xFF59A14F, 0xFFEDC948, 0xFFB07AA1, 0xFFFF9DA7};
// Indexes are taken modulo this size, so with 8 colours series 8 gets the colour of series 0
// again.
constexpr int kPaletteSize = int(std::size(kPalette));
constexpr double kSwatch = 10;  // legend colour box side
// Counts intervals, not lines: the loops run from 0 to 4 inclusive and give five grid lines.
constexpr int kYTicks = 4;
}  // namespace

// ---- points ----

void TKitChartPoint::SetValue(double v) {
  // An equal value returns early and causes no repaint. NaN never equals itself, so setting NaN
  // again does notify.
  if (v == FValue) return;
  FValue = v;
  Changed(false);
}
void TKitChartPoint::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  Changed(false);
}
void TKitChartPoint::SetLegendText(const QString& v) {
  if (v == FLegendText) return;
  FLegendText = v;
  Changed(false);
}
void TKitChartPoint::SetColor(TAlphaColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed(false);
}
// Copies the fields directly instead of calling the setters, so the owner hears of one change and
// not of four. A source of another type goes to the base class.
void TKitChartPoint::Assign(const TPersistent* source) {
  if (auto* p = dynamic_cast<const TKitChartPoint*>(source)) {
    FValue = p->FValue;
    FText = p->FText;
    FLegendText = p->FLegendText;
    FColor = p->FColor;
    Changed(false);
    return;
  }
  TPersistent::Assign(source);
}

// A Color of 0 is the default and means that no colour was chosen; PointColor then picks one.
QV_CLASS(TKitChartPoint, TObjCollectionItem)
  .Factory([](TObject*) -> TObject* { return new TKitChartPoint(); })
  .Property("Value", &TKitChartPoint::Value, &TKitChartPoint::SetValue).Published().Default(0.0)
  .Property("Text", &TKitChartPoint::Text, &TKitChartPoint::SetText).Published().Default("")
  .Property("LegendText", &TKitChartPoint::LegendText, &TKitChartPoint::SetLegendText).Published().Default("")
  .Property("Color", &TKitChartPoint::Color, &TKitChartPoint::SetColor).Published().Default(qint64(0)).As("TAlphaColor")
QV_END_CLASS

// ---- series ----

TKitChartSerie::TKitChartSerie(TCollection* collection)
    : TObjCollectionItem(collection), FPoints(std::make_unique<TObjCollection>(TKitChartPoint::StaticClass())) {
  // Passes changes in the points on as a change of this series, which is how an edited point
  // reaches the chart.
  FPoints->OnUpdate = [this](TCollection&, TCollectionItem*) { PointsChanged(); };
}

// The handler captures this, so it is removed before FPoints is destroyed and can't call into a
// half-destroyed series.
TKitChartSerie::~TKitChartSerie() { FPoints->OnUpdate = nullptr; }

void TKitChartSerie::PointsChanged() { Changed(false); }

void TKitChartSerie::SetSerieType(TKitChartSerieType v) {
  if (v == FType) return;
  FType = v;
  Changed(false);
}
void TKitChartSerie::SetLegendText(const QString& v) {
  if (v == FLegendText) return;
  FLegendText = v;
  Changed(false);
}
void TKitChartSerie::SetShowLegend(bool v) {
  if (v == FShowLegend) return;
  FShowLegend = v;
  Changed(false);
}
void TKitChartSerie::SetShowLabels(bool v) {
  if (v == FShowLabels) return;
  FShowLabels = v;
  Changed(false);
}
void TKitChartSerie::SetColor(TAlphaColor v) {
  if (v == FColor) return;
  FColor = v;
  Changed(false);
}

// Returns the index of the new point so that callers can go on to set its other properties, as
// InitSample does. The cast relies on FPoints having been created with the TKitChartPoint class.
int TKitChartSerie::AddPoint(double value, const QString& text) {
  auto* p = dynamic_cast<TKitChartPoint*>(FPoints->Add());
  p->SetValue(value);
  p->SetText(text);
  return p->Index();
}

void TKitChartSerie::ClearPoints() { FPoints->Clear(); }

void TKitChartSerie::Assign(const TPersistent* source) {
  if (auto* s = dynamic_cast<const TKitChartSerie*>(source)) {
    FType = s->FType;
    FLegendText = s->FLegendText;
    FShowLegend = s->FShowLegend;
    FShowLabels = s->FShowLabels;
    FColor = s->FColor;
    // The points are assigned collection to collection, so the two series don't share point
    // objects.
    FPoints->Assign(s->FPoints.get());
    Changed(false);
    return;
  }
  TPersistent::Assign(source);
}

// PointCount has no setter and is not published; the number of points changes only through the
// Points collection.
QV_CLASS(TKitChartSerie, TObjCollectionItem)
  .Factory([](TObject*) -> TObject* { return new TKitChartSerie(); })
  .Property("SerieType", &TKitChartSerie::SerieType, &TKitChartSerie::SetSerieType).Published()
      .Default(int(TKitChartSerieType::stBar))
  .Property("LegendText", &TKitChartSerie::LegendText, &TKitChartSerie::SetLegendText).Published().Default("")
  .Property("ShowLegend", &TKitChartSerie::ShowLegend, &TKitChartSerie::SetShowLegend).Published().Default(false)
  .Property("ShowLabels", &TKitChartSerie::ShowLabels, &TKitChartSerie::SetShowLabels).Published().Default(true)
  .Property("Color", &TKitChartSerie::Color, &TKitChartSerie::SetColor).Published().Default(qint64(0)).As("TAlphaColor")
  .Property("Points", &TKitChartSerie::Points, &TKitChartSerie::SetPoints).Published()
  .Method("AddPoint", &TKitChartSerie::AddPoint).Params({"AValue", "AText"})
  .Method("ClearPoints", &TKitChartSerie::ClearPoints)
  .Property("PointCount", &TKitChartSerie::PointCount)
QV_END_CLASS

TKitChartSeries::TKitChartSeries() : TObjCollection(TKitChartSerie::StaticClass()) {}

QV_CLASS(TKitChartSeries, TObjCollection)
  .Method("AddSerie", &TKitChartSeries::AddSerie)
  .Method("Serie", &TKitChartSeries::Serie).Params({"Index"})
QV_END_CLASS

// ---- chart ----

struct TKitChart::TLayoutInfo {
  // A rectangle left empty means that the part is not shown, and Paint and PaintLegends test for
  // exactly that. The three sizes below are in pixels; the two axis sizes stay 0 when there are
  // only pies.
  QRectF Title, Plot, ChartLegend, PieLegend;
  double LabelHeight = 0, AxisWidth = 0, XLabelHeight = 0;
};

TKitChart::TKitChart(TComponent* AOwner) : TControl(AOwner), FSeries(std::make_unique<TKitChartSeries>()) {
  // The end of the notification chain: an added, removed or edited series, or a change in its
  // points, repaints the chart.
  FSeries->OnUpdate = [this](TCollection&, TCollectionItem*) { Repaint(); };
  SetBounds(0, 0, 300, 300);
  Size()->SetPlatformDefault(true);
}

// Cleared for the same reason as in the series: the handler must not repaint a control that is
// being destroyed.
TKitChart::~TKitChart() { FSeries->OnUpdate = nullptr; }

TKitChartSerie* TKitChart::AddSerie(TKitChartSerieType type, const QString& legend) {
  TKitChartSerie* s = FSeries->AddSerie();
  s->SetSerieType(type);
  s->SetLegendText(legend);
  return s;
}

void TKitChart::ClearSeries() { FSeries->Clear(); }

// Unlike the setters of points and series, those of the chart repaint even when the value is the
// same.
void TKitChart::SetTitle(const QString& v) {
  FTitle = v;
  Repaint();
}
void TKitChart::SetShowLegend(bool v) {
  FShowLegend = v;
  Repaint();
}
void TKitChart::SetBackgroundColor(TAlphaColor v) {
  FBackground = v;
  Repaint();
}
void TKitChart::SetTextColor(TAlphaColor v) {
  FTextColor = v;
  Repaint();
}
void TKitChart::SetYValuesFormatType(TKitChartValueFormatType v) {
  FFormatType = v;
  Repaint();
}
void TKitChart::SetYValuesFormatString(const QString& v) {
  FFormatString = v;
  Repaint();
}

QString TKitChart::FormatValue(double v) const {
  switch (FFormatType) {
    case TKitChartValueFormatType::vftFloat:
      return FormatFloat(FFormatString.isEmpty() ? QStringLiteral("#0.0") : FFormatString, v);
    case TKitChartValueFormatType::vftInteger: return QString::number(qint64(std::llround(v)));
    default: return FloatToStr(v);
  }
}

// Replaces the series already in the chart and its title with sample data.
void TKitChart::InitSample() {
  BeginUpdate();
  ClearSeries();
  SetTitle(QStringLiteral("Sample chart"));
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  static const double sales[] = {12, 19, 9, 15, 22, 17};
  static const double costs[] = {8, 11, 7, 10, 14, 12};
  TKitChartSerie* bars = AddSerie(TKitChartSerieType::stBar, QStringLiteral("Sales"));
  TKitChartSerie* line = AddSerie(TKitChartSerieType::stLine, QStringLiteral("Costs"));
  for (int i = 0; i < 6; ++i) {
    const QString m = QString::fromLatin1(months[i]);
    // AddPoint returns an index, which Point turns back into the object so that the legend text
    // can be set too.
    bars->Point(bars->AddPoint(sales[i], m))->SetLegendText(m);
    line->Point(line->AddPoint(costs[i], m))->SetLegendText(m);
  }
  SetShowLegend(true);
  EndUpdate();
  Repaint();
}

// The colour set on the series wins, otherwise the palette colour for its index. The index must
// not be negative, as it is used directly in the modulo.
TAlphaColor TKitChart::SerieColor(int serie) const {
  const TKitChartSerie* s = FSeries->Serie(serie);
  if (s && s->Color() != 0) return s->Color();
  return kPalette[serie % kPaletteSize];
}

// The colour of the point itself comes first. Without one, slices of a pie take palette colours by
// point, so that neighbours differ, while bars and line markers take the colour of their series.
// An unknown series or point gives 0.
TAlphaColor TKitChart::PointColor(int serie, int point) const {
  const TKitChartSerie* s = FSeries->Serie(serie);
  if (!s || point < 0 || point >= s->PointCount()) return 0;
  if (s->Point(point)->Color() != 0) return s->Point(point)->Color();
  return s->IsPie() ? kPalette[point % kPaletteSize] : SerieColor(serie);
}

QList<int> TKitChart::PieSeries() const {
  QList<int> out;
  for (int i = 0; i < FSeries->Count(); ++i)
    if (FSeries->Serie(i)->IsPie()) out << i;
  return out;
}

// The number of horizontal positions, set by the longest series that is not a pie: series of 3 and
// 6 points give 6 slots, the last 3 without a bar for the shorter one. Zero means that there is no
// plot with axes to draw.
int TKitChart::SlotCount() const {
  int n = 0;
  for (int i = 0; i < FSeries->Count(); ++i)
    if (!FSeries->Serie(i)->IsPie()) n = std::max(n, FSeries->Serie(i)->PointCount());
  return n;
}

int TKitChart::BarSeriesCount() const {
  int n = 0;
  for (int i = 0; i < FSeries->Count(); ++i)
    if (FSeries->Serie(i)->SerieType() == TKitChartSerieType::stBar) ++n;
  return n;
}

// Position of the series among the bar series alone, so that lines and pies leave no gap in a
// group. With bar, line, bar, the series at index 2 gets 1.
int TKitChart::BarIndexOf(int serie) const {
  int n = 0;
  for (int i = 0; i < serie; ++i)
    if (FSeries->Serie(i)->SerieType() == TKitChartSerieType::stBar) ++n;
  return n;
}

// Both ends start at 0, so zero is always inside the range and bars have a base line to stand on:
// values 9 to 22 give 0 to 22, and values -5 to -2 give -5 to 0. Pies are left out, as are NaN and
// infinite values, which would spoil the scale.
void TKitChart::ValueRange(double& lo, double& hi) const {
  lo = 0;
  hi = 0;
  for (int i = 0; i < FSeries->Count(); ++i) {
    const TKitChartSerie* s = FSeries->Serie(i);
    if (s->IsPie()) continue;
    for (int j = 0; j < s->PointCount(); ++j) {
      const double v = s->Point(j)->Value();
      if (!std::isfinite(v)) continue;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // With no values, or only zeros, the range becomes 0 to 1; ValueToY divides by it.
  if (hi - lo <= 0) hi = lo + 1;
}

// Cuts the parts off the control area one after another: title at the top, chart legend at the
// bottom, pie legend at the right, then room for the axes. What is left is the plot. The order
// matters, since each part is sized from the area that remains.
TKitChart::TLayoutInfo TKitChart::Measure() const {
  TLayoutInfo li;
  // Paint sets this same font on its painter, so the widths measured here fit the text drawn
  // later.
  const QFontMetricsF fm(Peer()->font());
  li.LabelHeight = fm.height();
  QRectF area = LocalRect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (!FTitle.isEmpty()) {
    li.Title = QRectF(area.left(), area.top(), area.width(), fm.height() * 1.4);
    area.setTop(li.Title.bottom() + 4);
  }
  const QList<int> pies = PieSeries();
  const bool hasPlot = SlotCount() > 0;
  if (FShowLegend && FSeries->Count() > 0) {
    li.ChartLegend = QRectF(area.left(), area.bottom() - fm.height(), area.width(), fm.height());
    area.setBottom(li.ChartLegend.top() - 4);
  }
  bool pieLegend = false;
  double legendWidth = 0;
  for (int s : pies) {
    const TKitChartSerie* serie = FSeries->Serie(s);
    if (!serie->ShowLegend()) continue;
    pieLegend = true;
    for (int j = 0; j < serie->PointCount(); ++j) {
      // Points without a legend text show their label instead; PaintLegends makes the same choice,
      // so the width fits.
      const QString t = serie->Point(j)->LegendText().isEmpty() ? serie->Point(j)->Text() : serie->Point(j)->LegendText();
      legendWidth = std::max(legendWidth, fm.horizontalAdvance(t) + kSwatch + 6);
    }
  }
  if (pieLegend) {
    // At most a third of the area, so that long names can't squeeze out the pies; PaintLegends
    // shortens what doesn't fit.
    legendWidth = std::min(legendWidth, area.width() / 3);
    li.PieLegend = QRectF(area.right() - legendWidth, area.top(), legendWidth, area.height());
    area.setRight(li.PieLegend.left() - 4);
  }
  if (hasPlot) {
    double lo, hi;
    ValueRange(lo, hi);
    // Goes through the same tick values as PaintAxes to find the widest label, for which the axis
    // then leaves room.
    for (int t = 0; t <= kYTicks; ++t)
      li.AxisWidth = std::max(li.AxisWidth, fm.horizontalAdvance(FormatValue(lo + (hi - lo) * t / kYTicks)) + 6);
    li.XLabelHeight = fm.height() + 2;
    // The space kept free on top lets the label above the highest bar or point be seen.
    area.adjust(li.AxisWidth, li.LabelHeight + 2, 0, -li.XLabelHeight);
  }
  // In a very small control the cuts can exceed the area. A size below zero is raised to 0, and
  // Paint then skips the plot.
  li.Plot = QRectF(area.topLeft(), QSizeF(std::max(0.0, area.width()), std::max(0.0, area.height())));
  return li;
}

QRectF TKitChart::PlotRect() const { return Measure().Plot; }

// Maps lo to the bottom edge and hi to the top, then stretches the distance from the bottom by the
// zoom and adds the pan in pixels. With bottom 200, height 100, range 0 to 20 and value 5, y is
// 175; at zoom 2 it is 150. lo must differ from hi, which ValueRange ensures.
double TKitChart::ValueToY(double v, const QRectF& plot, double lo, double hi) const {
  const double base = plot.bottom() - (v - lo) / (hi - lo) * plot.height();
  return plot.bottom() + (base - plot.bottom()) * FZoomY + FPan.y();
}

double TKitChart::SlotWidth(const QRectF& plot, int slots) const { return slots > 0 ? plot.width() / slots * FZoomX : 0; }

// Centre of a slot, counted from the left edge, which stays in place when zooming. For a plot 300
// wide with 6 slots and no pan, point 2 lies at 50 * 2.5 = 125 from the left.
double TKitChart::SlotX(int point, const QRectF& plot, int slots) const {
  return plot.left() + SlotWidth(plot, slots) * (point + 0.5) + FPan.x();
}

// Returns an empty rectangle for an unknown point or a series of another kind. It measures the
// chart again on each call, with the current zoom and pan included.
QRectF TKitChart::BarRect(int serie, int point) const {
  const TKitChartSerie* s = FSeries->Serie(serie);
  if (!s || s->SerieType() != TKitChartSerieType::stBar || point < 0 || point >= s->PointCount()) return QRectF();
  double lo, hi;
  ValueRange(lo, hi);
  return BarRectIn(serie, point, Measure().Plot, lo, hi, SlotCount(), BarIndexOf(serie));
}

// One bar, with the layout already measured (painting measures once for all bars).
QRectF TKitChart::BarRectIn(int serie, int point, const QRectF& plot, double lo, double hi, int slots, int barIndex) const {
  const TKitChartSerie* s = FSeries->Serie(serie);
  const double slot = SlotWidth(plot, slots);
  const int bars = std::max(1, BarSeriesCount());
  // The bars of one slot share its middle 70 percent. With a slot of 100 and two bar series, each
  // bar is 35 wide; the first starts at 15 and the second at 50.
  const double group = slot * 0.7, w = group / bars;
  const double x = SlotX(point, plot, slots) - group / 2 + w * barIndex;
  const double y0 = ValueToY(0, plot, lo, hi), y1 = ValueToY(s->Point(point)->Value(), plot, lo, hi);
  // A negative value lies below the zero line, so the two heights are ordered to keep the
  // rectangle from having a negative height.
  return QRectF(QPointF(x, std::min(y0, y1)), QPointF(x + w, std::max(y0, y1)));
}

QPointF TKitChart::LinePoint(int serie, int point) const {
  const TKitChartSerie* s = FSeries->Serie(serie);
  if (!s || point < 0 || point >= s->PointCount()) return QPointF();
  const QRectF plot = Measure().Plot;
  double lo, hi;
  ValueRange(lo, hi);
  return QPointF(SlotX(point, plot, SlotCount()), ValueToY(s->Point(point)->Value(), plot, lo, hi));
}

// Several pies stand side by side in cells of equal width, in series order. In a plot 200 wide,
// two pies are centred at 50 and 150. A series that is not a pie has no place in the list and
// gives a null point.
QPointF TKitChart::PieCenter(int serie) const {
  const QList<int> pies = PieSeries();
  const int k = int(pies.indexOf(serie));
  if (k < 0) return QPointF();
  const QRectF plot = Measure().Plot;
  const double cell = plot.width() / pies.size();
  return QPointF(plot.left() + cell * (k + 0.5), plot.center().y());
}

double TKitChart::PieRadius(int serie) const {
  const QList<int> pies = PieSeries();
  if (!pies.contains(serie)) return 0;
  const QRectF plot = Measure().Plot;
  // Half the smaller side of the cell, less 2 pixels of air: a cell of 100 by 80 gives 38. Never
  // negative, even in a tiny plot.
  return std::max(0.0, std::min(plot.width() / pies.size(), plot.height()) / 2 - 2);
}

// Angles are in degrees, clockwise from twelve o'clock. For values 1, 1 and 2, point 2 starts at
// 180 and sweeps 180. All three results stay 0 for an invalid point or when no value is above
// zero.
void TKitChart::SliceGeometry(int serie, int point, double& start, double& sweep, double& radius) const {
  start = sweep = radius = 0;
  const TKitChartSerie* s = FSeries->Serie(serie);
  if (!s || !s->IsPie() || point < 0 || point >= s->PointCount()) return;
  double total = 0, biggest = 0, before = 0;
  for (int j = 0; j < s->PointCount(); ++j) {
    // Negative values count as 0, so they take no angle and don't reduce the total. Infinity is
    // skipped on the next line.
    const double v = std::max(0.0, s->Point(j)->Value());
    if (!std::isfinite(v)) continue;
    if (j < point) before += v;
    total += v;
    biggest = std::max(biggest, v);
  }
  if (total <= 0) return;
  const double v = std::isfinite(s->Point(point)->Value()) ? std::max(0.0, s->Point(point)->Value()) : 0;
  start = before / total * 360;
  sweep = v / total * 360;
  radius = PieRadius(serie);
  // Here the value also sets the radius, relative to the largest: half of the biggest value gives
  // half the full radius.
  if (s->SerieType() == TKitChartSerieType::stSizedPie) radius *= biggest > 0 ? v / biggest : 0;
}

void TKitChart::PaintAxes(QPainter& p, const TLayoutInfo& li, double lo, double hi) const {
  const QRectF& plot = li.Plot;
  const QColor text = QColor::fromRgba(FTextColor);
  p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
  for (int t = 0; t <= kYTicks; ++t) {
    const double v = lo + (hi - lo) * t / kYTicks;
    const double y = ValueToY(v, plot, lo, hi);
    // Zoom and pan can push a tick out of the plot, and axes are drawn without clipping. The half
    // pixel of tolerance keeps the lines on the very edges despite rounding.
    if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5) continue;
    p.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 1));
    p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    p.setPen(text);
    // Right-aligned in the strip that Measure reserved, ending 4 pixels before the axis.
    p.drawText(QRectF(plot.left() - li.AxisWidth, y - li.LabelHeight / 2, li.AxisWidth - 4, li.LabelHeight),
               Qt::AlignRight | Qt::AlignVCenter, FormatValue(v));
  }
  p.setPen(QPen(text, 1));
  p.drawLine(plot.bottomLeft(), plot.bottomRight());
  p.drawLine(plot.topLeft(), plot.bottomLeft());
  // Point labels of the first series that has the slot.
  const int slots = SlotCount();
  const double slot = SlotWidth(plot, slots);
  for (int j = 0; j < slots; ++j) {
    QString label;
    // Stops at the first text that is not empty, so a series with a blank label lets the next one
    // supply it.
    for (int i = 0; i < FSeries->Count() && label.isEmpty(); ++i) {
      const TKitChartSerie* s = FSeries->Serie(i);
      if (!s->IsPie() && j < s->PointCount()) label = s->Point(j)->Text();
    }
    const double x = SlotX(j, plot, slots);
    p.drawText(QRectF(x - slot / 2, plot.bottom() + 2, slot, li.XLabelHeight), Qt::AlignHCenter | Qt::AlignTop, label);
  }
}

void TKitChart::PaintPie(QPainter& p, int serie) const {
  const TKitChartSerie* s = FSeries->Serie(serie);
  const QPointF c = PieCenter(serie);
  const double full = PieRadius(serie);
  const QFontMetricsF fm(p.font());
  const bool sized = s->SerieType() == TKitChartSerieType::stSizedPie;
  // Treats NaN, infinite and negative values as 0, the same rule as in SliceGeometry.
  auto valueOf = [s](int j) {
    const double v = s->Point(j)->Value();
    return std::isfinite(v) ? std::max(0.0, v) : 0.0;
  };
  double total = 0, biggest = 0;
  for (int j = 0; j < s->PointCount(); ++j) {
    total += valueOf(j);
    biggest = std::max(biggest, valueOf(j));
  }
  // Past this point total and biggest are above zero, so the divisions below are defined.
  if (total <= 0 || full <= 0) return;
  // The same geometry as SliceGeometry, walked once.
  for (int pass = 0; pass < 2; ++pass) {
    // Slices are drawn in the first pass and labels in the second, as a later slice would
    // otherwise cover the label of an earlier one.
    if (pass == 1 && !s->ShowLabels()) break;
    double before = 0;
    for (int j = 0; j < s->PointCount(); ++j) {
      const double v = valueOf(j);
      const double start = before / total * 360, sweep = v / total * 360;
      before += v;
      const double radius = sized ? full * v / biggest : full;
      if (sweep <= 0 || radius <= 0) continue;
      if (pass == 0) {
        const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
        // The path starts at the centre, so arcTo first draws a line out to the arc, and closing
        // the path leads back to complete the wedge.
        QPainterPath path(c);
        // Qt counts degrees counter-clockwise from three o'clock.
        path.arcTo(box, 90 - start, -sweep);
        path.closeSubpath();
        // An outline in the background colour leaves a thin gap between neighbouring slices.
        p.setPen(QPen(QColor::fromRgba(FBackground), 1));
        p.setBrush(QColor::fromRgba(PointColor(serie, j)));
        p.drawPath(path);
      } else {
        p.setPen(QColor::fromRgba(FTextColor));
        // The middle of the slice as an angle from twelve o'clock, which is why x uses the sine
        // and y the negative cosine. A middle of 90 degrees puts the label straight to the right,
        // at 65 percent of the radius.
        const double mid = (start + sweep / 2) * M_PI / 180;
        const double r = radius * 0.65;
        const QPointF at(c.x() + r * std::sin(mid), c.y() - r * std::cos(mid));
        const QString t = FormatValue(s->Point(j)->Value());
        const double w = fm.horizontalAdvance(t) + 2;
        p.drawText(QRectF(at.x() - w / 2, at.y() - fm.height() / 2, w, fm.height()), Qt::AlignCenter, t);
      }
    }
  }
}

void TKitChart::PaintLegends(QPainter& p, const TLayoutInfo& li) const {
  const QFontMetricsF fm(p.font());
  const QColor text = QColor::fromRgba(FTextColor);
  // Lists every series in a single row, pies included. x moves on by the measured width of each
  // text, so entries don't overlap.
  if (!li.ChartLegend.isEmpty()) {
    double x = li.ChartLegend.left();
    for (int i = 0; i < FSeries->Count(); ++i) {
      const QString t = FSeries->Serie(i)->LegendText();
      p.fillRect(QRectF(x, li.ChartLegend.center().y() - kSwatch / 2, kSwatch, kSwatch), QColor::fromRgba(SerieColor(i)));
      x += kSwatch + 4;
      p.setPen(text);
      const double w = fm.horizontalAdvance(t);
      p.drawText(QRectF(x, li.ChartLegend.top(), w + 2, li.ChartLegend.height()), Qt::AlignLeft | Qt::AlignVCenter, t);
      x += w + 12;
    }
  }
  if (!li.PieLegend.isEmpty()) {
    double y = li.PieLegend.top();
    for (int s : PieSeries()) {
      const TKitChartSerie* serie = FSeries->Serie(s);
      if (!serie->ShowLegend()) continue;
      // Stops when the next row would no longer fit in full; entries further down are left out and
      // not cut in half.
      for (int j = 0; j < serie->PointCount() && y + fm.height() <= li.PieLegend.bottom(); ++j) {
        const QString t = serie->Point(j)->LegendText().isEmpty() ? serie->Point(j)->Text() : serie->Point(j)->LegendText();
        p.fillRect(QRectF(li.PieLegend.left(), y + (fm.height() - kSwatch) / 2, kSwatch, kSwatch),
                   QColor::fromRgba(PointColor(s, j)));
        p.setPen(text);
        // The text is shortened with an ellipsis because Measure may have limited the width of
        // this legend.
        p.drawText(QRectF(li.PieLegend.left() + kSwatch + 4, y, li.PieLegend.width() - kSwatch - 4, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(t, Qt::ElideRight, li.PieLegend.width() - kSwatch - 4));
        y += fm.height() + 2;
      }
    }
  }
}

void TKitChart::Paint(QPainter& p) {
  p.fillRect(LocalRect(), QColor::fromRgba(FBackground));
  p.setFont(Peer()->font());
  // Measured once and passed on, so that axes, bars and legends share one layout and the measuring
  // isn't repeated for each bar.
  const TLayoutInfo li = Measure();
  if (!li.Title.isEmpty()) {
    QFont f = p.font();
    f.setBold(true);
    // The bold font is confined to the title. Axis and label code measures with the font of the
    // painter and would otherwise get bold widths.
    p.save();
    p.setFont(f);
    p.setPen(QColor::fromRgba(FTextColor));
    p.drawText(li.Title, Qt::AlignCenter, FTitle);
    p.restore();
  }
  if (SlotCount() > 0 && li.Plot.width() > 0 && li.Plot.height() > 0) {
    double lo, hi;
    ValueRange(lo, hi);
    p.save();
    PaintAxes(p, li, lo, hi);
    // Set after the axes are drawn, since their labels lie outside the plot. Zoomed or panned bars
    // and lines are cut at the edges, with room left above for the topmost labels.
    p.setClipRect(li.Plot.adjusted(0, -li.LabelHeight - 2, 0, 0));
    const int slots = SlotCount();
    const QFontMetricsF fm(p.font());
    for (int i = 0; i < FSeries->Count(); ++i) {
      const TKitChartSerie* s = FSeries->Serie(i);
      const int barIndex = BarIndexOf(i);
      if (s->SerieType() == TKitChartSerieType::stBar) {
        for (int j = 0; j < s->PointCount(); ++j)
          p.fillRect(BarRectIn(i, j, li.Plot, lo, hi, slots, barIndex), QColor::fromRgba(PointColor(i, j)));
      } else if (s->SerieType() == TKitChartSerieType::stLine && s->PointCount() > 0) {
        QPolygonF line;
        for (int j = 0; j < s->PointCount(); ++j)
          line << QPointF(SlotX(j, li.Plot, slots), ValueToY(s->Point(j)->Value(), li.Plot, lo, hi));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(SerieColor(i)), 2));
        p.drawPolyline(line);
        // Markers come after the line and so lie on top of it; each can have its own colour
        // through PointColor.
        for (int j = 0; j < line.size(); ++j) {
          p.setBrush(QColor::fromRgba(PointColor(i, j)));
          p.drawEllipse(line[j], 3, 3);
        }
        // Switched off again so that the bars of a following series keep sharp edges.
        p.setRenderHint(QPainter::Antialiasing, false);
      }
      // Labels follow the shapes of their own series. Pies write theirs in PaintPie.
      if (!s->ShowLabels() || s->IsPie()) continue;
      p.setPen(QColor::fromRgba(FTextColor));
      for (int j = 0; j < s->PointCount(); ++j) {
        const double v = s->Point(j)->Value();
        const double x = SlotX(j, li.Plot, slots);
        // For a bar this is its upper edge, which for a negative value is the zero line. For a
        // line it is 4 pixels above the point, to clear the marker with its radius of 3.
        const double top = s->SerieType() == TKitChartSerieType::stBar
                               ? BarRectIn(i, j, li.Plot, lo, hi, slots, barIndex).top()
                               : ValueToY(v, li.Plot, lo, hi) - 4;
        const QString t = FormatValue(v);
        const double w = fm.horizontalAdvance(t) + 2;
        p.drawText(QRectF(x - w / 2, top - li.LabelHeight - 1, w, li.LabelHeight), Qt::AlignHCenter | Qt::AlignBottom, t);
      }
    }
    p.restore();
  }
  // Runs after the restore above, so that pies are not subject to the clipping of the plot.
  for (int s : PieSeries()) PaintPie(p, s);
  PaintLegends(p, li);
}

// ---- interaction ----

void TKitChart::ResetView() {
  // A zoom of 1 with no pan is the state in which the whole range just fills the plot.
  FZoomX = FZoomY = 1;
  FPan = QPointF();
  Repaint();
}

void TKitChart::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  TControl::MouseDown(button, shift, x, y);
  if (button == TMouseButton::mbLeft && FPanning) {
    // Remembers where the mouse and the pan were when the drag began, for MouseMove to compare
    // with.
    FDragging = true;
    FDragStart = QPointF(x, y);
    FPanStart = FPan;
  }
}

void TKitChart::MouseMove(TShiftState shift, float x, float y) {
  TControl::MouseMove(shift, x, y);
  if (!FDragging || !FPanning) return;
  // Worked out from the start of the drag and not from the last move, so rounding can't add up. A
  // drag from (10, 10) to (25, 5) adds (15, -5) to the earlier pan.
  FPan = FPanStart + (QPointF(x, y) - FDragStart);
  Repaint();
}

void TKitChart::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  TControl::MouseUp(button, shift, x, y);
  // The release of any button ends the drag; the pan reached so far is kept.
  FDragging = false;
}

// Without a scale mode the wheel goes to the base class, so that it can still serve other uses.
// Otherwise it is handled here, and true is returned even when the zoom is already at its limit.
bool TKitChart::MouseWheel(TShiftState shift, qint32 delta) {
  if (FScaleMode == TKitChartScaleMode::csmNone || delta == 0) return TControl::MouseWheel(shift, delta);
  // The factor is exponential, so steps combine evenly: a delta of 120 multiplies by 1.1, 240 by
  // 1.21, and -120 undoes the first.
  const float k = std::pow(1.1f, float(delta) / 120);
  float& zoom = FScaleMode == TKitChartScaleMode::csmHorizontal ? FZoomX : FZoomY;
  // Zoom can't fall below 1, so the content never becomes smaller than the plot.
  zoom = std::clamp(zoom * k, 1.0f, kMaxZoom);
  Repaint();
  return true;
}

// The zoom factors and the pan offset are not registered as properties; through this table they
// can only be reset, with ResetView.
QV_CLASS(TKitChart, TControl)
  .Factory(ComponentFactory<TKitChart>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitChart(AOwner); }).Params({"AOwner"})
  .Property("Series", &TKitChart::Series, &TKitChart::SetSeries).Published()
  .Property("Title", &TKitChart::Title, &TKitChart::SetTitle).Published().Default("")
  .Property("ShowLegend", &TKitChart::ShowLegend, &TKitChart::SetShowLegend).Published().Default(true)
  .Property("BackgroundColor", &TKitChart::BackgroundColor, &TKitChart::SetBackgroundColor).Published()
      .Default(qint64(0xFFFFFFFF)).As("TAlphaColor")
  .Property("TextColor", &TKitChart::TextColor, &TKitChart::SetTextColor).Published()
      .Default(qint64(0xFF333333)).As("TAlphaColor")
  .Property("YValuesFormatType", &TKitChart::YValuesFormatType, &TKitChart::SetYValuesFormatType).Published()
      .Default(int(TKitChartValueFormatType::vftNone))
  .Property("YValuesFormatString", &TKitChart::YValuesFormatString, &TKitChart::SetYValuesFormatString).Published()
      .Default("")
  .Property("InteractionPanning", &TKitChart::InteractionPanning, &TKitChart::SetInteractionPanning).Published()
      .Default(false)
  .Property("InteractionScaleMode", &TKitChart::InteractionScaleMode, &TKitChart::SetInteractionScaleMode).Published()
      .Default(int(TKitChartScaleMode::csmNone))
  .Method("InitSample", &TKitChart::InitSample)
  .Method("AddSerie", &TKitChart::AddSerie).Params({"AType", "ALegendText"})
  .Method("ClearSeries", &TKitChart::ClearSeries)
  .Method("ResetView", &TKitChart::ResetView)
QV_END_CLASS
