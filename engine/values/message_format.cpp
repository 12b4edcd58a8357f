/*
 * Expands message templates in one left-to-right scan, copying plain characters and taking one
 * argument for each placeholder it recognises. The UTF-8 overload only decodes and forwards to the
 * QString one. Inserted text goes straight to the output and is not scanned again, so a percent
 * sign inside an argument survives unchanged.
 */
#include "engine/values/message_format.h"

QString FormatMessage(const char* format, std::initializer_list<TwsMsgArg> args) {
  return FormatMessage(QString::fromUtf8(format), args);
}

QString FormatMessage(const QString& format, std::initializer_list<TwsMsgArg> args) {
  QString out;
  out.reserve(format.size() + 32);
  auto arg = args.begin();
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%' || i + 1 >= n) {
      out += c;
      continue;
    }
    const QChar spec = format[i + 1];
    if (spec == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    if (spec != u's' && spec != u'd' && spec != u'u' && spec != u'X' && spec != u'x') {
      // An unrecognised letter uses up no argument; the next pass copies it as an ordinary
      // character.
      out += c;
      continue;
    }
    ++i;
    if (arg == args.end()) {
      out += c;
      out += spec;
      continue;
    }
    const TwsMsgArg& a = *arg++;
    switch (spec.unicode()) {
      case u's':
        out += a.IsText() ? a.Text() : QString::number(a.Number());
        break;
      case u'd':
        out += a.IsText() ? a.Text() : QString::number(a.Number());
        break;
      case u'u':
        out += a.IsText() ? a.Text() : QString::number(quint32(a.Number()));
        break;
      default: {
        if (a.IsText()) {
          out += a.Text();
        } else {
          const qint64 v = a.Number();
          // Accepts the signed and the unsigned 32-bit range: %X prints -1 as FFFFFFFF, while
          // 4294967296 takes the 64-bit path and prints as 100000000.
          const bool fits32 = v >= -qint64(0x80000000LL) && v <= qint64(0xFFFFFFFFLL);
          QString hex = fits32 ? QString::number(quint32(v), 16) : QString::number(quint64(v), 16);
          out += spec == u'X' ? hex.toUpper() : hex;
        }
        break;
      }
    }
  }
  return out;
}
