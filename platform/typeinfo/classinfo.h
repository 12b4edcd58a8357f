// TClassInfo: the description of a host class, and the process-wide class registry.
//
// Members are listed in declaration order, ancestors first; a descendant that redeclares a
// property takes the ancestor's place in that order. Lookups by name are hash lookups along
// the (short) parent chain. A class describes its members lazily, on the first question, so
// classes may refer to each other (and to themselves) freely while they are described.
#pragma once

#include "platform/typeinfo/members.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TObject;

class TClassInfo : public TTypeInfo {
public:
  // Creates an instance with an owner (the virtual constructor); the owner may be null.
  using Factory = std::function<TObject*(TObject* owner)>;

  TClassInfo(QString name, std::function<const TClassInfo*()> parent, std::function<void(TClassInfo&)> describe);
  ~TClassInfo() override;

  const QString& ClassName() const { return Name(); }
  const TClassInfo* ClassParent() const { return FParent; }
  // True when this class is `ancestor` or derives from it (false for null).
  bool InheritsFrom(const TClassInfo* ancestor) const;
  // The same by name (ASCII case-insensitive).
  bool InheritsFrom(const QString& ancestorName) const;

  bool HasFactory() const;
  // A new instance; ETypeInfoError when the class has no factory (an abstract class).
  TObject* CreateInstance(TObject* owner = nullptr) const;

  // Members, ancestors first.
  const QList<const TPropertyInfo*>& Properties() const;
  const QList<const TMethodInfo*>& Methods() const;
  const QList<const TFieldInfo*>& Fields() const;
  // Members this class itself declares, in declaration order.
  const QList<const TPropertyInfo*>& DeclaredProperties() const;
  const QList<const TMethodInfo*>& DeclaredMethods() const;
  const QList<const TFieldInfo*>& DeclaredFields() const;
  // Properties filtered by visibility (e.g. only published ones), ancestors first.
  QList<const TPropertyInfo*> PropertiesWith(TMemberVisibility visibility) const;

  // Lookups (the most derived declaration wins); null / empty when none.
  const TPropertyInfo* FindProperty(const QString& name) const;
  const TFieldInfo* FindField(const QString& name) const;
  // Every method of that name: this class's own in declaration order, then its ancestors'.
  QList<const TMethodInfo*> FindMethods(const QString& name) const;
  // The first of FindMethods whose parameter count is `argCount`; null when none.
  const TMethodInfo* FindOverload(const QString& name, qsizetype argCount) const;
  // The default (array) property, inherited ones included; null when none.
  const TPropertyInfo* DefaultProperty() const;

  // Used by the registration (only while the class is being described).
  void SetFactory(Factory factory);
  TPropertyInfo* AddProperty(std::unique_ptr<TPropertyInfo> prop);
  TMethodInfo* AddMethod(std::unique_ptr<TMethodInfo> method);
  TFieldInfo* AddField(std::unique_ptr<TFieldInfo> field);

private:
  void Ensure() const;
  void BuildAll() const;

  const TClassInfo* FParent;
  std::function<void(TClassInfo&)> FDescribe;
  Factory FFactory;
  mutable std::once_flag FOnce;
  mutable std::once_flag FAllOnce;
  std::vector<std::unique_ptr<TPropertyInfo>> FOwnProps;
  std::vector<std::unique_ptr<TMethodInfo>> FOwnMethods;
  std::vector<std::unique_ptr<TFieldInfo>> FOwnFields;
  QList<const TPropertyInfo*> FDeclProps;
  QList<const TMethodInfo*> FDeclMethods;
  QList<const TFieldInfo*> FDeclFields;
  QHash<QString, const TPropertyInfo*> FPropIndex;
  QHash<QString, QList<const TMethodInfo*>> FMethodIndex;
  QHash<QString, const TFieldInfo*> FFieldIndex;
  const TPropertyInfo* FDefaultProp = nullptr;
  mutable QList<const TPropertyInfo*> FAllProps;
  mutable QList<const TMethodInfo*> FAllMethods;
  mutable QList<const TFieldInfo*> FAllFields;
};

// ---- the process-wide class registry (thread-safe) ----
// Adds `cls` under its name. Never replaces a registered class and never fails: a second
// class of a taken name is ignored. Null is ignored.
void RegisterClass(const TClassInfo* cls);
// Registers each class.
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
// The class of that name (ASCII case-insensitive), or null.
const TClassInfo* GetClass(const QString& name);
// The class of that name; EClassNotFound "Class %s not found" when there is none.
const TClassInfo* FindClass(const QString& name);
// Every registered class, in registration order.
QList<const TClassInfo*> RegisteredClasses();
