// Format, FormatFloat and FloatToStrF.
#include "platform/rtl/format.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"

#include <cmath>
#include <optional>

namespace {

// Limit for widths, precisions and argument indexes in a format string. It also keeps the sums in
// Number and the casts to int from overflowing.
constexpr int kMaxWidth = 1000000;

// ---- decimal digits to text -----------------------------------------------------------------

// Integer digits of a decimal (no leading zeros; empty for values below 1).
QString IntegerDigits(const TFloatDecimal& d) {
  // A decimal is 0.Digits times ten to the power Exponent. Digits "125" gives "12" with Exponent 2
  // and "12500" with Exponent 5, where the missing places are filled with zeros.
  if (d.Digits.isEmpty() || d.Exponent <= 0) return QString();
  QString s = QString::fromLatin1(d.Digits.left(d.Exponent));
  if (s.size() < d.Exponent) s += QString(d.Exponent - int(s.size()), u'0');
  return s;
}

// Fraction digits of a decimal, exactly `count` of them (zero padded).
QString FractionDigits(const TFloatDecimal& d, int count) {
  QString s;
  s.reserve(count);
  for (int i = 0; i < count; ++i) {
    // Positions outside Digits read as zero on both sides. For 0.05 (Digits "5", Exponent -1) the
    // first index is -1 and gives "0", the next is 0 and gives "5".
    const qint64 idx = qint64(d.Exponent) + i;  // index into Digits
    s += idx >= 0 && idx < d.Digits.size() ? QChar(char16_t(d.Digits[int(idx)])) : QChar(u'0');
  }
  return s;
}

QString GroupThousands(const QString& digits, QChar sep) {
  if (sep.isNull() || digits.size() <= 3) return digits;
  QString out;
  const int n = int(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[i];
    const int fromRight = n - 1 - i;
    // A separator follows a digit that has a non-zero multiple of three digits to its right: in
    // 1234567 after the 1 (six left) and the 4 (three left). A null separator turns grouping off.
    if (fromRight > 0 && fromRight % 3 == 0) out += sep;
  }
  return out;
}

TFloatDecimal CurrencyDecimal(qint64 units) {
  TFloatDecimal d;
  d.Negative = units < 0;
  // Negating as unsigned also gives the right magnitude for the lowest qint64, which has no
  // positive counterpart.
  const quint64 mag = d.Negative ? 0 - quint64(units) : quint64(units);
  if (mag == 0) {
    d.Negative = false;
    return d;
  }
  QByteArray digits = QByteArray::number(mag);
  // The units are ten-thousandths, hence the 4: 12500 gets Exponent 1 and means 1.25, 5 gets
  // Exponent -3 and means 0.0005. This must be computed before trailing zeros are removed, as they
  // count towards the size.
  d.Exponent = int(digits.size()) - 4;
  while (digits.endsWith('0')) digits.chop(1);
  d.Digits = digits;
  return d;
}

QString FixedText(TFloatDecimal d, int decimals, bool thousands, const TFormatSettings& fs,
                  bool& negative) {
  RoundDecimalTo(d, decimals);
  // The sign is judged after rounding, so -0.004 with two decimals is not negative. It is handed
  // back instead of written, because CurrencyText decides where it goes.
  negative = d.Negative && !d.IsZero();
  QString intPart = IntegerDigits(d);
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
  if (thousands) intPart = GroupThousands(intPart, fs.ThousandSeparator);
  if (decimals > 0) intPart += fs.DecimalSeparator + FractionDigits(d, decimals);
  return intPart;
}

QString CurrencyText(const QString& number, bool negative, const TFormatSettings& fs) {
  const QString& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return number + c;
      case 2: return c + u' ' + number;
      case 3: return number + u' ' + c;
      // Covers 0 and also any value outside 1 to 3.
      default: return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return u'-' + c + number;
    case 2: return c + u'-' + number;
    case 3: return c + number + u'-';
    case 4: return u'(' + number + c + u')';
    case 5: return u'-' + number + c;
    case 6: return number + u'-' + c;
    case 7: return number + c + u'-';
    case 8: return u'-' + number + u' ' + c;
    case 9: return u'-' + c + u' ' + number;
    case 10: return number + u' ' + c + u'-';
    case 11: return c + u' ' + number + u'-';
    case 12: return c + u' ' + u'-' + number;
    case 13: return number + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + number + u')';
    case 15: return u'(' + number + u' ' + c + u')';
    // Covers 0 and any value outside 1 to 15, so a bad setting still shows the amount as negative.
    default: return u'(' + c + number + u')';
  }
}

QString DecimalToStrF(TFloatDecimal d, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs) {
  if (d.IsNan) return QStringLiteral("NAN");
  if (d.IsInf) return d.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
  precision = qBound(1, precision, 18);
  digits = qBound(0, digits, 18);
  // At most 15 significant digits are kept even if up to 18 are asked for; the exponent form fills
  // the rest with zeros.
  RoundDecimalToSignificant(d, qMin(precision, 15));
  switch (format) {
    case ffGeneral:
      return FloatDecimalToGeneral(d, precision, qMin(digits, 4), fs.DecimalSeparator);
    case ffExponent: {
      QString out;
      if (d.Negative && !d.IsZero()) out += u'-';
      TFloatDecimal mantissa;
      mantissa.Digits = d.Digits;  // 0.ddd: every digit is a fraction digit
      const QString all = FractionDigits(mantissa, precision);
      out += all[0];
      if (precision > 1) out += fs.DecimalSeparator + QStringView(all).mid(1);
      // The mantissa shows one digit before the point, while Exponent counts from 0.ddd, so the
      // power is one less: 1234 has Exponent 4 and, with precision 4 and digits 3, becomes
      // 1.234E+003.
      const int x = d.IsZero() ? 0 : d.Exponent - 1;
      out += u'E';
      out += x < 0 ? u'-' : u'+';
      out += QString::number(std::abs(x)).rightJustified(qMin(digits, 4), u'0');
      return out;
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // Too many integer digits for the precision: the general form is used instead, and neither
      // grouping nor the currency layout is applied.
      if (d.Exponent > precision)
        return FloatDecimalToGeneral(d, precision, 0, fs.DecimalSeparator);
      bool negative = false;
      const QString number = FixedText(d, digits, format != ffFixed, fs, negative);
      if (format == ffCurrency) return CurrencyText(number, negative, fs);
      return negative ? u'-' + number : number;
    }
  }
  return QString();
}

// ---- FormatFloat pictures -------------------------------------------------------------------

QStringList SplitSections(const QString& fmt) {
  QStringList sections;
  QString current;
  // Holds the open quote character, or null outside quotes, so a semicolon in quoted text does not
  // split. The quotes stay in the section because ScanPicture and ApplyPicture need them.
  QChar quote;
  for (QChar c : fmt) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      sections << current;
      current.clear();
      // Text after a third semicolon is ignored.
      if (sections.size() == 3) return sections;
      continue;
    }
    current += c;
  }
  // Runs even for an empty string, so the result has at least one section and sections[0] can be
  // used unchecked.
  sections << current;
  return sections;
}

// What one section asks for, gathered before any output: ApplyPicture must know the number of
// places to round the value and to place surplus digits.
struct Picture {
  int IntPlaces = 0;   // 0 and # before the decimal point
  int IntForced = 0;   // placeholders from the first 0 to the point
  int DecPlaces = 0;   // 0 and # after the point
  int DecForced = 0;   // up to the last 0 after the point
  bool Thousands = false;
  bool Scientific = false;
};

// Index of the quote that closes the quoted text opened at `i`, or the length of `s`.
int ClosingQuote(const QString& s, int i) {
  const QChar quote = s[i];
  int j = i + 1;
  while (j < int(s.size()) && s[j] != quote) ++j;
  return j;
}

bool IsExponentAt(const QString& s, int i) {
  // An E without a sign after it is ordinary literal text.
  return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

Picture ScanPicture(const QString& s) {
  Picture p;
  bool afterPoint = false;
  int firstZero = -1;
  const int n = int(s.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = s[i];
    if (c == u'"' || c == u'\'') {
      i = ClosingQuote(s, i);
      continue;
    }
    if (IsExponentAt(s, i)) {
      p.Scientific = true;
      break;  // digits after the exponent mark belong to the exponent
    }
    if (c == u'0' || c == u'#') {
      if (afterPoint) {
        ++p.DecPlaces;
        // Ends up as the position of the last 0: ".#0#" has three places, two of them forced.
        if (c == u'0') p.DecForced = p.DecPlaces;
      } else {
        if (c == u'0' && firstZero < 0) firstZero = p.IntPlaces;
        ++p.IntPlaces;
      }
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u',' && !afterPoint) {
      p.Thousands = true;
    }
  }
  // Every place from the first 0 to the point is forced, even if written as #: "#,##0" forces 1,
  // "0##" forces 3.
  if (firstZero >= 0) p.IntForced = p.IntPlaces - firstZero;
  return p;
}

QString ApplyPicture(const QString& s, const Picture& p, const TFloatDecimal& value, bool minus,
                     const TFormatSettings& fs) {
  // Works in two stages: the value is rounded and cut into digit strings, then the picture is
  // walked and its placeholders are filled from them. `p` must come from ScanPicture on the same
  // `s`. The sign of `value` is ignored; `minus` alone decides, and it goes ahead of any literal
  // text.
  QString intDigits;
  QString fracDigits;
  int exponent = 0;
  TFloatDecimal d = value;
  if (p.Scientific) {
    RoundDecimalToSignificant(d, qMax(1, p.IntPlaces + p.DecPlaces));
    if (!d.IsZero()) {
      // Shifts the point so that IntPlaces digits stand before it: 1234 (Exponent 4) under
      // "0.00E+00" gets exponent 3 and shows as 1.23E+03. Rounding comes first because a carry can
      // raise Exponent.
      exponent = d.Exponent - p.IntPlaces;
      d.Exponent = p.IntPlaces;
    }
  } else {
    RoundDecimalTo(d, p.DecPlaces);
  }
  intDigits = IntegerDigits(d);
  // A zero mantissa still shows one digit ("0E+0", not "E+0").
  if (p.Scientific && intDigits.isEmpty() && p.IntPlaces > 0) intDigits = QStringLiteral("0");
  if (intDigits.size() < p.IntForced) intDigits = QString(p.IntForced - intDigits.size(), u'0') + intDigits;
  // Zeros after the last forced place are then trimmed: 1.5 under "0.0##" starts as "500" and ends
  // as "5".
  fracDigits = FractionDigits(d, p.DecPlaces);
  while (fracDigits.size() > p.DecForced && fracDigits.endsWith(u'0')) fracDigits.chop(1);

  QString out;
  if (minus) out += u'-';
  const int intLen = int(intDigits.size());
  auto emitIntDigit = [&](int posFromRight) {  // 1-based
    out += intDigits[intLen - posFromRight];
    // Separators follow the digit's position from the right, not where the commas stand in the
    // picture: positions 4, 7 and so on are followed by one.
    if (p.Thousands && posFromRight > 1 && (posFromRight - 1) % 3 == 0 && !fs.ThousandSeparator.isNull())
      out += fs.ThousandSeparator;
  };
  bool afterPoint = false;
  bool intDone = false;
  int intSeen = 0, decSeen = 0;
  // Writes the integer digits when no placeholder has done so by the point or exponent: 12.5 under
  // ".00" gives "12.50".
  auto flushAllInt = [&]() {
    if (intDone) return;
    for (int pos = intLen; pos >= 1; --pos) emitIntDigit(pos);
    intDone = true;
  };
  const int n = int(s.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = s[i];
    if (c == u'"' || c == u'\'') {
      const int j = ClosingQuote(s, i);
      // Copies the quoted text without its quotes; an unclosed quote runs to the end of the
      // section.
      out += QStringView(s).mid(i + 1, j - i - 1);
      i = j;
      continue;
    }
    if (p.Scientific && IsExponentAt(s, i)) {
      if (!afterPoint) flushAllInt();
      out += c;
      const bool plus = s[i + 1] == u'+';
      // "E+" shows a sign either way, "E-" only for a negative exponent.
      if (exponent < 0) out += u'-';
      else if (plus) out += u'+';
      i += 2;
      int zeros = 0;
      while (i < n && s[i] == u'0') {
        ++zeros;
        ++i;
      }
      --i;
      // The zeros after the sign set the minimum width, capped at 4; a longer exponent is written
      // in full.
      out += QString::number(std::abs(exponent)).rightJustified(qMin(zeros, 4), u'0');
      // The exponent ends the number; what follows is literal text.
      for (int j = i + 1; j < n; ++j) {
        const QChar t = s[j];
        if (t == u'"' || t == u'\'') {
          int k = j + 1;
          while (k < n && s[k] != t) ++k;
          out += QStringView(s).mid(j + 1, k - j - 1);
          j = k;
        } else if (t != u'0' && t != u'#' && t != u',' && t != u'.') {
          out += t;
        }
      }
      return out;
    }
    if (c == u'0' || c == u'#') {
      if (!afterPoint) {
        const int pos = p.IntPlaces - intSeen;
        if (intSeen == 0) {
          // The first placeholder also takes the digits that have no place of their own. 12345
          // under "#,##0" has four places, so the 1 is written here, then the 2 with its
          // separator, giving "12,345".
          for (int q = intLen; q > pos; --q) emitIntDigit(q);
        }
        // A # without a digit writes nothing; for forced places the zeros are already in
        // intDigits.
        if (pos <= intLen) emitIntDigit(pos);
        ++intSeen;
        if (intSeen == p.IntPlaces) intDone = true;
      } else {
        if (decSeen < fracDigits.size()) out += fracDigits[decSeen];
        ++decSeen;
      }
      continue;
    }
    if (c == u'.') {
      if (!afterPoint) {
        flushAllInt();
        afterPoint = true;
        // No separator without fraction digits: 3 under "0.##" is "3".
        if (!fracDigits.isEmpty()) out += fs.DecimalSeparator;
      }
      continue;
    }
    if (c == u',') continue;
    out += c;
  }
  // A picture with neither placeholders nor a point yields only its literal text, without the
  // number.
  return out;
}

QString FormatDecimal(const QString& fmt, const TFloatDecimal& value, const TFormatSettings& fs) {
  if (value.IsNan) return QStringLiteral("NAN");
  if (value.IsInf) return value.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (fmt.isEmpty()) return FloatDecimalToGeneral(value, 15, 0, fs.DecimalSeparator);
  const QStringList sections = SplitSections(fmt);
  auto has = [&](int i) { return sections.size() > i && !sections[i].isEmpty(); };
  TFloatDecimal magnitude = value;
  magnitude.Negative = false;

  // Sections are 0 for positive, 1 for negative and 2 for zero; a missing or empty one falls back
  // to the first.
  int section = value.IsZero() ? 2 : (value.Negative ? 1 : 0);
  if (!has(section)) section = 0;
  if (sections[0].isEmpty() && section == 0)
    return FloatDecimalToGeneral(value, 15, 0, fs.DecimalSeparator);
  Picture p = ScanPicture(sections[section]);
  // Beyond 18 integer digits the picture is given up for the general form, literal text included.
  if (!p.Scientific && !magnitude.IsZero() && magnitude.Exponent > 18)
    return FloatDecimalToGeneral(value, 15, 0, fs.DecimalSeparator);

  // A value that rounds to zero under its section's picture is shown as zero.
  if (section != 2 && !value.IsZero()) {
    // Rounds a copy just as ApplyPicture will: -0.004 under "0.00" turns out zero and is shown as
    // "0.00" without a minus.
    TFloatDecimal rounded = magnitude;
    if (p.Scientific) RoundDecimalToSignificant(rounded, qMax(1, p.IntPlaces + p.DecPlaces));
    else RoundDecimalTo(rounded, p.DecPlaces);
    if (rounded.IsZero()) {
      section = has(2) ? 2 : 0;
      p = ScanPicture(sections[section]);
      return ApplyPicture(sections[section], p, TFloatDecimal(), false, fs);
    }
  }
  // A negative section brings its own sign: -1.5 under "0.0;(0.0)" is "(1.5)", while under "0.0"
  // alone it is "-1.5".
  const bool minus = value.Negative && section == 0;
  return ApplyPicture(sections[section], p, magnitude, minus, fs);
}

// ---- Format ---------------------------------------------------------------------------------

[[noreturn]] void InvalidFormat(const QString& fmt) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
}

[[noreturn]] void NoArgument(const QString& fmt) {
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(fmt));
}

bool IsStringKind(quint8 k) {
  return k == vtString || k == vtAnsiString || k == vtWideString || k == vtUnicodeString ||
         k == vtPChar || k == vtPWideChar || k == vtChar || k == vtWideChar;
}

bool IsPointerKind(quint8 k) {
  // The two PChar kinds are string kinds as well, so both %s and %p accept them.
  return k == vtPointer || k == vtObject || k == vtClass || k == vtInterface || k == vtPChar ||
         k == vtPWideChar;
}

// Expands one format string. Run copies literal text and passes each directive to Directive, which
// reads index, width and precision, has Convert fetch and format the argument, then pads the
// result. An object serves one Run, as Out and ArgIndex are not reset, and it holds references to
// the string, arguments and settings, which must outlive it.
class Formatter {
public:
  Formatter(const QString& fmt, const QList<TVarRec>& args, const TFormatSettings& fs)
      : F(fmt), A(args), S(fs) {}

  QString Run() {
    const int n = int(F.size());
    int i = 0;
    while (i < n) {
      const qsizetype pct = F.indexOf(u'%', i);
      if (pct < 0) {
        Out += QStringView(F).mid(i);
        break;
      }
      Out += QStringView(F).mid(i, pct - i);
      i = int(pct) + 1;
      if (i >= n) InvalidFormat(F);
      if (F[i] == u'%') {
        Out += u'%';
        ++i;
        continue;
      }
      i = Directive(i);
    }
    return Out;
  }

private:
  const TVarRec& Next() {
    if (ArgIndex < 0 || ArgIndex >= A.size()) NoArgument(F);
    return A[ArgIndex++];
  }

  int StarValue() {
    // A "*" uses up an argument of its own ahead of the value: "%*.*f" takes width, precision and
    // number, in that order.
    const TVarRec& r = Next();
    if (r.VType != vtInteger && r.VType != vtInt64) InvalidFormat(F);
    if (r.VInt < -kMaxWidth || r.VInt > kMaxWidth) InvalidFormat(F);
    return int(r.VInt);
  }

  // Reads digits or "*" at i; nothing when there is neither.
  std::optional<int> Number(int& i) {
    const int n = int(F.size());
    if (i < n && F[i] == u'*') {
      ++i;
      return StarValue();
    }
    if (i >= n || !(F[i] >= u'0' && F[i] <= u'9')) return std::nullopt;
    qint64 v = 0;
    while (i < n && F[i] >= u'0' && F[i] <= u'9') {
      v = v * 10 + (F[i].unicode() - u'0');
      // Tested after each digit, so a long run of digits fails before v can overflow.
      if (v > kMaxWidth) InvalidFormat(F);
      ++i;
    }
    return int(v);
  }

  int Directive(int i) {
    const int n = int(F.size());
    bool left = false;
    int width = 0, prec = -1;
    std::optional<int> v = Number(i);
    // The first number may be an index or a width; only the colon tells. After an index, the width
    // is read anew below, as in "%0:-8s".
    if (v && i < n && F[i] == u':') {
      if (*v < 0) InvalidFormat(F);
      // Moves the cursor for later directives too: "%1:s %s" takes arguments 1 and 2.
      ArgIndex = *v;
      ++i;
      v.reset();
    }
    if (!v) {
      if (i < n && F[i] == u'-') {
        left = true;
        ++i;
      }
      v = Number(i);
    }
    if (v) {
      width = *v;
      if (width < 0) {  // "*" gave a negative width: left justify
        left = true;
        width = -width;
      }
    }
    if (i < n && F[i] == u'.') {
      ++i;
      const std::optional<int> p = Number(i);
      // -1 means no precision, which a negative "*" also selects; a bare point means 0.
      prec = p ? (*p < 0 ? -1 : *p) : 0;
    }
    if (i >= n) InvalidFormat(F);
    const QChar type = F[i].toLower();
    ++i;
    QString text = Convert(type, prec);
    // The width only pads; longer text is not cut.
    if (width > text.size()) {
      const QString pad(width - text.size(), u' ');
      text = left ? text + pad : pad + text;
    }
    Out += text;
    return i;
  }

  static QString PadDigits(const QString& digits, int prec) {
    return prec > digits.size() ? QString(prec - digits.size(), u'0') + digits : digits;
  }

  TFloatDecimal FloatArg(const TVarRec& r) {
    // Integer arguments are not converted: they reach InvalidFormat.
    if (r.VType == vtExtended) return FloatToDecimal(r.VExtended, 15);
    if (r.VType == vtCurrency) return CurrencyDecimal(r.VInt);
    InvalidFormat(F);
  }

  QString Convert(QChar type, int prec) {
    switch (type.unicode()) {
      case u'd': {
        const TVarRec& r = Next();
        if (r.VType != vtInteger && r.VType != vtInt64) InvalidFormat(F);
        const bool neg = r.VInt < 0;
        const quint64 mag = neg ? 0 - quint64(r.VInt) : quint64(r.VInt);
        // The precision counts digits without the sign: -5 with "%.3d" is "-005".
        const QString digits = PadDigits(QString::number(mag), prec);
        return neg ? u'-' + digits : digits;
      }
      case u'u': {
        const TVarRec& r = Next();
        quint64 v = 0;
        // A vtInteger is read as 32 bits, so -1 prints 4294967295; a vtInt64 uses all 64 bits. The
        // hex case does the same.
        if (r.VType == vtInteger) v = quint32(qint32(r.VInt));
        else if (r.VType == vtInt64) v = quint64(r.VInt);
        else InvalidFormat(F);
        return PadDigits(QString::number(v), prec);
      }
      case u'x': {
        const TVarRec& r = Next();
        quint64 v = 0;
        if (r.VType == vtInteger) v = quint32(qint32(r.VInt));
        else if (r.VType == vtInt64) v = quint64(r.VInt);
        else InvalidFormat(F);
        return PadDigits(QString::number(v, 16).toUpper(), prec);
      }
      case u's': {
        const TVarRec& r = Next();
        if (!IsStringKind(r.VType)) InvalidFormat(F);
        QString s = (r.VType == vtChar || r.VType == vtWideChar) ? QString(r.VChar) : r.VString;
        // For strings the precision is a maximum length.
        if (prec >= 0 && prec < s.size()) s.truncate(prec);
        return s;
      }
      case u'p': {
        const TVarRec& r = Next();
        if (!IsPointerKind(r.VType)) InvalidFormat(F);
        return QString::number(quint64(quintptr(r.VPointer)), 16).toUpper().rightJustified(16, u'0');
      }
      case u'e':
        return DecimalToStrF(FloatArg(Next()), ffExponent, prec < 0 ? 15 : qBound(1, prec, 18), 3, S);
      case u'f':
        // 18 is the highest precision DecimalToStrF accepts, which leaves the fixed form in use
        // for up to 18 integer digits. Without a precision, two decimals are shown.
        return DecimalToStrF(FloatArg(Next()), ffFixed, 18, prec < 0 ? 2 : qMin(prec, 18), S);
      case u'g':
        return DecimalToStrF(FloatArg(Next()), ffGeneral, prec < 0 ? 15 : qBound(1, prec, 18), 3, S);
      case u'n':
        return DecimalToStrF(FloatArg(Next()), ffNumber, 18, prec < 0 ? 2 : qMin(prec, 18), S);
      case u'm':
        return DecimalToStrF(FloatArg(Next()), ffCurrency, 18,
                             prec < 0 ? S.CurrencyDecimals : qMin(prec, 18), S);
      default:
        InvalidFormat(F);
    }
  }

  const QString& F;
  const QList<TVarRec>& A;
  const TFormatSettings& S;
  QString Out;
  qsizetype ArgIndex = 0;
};

}  // namespace

QString Format(const QString& fmt, std::initializer_list<TVarRec> args) {
  // The temporary list lives until this call returns, as long as Formatter's reference to it is
  // needed.
  return Format(fmt, QList<TVarRec>(args), FormatSettings());
}

QString Format(const QString& fmt, const QList<TVarRec>& args) {
  return Format(fmt, args, FormatSettings());
}

QString Format(const QString& fmt, const QList<TVarRec>& args, const TFormatSettings& settings) {
  return Formatter(fmt, args, settings).Run();
}

QString FormatFloat(const QString& fmt, double v) { return FormatFloat(fmt, v, FormatSettings()); }

QString FormatFloat(const QString& fmt, double v, const TFormatSettings& settings) {
  return FormatDecimal(fmt, FloatToDecimal(v, 15), settings);
}

QString FormatCurr(const QString& fmt, qint64 units) {
  return FormatCurr(fmt, units, FormatSettings());
}

QString FormatCurr(const QString& fmt, qint64 units, const TFormatSettings& settings) {
  // The digits come straight from the integer, not through a double, so a picture can show large
  // amounts beyond 15 digits.
  return FormatDecimal(fmt, CurrencyDecimal(units), settings);
}

QString FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(v, format, precision, digits, FormatSettings());
}

QString FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings) {
  return DecimalToStrF(FloatToDecimal(v, 15), format, precision, digits, settings);
}
