// The JSON writers.
//
//   Escaped  compact, no white space; strings use the short escapes \" \\ \b \t \n \f \r,
//            every other char < 0x20 and every char > 0x7F is written as \uXXXX (upper-case
//            hex of the UTF-16 unit), so the text is pure ASCII. "/" is not escaped.
//   Raw      as Escaped, but chars > 0x7F are kept as they are.
//   Pretty   as Raw, with one member or element per line ("\n"), 2 spaces of indentation
//            per level, ": " after a member name; empty containers stay "{}" and "[]".
//
// In Raw and Pretty a lone surrogate (a UTF-16 unit that is not half of a pair) is written
// as \uXXXX: it has no UTF-8 form, and the escape keeps the text valid and readable back to
// the same string. Integers are written without a decimal point, floats as FormatJsonFloat
// (15 significant digits); NaN and the infinities are written as null.
#pragma once

#include "platform/json/json_value.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

QString WriteJson(const JsonValue& value, JsonStyle style = JsonStyle::Escaped);
// The same text in UTF-8, without a byte-order mark.
QByteArray WriteJsonUtf8(const JsonValue& value, JsonStyle style = JsonStyle::Escaped);

// Appends text as a quoted JSON string; escapeNonAscii selects the Escaped rules.
void AppendJsonString(QString& out, QStringView text, bool escapeNonAscii);
