// Object, pointer and class references as script values.
//
// An object is a value of code varInt64 holding the object's address; the null reference is
// 0. `VarToObject` reads the number with the script rules (`VarToInt64Value`), so Null,
// Empty, False and text that reads as 0 give the null reference; any other number must be
// the address of a live host object (host_objects.h), else the conversion raises
// EwsRuntimeError "Invalid object reference: ...", which a running script reports as a
// run-time error. Untyped addresses (`PointerToVar`, native call buffers) are not checked.
#pragma once

#include "engine/values/host_objects.h"
#include "platform/rtl/variant.h"

// Records `obj` as live (with `cls` when given) and returns its reference value.
Variant ObjectToVar(const void* obj, const TwsHostClass* cls = nullptr);
// The live object a value refers to; null for the null reference. Raises EwsRuntimeError for
// a number that names no live object.
void* VarToObject(const Variant& value);
// As above, and when both the object's class and `expected` are known, the object's class
// must be `expected` or derive from it (EwsRuntimeError otherwise).
void* VarToObject(const Variant& value, const TwsHostClass* expected);
// Never raises: false for a value that is no valid reference (then `obj` is null).
bool TryVarToObject(const Variant& value, void*& obj);

template <class T>
T* VarToObjectAs(const Variant& value, const TwsHostClass* expected = nullptr) {
  return static_cast<T*>(VarToObject(value, expected));
}

// Untyped addresses (host variables, native call buffers): no liveness check.
Variant PointerToVar(const void* ptr);
void* VarToPointer(const Variant& value);
