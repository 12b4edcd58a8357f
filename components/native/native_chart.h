#pragma once
// The chart wrapper: one series filled from a JSON text or a dataset, with the value and
// label keys, a colour per point by name, the chart kind and the titles as properties.

#include "components/native/native_tags.h"
#include "platform/kit/chart/chart.h"

class TDataSet;

enum TQvChartType : qint32 { qvCLine, qvCBar, qvCPie, qvCSizedPie };
QV_ENUM(TQvChartType, "qvCLine", "qvCBar", "qvCPie", "qvCSizedPie")

class TQvChart : public TKitChart, public TQvTagged {
  QV_OBJECT(TQvChart)
  explicit TQvChart(TComponent* AOwner = nullptr);

  QString XAxisText() const { return FXAxisText; }
  void SetXAxisText(const QString& v) { FXAxisText = v; }
  QString ChartItemsValue() const { return FChartItemsValue; }
  void SetChartItemsValue(const QString& v) { FChartItemsValue = v; }
  QString ChartItemText() const { return FChartItemText; }
  void SetChartItemText(const QString& v) { FChartItemText = v; }
  QString ChartTitle() const { return FChartTitle; }
  void SetChartTitle(const QString& v) { FChartTitle = v; }
  TQvChartType ChartType() const { return FChartType; }
  // Applies the kind to every series and to both legends.
  void SetChartType(TQvChartType v);
  double XValuesAngle() const { return FXValuesAngle; }
  void SetXValuesAngle(double v) { FXValuesAngle = v; }
  QString FormatLabel() const { return FFormatLabel; }
  void SetFormatLabel(const QString& v) { FFormatLabel = v; }

  // Replace the data by one series. The new series is built aside: on an error (raised with
  // the loader's text) the chart keeps the data it had.
  void qvLoadDataFromJSONStr(const QString& AJson);
  void qvLoadDataFromDataset(TDataSet* ASource);
  void SetInteractionPanning(bool AState) { TKitChart::SetInteractionPanning(AState); }
  // 0 none, 1 horizontal, 2 vertical; EArgumentOutOfRangeException for any other.
  void SetInteractionScaleMode(qint32 AType);

private:
  struct TPoint {
    double Value;
    QString Label;
    bool HasColor;
    quint32 Color;
  };
  void ReplaceSeries(const QString& legend, const QList<TPoint>& points);
  void ApplyChartType();
  QString FXAxisText, FChartItemsValue;
  QString FChartItemText = QStringLiteral("Chart Item Text");
  QString FChartTitle = QStringLiteral("Chart Title");
  TQvChartType FChartType = qvCBar;
  double FXValuesAngle = 0;
  QString FFormatLabel;
};
