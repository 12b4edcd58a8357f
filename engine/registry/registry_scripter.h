// What the class registry needs of the scripter that owns it.
//
// The scripter derives from this interface; a registry without scripter (tests, tools) uses
// the defaults. Handlers bound to the scripter carry this interface's address as their data
// pointer, so that copying members can rebind them to another scripter.
#pragma once

#include <QString>

class TwsClass;
class TwsClasses;
class TwsObjects;
class TwsHostClass;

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
};
