// What the class registry needs of the scripter that owns it.
//
// The scripter derives from this interface; a registry without scripter (tests, tools) uses
// the defaults. Handlers bound to the scripter carry this interface's address as their data
// pointer, so that copying members can rebind them to another scripter.
#pragma once

#include <QString>
#include <QtGlobal>

class TwsClass;
class TwsClasses;
class TwsObjects;
class TwsHostClass;
class TTypeInfo;
// ---- event binding ----
class TObject;
class TPropertyInfo;
class TwsVirtualMachine;
class Variant;

class TwsRegistryScripter {
public:
  virtual ~TwsRegistryScripter() = default;

  // Classes registered on demand take their public members from run-time type information.
  virtual bool AutoLoadClassUsingRTTI() const { return false; }
  // Object-valued members resolve to the untyped class instead of registering their class.
  virtual bool DeferObjectResolution() const { return false; }
  // The scripter's default instances; null when it has none.
  virtual TwsObjects* DefaultInstances() const { return nullptr; }

  // Registration from type information: the class's public and published members
  // (`byRTTI`), or its published members only. Null: the scripter has no type information
  // for the class, and the registry registers an entry without members.
  virtual TwsClass* DefineClassFromTypeInfo(TwsClasses& classes, const TwsHostClass* cls,
                                            const QString& name, bool byRTTI) {
    (void)classes, (void)cls, (void)name, (void)byRTTI;
    return nullptr;
  }
  // The script name of a library object; empty when unknown.
  virtual QString LibraryName(void* library) const {
    (void)library;
    return {};
  }
  // The owned component of `owner` named `name`. False when `owner` is no component; true with
  // a null `found` when it owns none of that name.
  virtual bool FindOwnedComponent(void* owner, const QString& name, void*& found) const {
    (void)owner, (void)name;
    found = nullptr;
    return false;
  }
  // The script class name a script-based object or form is registered under; empty for any
  // other object (then the host class's own name is used). May raise a run-time error.
  virtual QString ScriptClassNameOf(void* object) const {
    (void)object;
    return {};
  }

  // ---- event binding ----
  // A script reads (writes) the event property `propInfo` (a published property of method
  // kind) of `instance`: the scripter's event-property translation gives the value (takes the
  // value). False when the scripter translates none (then a read gives Null and a write does
  // nothing).
  virtual bool TranslateEventRead(TwsVirtualMachine* machine, TObject* instance, const TPropertyInfo* propInfo,
                                  Variant& value) {
    (void)machine, (void)instance, (void)propInfo, (void)value;
    return false;
  }
  virtual bool TranslateEventWrite(TwsVirtualMachine* machine, TObject* instance, const TPropertyInfo* propInfo,
                                   const Variant& value) {
    (void)machine, (void)instance, (void)propInfo, (void)value;
    return false;
  }

  // ---- registration by type information ----
  // The kinds of published properties that registration turns into script properties (bit n
  // for host kind n); the default admits event properties.
  virtual quint32 TypeInfoFilter() const;
  // The host class of script forms: their "Create" is not registered from type information.
  virtual const TwsHostClass* ScriptFormHostClass() const { return nullptr; }
  // Recursive registration met an enumeration type (a TEnumTypeInfo): its members become
  // global constants where the scripter keeps them; nothing without a scripter.
  virtual void AddEnumerationType(const TTypeInfo* typeInfo) { (void)typeInfo; }
};
