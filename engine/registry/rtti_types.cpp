/*
 * Bridges the host's type information and the engine's own view of types, values and classes. The
 * conversion functions hold no state: they switch on the kind of the given type to pick an engine
 * kind, build a typed host value or find a host class. The lower half hands out description
 * objects, created on first request and kept in maps under one process-wide lock, so asking twice
 * for a type gives the same pointer. Callers may therefore compare descriptions by address and
 * keep them without owning them.
 */
#include "engine/registry/rtti_types.h"

#include "engine/registry/classes.h"
#include "engine/registry/record_wrapper.h"
#include "engine/values/conversions.h"
#include "engine/values/host_types.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"

#include <QHash>
#include <mutex>

TwsTypeKind ScrTypeKind(const TTypeInfo* type) {
  if (!type) return tkNone;
  switch (type->Kind()) {
    case TTypeKind::tkRecord:
      return tkClass;
    case TTypeKind::tkClassRef:
    case TTypeKind::tkPointer:
    case TTypeKind::tkProcedure:
      return tkNone;
    default:
      return wsTypeKindOf(type->Kind());
  }
}

namespace {

// Returns a reference, not a copy, so the result is usable only while the argument and the variant
// it refers to exist.
const Variant& Target(const Variant& v) { return v.IsByRef() ? VarRefTarget(v) : v; }

// The registry class entry a script value refers to (as class names in script code push
// them); null when it refers to none.
const TwsClass* ClassEntryOf(const Variant& value) {
  void* obj = nullptr;
  if (!TryVarToObject(value, obj) || !obj) return nullptr;
  // The pointer carries no type of its own. Only this exact class match makes the cast below
  // valid.
  if (TwsLiveObjects::ClassOf(obj) != wsClassEntryHostClass()) return nullptr;
  return static_cast<const TwsClass*>(obj);
}

}  // namespace

TValue ScrPrepareValue(const TTypeInfo* type, const Variant& value) {
  const Variant& v = Target(value);
  if (!type) return TValue::FromVariant(nullptr, v);
  switch (type->Kind()) {
    case TTypeKind::tkClass:
      // The engine's object check: a number that names no live reflected object is refused.
      return TValue::FromObject(type, VarToHostObject(v));
    case TTypeKind::tkEnumeration:
      // Boolean is handled before the other enumerations so that a value such as 2 becomes true
      // instead of an ordinal out of range.
      if (IsBooleanType(type)) return TValue::Make(type, Variant(bool(v != Variant(qint32(0)))));
      return TValue::Make(type, Variant(VarAsInt64(v)));
    case TTypeKind::tkRecord:
      // A value that is no record wrapper leaves the switch and goes to the host's conversion at
      // the end.
      if (const TGenericRecordWrapper* w = TGenericRecordWrapper::FromVar(v)) return w->RecordValue();
      break;
    case TTypeKind::tkClassRef:
      if (const TwsClass* entry = ClassEntryOf(v))
        if (const TClassInfo* cls = wsClassInfoOf(entry->ClassRef())) return TValue::FromClass(type, cls);
      break;
    case TTypeKind::tkSet: {
      quint8 bytes[4] = {};
      // Sizes 1 and 2 are kept and any other is treated as 4, so the size never exceeds the
      // buffer: a type of 3 bytes uses 4.
      const int size = type->Size() == 1 || type->Size() == 2 ? type->Size() : 4;
      // The casts keep the low 32 bits, so -1 arrives as 0xFFFFFFFF with all bits set.
      IntegerToSet(bytes, quint32(qint32(VarAsInt64(v))), size);
      return TValue::Make(type, Variant(qint64(SetToInteger(bytes, size))));
    }
    case TTypeKind::tkWString:
      return TValue::Make(type, Variant::FromString(VarToScriptStr(v), varOleStr));
    case TTypeKind::tkVariant:
      return TValue::Make(type, v);
    default:
      break;
  }
  return TValue::FromVariant(type, v);
}

const TwsHostClass* RttiTypeToHostClass(const TTypeInfo* type) {
  if (!type) return nullptr;
  if (type->Kind() == TTypeKind::tkRecord) return TGenericRecordWrapper::HostClass();
  // A class type that is no TClassInfo falls through to the lookup by name.
  if (type->Kind() == TTypeKind::tkClass)
    if (const auto* cls = dynamic_cast<const TClassInfo*>(type)) return wsHostClassOf(cls);
  return wsHostClassOf(GetClass(type->Name()));
}

QString RttiRecordTypeName(const TTypeInfo* type) {
  return type && type->Kind() == TTypeKind::tkRecord ? type->Name() : QString();
}

// ---- process-wide descriptions of host types ----

namespace {

class TypeRef : public TwsTypeRef {
public:
  explicit TypeRef(const TTypeInfo* type) : FType(type) {}
  QString TypeName() const override { return FType->Name(); }
  const TTypeInfo* Type() const { return FType; }

private:
  const TTypeInfo* FType;
};

// Built on the ordinal type, not the enumeration type, because a set's elements may be a plain
// ordinal range. Such a range has no member names, so ordinal 5 is named "5".
class EnumType : public TwsEnumTypeInfo {
public:
  explicit EnumType(const TOrdinalTypeInfo* type) : FType(type) {}
  QString TypeName() const override { return FType->Name(); }
  int MinValue() const override { return int(FType->MinValue()); }
  int MaxValue() const override { return int(FType->MaxValue()); }
  QString NameOf(int ordinal) const override {
    if (const auto* e = dynamic_cast<const TEnumTypeInfo*>(FType)) return e->NameOf(ordinal);
    return QString::number(ordinal);
  }

private:
  const TOrdinalTypeInfo* FType;
};

class SetType : public TwsSetTypeInfo {
public:
  explicit SetType(const TwsEnumTypeInfo* element) : FElement(element) {}
  const TwsEnumTypeInfo* ElementType() const override { return FElement; }

private:
  const TwsEnumTypeInfo* FElement;
};

// Never destroyed: members registered with these descriptions may outlive static destruction.
struct Descriptions {
  std::mutex Lock;
  QHash<const TTypeInfo*, const TypeRef*> Refs;
  QHash<const TOrdinalTypeInfo*, const EnumType*> Enums;
  QHash<const TSetTypeInfo*, const SetType*> Sets;
};
Descriptions& TheDescriptions() {
  static Descriptions* d = new Descriptions;
  return *d;
}

// The caller must hold d.Lock. The function does not lock by itself because wsSetTypeOf calls it
// with the lock already taken, and std::mutex cannot be locked twice by one thread.
const EnumType* EnumOf(Descriptions& d, const TOrdinalTypeInfo* type) {
  if (!type) return nullptr;
  // The lookup inserts a null entry for a new type, and the reference lets the next line fill it
  // in place.
  const EnumType*& e = d.Enums[type];
  if (!e) e = new EnumType(type);
  return e;
}

}  // namespace

const TwsTypeRef* wsTypeRefOf(const TTypeInfo* type) {
  if (!type) return nullptr;
  Descriptions& d = TheDescriptions();
  std::lock_guard guard(d.Lock);
  const TypeRef*& r = d.Refs[type];
  if (!r) r = new TypeRef(type);
  return r;
}

const TTypeInfo* wsTypeInfoOf(const TwsTypeRef* ref) {
  // Null and a TwsTypeRef of another class both give null here.
  const auto* r = dynamic_cast<const TypeRef*>(ref);
  return r ? r->Type() : nullptr;
}

const TwsEnumTypeInfo* wsEnumTypeOf(const TEnumTypeInfo* type) {
  if (!type) return nullptr;
  Descriptions& d = TheDescriptions();
  std::lock_guard guard(d.Lock);
  // Shares the map used for set elements, so an enumeration and a set over it report the same
  // description object.
  return EnumOf(d, type);
}

const TwsSetTypeInfo* wsSetTypeOf(const TSetTypeInfo* type) {
  if (!type) return nullptr;
  Descriptions& d = TheDescriptions();
  std::lock_guard guard(d.Lock);
  const SetType*& s = d.Sets[type];
  // EnumOf may insert into Enums while s still refers into Sets. That is fine because the two are
  // separate maps.
  if (!s) s = new SetType(EnumOf(d, type->ElementType()));
  return s;
}
