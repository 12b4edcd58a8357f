/*
 * Supplies scripts with a table of named colours and turns hex text into a colour number. The
 * reader first brings every spelling to one "$" form, then has a strict parser read it, so only
 * one digit loop exists.
 */
#include "scriptapi/routines/colours.h"

#include "scriptapi/routines/colour_table.h"

const QList<QPair<QString, qint32>>& QvColourConstants() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const QList<QPair<QString, qint32>> table = [] {
    QList<QPair<QString, qint32>> t;
#define QV_SCRIPT_COLOUR_ENTRY(Name, Value) t.append({QStringLiteral(#Name), qint32(quint32(Value))});
    QV_SCRIPT_COLOURS(QV_SCRIPT_COLOUR_ENTRY)
#undef QV_SCRIPT_COLOUR_ENTRY
    return t;
  }();
  return table;
}

namespace {

// A "$" hex literal as a 64-bit integer; false when it is none.
bool ParseDollarHex(const QString& text, qint64& out) {
  // Seventeen characters are the "$" and sixteen digits, which just fill 64 bits, so the shift
  // below loses nothing.
  if (!text.startsWith(u'$') || text.size() < 2 || text.size() > 17) return false;
  quint64 v = 0;
  for (int i = 1; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return false;
    v = (v << 4) | quint64(d);
  }
  out = qint64(v);
  return true;
}

} // namespace

qint32 QvHexTextToColor(const QString& text) {
  QString hex;
  if (text.startsWith(u'#')) {
    const QString rest = text.mid(1);
    hex = (rest.size() == 6 ? QStringLiteral("$FF") : QStringLiteral("$")) + rest;
  } else if (text.startsWith(u'$')) {
    hex = text;
  } else {
    hex = (text.size() == 6 ? QStringLiteral("$FF") : QStringLiteral("$")) + text;
  }
  qint64 value;
  if (!ParseDollarHex(hex, value)) value = qint64(0xFF000000);
  // "FF0000" becomes "$FFFF0000" and returns -65536.
  return qint32(quint32(quint64(value) & 0xFFFFFFFFu));
}
