// Format and FormatFloat: the classic run-time library's text formatting.
//
// Format specifiers: "%" [index ":"] ["-"] [width] ["." prec] type, with type one of
// d u x s f e g n m p (case-insensitive); width, precision and index may be "*" (taken from
// the argument list). "%%" writes "%". A malformed directive or an argument of the wrong kind
// (a variant entry included: callers convert variants first) raises EConvertError
// "Format '%s' invalid or incompatible with argument", a directive with no argument left
// "No argument for format '%s'" (the placeholder receives the whole format string).
// Floats: %e defaults to 15 digits ("1.23450000000000E+003"), %f and %n to 2 decimals, %g to
// 15 significant digits, %m to CurrencyDecimals; %d/%u/%x pad with zeros to the precision;
// %s cuts at the precision; %p writes 16 hex digits. Widths above 1000000 are rejected.
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/varrec.h"

#include <QList>
#include <QString>
#include <initializer_list>

QString Format(const QString& fmt, std::initializer_list<TVarRec> args);
QString Format(const QString& fmt, const QList<TVarRec>& args);
QString Format(const QString& fmt, const QList<TVarRec>& args, const TFormatSettings& settings);

// "#,##0.00;(#,##0.00);zero" style: up to three sections (positive; negative; zero).
// Codes: 0 # . , E+ E- e+ e- "text" 'text'; other characters are copied. The value is taken
// with 15 significant digits, then rounded half away from zero to the picture's decimals.
// A negative value without its own section gets a leading "-"; a value that rounds to zero
// uses the zero section when there is one and never shows a sign. An empty picture gives
// FloatToStr; integral parts above 18 digits fall back to FloatToStr as well.
QString FormatFloat(const QString& fmt, double v);
QString FormatFloat(const QString& fmt, double v, const TFormatSettings& settings);
// Currency units with FormatFloat's codes.
QString FormatCurr(const QString& fmt, qint64 units);
QString FormatCurr(const QString& fmt, qint64 units, const TFormatSettings& settings);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// FloatToStrF(value, format, precision, digits) as the classic library defines it.
QString FloatToStrF(double v, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double v, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings);
