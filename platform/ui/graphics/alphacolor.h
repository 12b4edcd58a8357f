// Colours: 32-bit ARGB values (alpha in the top byte, straight, not premultiplied), the named
// colours and their form-text identifiers ("claWhite", or "xFF1F61B0" for an unnamed value).
#pragma once

#include "platform/ui/graphics/alphacolors_table.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

using TAlphaColor = quint32;

namespace TAlphaColors {
#define QV_ALPHA_COLOR_CONSTANT(Name, Value) constexpr TAlphaColor Name = Value;
QV_ALPHA_COLORS(QV_ALPHA_COLOR_CONSTANT)
#undef QV_ALPHA_COLOR_CONSTANT
// Opaque black as a mask of the alpha byte.
constexpr TAlphaColor Alpha = 0xFF000000;
}  // namespace TAlphaColors

// The channels of a colour.
struct TAlphaColorRec {
  quint8 A = 0, R = 0, G = 0, B = 0;
  TAlphaColorRec() = default;
  explicit TAlphaColorRec(TAlphaColor c) : A(quint8(c >> 24)), R(quint8(c >> 16)), G(quint8(c >> 8)), B(quint8(c)) {}
  TAlphaColor Color() const { return (TAlphaColor(A) << 24) | (TAlphaColor(R) << 16) | (TAlphaColor(G) << 8) | B; }
};

// Number of named colours (147 keywords and Null).
int AlphaColorNameCount();
// The name of entry `index` ("Aliceblue" ... "Null") and its value.
QString AlphaColorName(int index);
TAlphaColor AlphaColorValue(int index);

// "claWhite" for a named colour (the first name in table order when several share the value,
// e.g. Aqua before Cyan), "xFF1F61B0" otherwise.
QString AlphaColorToIdent(TAlphaColor c);
// "claWhite" (any letter case), "xFF1F61B0" or "$FF1F61B0" / "#FF1F61B0"; false when neither.
bool IdentToAlphaColor(const QString& ident, TAlphaColor& out);
// The colour of a name without prefix ("White", any case); false when unknown.
bool AlphaColorByName(const QString& name, TAlphaColor& out);

inline QColor ToQColor(TAlphaColor c) { return QColor::fromRgba(c); }
inline TAlphaColor FromQColor(const QColor& c) { return TAlphaColor(c.rgba()); }
// `c` with its alpha multiplied by `opacity` (0 .. 1, clamped).
TAlphaColor MakeColor(TAlphaColor c, double opacity);
// Channel-wise linear blend from `a` (t = 0) to `b` (t = 1); t is not clamped beyond 0 .. 1
// more than each channel's 0 .. 255.
TAlphaColor InterpolateColor(TAlphaColor a, TAlphaColor b, double t);

// Hue, saturation and lightness, each 0 .. 1 (hue wraps), with the alpha kept apart.
struct THSL {
  double H = 0, S = 0, L = 0;
};
THSL RGBtoHSL(TAlphaColor c);
TAlphaColor HSLtoRGB(double h, double s, double l, quint8 alpha = 0xFF);
// Hue, saturation and value (brightness), each 0 .. 1.
struct THSV {
  double H = 0, S = 0, V = 0;
};
THSV RGBtoHSV(TAlphaColor c);
TAlphaColor HSVtoRGB(double h, double s, double v, quint8 alpha = 0xFF);
