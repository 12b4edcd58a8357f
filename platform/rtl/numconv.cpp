// Numbers to text and back.
#include "platform/rtl/numconv.h"

#include "platform/rtl/exceptions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// 2^63 is exact as a double, while 2^63 - 1 is not and would round up to it. The range checks
// therefore use this as an excluded upper bound and, negated, as an included lower one.
constexpr double kTwo63 = 9223372036854775808.0;

// ASCII digits only, unlike QChar::isDigit. The parsers subtract u'0' or narrow the character to
// char, which would give wrong digits for other scripts.
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Integer text: leading spaces, sign, decimal digits or a hex prefix and hex digits.
// `bits` is 32 or 64. Decimal values must fit the signed range; hex values are bit patterns.
bool ParseInteger(const QString& s, int bits, qint64& out) {
  const int n = int(s.size());
  int i = 0;
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  if (i >= n) return false;
  bool hex = false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hex = true;
    ++i;
  } else if (s[i] == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // A prefix without digits, such as "$" or "0x", fails here.
  if (i >= n) return false;
  if (hex) {
    quint64 value = 0;
    int significant = 0;
    for (; i < n; ++i) {
      const int h = HexValue(s[i]);
      if (h < 0) return false;
      // Leading zeros are free: "$0000000FF" has nine digits but only two significant ones, so it
      // fits 32 bits, where the limit is 32 / 4 = 8. Checking before the shift means no set bit is
      // ever pushed out of the value.
      if (value != 0 || h != 0) ++significant;
      if (significant > bits / 4) return false;
      value = (value << 4) | quint64(h);
    }
    if (bits == 32) {
      qint32 v32 = qint32(quint32(value));
      // Negating as unsigned gives defined wraparound: "-$1" becomes the pattern FFFFFFFF, that is
      // -1, and "-$80000000" keeps its pattern.
      if (negative) v32 = qint32(0u - quint32(v32));
      out = v32;
    } else {
      if (negative) value = 0 - value;
      out = qint64(value);
    }
    return true;
  }
  // The negative range reaches one further, so the largest magnitude depends on the sign:
  // "-2147483648" fits 32 bits, "2147483648" does not.
  const quint64 limit = bits == 32 ? (negative ? 2147483648ull : 2147483647ull)
                                   : (negative ? 9223372036854775808ull : 9223372036854775807ull);
  quint64 value = 0;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return false;
    const quint64 d = quint64(s[i].unicode() - u'0');
    // Tests value * 10 + d > limit without computing the product, which could overflow. With limit
    // 2147483647 and value 214748364, digit 7 gives (limit - 7) / 10 = 214748364 and passes; digit
    // 8 gives 214748363 and fails.
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  out = negative ? qint64(0 - value) : qint64(value);
  return true;
}

// A decimal number as text: sign, digits, separator, digits, exponent. Fills the parts.
struct DecimalText {
  // The number is Mantissa * 10^(Exponent - FractionDigits), with the sign apart: "-1.25e3" gives
  // true, "125", 2 and 3.
  bool Negative = false;
  QByteArray Mantissa;  // all digits, integer part then fraction
  int FractionDigits = 0;
  qint64 Exponent = 0;
};

bool IsBlank(QChar c) { return c == u' '; }

// Expects a fresh `out`, because digits are appended to it and FractionDigits is counted up. After
// a failure it may be partly filled.
bool ParseDecimalText(const QString& s, QChar decimalSeparator, DecimalText& out) {
  int n = int(s.size());
  int i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  while (n > i && IsBlank(s[n - 1])) --n;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    out.Negative = s[i] == u'-';
    ++i;
  }
  bool anyDigit = false;
  while (i < n && IsDigit(s[i])) {
    out.Mantissa += char(s[i].unicode());
    anyDigit = true;
    ++i;
  }
  if (i < n && s[i] == decimalSeparator) {
    ++i;
    while (i < n && IsDigit(s[i])) {
      out.Mantissa += char(s[i].unicode());
      ++out.FractionDigits;
      anyDigit = true;
      ++i;
    }
  }
  // Digits may be missing on one side of the separator ("5." or ".5" with a point), but not on
  // both.
  if (!anyDigit) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
      expNegative = s[i] == u'-';
      ++i;
    }
    if (i >= n || !IsDigit(s[i])) return false;
    qint64 e = 0;
    while (i < n && IsDigit(s[i])) {
      // Stops growing at nine digits while the loop still consumes the rest, so an absurdly long
      // exponent cannot overflow and stays far outside any range the callers accept for nonzero
      // values or keep above zero.
      if (e < 100000000) e = e * 10 + (s[i].unicode() - u'0');
      ++i;
    }
    out.Exponent = expNegative ? -e : e;
  }
  return i == n;
}

bool SpecialFloat(const QString& s, double& v) {
  const QString t = s.trimmed();
  if (t.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0) {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (t.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0 ||
      t.compare(QLatin1String("+INF"), Qt::CaseInsensitive) == 0) {
    v = std::numeric_limits<double>::infinity();
    return true;
  }
  if (t.compare(QLatin1String("-INF"), Qt::CaseInsensitive) == 0) {
    v = -std::numeric_limits<double>::infinity();
    return true;
  }
  return false;
}

void IncrementDigits(TFloatDecimal& d, int keep) {
  // Rounds d.Digits up at position `keep` (number of digits kept, may be 0).
  QByteArray digits = d.Digits.left(keep);
  int i = int(digits.size()) - 1;
  // Carries through trailing nines: keeping three digits of "1996" turns "199" into "200". The
  // zeros left behind are removed by the caller.
  while (i >= 0 && digits[i] == '9') {
    digits[i] = '0';
    --i;
  }
  if (i >= 0) {
    digits[i] = char(digits[i] + 1);
  } else {
    // All kept digits were nines, or none were kept. "999" becomes "1000", one digit longer, so
    // Exponent rises by one: 0.999 * 10^2 turns into 0.1 * 10^3.
    digits.prepend('1');
    ++d.Exponent;
  }
  d.Digits = digits;
}

void StripTrailingZeros(TFloatDecimal& d) {
  int len = int(d.Digits.size());
  while (len > 0 && d.Digits[len - 1] == '0') --len;
  d.Digits.truncate(len);
  if (d.Digits.isEmpty()) d.Exponent = 0;
}

}  // namespace

TFloatDecimal FloatToDecimal(double v, int precision) {
  TFloatDecimal d;
  d.Negative = std::signbit(v);
  if (std::isnan(v)) {
    d.IsNan = true;
    d.Negative = false;
    return d;
  }
  if (std::isinf(v)) {
    d.IsInf = true;
    return d;
  }
  if (v == 0.0) {
    // signbit is also set for -0.0; clearing the flag gives both zeros the same form.
    d.Negative = false;
    return d;
  }
  precision = qBound(1, precision, 17);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
  // "d.ddde+XX"
  const char* p = buf;
  // Picks out digits only, so whatever decimal point the C locale prints is skipped.
  while (*p && *p != 'e') {
    if (*p >= '0' && *p <= '9') d.Digits += *p;
    ++p;
  }
  // printf puts one digit before the point, TFloatDecimal puts none, hence the + 1. 1234.5 at
  // precision 5 prints as 1.2345e+03 and becomes "12345" with Exponent 4.
  if (*p == 'e') d.Exponent = std::atoi(p + 1) + 1;
  StripTrailingZeros(d);
  return d;
}

void RoundDecimalToSignificant(TFloatDecimal& d, int count) {
  if (d.IsNan || d.IsInf || count < 0) return;
  if (int(d.Digits.size()) <= count) return;
  // The first dropped digit alone decides, and the sign plays no part, which makes this half away
  // from zero.
  const bool up = d.Digits[count] >= '5';
  if (up) {
    IncrementDigits(d, count);
  } else {
    d.Digits.truncate(count);
  }
  StripTrailingZeros(d);
}

void RoundDecimalTo(TFloatDecimal& d, int decimals) {
  if (d.IsNan || d.IsInf || d.Digits.isEmpty()) return;
  // Exponent is the number of digits before the decimal point, so the sum is how many digits to
  // keep. 1234.5 has Exponent 4; with decimals -2 it keeps two digits and becomes 1200.
  const qint64 keep = qint64(d.Exponent) + decimals;
  if (keep < 0) {
    d.Digits.clear();
    d.Exponent = 0;
    return;
  }
  if (keep >= d.Digits.size()) return;
  if (keep == 0) {
    // No digit is kept, yet the first one can still round up to a whole unit: 0.006 at two
    // decimals has Exponent -2 and becomes "1" with Exponent -1, which is 0.01.
    if (d.Digits[0] >= '5') {
      d.Digits = "1";
      ++d.Exponent;
    } else {
      d.Digits.clear();
      d.Exponent = 0;
    }
    return;
  }
  RoundDecimalToSignificant(d, int(keep));
}

QString FloatDecimalToGeneral(const TFloatDecimal& d, int precision, int minExpDigits,
                              QChar decimalSeparator) {
  if (d.IsNan) return QStringLiteral("NAN");
  if (d.IsInf) return d.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Tested before the sign is written, so a value rounded to nothing with Negative still set
  // prints "0" and not "-0".
  if (d.Digits.isEmpty()) return QStringLiteral("0");
  QString out;
  if (d.Negative) out += u'-';
  const QString digits = QString::fromLatin1(d.Digits);
  const int e = d.Exponent;
  if (e > precision || e < -3) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimalSeparator;
      out += QStringView(digits).mid(1);
    }
    out += u'E';
    const int x = e - 1;
    if (x < 0) out += u'-';
    out += QString::number(std::abs(x)).rightJustified(qBound(0, minExpDigits, 4), u'0');
    return out;
  }
  // Exponent -1 with the digit "5" gives "0", the separator, one zero and "5", that is 0.05.
  if (e <= 0) {
    out += u'0';
    out += decimalSeparator;
    out += QString(-e, u'0');
    out += digits;
    return out;
  }
  if (digits.size() <= e) {
    out += digits;
    out += QString(e - int(digits.size()), u'0');
    return out;
  }
  out += QStringView(digits).left(e);
  out += decimalSeparator;
  out += QStringView(digits).mid(e);
  return out;
}

QString FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }

QString FloatToStr(double v, const TFormatSettings& settings) {
  // Fifteen digits hide the binary tail of a double, so 0.1 + 0.2 prints as 0.3. The text may
  // therefore not read back as the identical double.
  return FloatDecimalToGeneral(FloatToDecimal(v, 15), 15, 0, settings.DecimalSeparator);
}

bool TryStrToFloat(const QString& s, double& v) { return TryStrToFloat(s, v, FormatSettings()); }

bool TryStrToFloat(const QString& s, double& v, const TFormatSettings& settings) {
  if (SpecialFloat(s, v)) return true;
  DecimalText t;
  if (!ParseDecimalText(s, settings.DecimalSeparator, t)) return false;
  // Re-spell it in the C form and let the C library round it correctly.
  QByteArray c;
  c.reserve(t.Mantissa.size() + 24);
  if (t.Negative) c += '-';
  c += t.Mantissa.isEmpty() ? QByteArray("0") : t.Mantissa;
  c += 'e';
  // Folds the fraction into the exponent, so 1.25 is spelled 125e-2. With no decimal point in the
  // text, strtod gives the same result in any C locale.
  c += QByteArray::number(t.Exponent - t.FractionDigits);
  const double r = std::strtod(c.constData(), nullptr);
  if (std::isinf(r)) return false;  // the text names a finite number outside the double range
  v = r;
  return true;
}

double StrToFloat(const QString& s) { return StrToFloat(s, FormatSettings()); }

double StrToFloat(const QString& s, const TFormatSettings& settings) {
  double v = 0;
  if (!TryStrToFloat(s, v, settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return v;
}

double StrToFloatDef(const QString& s, double def) {
  double v = 0;
  return TryStrToFloat(s, v) ? v : def;
}

QString CurrToStr(qint64 units) { return CurrToStr(units, FormatSettings()); }

QString CurrToStr(qint64 units, const TFormatSettings& settings) {
  const bool negative = units < 0;
  // Negated as unsigned, because the smallest qint64 has no positive counterpart.
  const quint64 magnitude = negative ? 0 - quint64(units) : quint64(units);
  QString out;
  if (negative) out += u'-';
  out += QString::number(magnitude / 10000);
  quint64 frac = magnitude % 10000;
  if (frac != 0) {
    // Padding restores the zeros that the division hides: 10500 units leave frac 500, which
    // becomes "0500", then "05", and prints as 1.05.
    QString f = QString::number(frac).rightJustified(4, u'0');
    while (f.endsWith(u'0')) f.chop(1);
    out += settings.DecimalSeparator;
    out += f;
  }
  return out;
}

bool TryStrToCurr(const QString& s, qint64& units) {
  return TryStrToCurr(s, units, FormatSettings());
}

bool TryStrToCurr(const QString& s, qint64& units, const TFormatSettings& settings) {
  DecimalText t;
  if (!ParseDecimalText(s, settings.DecimalSeparator, t)) return false;
  // value = Mantissa * 10^(Exponent - FractionDigits); units = value * 10^4.
  QByteArray m = t.Mantissa;
  // Leading zeros must go, because the range test below takes m.size() + shift as the number of
  // digits in the result.
  int lead = 0;
  while (lead < m.size() && m[lead] == '0') ++lead;
  m = m.mid(lead);
  // For 1.25 this is 0 - 2 + 4 = 2, so 125 is scaled up to 12500 units.
  qint64 shift = t.Exponent - t.FractionDigits + 4;
  while (!m.isEmpty() && m.endsWith('0')) {
    m.chop(1);
    ++shift;
  }
  if (m.isEmpty()) {
    units = 0;
    return true;
  }
  if (shift > 19 || m.size() + shift > 19) return false;  // at least 10^19 units
  const unsigned __int128 limit = t.Negative ? (unsigned __int128)9223372036854775808ull
                                             : (unsigned __int128)9223372036854775807ull;
  unsigned __int128 value = 0;
  // A negative shift drops that many digits from the end: 0.00015 has m "15" and shift -1, so one
  // digit is kept.
  const qint64 intDigits = qint64(m.size()) + qMin<qint64>(shift, 0);  // digits kept
  if (intDigits < 0) {
    units = 0;  // far below half a unit
    return true;
  }
  for (qint64 i = 0; i < intDigits; ++i) value = value * 10 + unsigned(m[int(i)] - '0');
  for (qint64 i = 0; i < shift; ++i) value *= 10;
  if (intDigits < m.size()) {
    // Half to even on the dropped digits.
    const char first = m[int(intDigits)];
    bool rest = false;
    for (qint64 i = intDigits + 1; i < m.size(); ++i) rest = rest || m[int(i)] != '0';
    // At exactly half, the parity of the kept value decides: 0.00015 goes from 1 up to 2 units,
    // while 0.00025 stays at 2.
    if (first > '5' || (first == '5' && (rest || (value & 1)))) ++value;
  }
  // Checked after rounding, which can itself push the value past the limit.
  if (value > limit) return false;
  units = t.Negative ? qint64(0 - quint64(value)) : qint64(quint64(value));
  return true;
}

qint64 StrToCurr(const QString& s) {
  qint64 units = 0;
  if (!TryStrToCurr(s, units))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
  return units;
}

bool TryStrToInt(const QString& s, int& v) {
  qint64 r = 0;
  if (!ParseInteger(s, 32, r)) return false;
  v = int(r);
  return true;
}

bool TryStrToInt64(const QString& s, qint64& v) { return ParseInteger(s, 64, v); }

int StrToInt(const QString& s) {
  int v = 0;
  if (!TryStrToInt(s, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

int StrToIntDef(const QString& s, int def) {
  int v = 0;
  return TryStrToInt(s, v) ? v : def;
}

qint64 StrToInt64(const QString& s) {
  qint64 v = 0;
  if (!TryStrToInt64(s, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
  return v;
}

qint64 StrToInt64Def(const QString& s, qint64 def) {
  qint64 v = 0;
  return TryStrToInt64(s, v) ? v : def;
}

QString IntToStr(qint64 v) { return QString::number(v); }

QString IntToHex(quint64 v, int digits) {
  return QString::number(v, 16).toUpper().rightJustified(qBound(0, digits, 64), u'0');
}

double RoundHalfEvenValue(double v) noexcept {
  if (!std::isfinite(v)) return v;
  const double f = std::floor(v);
  const double diff = v - f;
  if (diff > 0.5) return f + 1.0;
  if (diff < 0.5) return f;
  // Exactly halfway, so the even neighbour wins. For -2.5, f is -3, which is odd, and the result
  // is -2; for 2.5, f is 2 and stays.
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

qint64 RoundHalfEven(double v) {
  if (!std::isfinite(v)) throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
  const double r = RoundHalfEvenValue(v);
  // Converting a double outside the qint64 range is undefined behaviour, so the test has to come
  // before the cast.
  if (!(r >= -kTwo63 && r < kTwo63))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
  return qint64(r);
}

qint64 TruncToInt64(double v) {
  const double r = std::trunc(v);
  // Written as a negated in-range test so that NaN, which fails both comparisons, raises too;
  // infinities fall outside the bounds.
  if (!(r >= -kTwo63 && r < kTwo63))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
  return qint64(r);
}
