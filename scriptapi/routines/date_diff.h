#pragma once
// Whole units between two date-times, for scripts. The part text is searched, letter case
// mattering, for "day"/"dd"/"d" (days), then "hour"/"hh" (hours), then "minute"/"mi"/"n"
// (minutes), then "second"/"ss"/"s" (seconds); a later match replaces an earlier one, so
// "hours" counts seconds and "month" counts minutes; scripts rely on this. No match: 0.
// The distance is absolute and truncated, computed in milliseconds.

#include "platform/rtl/datetime.h"

#include <QString>

qint64 QvDateDiff(const QString& datePart, TDateTime start, TDateTime end);
