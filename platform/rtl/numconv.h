// Numbers to text and back: integers (decimal and hexadecimal), floats, currency.
//
// Integers read decimal or hexadecimal ("$1F", "x1F", "0x1F") after optional leading spaces
// and an optional sign; anything after the digits (trailing blanks too) fails. Hexadecimal
// text is a two's-complement bit pattern of the target width ("$FFFFFFFF" is -1 as int).
// Floats use the decimal separator of the settings (the process-wide ones by default).
// Currency values travel as `units` (the value times 10000).
#pragma once

#include "platform/rtl/formatsettings.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <type_traits>

// A float as decimal digits: value = 0.d1d2d3... * 10^Exponent. `Digits` holds ASCII digits
// without trailing zeros; empty means zero. NaN and infinities set the flags and no digits.
struct TFloatDecimal {
  bool Negative = false;
  bool IsNan = false;
  bool IsInf = false;
  int Exponent = 0;
  QByteArray Digits;
  bool IsZero() const { return !IsNan && !IsInf && Digits.isEmpty(); }
};
// The value correctly rounded to `precision` significant digits (1..17).
TFloatDecimal FloatToDecimal(double v, int precision);
// Rounds the digits half away from zero, keeping `decimals` digits after the decimal point
// (may be negative: -2 rounds to hundreds).
void RoundDecimalTo(TFloatDecimal& d, int decimals);
// Rounds the digits half away from zero to `count` significant digits.
void RoundDecimalToSignificant(TFloatDecimal& d, int count);
// The shortest general form with at most `precision` significant digits: fixed notation when
// -3 <= Exponent <= precision, else "d.dddE[-]x" with at least `minExpDigits` exponent digits.
// NaN gives "NAN", infinities "INF" / "-INF".
QString FloatDecimalToGeneral(const TFloatDecimal& d, int precision, int minExpDigits,
                              QChar decimalSeparator);

// 15 significant digits, shortest general form ("0.1", "1E20", "-1.5E-7", "NAN", "INF", "-INF").
QString FloatToStr(double v);
QString FloatToStr(double v, const TFormatSettings& settings);

bool TryStrToFloat(const QString& s, double& v);
bool TryStrToFloat(const QString& s, double& v, const TFormatSettings& settings);
// EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& s);
double StrToFloat(const QString& s, const TFormatSettings& settings);
double StrToFloatDef(const QString& s, double def);

// Currency units (value * 10000) to text: up to four decimals, no trailing zeros.
QString CurrToStr(qint64 units);
QString CurrToStr(qint64 units, const TFormatSettings& settings);
// Reads a currency value; rounds to four decimals (half to even); false when out of range.
bool TryStrToCurr(const QString& s, qint64& units);
bool TryStrToCurr(const QString& s, qint64& units, const TFormatSettings& settings);
// EConvertError "'%s' is not a valid floating point value".
qint64 StrToCurr(const QString& s);

bool TryStrToInt(const QString& s, int& v);
bool TryStrToInt64(const QString& s, qint64& v);
// EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int def);
qint64 StrToInt64(const QString& s);
qint64 StrToInt64Def(const QString& s, qint64 def);

QString IntToStr(qint64 v);
// Upper-case hexadecimal, padded with zeros to at least `digits` digits.
QString IntToHex(quint64 v, int digits);
// Signed values of 32 bits or less give their 32-bit two's-complement pattern (-1 is FFFFFFFF).
template <class T>
  requires(std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= 4)
QString IntToHex(T v, int digits) {
  return IntToHex(quint64(quint32(qint32(v))), digits);
}

// The nearest integral value, halves to even, independent of the processor's rounding mode
// (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). NaN and infinities come back unchanged.
double RoundHalfEvenValue(double v) noexcept;
// Banker's rounding (half to even), independent of the processor's rounding mode.
// EInvalidOp "Invalid floating point operation" for NaN, infinities and values outside
// the signed 64-bit range.
qint64 RoundHalfEven(double v);
// Truncation toward zero with the same checks.
qint64 TruncToInt64(double v);
