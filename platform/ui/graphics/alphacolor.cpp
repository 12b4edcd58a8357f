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

struct Index {
  QHash<QString, TAlphaColor> ByName;  // lower-case name
  QHash<TAlphaColor, int> ByValue;     // first entry of a value
  Index() {
    for (int i = 0; i < kColorCount; ++i) {
      ByName.insert(QString::fromLatin1(kColors[i].Name).toLower(), kColors[i].Value);
      if (!ByValue.contains(kColors[i].Value)) ByValue.insert(kColors[i].Value, i);
    }
  }
};

const Index& TheIndex() {
  static const Index index;
  return index;
}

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
  if (t.size() > 3 && t.left(3).compare(QLatin1String("cla"), Qt::CaseInsensitive) == 0) return AlphaColorByName(t.mid(3), out);
  if (t.size() > 1 && (t[0] == QLatin1Char('x') || t[0] == QLatin1Char('X') || t[0] == QLatin1Char('$') || t[0] == QLatin1Char('#')))
    return ParseHex(QStringView(t).mid(1), out);
  return false;
}

TAlphaColor MakeColor(TAlphaColor c, double opacity) {
  if (!(opacity < 1)) return c;
  if (!(opacity > 0)) return c & 0x00FFFFFF;
  const quint32 a = quint32(std::lround(double(c >> 24) * opacity));
  return (std::min<quint32>(a, 255) << 24) | (c & 0x00FFFFFF);
}

TAlphaColor InterpolateColor(TAlphaColor a, TAlphaColor b, double t) {
  TAlphaColor out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
    const long v = std::lround(ca + (cb - ca) * t);
    out |= TAlphaColor(std::clamp<long>(v, 0, 255)) << shift;
  }
  return out;
}
