/*
 * Touches the static class record of the four chart classes and returns their registered names.
 */
#include "platform/kit/chart/chartclasses.h"

#include "platform/kit/chart/chart.h"

QStringList RegisterKitChartClasses() {
  return {TKitChart::StaticClass()->Name(), TKitChartSeries::StaticClass()->Name(),
          TKitChartSerie::StaticClass()->Name(), TKitChartPoint::StaticClass()->Name()};
}
