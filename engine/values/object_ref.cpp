/*
 * Converts host addresses to 64-bit script numbers and back. Object references go through the
 * live-object registry: ObjectToVar records the address there, and Decode looks it up on the way
 * back for both the raising VarToObject and the non-raising TryVarToObject. The pointer pair skips
 * the registry, so its caller must know that the address is still valid.
 */
#include "engine/values/object_ref.h"

#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"

Variant ObjectToVar(const void* obj, const TwsHostClass* cls) {
  if (!obj) return Variant(qint64(0));
  TwsLiveObjects::Register(obj, cls);
  return Variant(qint64(reinterpret_cast<quintptr>(obj)));
}

namespace {

// The object a reference value names, or null for the null reference; `live` tells whether a
// non-null number names a live object.
void* Decode(const Variant& value, bool& live, const TwsHostClass*& cls, qint64& id) {
  id = VarToInt64Value(value);
  live = true;
  cls = nullptr;
  if (id == 0) return nullptr;
  void* obj = reinterpret_cast<void*>(quintptr(id));
  live = TwsLiveObjects::Find(obj, cls);
  return obj;
}

}  // namespace

void* VarToObject(const Variant& value) { return VarToObject(value, nullptr); }

void* VarToObject(const Variant& value, const TwsHostClass* expected) {
  bool live;
  const TwsHostClass* cls;
  qint64 id;
  void* obj = Decode(value, live, cls, id);
  if (!obj) return nullptr;
  if (!live) RaiseRuntimeError(FormatMessage(wsmsg::SInvalidObjectReference, {id}));
  // An object whose class is unknown passes even when a class is expected; only a known mismatch
  // raises.
  if (expected && cls && !cls->InheritsFrom(expected))
    RaiseRuntimeError(FormatMessage(wsmsg::SObjectReferenceWrongClass, {cls->ClassName(), expected->ClassName()}));
  return obj;
}

bool TryVarToObject(const Variant& value, void*& obj) {
  obj = nullptr;
  try {
    bool live;
    const TwsHostClass* cls;
    qint64 id;
    void* p = Decode(value, live, cls, id);
    if (!live) return false;
    // The null reference succeeds and leaves obj null, so the return value, not the pointer, tells
    // success from failure.
    obj = p;
    return true;
  } catch (const Exception&) {
    return false;
  }
}

Variant PointerToVar(const void* ptr) { return Variant(qint64(reinterpret_cast<quintptr>(ptr))); }

void* VarToPointer(const Variant& value) { return reinterpret_cast<void*>(quintptr(VarToInt64Value(value))); }
