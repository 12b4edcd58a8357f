#pragma once
// Small helpers the member callbacks of the routine families share.

#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"
#include "scriptapi/globals/global_object.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/registry/member_catalog.h"

namespace qv_routines {

// The object twin of a routine: the current-object guard, then the routine itself.
template <void (*F)(TwsVirtualMachine*)>
void Guarded(TwsVirtualMachine* m) {
  if (QvGlobalObjOf(m)) F(m);
}

inline void ReturnObject(TwsVirtualMachine* m, TObject* object) { m->ReturnOutputArg(HostObjectToVar(object)); }

// An object argument that must be of class T (null stays null); another class raises the
// platform's invalid-typecast error.
template <class T>
T* ObjectArgAs(TwsVirtualMachine* m, int index) {
  TObject* o = TQuorvelRttiBridge::InputObject(m, index);
  if (!o) return nullptr;
  T* t = dynamic_cast<T*>(o);
  if (!t) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return t;
}

inline const TwsHostClass* HostClass(const TClassInfo* cls) { return wsHostClassOf(cls); }

}  // namespace qv_routines

// Definitions of each family, collected by plugins.cpp.
void QvAddUtilityMembers(TQvMemberCatalog& catalog);
void QvAddCloudMembers(TQvMemberCatalog& catalog);
void QvAddFlowMembers(TQvMemberCatalog& catalog);
void QvAddLegacyMembers(TQvMemberCatalog& catalog);

// The compatibility store's shared property procs (the write side of three data-access
// properties too).
TMachineProc QvCompatPropertyGetter();
TMachineProc QvCompatPropertySetter();
