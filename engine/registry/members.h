// Members of a registry entry: properties (also constants, objects and host variables),
// methods and their argument definitions, each list with hash lookups by name.
//
// Names compare with the engine's name comparison; a list answers a name with the most
// recently registered member of that name. Members keep the spelling they were registered
// with.
#pragma once

#include "engine/registry/name_index.h"
#include "engine/values/host_objects.h"
#include "engine/values/type_kinds.h"
#include "engine/vm/machine_proc.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <initializer_list>
#include <memory>
#include <vector>

class TwsClass;
class TwsClasses;
class TwsProperties;
class TwsMethods;
class TwsRegistryScripter;
class TwsTypeRef;
class TPropertyInfo;

// Raises the lists' index error (EListError "List index out of bounds (%d)").
[[noreturn]] void wsListIndexError(int index);

// ---- properties ----

class TwsProperty {
public:
  explicit TwsProperty(TwsProperties* owner);
  TwsProperty(const TwsProperty&) = delete;
  TwsProperty& operator=(const TwsProperty&) = delete;

  TwsRegistryScripter* Scripter() const { return FScripter; }
  const QString& Name() const { return FName; }
  void SetName(const QString& name);
  TwsTypeKind DataType() const { return FDataType; }
  const TGenericProc& Getter() const { return FGetter; }
  const TGenericProc& Setter() const { return FSetter; }
  bool Writeable() const { return FSetter.Assigned(); }
  const Variant& Value() const { return FValue; }
  bool IsClassProp() const { return FIsClassProp; }
  qint32 IndexCount() const { return FIndexCount; }
  const void* PropInfo() const { return FPropInfo; }
  const TwsTypeRef* PropType() const { return FPropType; }
  // The declared type's name, else the property-class name text, else empty.
  QString PropTypeName() const;
  // The owning entry.
  TwsClass* wsClass() const;
  TwsProperties* Owner() const { return FOwner; }
  // Position in the owner's list.
  int Index() const { return FIndex; }

  // Copies everything but the class-name text; handlers bound to `source` are rebound to
  // this property, handlers bound to the source's scripter to this one's.
  void Assign(const TwsProperty& source);
  // The entry the value's class resolves to (cached on first use): see the registry header.
  TwsClass* UpdateObjectInfo(TwsClass*& currentClass);

  TwsRegistryScripter* FScripter = nullptr;
  TwsTypeKind FDataType = tkNone;
  TGenericProc FGetter;
  TGenericProc FSetter;
  const TwsHostClass* FPropertyClass = nullptr;
  QString FPropertyClassName;
  TwsClass* FVirtualClass = nullptr;
  const void* FPropInfo = nullptr;
  const TwsTypeRef* FPropType = nullptr;
  Variant FValue;
  bool FIsClassProp = false;
  qint32 FIndexCount = 0;

private:
  friend class TwsProperties;
  TwsProperties* FOwner;
  QString FName;
  int FIndex = -1;
};

class TwsProperties {
public:
  explicit TwsProperties(TwsClass* owner) : FClass(owner) {}
  TwsProperties(const TwsProperties&) = delete;
  TwsProperties& operator=(const TwsProperties&) = delete;

  TwsClass* wsClass() const { return FClass; }
  int Count() const { return int(FItems.size()); }
  TwsProperty* GetItem(int index) const;
  TwsProperty* operator[](int index) const { return GetItem(index); }
  // Index of the last property of that name; -1 when none.
  int IndexOf(const QString& name) const;
  TwsProperty* PropertyByName(const QString& name) const { return FIndexByName.Last(name); }
  // The last property of that name whose class flag is set.
  TwsProperty* ClassPropertyByName(const QString& name) const;
  // Appends an empty property named `name`.
  TwsProperty* Add(const QString& name);
  // Frees `property` (one of this list).
  void Remove(TwsProperty* property);
  // Replaces the content with copies of `source`'s properties.
  void CopyFrom(const TwsProperties& source);
  // ---- registration by type information ----
  // Appends a property for the published host property `propInfo` (a TPropertyInfo): its name
  // and kind, the published-property handlers for the accessors it has, and its class.
  TwsProperty* AddByRTTI(const TPropertyInfo* propInfo);

private:
  friend class TwsProperty;
  TwsClass* FClass;
  std::vector<std::unique_ptr<TwsProperty>> FItems;
  TwsNameIndex<TwsProperty> FIndexByName;
};

// ---- argument definitions ----

enum TwsArgumentModifier : unsigned char { moNone = 0, moConst = 1, moVar = 2 };

class TwsDataDef {
public:
  TwsDataDef() = default;
  TwsDataDef(QString name, TwsTypeKind dataType, TwsArgumentModifier modifier)
      : FName(std::move(name)), FDataType(dataType), FModifier(modifier) {}

  const QString& Name() const { return FName; }
  TwsTypeKind DataType() const { return FDataType; }
  TwsArgumentModifier Modifier() const { return FModifier; }
  void SetModifier(TwsArgumentModifier m) { FModifier = m; }
  const QString& DataTypeName() const { return FDataTypeName; }
  const QString& DefaultValueText() const { return FDefaultValueText; }

  QString FName;
  TwsTypeKind FDataType = tkNone;
  TwsArgumentModifier FModifier = moNone;
  QString FDataTypeName;
  QString FDefaultValueText;
};

class TwsDataDefs {
public:
  int Count() const { return int(FItems.size()); }
  TwsDataDef& GetItem(int index);
  const TwsDataDef& GetItem(int index) const;
  TwsDataDef& Add(const QString& name, TwsTypeKind dataType = tkNone, TwsArgumentModifier modifier = moNone);
  // Exactly `count` definitions: new ones appended empty, surplus ones deleted from the end.
  void Resize(int count);
  void Clear() { FItems.clear(); }

private:
  std::vector<TwsDataDef> FItems;
};

// ---- methods ----

class TwsMethod {
public:
  explicit TwsMethod(TwsMethods* owner);
  TwsMethod(const TwsMethod&) = delete;
  TwsMethod& operator=(const TwsMethod&) = delete;

  TwsRegistryScripter* Scripter() const { return FScripter; }
  const QString& Name() const { return FName; }
  void SetName(const QString& name);
  const TGenericProc& Proc() const { return FProc; }
  TwsTypeKind ResultDataType() const { return FResultDataType; }
  qint32 ArgCount() const { return FArgCount; }
  // Also sizes the argument definitions to exactly `count`.
  void SetArgCount(qint32 count);
  qint32 DefArgCount() const { return FDefArgCount; }
  TwsDataDefs& ArgDefs() { return FArgDefs; }
  const TwsDataDefs& ArgDefs() const { return FArgDefs; }
  void SetArgDefs(const TwsDataDefs& defs) { FArgDefs = defs; }
  bool IsClassMethod() const { return FIsClassMethod; }
  void* Code() const { return FCode; }
  qint32 ByRefArgMask() const { return FByRefArgMask; }
  const TwsTypeRef* ResultType() const { return FResultType; }
  // The declared result type's name, else the result-class name text, else by result kind.
  QString ResultTypeName() const;
  // The result class derives from the library base class.
  bool ReturnsLibrary() const;
  TwsClass* wsClass() const;
  TwsMethods* Owner() const { return FOwner; }
  int Index() const { return FIndex; }
  // Process-wide order of registration (a copy keeps its source's): where several default
  // instances have a method of one name, the latest registered is the one scripts reach.
  quint64 Registration() const { return FRegistration; }
  // A new definition of the method: it counts as registered now.
  void Reregistered();
  // A copy a descendant inherits counts as registered with its source.
  void InheritRegistration(const TwsMethod& source) { FRegistration = source.FRegistration; }

  // Copies everything but the class-name text (handlers rebound as for properties).
  void Assign(const TwsMethod& source);
  TwsClass* UpdateObjectInfo(TwsClass*& currentClass);
  // Names, type names and default values of the arguments from a text such as
  // "S: string; Index: integer = 0".
  void UpdateParameterHints(const QString& hints);
  // Marks the given argument positions as by reference (replacing the earlier mask) and
  // passes the same to the same-named method of equal argument count in every descendant.
  void SetVarArgs(std::initializer_list<quint8> indexes);
  void SetVarArgs(const std::vector<quint8>& indexes);
  bool IsByRefArg(quint8 n) const;

  TwsRegistryScripter* FScripter = nullptr;
  TGenericProc FProc;
  TwsTypeKind FResultDataType = tkNone;
  const TwsTypeRef* FResultType = nullptr;
  qint32 FArgCount = 0;
  void* FCode = nullptr;
  TwsDataDefs FArgDefs;
  bool FIsClassMethod = false;
  qint32 FByRefArgMask = 0;
  qint32 FDefArgCount = 0;
  const TwsHostClass* FResultClass = nullptr;
  QString FResultClassName;
  TwsClass* FResultVirtualClass = nullptr;

private:
  friend class TwsMethods;
  void SetVarArgsLocal(const quint8* first, const quint8* last);
  TwsMethods* FOwner;
  QString FName;
  int FIndex = -1;
  quint64 FRegistration;
};

class TwsMethods {
public:
  explicit TwsMethods(TwsClass* owner) : FClass(owner) {}
  TwsMethods(const TwsMethods&) = delete;
  TwsMethods& operator=(const TwsMethods&) = delete;

  TwsClass* wsClass() const { return FClass; }
  int Count() const { return int(FItems.size()); }
  TwsMethod* GetItem(int index) const;
  TwsMethod* operator[](int index) const { return GetItem(index); }
  int IndexOf(const QString& name) const;
  TwsMethod* MethodByName(const QString& name) const { return FIndexByName.Last(name); }
  TwsMethod* ClassMethodByName(const QString& name) const;
  TwsMethod* Add(const QString& name);
  void Remove(TwsMethod* method);
  void CopyFrom(const TwsMethods& source);

private:
  friend class TwsMethod;
  TwsClass* FClass;
  std::vector<std::unique_ptr<TwsMethod>> FItems;
  TwsNameIndex<TwsMethod> FIndexByName;
};
