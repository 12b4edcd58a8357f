// The class registry of a scripter: one entry (`TwsClass`) per host class, record type,
// script-declared class, library or scope, each with its properties and methods and the
// native handlers the machine calls for them.
//
// Lookups: classes by name answer the first registered entry of a name, members the most
// recently registered member of a name; names compare with only the ASCII letters folded.
// All lookups are hash lookups.
//
// Registration by name replaces (`SetProp`, `SetProc`, `DefineProp`, `DefineMethod`); the
// `Add...` and `DefineNew...` variants append. An entry inherits by copy: linking an ancestor
// copies its members, and members registered later on an entry that stands for a host class
// are passed on to descendants that lack a member of that name (internal and library classes
// neither pass on nor inherit).
#pragma once

#include "engine/registry/members.h"
#include "engine/registry/name_index.h"
#include "engine/registry/rtti_types.h"
#include "engine/values/host_objects.h"
#include "engine/values/ordinal_types.h"
#include "engine/values/type_kinds.h"
#include "engine/vm/machine_proc.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <memory>
#include <vector>

class TwsClasses;
class TwsObjects;
class TwsRegistryScripter;

// A short string host variable: a length byte and up to 255 one-byte characters.
struct TwsShortString {
  quint8 Length = 0;
  quint8 Chars[255] = {};
};

// The implicit-class reference a compiled script keeps for an entry registered on demand.
class TwsClassRef {
public:
  qint32 ClassIndex() const { return FClassIndex; }
  qint32 ElementIndex() const { return FElementIndex; }
  bool ElementIsMethod() const { return FElementIsMethod; }
  qint32 ElementClassIndex() const { return FElementClassIndex; }

  // Re-registers the implicit class after a compiled image was loaded: the owning entry is
  // `internalClass` when the element's class name names an internal object class, else
  // `classes`' entry found by index and name; the member by index and name; then the member's
  // class is registered on demand. Any failure: EwsInternalError "Error loading implicit class
  // reference.\r\n" + the failure's message.
  void CheckLoaded(TwsClasses& classes, TwsClass* internalClass) const;

  qint32 FClassIndex = 0;
  qint32 FElementIndex = 0;
  bool FElementIsMethod = false;
  QString FElementName;
  QString FClassName;
  QString FElementClassName;
  qint32 FElementClassIndex = 0;
};

class TwsClassRefs {
public:
  explicit TwsClassRefs(void* script = nullptr) : FScript(script) {}
  void* Script() const { return FScript; }
  int Count() const { return int(FItems.size()); }
  const TwsClassRef& GetItem(int index) const;
  TwsClassRef& Add(qint32 classIndex, qint32 elementIndex, qint32 elementClassIndex, bool elementIsMethod,
                   const QString& className, const QString& elementName, const QString& elementClassName);

private:
  void* FScript;
  std::vector<TwsClassRef> FItems;
};

class TwsClass {
public:
  // An entry of `classes` (null for the untyped class).
  TwsClass(TwsClasses* classes, const QString& name, const TwsHostClass* classRef = nullptr);
  ~TwsClass();
  TwsClass(const TwsClass&) = delete;
  TwsClass& operator=(const TwsClass&) = delete;

  // ---- properties ----
  const QString& Name() const { return FName; }
  TwsClasses* Classes() const { return FClasses; }
  TwsRegistryScripter* Scripter() const;
  TwsProperties& Properties() { return FProperties; }
  const TwsProperties& Properties() const { return FProperties; }
  void SetProperties(const TwsProperties& source) { FProperties.CopyFrom(source); }
  TwsMethods& Methods() { return FMethods; }
  const TwsMethods& Methods() const { return FMethods; }
  void SetMethods(const TwsMethods& source) { FMethods.CopyFrom(source); }
  const QString& AncestorName() const { return FAncestorName; }
  void SetAncestorName(const QString& name) { FAncestorName = name; }
  const TwsHostClass* ClassRef() const { return FClassRef; }
  void SetClassRef(const TwsHostClass* cls) { FClassRef = cls; }
  const void* RecordRef() const { return FRecordRef; }
  TwsClass* Ancestor() const { return FAncestor; }
  const std::vector<TwsClass*>& Descendants() const { return FDescendants; }
  TwsProperty* DefaultProperty() const { return FDefaultProperty; }
  void* BaseScript() const { return FBaseScript; }
  bool IsImplicit() const { return FImplicitClassRef != nullptr; }
  const TwsClassRef* ImplicitClassRef() const { return FImplicitClassRef.get(); }
  // Position in the registry; -1 outside one.
  int Index() const { return FIndex; }
  // The host class derives from the internal-object class / the library class.
  bool IsInternalClass() const;
  bool IsLibraryClass() const;

  // ---- properties of the entry ----
  TwsProperty* AddProp(const QString& name, TwsTypeKind dataType, TGenericProc getter, TGenericProc setter,
                       const TwsHostClass* propertyClass = nullptr, bool isClassProp = false,
                       qint32 indexCount = 0);
  TwsProperty* SetProp(const QString& name, TwsTypeKind dataType, TGenericProc getter, TGenericProc setter,
                       const TwsHostClass* propertyClass = nullptr, bool isClassProp = false,
                       qint32 indexCount = 0);
  // Nothing (null) for a variant property with no bound handler and no class; else SetProp.
  TwsProperty* DefineProp(const QString& name, TwsTypeKind dataType, TMachineProc getter, TMachineProc setter,
                          const TwsHostClass* propertyClass = nullptr, bool isClassProp = false,
                          qint32 indexCount = 0);
  // As DefineProp, appending.
  TwsProperty* DefineNewProp(const QString& name, TwsTypeKind dataType, TMachineProc getter, TMachineProc setter,
                             const TwsHostClass* propertyClass = nullptr, bool isClassProp = false,
                             qint32 indexCount = 0);

  TwsProperty* AddIntegerProp(const QString& name, TGenericProc getter, TGenericProc setter, bool isClassProp = false);
  TwsProperty* AddStringProp(const QString& name, TGenericProc getter, TGenericProc setter, bool isClassProp = false);
  TwsProperty* AddBooleanProp(const QString& name, TGenericProc getter, TGenericProc setter, bool isClassProp = false);
  TwsProperty* AddFloatProp(const QString& name, TGenericProc getter, TGenericProc setter, bool isClassProp = false);
  TwsProperty* AddVariantProp(const QString& name, TGenericProc getter, TGenericProc setter, bool isClassProp = false);
  TwsProperty* AddObjectProp(const QString& name, TGenericProc getter, TGenericProc setter,
                             const TwsHostClass* propertyClass, bool isClassProp = false);
  TwsProperty* DefineIntegerProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
  TwsProperty* DefineStringProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
  TwsProperty* DefineBooleanProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
  TwsProperty* DefineFloatProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
  TwsProperty* DefineVariantProp(const QString& name, TMachineProc getter, TMachineProc setter, bool isClassProp = false);
  TwsProperty* DefineObjectProp(const QString& name, TMachineProc getter, TMachineProc setter,
                                const TwsHostClass* propertyClass, bool isClassProp = false);

  // ---- methods ----
  TwsMethod* AddProc(const QString& name, void* code, qint32 argCount, TwsTypeKind resultDataType, TGenericProc proc,
                     const TwsHostClass* resultClass = nullptr, bool isClassMethod = false, qint32 defArgCount = 0);
  TwsMethod* SetProc(const QString& name, void* code, qint32 argCount, TwsTypeKind resultDataType, TGenericProc proc,
                     const TwsHostClass* resultClass = nullptr, bool isClassMethod = false, qint32 defArgCount = 0,
                     const QString& parameterHints = QString());
  TwsMethod* DefineMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                          const TwsHostClass* resultClass, TMachineProc proc, bool isClassMethod = false,
                          qint32 defArgCount = 0, const QString& parameterHints = QString());
  TwsMethod* AddMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                       const TwsHostClass* resultClass, TGenericProc proc, bool isClassMethod = false,
                       qint32 defArgCount = 0);
  TwsMethod* DefineNewMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                             const TwsHostClass* resultClass, TMachineProc proc, bool isClassMethod = false,
                             qint32 defArgCount = 0);

  // ---- constants, objects, host variables ----
  TwsProperty* AddConstant(const QString& name, const Variant& value);
  // The members of an enumeration type as constants (not "False" and "True"; Boolean types
  // register nothing). EwsInternalError for no type.
  void AddEnumeration(const TwsEnumTypeInfo* typeInfo);
  // `object` must be a live object or come with its class.
  TwsProperty* AddObject(const QString& name, void* object, const TwsHostClass* objectClass = nullptr);
  // A host variable as read-write property; the variable must outlive the registry or be
  // removed first (RemoveProperty).
  TwsProperty* AddVariable(const QString& name, Variant& var);
  TwsProperty* AddVariable(const QString& name, double& var);
  TwsProperty* AddExtendedVariable(const QString& name, double& var);
  TwsProperty* AddVariable(const QString& name, float& var);
  TwsProperty* AddVariable(const QString& name, QString& var);
  TwsProperty* AddVariable(const QString& name, TwsShortString& var);
  TwsProperty* AddWideStringVariable(const QString& name, QString& var);
  TwsProperty* AddVariable(const QString& name, qint32& var);
  TwsProperty* AddVariable(const QString& name, bool& var);

  // Sets the property's handlers and value, and those of the same-named property of every
  // descendant, recursively.
  void BindValue(TwsProperty* property, TGenericProc getter, TGenericProc setter, const Variant& value);

  // ---- lookup and maintenance ----
  TwsProperty* PropertyByName(const QString& name) const { return FProperties.PropertyByName(name); }
  TwsMethod* MethodByName(const QString& name) const { return FMethods.MethodByName(name); }
  TwsProperty* ClassPropertyByName(const QString& name) const { return FProperties.ClassPropertyByName(name); }
  TwsMethod* ClassMethodByName(const QString& name) const { return FMethods.ClassMethodByName(name); }
  // This entry or the nearest ancestor named `className`.
  TwsClass* CastFromString(const QString& className);
  void RemoveProperty(const QString& name);
  bool IsDefaultInstance() const;
  void SetDefaultProperty(TwsProperty* property);
  // Links the ancestor entry named `ancestorName` (registering the host parent class first)
  // and, unless this is an internal class, copies its members.
  void LinkAncestor(const QString& ancestorName);
  // `element` is a TwsProperty or a TwsMethod of some entry of the same registry.
  void SetImplicitElement(const TwsProperty* element);
  void SetImplicitElement(const TwsMethod* element);

  // ---- fields, named as in the design ----
  const void* FRecordRef = nullptr;
  void* FBaseScript = nullptr;

private:
  friend class TwsClasses;
  friend class TwsProperty;
  friend class TwsMethod;
  friend class TwsProperties;
  bool PassesOn() const;  // has a host class and is neither an internal nor a library class
  void PropagateProp(const TwsProperty& p, bool replace);
  void PropagateProc(const TwsMethod& m, bool replace, const QString& hints);
  void SetImplicit(int elementIndex, bool isMethod, const QString& elementName, const TwsClass* owner);
  TwsProperty* DefineVariableProp(const QString& name, const void* address, TGenericProc getter, TGenericProc setter);

  TwsClasses* FClasses;
  QString FName;
  TwsProperties FProperties;
  TwsMethods FMethods;
  const TwsHostClass* FClassRef;
  QString FAncestorName;
  TwsClass* FAncestor = nullptr;
  std::vector<TwsClass*> FDescendants;
  TwsProperty* FDefaultProperty = nullptr;
  std::unique_ptr<TwsClassRef> FImplicitClassRef;
  int FIndex = -1;
};

class TwsClasses {
public:
  explicit TwsClasses(TwsRegistryScripter* scripter = nullptr) : FScripter(scripter) {}
  ~TwsClasses();
  TwsClasses(const TwsClasses&) = delete;
  TwsClasses& operator=(const TwsClasses&) = delete;

  TwsRegistryScripter* Scripter() const { return FScripter; }
  int Count() const { return int(FItems.size()); }
  TwsClass* GetItem(int index) const;
  TwsClass* operator[](int index) const { return GetItem(index); }
  // The first entry of that name; -1 / null when none.
  int IndexOf(const QString& name) const;
  TwsClass* ClassByName(const QString& name) const { return FIndexByName.First(name); }

  // Appends an entry (even when one of that name exists).
  TwsClass* Add(const QString& name, const TwsHostClass* classRef = nullptr, const QString& ancestorName = QString());
  // A host class with its published members: the scripter's type information when it has
  // some, else an entry without members; the parent class is registered and linked first.
  // An entry of that name is returned as it is.
  TwsClass* DefinePublishedClass(const TwsHostClass* cls, const QString& className = QString());
  // On-demand registration (see the scripter's AutoLoadClassUsingRTTI).
  TwsClass* AutoDefineClass(const TwsHostClass* cls, const QString& className = QString());
  // True (and the new entry) when the class had to be registered.
  bool TestCheckLoaded(const TwsHostClass* cls, TwsClass*& currentClass, const QString& className = QString());
  int ImplicitClassCount() const;

  // ---- registration by type information ----
  // A reflected class with its published properties whose kinds are in `kinds` (the parent
  // and, for an alias, the class under its own name registered the same way first). An entry
  // of that name that has a host class is returned unchanged.
  TwsClass* DefinePublishedClass(const TClassInfo* cls, const QString& className, TTypeKinds kinds);
  // A reflected class with its declared methods, properties, indexed properties and fields,
  // filtered and redefined as `options` say.
  TwsClass* DefineClass(const TClassInfo* cls, const TDefineClassOptions& options,
                        const QString& className = QString());
  // The entry of a record type (the type's own name when `recordName` is empty).
  TwsClass* DefineRecordClass(const TTypeInfo* type, const QString& recordName = QString());
  // A record entry with the fixed methods "Create" and "Free".
  TwsClass* DefineRecord(const TTypeInfo* type, const QString& recordName = QString());
  // DefineRecord under the type's own name, then its fields and declared methods.
  TwsClass* DefineRecordByRTTI(const TTypeInfo* type);

private:
  // ---- registration by type information ----
  void RegisterReferencedType(const TTypeInfo* type, const TDefineClassOptions& options);
  void RegisterRecordTypeOf(const TTypeInfo* type);
  TwsRegistryScripter* FScripter;
  std::vector<std::unique_ptr<TwsClass>> FItems;
  TwsNameIndex<TwsClass> FIndexByName;
};
