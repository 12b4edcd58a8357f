/*
 * Wraps record values as registered live objects that scripts can refer to, and frees them by mark
 * and sweep. A collection takes ownership through Adopt; its user marks the values still in use,
 * then calls Sweep, which deletes the unmarked wrappers. Every value that must survive has to be
 * marked again before each sweep.
 */
#include "engine/registry/record_wrapper.h"

#include "engine/values/errors.h"
#include "engine/values/object_ref.h"

#include "platform/rtl/safearray.h"
#include "platform/typeinfo/members.h"

#include <vector>

// ---- TwsRecordWrapper ----

TwsRecordWrapper::TwsRecordWrapper(const TwsHostClass* cls) { TwsLiveObjects::Register(this, cls); }

TwsRecordWrapper::~TwsRecordWrapper() {
  // Leaves the live-object table before the memory goes, then has its owner forget it so that no
  // collection keeps a dangling pointer.
  TwsLiveObjects::Unregister(this);
  if (FOwner) FOwner->Forget(this);
}

const TwsHostClass* TwsRecordWrapper::HostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsRecordWrapper"));
  return &cls;
}

void TwsRecordWrapper::Free(TwsRecordWrapper* wrapper) { delete wrapper; }

// ---- TGenericRecordWrapper ----

namespace {

const TRecordTypeInfo* RecordTypeOf(const TValue& value) {
  if (value.Kind() != TTypeKind::tkRecord || !value.RecordData())
    RaiseInternalError(QStringLiteral("A record wrapper needs a record value"));
  return static_cast<const TRecordTypeInfo*>(value.TypeInfo());
}

const TRecordTypeInfo* CheckedType(const TRecordTypeInfo* type) {
  if (!type) RaiseInternalError(QStringLiteral("A record wrapper needs a record type"));
  return type;
}

}  // namespace

// The base constructor has already registered the object when the value is checked; if the check
// raises, the base destructor unregisters it again.
TGenericRecordWrapper::TGenericRecordWrapper(const TValue& value)
    : TwsRecordWrapper(HostClass()), FRecordType(RecordTypeOf(value)), FRecordValue(value) {}

// FRecordValue is built from FRecordType, so the class must declare FRecordType first: members
// initialize in declaration order.
TGenericRecordWrapper::TGenericRecordWrapper(const TRecordTypeInfo* type)
    : TwsRecordWrapper(HostClass()),
      FRecordType(CheckedType(type)),
      FRecordValue(TValue::FromRecord(FRecordType, nullptr)) {}

const TwsHostClass* TGenericRecordWrapper::HostClass() {
  static const TwsHostClass cls(QStringLiteral("TGenericRecordWrapper"), TwsRecordWrapper::HostClass());
  return &cls;
}

TGenericRecordWrapper* TGenericRecordWrapper::FromObject(void* object) {
  if (!object) return nullptr;
  const TwsHostClass* cls = TwsLiveObjects::ClassOf(object);
  if (!cls || !cls->InheritsFrom(HostClass())) return nullptr;
  // The address was registered as a TwsRecordWrapper pointer, so the void pointer must go back
  // through that type before the downcast.
  return static_cast<TGenericRecordWrapper*>(static_cast<TwsRecordWrapper*>(object));
}

TGenericRecordWrapper* TGenericRecordWrapper::FromVar(const Variant& value) {
  void* obj = nullptr;
  if (!TryVarToObject(value, obj)) return nullptr;
  return FromObject(obj);
}

QString TGenericRecordWrapper::RecordTypeName() const { return FRecordType->Name(); }

TValue TGenericRecordWrapper::FieldValue(const QString& name) const {
  const TFieldInfo* field = FRecordType->FindField(name);
  if (!field) RaiseRuntimeError(QStringLiteral("Record %1 has no field '%2'").arg(FRecordType->Name(), name));
  return field->GetRecordField(Rec());
}

// ---- TwsRecordWrappers ----

TwsRecordWrappers::~TwsRecordWrappers() { Clear(); }

TGenericRecordWrapper* TwsRecordWrappers::Adopt(std::unique_ptr<TGenericRecordWrapper> wrapper) {
  TGenericRecordWrapper* w = wrapper.release();
  if (!w) return nullptr;
  // The previous owner lets go first, so two collections never both delete the wrapper.
  if (w->FOwner && w->FOwner != this) w->FOwner->Forget(w);
  w->FOwner = this;
  FItems.insert(w);
  return w;
}

void TwsRecordWrappers::Mark(const Variant& value, bool followReferences) { MarkValue(value, followReferences, 0); }

void TwsRecordWrappers::Mark(std::span<const Variant> values, bool followReferences) {
  for (const Variant& v : values) MarkValue(v, followReferences, 0);
}

void TwsRecordWrappers::MarkValue(const Variant& value, bool followReferences, int depth) {
  // Arrays nest by copy and cannot contain themselves; the limit only guards the native stack.
  if (depth > 64 || FItems.isEmpty()) return;
  const quint16 code = value.VType();
  // Object references are carried as 64-bit integers. The address is only looked up in the set,
  // not dereferenced, so an ordinary number is harmless; one that happens to equal a wrapper's
  // address merely keeps it for this round.
  if (code == varInt64) {
    auto* w = reinterpret_cast<TwsRecordWrapper*>(quintptr(value.VInt64()));
    if (FItems.contains(w)) FMarked.insert(w);
    return;
  }
  if (code == (varByRef | varVariant)) {
    if (followReferences && value.VRef()) MarkValue(*value.VRef(), followReferences, depth + 1);
    return;
  }
  if ((code & varArray) && !(code & varByRef) && value.VArray())
    for (const Variant& element : value.VArray()->Elements()) MarkValue(element, followReferences, depth + 1);
}

int TwsRecordWrappers::Sweep() {
  // Collected first, because removing from the set while iterating over it would invalidate the
  // loop. With three wrappers and one marked, two are deleted and 2 is returned.
  std::vector<TwsRecordWrapper*> unreferenced;
  for (TwsRecordWrapper* w : std::as_const(FItems))
    if (!FMarked.contains(w)) unreferenced.push_back(w);
  FMarked.clear();
  for (TwsRecordWrapper* w : unreferenced) {
    FItems.remove(w);
    // Keeps the destructor from calling back into this collection.
    w->FOwner = nullptr;
    delete w;
  }
  return int(unreferenced.size());
}

void TwsRecordWrappers::Clear() {
  // Marks left without a sweep would spare their wrappers; with none, Sweep deletes everything.
  FMarked.clear();
  Sweep();
}
