#include "platform/json/json_number.h"

#include <QByteArray>

#include <charconv>
#include <cmath>

namespace {

struct Decimal {
  bool Negative = false;
  QByteArray Digits;  // significant digits, no trailing zeros
  int Exponent = 0;   // decimal exponent of the first digit
};

// precision < 0: the shortest digits that read back to the same double.
Decimal ToDecimal(double value, int precision) {
  char buf[64];
  const auto res = precision < 0
                       ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                       : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision - 1);
  Decimal d;
  const char* p = buf;
  const char* end = res.ptr;
  if (p < end && *p == '-') {
    d.Negative = true;
    ++p;
  }
  while (p < end && *p != 'e') {
    if (*p != '.') d.Digits.append(*p);
    ++p;
  }
  if (p < end) {
    const char* e = p + 1;  // the buffer has no terminating NUL: parse within it
    if (e < end && *e == '+') ++e;
    std::from_chars(e, end, d.Exponent);
  }
  while (d.Digits.size() > 1 && d.Digits.endsWith('0')) d.Digits.chop(1);
  return d;
}

QByteArray ToText(const Decimal& d) {
  QByteArray out;
  if (d.Negative) out.append('-');
  const int e = d.Exponent;
  if (e >= -4 && e <= 14) {
    if (e < 0) {
      out.append("0.");
      out.append(QByteArray(-e - 1, '0'));
      out.append(d.Digits);
    } else if (d.Digits.size() <= e + 1) {
      out.append(d.Digits);
      out.append(QByteArray(e + 1 - d.Digits.size(), '0'));
    } else {
      out.append(d.Digits.left(e + 1));
      out.append('.');
      out.append(d.Digits.mid(e + 1));
    }
  } else {
    out.append(d.Digits.at(0));
    if (d.Digits.size() > 1) {
      out.append('.');
      out.append(d.Digits.mid(1));
    }
    out.append('E');
    out.append(QByteArray::number(e));
  }
  return out;
}

}  // namespace

QString FormatJsonFloat(double value) {
  if (!std::isfinite(value)) return QStringLiteral("null");
  if (value == 0.0) return std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");

  QByteArray text = ToText(ToDecimal(value, 15));
  // Next to the largest double, rounding to 15 digits can leave the double range
  // (1.7976931348623157E308 would become 1.79769313486232E308, which no reader takes back
  // as a finite number); only there do we write the shortest exact digits instead.
  if (std::fabs(value) > 1e308) {
    double back = 0.0;
    const auto r = std::from_chars(text.constData(), text.constData() + text.size(), back);
    if (r.ec != std::errc() || !std::isfinite(back)) text = ToText(ToDecimal(value, -1));
  }
  return QString::fromLatin1(text);
}
