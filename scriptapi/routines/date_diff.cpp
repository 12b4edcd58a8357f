/*
 * Picks a unit from the part text and divides the distance between two date-times by it.
 */
#include "scriptapi/routines/date_diff.h"

#include <cmath>

qint64 QvDateDiff(const QString& part, TDateTime start, TDateTime end) {
  qint64 unitMs = 0;
  auto has = [&](const char* s) { return part.contains(QLatin1String(s)); };
  if (has("day") || has("dd") || has("d")) unitMs = 86400000;
  if (has("hour") || has("hh")) unitMs = 3600000;
  if (has("minute") || has("mi") || has("n")) unitMs = 60000;
  if (has("second") || has("ss") || has("s")) unitMs = 1000;
  if (unitMs == 0) return 0;
  const double ms = std::fabs(double(end) - double(start)) * 86400000.0;
  // Rounding comes before the division, so an hour computed as 3599999.9999 ms still counts as
  // one.
  const qint64 wholeMs = qint64(std::llround(ms));
  return wholeMs / unitMs;
}
