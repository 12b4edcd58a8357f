// TKitChart: line, bar, pie and sized-pie charts drawn by our own painter. A chart holds
// series (TKitChartSeries of TKitChartSerie); a series holds points (value, label, legend
// text, colour). Line and bar series share one value axis from min(0, lowest) to
// max(0, highest) over a slot per point; pie series share the plot area side by side, their
// slices starting at twelve o'clock and going clockwise (a sized pie's slice radius follows
// its value against the largest). Values are labelled by the chart's Y value format.
//
// Panning (drag) and scaling (wheel, horizontal or vertical) move and zoom the line and bar
// plot only while their interaction options are on.
#pragma once

#include "platform/objtext/objcollection.h"
#include "platform/ui/control.h"

#include <memory>

enum class TKitChartSerieType { stLine, stBar, stPie, stSizedPie };
QV_ENUM(TKitChartSerieType, "stLine", "stBar", "stPie", "stSizedPie")

enum class TKitChartValueFormatType { vftNone, vftFloat, vftInteger };
QV_ENUM(TKitChartValueFormatType, "vftNone", "vftFloat", "vftInteger")

enum class TKitChartScaleMode { csmNone, csmHorizontal, csmVertical };
QV_ENUM(TKitChartScaleMode, "csmNone", "csmHorizontal", "csmVertical")

class TKitChartPoint : public TObjCollectionItem {
  QV_OBJECT(TKitChartPoint)
  explicit TKitChartPoint(TCollection* collection = nullptr) : TObjCollectionItem(collection) {}
  double Value() const { return FValue; }
  void SetValue(double v);
  QString Text() const { return FText; }  // the label under the point
  void SetText(const QString& v);
  QString LegendText() const { return FLegendText; }
  void SetLegendText(const QString& v);
  // 0: the series' colour (line, bar) or the palette by point (pie kinds).
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor v);
  void Assign(const TPersistent* source) override;

private:
  double FValue = 0;
  QString FText, FLegendText;
  TAlphaColor FColor = 0;
};

class TKitChartSerie : public TObjCollectionItem {
  QV_OBJECT(TKitChartSerie)
  explicit TKitChartSerie(TCollection* collection = nullptr);
  ~TKitChartSerie() override;

  TKitChartSerieType SerieType() const { return FType; }
  void SetSerieType(TKitChartSerieType v);
  QString LegendText() const { return FLegendText; }
  void SetLegendText(const QString& v);
  // The series legend lists the points (drawn for pie kinds).
  bool ShowLegend() const { return FShowLegend; }
  void SetShowLegend(bool v);
  // Value labels at the points.
  bool ShowLabels() const { return FShowLabels; }
  void SetShowLabels(bool v);
  TAlphaColor Color() const { return FColor; }  // 0: the palette by series index
  void SetColor(TAlphaColor v);

  TObjCollection* Points() const { return FPoints.get(); }
  void SetPoints(TObjCollection* v) { FPoints->Assign(v); }
  int PointCount() const { return FPoints->Count(); }
  TKitChartPoint* Point(int i) const { return dynamic_cast<TKitChartPoint*>(FPoints->Items(i)); }
  // Adds a point; its index.
  int AddPoint(double value, const QString& text = QString());
  void ClearPoints();
  bool IsPie() const { return FType == TKitChartSerieType::stPie || FType == TKitChartSerieType::stSizedPie; }
  void Assign(const TPersistent* source) override;

private:
  void PointsChanged();
  TKitChartSerieType FType = TKitChartSerieType::stBar;
  QString FLegendText;
  bool FShowLegend = false, FShowLabels = true;
  TAlphaColor FColor = 0;
  std::unique_ptr<TObjCollection> FPoints;
};

class TKitChartSeries : public TObjCollection {
  QV_OBJECT(TKitChartSeries)
  TKitChartSeries();
  TKitChartSerie* Serie(int i) const { return dynamic_cast<TKitChartSerie*>(Items(i)); }
  TKitChartSerie* AddSerie() { return dynamic_cast<TKitChartSerie*>(Add()); }
};

class TKitChart : public TControl {
  QV_OBJECT(TKitChart)
  static constexpr int kMargin = 8;
  static constexpr float kMaxZoom = 20;

  explicit TKitChart(TComponent* AOwner = nullptr);
  ~TKitChart() override;

  TKitChartSeries* Series() const { return FSeries.get(); }
  void SetSeries(TKitChartSeries* v) { FSeries->Assign(v); }
  TKitChartSerie* AddSerie(TKitChartSerieType type = TKitChartSerieType::stBar, const QString& legend = QString());
  void ClearSeries();

  QString Title() const { return FTitle; }
  void SetTitle(const QString& v);
  // The chart legend lists the series.
  bool ShowLegend() const { return FShowLegend; }
  void SetShowLegend(bool v);
  TAlphaColor BackgroundColor() const { return FBackground; }
  void SetBackgroundColor(TAlphaColor v);
  TAlphaColor TextColor() const { return FTextColor; }
  void SetTextColor(TAlphaColor v);
  TKitChartValueFormatType YValuesFormatType() const { return FFormatType; }
  void SetYValuesFormatType(TKitChartValueFormatType v);
  QString YValuesFormatString() const { return FFormatString; }
  void SetYValuesFormatString(const QString& v);
  bool InteractionPanning() const { return FPanning; }
  void SetInteractionPanning(bool v) { FPanning = v; }
  TKitChartScaleMode InteractionScaleMode() const { return FScaleMode; }
  void SetInteractionScaleMode(TKitChartScaleMode v) { FScaleMode = v; }

  // Fills the chart with a sample: monthly figures as bars and a line.
  void InitSample();
  // The text a value is labelled with.
  QString FormatValue(double v) const;

  // ---- geometry (own coordinates; also what tests measure) ----
  QRectF PlotRect() const;
  // The bar of a point of a bar series (empty for other kinds or indexes).
  QRectF BarRect(int serie, int point) const;
  // The point of a line series' point.
  QPointF LinePoint(int serie, int point) const;
  // Centre and full radius of a pie series.
  QPointF PieCenter(int serie) const;
  double PieRadius(int serie) const;
  // Start and sweep (degrees clockwise from twelve o'clock) and radius of a slice.
  void SliceGeometry(int serie, int point, double& start, double& sweep, double& radius) const;
  // The colour a point is drawn in.
  TAlphaColor PointColor(int serie, int point) const;
  TAlphaColor SerieColor(int serie) const;
  float ZoomX() const { return FZoomX; }
  float ZoomY() const { return FZoomY; }
  QPointF PanOffset() const { return FPan; }
  void ResetView();

  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y) override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;

private:
  struct TLayoutInfo;
  TLayoutInfo Measure() const;
  void ValueRange(double& lo, double& hi) const;
  int SlotCount() const;
  int BarSeriesCount() const;
  int BarIndexOf(int serie) const;
  QList<int> PieSeries() const;
  double ValueToY(double v, const QRectF& plot, double lo, double hi) const;
  double SlotX(int point, const QRectF& plot, int slots) const;
  double SlotWidth(const QRectF& plot, int slots) const;
  QRectF BarRectIn(int serie, int point, const QRectF& plot, double lo, double hi, int slots, int barIndex) const;
  void PaintAxes(QPainter& p, const TLayoutInfo& li, double lo, double hi) const;
  void PaintPie(QPainter& p, int serie) const;
  void PaintLegends(QPainter& p, const TLayoutInfo& li) const;

  std::unique_ptr<TKitChartSeries> FSeries;
  QString FTitle;
  bool FShowLegend = true;
  TAlphaColor FBackground = 0xFFFFFFFF, FTextColor = 0xFF333333;
  TKitChartValueFormatType FFormatType = TKitChartValueFormatType::vftNone;
  QString FFormatString;
  bool FPanning = false;
  TKitChartScaleMode FScaleMode = TKitChartScaleMode::csmNone;
  float FZoomX = 1, FZoomY = 1;
  QPointF FPan;
  bool FDragging = false;
  QPointF FDragStart, FPanStart;
};
