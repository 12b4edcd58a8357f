// Default instances: host objects whose members scripts call without a qualifier.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "engine/registry/name_index.h"

class TwsClass;
class TwsClasses;
class TwsMethod;
class TwsProperty;

class TwsObject {
public:
  TwsObject(TwsClasses* classes, QString name, void* instance, TwsClass* cls)
      : FClasses(classes), FName(std::move(name)), FInstance(instance), FwsClass(cls) {}

  const QString& Name() const { return FName; }
  void* Instance() const { return FInstance; }
  TwsClass* wsClass() const { return FwsClass; }
  // Stores the registry's entry of `cls`'s name; EwsDefinitionError "Undefined default
  // instance class '%s'" when the registry has none.
  void SetwsClass(TwsClass* cls);
  // Copies name, instance and class.
  void Assign(const TwsObject& source);

private:
  TwsClasses* FClasses;
  QString FName;
  void* FInstance;
  TwsClass* FwsClass;
};

class TwsObjects {
public:
  explicit TwsObjects(TwsClasses* classes) : FClasses(classes) {}
  TwsObjects(const TwsObjects&) = delete;
  TwsObjects& operator=(const TwsObjects&) = delete;

  TwsClasses* Classes() const { return FClasses; }
  int Count() const { return int(FItems.size()); }
  TwsObject* GetItem(int index) const;
  TwsObject* operator[](int index) const { return GetItem(index); }
  // Adds `instance` under `name` (empty: the library name, else the host class name); an
  // instance of that name is returned unchanged. `instance` must be a live object or come
  // with its class. EwsDefinitionError "Invalid zoDovido default instance" for null.
  TwsObject* Add(void* instance, const QString& name = QString(), const QString& className = QString(),
                 const class TwsHostClass* instanceClass = nullptr);
  // The first instance of that name; -1 when none.
  int IndexOf(const QString& name) const;
  // From the last added instance back: the first whose class has such a member.
  int FindInstanceByMethodName(const QString& methodName, TwsMethod*& method) const;
  int FindInstanceByPropertyName(const QString& propertyName, TwsProperty*& property) const;
  TwsObject* FindInstanceByClassName(const QString& className) const;
  // Some instance has `cls` as its class.
  bool HasClass(const TwsClass* cls) const;

private:
  TwsClasses* FClasses;
  std::vector<std::unique_ptr<TwsObject>> FItems;
  TwsNameIndex<TwsObject> FIndexByName;
};
