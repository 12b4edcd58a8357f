// Fuzz target: bytes (UTF-8) through the chart's JSON-to-points step. The first byte picks
// the keys: bit 0 an empty value key (found from the first numeric member), bit 1 a label
// key. The step gives points or raises its conversion error; nothing else may happen.
#include "components/native/chart_json.h"

#include "platform/rtl/exceptions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QString json = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  QString valueKey = (data[0] & 1) ? QString() : QStringLiteral("v");
  const QString labelKey = (data[0] & 2) ? QStringLiteral("l") : QString();
  try {
    const QList<TQvChartJsonPoint> points = QvChartPointsFromJson(json, valueKey, labelKey);
    for (const TQvChartJsonPoint& p : points)
      if (std::isnan(p.Value) && p.Label.isNull()) std::abort();
  } catch (const EConvertError& e) {
    if (!e.Message().startsWith(QStringLiteral("qvLoadDataFromJSONStr: "))) std::abort();
  }
  return 0;
}
