// The script conversions: how the engine reads numbers, characters, texts and sets out of
// script values.
//
// They differ from the standard Variant conversions (platform/rtl/variant.h) in a few rules
// scripts rely on: True is 1, not -1; floats round in the current rounding mode (halves to
// even unless a script changed the mode); text is read as a number up to the first character
// that does not fit (`ScriptStrToFloat`), so "12abc" is 12 and "abc" is 0; Null and
// interfaces read as 0. Every conversion reads through by-reference values. Errors of the
// standard conversion they fall back on (an array where a number is needed, an overflow of
// the 32-bit target) reach the caller unchanged.
#pragma once

#include "engine/values/ordinal_types.h"
#include "platform/rtl/variant.h"

#include <QChar>
#include <QString>

// The text read as a decimal number: the first "," becomes "."; leading blanks are skipped,
// then an optional sign, digits, an optional "." with digits and an optional exponent; reading
// stops at the first character that does not fit. 0 when nothing was read. Locale-independent.
double ScriptStrToFloat(const QString& text);

// Rounds in the current (script-settable) rounding mode. EInvalidOp for NaN, infinities and
// values outside the 64-bit range.
qint64 ScriptRound(double value);

qint32 VarToInt32(const Variant& value);
qint64 VarToInt64Value(const Variant& value);
quint64 VarToUInt64Value(const Variant& value);
double VarToFloatValue(const Variant& value);
// An 8-bit character: the low 8 bits of the number, or of the first code unit of a text.
quint8 VarToCharValue(const Variant& value);
// A UTF-16 character: the low 16 bits of the number, or the first code unit of a text.
QChar VarToWideCharValue(const Variant& value);
// `VarToInt32` of the value is not 0 (so the text "True" is False: text reads as a number).
bool VarToBooleanValue(const Variant& value);

// The standard conversion to a 64-bit integer, without the script rules.
qint64 VarAsInt64(const Variant& value);
// Text of a value: references followed, Null gives '', else the standard conversion.
QString VarToScriptStr(const Variant& value);
// The value (read through references) has a string code (8, 256, 258).
bool VarIsString(const Variant& value);
// The value has an integer or Boolean code.
bool VarIsOrdinalValue(const Variant& value);

// Length of dimension 1 of an array, else the length of the text in UTF-16 code units.
qint64 VarLength(const Variant& value);
// Bounds of dimension 1 of an array (the standard bound functions and their errors).
qint32 VarHighBound(const Variant& value);
qint32 VarLowBound(const Variant& value);

// The `VarToInt32` rules, except that text names a member of `enumType` (ASCII letters
// compared ignoring case, optionally qualified by the type's name and "."): its ordinal, -1
// when no member has that name, for the empty text and for names of 256 or more characters.
// Without a type, text follows the `VarToInt32` rules.
int VarToEnumValue(const Variant& value, const TwsEnumTypeInfo* enumType);
// A set as bit mask: a one-dimensional array ORs 1 shl (ordinal and 31) for each element
// (ordinals by `VarToEnumValue` with the set's member type when `setType` is given, else by
// `VarToInt32`); any other value is itself the mask, read by the `VarToEnumValue` rules. A text
// outside an array names one member of the member type (its bit), and a name the type lacks
// raises EConvertError; without a member type it reads as a number.
qint32 VarArrayToSet(const Variant& value, const TwsSetTypeInfo* setType);

// Text for messages and stack dumps: "Empty", "Null", the display name of the code followed by
// the text ("Integer:3", "UnicodeString:abc"), the bare text for codes without display name;
// "(unknown)" when no text can be produced (an array, for instance).
QString VarToTypedText(const Variant& value);

// Sets of 1, 2 or 4 bytes (any size other than 1 and 2 counts as 4).
void IntegerToSet(void* target, quint32 value, int size);
quint32 SetToInteger(const void* source, int size);
inline quint32 SetToInteger32(quint32 set) { return set; }

// Expanded source positions: (column shl 20) + row, both 1-based. These give the 0-based row
// and column.
inline qint32 DebugInfoRow(qint32 info) { return (info & 0xFFFFF) - 1; }
inline qint32 DebugInfoCol(qint32 info) { return qint32(quint32(info) >> 20) - 1; }
