// Members of a host class or record: properties (plain and indexed), methods with their
// parameters, and fields. Descriptions are built by the registration (builder.h) and live
// as long as their class.
//
// Instances: class members take a TObject*; record members and record fields take the
// address of the record's data. Class fields take the TObject* (the registration's accessor
// casts it back).
#pragma once

#include "platform/typeinfo/value.h"

#include <functional>
#include <span>

class TObject;
class TEnumTypeInfo;
class TSetTypeInfo;

struct TParamInfo {
  QString Name;
  const TTypeInfo* Type = nullptr;  // null: untyped
  bool IsVar = false;
  bool IsOut = false;
  bool IsByRef() const { return IsVar || IsOut; }
};

class TPropertyInfo {
public:
  using Getter = std::function<TValue(const TObject* self, std::span<const TValue> index)>;
  using Setter = std::function<void(TObject* self, std::span<const TValue> index, const TValue& value)>;

  QString Name;
  const TTypeInfo* Type = nullptr;
  TMemberVisibility Visibility = TMemberVisibility::mvPublic;
  const TClassInfo* DeclaringClass = nullptr;
  Getter Read;    // empty: write-only
  Setter Write;   // empty: read-only
  bool IsIndexed = false;
  QList<TParamInfo> IndexParams;  // the index parameters of an indexed property
  bool IsDefaultProperty = false;  // the class's default (array) property
  bool HasDefault = false;  // a default value for form texts: not written when equal
  Variant Default;
  bool Stored = true;
  std::function<bool(const TObject*)> StoredFn;  // overrides Stored when set

  bool IsReadable() const { return bool(Read); }
  bool IsWritable() const { return bool(Write); }
  TTypeKind Kind() const;
  // The class of a class-typed property, the enumeration or set type; null otherwise.
  const TClassInfo* PropertyClass() const;
  const TEnumTypeInfo* EnumType() const;
  const TSetTypeInfo* SetType() const;
  bool IsStored(const TObject* self) const;

  // Typed access; ETypeInfoError when not readable / writable or the index count is wrong.
  TValue GetValue(const TObject* self, std::span<const TValue> index = {}) const;
  void SetValue(TObject* self, const TValue& value, std::span<const TValue> index = {}) const;
  // Variant access: index values and the value converted to their types first.
  Variant GetVariant(const TObject* self, std::span<const Variant> index = {}) const;
  void SetVariant(TObject* self, const Variant& value, std::span<const Variant> index = {}) const;
};

class TMethodInfo {
public:
  // `self` is the TObject* of a class method's instance or the record data of a record method
  // (null for class methods and constructors). `args` has one value per parameter; by-reference
  // parameters are written back into it.
  using Invoker = std::function<TValue(void* self, std::span<TValue> args)>;

  QString Name;
  TMemberVisibility Visibility = TMemberVisibility::mvPublic;
  QList<TParamInfo> Params;
  const TTypeInfo* ReturnType = nullptr;  // null: a procedure
  bool IsClassMethod = false;
  bool IsConstructor = false;
  const TTypeInfo* DeclaringType = nullptr;
  Invoker Call;

  qsizetype ParamCount() const { return Params.size(); }
  // Indexes of the var and out parameters.
  QList<int> ByRefIndexes() const;

  // Calls the method. ETypeInfoError on a wrong argument count or a missing instance of an
  // instance method.
  TValue Invoke(TObject* self, std::span<TValue> args) const;
  TValue InvokeOnRecord(void* record, std::span<TValue> args) const;
  // Converts each Variant to its parameter's type, calls, and writes the by-reference
  // parameters back into `args` (through by-reference Variants when they are such).
  Variant InvokeVariant(TObject* self, std::span<Variant> args) const;

private:
  TValue DoInvoke(void* self, bool haveSelf, std::span<TValue> args) const;
};

class TFieldInfo {
public:
  using Getter = std::function<TValue(const void* self)>;
  using Setter = std::function<void(void* self, const TValue& value)>;

  QString Name;
  const TTypeInfo* Type = nullptr;
  TMemberVisibility Visibility = TMemberVisibility::mvPublic;
  qint32 Offset = 0;
  Getter Read;
  Setter Write;

  TValue GetValue(const TObject* self) const;
  void SetValue(TObject* self, const TValue& value) const;
  TValue GetRecordField(const void* record) const;
  void SetRecordField(void* record, const TValue& value) const;
};
