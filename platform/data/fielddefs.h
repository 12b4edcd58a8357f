// TFieldDefs: the column definitions a dataset creates its fields from.
#pragma once

#include "platform/data/datatypes.h"
#include "platform/typeinfo/builder.h"

#include <QList>
#include <memory>

class TFieldDef : public TObject {
  QV_OBJECT(TFieldDef)
  TFieldDef() = default;
  TFieldDef(QString name, TFieldType type, int size, bool required)
      : FName(std::move(name)), FDataType(type), FSize(size), FRequired(required) {}
  const QString& Name() const { return FName; }
  void SetName(const QString& v) { FName = v; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType v) { FDataType = v; }
  int Size() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  bool Required() const { return FRequired; }
  void SetRequired(bool v) { FRequired = v; }

private:
  QString FName;
  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  bool FRequired = false;
};

class TFieldDefs : public TObject {
  QV_OBJECT(TFieldDefs)
  TFieldDefs() = default;
  ~TFieldDefs() override;

  int Count() const { return int(FItems.size()); }
  // EListError "List index out of bounds (%d)".
  TFieldDef* Items(int index) const;
  // EDatabaseError "Duplicate field name 'X'" or "Field 'X' has no name" when the name is empty.
  TFieldDef* Add(const QString& name, TFieldType type, int size = 0, bool required = false);
  TFieldDef* AddFieldDef();
  void Clear();
  int IndexOf(const QString& name) const;  // ASCII case-insensitive, -1 when missing
  TFieldDef* Find(const QString& name) const;

private:
  QList<TFieldDef*> FItems;
};
