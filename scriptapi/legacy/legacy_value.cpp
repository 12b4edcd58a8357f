/*
 * Stores one script value either as a plain Variant or as a weak object reference, and returns it
 * through typed readers. SetVariant decides which of the two it is, and FHasValue and FHoldsObject
 * record the choice that the readers test first. The integer, Boolean and string readers refuse
 * another type with EInvalidCast instead of converting, while ToString formats whatever is held.
 * An object freed in the meantime reads as null, since the box does not keep it alive.
 */
#include "scriptapi/legacy/legacy_value.h"

#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/values/host_objects.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"

namespace {

[[noreturn]] void InvalidCast() { throw EInvalidCast(QStringLiteral("Invalid class typecast")); }

bool IsIntegerType(quint16 t) {
  switch (t) {
  case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
  case varUInt64:
    return true;
  default:
    return false;
  }
}

bool IsStringType(quint16 t) { return t == varString || t == varUString || t == varOleStr; }

// The reflected object a script value names, else null.
TObject* ObjectOf(const Variant& v) {
  void* obj = nullptr;
  if (!TryVarToObject(v, obj) || !obj) return nullptr;
  // A pointer whose class has no class info is not treated as an object, so SetVariant keeps such
  // a value as a plain Variant.
  if (!wsClassInfoOf(TwsLiveObjects::ClassOf(obj))) return nullptr;
  return static_cast<TObject*>(obj);
}

}  // namespace

void TqvValue::SetVariant(const Variant& value) {
  // Both stores are cleared first, so the early returns below leave nothing of the previous value
  // behind.
  FObject.Reset();
  FHoldsObject = false;
  FValue = Variant();
  // A Null Variant counts as a value: IsEmpty is then false, although ToString still shows
  // "(empty)".
  FHasValue = !VarIsEmpty(value);
  if (!FHasValue) return;
  if (TObject* obj = ObjectOf(value)) {
    FObject = TWeakRef<TObject>(obj);
    FHoldsObject = true;
    return;
  }
  FValue = value;
}

Variant TqvValue::AsVariant() const {
  if (!FHasValue) return Variant::Null();
  if (FHoldsObject) return HostObjectToVar(FObject.Get());
  return FValue;
}

TObject* TqvValue::AsObject() const {
  if (!FHasValue) return nullptr;
  if (!FHoldsObject) InvalidCast();
  return FObject.Get();
}

QString TqvValue::ToString() const {
  if (!FHasValue) return QStringLiteral("(empty)");
  if (FHoldsObject) {
    TObject* o = FObject.Get();
    // Class name and address, the address as 16 hexadecimal digits padded with zeros.
    return o ? QStringLiteral("(%1 @ %2)").arg(o->ClassType()->Name()).arg(quintptr(o), 16, 16, QLatin1Char('0'))
             : QStringLiteral("(empty)");
  }
  if (VarIsNull(FValue)) return QStringLiteral("(empty)");
  return VarToStr(FValue);
}

qint32 TqvValue::AsInteger() const {
  // An empty box fails here too, because its Variant has no integer type; AsString and AsObject
  // return an empty result instead.
  if (FHoldsObject || !IsIntegerType(VarType(FValue))) InvalidCast();
  const qint64 v = VarToInt64(FValue);
  // The stored integer may be 64 bits wide; a value outside the 32-bit range is refused rather
  // than cut.
  if (v < INT32_MIN || v > INT32_MAX) InvalidCast();
  return qint32(v);
}

qint64 TqvValue::AsInt64() const {
  if (FHoldsObject || !IsIntegerType(VarType(FValue))) InvalidCast();
  return VarToInt64(FValue);
}

bool TqvValue::AsBoolean() const {
  if (FHoldsObject || VarType(FValue) != varBoolean) InvalidCast();
  return VarToBool(FValue);
}

QString TqvValue::AsString() const {
  if (!FHasValue) return QString();
  if (FHoldsObject || !IsStringType(VarType(FValue))) InvalidCast();
  return VarToStr(FValue);
}

// ToInteger and AsInteger are two script names for the same method.
QV_CLASS(TqvValue, TObject)
  .Method("ToString", &TqvValue::ToString)
  .Method("ToInteger", &TqvValue::AsInteger)
  .Method("AsInteger", &TqvValue::AsInteger)
  .Method("AsInt64", &TqvValue::AsInt64)
  .Method("AsBoolean", &TqvValue::AsBoolean)
  .Method("AsString", &TqvValue::AsString)
  .Method("AsObject", &TqvValue::AsObject)
  .Method("SetVariant", &TqvValue::SetVariant).Params({"AValue"})
  .Method("AsVariant", &TqvValue::AsVariant)
  .Constructor("Create", [] { return new TqvValue; })
QV_END_CLASS
