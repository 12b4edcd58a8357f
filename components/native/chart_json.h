#pragma once
// The chart's JSON reading on its own: a JSON text in, the points of one series out, or the
// loader's error. No chart is touched, so it can be tested and fuzzed alone.

#include <QList>
#include <QString>

struct TQvChartJsonPoint {
  double Value = 0;
  QString Label;
  QString ColorName;  // empty: none given
};

// Reads the items of `json` (the root array, or the "data" array of a root object). Numbers
// are values labelled by their position from 1; objects give the member `valueKey` (the
// first numeric member when it is empty: `valueKey` is set to its name), the label from
// `labelKey` and the colour name from "color". Raises EConvertError with the loader's texts.
QList<TQvChartJsonPoint> QvChartPointsFromJson(const QString& json, QString& valueKey, const QString& labelKey);

// The colour of a colour name ("clRed" ...; without case), clAzure for any other.
quint32 QvChartColorByName(const QString& name);
