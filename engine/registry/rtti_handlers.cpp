/*
 * Carries out a script's reads, writes and calls on host objects and record wrappers. A handler
 * takes the member name, the current object and the arguments from the machine, finds the member
 * in the type information, converts the arguments to the member's declared types, performs the
 * access and hands the result back to the machine. The file keeps no state between calls. Failed
 * lookups end in the machine's run-time error, so code after a lookup helper may use its result
 * without a null test. The published-property handlers skip the name lookup, because their data
 * pointer already leads to the property description.
 */
#include "engine/registry/rtti_handlers.h"

#include "engine/registry/classes.h"
#include "engine/registry/record_wrapper.h"
#include "engine/registry/registry_scripter.h"
#include "engine/registry/rtti_types.h"
#include "engine/values/conversions.h"
#include "engine/values/engine_state.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/object_ref.h"
#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/rtti.h"

#include <span>
#include <vector>

namespace {

// Undoes the conversion made in Bind, so the pointer must have been stored as exactly this
// interface type; a void pointer taken from a derived class could point elsewhere. The result may
// be null, and callers test it.
TwsRegistryScripter* ScripterOf(void* data) { return static_cast<TwsRegistryScripter*>(data); }

QString MemberName(TwsVirtualMachine* m) { return m->CurrentPropertyName(); }

// Falls back to the property name when the machine reports no method name. The result serves both
// the lookup and the error texts.
QString MethodName(TwsVirtualMachine* m) {
  QString name = m->CurrentMethodName();
  return name.isEmpty() ? m->CurrentPropertyName() : name;
}

// The current object as a reflected object; null without one. An object of a class the
// reflection layer does not describe is refused.
TObject* CurrentHostObject(TwsVirtualMachine* m) {
  void* obj = m->CurrentObject();
  // No object is a valid answer here: constructors and class methods run without one.
  // RequiredObject turns it into an error for the members that need an instance.
  if (!obj) return nullptr;
  const TwsHostClass* cls = TwsLiveObjects::ClassOf(obj);
  // The cast below is unchecked, so this test is what guards it. The error call does not return. A
  // missing class is reported as "?".
  if (!wsClassInfoOf(cls))
    m->RuntimeError(FormatMessage(wsmsg::SObjectReferenceWrongClass,
                                  {cls ? cls->ClassName() : QStringLiteral("?"), QStringLiteral("TObject")}));
  return static_cast<TObject*>(obj);
}

// The current object, which an instance member needs.
TObject* RequiredObject(TwsVirtualMachine* m, const QString& member) {
  TObject* obj = CurrentHostObject(m);
  if (!obj) {
    // Only the error text uses the registered class, since without an object there is no other
    // class to name.
    const TwsClass* cls = m->CurrentClass();
    m->RuntimeError(FormatMessage(wsmsg::SRttiNoInstance, {member, cls ? cls->Name() : QStringLiteral("?")}));
  }
  return obj;
}

// Marked as not returning because callers dereference the looked-up pointer right after the call,
// with no other branch for null.
[[noreturn]] void NotFound(TwsVirtualMachine* m, const QString& member, const QString& owner) {
  m->RuntimeError(FormatMessage(wsmsg::SRttiMemberNotFound, {member, owner}));
}

const TPropertyInfo* PropertyOf(TwsVirtualMachine* m, TObject* obj, const QString& name) {
  // The search starts at the object's own class, not at the entry the member was registered on, so
  // a member registered for an ancestor is resolved against the descendant's type information.
  const TPropertyInfo* p = obj->ClassType()->FindProperty(name);
  if (!p) NotFound(m, name, obj->ClassName());
  return p;
}

// Event properties take a separate path: their values pass through the scripter's translation, not
// through GetValue and SetValue.
bool IsEventProperty(const TPropertyInfo* p) { return ScrTypeKind(p->Type) == tkMethod; }

// ---- fields of class instances ----

const TFieldInfo* FieldOf(TwsVirtualMachine* m, TObject* obj, const QString& name) {
  const TFieldInfo* f = obj->ClassType()->FindField(name);
  if (!f) NotFound(m, name, obj->ClassName());
  return f;
}

void DoRttiFieldGetter(void*, TwsVirtualMachine* m) {
  const QString name = MemberName(m);
  TObject* obj = RequiredObject(m, name);
  m->ReturnOutputArgValue(FieldOf(m, obj, name)->GetValue(obj));
}

void DoRttiFieldSetter(void*, TwsVirtualMachine* m) {
  const QString name = MemberName(m);
  TObject* obj = RequiredObject(m, name);
  const TFieldInfo* f = FieldOf(m, obj, name);
  // The lookup comes first because the field's declared type steers the conversion. The conversion
  // finishes before SetValue runs, so if it raises, the object is unchanged.
  f->SetValue(obj, ScrPrepareValue(f->Type, m->GetInputArg(0)));
}

// ---- fields of record wrappers ----

void DoRecordFieldGetter(void*, TwsVirtualMachine* m) {
  TGenericRecordWrapper* w = TGenericRecordWrapper::FromObject(m->CurrentObject());
  // With no live wrapper the field handlers return quietly and set no result, whereas
  // DoInvokeRecordMethod raises an error.
  if (!w) return;
  m->ReturnOutputArgValue(w->FieldValue(MemberName(m)));
}

void DoRecordFieldSetter(void*, TwsVirtualMachine* m) {
  TGenericRecordWrapper* w = TGenericRecordWrapper::FromObject(m->CurrentObject());
  if (!w) return;
  const QString name = MemberName(m);
  const TFieldInfo* f = w->RecordType()->FindField(name);
  if (!f) NotFound(m, name, w->RecordTypeName());
  // Writes into the wrapper's own copy. The record it was copied from does not change until the
  // script assigns the wrapper back.
  f->SetRecordField(w->Rec(), ScrPrepareValue(f->Type, m->GetInputArg(0)));
}

// ---- methods ----

// The first of `methods` whose parameter count is the call's argument count. No overload is
// a run-time error naming the method and the count: a call that silently did nothing would
// pass for success.
const TMethodInfo* PickOverload(TwsVirtualMachine* m, const QList<const TMethodInfo*>& methods,
                                const QString& name) {
  // Argument types play no part: of two overloads with equal counts, the first listed wins.
  // Overloads with 1 and 3 parameters are registered as one method with two optional arguments, so
  // a call with 2 gets through registration and fails here.
  const int count = m->InputArgCount();
  for (const TMethodInfo* method : methods)
    if (method->ParamCount() == count) return method;
  m->RuntimeError(FormatMessage(wsmsg::SNoOverloadForArgCount, {name, count}));
}

// Relies on PickOverload having matched the counts, so each parameter has an input argument.
// Position i means the same parameter in the result, in Params and in the machine's inputs, which
// the write-back depends on.
std::vector<TValue> PrepareArgs(TwsVirtualMachine* m, const TMethodInfo* method) {
  std::vector<TValue> args;
  args.reserve(size_t(method->ParamCount()));
  for (int i = 0; i < method->ParamCount(); ++i)
    args.push_back(ScrPrepareValue(method->Params[i].Type, m->GetInputArg(i)));
  return args;
}

// Must run after the call and receive the same vector that was passed to it, since the host method
// leaves its by-reference results in those elements.
void ReturnAndWriteBack(TwsVirtualMachine* m, const TMethodInfo* method, const TValue& result,
                        const std::vector<TValue>& args) {
  // A constructor is named separately because it may declare no return type and still yield the
  // new object.
  if (ScrTypeKind(method->ReturnType) != tkNone || method->IsConstructor) m->ReturnOutputArgValue(result);
  for (int i = 0; i < method->ParamCount(); ++i)
    if (method->Params[i].IsByRef()) m->SetInputArgValue(i, args[size_t(i)]);
}

void DoRttiMethodInvoker(void*, TwsVirtualMachine* m) {
  TObject* obj = CurrentHostObject(m);
  const TClassInfo* cls = obj ? obj->ClassType() : nullptr;
  // A call made on the class rather than on an instance takes its type information from the
  // registered entry.
  if (!cls) {
    const TwsClass* entry = m->CurrentClass();
    cls = entry ? wsClassInfoOf(entry->ClassRef()) : nullptr;
  }
  const QString name = MethodName(m);
  if (!cls) NotFound(m, name, m->CurrentClass() ? m->CurrentClass()->Name() : QStringLiteral("?"));
  const QList<const TMethodInfo*> methods = cls->FindMethods(name);
  if (methods.isEmpty()) NotFound(m, name, cls->ClassName());
  const TMethodInfo* method = PickOverload(m, methods, name);
  std::vector<TValue> args = PrepareArgs(m, method);
  TValue result;
  // The instance is demanded only after the overload is known, as one name can cover both class
  // and instance methods. A constructor gets null even when there is a current object.
  if (method->IsClassMethod || method->IsConstructor)
    result = method->Invoke(nullptr, std::span<TValue>(args));
  else
    result = method->Invoke(RequiredObject(m, name), std::span<TValue>(args));
  ReturnAndWriteBack(m, method, result, args);
}

// ---- properties ----

void DoRttiPropertyGetter(void* data, TwsVirtualMachine* m) {
  const QString name = MemberName(m);
  TObject* obj = RequiredObject(m, name);
  const TPropertyInfo* p = PropertyOf(m, obj, name);
  if (!IsEventProperty(p)) {
    m->ReturnOutputArgValue(p->GetValue(obj));
    return;
  }
  // Null remains the answer when there is no scripter, the event is not published, or the
  // translation leaves the value alone.
  Variant value = wsNullValue();
  TwsRegistryScripter* s = ScripterOf(data);
  if (s && p->Visibility == TMemberVisibility::mvPublished) s->TranslateEventRead(m, obj, p, value);
  m->ReturnOutputArg(value);
}

void DoRttiPropertySetter(void* data, TwsVirtualMachine* m) {
  const QString name = MemberName(m);
  TObject* obj = RequiredObject(m, name);
  const TPropertyInfo* p = PropertyOf(m, obj, name);
  if (!IsEventProperty(p)) {
    p->SetValue(obj, ScrPrepareValue(p->Type, m->GetInputArg(0)));
    return;
  }
  TwsRegistryScripter* s = ScripterOf(data);
  // The event value goes over unconverted, because the scripter decides what it means. Events that
  // are not published ignore the write.
  if (s && p->Visibility == TMemberVisibility::mvPublished) s->TranslateEventWrite(m, obj, p, m->GetInputArg(0));
}

// Indexes come from the machine's array indexes, not its input arguments. For Cells[2, 5] := x,
// the indexes are 2 and 5 while input argument 0 is still x.
std::vector<TValue> PrepareIndexes(TwsVirtualMachine* m, const TPropertyInfo* p) {
  std::vector<TValue> index;
  index.reserve(size_t(p->IndexParams.size()));
  for (int i = 0; i < p->IndexParams.size(); ++i)
    index.push_back(ScrPrepareValue(p->IndexParams[i].Type, m->GetArrayIndex(i)));
  return index;
}

void DoRttiIndexedPropertyGetter(void*, TwsVirtualMachine* m) {
  const QString name = MemberName(m);
  TObject* obj = RequiredObject(m, name);
  const TPropertyInfo* p = PropertyOf(m, obj, name);
  // Tested before the accessor check, so an indexed event reads as Null even if it is not
  // readable; the setter likewise ignores such a write without an error.
  if (IsEventProperty(p)) {
    m->ReturnOutputArg(wsNullValue());
    return;
  }
  if (!p->IsReadable()) m->RuntimeError(QString::fromLatin1(wsmsg::SIndexedPropertyNoAccessor));
  const std::vector<TValue> index = PrepareIndexes(m, p);
  m->ReturnOutputArgValue(p->GetValue(obj, std::span<const TValue>(index)));
}

void DoRttiIndexedPropertySetter(void*, TwsVirtualMachine* m) {
  const QString name = MemberName(m);
  TObject* obj = RequiredObject(m, name);
  const TPropertyInfo* p = PropertyOf(m, obj, name);
  if (IsEventProperty(p)) return;
  if (!p->IsWritable()) m->RuntimeError(QString::fromLatin1(wsmsg::SIndexedPropertyNoAccessor));
  const std::vector<TValue> index = PrepareIndexes(m, p);
  p->SetValue(obj, ScrPrepareValue(p->Type, m->GetInputArg(0)), std::span<const TValue>(index));
}

// ---- records ----

void DoCreateRecordInstance(void*, TwsVirtualMachine* m) {
  const TwsClass* entry = m->CurrentClass();
  const auto* type = static_cast<const TTypeInfo*>(entry ? entry->RecordRef() : nullptr);
  // An entry can be defined with a reference to any kind of type, so the checked cast decides
  // whether it really is a record. It also passes a null reference through as null.
  const auto* record = dynamic_cast<const TRecordTypeInfo*>(type);
  if (!record)
    m->RuntimeError(FormatMessage(wsmsg::SNotARecordType,
                                  {type ? type->Name() : entry ? entry->Name() : QStringLiteral("?")}));
  // The machine's wrapper pool owns the new wrapper, so one a script never frees is not lost.
  m->ReturnOutputArgValue(TValue::FromRecord(record, nullptr));
}

void DoFreeRecordInstance(void*, TwsVirtualMachine* m) {
  // The wrapper is destroyed here, so nothing may use the pointer afterwards. An object that is no
  // live record wrapper is left alone.
  if (TGenericRecordWrapper* w = TGenericRecordWrapper::FromObject(m->CurrentObject())) TwsRecordWrapper::Free(w);
}

void DoInvokeRecordMethod(void*, TwsVirtualMachine* m) {
  TGenericRecordWrapper* w = TGenericRecordWrapper::FromObject(m->CurrentObject());
  if (!w) m->RuntimeError(QString::fromLatin1(wsmsg::SRecordMethodNoTypeInfo));
  const QString name = MethodName(m);
  const QList<const TMethodInfo*> methods = w->RecordType()->FindMethods(name);
  if (methods.isEmpty()) NotFound(m, name, w->RecordTypeName());
  const TMethodInfo* method = PickOverload(m, methods, name);
  std::vector<TValue> args = PrepareArgs(m, method);
  // An instance method works directly on the wrapper's data, so fields it changes show up in later
  // field reads of the same wrapper.
  const TValue result = method->IsClassMethod || method->IsConstructor
                            ? method->Invoke(nullptr, std::span<TValue>(args))
                            : method->InvokeOnRecord(w->Rec(), std::span<TValue>(args));
  ReturnAndWriteBack(m, method, result, args);
}

// ---- published properties ----

void DoGetPublishedPropValue(void* data, TwsVirtualMachine* m) {
  const auto* prop = static_cast<const TwsProperty*>(data);
  const auto* p = prop ? static_cast<const TPropertyInfo*>(prop->PropInfo()) : nullptr;
  // An unbound handler, or a property without a host description, does nothing and sets no result.
  if (!p) return;
  TObject* obj = RequiredObject(m, p->Name);
  Variant out = wsNullValue();
  switch (prop->DataType()) {
    case tkInteger:
    case tkChar:
    case tkWChar: {
      const TValue v = p->GetValue(obj);
      const Variant& raw = v.AsVariant();
      // Characters reach the script as numeric codes: "A" gives 65 and an empty string gives 0.
      if (VarIsStr(raw)) {
        const QString text = VarToStr(raw);
        out = Variant(qint64(text.isEmpty() ? 0 : text.at(0).unicode()));
      } else {
        out = Variant(v.AsOrdinal());
      }
      break;
    }
    case tkSet:
      // Widened through an unsigned type so that bit 31 does not turn the mask negative: an
      // ordinal of -2147483648 is returned as 2147483648.
      out = Variant(qint64(quint32(p->GetValue(obj).AsOrdinal())));
      break;
    case tkClass:
      out = HostObjectToVar(p->GetValue(obj).AsObject());
      break;
    case tkEnumeration: {
      const TValue v = p->GetValue(obj);
      // Booleans are enumerations in the type information; without this test a script would get 1
      // instead of True.
      out = IsBooleanType(p->Type) ? Variant(v.AsBoolean()) : Variant(v.AsOrdinal());
      break;
    }
    case tkFloat:
      out = Variant(p->GetValue(obj).AsFloat());
      break;
    case tkString:
    case tkLString:
    case tkUString:
      out = Variant(p->GetValue(obj).AsString());
      break;
    case tkWString:
      out = Variant::FromString(p->GetValue(obj).AsString(), varOleStr);
      break;
    case tkVariant:
      out = p->GetValue(obj).AsVariant();
      break;
    case tkInt64:
      out = Variant(p->GetValue(obj).AsOrdinal());
      break;
    case tkMethod:
      // The scripter comes from the property, since the data pointer is already taken by the
      // property itself.
      if (TwsRegistryScripter* s = prop->Scripter()) s->TranslateEventRead(m, obj, p, out);
      break;
    // Kinds not listed read as Null, and the setter ignores writes to them.
    default:
      break;
  }
  m->ReturnOutputArg(out);
}

void DoSetPublishedPropValue(void* data, TwsVirtualMachine* m) {
  const auto* prop = static_cast<const TwsProperty*>(data);
  const auto* p = prop ? static_cast<const TPropertyInfo*>(prop->PropInfo()) : nullptr;
  if (!p) return;
  TObject* obj = RequiredObject(m, p->Name);
  switch (prop->DataType()) {
    case tkInteger:
      // Read at 64 bits and judged by the property's own type, so an unsigned 32-bit property
      // (a colour above $7FFFFFFF) takes its whole range.
      p->SetValue(obj, TValue::FromVariant(p->Type, Variant(m->GetInputArgAsInt64(0))));
      break;
    case tkChar:
    case tkWChar:
      // Takes a character code, the same form the getter returns.
      p->SetValue(obj, TValue::Make(p->Type, Variant(m->GetInputArgAsInteger(0))));
      break;
    case tkEnumeration: {
      const int ordinal = VarToEnumValue(m->GetInputArg(0), wsEnumTypeOf(p->EnumType()));
      p->SetValue(obj, TValue::Make(p->Type, Variant(qint32(ordinal))));
      break;
    }
    case tkSet: {
      const qint32 mask = VarArrayToSet(m->GetInputArg(0), wsSetTypeOf(p->SetType()));
      // Zero-extends the mask as the getter does, so a set using bit 31 is passed on as a positive
      // number.
      p->SetValue(obj, TValue::Make(p->Type, Variant(qint64(quint32(mask)))));
      break;
    }
    case tkClass:
      p->SetValue(obj, TValue::FromObject(p->Type, VarToHostObject(m->GetInputArg(0))));
      break;
    case tkFloat:
      p->SetValue(obj, TValue::Make(p->Type, Variant(m->GetInputArgAsFloat(0))));
      break;
    case tkString:
    case tkLString:
    case tkUString:
      p->SetValue(obj, TValue::Make(p->Type, Variant(m->GetInputArgAsString(0))));
      break;
    case tkWString:
      p->SetValue(obj, TValue::Make(p->Type, Variant::FromString(m->GetInputArgAsWideString(0), varOleStr)));
      break;
    case tkVariant:
      p->SetValue(obj, TValue::Make(p->Type, m->GetInputArg(0)));
      break;
    case tkInt64:
      p->SetValue(obj, TValue::Make(p->Type, Variant(m->GetInputArgAsInt64(0))));
      break;
    case tkMethod:
      if (TwsRegistryScripter* s = prop->Scripter()) s->TranslateEventWrite(m, obj, p, m->GetInputArg(0));
      break;
    default:
      break;
  }
}

// Converts from the interface pointer itself, which ScripterOf depends on. A null scripter stays
// null.
TMachineProc Bind(TMachineProc::Code code, TwsRegistryScripter* scripter) {
  return TMachineProc{code, static_cast<void*>(scripter)};
}

}  // namespace

namespace wsrtti {
// Of the handlers bound below, only the two plain property ones read the scripter; the others
// ignore their data pointer.
TMachineProc RttiFieldGetter(TwsRegistryScripter* s) { return Bind(&DoRttiFieldGetter, s); }
TMachineProc RttiFieldSetter(TwsRegistryScripter* s) { return Bind(&DoRttiFieldSetter, s); }
TMachineProc RecordFieldGetter(TwsRegistryScripter* s) { return Bind(&DoRecordFieldGetter, s); }
TMachineProc RecordFieldSetter(TwsRegistryScripter* s) { return Bind(&DoRecordFieldSetter, s); }
TMachineProc RttiMethodInvoker(TwsRegistryScripter* s) { return Bind(&DoRttiMethodInvoker, s); }
TMachineProc RttiPropertyGetter(TwsRegistryScripter* s) { return Bind(&DoRttiPropertyGetter, s); }
TMachineProc RttiPropertySetter(TwsRegistryScripter* s) { return Bind(&DoRttiPropertySetter, s); }
TMachineProc RttiIndexedPropertyGetter(TwsRegistryScripter* s) { return Bind(&DoRttiIndexedPropertyGetter, s); }
TMachineProc RttiIndexedPropertySetter(TwsRegistryScripter* s) { return Bind(&DoRttiIndexedPropertySetter, s); }
TMachineProc CreateRecordInstance(TwsRegistryScripter* s) { return Bind(&DoCreateRecordInstance, s); }
TMachineProc FreeRecordInstance(TwsRegistryScripter* s) { return Bind(&DoFreeRecordInstance, s); }
TMachineProc InvokeRecordMethod(TwsRegistryScripter* s) { return Bind(&DoInvokeRecordMethod, s); }
// The data pointer stays null until AddByRTTI sets it to the property.
TMachineProc GetPublishedPropValue() { return TMachineProc{&DoGetPublishedPropValue, nullptr}; }
TMachineProc SetPublishedPropValue() { return TMachineProc{&DoSetPublishedPropValue, nullptr}; }
}  // namespace wsrtti
