/*
 * Keeps the classes scripts can use, with their properties and methods, and stores inherited
 * members as copies in the descendants' own lists. Copies travel two ways: a newly registered
 * member is pushed down to linked descendants that lack it, and LinkAncestor pulls the ancestor's
 * members into a class being linked. TwsClasses owns the entries; the links between them are plain
 * pointers that an entry's destructor clears. The class of an object member is resolved when
 * UpdateObjectInfo asks, which may register it on the spot and note the member that led there, so
 * that CheckLoaded can repeat the step.
 */
#include "engine/registry/classes.h"

#include "engine/registry/default_instances.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/registry_scripter.h"
#include "engine/registry/value_handlers.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/values/object_ref.h"

#include <algorithm>

// ---- TwsClass ----

TwsClass::TwsClass(TwsClasses* classes, const QString& name, const TwsHostClass* classRef)
    : FClasses(classes), FName(name), FProperties(this), FMethods(this), FClassRef(classRef) {
  // Entries travel to scripts as class references, which are checked like objects.
  TwsLiveObjects::Register(this, wsClassEntryHostClass());
}

// Unlinks both ways, so entries may go in either order: descendants forget this ancestor, and the
// ancestor drops this class from its list. A pointer left behind would be followed by the next
// propagation.
TwsClass::~TwsClass() {
  for (TwsClass* d : FDescendants)
    if (d->FAncestor == this) d->FAncestor = nullptr;
  if (FAncestor) {
    auto& v = FAncestor->FDescendants;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  TwsLiveObjects::Unregister(this);
}

TwsRegistryScripter* TwsClass::Scripter() const { return FClasses ? FClasses->Scripter() : nullptr; }

bool TwsClass::IsInternalClass() const { return FClassRef && FClassRef->InheritsFrom(wsInternalObjectHostClass()); }

bool TwsClass::IsLibraryClass() const { return FClassRef && FClassRef->InheritsFrom(wsScripterLibraryHostClass()); }

// A class without a host class, an internal one or a library keeps newly registered members to
// itself.
bool TwsClass::PassesOn() const { return FClassRef && !IsInternalClass() && !IsLibraryClass(); }

// ---- properties ----

namespace {

// Leaves FValue as it is; BindValue writes the value later, together with the handlers that go
// with it.
void FillProp(TwsProperty* p, TwsTypeKind dataType, const TGenericProc& getter, const TGenericProc& setter,
              const TwsHostClass* propertyClass, bool isClassProp, qint32 indexCount) {
  p->FDataType = dataType;
  p->FGetter = getter;
  p->FSetter = setter;
  p->FPropertyClass = propertyClass;
  p->FIsClassProp = isClassProp;
  p->FIndexCount = indexCount;
}

bool BoundHandler(const TMachineProc& h) { return h.FCode != nullptr && h.FData != nullptr; }

}  // namespace

void TwsClass::PropagateProp(const TwsProperty& p, bool replace) {
  if (!PassesOn()) return;
  for (TwsClass* d : FDescendants) {
    // A descendant that already has a property of the name is passed over, and with it the branch
    // below. Hence setting a property again changes it here but not in copies made earlier. The
    // call on d repeats the step for its own descendants, which is how a member gets past the
    // first level.
    if (d->IsInternalClass() || d->IsLibraryClass() || d->PropertyByName(p.Name())) continue;
    if (replace)
      d->SetProp(p.Name(), p.FDataType, p.FGetter, p.FSetter, p.FPropertyClass, p.FIsClassProp, p.FIndexCount);
    else
      d->AddProp(p.Name(), p.FDataType, p.FGetter, p.FSetter, p.FPropertyClass, p.FIsClassProp, p.FIndexCount);
  }
}

TwsProperty* TwsClass::AddProp(const QString& name, TwsTypeKind dataType, TGenericProc getter, TGenericProc setter,
                               const TwsHostClass* propertyClass, bool isClassProp, qint32 indexCount) {
  TwsProperty* p = FProperties.Add(name);
  FillProp(p, dataType, getter, setter, propertyClass, isClassProp, indexCount);
  PropagateProp(*p, false);
  return p;
}

TwsProperty* TwsClass::SetProp(const QString& name, TwsTypeKind dataType, TGenericProc getter, TGenericProc setter,
                               const TwsHostClass* propertyClass, bool isClassProp, qint32 indexCount) {
  // An existing entry is filled anew and not replaced, so pointers to it stay good; SetName takes
  // over the new spelling. AddProp does no such lookup.
  TwsProperty* p = PropertyByName(name);
  if (p)
    p->SetName(name);
  else
    p = FProperties.Add(name);
  FillProp(p, dataType, getter, setter, propertyClass, isClassProp, indexCount);
  PropagateProp(*p, true);
  return p;
}

// Returns null, with nothing registered, for a Variant property that has neither a bound handler
// nor a class. Other types are registered even without handlers.
TwsProperty* TwsClass::DefineProp(const QString& name, TwsTypeKind dataType, TMachineProc getter, TMachineProc setter,
                                  const TwsHostClass* propertyClass, bool isClassProp, qint32 indexCount) {
  if (dataType == tkVariant && !BoundHandler(getter) && !BoundHandler(setter) && !propertyClass) return nullptr;
  return SetProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

TwsProperty* TwsClass::DefineNewProp(const QString& name, TwsTypeKind dataType, TMachineProc getter,
                                     TMachineProc setter, const TwsHostClass* propertyClass, bool isClassProp,
                                     qint32 indexCount) {
  if (dataType == tkVariant && !BoundHandler(getter) && !BoundHandler(setter) && !propertyClass) return nullptr;
  return AddProp(name, dataType, getter, setter, propertyClass, isClassProp, indexCount);
}

// The typed Add functions go through SetProp, so a second call with the same name refills the
// entry and makes no second one.
TwsProperty* TwsClass::AddIntegerProp(const QString& n, TGenericProc g, TGenericProc s, bool c) {
  return SetProp(n, tkInteger, g, s, nullptr, c);
}
TwsProperty* TwsClass::AddStringProp(const QString& n, TGenericProc g, TGenericProc s, bool c) {
  return SetProp(n, tkLString, g, s, nullptr, c);
}
// Booleans are registered as tkInteger, so the data type alone does not tell them from integers.
TwsProperty* TwsClass::AddBooleanProp(const QString& n, TGenericProc g, TGenericProc s, bool c) {
  return SetProp(n, tkInteger, g, s, nullptr, c);
}
TwsProperty* TwsClass::AddFloatProp(const QString& n, TGenericProc g, TGenericProc s, bool c) {
  return SetProp(n, tkFloat, g, s, nullptr, c);
}
TwsProperty* TwsClass::AddVariantProp(const QString& n, TGenericProc g, TGenericProc s, bool c) {
  return SetProp(n, tkVariant, g, s, nullptr, c);
}
TwsProperty* TwsClass::AddObjectProp(const QString& n, TGenericProc g, TGenericProc s, const TwsHostClass* pc, bool c) {
  return SetProp(n, tkClass, g, s, pc, c);
}
TwsProperty* TwsClass::DefineIntegerProp(const QString& n, TMachineProc g, TMachineProc s, bool c) {
  return DefineProp(n, tkInteger, g, s, nullptr, c);
}
TwsProperty* TwsClass::DefineStringProp(const QString& n, TMachineProc g, TMachineProc s, bool c) {
  return DefineProp(n, tkLString, g, s, nullptr, c);
}
TwsProperty* TwsClass::DefineBooleanProp(const QString& n, TMachineProc g, TMachineProc s, bool c) {
  return DefineProp(n, tkInteger, g, s, nullptr, c);
}
TwsProperty* TwsClass::DefineFloatProp(const QString& n, TMachineProc g, TMachineProc s, bool c) {
  return DefineProp(n, tkFloat, g, s, nullptr, c);
}
// Of the typed Define functions this is the one that can return null: it passes tkVariant and no
// class, so at least one handler must be bound.
TwsProperty* TwsClass::DefineVariantProp(const QString& n, TMachineProc g, TMachineProc s, bool c) {
  return DefineProp(n, tkVariant, g, s, nullptr, c);
}
TwsProperty* TwsClass::DefineObjectProp(const QString& n, TMachineProc g, TMachineProc s, const TwsHostClass* pc,
                                        bool c) {
  return DefineProp(n, tkClass, g, s, pc, c);
}

// ---- methods ----

namespace {

void FillProc(TwsMethod* m, void* code, qint32 argCount, TwsTypeKind resultDataType, const TGenericProc& proc,
              const TwsHostClass* resultClass, bool isClassMethod, qint32 defArgCount) {
  m->FCode = code;
  m->SetArgCount(argCount);
  m->FDefArgCount = defArgCount;
  m->FResultDataType = resultDataType;
  m->FProc = proc;
  m->FResultClass = resultClass;
  m->FIsClassMethod = isClassMethod;
}

}  // namespace

// Works like PropagateProp, level by level through the call on d. Hints go along just when
// replacing, because AddProc takes none.
void TwsClass::PropagateProc(const TwsMethod& m, bool replace, const QString& hints) {
  if (!PassesOn()) return;
  for (TwsClass* d : FDescendants) {
    if (d->IsInternalClass() || d->IsLibraryClass() || d->MethodByName(m.Name())) continue;
    TwsMethod* copy =
        replace ? d->SetProc(m.Name(), m.FCode, m.FArgCount, m.FResultDataType, m.FProc, m.FResultClass,
                             m.FIsClassMethod, m.FDefArgCount, hints)
                : d->AddProc(m.Name(), m.FCode, m.FArgCount, m.FResultDataType, m.FProc, m.FResultClass,
                             m.FIsClassMethod, m.FDefArgCount);
    // An inherited copy: registered when its source was.
    copy->InheritRegistration(m);
  }
}

TwsMethod* TwsClass::AddProc(const QString& name, void* code, qint32 argCount, TwsTypeKind resultDataType,
                             TGenericProc proc, const TwsHostClass* resultClass, bool isClassMethod,
                             qint32 defArgCount) {
  TwsMethod* m = FMethods.Add(name);
  FillProc(m, code, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
  PropagateProc(*m, false, QString());
  return m;
}

TwsMethod* TwsClass::SetProc(const QString& name, void* code, qint32 argCount, TwsTypeKind resultDataType,
                             TGenericProc proc, const TwsHostClass* resultClass, bool isClassMethod,
                             qint32 defArgCount, const QString& parameterHints) {
  TwsMethod* m = MethodByName(name);
  if (m) {
    m->SetName(name);
    // A known method keeps its entry and is told that it is being defined again; a new one needs
    // no such call.
    m->Reregistered();
  } else {
    m = FMethods.Add(name);
  }
  FillProc(m, code, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
  // Comes after FillProc, so the hints meet the new argument count.
  m->UpdateParameterHints(parameterHints);
  PropagateProc(*m, true, parameterHints);
  return m;
}

TwsMethod* TwsClass::DefineMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                                  const TwsHostClass* resultClass, TMachineProc proc, bool isClassMethod,
                                  qint32 defArgCount, const QString& parameterHints) {
  return SetProc(name, nullptr, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount,
                 parameterHints);
}

TwsMethod* TwsClass::AddMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                               const TwsHostClass* resultClass, TGenericProc proc, bool isClassMethod,
                               qint32 defArgCount) {
  return AddProc(name, nullptr, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
}

TwsMethod* TwsClass::DefineNewMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                                     const TwsHostClass* resultClass, TMachineProc proc, bool isClassMethod,
                                     qint32 defArgCount) {
  return AddProc(name, nullptr, argCount, resultDataType, proc, resultClass, isClassMethod, defArgCount);
}

// ---- constants, objects, variables ----

void TwsClass::BindValue(TwsProperty* property, TGenericProc getter, TGenericProc setter, const Variant& value) {
  if (!property) return;
  property->FGetter = getter;
  property->FSetter = setter;
  property->FValue = value;
  // The descendants' properties of that name get the same value and the same handlers, still bound
  // to the property first named. After AddConstant on a class with one descendant, both getters
  // hold the ancestor's property as FData; RebindCopies deals with this when that property is
  // removed.
  for (TwsClass* d : FDescendants)
    if (TwsProperty* dp = d->PropertyByName(property->Name())) d->BindValue(dp, getter, setter, value);
}

TwsProperty* TwsClass::AddConstant(const QString& name, const Variant& value) {
  // Registered first with empty handlers, because the getter is bound to the property and so needs
  // it to exist. By then SetProp has also made the descendants' copies, for BindValue to find. The
  // setter stays empty.
  TwsProperty* p = SetProp(name, tkVariant, TGenericProc(), TGenericProc());
  BindValue(p, wsvalue::Bound(wsvalue::GetConstantValue(), p), TGenericProc(), value);
  return p;
}

void TwsClass::AddEnumeration(const TwsEnumTypeInfo* typeInfo) {
  if (!typeInfo) RaiseInternalError(QString::fromUtf8(wsmsg::SInvalidEnumTypeInfo));
  // Types with these names add nothing. The loop below also skips members named False or True, so
  // other enumerations do not put constants of their own under those names.
  static const char* const kBooleanTypes[] = {"Boolean", "ByteBool", "WordBool", "LongBool"};
  const QString typeName = typeInfo->TypeName();
  for (const char* b : kBooleanTypes)
    if (wsSameName(typeName, QString::fromLatin1(b))) return;
  const QString sFalse = QStringLiteral("False"), sTrue = QStringLiteral("True");
  // Both bounds are included: MinValue 0 and MaxValue 2 give the constants 0, 1 and 2.
  for (int i = typeInfo->MinValue(); i <= typeInfo->MaxValue(); ++i) {
    const QString member = typeInfo->NameOf(i);
    if (wsSameName(member, sFalse) || wsSameName(member, sTrue)) continue;
    AddConstant(member, Variant(qint32(i)));
  }
}

TwsProperty* TwsClass::AddObject(const QString& name, void* object, const TwsHostClass* objectClass) {
  const TwsHostClass* cls = objectClass ? objectClass : TwsLiveObjects::ClassOf(object);
  TwsProperty* p = SetProp(name, tkClass, TGenericProc(), TGenericProc(), cls);
  BindValue(p, wsvalue::Bound(wsvalue::GetObjectValue(), p), TGenericProc(), ObjectToVar(object, cls));
  return p;
}

// Stores the address and not the value, so the variable must outlive the property and the
// descendants' copies, which hold the same address. As in AddConstant, the property is registered
// before the handlers that are bound to it.
TwsProperty* TwsClass::DefineVariableProp(const QString& name, const void* address, TGenericProc getter,
                                          TGenericProc setter) {
  try {
    if (!address) RaiseDefinitionError(QString::fromUtf8(wsmsg::SVariableUnassigned));
    TwsProperty* p = SetProp(name, tkVariant, TGenericProc(), TGenericProc());
    BindValue(p, wsvalue::Bound(getter, p), wsvalue::Bound(setter, p), PointerToVar(address));
    return p;
  } catch (const EwsDefinitionError&) {
    // A definition error passes on with its own message, while the next handler replaces other
    // exceptions by one. The order matters, since the first matching handler is taken.
    throw;
  } catch (const Exception&) {
    RaiseDefinitionError(QString::fromUtf8(wsmsg::SVariableUnassigned));
  }
}

TwsProperty* TwsClass::AddVariable(const QString& n, Variant& v) {
  return DefineVariableProp(n, &v, wsvalue::GetVariantVar(), wsvalue::SetVariantVar());
}
TwsProperty* TwsClass::AddVariable(const QString& n, double& v) {
  return DefineVariableProp(n, &v, wsvalue::GetDoubleVar(), wsvalue::SetDoubleVar());
}
// Has a name of its own because the variable is a double here too, and an overload could not tell
// the two apart. AddWideStringVariable stands beside the QString overload for the same reason.
TwsProperty* TwsClass::AddExtendedVariable(const QString& n, double& v) {
  return DefineVariableProp(n, &v, wsvalue::GetExtendedVar(), wsvalue::SetExtendedVar());
}
TwsProperty* TwsClass::AddVariable(const QString& n, float& v) {
  return DefineVariableProp(n, &v, wsvalue::GetSingleVar(), wsvalue::SetSingleVar());
}
TwsProperty* TwsClass::AddVariable(const QString& n, QString& v) {
  return DefineVariableProp(n, &v, wsvalue::GetStringVar(), wsvalue::SetStringVar());
}
TwsProperty* TwsClass::AddVariable(const QString& n, TwsShortString& v) {
  return DefineVariableProp(n, &v, wsvalue::GetShortStringVar(), wsvalue::SetShortStringVar());
}
TwsProperty* TwsClass::AddWideStringVariable(const QString& n, QString& v) {
  return DefineVariableProp(n, &v, wsvalue::GetWideStringVar(), wsvalue::SetWideStringVar());
}
TwsProperty* TwsClass::AddVariable(const QString& n, qint32& v) {
  return DefineVariableProp(n, &v, wsvalue::GetIntegerVar(), wsvalue::SetIntegerVar());
}
TwsProperty* TwsClass::AddVariable(const QString& n, bool& v) {
  return DefineVariableProp(n, &v, wsvalue::GetBooleanVar(), wsvalue::SetBooleanVar());
}

// ---- lookup and maintenance ----

TwsClass* TwsClass::CastFromString(const QString& className) {
  // Starts with this class, so its own name matches too; the result is null when the chain ends
  // without a match. LinkAncestor refuses a class as its own ancestor, which would make this loop
  // endless.
  for (TwsClass* c = this; c; c = c->FAncestor)
    if (wsSameName(c->FName, className)) return c;
  return nullptr;
}

namespace {

// Descendants' copies of a value property read through handlers bound to the ancestor's
// property; before that property goes, they are bound to their own copy.
void RebindCopies(const TwsClass* cls, const TwsProperty* removed) {
  for (TwsClass* d : cls->Descendants()) {
    const TwsProperties& props = d->Properties();
    for (int i = 0; i < props.Count(); ++i) {
      TwsProperty* p = props.GetItem(i);
      // A constant on a class with two descendants leaves three properties sharing one FData.
      // After this step each copy is bound to itself, where BindValue has stored the value as
      // well.
      if (p->FGetter.FData == removed) p->FGetter.FData = p;
      if (p->FSetter.FData == removed) p->FSetter.FData = p;
    }
    // Deeper levels need it too: BindValue binds them to the same top property and not to their
    // parent's copy.
    RebindCopies(d, removed);
  }
}

}  // namespace

void TwsClass::RemoveProperty(const QString& name) {
  TwsProperty* p = PropertyByName(name);
  if (!p) return;
  RebindCopies(this, p);
  FProperties.Remove(p);
}

bool TwsClass::IsDefaultInstance() const {
  TwsRegistryScripter* s = Scripter();
  TwsObjects* instances = s ? s->DefaultInstances() : nullptr;
  return instances && instances->HasClass(this);
}

// Null clears the default here and goes no further. Otherwise a descendant without a default gets
// its own property of that name, not this pointer; one that has a default is passed over, with the
// branch below it.
void TwsClass::SetDefaultProperty(TwsProperty* property) {
  FDefaultProperty = property;
  if (!property || !PassesOn()) return;
  for (TwsClass* d : FDescendants) {
    if (d->IsInternalClass() || d->IsLibraryClass() || d->FDefaultProperty) continue;
    if (TwsProperty* dp = d->PropertyByName(property->Name())) d->SetDefaultProperty(dp);
  }
}

void TwsClass::LinkAncestor(const QString& ancestorName) {
  FAncestorName = ancestorName;
  if (!FClasses) return;
  // The host parent is registered first, so that the lookup by name below can find it. Registering
  // it through Add links it to its own parent in the same way, so the chain is built upwards.
  if (FClassRef && FClassRef->ClassParent()) {
    const TwsHostClass* parent = FClassRef->ClassParent();
    TwsClass* known = FClasses->ClassByName(parent->ClassName());
    if (!known || !known->ClassRef()) FClasses->DefinePublishedClass(parent, QString());
  }
  FAncestor = ancestorName.isEmpty() ? nullptr : FClasses->ClassByName(ancestorName);
  if (FAncestor == this) FAncestor = nullptr;
  if (!FAncestor) return;
  auto& list = FAncestor->FDescendants;
  // Linking again to the same ancestor stops here, before its members would be copied a second
  // time.
  if (std::find(list.begin(), list.end(), this) != list.end()) return;
  list.push_back(this);
  if (IsInternalClass()) return;
  // The ancestor's lists already hold what it inherited, so one level is enough. The copies go
  // straight into this class's lists, without the propagation that AddProc and AddProp would
  // start.
  const TwsMethods& methods = FAncestor->FMethods;
  for (int i = 0; i < methods.Count(); ++i) {
    const TwsMethod* src = methods.GetItem(i);
    FMethods.Add(src->Name())->Assign(*src);
  }
  const TwsProperties& props = FAncestor->FProperties;
  for (int i = 0; i < props.Count(); ++i) {
    const TwsProperty* src = props.GetItem(i);
    // Properties with FPropInfo set are not copied. When the ancestor's default is one of them,
    // the lookup by name below may find nothing, and then no default is taken over.
    if (!src->FPropInfo) FProperties.Add(src->Name())->Assign(*src);
  }
  if (FAncestor->FDefaultProperty)
    if (TwsProperty* own = PropertyByName(FAncestor->FDefaultProperty->Name())) SetDefaultProperty(own);
}

// Notes index and name of both the class and the member, so that CheckLoaded can fall back on the
// names when indexes have shifted. A missing owner is noted as -1, and an earlier reference is
// replaced.
void TwsClass::SetImplicit(int elementIndex, bool isMethod, const QString& elementName, const TwsClass* owner) {
  auto ref = std::make_unique<TwsClassRef>();
  ref->FClassIndex = FIndex;
  ref->FElementIndex = elementIndex;
  ref->FElementIsMethod = isMethod;
  ref->FClassName = FName;
  ref->FElementName = elementName;
  ref->FElementClassIndex = owner ? owner->FIndex : -1;
  ref->FElementClassName = owner ? owner->FName : QString();
  FImplicitClassRef = std::move(ref);
}

void TwsClass::SetImplicitElement(const TwsProperty* element) {
  Q_ASSERT(element);
  SetImplicit(element->Index(), false, element->Name(), element->wsClass());
}

void TwsClass::SetImplicitElement(const TwsMethod* element) {
  Q_ASSERT(element);
  SetImplicit(element->Index(), true, element->Name(), element->wsClass());
}

// ---- object info of members ----

namespace {

TwsClass* ResolveObjectClass(TwsClass* owner, TwsRegistryScripter* scripter, const TwsHostClass* cls,
                             const QString& className, bool& registered) {
  registered = false;
  TwsClasses* classes = owner ? owner->Classes() : nullptr;
  // Without a host class or a registry, or while the scripter defers resolution, the untyped class
  // stands in, and registered stays false so that the caller notes no implicit reference.
  if (!cls || !classes || (scripter && scripter->DeferObjectResolution())) return wsUntypedClass();
  TwsClass* found = nullptr;
  registered = classes->TestCheckLoaded(cls, found, className);
  return found;
}

}  // namespace

TwsClass* TwsProperty::UpdateObjectInfo(TwsClass*& currentClass) {
  TwsClass* r = nullptr;
  if (FDataType == tkClass) {
    // A class found earlier is used again without a lookup. Types other than object and Variant
    // end with null, which also clears a class kept from before.
    if (FVirtualClass) {
      r = FVirtualClass;
    } else {
      bool registered;
      r = ResolveObjectClass(wsClass(), FScripter, FPropertyClass, FPropertyClassName, registered);
      // The class was registered just now on account of this property, so it remembers the
      // property as the way to reach it again.
      if (registered && r) r->SetImplicitElement(this);
    }
  } else if (FDataType == tkVariant) {
    r = wsUntypedClass();
  }
  FVirtualClass = r;
  currentClass = r;
  return r;
}

// Follows the property version for a method's result, with FResultVirtualClass as the kept class
// and a reference that marks the member as a method.
TwsClass* TwsMethod::UpdateObjectInfo(TwsClass*& currentClass) {
  TwsClass* r = nullptr;
  if (FResultDataType == tkClass) {
    if (FResultVirtualClass) {
      r = FResultVirtualClass;
    } else {
      bool registered;
      r = ResolveObjectClass(wsClass(), FScripter, FResultClass, FResultClassName, registered);
      if (registered && r) r->SetImplicitElement(this);
    }
  } else if (FResultDataType == tkVariant) {
    r = wsUntypedClass();
  }
  FResultVirtualClass = r;
  currentClass = r;
  return r;
}

// ---- implicit-class references ----

const TwsClassRef& TwsClassRefs::GetItem(int index) const {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)];
}

TwsClassRef& TwsClassRefs::Add(qint32 classIndex, qint32 elementIndex, qint32 elementClassIndex,
                               bool elementIsMethod, const QString& className, const QString& elementName,
                               const QString& elementClassName) {
  TwsClassRef r;
  r.FClassIndex = classIndex;
  r.FElementIndex = elementIndex;
  r.FElementClassIndex = elementClassIndex;
  r.FElementIsMethod = elementIsMethod;
  r.FClassName = className;
  r.FElementName = elementName;
  r.FElementClassName = elementClassName;
  FItems.push_back(std::move(r));
  return FItems.back();
}

void TwsClassRef::CheckLoaded(TwsClasses& classes, TwsClass* internalClass) const {
  try {
    TwsClass* owner = nullptr;
    // The prefix has 17 letters, so the name must go on after it: "TwsInternalObject1" stands for
    // internalClass, while the bare prefix is looked up like other names.
    if (FElementClassName.size() > 17 && FElementClassName.toUpper().startsWith(QLatin1String("TWSINTERNALOBJECT"))) {
      owner = internalClass;
    } else {
      // By index when the entry there still has the name, else by name.
      if (FElementClassIndex >= 0 && FElementClassIndex < classes.Count() &&
          wsSameName(classes.GetItem(FElementClassIndex)->Name(), FElementClassName))
        owner = classes.GetItem(FElementClassIndex);
      else
        owner = classes.ClassByName(FElementClassName);
    }
    if (!owner) RaiseInternalError(FormatMessage(wsmsg::SClassNotRegistered, {FElementClassName}));
    const TwsHostClass* memberClass = nullptr;
    QString memberClassName;
    if (FElementIsMethod) {
      const TwsMethods& list = owner->Methods();
      // The same test as for the class: a noted index of 3 counts while the list has more than
      // three entries and entry 3 still bears the noted name; otherwise the name decides.
      TwsMethod* m = (FElementIndex >= 0 && FElementIndex < list.Count() &&
                      wsSameName(list.GetItem(FElementIndex)->Name(), FElementName))
                         ? list.GetItem(FElementIndex)
                         : list.MethodByName(FElementName);
      if (!m) RaiseInternalError(FormatMessage(wsmsg::SMethodNotRegistered, {owner->Name(), FElementName}));
      memberClass = m->FResultClass;
      memberClassName = m->FResultClassName;
    } else {
      const TwsProperties& list = owner->Properties();
      TwsProperty* p = (FElementIndex >= 0 && FElementIndex < list.Count() &&
                        wsSameName(list.GetItem(FElementIndex)->Name(), FElementName))
                           ? list.GetItem(FElementIndex)
                           : list.PropertyByName(FElementName);
      if (!p) RaiseInternalError(FormatMessage(wsmsg::SPropertyNotRegistered, {owner->Name(), FElementName}));
      memberClass = p->FPropertyClass;
      memberClassName = p->FPropertyClassName;
    }
    // A member without a host class, such as one made by AddIntegerProp, gives nothing to
    // register.
    if (!memberClass) RaiseInternalError(FormatMessage(wsmsg::SObjectClassUnknown, {FElementName}));
    classes.AutoDefineClass(memberClass, memberClassName);
  } catch (const Exception& e) {
    RaiseInternalError(QString::fromUtf8(wsmsg::SImplicitClassRefError) + e.Message());
  }
}

// ---- TwsClasses ----

TwsClasses::~TwsClasses() {
  // Descendants first, so that no entry outlives the ancestor it links to.
  while (!FItems.empty()) FItems.pop_back();
}

TwsClass* TwsClasses::GetItem(int index) const {
  if (index < 0 || index >= Count()) wsListIndexError(index);
  return FItems[size_t(index)].get();
}

int TwsClasses::IndexOf(const QString& name) const {
  TwsClass* c = FIndexByName.First(name);
  return c ? c->FIndex : -1;
}

TwsClass* TwsClasses::Add(const QString& name, const TwsHostClass* classRef, const QString& ancestorName) {
  auto c = std::make_unique<TwsClass>(this, name, classRef);
  // The index is set and the entry stored before linking, because LinkAncestor may add the parent.
  // In an empty registry a class whose host parent is unknown gets 0 and the parent 1, so an
  // ancestor can stand after its descendant; linking before the push would hand out 0 twice.
  c->FIndex = Count();
  TwsClass* raw = c.get();
  FItems.push_back(std::move(c));
  FIndexByName.Add(name, raw);
  if (!ancestorName.isEmpty() || (classRef && classRef->ClassParent()))
    raw->LinkAncestor(!ancestorName.isEmpty() ? ancestorName : classRef->ClassParent()->ClassName());
  return raw;
}

TwsClass* TwsClasses::DefinePublishedClass(const TwsHostClass* cls, const QString& className) {
  if (!cls) return nullptr;
  const QString name = className.isEmpty() ? cls->ClassName() : className;
  // An entry of that name is kept as it is: a script-declared class or form registered under
  // that name holds the members its unit declared.
  if (TwsClass* known = ClassByName(name)) return known;
  // The scripter gets the first chance to build the class from type information. Without a
  // scripter, or when it returns null, a plain entry is added, with the members that linking gives
  // it.
  if (FScripter)
    if (TwsClass* defined = FScripter->DefineClassFromTypeInfo(*this, cls, name, false)) return defined;
  return Add(name, cls);
}

TwsClass* TwsClasses::AutoDefineClass(const TwsHostClass* cls, const QString& className) {
  if (!cls) return nullptr;
  const QString name = className.isEmpty() ? cls->ClassName() : className;
  // Unlike DefinePublishedClass, this asks the scripter before looking whether the name is taken,
  // provided loading by RTTI is on. If nothing comes of it, the usual way follows.
  if (FScripter && FScripter->AutoLoadClassUsingRTTI())
    if (TwsClass* defined = FScripter->DefineClassFromTypeInfo(*this, cls, name, true)) return defined;
  return DefinePublishedClass(cls, name);
}

bool TwsClasses::TestCheckLoaded(const TwsHostClass* cls, TwsClass*& currentClass, const QString& className) {
  const QString name = className.isEmpty() && cls ? cls->ClassName() : className;
  TwsClass* known = ClassByName(name);
  // An entry without a host class counts as not loaded and takes the registering path too. True
  // says that this path was taken, not that a class came of it: a null cls gives true with
  // currentClass null.
  if (!known || !known->ClassRef()) {
    currentClass = AutoDefineClass(cls, name);
    return true;
  }
  currentClass = known;
  return false;
}

int TwsClasses::ImplicitClassCount() const {
  // Counted on each call, since SetImplicit can mark an entry long after it was added.
  int n = 0;
  for (const auto& c : FItems)
    if (c->IsImplicit()) ++n;
  return n;
}
