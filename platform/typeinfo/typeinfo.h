// Descriptions of host types: ordinals and enumerations, sets, floats, strings, variants,
// dynamic arrays, class references, method (event) types and records. Classes are described
// by `TClassInfo` (classinfo.h). Every description lives for the whole process; types are
// found by name through the process-wide type table (hash lookup).
#pragma once

#include "platform/typeinfo/typekinds.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TClassInfo;
class TFieldInfo;
class TMethodInfo;
class TValue;

class TTypeInfo {
public:
  TTypeInfo(TTypeKind kind, QString name, qint32 size);
  virtual ~TTypeInfo();
  TTypeInfo(const TTypeInfo&) = delete;
  TTypeInfo& operator=(const TTypeInfo&) = delete;

  TTypeKind Kind() const { return FKind; }
  const QString& Name() const { return FName; }
  // Byte size of a value of the type (0 when it has no fixed size).
  qint32 Size() const { return FSize; }

private:
  TTypeKind FKind;
  QString FName;
  qint32 FSize;
};

// Integer, character and enumeration types.
class TOrdinalTypeInfo : public TTypeInfo {
public:
  TOrdinalTypeInfo(TTypeKind kind, QString name, TOrdType ordType, qint64 minValue, qint64 maxValue);
  TOrdType OrdType() const { return FOrdType; }
  qint64 MinValue() const { return FMin; }
  qint64 MaxValue() const { return FMax; }
  bool InRange(qint64 v) const { return v >= FMin && v <= FMax; }
  // An Integer given to an unsigned 32-bit type (Cardinal, TAlphaColor) stands for its 32-bit
  // pattern, as in an assignment of the host language: -1 is $FFFFFFFF, $FFFF0000 (the
  // Integer -65536) the colour $FFFF0000. Every other value is returned as it is, for the
  // range check to judge.
  qint64 FromSigned(qint64 v) const {
    return FOrdType == TOrdType::otULong && v < 0 && v >= -2147483648LL ? v + 4294967296LL : v;
  }

private:
  TOrdType FOrdType;
  qint64 FMin;
  qint64 FMax;
};

// An enumeration: members 0 .. n-1 with their names. Boolean is an enumeration too.
class TEnumTypeInfo : public TOrdinalTypeInfo {
public:
  TEnumTypeInfo(QString name, QStringList names, bool isBoolean = false);
  const QStringList& Names() const { return FNames; }
  // Name of `ordinal`; empty text when out of range.
  QString NameOf(qint64 ordinal) const;
  // Ordinal of `name` (ASCII case-insensitive); -1 when there is none.
  int ValueOf(const QString& name) const;
  bool IsBoolean() const { return FIsBoolean; }

private:
  QStringList FNames;
  QHash<QString, int> FIndex;
  bool FIsBoolean;
};

// A set of an enumeration (or of a small ordinal range); values are bit masks, bit n for
// ordinal n. The byte size is 1, 2 or 4 like the original platform's small sets.
class TSetTypeInfo : public TTypeInfo {
public:
  TSetTypeInfo(QString name, const TOrdinalTypeInfo* elementType);
  const TOrdinalTypeInfo* ElementType() const { return FElement; }
  // Mask of the bits that name members of the element type.
  quint32 ValidMask() const;
  // "[akLeft,akTop]" (names of an enumeration, ordinals otherwise); "[]" when empty.
  QString ToString(quint32 mask) const;
  // The inverse of ToString; brackets and blanks are optional. ETypeInfoError on an unknown
  // member name.
  quint32 FromString(const QString& text) const;

private:
  const TOrdinalTypeInfo* FElement;
};

class TFloatTypeInfo : public TTypeInfo {
public:
  TFloatTypeInfo(QString name, TFloatType floatType);
  TFloatType FloatType() const { return FFloatType; }

private:
  TFloatType FFloatType;
};

class TDynArrayTypeInfo : public TTypeInfo {
public:
  TDynArrayTypeInfo(QString name, const TTypeInfo* elementType);
  const TTypeInfo* ElementType() const { return FElement; }

private:
  const TTypeInfo* FElement;
};

// "class of TBase": the value is a class description deriving from the base.
class TClassRefTypeInfo : public TTypeInfo {
public:
  TClassRefTypeInfo(QString name, std::function<const TClassInfo*()> baseClass);
  const TClassInfo* BaseClass() const;

private:
  std::function<const TClassInfo*()> FBase;
};

// A record type: fields in declaration order and methods; values are copied with the
// operations the registration supplies.
class TRecordTypeInfo : public TTypeInfo {
public:
  struct Ops {
    std::function<void*()> CreateZeroed;                // a new value-initialised record
    std::function<void*(const void*)> Clone;           // a new copy
    std::function<void(void*, const void*)> AssignTo;  // dest = src
    std::function<void(void*)> Destroy;
  };
  TRecordTypeInfo(QString name, qint32 size, Ops ops, std::function<void(TRecordTypeInfo&)> describe);
  ~TRecordTypeInfo() override;

  const Ops& Operations() const { return FOps; }
  const QList<const TFieldInfo*>& Fields() const;
  const QList<const TMethodInfo*>& Methods() const;
  const TFieldInfo* FindField(const QString& name) const;
  // Methods of `name` in declaration order.
  QList<const TMethodInfo*> FindMethods(const QString& name) const;

  // Used by the registration.
  void AddField(std::unique_ptr<TFieldInfo> field);
  void AddMethod(std::unique_ptr<TMethodInfo> method);

private:
  void Ensure() const;
  Ops FOps;
  std::function<void(TRecordTypeInfo&)> FDescribe;
  mutable std::once_flag FOnce;
  std::vector<std::unique_ptr<TFieldInfo>> FOwnFields;
  std::vector<std::unique_ptr<TMethodInfo>> FOwnMethods;
  QList<const TFieldInfo*> FFields;
  QList<const TMethodInfo*> FMethods;
  QHash<QString, int> FFieldIndex;
  QHash<QString, QList<int>> FMethodIndex;
};

// ---- the process-wide type table ----
// Adds `type` under its name; a name that is taken keeps its first type. Thread-safe.
void RegisterTypeInfo(const TTypeInfo* type);
// The type of that name (ASCII case-insensitive), or null.
const TTypeInfo* FindTypeInfo(const QString& name);
// A new ordinal or float type named `name` with the storage of `base` (like TAlphaColor =
// Cardinal, TDateTime = Double), registered and returned; an existing name returns that type.
const TTypeInfo* RegisterAliasType(const QString& name, const TTypeInfo* base);

// The built-in types.
namespace BuiltinTypes {
const TOrdinalTypeInfo* ShortInt();
const TOrdinalTypeInfo* Byte();
const TOrdinalTypeInfo* SmallInt();
const TOrdinalTypeInfo* Word();
const TOrdinalTypeInfo* Integer();
const TOrdinalTypeInfo* Cardinal();
const TTypeInfo* Int64();
const TTypeInfo* UInt64();
const TOrdinalTypeInfo* WideChar();
const TEnumTypeInfo* Boolean();
const TFloatTypeInfo* Single();
const TFloatTypeInfo* Double();
const TFloatTypeInfo* Currency();
const TFloatTypeInfo* DateTime();  // "TDateTime"
const TTypeInfo* String();         // "string", tkUString
const TTypeInfo* WideString();     // tkWString
const TTypeInfo* Variant();
const TOrdinalTypeInfo* AlphaColor();  // "TAlphaColor"
const TTypeInfo* NotifyEvent();        // "TNotifyEvent", tkMethod
const TClassRefTypeInfo* Class();      // "TClass"
}  // namespace BuiltinTypes

// Method (event) types such as TNotifyEvent: only a name and the kind tkMethod.
const TTypeInfo* MethodType(const QString& name);
