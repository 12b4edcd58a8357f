// TField: one column of a dataset, reading and writing the dataset's current record.
//
// A field holds no value of its own: it reads the record the dataset is on (or the record
// being edited or inserted) and writes into the edit buffer. Values are kept by storage class
// (datatypes.h): texts as text, integers as 64-bit, floats as doubles, BCD as its decimal
// text (digits, an optional '-', '.' as the separator), Booleans, dates as day counts, blobs as
// text of one character per byte. Null is a Null variant.
//
// Conversions (under the process-wide format settings):
//   reading null          -> "", 0, 0.0, False, 0 (date)
//   AsString              floats FloatToStr, dates DateTimeToStr (DateToStr/TimeToStr for
//                         date/time fields), Booleans "True"/"False", BCD its text
//   AsString :=           text fields store the text (size checked); other fields parse it,
//                         "" meaning null
//   AsInteger/AsLargeInt  integers (range checked, never wrapping), floats and BCD rounded half
//                         to even, text parsed
//   AsFloat               numbers, BCD, dates (day counts), text parsed
//   AsBoolean             Booleans; text: True when it starts with T or Y (any case)
//   AsDateTime            dates, numbers as day counts, text parsed
// Any other pair raises "Cannot access field 'X' as type Y".
#pragma once

#include "platform/data/datatypes.h"
#include "platform/component/component.h"
#include "platform/rtl/variant.h"

class TDataSet;

class TField : public TComponent {
  QV_OBJECT(TField)
  explicit TField(TComponent* AOwner = nullptr);
  ~TField() override;

  TDataSet* DataSet() const { return FDataSet; }
  const QString& FieldName() const { return FFieldName; }
  void SetFieldName(const QString& v) { FFieldName = v; }
  // The label a control shows: DisplayLabel when set, else the field name.
  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString& v) { FDisplayLabel = v; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  bool Required() const { return FRequired; }
  void SetRequired(bool v) { FRequired = v; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind v) { FFieldKind = v; }
  // 0-based position among the dataset's fields; FieldNo is 1-based.
  int Index() const { return FIndex; }
  int FieldNo() const { return FIndex + 1; }

  bool IsNull() const;
  void Clear();
  // Null when null; else the value in the Variant type of the field.
  Variant Value() const;
  void SetValue(const Variant& v);

  QString AsString() const;
  void SetAsString(const QString& v);
  qint32 AsInteger() const;
  void SetAsInteger(qint32 v);
  qint64 AsLargeInt() const;
  void SetAsLargeInt(qint64 v);
  double AsFloat() const;
  void SetAsFloat(double v);
  bool AsBoolean() const;
  void SetAsBoolean(bool v);
  double AsDateTime() const;
  void SetAsDateTime(double v);
  // The text a control shows (AsString).
  QString DisplayText() const { return AsString(); }
  // AsString of a stored value of this field (of any record, see TDataSet::RecordValue).
  QString TextOf(const Variant& stored) const;

  // The stored value, Null included (no conversion).
  const Variant& RawValue() const;
  // Checks a stored value against the field (size, range) and writes it into the edit buffer.
  void SetRawValue(const Variant& v);

  // Setup by the dataset.
  void Setup(TDataSet* dataSet, int index, const QString& name, TFieldType type, int size, bool required);

protected:
  [[noreturn]] void AccessError(const QString& typeName) const;
  [[noreturn]] void ConvertError(const QString& text, const QString& what) const;
  [[noreturn]] void RangeError(double value, double min, double max) const;
  qint64 CheckRange(qint64 v) const;

private:
  TDataSet* FDataSet = nullptr;
  QString FFieldName;
  QString FDisplayLabel;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  bool FRequired = false;
  bool FReadOnly = false;
  TFieldKind FFieldKind = fkData;
  int FIndex = -1;
};

// A binary field: its value as bytes (AsString shows one character per byte).
class TBlobField : public TField {
  QV_OBJECT(TBlobField)
  explicit TBlobField(TComponent* AOwner = nullptr) : TField(AOwner) {}
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& v);
  int BlobSize() const { return int(AsBytes().size()); }
};

// Bytes as text, one character per byte, and back (characters above 255 as UTF-8).
QString BytesToText(const QByteArray& bytes);
QByteArray TextToBytes(const QString& text);
// A decimal text as BCD keeps it ('.' separator, no exponent), or false.
bool NormalizeBcd(const QString& text, QString& out, QChar decimalSeparator);
