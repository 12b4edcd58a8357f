// What a host registers on the scripter: global routines, properties, constants, enumerations,
// host variables, objects, components, forms, default instances and classes. Global names go
// to the registry class of the internal instance, where every unit resolves them unqualified.
#include "engine/scripter/scripter.h"

#include "engine/registry/members.h"
#include "engine/registry/value_handlers.h"
#include "engine/values/errors.h"
#include "engine/values/messages.h"
#include "engine/values/ordinal_types.h"
#include "engine/values/reflected_objects.h"
#include "platform/component/component.h"
#include "platform/typeinfo/typeinfo.h"

namespace {

// An enumeration type of the host's type information as the registry reads it.
class TypeInfoEnumeration : public TwsEnumTypeInfo {
public:
  // Keeps only a reference to the type information, so info has to outlive the adapter.
  explicit TypeInfoEnumeration(const TEnumTypeInfo& info) : FInfo(info) {}
  QString TypeName() const override { return FInfo.Name(); }
  int MinValue() const override { return int(FInfo.MinValue()); }
  int MaxValue() const override { return int(FInfo.MaxValue()); }
  QString NameOf(int ordinal) const override { return FInfo.NameOf(ordinal); }

private:
  const TEnumTypeInfo& FInfo;
};

// Goes by the class the component reports for itself, not by the declared pointer type. It does
// not check comp, so callers must pass a non-null component.
const TwsHostClass* HostClassOf(const TComponent* comp) { return wsHostClassOf(comp->ClassType()); }

// The component behind an object address, when it is one that scripts may reach.
TComponent* ComponentAt(void* object) {
  // The address is looked up among the live objects before anything else is done with it, so null
  // or an address not recorded there ends here.
  if (!object || !TwsLiveObjects::IsLive(object)) return nullptr;
  const TClassInfo* info = wsClassInfoOf(TwsLiveObjects::ClassOf(object));
  // A void* carries no type. The class recorded for the address is what justifies the casts below,
  // and a class outside TComponent gives nullptr.
  if (!info || !info->InheritsFrom(TComponent::StaticClass())) return nullptr;
  // Treats the address as that of the TObject base and lets the compiler adjust it to TComponent.
  // A direct cast from void* would make no adjustment.
  return static_cast<TComponent*>(static_cast<TObject*>(object));
}

}  // namespace

TwsMethod* TwsCustomScripter::DefineMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                                           const TwsHostClass* resultClass, TMachineProc proc, bool isClassMethod,
                                           qint32 defArgCount, const QString& parameterHints) {
  return InternalClass()->DefineMethod(name, argCount, resultDataType, resultClass, proc, isClassMethod, defArgCount,
                                       parameterHints);
}

TwsProperty* TwsCustomScripter::DefineProp(const QString& name, TwsTypeKind dataType, TMachineProc getter,
                                           TMachineProc setter, const TwsHostClass* propertyClass, bool isClassProp,
                                           qint32 indexCount) {
  return InternalClass()->DefineProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

// Passes the address on as it is. AddComponent calls HostObjectToVar itself before it comes here.
TwsProperty* TwsCustomScripter::AddObject(const QString& name, void* object, const TwsHostClass* objectClass) {
  return InternalClass()->AddObject(name, object, objectClass);
}

void TwsCustomScripter::AddEnumeration(const TwsEnumTypeInfo* typeInfo) { InternalClass()->AddEnumeration(typeInfo); }

void TwsCustomScripter::AddEnumeration(const TTypeInfo* typeInfo) {
  // The cast gives null both for a null typeInfo and for type information of another class, so
  // both end in the same internal error.
  const auto* enumeration = dynamic_cast<const TEnumTypeInfo*>(typeInfo);
  if (!enumeration || enumeration->Kind() != TTypeKind::tkEnumeration)
    RaiseInternalError(QString::fromLatin1(wsmsg::SInvalidEnumTypeInfo));
  // Boolean is accepted but adds nothing: scripts already have True and False, so no constants are
  // defined for it.
  if (enumeration->IsBoolean()) return;
  // The adapter ends with this call, so the registry has to read the names and bounds it needs
  // before AddEnumeration returns.
  const TypeInfoEnumeration adapter(*enumeration);
  InternalClass()->AddEnumeration(&adapter);
}

// Binds the host's own variable rather than a snapshot: after V := V + 3 in a script, a host value
// of 1 has become 4. The variable must therefore live as long as its property is in use.
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, Variant& var) {
  return InternalClass()->AddVariable(name, var);
}
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, double& var) {
  return InternalClass()->AddVariable(name, var);
}
// Needs a name of its own because it takes the same double& as an AddVariable overload, and C++
// could not tell the two apart.
TwsProperty* TwsCustomScripter::AddExtendedVariable(const QString& name, double& var) {
  return InternalClass()->AddExtendedVariable(name, var);
}
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, float& var) {
  return InternalClass()->AddVariable(name, var);
}
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, QString& var) {
  return InternalClass()->AddVariable(name, var);
}
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, TwsShortString& var) {
  return InternalClass()->AddVariable(name, var);
}
// Named apart from AddVariable for the same reason: both take a QString&.
TwsProperty* TwsCustomScripter::AddWideStringVariable(const QString& name, QString& var) {
  return InternalClass()->AddWideStringVariable(name, var);
}
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, qint32& var) {
  return InternalClass()->AddVariable(name, var);
}
TwsProperty* TwsCustomScripter::AddVariable(const QString& name, bool& var) {
  return InternalClass()->AddVariable(name, var);
}

void TwsCustomScripter::RemoveProperty(const QString& name) { InternalClass()->RemoveProperty(name); }

// Looks only on the internal class and ignores case, so "t" finds a property added as "T".
bool TwsCustomScripter::PropertyExists(const QString& name) const {
  return InternalClass()->PropertyByName(name) != nullptr;
}

TwsProperty* TwsCustomScripter::AddComponent(TComponent* comp) {
  if (!comp) return nullptr;
  // Recorded with its class and watched, so a script never reaches it after it is freed.
  HostObjectToVar(comp);
  // The component's current name becomes the global name, and its own class decides which members
  // scripts see.
  return AddObject(comp->Name(), comp, HostClassOf(comp));
}

// Registers the components that comp owns directly, not comp itself and not what those components
// own in turn.
void TwsCustomScripter::AddComponents(TComponent* comp) {
  if (!comp) return;
  for (int i = 0; i < comp->ComponentCount(); ++i) AddComponent(comp->Components(i));
}

void TwsCustomScripter::AddForm(TComponent* form, const QString& formClassName) {
  // The name becomes the global's name, so it is checked before anything is registered and a
  // refused call leaves nothing behind.
  if (!form || form->Name().isEmpty()) RaiseDefinitionError(QString::fromLatin1(wsmsg::SCannotAddFormWithoutName));
  // The global form reaches the members of the form class it is registered under.
  if (TwsProperty* global = AddComponent(form); global && !formClassName.isEmpty())
    global->FPropertyClassName = formClassName;
  // Can follow the global's registration because the global refers to the form class by name only.
  DefineFormClass(form, formClassName);
}

// Takes the same steps as AddForm; only the error message differs.
void TwsCustomScripter::AddDataModule(TComponent* dataModule, const QString& dataModuleClassName) {
  if (!dataModule || dataModule->Name().isEmpty())
    RaiseDefinitionError(QString::fromLatin1(wsmsg::SCannotAddDataModuleWithoutName));
  if (TwsProperty* global = AddComponent(dataModule); global && !dataModuleClassName.isEmpty())
    global->FPropertyClassName = dataModuleClassName;
  DefineFormClass(dataModule, dataModuleClassName);
}

TwsClass* TwsCustomScripter::DefineFormClass(TComponent* form, const QString& formClassName) {
  if (!form) return nullptr;
  TwsClass* cls = DefineClass(HostClassOf(form), formClassName);
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* child = form->Components(i);
    // The name is the only handle a script has on the child, so a child without one gets no
    // property.
    if (child->Name().isEmpty()) continue;
    // Only the child's name and class are handed over, not its address. The empty setter makes the
    // property read-only, and the getter receives this scripter as its data.
    cls->DefineProp(child->Name(), tkClass, wsvalue::GetOwnedComponent(this), TMachineProc(), HostClassOf(child),
                    false, 0);
  }
  return cls;
}

// Makes the object's members reachable without a qualifier. The returned class entry can still be
// given further methods; it is null when no instance was added.
TwsClass* TwsCustomScripter::UsesObject(void* object, const QString& name, const QString& className) {
  TwsObject* instance = FDefaultInstances->Add(object, name, className);
  return instance ? instance->wsClass() : nullptr;
}

TwsClass* TwsCustomScripter::DefineClass(const TwsHostClass* cls, const QString& className) {
  return FClasses->DefinePublishedClass(cls, className);
}

TwsClass* TwsCustomScripter::DefineClass(const TClassInfo* cls, const QString& className) {
  return DefineClass(wsHostClassOf(cls), className);
}

// The result tells whether owner is a live component, and found whether it has such a child. A
// live owner without the child gives true with found set to null.
bool TwsCustomScripter::FindOwnedComponent(void* owner, const QString& name, void*& found) const {
  found = nullptr;
  TComponent* comp = ComponentAt(owner);
  if (!comp) return false;
  TComponent* child = comp->FindComponent(name);
  // Records the child before its address goes out; ComponentAt accepts only recorded addresses, so
  // the child can then serve as owner in a later call.
  if (child) HostObjectToVar(child);
  found = child;
  return true;
}
