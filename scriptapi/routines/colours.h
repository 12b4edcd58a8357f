#pragma once
// Colour values for scripts: the named constants and the hex-text reader.

#include <QList>
#include <QPair>
#include <QString>

// The 155 colour constants in registration order, each value as a signed 32-bit integer.
const QList<QPair<QString, qint32>>& QvColourConstants();

// The colour of a hex text, as scripts write it:
//   "#RRGGBB" and "RRGGBB" are opaque ($FF alpha), "#AARRGGBB" keeps its alpha, "$..." is read
//   as it stands (so "$RRGGBB" has alpha 0), other lengths get "$" in front.
// A text that is no hexadecimal number gives $FF000000. The result is the low 32 bits, signed.
qint32 QvHexTextToColor(const QString& text);
