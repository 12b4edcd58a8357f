// Query parameters: `:name` in SQL text, and their values.
//
// The scanner finds `:name` outside quotes ('...', "..."), brackets ([...]) and comments
// (-- to the end of the line, /* ... */); `::` stands for one colon. Names are identifier
// characters, matched ASCII case-insensitively. The rewritten text puts the placeholder a
// driver wants in place of each occurrence.
#pragma once

#include "platform/data/datatypes.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/builder.h"

#include <QList>
#include <QStringList>
#include <functional>

struct TSqlParamScan {
  QString Sql;              // the text with placeholders
  QStringList Names;        // distinct parameter names, in order of first appearance
  QList<int> Occurrences;   // for each placeholder in the text, its index in Names
};

// `placeholder(index, name)` gives the text for an occurrence of Names[index].
TSqlParamScan ScanSqlParams(const QString& sql, const std::function<QString(int, const QString&)>& placeholder);

class TParam : public TObject {
  QV_OBJECT(TParam)
  explicit TParam(QString name = QString()) : FName(std::move(name)) {}
  const QString& Name() const { return FName; }
  void SetName(const QString& v) { FName = v; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType v) { FDataType = v; }
  // False until a value is assigned (Clear assigns Null).
  bool Bound() const { return FBound; }
  void SetBound(bool v) { FBound = v; }
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& v);
  bool IsNull() const { return FValue.VType() == varNull || FValue.VType() == varEmpty; }
  void Clear() { SetValue(Variant::Null()); }

  QString AsString() const { return VarToStr(FValue); }
  void SetAsString(const QString& v) { SetValue(Variant(v)); FDataType = ftWideString; }
  qint32 AsInteger() const { return IsNull() ? 0 : VarToInt(FValue); }
  void SetAsInteger(qint32 v) { SetValue(Variant(v)); FDataType = ftInteger; }
  qint64 AsLargeInt() const { return IsNull() ? 0 : VarToInt64(FValue); }
  void SetAsLargeInt(qint64 v) { SetValue(Variant(v)); FDataType = ftLargeint; }
  double AsFloat() const { return IsNull() ? 0 : VarToDouble(FValue); }
  void SetAsFloat(double v) { SetValue(Variant(v)); FDataType = ftFloat; }
  bool AsBoolean() const { return IsNull() ? false : VarToBool(FValue); }
  void SetAsBoolean(bool v) { SetValue(Variant(v)); FDataType = ftBoolean; }
  double AsDateTime() const { return IsNull() ? 0 : VarToDateTime(FValue); }
  void SetAsDateTime(double v) { SetValue(Variant::FromDate(v)); FDataType = ftDateTime; }
  // Bytes (one character per byte), bound as a blob.
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& v);

private:
  QString FName;
  TFieldType FDataType = ftUnknown;
  Variant FValue = Variant::Null();
  bool FBound = false;
};

class TParams : public TObject {
  QV_OBJECT(TParams)
  TParams() = default;
  ~TParams() override;

  int Count() const { return int(FItems.size()); }
  // EListError "List index out of bounds (%d)".
  TParam* Items(int index) const;
  TParam* FindParam(const QString& name) const;
  // EDatabaseError "Parameter 'x' not found".
  TParam* ParamByName(const QString& name) const;
  TParam* Add(const QString& name);
  void Clear();
  // Makes the list hold exactly `names`, keeping the values of names it already had.
  void Rebuild(const QStringList& names);
  // The value to bind; EDatabaseError "Parameter 'x' has no value" when never assigned.
  Variant ValueToBind(const QString& name) const;

private:
  QList<TParam*> FItems;
};
