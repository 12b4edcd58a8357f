/*
 * Converts between the stored form of a column's value and the types callers ask for. The field
 * keeps only its description; RawValue and SetRawValue carry values from and to the dataset.
 * Conversions pick their path by StorageOf(FDataType), refuse unsupported pairs through
 * AccessError, and treat Null and Empty alike as null. Writers end in SetRawValue, often by way of
 * one another: SetValue picks a setter by variant type, and SetAsString parses and hands numbers,
 * Booleans and dates on. Setup has to run first, since without a dataset reads give null and
 * writes are dropped.
 */
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"

#include <cmath>
#include <limits>

namespace {

struct IntRange {
  qint64 Min, Max;
};

// The values each integer type accepts. Types without a case of their own, such as ftLargeint, get
// the whole 64-bit range, so CheckRange can never refuse a value for them.
IntRange RangeOf(TFieldType t) {
  switch (t) {
    case ftSmallint: return {-32768, 32767};
    case ftInteger:
    case ftAutoInc: return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    case ftWord: return {0, 65535};
    case ftShortint: return {-128, 127};
    case ftByte: return {0, 255};
    case ftLongWord: return {0, 4294967295LL};
    default: return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
  }
}

// A double rounded half to even as a 64-bit integer; false when it does not fit.
bool RoundToInt64(double v, qint64& out) {
  if (!std::isfinite(v)) return false;
  double r = RoundHalfEvenValue(v);
  // The bounds are not symmetric: -2^63 is a valid qint64, while 2^63 is one too many. 2^63-1 has
  // no exact double, hence >= against 2^63. Without this test the cast would be undefined for
  // values outside the range.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) return false;
  out = qint64(r);
  return true;
}

}  // namespace

QString BytesToText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// Encodes the whole text one way or the other: "é" alone gives the single byte E9, but "é€" gives
// five bytes of UTF-8, because one character above 255 switches all of them.
QByteArray TextToBytes(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0xFF) return text.toUtf8();
  return text.toLatin1();
}

// Builds the canonical text in r and writes out only on success. "-007.50" first becomes "-007",
// then "-007.5" once the trailing zero is cut, and ends as "-7.5"; ".5" gives "0.5". An exponent
// or an inner space stops the scan early and makes it return false.
bool NormalizeBcd(const QString& text, QString& out, QChar decimalSeparator) {
  QString s = text.trimmed();
  QString r;
  int i = 0;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    if (s[i] == u'-') r += u'-';
    ++i;
  }
  int intDigits = 0, fracDigits = 0;
  while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) r += s[i++], ++intDigits;
  if (i < s.size() && (s[i] == decimalSeparator || s[i] == u'.')) {
    ++i;
    QString frac;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) frac += s[i++], ++fracDigits;
    while (frac.endsWith(u'0')) frac.chop(1);
    if (intDigits == 0) r += u'0';
    if (!frac.isEmpty()) r += u'.' + frac;
  }
  if (i != s.size() || intDigits + fracDigits == 0) return false;
  // Leading zeros of the integral part go, one digit stays.
  int start = r.startsWith(u'-') ? 1 : 0;
  while (r.size() > start + 1 && r[start] == u'0' && r[start + 1].isDigit()) r.remove(start, 1);
  // Zero has one spelling: "-0.00" has lost its fraction by now and would otherwise be kept as
  // "-0".
  if (r == QLatin1String("-0")) r = QStringLiteral("0");
  out = r;
  return true;
}

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}
TField::~TField() { BeginDestruction(); }

void TField::Setup(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size, bool required) {
  FDataSet = dataSet;
  FIndex = index;
  FFieldName = name;
  FDataType = type;
  FSize = size;
  FRequired = required;
}

void TField::AccessError(const QString& typeName) const {
  QString msg = QStringLiteral("Cannot access field '%1' as type %2").arg(FFieldName, typeName);
  if (FDataSet) FDataSet->Error(msg);
  throw EDatabaseError(msg);
}

void TField::ConvertError(const QString& text, const QString& what) const {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2 value for field '%3'").arg(text, what, FFieldName));
}

void TField::RangeError(double value, double min, double max) const {
  QString msg = QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                    .arg(FloatToStr(value), FFieldName, FloatToStr(min), FloatToStr(max));
  if (FDataSet) FDataSet->Error(msg);
  throw EDatabaseError(msg);
}

// Returns v unchanged when it fits, so setters can wrap it around the value they store. 300 for an
// ftByte field raises with the range 0 to 255. The message is built from integers rather than
// through RangeError, whose doubles cannot hold every 64-bit value.
qint64 TField::CheckRange(qint64 v) const {
  IntRange r = RangeOf(FDataType);
  if (v < r.Min || v > r.Max) {
    QString msg = QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                      .arg(v).arg(FFieldName).arg(r.Min).arg(r.Max);
    if (FDataSet) FDataSet->Error(msg);
    throw EDatabaseError(msg);
  }
  return v;
}

// Returns a reference, so the null for a field without a dataset has to be a static that outlives
// the call.
const Variant& TField::RawValue() const {
  static const Variant null = Variant::Null();
  if (!FDataSet) return null;
  return FDataSet->FieldData(this);
}

void TField::SetRawValue(const Variant& v) {
  if (FDataSet) FDataSet->SetFieldData(this, v);
}

bool TField::IsNull() const {
  const Variant& v = RawValue();
  return v.VType() == varNull || v.VType() == varEmpty;
}

void TField::Clear() { SetRawValue(Variant::Null()); }

Variant TField::Value() const {
  const Variant& v = RawValue();
  if (v.VType() == varNull || v.VType() == varEmpty) return Variant::Null();
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Integer: {
      IntRange r = RangeOf(FDataType);
      // Types whose whole range fits 32 bits come back as qint32. ftLongWord reaches 4294967295
      // and so stays 64-bit like ftLargeint.
      if (r.Max <= std::numeric_limits<qint32>::max()) return Variant(qint32(v.VInt64()));
      return Variant(v.VInt64());
    }
    case TFieldStorage::Bcd: {
      qint64 units = 0;
      TFormatSettings fs;
      fs.DecimalSeparator = u'.';
      const QString& text = v.VString();
      int dot = text.indexOf(u'.');
      // Currency counts ten-thousandths, so it is exact for up to four decimals: "12.3456" becomes
      // 123456 units. "1.23456" has five (7 - 1 - 1) and goes to a double, as does an amount
      // TryStrToCurr refuses.
      if ((dot < 0 || text.size() - dot - 1 <= 4) && TryStrToCurr(text, units, fs))
        return Variant(Currency::FromUnits(units));
      double d = 0;
      TryStrToFloat(text, d, fs);
      return Variant(d);
    }
    default:
      return v;
  }
}

// Chooses the setter by the kind of the incoming value; that setter then decides whether the field
// can take it. So True assigned to an integer field raises an access error instead of being stored
// as a number.
void TField::SetValue(const Variant& value) {
  const Variant& v = VarRefTarget(value);
  switch (v.VType() & varTypeMask) {
    case varEmpty:
    case varNull:
      Clear();
      return;
    case varOleStr:
    case varString:
    case varUString:
      SetAsString(VarToStr(v));
      return;
    case varBoolean:
      SetAsBoolean(v.VBoolean());
      return;
    case varDate:
      SetAsDateTime(v.VDate());
      return;
    case varSingle:
    case varDouble:
      SetAsFloat(VarToDouble(v));
      return;
    case varCurrency: {
      // Goes from the units straight to decimal text, since a detour through a double could change
      // digits of a large amount.
      if (StorageOf(FDataType) == TFieldStorage::Bcd) {
        TFormatSettings fs;
        fs.DecimalSeparator = u'.';
        SetRawValue(Variant(CurrToStr(v.VCurrency().Units, fs)));
        return;
      }
      SetAsFloat(v.VCurrency().ToDouble());
      return;
    }
    case varUInt64:
      // Above 2^63-1 a cast to qint64 would turn negative. As a double the value still reaches an
      // integer field's range test and is refused there.
      if (v.VUInt64() > quint64(std::numeric_limits<qint64>::max())) SetAsFloat(double(v.VUInt64()));
      else SetAsLargeInt(qint64(v.VUInt64()));
      return;
    default:
      if (VarIsOrdinal(v)) {
        SetAsLargeInt(VarToInt64(v));
        return;
      }
      AccessError(VarTypeAsText(v.VType()));
  }
}

QString TField::AsString() const { return TextOf(RawValue()); }

QString TField::TextOf(const Variant& v) const {
  if (v.VType() == varNull || v.VType() == varEmpty) return QString();
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Text:
    case TFieldStorage::Bcd:
    case TFieldStorage::Blob:
      return v.VString();
    case TFieldStorage::Integer:
      return QString::number(v.VInt64());
    case TFieldStorage::Float:
      return FloatToStr(v.VDouble());
    case TFieldStorage::Boolean:
      return v.VBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldStorage::DateTime:
      if (FDataType == ftDate) return DateToStr(v.VDate());
      if (FDataType == ftTime) return TimeToStr(v.VDate());
      return DateTimeToStr(v.VDate());
  }
  return QString();
}

// Text and blob fields are handled before the empty test, so "" is stored there as an empty value,
// while in the other fields it becomes null.
void TField::SetAsString(const QString& text) {
  TFieldStorage st = StorageOf(FDataType);
  if (st == TFieldStorage::Text) {
    SetRawValue(Variant(text));
    return;
  }
  if (st == TFieldStorage::Blob) {
    // The round trip through bytes leaves only characters up to 255: "€" is stored as the three
    // characters E2, 82 and AC. AsBytes can then take the Latin-1 path in TextToBytes.
    SetRawValue(Variant(BytesToText(TextToBytes(text))));
    return;
  }
  if (text.isEmpty()) {
    Clear();
    return;
  }
  switch (st) {
    case TFieldStorage::Integer: {
      qint64 v = 0;
      if (!TryStrToInt64(text.trimmed(), v)) ConvertError(text, QStringLiteral("integer"));
      SetAsLargeInt(v);
      return;
    }
    case TFieldStorage::Float: {
      double v = 0;
      if (!TryStrToFloat(text, v)) ConvertError(text, QStringLiteral("floating point"));
      SetAsFloat(v);
      return;
    }
    case TFieldStorage::Bcd: {
      QString norm;
      // Accepts the process-wide separator as well as '.'; with ',' set, "1,50" is stored as
      // "1.5".
      if (!NormalizeBcd(text, norm, FormatSettings().DecimalSeparator)) ConvertError(text, QStringLiteral("BCD"));
      SetRawValue(Variant(norm));
      return;
    }
    case TFieldStorage::Boolean: {
      // Only the first letter counts, in either case, so "yes" and "T" are true. Blank text leaves
      // a null character, which matches neither choice and raises.
      QChar c = text.trimmed().isEmpty() ? QChar() : text.trimmed()[0].toUpper();
      if (c == u'T' || c == u'Y') SetAsBoolean(true);
      else if (c == u'F' || c == u'N') SetAsBoolean(false);
      else ConvertError(text, QStringLiteral("boolean"));
      return;
    }
    case TFieldStorage::DateTime: {
      TDateTime d = 0;
      bool ok = FDataType == ftDate ? TryStrToDate(text, d)
                : FDataType == ftTime ? TryStrToTime(text, d)
                                      : TryStrToDateTime(text, d);
      if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
      SetAsDateTime(d);
      return;
    }
    default:
      break;
  }
}

// The type is tested before the value, so a Boolean, date or blob field raises even when it is
// null. Null in the other types reads as 0.
qint64 TField::AsLargeInt() const {
  TFieldStorage st = StorageOf(FDataType);
  if (st == TFieldStorage::Boolean || st == TFieldStorage::DateTime || st == TFieldStorage::Blob)
    AccessError(QStringLiteral("LargeInt"));
  const Variant& v = RawValue();
  if (v.VType() == varNull || v.VType() == varEmpty) return 0;
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Integer:
      return v.VInt64();
    case TFieldStorage::Float: {
      qint64 r = 0;
      if (!RoundToInt64(v.VDouble(), r))
        RangeError(v.VDouble(), -9223372036854775808.0, 9223372036854775807.0);
      return r;
    }
    case TFieldStorage::Bcd:
    case TFieldStorage::Text: {
      const QString& s = v.VString();
      qint64 r = 0;
      // Whole numbers are parsed as integers first to keep all their digits: 9007199254740993
      // would end in 992 as a double. Text with a fraction goes through a double and is rounded,
      // "12.5" to 12 and "13.5" to 14.
      if (TryStrToInt64(s.trimmed(), r)) return r;
      double d = 0;
      TFormatSettings fs = FormatSettings();
      // BCD text is kept with '.', whatever the process-wide separator is; plain text is read
      // under the current settings.
      if (StorageOf(FDataType) == TFieldStorage::Bcd) fs.DecimalSeparator = u'.';
      bool ok = TryStrToFloat(s, d, fs);
      if (!ok) ConvertError(s, QStringLiteral("integer"));
      if (!RoundToInt64(d, r)) RangeError(d, -9223372036854775808.0, 9223372036854775807.0);
      return r;
    }
    default:
      AccessError(QStringLiteral("LargeInt"));
  }
}

qint32 TField::AsInteger() const {
  // Repeats the test in AsLargeInt so that the message names Integer.
  if (StorageOf(FDataType) == TFieldStorage::Boolean || StorageOf(FDataType) == TFieldStorage::DateTime ||
      StorageOf(FDataType) == TFieldStorage::Blob)
    AccessError(QStringLiteral("Integer"));
  qint64 v = AsLargeInt();
  // An ftLongWord value of 3000000000 passes AsLargeInt but raises here rather than wrapping to a
  // negative number.
  if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
    RangeError(double(v), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
  return qint32(v);
}

void TField::SetAsLargeInt(qint64 v) {
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Integer:
      SetRawValue(Variant(CheckRange(v)));
      return;
    case TFieldStorage::Float:
      SetRawValue(Variant(double(v)));
      return;
    case TFieldStorage::Bcd:
    case TFieldStorage::Text:
      SetRawValue(Variant(QString::number(v)));
      return;
    default:
      AccessError(QStringLiteral("LargeInt"));
  }
}

void TField::SetAsInteger(qint32 v) {
  TFieldStorage st = StorageOf(FDataType);
  if (st == TFieldStorage::Boolean || st == TFieldStorage::DateTime || st == TFieldStorage::Blob)
    AccessError(QStringLiteral("Integer"));
  SetAsLargeInt(v);
}

double TField::AsFloat() const {
  TFieldStorage st = StorageOf(FDataType);
  if (st == TFieldStorage::Boolean || st == TFieldStorage::Blob) AccessError(QStringLiteral("Float"));
  const Variant& v = RawValue();
  if (v.VType() == varNull || v.VType() == varEmpty) return 0;
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Integer: return double(v.VInt64());
    case TFieldStorage::Float: return v.VDouble();
    case TFieldStorage::DateTime: return v.VDate();
    case TFieldStorage::Bcd: {
      TFormatSettings fs;
      fs.DecimalSeparator = u'.';
      double d = 0;
      TryStrToFloat(v.VString(), d, fs);
      return d;
    }
    case TFieldStorage::Text: {
      double d = 0;
      if (!TryStrToFloat(v.VString(), d)) ConvertError(v.VString(), QStringLiteral("floating point"));
      return d;
    }
    default:
      AccessError(QStringLiteral("Float"));
  }
}

void TField::SetAsFloat(double v) {
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Integer: {
      qint64 r = 0;
      IntRange range = RangeOf(FDataType);
      // Rounding comes before the range check: for ftByte, 254.5 becomes 254 and is stored, while
      // 255.5 becomes 256 and raises. NaN and infinities already fail in RoundToInt64.
      if (!RoundToInt64(v, r)) RangeError(v, double(range.Min), double(range.Max));
      SetRawValue(Variant(CheckRange(r)));
      return;
    }
    case TFieldStorage::Float:
      // Narrows to single precision up front, so the record holds what a float can keep: 0.1 is
      // stored as about 0.1000000015.
      if (FDataType == ftSingle) v = double(float(v));
      SetRawValue(Variant(v));
      return;
    case TFieldStorage::DateTime:
      SetRawValue(Variant::FromDate(v));
      return;
    case TFieldStorage::Bcd: {
      TFormatSettings fs;
      fs.DecimalSeparator = u'.';
      QString norm;
      QString text = FloatToStr(v, fs);
      if (!NormalizeBcd(text, norm, u'.')) ConvertError(text, QStringLiteral("BCD"));
      SetRawValue(Variant(norm));
      return;
    }
    case TFieldStorage::Text:
      SetRawValue(Variant(FloatToStr(v)));
      return;
    default:
      AccessError(QStringLiteral("Float"));
  }
}

// Text that is not recognized reads as false instead of raising: "yes" is true, while "1", "on"
// and blank text are false. SetAsString on a Boolean field is stricter and refuses such text.
bool TField::AsBoolean() const {
  const Variant& v = RawValue();
  TFieldStorage st = StorageOf(FDataType);
  if (st != TFieldStorage::Boolean && st != TFieldStorage::Text) AccessError(QStringLiteral("Boolean"));
  if (v.VType() == varNull || v.VType() == varEmpty) return false;
  if (st == TFieldStorage::Boolean) return v.VBoolean();
  QString s = v.VString().trimmed();
  if (s.isEmpty()) return false;
  QChar c = s[0].toUpper();
  return c == u'T' || c == u'Y';
}

void TField::SetAsBoolean(bool v) {
  switch (StorageOf(FDataType)) {
    case TFieldStorage::Boolean:
      SetRawValue(Variant(v));
      return;
    case TFieldStorage::Text:
      SetRawValue(Variant(v ? QStringLiteral("True") : QStringLiteral("False")));
      return;
    default:
      AccessError(QStringLiteral("Boolean"));
  }
}

// Reads numbers as day counts, so 2.25 is two days and six hours. BCD fields are refused, though
// AsFloat reads them. Null and empty text give 0, but other text that does not parse raises.
double TField::AsDateTime() const {
  TFieldStorage st = StorageOf(FDataType);
  if (st == TFieldStorage::Boolean || st == TFieldStorage::Blob || st == TFieldStorage::Bcd)
    AccessError(QStringLiteral("DateTime"));
  const Variant& v = RawValue();
  switch (st) {
    case TFieldStorage::DateTime:
    case TFieldStorage::Integer:
    case TFieldStorage::Float:
      if (v.VType() == varNull || v.VType() == varEmpty) return 0;
      return st == TFieldStorage::Integer ? double(v.VInt64()) : v.VDouble();
    case TFieldStorage::Text: {
      if (v.VType() == varNull || v.VType() == varEmpty || v.VString().isEmpty()) return 0;
      TDateTime d = 0;
      if (!TryStrToDateTime(v.VString(), d))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(v.VString()));
      return d;
    }
    default:
      AccessError(QStringLiteral("DateTime"));
  }
}

// Integer fields can be read by AsDateTime but refuse a date here. A text field keeps the
// formatted date, so reading it back needs format settings that match those in force now.
void TField::SetAsDateTime(double v) {
  switch (StorageOf(FDataType)) {
    case TFieldStorage::DateTime:
      SetRawValue(Variant::FromDate(v));
      return;
    case TFieldStorage::Float:
      SetRawValue(Variant(v));
      return;
    case TFieldStorage::Text:
      SetRawValue(Variant(DateTimeToStr(v)));
      return;
    default:
      AccessError(QStringLiteral("DateTime"));
  }
}

QByteArray TBlobField::AsBytes() const {
  const Variant& v = RawValue();
  if (v.VType() == varNull || v.VType() == varEmpty) return QByteArray();
  return TextToBytes(v.VString());
}

void TBlobField::SetAsBytes(const QByteArray& v) { SetRawValue(Variant(BytesToText(v))); }

// DataType, Size and Index have no setter here, because Setup assigns them. The As... properties
// run the conversions above, so a script meets the same errors as C++ code.
QV_CLASS(TField, TComponent)
  .Property("FieldName", &TField::FieldName, &TField::SetFieldName).Published()
  .Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel).Published()
  .Property("DataType", &TField::DataType)
  .Property("Size", &TField::Size)
  .Property("Required", &TField::Required, &TField::SetRequired).Published()
  .Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Published()
  .Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Published()
  .Property("Index", &TField::Index)
  .Property("FieldNo", &TField::FieldNo)
  .Property("DataSet", &TField::DataSet)
  .Property("IsNull", &TField::IsNull)
  .Property("Value", &TField::Value, &TField::SetValue)
  .Property("AsString", &TField::AsString, &TField::SetAsString)
  .Property("AsInteger", &TField::AsInteger, &TField::SetAsInteger)
  .Property("AsLargeInt", &TField::AsLargeInt, &TField::SetAsLargeInt)
  .Property("AsFloat", &TField::AsFloat, &TField::SetAsFloat)
  .Property("AsBoolean", &TField::AsBoolean, &TField::SetAsBoolean)
  .Property("AsDateTime", &TField::AsDateTime, &TField::SetAsDateTime)
  .Property("DisplayText", &TField::DisplayText)
  .Method("Clear", &TField::Clear)
QV_END_CLASS

QV_CLASS(TBlobField, TField)
  .Property("BlobSize", &TBlobField::BlobSize)
QV_END_CLASS
