// Number text of the JSON writers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A finite double as JSON text: at most 15 significant digits, trailing zeros dropped,
// '.' as decimal point whatever the locale, and no decimal point for integral values.
// Fixed notation for magnitudes from 0.0001 up to below 1E15 (and for 0); otherwise the
// digits with the point after the first, "E", a "-" for a negative exponent and the
// exponent without leading zeros ("1E15", "1.5E20", "1E-5"). Negative zero gives "-0".
// NaN and the infinities have no JSON form and give "null".
QString FormatJsonFloat(double value);

// An integer in decimal without a decimal point.
inline QString FormatJsonInteger(qint64 value) { return QString::number(value); }
