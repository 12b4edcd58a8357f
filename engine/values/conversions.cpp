/*
 * Applies the script rules when a value is read as a number, character, text, enum member or set.
 * The number conversions follow references with ReadTarget, sort the type code into a Group, and
 * then use either the script rule for that group or the standard conversion. Float and text values
 * pass through ScriptRound on their way to an integer. Character, Boolean and enum conversions
 * build on VarToInt32, and sets build on the enum conversion. Nothing is stored between calls, but
 * results depend on the current rounding mode.
 */
#include "engine/values/conversions.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"

#include "engine/values/names.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fpenv.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>
#include <cstring>


namespace {

// The value a conversion reads: the end of a by-reference chain (typed references read
// into `tmp`).
const Variant& ReadTarget(const Variant& v, Variant& tmp) {
  // The result may refer to `v`, to the variant it points at, or to `tmp`, so the caller must keep
  // both arguments alive while using it.
  if (!v.IsByRef()) return v;
  const Variant& t = VarRefTarget(v);
  // A target that is still by-reference here is a typed reference, which has no variant to return
  // and must be copied out.
  if (!t.IsByRef()) return t;
  tmp = VarDeref(t);
  return tmp;
}

bool IsStringCode(quint16 code) { return code == varOleStr || code == varString || code == varUString; }

enum class Group { StdInteger, Float, Text, Zero, Boolean, Other };

// Sorts codes by the rule they need, not by their storage: currency and dates round like floats,
// and an error code counts as an integer. Codes that are not listed, such as arrays, become Other,
// and each caller decides what that means.
Group GroupOf(quint16 code) {
  switch (code) {
    case varSmallint:
    case varInteger:
    case varError:
    case varByte:
    case varWord:
    case varLongWord:
      return Group::StdInteger;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
      return Group::Float;
    case varOleStr:
    case varString:
    case varUString:
      return Group::Text;
    case varDispatch:
    case varUnknown:
    case varNull:
      return Group::Zero;
    case varBoolean:
      return Group::Boolean;
    default:
      return Group::Other;
  }
}

double FloatOf(const Variant& v) { return VarToDouble(v); }

// Rounded 64-bit value of a float-group or text value.
qint64 RoundedOf(const Variant& v, Group g) {
  // Text must not reach the standard conversion, which lacks the prefix rule: "2.5xyz" is read as
  // 2.5 and rounds to 2 under half-to-even.
  return ScriptRound(g == Group::Text ? ScriptStrToFloat(v.VString()) : FloatOf(v));
}

}  // namespace

double ScriptStrToFloat(const QString& text) {
  QString s = text;
  const qsizetype comma = s.indexOf(u',');
  // Only the first comma is replaced, so "1,234.5" becomes "1.234.5" and reads as 1.234.
  if (comma >= 0) s[comma] = u'.';
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && s[i].unicode() <= 32) ++i;
  QByteArray num;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) num += char(s[i++].unicode());
  bool digits = false;
  while (i < n && s[i] >= u'0' && s[i] <= u'9') {
    num += char(s[i++].unicode());
    digits = true;
  }
  if (i < n && s[i] == u'.') {
    qsizetype j = i + 1;
    QByteArray frac(".");
    while (j < n && s[j] >= u'0' && s[j] <= u'9') frac += char(s[j++].unicode());
    // A point counts if digits stand on either side of it: ".5" and "5." are accepted, a lone "."
    // is not.
    if (frac.size() > 1 || digits) {
      num += frac;
      digits = digits || frac.size() > 1;
      i = j;
    }
  }
  if (!digits) return 0.0;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    // The exponent is collected apart and added only once it has a digit, so "12e" and "12e+"
    // still read as 12.
    qsizetype j = i + 1;
    QByteArray exp("e");
    if (j < n && (s[j] == u'+' || s[j] == u'-')) exp += char(s[j++].unicode());
    bool expDigits = false;
    while (j < n && s[j] >= u'0' && s[j] <= u'9') {
      exp += char(s[j++].unicode());
      expDigits = true;
    }
    if (expDigits) num += exp;
  }
  bool ok = false;
  const double v = num.toDouble(&ok);
  if (ok) return v;
  // Out of range: toDouble refuses infinities; keep the sign of the overflow.
  return std::strtod(num.constData(), nullptr);
}

qint64 ScriptRound(double value) {
  // The upper limit is 2^63, which a double holds exactly but qint64 does not, hence `>=`; -2^63
  // itself is allowed. Rounding cannot push an accepted value over the limit, because doubles that
  // large have no fraction.
  if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
    throw EInvalidOp(QLatin1String(wsmsg::SInvalidFloatOp));
  return qint64(FpRoundByMode(value));
}

namespace {
// The script rules shared by the integer conversions: standard integers and anything
// unlisted take the standard conversion, floats and text are rounded (and cut to the
// target's width), Null/Empty/objects give 0 and True gives 1.
template <typename T, T (*Standard)(const Variant&)>
T ScriptInteger(const Variant& value) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  const Group g = GroupOf(v.VType());
  switch (g) {
    case Group::StdInteger:
      return Standard(v);
    case Group::Float:
    case Group::Text:
      // Going through quint64 keeps the low bits instead of raising an error: 4294967298.0 gives 2
      // as a qint32, and -1.0 gives the largest quint64. Values beyond the signed 64-bit range
      // have already raised EInvalidOp in ScriptRound.
      return T(quint64(RoundedOf(v, g)));
    case Group::Zero:
      return 0;
    case Group::Boolean:
      return v.VBoolean() ? 1 : 0;
    case Group::Other:
      break;
  }
  // 64-bit integers and arrays arrive here, so range and type errors come from the standard
  // conversion.
  return Standard(v);
}

qint32 StandardInt32(const Variant& v) { return VarToInt(v); }
}  // namespace

qint64 VarToInt64Value(const Variant& value) { return ScriptInteger<qint64, VarToInt64>(value); }

qint32 VarToInt32(const Variant& value) { return ScriptInteger<qint32, StandardInt32>(value); }

quint64 VarToUInt64Value(const Variant& value) { return ScriptInteger<quint64, VarToUInt64>(value); }

double VarToFloatValue(const Variant& value) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  switch (GroupOf(v.VType())) {
    case Group::Text:
      return ScriptStrToFloat(v.VString());
    case Group::Zero:
      return 0.0;
    case Group::Boolean:
      return v.VBoolean() ? 1.0 : 0.0;
    default:
      return VarToDouble(v);
  }
}

quint8 VarToCharValue(const Variant& value) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  switch (GroupOf(v.VType())) {
    case Group::StdInteger:
    case Group::Float:
      // The number is rounded first and then masked: 321 gives 65, and -1 gives 255.
      return quint8(quint32(VarToInt32(v)) & 0xFFu);
    case Group::Text:
      return v.VString().isEmpty() ? 0 : quint8(v.VString()[0].unicode() & 0xFFu);
    case Group::Boolean:
      return v.VBoolean() ? 1 : 0;
    default:
      return 0;
  }
}

QChar VarToWideCharValue(const Variant& value) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  switch (GroupOf(v.VType())) {
    case Group::StdInteger:
    case Group::Float:
      // Same steps as the 8-bit version with a wider mask: 65601 gives 65.
      return QChar(char16_t(quint32(VarToInt32(v)) & 0xFFFFu));
    case Group::Text:
      return v.VString().isEmpty() ? QChar(u'\0') : v.VString()[0];
    case Group::Boolean:
      return QChar(char16_t(v.VBoolean() ? 1 : 0));
    default:
      return QChar(u'\0');
  }
}

// Fractions are rounded before the test, so under half-to-even 0.5 is False and 0.6 is True.
bool VarToBooleanValue(const Variant& value) { return VarToInt32(value) != 0; }

qint64 VarAsInt64(const Variant& value) {
  Variant tmp;
  return VarToInt64(ReadTarget(value, tmp));
}

QString VarToScriptStr(const Variant& value) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  // The test is made after references are followed, so a reference to Null also gives the empty
  // text.
  if (v.VType() == varNull) return QString();
  return VarToStr(v);
}

bool VarIsString(const Variant& value) {
  Variant tmp;
  return IsStringCode(ReadTarget(value, tmp).VType());
}

bool VarIsOrdinalValue(const Variant& value) { return VarIsOrdinal(value); }

qint64 VarLength(const Variant& value) {
  // Widening before the subtraction keeps extreme bounds from overflowing; bounds 1 to 3 give 3 -
  // 1 + 1 = 3.
  if (VarIsArray(value)) return qint64(VarArrayHighBound(value, 1)) - VarArrayLowBound(value, 1) + 1;
  return VarToScriptStr(value).size();
}

qint32 VarHighBound(const Variant& value) { return VarArrayHighBound(value, 1); }

qint32 VarLowBound(const Variant& value) { return VarArrayLowBound(value, 1); }

int VarToEnumValue(const Variant& value, const TwsEnumTypeInfo* enumType) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  if (!enumType || !IsStringCode(v.VType())) return VarToInt32(v);
  QString name = v.VString();
  // The limit applies to the whole text, including a type qualifier that is removed later.
  if (name.isEmpty() || name.size() >= 256) return -1;
  const QString typeName = enumType->TypeName();
  // For type "TColor", "TColor.clRed" has a point at index 6 and is cut to "clRed". The size test
  // requires at least one character after the point, so "TColor." stays whole.
  if (!typeName.isEmpty() && name.size() > typeName.size() + 1 && name[typeName.size()] == u'.' &&
      wsSameName(name.left(typeName.size()), typeName))
    name = name.mid(typeName.size() + 1);
  // The names are searched in ordinal order, so the first match wins and the cost grows with the
  // size of the enum.
  for (int i = enumType->MinValue(); i <= enumType->MaxValue(); ++i)
    if (wsSameName(enumType->NameOf(i), name)) return i;
  return -1;
}

qint32 VarArrayToSet(const Variant& value, const TwsSetTypeInfo* setType) {
  Variant tmp;
  const Variant& v = ReadTarget(value, tmp);
  const TwsEnumTypeInfo* members = setType ? setType->ElementType() : nullptr;
  // Arrays with more than one dimension skip this branch and are handled as plain values below.
  if (VarIsArray(v) && VarArrayDimCount(v) == 1) {
    quint32 mask = 0;
    const qint32 lo = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1);
    for (qint32 i = lo; i <= hi; ++i) {
      const Variant e = VarArrayGet(v, {i});
      const int ordinal = setType ? VarToEnumValue(e, members) : VarToInt32(e);
      // Masking with 31 keeps the shift within the 32-bit word. Elements 1 and 3 give 2 + 8 = 10,
      // and a repeated element changes nothing.
      mask |= 1u << (quint32(ordinal) & 31u);
    }
    return qint32(mask);
  }
  if (members && IsStringCode(v.VType())) {
    const int ordinal = VarToEnumValue(v, members);
    // A lone name must be a member, since -1 would otherwise turn into bit 31.
    if (ordinal < 0)
      throw EConvertError(FormatMessage(wsmsg::SNotASetMember, {v.VString()}));
    return qint32(1u << (quint32(ordinal) & 31u));
  }
  // With no enum type passed, the value itself is the mask: the number 10 means members 1 and 3.
  return VarToEnumValue(v, nullptr);
}

QString VarToTypedText(const Variant& value) {
  const char* name = nullptr;
  // The prefix comes from the value's own code, while the text below is read through references.
  switch (value.VType()) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: name = "Smallint:"; break;
    case varInteger: name = "Integer:"; break;
    case varSingle: name = "Single:"; break;
    case varDouble: name = "Double:"; break;
    case varCurrency: name = "Currency:"; break;
    case varDate: name = "Date:"; break;
    case varOleStr: name = "OleStr:"; break;
    case varDispatch: name = "Dispatch:"; break;
    case varError: name = "Error:"; break;
    case varBoolean: name = "Boolean:"; break;
    case varVariant: name = "Variant:"; break;
    case varUnknown: name = "Unknown:"; break;
    case varByte: name = "Byte:"; break;
    case varWord: name = "Word:"; break;
    case varLongWord: name = "Longword:"; break;
    case varString: name = "String:"; break;
    case varUString: name = "UnicodeString:"; break;
    case varArray: name = "Array:"; break;
    case varByRef: name = "ByRef:"; break;
    default: break;
  }
  // Every exception is swallowed here, so describing a value cannot itself fail on a conversion
  // error.
  try {
    const QString text = VarToScriptStr(value);
    return name ? QLatin1String(name) + text : text;
  } catch (...) {
    return QLatin1String(wsmsg::SUnknownTypedText);
  }
}

// Copies bytes so that `target` needs no alignment, but it must have room for the size, and for 4
// bytes with any size other than 1 or 2. Higher bits are dropped: 0x1234 stored in one byte leaves
// 0x34.
void IntegerToSet(void* target, quint32 value, int size) {
  if (size == 1) {
    const quint8 b = quint8(value);
    std::memcpy(target, &b, 1);
  } else if (size == 2) {
    const quint16 w = quint16(value);
    std::memcpy(target, &w, 2);
  } else {
    std::memcpy(target, &value, 4);
  }
}

// The unsigned temporaries make the unused upper bits zero: a single byte 0x80 gives 128.
quint32 SetToInteger(const void* source, int size) {
  if (size == 1) {
    quint8 b;
    std::memcpy(&b, source, 1);
    return b;
  }
  if (size == 2) {
    quint16 w;
    std::memcpy(&w, source, 2);
    return w;
  }
  quint32 d;
  std::memcpy(&d, source, 4);
  return d;
}
