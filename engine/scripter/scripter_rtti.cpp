// The scripter's registration by type information: it forwards to its class registry and
// supplies what the registry asks of it (the published-property filter, the script form
// class, enumeration constants).
#include "engine/registry/record_wrapper.h"
#include "engine/registry/rtti_types.h"
#include "engine/scripter/scripter.h"
#include "engine/values/reflected_objects.h"

TwsClass* TwsCustomScripter::DefineClassByRTTI(const TClassInfo* cls, const QString& className,
                                               TMemberVisibilities visibilityFilter, bool recursive,
                                               TRedefineOption redefine) {
  TDefineClassOptions options;
  options.FVisibilityFilter = visibilityFilter;
  options.FRecursive = recursive;
  options.FRedefine = redefine;
  return Classes()->DefineClass(cls, options, className);
}

TwsClass* TwsCustomScripter::DefineClassByRTTI(const TClassInfo* cls, TRedefineOption redefine, bool recursive,
                                               const QString& className, TMemberVisibilities visibilityFilter) {
  return DefineClassByRTTI(cls, className, visibilityFilter, recursive, redefine);
}

TwsClass* TwsCustomScripter::DefineRecord(const TTypeInfo* typeInfo, const QString& recordName) {
  return Classes()->DefineRecord(typeInfo, recordName);
}

TwsClass* TwsCustomScripter::DefineRecordByRTTI(const TTypeInfo* typeInfo) {
  return Classes()->DefineRecordByRTTI(typeInfo);
}

TwsClass* TwsCustomScripter::DefineClassFromTypeInfo(TwsClasses& classes, const TwsHostClass* cls,
                                                     const QString& name, bool byRTTI) {
  if (cls == TGenericRecordWrapper::HostClass()) {
    // A record-typed member resolves to its record's entry, which takes the wrapper class.
    TwsClass* entry = classes.ClassByName(name);
    if (!entry || !entry->RecordRef()) return nullptr;
    if (!entry->ClassRef()) entry->SetClassRef(cls);
    return entry;
  }
  const TClassInfo* info = wsClassInfoOf(cls);
  if (!info) return nullptr;
  if (byRTTI) {
    TDefineClassOptions options;
    return classes.DefineClass(info, options, name);
  }
  return classes.DefinePublishedClass(info, name, TypeInfoFilter());
}

quint32 TwsCustomScripter::TypeInfoFilter() const {
  return EventSupport() ? kPublishedTypeKinds | wsTypeKinds({TTypeKind::tkMethod}) : kPublishedTypeKinds;
}
