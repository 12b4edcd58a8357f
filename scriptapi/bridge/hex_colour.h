#pragma once
// Hexadecimal colour text to a 32-bit ARGB value with alpha 255: every "#" and "$" is
// dropped, the first three character pairs are red, green and blue (a pair that is short or
// no number reads what it can, nothing or junk as 0), characters after the sixth are ignored.

#include <QString>

qint32 QvHexToColorValue(const QString& text);
