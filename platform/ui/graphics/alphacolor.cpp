/*
 * Converts 32-bit ARGB colours to and from names, hex identifiers, HSL and HSV, and does small
 * arithmetic on them. One constant table serves access by index, and two hashes built from it on
 * first use serve lookup by name and by value. Identifiers go through the same name lookup once
 * their prefix is gone. HSV has no channel arithmetic of its own: both directions pass through
 * HSL.
 */
#include "platform/ui/graphics/alphacolor.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

struct NamedColor {
  const char* Name;
  TAlphaColor Value;
};

#define QV_ALPHA_COLOR_ENTRY(Name, Value) {#Name, Value},
constexpr NamedColor kColors[] = {QV_ALPHA_COLORS(QV_ALPHA_COLOR_ENTRY)};
#undef QV_ALPHA_COLOR_ENTRY
constexpr int kColorCount = int(sizeof(kColors) / sizeof(kColors[0]));

// Built once from the table and then only read. Names are stored in lower case, so a lookup has to
// lower its key first.
struct Index {
  QHash<QString, TAlphaColor> ByName;  // lower-case name
  QHash<TAlphaColor, int> ByValue;     // first entry of a value
  Index() {
    for (int i = 0; i < kColorCount; ++i) {
      ByName.insert(QString::fromLatin1(kColors[i].Name).toLower(), kColors[i].Value);
      // Several names can share a value; without this test the last one would replace the first
      // and change the identifier written for that colour.
      if (!ByValue.contains(kColors[i].Value)) ByValue.insert(kColors[i].Value, i);
    }
  }
};

const Index& TheIndex() {
  static const Index index;
  return index;
}

// Takes 1 to 8 hex digits and leaves `out` alone on failure. Short input is not padded with an
// opaque alpha: "FF" gives 0x000000FF, a fully transparent blue.
bool ParseHex(QStringView digits, TAlphaColor& out) {
  if (digits.isEmpty() || digits.size() > 8) return false;
  bool ok = false;
  const uint v = digits.toUInt(&ok, 16);
  if (!ok) return false;
  out = TAlphaColor(v);
  return true;
}

}  // namespace

int AlphaColorNameCount() { return kColorCount; }
QString AlphaColorName(int index) {
  return index >= 0 && index < kColorCount ? QString::fromLatin1(kColors[index].Name) : QString();
}
TAlphaColor AlphaColorValue(int index) { return index >= 0 && index < kColorCount ? kColors[index].Value : 0; }

QString AlphaColorToIdent(TAlphaColor c) {
  const auto it = TheIndex().ByValue.constFind(c);
  if (it != TheIndex().ByValue.constEnd()) return QStringLiteral("cla") + QLatin1String(kColors[*it].Name);
  // Padding keeps the alpha byte visible: 0x00123456 becomes "x00123456".
  return QStringLiteral("x") + QString::number(c, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

bool AlphaColorByName(const QString& name, TAlphaColor& out) {
  const auto it = TheIndex().ByName.constFind(name.toLower());
  if (it == TheIndex().ByName.constEnd()) return false;
  out = *it;
  return true;
}

bool IdentToAlphaColor(const QString& ident, TAlphaColor& out) {
  const QString t = ident.trimmed();
  // A bare "cla" fails the length test, matches no hex prefix below and so ends as false.
  if (t.size() > 3 && t.left(3).compare(QLatin1String("cla"), Qt::CaseInsensitive) == 0) return AlphaColorByName(t.mid(3), out);
  if (t.size() > 1 && (t[0] == QLatin1Char('x') || t[0] == QLatin1Char('X') || t[0] == QLatin1Char('$') || t[0] == QLatin1Char('#')))
    return ParseHex(QStringView(t).mid(1), out);
  return false;
}

TAlphaColor MakeColor(TAlphaColor c, double opacity) {
  // Written as a negation so that NaN, like 1 and above, returns the colour unchanged.
  if (!(opacity < 1)) return c;
  if (!(opacity > 0)) return c & 0x00FFFFFF;
  // Only alpha is scaled, rounding to nearest: 0xFF at opacity 0.5 is 127.5 and becomes 0x80.
  const quint32 a = quint32(std::lround(double(c >> 24) * opacity));
  return (std::min<quint32>(a, 255) << 24) | (c & 0x00FFFFFF);
}

TAlphaColor InterpolateColor(TAlphaColor a, TAlphaColor b, double t) {
  TAlphaColor out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
    // From 0 to 255, t = 0.5 gives 128, while t = 2 gives 510, which the clamp below brings to 255
    // before it can spill into the next channel.
    const long v = std::lround(ca + (cb - ca) * t);
    out |= TAlphaColor(std::clamp<long>(v, 0, 255)) << shift;
  }
  return out;
}

namespace {
// Brings a hue into 0 up to 1: fmod keeps the sign, so -0.25 stays negative and needs the added 1
// to become 0.75.
double Wrap01(double h) {
  h = std::fmod(h, 1.0);
  return h < 0 ? h + 1 : h;
}
quint8 Channel(double v) { return quint8(std::clamp<long>(std::lround(v * 255), 0, 255)); }
}  // namespace

THSL RGBtoHSL(TAlphaColor c) {
  const TAlphaColorRec rec(c);
  const double r = rec.R / 255.0, g = rec.G / 255.0, b = rec.B / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  THSL out;
  out.L = (mx + mn) / 2;
  const double d = mx - mn;
  // Greys have no hue; returning here leaves H and S at 0 and keeps the divisions below away from
  // zero.
  if (d <= 0) return out;
  out.S = out.L > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  double h;
  // Adding 6 keeps hues between magenta and red positive: r = 1, g = 0, b = 1 gives -1 + 6 = 5, so
  // H is 5/6.
  if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
  else if (mx == g) h = (b - r) / d + 2;
  else h = (r - g) / d + 4;
  out.H = h / 6;
  return out;
}

TAlphaColor HSLtoRGB(double h, double s, double l, quint8 alpha) {
  h = Wrap01(h);
  s = std::clamp(s, 0.0, 1.0);
  l = std::clamp(l, 0.0, 1.0);
  auto hue = [](double p, double q, double t) {
    t = Wrap01(t);
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  TAlphaColorRec rec;
  rec.A = alpha;
  if (s <= 0) {
    rec.R = rec.G = rec.B = Channel(l);
    return rec.Color();
  }
  // p and q are the lowest and highest channel levels. Pure red (h 0, s 1, l 0.5) gives q = 1 and
  // p = 0; the hue shifted by a third picks q for red and p for green and blue.
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  rec.R = Channel(hue(p, q, h + 1.0 / 3));
  rec.G = Channel(hue(p, q, h));
  rec.B = Channel(hue(p, q, h - 1.0 / 3));
  return rec.Color();
}

THSV RGBtoHSV(TAlphaColor c) {
  const THSL hsl = RGBtoHSL(c);
  THSV out;
  out.H = hsl.H;
  // Pure red has L 0.5 and S 1, so V is 0.5 + 1 * 0.5 = 1 and the saturation becomes 2 * (1 - 0.5)
  // = 1.
  out.V = hsl.L + hsl.S * std::min(hsl.L, 1 - hsl.L);
  out.S = out.V > 0 ? 2 * (1 - hsl.L / out.V) : 0;
  return out;
}

TAlphaColor HSVtoRGB(double h, double s, double v, quint8 alpha) {
  s = std::clamp(s, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  const double l = v * (1 - s / 2);
  // At lightness 0 or 1 the divisor would be zero; the colour is black or white there, so
  // saturation 0 loses nothing.
  const double sl = (l <= 0 || l >= 1) ? 0 : (v - l) / std::min(l, 1 - l);
  return HSLtoRGB(h, sl, l, alpha);
}
