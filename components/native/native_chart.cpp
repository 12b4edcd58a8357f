/*
 * Fills a chart with a single series read from a JSON text or a dataset. Both loaders first
 * collect their points in a local list and pass it to ReplaceSeries, which drops the old series,
 * adds the new one and applies kind and title. Errors in the source are raised before that step,
 * so the old data stays. The key, legend and title setters only store their value, which takes
 * effect at the next load.
 */
#include "components/native/native_chart.h"

#include "components/native/chart_json.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/typeinfo/builder.h"

namespace {
// qvCBar has no case of its own and falls to the default, as would a value outside the enum.
TKitChartSerieType SerieTypeOf(TQvChartType t) {
  switch (t) {
    case qvCLine: return TKitChartSerieType::stLine;
    case qvCPie: return TKitChartSerieType::stPie;
    case qvCSizedPie: return TKitChartSerieType::stSizedPie;
    default: return TKitChartSerieType::stBar;
  }
}

bool IsPieKind(TQvChartType t) { return t == qvCPie || t == qvCSizedPie; }

// Tells which field types the dataset loader may pick by itself; a field named in ChartItemsValue
// isn't tested against this list.
bool IsNumericField(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftWord:
    case ftLongWord:
    case ftByte:
    case ftShortint:
    case ftAutoInc:
    case ftFloat:
    case ftSingle:
    case ftExtended:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: return true;
    default: return false;
  }
}

// Re-enables the dataset's controls however the load ends.
struct TControlsDisabled {
  // The dataset must be non-null and outlive the guard.
  explicit TControlsDisabled(TDataSet* d) : D(d) { D->DisableControls(); }
  ~TControlsDisabled() { D->EnableControls(); }
  TDataSet* D;
};
}  // namespace

TQvChart::TQvChart(TComponent* AOwner) : TKitChart(AOwner) {
  SetYValuesFormatType(TKitChartValueFormatType::vftFloat);
  SetYValuesFormatString(QStringLiteral("#0.0"));
}

void TQvChart::SetChartType(TQvChartType v) {
  FChartType = v;
  ApplyChartType();
  Repaint();
}

// Pie kinds show the legend on the series and hide the chart's; the other kinds do the reverse. It
// works on the series present at the time, so it has to run again after one is added.
void TQvChart::ApplyChartType() {
  const bool pie = IsPieKind(FChartType);
  for (int i = 0; i < Series()->Count(); ++i) {
    TKitChartSerie* s = Series()->Serie(i);
    s->SetSerieType(SerieTypeOf(FChartType));
    s->SetShowLegend(pie);
  }
  SetShowLegend(!pie);
}

// Deletes the current series at once, so call it only when the new points are complete.
void TQvChart::ReplaceSeries(const QString& legend, const QList<TPoint>& points) {
  ClearSeries();
  TKitChartSerie* s = AddSerie(SerieTypeOf(FChartType), legend);
  for (const TPoint& p : points) {
    const int i = s->AddPoint(p.Value, p.Label);
    TKitChartPoint* point = s->Point(i);
    // Repeats the label as legend text, which gives the points of a pie their own legend entries.
    point->SetLegendText(p.Label);
    if (p.HasColor) point->SetColor(p.Color);
  }
  s->SetShowLabels(true);
  ApplyChartType();
  SetTitle(FChartTitle);
  Repaint();
}

// The key found by the reader lands in a local copy. ChartItemsValue stays empty, and the next
// load searches again, possibly finding another member.
void TQvChart::qvLoadDataFromJSONStr(const QString& AJson) {
  QString valueKey = Trim(FChartItemsValue);
  const QList<TQvChartJsonPoint> read = QvChartPointsFromJson(AJson, valueKey, Trim(FXAxisText));
  QList<TPoint> points;
  points.reserve(read.size());
  for (const TQvChartJsonPoint& p : read)
    points.append({p.Value, p.Label, !p.ColorName.isEmpty(), p.ColorName.isEmpty() ? 0u : QvChartColorByName(p.ColorName)});
  ReplaceSeries(FChartItemText, points);
}

// Needs an open dataset. A value field that is empty or not found by name falls back to the first
// numeric field, and a missing label field falls back to row numbers.
void TQvChart::qvLoadDataFromDataset(TDataSet* ASource) {
  if (!ASource || !ASource->Active()) throw EArgumentException(QStringLiteral("qvLoadDataFromDataset: açık bir dataset gereklidir."));
  TField* colorField = ASource->FindField(QStringLiteral("color"));
  TField* valueField = Trim(FChartItemsValue).isEmpty() ? nullptr : ASource->FindField(Trim(FChartItemsValue));
  TField* labelField = Trim(FXAxisText).isEmpty() ? nullptr : ASource->FindField(Trim(FXAxisText));
  for (int i = 0; !valueField && i < ASource->FieldCount(); ++i)
    if (IsNumericField(ASource->Fields(i)->DataType())) valueField = ASource->Fields(i);
  if (!valueField) throw EArgumentException(QStringLiteral("qvLoadDataFromDataset: sayısal değer alanı bulunamadı."));
  const QString legend = Trim(FChartItemText).isEmpty() ? valueField->DisplayLabel() : FChartItemText;
  QList<TPoint> points;
  {
    // The inner scope turns the dataset's controls back on before the chart is rebuilt, and also
    // when reading a field throws.
    TControlsDisabled guard(ASource);
    int n = 0;
    for (ASource->First(); !ASource->Eof(); ASource->Next()) {
      // Counted before null values are skipped, so labels keep the row position: values 5, null, 7
      // give points labelled "1" and "3".
      ++n;
      const QString label = labelField ? labelField->AsString() : QString::number(n);
      if (valueField->IsNull()) continue;
      // A null colour leaves the point without one of its own, while a name that isn't known still
      // counts as given and becomes azure.
      const bool hasColor = colorField && !colorField->IsNull();
      points.append({valueField->AsFloat(), label, hasColor, hasColor ? QvChartColorByName(colorField->AsString()) : 0u});
    }
  }
  ReplaceSeries(legend, points);
}

void TQvChart::SetInteractionScaleMode(qint32 AType) {
  // Checked before the cast, so no number outside 0 to 2 reaches the base class as an enum value.
  if (AType < 0 || AType > 2)
    throw EArgumentOutOfRangeException(QStringLiteral("SetInteractionScaleMode: geçersiz ölçekleme modu: %1").arg(AType));
  TKitChart::SetInteractionScaleMode(TKitChartScaleMode(AType));
}

// The defaults repeat the initial values of the fields in the header; change both together.
QV_CLASS(TQvChart, TKitChart)
  QV_NATIVE_CREATE(TQvChart)
  QV_NATIVE_TAGS(TQvChart)
  .Property("XAxisText", &TQvChart::XAxisText, &TQvChart::SetXAxisText).Published().Default("")
  .Property("ChartItemsValue", &TQvChart::ChartItemsValue, &TQvChart::SetChartItemsValue).Published().Default("")
  .Property("ChartItemText", &TQvChart::ChartItemText, &TQvChart::SetChartItemText).Published().Default("Chart Item Text")
  .Property("ChartTitle", &TQvChart::ChartTitle, &TQvChart::SetChartTitle).Published().Default("Chart Title")
  .Property("ChartType", &TQvChart::ChartType, &TQvChart::SetChartType).Published().Default(int(qvCBar))
  .Property("XValuesAngle", &TQvChart::XValuesAngle, &TQvChart::SetXValuesAngle).Published().Default(0.0)
  .Property("FormatLabel", &TQvChart::FormatLabel, &TQvChart::SetFormatLabel).Published().Default("")
  .Method("qvLoadDataFromJSONStr", &TQvChart::qvLoadDataFromJSONStr).Params({"AJson"})
  .Method("qvLoadDataFromDataset", &TQvChart::qvLoadDataFromDataset).Params({"ASource"})
  .Method("SetInteractionPanning", &TQvChart::SetInteractionPanning).Params({"AState"})
  .Method("SetInteractionScaleMode", &TQvChart::SetInteractionScaleMode).Params({"AType"})
QV_END_CLASS
