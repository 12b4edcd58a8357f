// The host classes and interfaces the registry gives a special meaning.
//
// Internal objects (the scripter's and the units' default instances of global routines) and
// script libraries are scopes, not classes: members registered on them are not passed on to
// descendants, and they do not inherit members. Their host class descriptions derive from the
// two base descriptions below.
#pragma once

#include "engine/values/host_objects.h"

#include <QString>

// Base description of the engine's internal-object classes ("TwsInternalObject").
const TwsHostClass* wsInternalObjectHostClass();
// Base description of the library classes ("TwsScripterLibrary").
const TwsHostClass* wsScripterLibraryHostClass();
// Description of the registry's own entries, which travel to scripts as class references.
const TwsHostClass* wsClassEntryHostClass();

// An object held by an interface value that can hand out the host object behind it.
class IwsInterfacedObject {
public:
  virtual ~IwsInterfacedObject() = default;
  virtual void* GetObjectReference() = 0;
};

// A host type as a member's declared type (extended type information); only its name is
// needed here.
class TwsTypeRef {
public:
  virtual ~TwsTypeRef() = default;
  virtual QString TypeName() const = 0;
};
