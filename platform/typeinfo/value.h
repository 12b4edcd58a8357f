// TValue: a host value tagged with its host type (the typed-value container of reflection).
//
// Ordinals (integers, characters, enumerations, sets as bit masks), floats, strings and
// variants are held in a Variant; objects as a TObject pointer; class references as a class
// description; method (event) values as a code/data pair; records as an owned copy of the
// record's data (copying a TValue copies the record). A TValue with no type is "empty".
//
// Conversion from a Variant to a target type (`FromVariant`) and back (`ToVariant`) follows
// the rules of the script bridge: Boolean is "differs from 0", enumerations and sets take
// ordinals, masks or names, strings use the standard text conversion (Null gives ''), class
// values go through the object bridge, which never turns an arbitrary number into a pointer.
#pragma once

#include "platform/rtl/variant.h"
#include "platform/typeinfo/typeinfo.h"

class TObject;

// A method reference (an event value): assigned only when both parts are set.
struct TMethod {
  void* Code = nullptr;
  void* Data = nullptr;
  bool Assigned() const { return Code != nullptr && Data != nullptr; }
  friend bool operator==(const TMethod& a, const TMethod& b) { return a.Code == b.Code && a.Data == b.Data; }
};

class TValue {
public:
  TValue() = default;
  TValue(const TValue& o);
  TValue(TValue&& o) noexcept;
  TValue& operator=(const TValue& o);
  TValue& operator=(TValue&& o) noexcept;
  ~TValue();

  // An ordinal, float, string, variant, set or dynamic-array value held as a Variant.
  static TValue Make(const TTypeInfo* type, Variant v);
  static TValue FromObject(const TTypeInfo* type, TObject* obj);
  static TValue FromClass(const TTypeInfo* type, const TClassInfo* cls);
  static TValue FromMethod(const TTypeInfo* type, TMethod m);
  // Copies the record at `data` (a zeroed record when `data` is null).
  static TValue FromRecord(const TRecordTypeInfo* type, const void* data);

  // The value of `v` as a value of `target`. EConvertError / EInvalidCast / ERangeError when
  // it does not convert. A null target gives a Variant-typed value.
  static TValue FromVariant(const TTypeInfo* target, const Variant& v);
  // The value as a Variant, by kind: ordinals, sets and objects as 64-bit integers (objects
  // through the object bridge), Boolean as Boolean, floats as Double, strings as
  // UnicodeString (wide strings as OLE strings), variants as themselves, records and class
  // references through the bridge, method values as Null.
  Variant ToVariant() const;

  const TTypeInfo* TypeInfo() const { return FType; }
  TTypeKind Kind() const;
  bool IsEmpty() const { return FType == nullptr && VarIsEmpty(FVar); }

  qint64 AsOrdinal() const;
  double AsFloat() const;
  QString AsString() const;
  bool AsBoolean() const;
  const Variant& AsVariant() const { return FVar; }
  TObject* AsObject() const { return FObject; }
  const TClassInfo* AsClass() const { return FClass; }
  TMethod AsMethod() const { return FMethod; }
  // Data of a record value (null for other kinds).
  void* RecordData() { return FRecord; }
  const void* RecordData() const { return FRecord; }

private:
  void Reset() noexcept;
  const TTypeInfo* FType = nullptr;
  Variant FVar;
  TObject* FObject = nullptr;
  const TClassInfo* FClass = nullptr;
  TMethod FMethod;
  void* FRecord = nullptr;  // owned, of FType (a TRecordTypeInfo)
};

// How objects, class references and records cross to and from Variants. The script engine
// installs its own (object identities checked against its live-object registry, record
// wrappers, registry class entries). The default bridge hands out an object as its address
// in an Int64 and accepts back only addresses it handed out of objects still alive; class
// references travel as their class name; records do not travel (Null; Null/Empty gives a
// zeroed record).
struct TValueBridge {
  std::function<Variant(TObject*)> ObjectToVariant;
  std::function<TObject*(const Variant&)> VariantToObject;  // raise when not an object
  std::function<Variant(const TClassInfo*)> ClassToVariant;
  std::function<const TClassInfo*(const Variant&)> VariantToClass;
  std::function<Variant(const TValue&)> RecordToVariant;
  // May return false when the Variant holds no record of `type`; else fills `dest`.
  std::function<bool(const Variant&, const TRecordTypeInfo* type, void* dest)> VariantToRecord;
};
// Installs `bridge` (empty members keep the default behaviour); returns the previous one.
TValueBridge SetValueBridge(TValueBridge bridge);
