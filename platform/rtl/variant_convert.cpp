// The standard conversions between the Variant's type codes.
#include "platform/rtl/safearray.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/variant_internal.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"

#include <cfloat>
#include <cmath>
#include <limits>

using namespace variant_detail;

namespace {

// Both powers of two are exact as doubles, while the largest qint64 and quint64 are not, so range
// tests use these as exclusive upper limits.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// Rounds a float to an integer that fits 64 bits signed or unsigned.
__int128 RoundToInt128(double x, quint16 from, quint16 to) {
  const double r = RoundHalfEvenValue(x);
  // Written as a negated range test so that NaN, which fails every comparison, also raises.
  if (!(r >= -kTwo63 && r < kTwo64)) RaiseOverflow(from, to);
  // Values from 2^63 up do not fit qint64, so they must be converted through quint64.
  if (r >= kTwo63) return __int128(quint64(r));
  return __int128(qint64(r));
}

// Currency units to an integer, half to even.
qint64 RoundCurrency(qint64 units) noexcept {
  // Division truncates toward zero and the remainder takes the sign of `units`, hence the two
  // mirrored tests. 25000 gives 2 remainder 5000 and stays 2; 35000 gives 3 remainder 5000 and
  // becomes 4; -35000 becomes -4.
  qint64 q = units / 10000;
  const qint64 rem = units % 10000;
  if (rem > 5000 || (rem == 5000 && (q & 1))) ++q;
  else if (rem < -5000 || (rem == -5000 && (q & 1))) --q;
  return q;
}

// Accepts plain ASCII digits only: a sign, a blank, a decimal point or an empty string fails.
bool AllDigits(const QString& s) noexcept {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Both limits are inclusive. Working in 128 bits lets one check cover the signed and unsigned
// 64-bit ranges before the caller narrows the value.
__int128 Checked(__int128 value, __int128 lo, __int128 hi, quint16 from, quint16 to) {
  if (value < lo || value > hi) RaiseOverflow(from, to);
  return value;
}

// Yields ten-thousandths, so 1.5 becomes 15000. Floats and text are scaled here rather than sent
// through IntegerOf, which would round the fraction away first.
qint64 CurrencyUnitsOf(const Variant& s) {
  const quint16 t = s.VType();
  switch (t) {
    case varCurrency:
      return s.VCurrency().Units;
    case varSingle: case varDouble: case varDate: {
      const double d = t == varSingle ? double(s.VSingle()) : s.VDouble();
      return RoundToInt64(d * 10000.0, t, varCurrency);
    }
    case varOleStr: case varString: case varUString: {
      const QString text = s.VString().trimmed();
      qint64 units = 0;
      // The currency parser goes first so that text it accepts does not pass through a double; the
      // float parser is the fallback for other notations.
      if (TryStrToCurr(text, units)) return units;
      double d = 0;
      if (TextToDouble(text, d)) return RoundToInt64(d * 10000.0, t, varCurrency);
      RaiseCastError(t, varCurrency);
    }
    default: {
      // The product is formed in 128 bits, where even the largest quint64 times 10000 fits, and is
      // checked before narrowing. An integer 7 becomes 70000 units.
      const __int128 i = IntegerOf(s, varCurrency) * 10000;
      return qint64(Checked(i, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), t,
                            varCurrency));
    }
  }
}

// Text is tried as a date first and as a plain number second. Other types take their DoubleOf
// value unchanged, so the integer 2 becomes 2.0.
double DateValueOf(const Variant& s) {
  if (IsStringCode(s.VType())) {
    const QString text = s.VString().trimmed();
    TDateTime dt = 0;
    if (TryStrToDateTime(text, dt)) return dt;
    double d = 0;
    if (TextToDouble(text, d)) return d;
    RaiseCastError(s.VType(), varDate);
  }
  return DoubleOf(s, varDate);
}

bool BoolOf(const Variant& s) {
  const quint16 t = s.VType();
  switch (t) {
    case varEmpty: return false;
    case varBoolean: return s.VBoolean();
    // Fractions are compared directly, not rounded: 0.4 is true, although IntegerOf would turn it
    // into 0.
    case varSingle: return s.VSingle() != 0;
    case varDouble: case varDate: return s.VDouble() != 0;
    case varCurrency: return s.VCurrency().Units != 0;
    case varOleStr: case varString: case varUString: {
      bool b = false;
      if (TextToBool(s.VString(), b)) return b;
      RaiseCastError(t, varBoolean);
    }
    default:
      if (IsIntegerCode(t) || t == varError) return IntegerOf(s, varBoolean) != 0;
      RaiseCastError(t, varBoolean);
  }
}

// `to` only feeds the error. There is no case for varNull, so it raises here; VarToStr handles
// Null before calling.
QString TextOf(const Variant& s, quint16 to) {
  const quint16 t = s.VType();
  switch (t) {
    case varEmpty: return QString();
    case varSmallint: return QString::number(s.VSmallint());
    case varInteger: return QString::number(s.VInteger());
    case varError: return QString::number(s.VError());
    case varShortInt: return QString::number(s.VShortInt());
    case varByte: return QString::number(s.VByte());
    case varWord: return QString::number(s.VWord());
    case varLongWord: return QString::number(s.VLongWord());
    case varInt64: return QString::number(s.VInt64());
    case varUInt64: return QString::number(s.VUInt64());
    case varSingle: return FloatToStr(double(s.VSingle()));
    case varDouble: return FloatToStr(s.VDouble());
    case varCurrency: return CurrToStr(s.VCurrency().Units);
    case varDate: return DateTimeToStr(s.VDate());
    case varBoolean: return s.VBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case varOleStr: case varString: case varUString: return s.VString();
    default: RaiseCastError(t, to);
  }
}

}  // namespace

namespace variant_detail {

bool TextToDouble(const QString& s, double& out) { return TryStrToFloat(s.trimmed(), out); }

// Tries the two words, then an integer, then a float, where any nonzero number is true: "-1" and
// "0.4" give true, "0" gives false. `out` is left alone by this function's own assignments when
// nothing matches.
bool TextToBool(const QString& s, bool& out) {
  const QString t = s.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    out = true;
    return true;
  }
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    out = false;
    return true;
  }
  qint64 i = 0;
  if (TryStrToInt64(t, i)) {
    out = i != 0;
    return true;
  }
  double d = 0;
  if (TryStrToFloat(t, d)) {
    out = d != 0;
    return true;
  }
  return false;
}

// The 128-bit result holds every qint64 and quint64, so callers must range-check it with Checked
// before narrowing. `to` is used only in errors.
__int128 IntegerOf(const Variant& s, quint16 to) {
  const quint16 t = s.VType();
  switch (t) {
    case varEmpty: return 0;
    case varSmallint: return s.VSmallint();
    case varInteger: return s.VInteger();
    case varError: return s.VError();
    // True is -1, not 1, and so fails the range check of every unsigned target.
    case varBoolean: return s.VBoolean() ? -1 : 0;
    case varShortInt: return s.VShortInt();
    case varByte: return s.VByte();
    case varWord: return s.VWord();
    case varLongWord: return s.VLongWord();
    case varInt64: return s.VInt64();
    case varUInt64: return s.VUInt64();
    case varSingle: return RoundToInt128(double(s.VSingle()), t, to);
    case varDouble: case varDate: return RoundToInt128(s.VDouble(), t, to);
    case varCurrency: return RoundCurrency(s.VCurrency().Units);
    case varOleStr: case varString: case varUString: {
      const QString text = s.VString().trimmed();
      qint64 i = 0;
      if (TryStrToInt64(text, i)) return i;
      // Digits that the signed parse refused may still fit quint64: "9223372036854775808" is one
      // above the qint64 maximum and is read here without losing precision.
      if (AllDigits(text)) {
        bool ok = false;
        const quint64 u = text.toULongLong(&ok);
        if (ok) return u;
        // Digits too large for quint64 raise overflow at once instead of falling through to the
        // float parser.
        RaiseOverflow(t, to);
      }
      double d = 0;
      // Text with a fraction or exponent is rounded as a float would be, so "2.5" gives 2.
      if (TextToDouble(text, d)) return RoundToInt128(d, t, to);
      RaiseCastError(t, to);
    }
    default: RaiseCastError(t, to);
  }
}

double DoubleOf(const Variant& s, quint16 to) {
  const quint16 t = s.VType();
  switch (t) {
    case varEmpty: return 0.0;
    case varSingle: return s.VSingle();
    case varDouble: case varDate: return s.VDouble();
    case varCurrency: return s.VCurrency().ToDouble();
    case varBoolean: return s.VBoolean() ? -1.0 : 0.0;
    // 64-bit integers beyond 2^53 may lose their lowest digits in a double.
    case varUInt64: return double(s.VUInt64());
    case varInt64: return double(s.VInt64());
    case varOleStr: case varString: case varUString: {
      double d = 0;
      if (TextToDouble(s.VString(), d)) return d;
      RaiseCastError(t, to);
    }
    default:
      // The remaining integer codes share IntegerOf, which also keeps their sign handling in one
      // place.
      if (IsIntegerCode(t) || t == varError) return double(IntegerOf(s, to));
      RaiseCastError(t, to);
  }
}

}  // namespace variant_detail

Currency Currency::FromDouble(double value) {
  // Scales to ten-thousandths and rounds to a whole unit: 1.23456 becomes 12345.6 and is stored as
  // 12346.
  return Currency(RoundToInt64(value * 10000.0, varDouble, varCurrency));
}

// Converts the resolved value, so a reference yields a value of its target. Requests for a
// by-reference type are refused before the array and scalar paths split.
Variant VarAsType(const Variant& v, quint16 code) {
  Variant tmp;
  const Variant& s = Resolve(v, tmp);
  const quint16 from = s.VType();
  if (code & varByRef) RaiseBadVarType();
  if (code & varArray) {
    const quint16 elem = code & varTypeMask;
    // Beyond the array flag and the element type no other bits are allowed, and the element type
    // must be one an array can store.
    if ((code & ~(varArray | varTypeMask)) != 0 || !IsElementCode(elem)) RaiseBadVarType();
    // A scalar is never wrapped into an array; only an array converts to an array type.
    if (!(from & varArray)) RaiseCastError(from, code);
    if (from == code) return s;
    // The smart pointer keeps the converted array alive until the returned Variant has been built
    // around it.
    const TIntfPtr<SafeArray> converted = VariantAccess::Array(s)->ConvertedTo(elem);
    return VariantAccess::Managed(code, converted.Get());
  }
  // An equal type skips conversion. This is also what lets types without a text or number form
  // pass through unchanged.
  if (from == code) return s;
  using L = std::numeric_limits<qint64>;
  switch (code) {
    // Empty and Null discard the source value, whatever its type, so these two conversions cannot
    // fail.
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    // Rounding comes before the range check: 32767.4 becomes 32767 and fits, while 32767.5 becomes
    // 32768 and raises.
    case varSmallint: return Variant(qint16(Checked(IntegerOf(s, code), -32768, 32767, from, code)));
    case varInteger:
      return Variant(qint32(Checked(IntegerOf(s, code), std::numeric_limits<qint32>::min(),
                                    std::numeric_limits<qint32>::max(), from, code)));
    case varError:
      return Variant::FromError(qint32(Checked(IntegerOf(s, code), std::numeric_limits<qint32>::min(),
                                               std::numeric_limits<qint32>::max(), from, code)));
    case varShortInt: return Variant(qint8(Checked(IntegerOf(s, code), -128, 127, from, code)));
    case varByte: return Variant(quint8(Checked(IntegerOf(s, code), 0, 255, from, code)));
    case varWord: return Variant(quint16(Checked(IntegerOf(s, code), 0, 65535, from, code)));
    case varLongWord: return Variant(quint32(Checked(IntegerOf(s, code), 0, 0xFFFFFFFFll, from, code)));
    case varInt64: return Variant(qint64(Checked(IntegerOf(s, code), L::min(), L::max(), from, code)));
    case varUInt64:
      return Variant(quint64(Checked(IntegerOf(s, code), 0, std::numeric_limits<quint64>::max(), from, code)));
    case varSingle: {
      const double d = DoubleOf(s, code);
      // Only finite values are tested, so infinity and NaN carry over to the float. A finite value
      // above FLT_MAX must be stopped before the cast, whose result would be undefined.
      if (std::isfinite(d) && std::fabs(d) > double(FLT_MAX)) RaiseOverflow(from, code);
      return Variant(float(d));
    }
    case varDouble: return Variant(DoubleOf(s, code));
    case varCurrency: return Variant(Currency(CurrencyUnitsOf(s)));
    case varDate: return Variant::FromDate(DateValueOf(s));
    case varBoolean: return Variant(BoolOf(s));
    // Converting between string codes also comes through here: TextOf returns the text as is and
    // FromString tags it with the new code.
    case varOleStr: case varString: case varUString: return Variant::FromString(TextOf(s, code), code);
    case varDispatch: case varUnknown:
      // The two interface codes convert into each other by retagging the same pointer, with no
      // query for another interface here.
      if (from == varDispatch || from == varUnknown)
        return code == varDispatch ? Variant::FromDispatch(s.VInterface()) : Variant::FromUnknown(s.VInterface());
      // Empty becomes a null interface; every other non-interface source raises.
      if (from == varEmpty) return code == varDispatch ? Variant::FromDispatch(nullptr) : Variant::FromUnknown(nullptr);
      RaiseCastError(from, code);
    // Any value already is a Variant, so it is returned with its own type code.
    case varVariant: return s;
    default: RaiseBadVarType();
  }
}

QString VarToStr(const Variant& v) {
  Variant tmp;
  const Variant& s = Resolve(v, tmp);
  if (IsStringCode(s.VType())) return s.VString();
  // Null reads as an empty string here, whereas VarAsType to a string type raises for it.
  if (s.VType() == varNull) return QString();
  return TextOf(s, varUString);
}

qint32 VarToInt(const Variant& v) {
  // A plain integer returns at once, without resolving a reference or going through the 128-bit
  // check.
  if (v.VType() == varInteger) return v.VInteger();
  Variant tmp;
  const Variant& s = Resolve(v, tmp);
  return qint32(Checked(IntegerOf(s, varInteger), std::numeric_limits<qint32>::min(),
                        std::numeric_limits<qint32>::max(), s.VType(), varInteger));
}

qint64 VarToInt64(const Variant& v) {
  Variant tmp;
  const Variant& s = Resolve(v, tmp);
  // The check matters because IntegerOf also returns values above the qint64 range, such as a
  // varUInt64 of 2^63, which raises here.
  return qint64(Checked(IntegerOf(s, varInt64), std::numeric_limits<qint64>::min(),
                        std::numeric_limits<qint64>::max(), s.VType(), varInt64));
}

quint64 VarToUInt64(const Variant& v) {
  Variant tmp;
  const Variant& s = Resolve(v, tmp);
  // Negative values raise instead of wrapping round, and True does too because it counts as -1.
  return quint64(Checked(IntegerOf(s, varUInt64), 0, std::numeric_limits<quint64>::max(), s.VType(), varUInt64));
}

double VarToDouble(const Variant& v) {
  if (v.VType() == varDouble) return v.VDouble();
  Variant tmp;
  // `tmp` must outlive the DoubleOf call, since Resolve may return a reference to it.
  return DoubleOf(Resolve(v, tmp), varDouble);
}

bool VarToBool(const Variant& v) {
  Variant tmp;
  // Follows the rules of BoolOf: Empty is false, and text must be a truth word or a number.
  return BoolOf(Resolve(v, tmp));
}

Currency VarToCurrency(const Variant& v) {
  Variant tmp;
  // Gives the same amount as VarAsType with varCurrency, without building a Variant in between.
  return Currency(CurrencyUnitsOf(Resolve(v, tmp)));
}

double VarToDateTime(const Variant& v) {
  Variant tmp;
  // Numeric text that is not a date is taken as the date value itself, as DateValueOf does for
  // numbers.
  return DateValueOf(Resolve(v, tmp));
}
