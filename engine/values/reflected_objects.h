// Objects of the host's reflection layer (TObject, platform/typeinfo) as script values.
//
// A reflected class is known to the engine through one host class description per class,
// made on first use and kept for the process, so class checks and registry lookups by class
// name work for reflected objects like for any other host object.
//
// Lifetime: a reflected object handed to a script is recorded in the live-object registry
// with its class; the engine watches the reflection layer's destruction hooks and forgets an
// object as soon as its destruction begins, so a script can never reach a destroyed object
// (its reference is refused with a run-time error).
#pragma once

#include "engine/values/host_objects.h"
#include "platform/rtl/variant.h"

class TClassInfo;
class TObject;

// The description the engine knows a reflected class by.
class TwsReflectedClass : public TwsHostClass {
public:
  TwsReflectedClass(const TClassInfo* info, const TwsHostClass* parent);
  const TClassInfo* Info() const { return FInfo; }

private:
  const TClassInfo* FInfo;
};

// One description per reflected class (its parent's description as parent); null for null.
// Thread-safe.
const TwsHostClass* wsHostClassOf(const TClassInfo* cls);
// The reflected class a description stands for; null when it stands for none.
const TClassInfo* wsClassInfoOf(const TwsHostClass* cls);

// The script value of a reflected object (ObjectToVar with the object's class); the null
// reference for null. An object whose destruction has begun is not recorded, so the value
// names no live object.
Variant HostObjectToVar(const TObject* obj);
// The reflected object a script value refers to; null for the null reference. Raises
// EwsRuntimeError for a value that names no live object or an object that is no reflected one.
TObject* VarToHostObject(const Variant& value);

// Makes sure destroyed reflected objects leave the live-object registry (idempotent; done
// by wsHostClassOf and HostObjectToVar on their first use).
void wsWatchHostObjectLifetimes();
