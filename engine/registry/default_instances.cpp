/*
 * Keeps a registry's named host instances and finds the one that supplies a given method, property
 * or class. Adding settles the host class and the name first, then gets the class entry and
 * records the object as live. Member lookups read each instance's entry at call time, so members
 * registered later are found too.
 */
#include "engine/registry/default_instances.h"

#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/registry/registry_scripter.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"

// Resolves by name in this object's own registry, so passing a later duplicate entry stores the
// first one registered under that name.
void TwsObject::SetwsClass(TwsClass* cls) {
  TwsClass* entry = (cls && FClasses) ? FClasses->ClassByName(cls->Name()) : nullptr;
  if (!entry)
    RaiseDefinitionError(FormatMessage(wsmsg::SUndefinedDefaultInstanceClass, {cls ? cls->Name() : QString()}));
  FwsClass = entry;
}

void TwsObject::Assign(const TwsObject& source) {
  FName = source.FName;
  FInstance = source.FInstance;
  FwsClass = source.FwsClass;
}

TwsObject* TwsObjects::GetItem(int index) const {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)].get();
}

TwsObject* TwsObjects::Add(void* instance, const QString& name, const QString& className,
                           const TwsHostClass* instanceClass) {
  if (!instance) RaiseDefinitionError(QString::fromUtf8(wsmsg::SInvalidDefaultInstance));
  const TwsHostClass* cls = instanceClass ? instanceClass : TwsLiveObjects::ClassOf(instance);
  QString instanceName = name;
  if (instanceName.isEmpty() && cls) {
    TwsRegistryScripter* scripter = FClasses ? FClasses->Scripter() : nullptr;
    if (scripter && cls->InheritsFrom(wsScripterLibraryHostClass())) instanceName = scripter->LibraryName(instance);
    if (instanceName.isEmpty()) instanceName = cls->ClassName();
  }
  // A taken name returns the existing object, and the new instance is neither stored nor
  // registered as live. Two unnamed instances that both fall back to the same class name therefore
  // share the first one's object.
  if (TwsObject* known = FIndexByName.First(instanceName)) return known;
  // The class of an instance must be known: an unknown object is no instance a script may use.
  if (!cls || !FClasses) RaiseDefinitionError(QString::fromUtf8(wsmsg::SInvalidDefaultInstance));
  TwsClass* entry = FClasses->AutoDefineClass(cls, className);
  TwsLiveObjects::Register(instance, cls);
  FItems.push_back(std::make_unique<TwsObject>(FClasses, instanceName, instance, entry));
  // The index keeps a raw pointer, which stays valid when FItems grows because each object is
  // allocated separately.
  FIndexByName.Add(instanceName, FItems.back().get());
  return FItems.back().get();
}

int TwsObjects::IndexOf(const QString& name) const {
  TwsObject* o = FIndexByName.First(name);
  if (!o) return -1;
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == o) return i;
  return -1;
}

// The instances are added in registration order, but the methods of one (the scripter's
// internal instance) can be registered after the instances that follow it: the latest
// registered method of the name wins, so a host's global routine replaces a library's.
int TwsObjects::FindInstanceByMethodName(const QString& methodName, TwsMethod*& method) const {
  int found = -1;
  method = nullptr;
  for (int i = Count() - 1; i >= 0; --i) {
    TwsClass* cls = FItems[size_t(i)]->wsClass();
    TwsMethod* m = cls ? cls->MethodByName(methodName) : nullptr;
    // With registration 5 at index 2 and 9 at index 0, the scan takes 2 first, then 0. On a tie,
    // as when two instances share an entry, the strict comparison keeps the higher index.
    if (m && (!method || m->Registration() > method->Registration())) {
      method = m;
      found = i;
    }
  }
  return found;
}

// Unlike methods, the last added instance with the property wins, whenever the property was
// registered.
int TwsObjects::FindInstanceByPropertyName(const QString& propertyName, TwsProperty*& property) const {
  for (int i = Count() - 1; i >= 0; --i) {
    TwsClass* cls = FItems[size_t(i)]->wsClass();
    if (TwsProperty* p = cls ? cls->PropertyByName(propertyName) : nullptr) {
      property = p;
      return i;
    }
  }
  property = nullptr;
  return -1;
}

TwsObject* TwsObjects::FindInstanceByClassName(const QString& className) const {
  for (int i = Count() - 1; i >= 0; --i) {
    TwsClass* cls = FItems[size_t(i)]->wsClass();
    if (cls && wsSameName(cls->Name(), className)) return FItems[size_t(i)].get();
  }
  return nullptr;
}

// Compares entry pointers, so another entry of the same name does not count, unlike in
// FindInstanceByClassName.
bool TwsObjects::HasClass(const TwsClass* cls) const {
  for (const auto& o : FItems)
    if (o->wsClass() == cls) return true;
  return false;
}
