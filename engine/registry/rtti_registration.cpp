// Registration of host classes and record types from their type information: the published
// path, the extended path (declared members filtered by visibility, optionally recursive,
// with a rule for classes that are already registered) and records.
#include "engine/registry/classes.h"
#include "engine/registry/record_wrapper.h"
#include "engine/registry/registry_scripter.h"
#include "engine/registry/rtti_handlers.h"
#include "engine/registry/rtti_types.h"
#include "engine/values/host_types.h"
#include "engine/values/names.h"
#include "engine/values/reflected_objects.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"

#include <QHash>
#include <algorithm>
#include <vector>

quint32 TwsRegistryScripter::TypeInfoFilter() const {
  return kPublishedTypeKinds | wsTypeKinds({TTypeKind::tkMethod});
}

namespace {

// The overloads of one name that a registration takes. Registered as one method, they must
// all stay callable: the method takes as many arguments as the longest overload, the ones
// beyond the shortest optional, and every position some overload takes by reference is by
// reference (the handler then picks the overload by the call's argument count).
struct OverloadShape {
  const TMethodInfo* Longest = nullptr;
  int MinCount = 0;
  std::vector<quint8> ByRef;
};

OverloadShape ShapeOf(const QList<const TMethodInfo*>& overloads) {
  OverloadShape shape;
  for (const TMethodInfo* m : overloads) {
    if (!shape.Longest || m->ParamCount() > shape.Longest->ParamCount()) shape.Longest = m;
    shape.MinCount = m == overloads.first() ? int(m->ParamCount()) : std::min(shape.MinCount, int(m->ParamCount()));
    for (int i = 0; i < m->ParamCount(); ++i)
      if (m->Params[i].IsByRef() && std::find(shape.ByRef.begin(), shape.ByRef.end(), quint8(i)) == shape.ByRef.end())
        shape.ByRef.push_back(quint8(i));
  }
  std::sort(shape.ByRef.begin(), shape.ByRef.end());
  return shape;
}

// Defines the method for `shape` and describes its arguments (by-reference marks, names and
// type names) from the longest overload.
TwsMethod* DefineOverloads(TwsClass* entry, const OverloadShape& shape, TwsTypeKind kind,
                           const TwsHostClass* resultClass, TMachineProc handler, bool isClassMethod) {
  const TMethodInfo* method = shape.Longest;
  const qint32 count = qint32(method->ParamCount());
  TwsMethod* wm = entry->DefineMethod(method->Name, count, kind, resultClass, handler, isClassMethod,
                                      count - qint32(shape.MinCount));
  wm->SetVarArgs(shape.ByRef);
  TwsDataDefs& defs = wm->ArgDefs();
  for (int i = 0; i < method->ParamCount() && i < defs.Count(); ++i) {
    const TParamInfo& p = method->Params[i];
    defs.GetItem(i).FName = p.Name;
    defs.GetItem(i).FDataTypeName = p.Type ? p.Type->Name() : QString();
  }
  return wm;
}

// The methods of `methods` admitted by `admit`, grouped by name.
template <class Admit>
QHash<QString, QList<const TMethodInfo*>> OverloadsOf(const QList<const TMethodInfo*>& methods, Admit admit) {
  QHash<QString, QList<const TMethodInfo*>> groups;
  for (const TMethodInfo* m : methods)
    if (admit(m)) groups[FoldName(m->Name)].append(m);
  return groups;
}

bool IsRecordType(const TTypeInfo* type) { return type && type->Kind() == TTypeKind::tkRecord; }

TMachineProc BoundTo(TMachineProc proc, void* data) {
  proc.FData = data;
  return proc;
}

void DescribeMember(TwsProperty* wp, const TTypeInfo* type) {
  if (!wp) return;
  wp->FPropertyClassName = RttiRecordTypeName(type);
  wp->FPropType = wsTypeRefOf(type);
}

}  // namespace

// ---- published registration ----

TwsProperty* TwsProperties::AddByRTTI(const TPropertyInfo* propInfo) {
  if (!propInfo) return nullptr;
  TwsProperty* p = Add(propInfo->Name);
  p->FDataType = wsTypeKindOf(propInfo->Kind());
  // The handlers serve this property: their data is the property itself.
  if (propInfo->IsReadable()) p->FGetter = BoundTo(wsrtti::GetPublishedPropValue(), p);
  if (propInfo->IsWritable()) p->FSetter = BoundTo(wsrtti::SetPublishedPropValue(), p);
  p->FPropInfo = propInfo;
  p->FPropertyClass = propInfo->Kind() == TTypeKind::tkClass ? wsHostClassOf(propInfo->PropertyClass()) : nullptr;
  return p;
}

TwsClass* TwsClasses::DefinePublishedClass(const TClassInfo* cls, const QString& className, TTypeKinds kinds) {
  if (!cls) return nullptr;
  const QString name = className.isEmpty() ? cls->ClassName() : className;
  TwsClass* entry = ClassByName(name);
  if (!entry) entry = Add(name);
  if (entry->ClassRef()) return entry;
  entry->SetClassRef(wsHostClassOf(cls));
  if (!wsSameName(cls->ClassName(), name)) {
    // An alias: the class under its own name first; the alias inherits from that entry.
    DefinePublishedClass(cls, QString(), kinds);
    entry->SetAncestorName(cls->ClassName());
    entry->LinkAncestor(cls->ClassName());
  } else if (const TClassInfo* parent = cls->ClassParent()) {
    TwsClass* known = ClassByName(parent->ClassName());
    if (!known || !known->ClassRef()) DefinePublishedClass(parent, QString(), kinds);
    entry->SetAncestorName(parent->ClassName());
    entry->LinkAncestor(parent->ClassName());
  }
  QList<const TPropertyInfo*> props;
  for (const TPropertyInfo* p : cls->PropertiesWith(TMemberVisibility::mvPublished)) {
    const TTypeKind kind = p->Kind();
    if (kind == TTypeKind::tkArray || !wsHasKind(kinds, kind)) continue;
    props.append(p);
  }
  std::stable_sort(props.begin(), props.end(), [](const TPropertyInfo* a, const TPropertyInfo* b) {
    return FoldName(a->Name) < FoldName(b->Name);
  });
  for (const TPropertyInfo* p : props) entry->Properties().AddByRTTI(p);
  return entry;
}

// ---- extended registration ----

TwsClass* TwsClasses::DefineClass(const TClassInfo* cls, const TDefineClassOptions& options,
                                  const QString& className) {
  if (!cls) return nullptr;
  const QString name = className.isEmpty() ? cls->ClassName() : className;
  TwsClass* entry = ClassByName(name);
  if (!entry) entry = Add(name);
  if (entry->ClassRef()) {
    if (options.FRedefine == roNone) return entry;
    if (options.FRedefine == roOverwrite) {
      TwsMethods& methods = entry->FMethods;
      while (methods.Count() > 0) methods.Remove(methods.GetItem(methods.Count() - 1));
      TwsProperties& props = entry->FProperties;
      while (props.Count() > 0) props.Remove(props.GetItem(props.Count() - 1));
      entry->FDefaultProperty = nullptr;
      if (TwsClass* ancestor = entry->FAncestor) {
        auto& list = ancestor->FDescendants;
        list.erase(std::remove(list.begin(), list.end(), entry), list.end());
        entry->FAncestor = nullptr;
      }
    }
  }
  const TwsHostClass* hostClass = wsHostClassOf(cls);
  entry->SetClassRef(hostClass);

  if (!wsSameName(cls->ClassName(), name)) {
    // An alias holds only the copies it receives from the class's own entry.
    DefineClass(cls, options, QString());
    entry->SetAncestorName(cls->ClassName());
    entry->LinkAncestor(cls->ClassName());
    return entry;
  }
  if (const TClassInfo* parent = cls->ClassParent()) {
    DefineClass(parent, options, parent->ClassName());
    entry->SetAncestorName(parent->ClassName());
    if (!parent->ClassName().isEmpty()) entry->LinkAncestor(parent->ClassName());
  }

  const bool include = options.FRedefine == roInclude;
  TwsRegistryScripter* scripter = FScripter;
  const TwsHostClass* formClass = scripter ? scripter->ScriptFormHostClass() : nullptr;
  const bool isForm = formClass && hostClass->InheritsFrom(formClass);

  // Methods the class itself declares.
  const auto overloads =
      OverloadsOf(cls->DeclaredMethods(), [&](const TMethodInfo* m) { return options.Admits(m->Visibility); });
  bool constructorDone = false;
  for (const TMethodInfo* method : cls->DeclaredMethods()) {
    if (!options.Admits(method->Visibility)) continue;
    const bool isConstructor = method->IsConstructor;
    const TwsTypeKind kind = isConstructor ? tkClass : ScrTypeKind(method->ReturnType);
    const TwsHostClass* resultClass = isConstructor ? hostClass : RttiTypeToHostClass(method->ReturnType);
    // With roInclude the entry's own members stay; only the first constructor replaces an
    // inherited one of its name. A method the entry only inherits is registered again with
    // the overloads of the whole class chain, so calls pick the class's own method or the
    // ancestor's by their argument count.
    const TwsMethod* has = entry->MethodByName(method->Name);
    const TwsMethod* ancestors = entry->Ancestor() ? entry->Ancestor()->MethodByName(method->Name) : nullptr;
    bool inheritedOnly = has && ancestors && has->Registration() == ancestors->Registration();
    QList<const TMethodInfo*> group = overloads.value(FoldName(method->Name));
    if (include && inheritedOnly && !isConstructor) {
      for (const TMethodInfo* m : cls->FindMethods(method->Name))
        if (!group.contains(m) && !m->IsConstructor && options.Admits(m->Visibility)) group.append(m);
      // Only a real overload set is registered again: a single method of the name keeps the
      // inherited member (a host may have given the ancestor its own handler of that name).
      if (group.size() < 2) inheritedOnly = false;
    }
    bool skip = include && has && !inheritedOnly && !(isConstructor && !constructorDone);
    if (isForm && wsSameName(method->Name, QStringLiteral("Create"))) skip = true;
    if (!skip) {
      TwsMethod* wm = DefineOverloads(entry, ShapeOf(group), kind, resultClass,
                                      wsrtti::RttiMethodInvoker(scripter), method->IsClassMethod || isConstructor);
      wm->FResultClassName = isConstructor ? QString() : RttiRecordTypeName(method->ReturnType);
      wm->FResultType = wsTypeRefOf(method->ReturnType);
      if (isConstructor) constructorDone = true;
    }
    if (options.FRecursive) {
      if (resultClass != hostClass) RegisterReferencedType(method->ReturnType, options);
      for (const TParamInfo& p : method->Params) RegisterReferencedType(p.Type, options);
    }
  }

  // Plain properties: the custom list or those the class declares.
  const QList<const TPropertyInfo*> props = options.FCustomProperties ? options.FProperties : cls->DeclaredProperties();
  for (const TPropertyInfo* p : props) {
    if (!p || p->IsIndexed || !p->Type || !options.Admits(p->Visibility)) continue;
    if (!(include && entry->PropertyByName(p->Name)))
      DescribeMember(entry->DefineProp(p->Name, ScrTypeKind(p->Type),
                                       p->IsReadable() ? wsrtti::RttiPropertyGetter(scripter) : TMachineProc(),
                                       p->IsWritable() ? wsrtti::RttiPropertySetter(scripter) : TMachineProc(),
                                       RttiTypeToHostClass(p->Type), false, 0),
                     p->Type);
    RegisterRecordTypeOf(p->Type);
    if (options.FRecursive) RegisterReferencedType(p->Type, options);
  }

  // Indexed properties the class declares (the custom lists do not apply).
  for (const TPropertyInfo* p : cls->DeclaredProperties()) {
    if (!p->IsIndexed || !options.Admits(p->Visibility)) continue;
    if (!(include && entry->PropertyByName(p->Name))) {
      TwsProperty* wp =
          entry->DefineProp(p->Name, ScrTypeKind(p->Type),
                            p->IsReadable() ? wsrtti::RttiIndexedPropertyGetter(scripter) : TMachineProc(),
                            p->IsWritable() ? wsrtti::RttiIndexedPropertySetter(scripter) : TMachineProc(),
                            RttiTypeToHostClass(p->Type), false, qint32(p->IndexParams.size()));
      DescribeMember(wp, p->Type);
      if (wp && p->IsDefaultProperty) entry->SetDefaultProperty(wp);
    }
    RegisterRecordTypeOf(p->Type);
    if (options.FRecursive) RegisterReferencedType(p->Type, options);
  }

  // Fields: the custom list or those the class declares. Record-typed fields do not register
  // their record types.
  const QList<const TFieldInfo*> fields = options.FCustomFields ? options.FFields : cls->DeclaredFields();
  for (const TFieldInfo* f : fields) {
    if (!f || !options.Admits(f->Visibility)) continue;
    if (!(include && entry->PropertyByName(f->Name)))
      DescribeMember(entry->DefineProp(f->Name, ScrTypeKind(f->Type), wsrtti::RttiFieldGetter(scripter),
                                       wsrtti::RttiFieldSetter(scripter), RttiTypeToHostClass(f->Type), false, 0),
                     f->Type);
    if (options.FRecursive) RegisterReferencedType(f->Type, options);
  }
  return entry;
}

void TwsClasses::RegisterRecordTypeOf(const TTypeInfo* type) {
  if (IsRecordType(type)) {
    DefineRecordByRTTI(type);
  } else if (type && type->Kind() == TTypeKind::tkDynArray) {
    const auto* array = dynamic_cast<const TDynArrayTypeInfo*>(type);
    if (array && IsRecordType(array->ElementType())) DefineRecordByRTTI(array->ElementType());
  }
}

void TwsClasses::RegisterReferencedType(const TTypeInfo* type, const TDefineClassOptions& options) {
  if (!type) return;
  if (type->Kind() == TTypeKind::tkEnumeration) {
    if (FScripter) FScripter->AddEnumerationType(type);
  } else if (type->Kind() == TTypeKind::tkClass) {
    const auto* cls = dynamic_cast<const TClassInfo*>(type);
    if (cls && !ClassByName(cls->ClassName())) DefineClass(cls, options, cls->ClassName());
  }
}

// ---- records ----

TwsClass* TwsClasses::DefineRecordClass(const TTypeInfo* type, const QString& recordName) {
  if (!type) return nullptr;
  const QString name = recordName.isEmpty() ? type->Name() : recordName;
  TwsClass* entry = ClassByName(name);
  if (!entry) entry = Add(name);
  if (!entry->FRecordRef) entry->FRecordRef = type;
  return entry;
}

TwsClass* TwsClasses::DefineRecord(const TTypeInfo* type, const QString& recordName) {
  TwsClass* entry = DefineRecordClass(type, recordName);
  if (!entry) return nullptr;
  entry->DefineMethod(QStringLiteral("Create"), 0, tkClass, nullptr, wsrtti::CreateRecordInstance(FScripter), true, 0);
  entry->DefineMethod(QStringLiteral("Free"), 0, tkNone, nullptr, wsrtti::FreeRecordInstance(FScripter), false, 0);
  return entry;
}

TwsClass* TwsClasses::DefineRecordByRTTI(const TTypeInfo* type) {
  TwsClass* entry = DefineRecord(type, QString());
  const auto* record = dynamic_cast<const TRecordTypeInfo*>(type);
  if (!entry || !record) return entry;
  for (const TFieldInfo* f : record->Fields())
    DescribeMember(entry->DefineProp(f->Name, ScrTypeKind(f->Type), wsrtti::RecordFieldGetter(FScripter),
                                     wsrtti::RecordFieldSetter(FScripter), RttiTypeToHostClass(f->Type), false, 0),
                   f->Type);
  const auto overloads = OverloadsOf(record->Methods(), [](const TMethodInfo*) { return true; });
  for (const TMethodInfo* method : record->Methods()) {
    // The first declaration of a name wins, and "Create" and "Free" stay the engine's.
    if (entry->MethodByName(method->Name)) continue;
    TwsMethod* wm = DefineOverloads(entry, ShapeOf(overloads.value(FoldName(method->Name))),
                                    ScrTypeKind(method->ReturnType), RttiTypeToHostClass(method->ReturnType),
                                    wsrtti::InvokeRecordMethod(FScripter), method->IsClassMethod || method->IsConstructor);
    wm->FResultClassName = RttiRecordTypeName(method->ReturnType);
    wm->FResultType = wsTypeRefOf(method->ReturnType);
  }
  return entry;
}
