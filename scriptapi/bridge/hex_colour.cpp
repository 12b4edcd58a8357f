#include "scriptapi/bridge/hex_colour.h"

namespace {

int HexPair(const QString& s, int from) {
  const QString pair = s.mid(from, 2);
  if (pair.isEmpty()) return 0;
  bool ok = false;
  const int v = pair.toInt(&ok, 16);
  // "+f" or "-1" parse as numbers in Qt; a pair is hexadecimal digits only.
  for (QChar c : pair)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return 0;
  return ok ? v : 0;
}

} // namespace

qint32 QvHexToColorValue(const QString& text) {
  QString s = text;
  s.remove(QLatin1Char('#'));
  s.remove(QLatin1Char('$'));
  const quint32 r = quint32(HexPair(s, 0)), g = quint32(HexPair(s, 2)), b = quint32(HexPair(s, 4));
  return qint32((255u << 24) | (r << 16) | (g << 8) | b);
}
