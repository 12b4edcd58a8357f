/*
 * Carries out the member instructions by turning stack contents into machine registers and then
 * calling the handler bound to the record. A call drops its indexes, arguments and object from the
 * stack, leaving their values readable above the new top, and the handler reaches them through the
 * recorded bases. Late-bound records share three handlers that look the member up by name in the
 * class registry at run time, or forward it to the installed dispatch function when the target is
 * an OLE object. Resolved classes are cached in the records, and with-objects are patched into the
 * following record.
 */
#include "engine/vm/member_access.h"

#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/registry_scripter.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/object_ref.h"
#include "engine/vm/machine.h"

#include <vector>

namespace {

TwsDispatchInvokeFn gDispatchInvoke = nullptr;

inline const Variant& Val(const Variant& v) { return Q_LIKELY(!v.IsByRef()) ? v : VarRefTarget(v); }

// A run-time error of the member instruction `in`: the message, formatted with the member
// name, followed by the instruction's source position.
[[noreturn]] void MemberError(TwsVirtualMachine& m, const TSimplifiedCode* in, const char* format,
                              std::initializer_list<TwsMsgArg> args) {
  QString msg = FormatMessage(format, args);
  if (m.FScript && in) msg += m.FScript->SourcePositionText(in->vDebugInfo);
  // The unit's handling may decide to go on, but the machine then raises the error itself; that is
  // what lets this function be noreturn and its callers omit a return.
  m.RuntimeError(msg);
}

[[noreturn]] void MemberError(TwsVirtualMachine& m, const TSimplifiedCode* in, const char* format) {
  MemberError(m, in, format, {in ? in->vString : QString()});
}

// The object of a member access taken from the stack: null for the null reference and for
// values that hold no object (OLE and interface values stay in FCurrentOleObject). A number
// that names no live object, or an object that is not of the `expected` class, is refused by
// VarToObject with a run-time error.
void* ObjectOfValue(const Variant& raw, const TwsHostClass* expected = nullptr) {
  const Variant& v = Val(raw);
  switch (v.VType()) {
    case varDispatch:
    case varUnknown:
    case varEmpty:
    case varNull: return nullptr;
    default: break;
  }
  // An array type carries the varArray bit on top of its element type, so the switch above, which
  // compares whole types, does not catch it.
  if (v.VType() & varArray) return nullptr;
  return VarToObject(v, expected);
}

bool IsLateBound(const TMachineProc& p);

// The host class the object of a bound member must be of: that of the registry class the
// member was taken from (cached in the record's second target, which member accesses do not
// use otherwise). Null when nothing is known to check against.
const TwsHostClass* ExpectedClass(TwsVirtualMachine& m, TSimplifiedCode& in) {
  if (in.vString2.isEmpty() || IsLateBound(in.vProc)) return nullptr;
  auto* entry = static_cast<TwsClass*>(in.vPointer2);
  if (!entry) {
    TwsClasses* classes = TwsMemberAccess::ClassesOf(m);
    entry = classes ? classes->ClassByName(in.vString2) : nullptr;
    if (!entry) return nullptr;
    // Only a successful lookup is cached; a class not found now is looked up again at the next
    // execution.
    in.vPointer2 = entry;
  }
  return entry->ClassRef();
}

void TakeObject(TwsVirtualMachine& m, TSimplifiedCode& in) {
  m.FCurrentObject = in.vPointer;
  // A fixed object has no slot on the stack, so nothing may be dropped for it.
  if (m.FCurrentObject) return;
  m.Drop(1);
  // The dropped value is still in its slot, which is now the one at the top index.
  const Variant& raw = m.Slot(m.FStackTop);
  m.FCurrentOleObject = raw;
  m.FCurrentObject = ObjectOfValue(raw, ExpectedClass(m, in));
}

void CallHandler(TwsVirtualMachine& m, TSimplifiedCode& in) {
  if (Q_UNLIKELY(!in.vProc.Assigned())) MemberError(m, &in, wsmsg::SMemberNotBound);
  in.vProc(&m);
}

Variant Invoke(TwsVirtualMachine& m, int kind, int argCount, const Variant& args) {
  const TSimplifiedCode* in = m.FCurrentInstruction;
  if (!gDispatchInvoke) MemberError(m, in, wsmsg::SOleNotAvailable);
  return gDispatchInvoke(Val(m.FCurrentOleObject), in->vString, kind, argCount, args);
}

}  // namespace

void SetDispatchInvoke(TwsDispatchInvokeFn fn) { gDispatchInvoke = fn; }
TwsDispatchInvokeFn DispatchInvoke() { return gDispatchInvoke; }

// ---- external routines ----

namespace {
TwsPrepareExternalFn gPrepareExternal = nullptr;
}

void SetPrepareExternal(TwsPrepareExternalFn fn) { gPrepareExternal = fn; }

void wsPrepareExternalRoutine(TwsMachineUnit* unit, TwsRoutineInfo* routine) {
  if (!gPrepareExternal) RaiseInternalError(FormatMessage(wsmsg::SLibraryNotFound, {QStringLiteral("_DLL_")}));
  gPrepareExternal(unit, routine);
}

// ---- the member instructions ----

void TwsMemberAccess::CallProc(TwsVirtualMachine& m, TSimplifiedCode& in) {
  // With the top at 10, one index and two arguments, the bases become output 10, indexes 9 and
  // inputs 7, and the object is taken from slot 6.
  m.FOutputBase = m.FStackTop;
  m.FCurrentOutputArgIndex = m.FStackTop;
  m.Drop(in.vInteger1);
  m.FCurrentArrayIndexBase = m.FStackTop;
  // 255 marks a single input value lying beneath the object instead of arguments above it: from
  // top 10 with no index, the object is in slot 9 and the value in slot 8.
  if (in.vByte == 255) {
    TakeObject(m, in);
    m.Drop(1);
    m.FCurrentInputArgBase = m.FStackTop;
  } else {
    m.Drop(in.vByte);
    m.FCurrentInputArgBase = m.FStackTop;
    TakeObject(m, in);
  }
  m.FCurrentClass = nullptr;
  CallHandler(m, in);
}

void TwsMemberAccess::CallClassProc(TwsVirtualMachine& m, TSimplifiedCode& in) {
  m.FOutputBase = m.FStackTop;
  m.FCurrentOutputArgIndex = m.FStackTop;
  m.Drop(in.vInteger1);
  m.FCurrentArrayIndexBase = m.FStackTop;
  // There is no instance here; clearing both registers keeps an object left by an earlier call
  // from being taken for the target.
  m.FCurrentObject = nullptr;
  m.FCurrentOleObject = Variant::Null();
  m.FCurrentClass = static_cast<TwsClass*>(in.vPointer);
  // 255 again stands for one input value, but no object slot is dropped with it.
  m.Drop(in.vByte == 255 ? 1 : in.vByte);
  m.FCurrentInputArgBase = m.FStackTop;
  CallHandler(m, in);
}

void TwsMemberAccess::CastClass(TwsVirtualMachine& m, TSimplifiedCode& in) {
  if (!in.vPointer) {
    TwsClasses* classes = ClassesOf(m);
    TwsClass* cls = classes ? classes->ClassByName(in.vString) : nullptr;
    if (!cls) MemberError(m, &in, wsmsg::SInvalidTypeCastClass);
    in.vPointer = cls;
  }
  if (m.FStackTop < 1) m.StackOverflow();
  // The object is only peeked at, so it remains on the stack as the result of the cast; the check
  // above keeps the index from going below zero.
  void* object = ObjectOfValue(m.Slot(m.FStackTop - 1));
  if (!object) MemberError(m, &in, wsmsg::SInvalidTypeCastNil, {});
  const TwsHostClass* expected = static_cast<TwsClass*>(in.vPointer)->ClassRef();
  const TwsHostClass* actual = TwsLiveObjects::ClassOf(object);
  // An object with no known live class is refused like one of the wrong class; descendants of the
  // expected class pass.
  if (!expected || !actual || !actual->InheritsFrom(expected)) MemberError(m, &in, wsmsg::SObjectNotOfClass);
}

void TwsMemberAccess::WithObject(TwsVirtualMachine& m, TSimplifiedCode& in) {
  TSimplifiedCode* next = in.Next;
  // The object must be of the class the following access was bound for, as one taken from
  // the stack must: its handler treats it as an object of that class.
  const TwsHostClass* expected = (next && next->OpCode == inCallProc) ? ExpectedClass(m, *next) : nullptr;
  void* object = ObjectOfValue(m.Slot(m.FStackBase + in.vInteger), expected);
  if (!next) return;
  // A null fixed object would make the access take its object from the stack, which holds
  // none: the access is refused here, as a late-bound one on no object would be.
  if (!object)
    MemberError(m, next, next->vSmallInt == 1 ? wsmsg::SObjectRequiredMethod : wsmsg::SObjectRequiredProperty);
  // TakeObject finds this pointer and leaves the stack alone. The pointer stays in the record, so
  // this instruction has to run again before each execution of the access to refresh it.
  next->vPointer = object;
}

// ---- late binding ----

namespace {

std::vector<Variant> IndexList(TwsVirtualMachine& m, int count) {
  std::vector<Variant> v;
  // One place more than the indexes, for the value LateSetter appends.
  v.reserve(size_t(count) + 1);
  for (int i = 0; i < count; ++i) v.push_back(m.GetArrayIndex(i));
  return v;
}

}  // namespace

TMachineProc TwsMemberAccess::LateBoundGetter() { return TMachineProc{&LateGetter, nullptr}; }
TMachineProc TwsMemberAccess::LateBoundSetter() { return TMachineProc{&LateSetter, nullptr}; }
TMachineProc TwsMemberAccess::LateBoundMethodCall() { return TMachineProc{&LateMethod, nullptr}; }

TMachineProc TwsMemberAccess::LateBoundHandler(quint32 kind) {
  switch (kind) {
    case 1: return LateBoundGetter();
    case 2: return LateBoundSetter();
    case 3: return LateBoundMethodCall();
    // CallHandler refuses an unassigned handler when the record is executed.
    default: return TMachineProc{};
  }
}

namespace {
bool IsLateBound(const TMachineProc& p) {
  // Comparing the code pointers is enough, since these handlers carry no data.
  return p.FCode == TwsMemberAccess::LateBoundGetter().FCode || p.FCode == TwsMemberAccess::LateBoundSetter().FCode ||
         p.FCode == TwsMemberAccess::LateBoundMethodCall().FCode;
}
}  // namespace

bool TwsMemberAccess::ResolveTarget(TwsVirtualMachine& m, bool forMethod) {
  // True leaves the target in FCurrentObject; false means FCurrentOleObject holds a non-null
  // dispatch interface; anything else ends in an error.
  if (m.FCurrentObject) return true;
  const Variant& ole = Val(m.FCurrentOleObject);
  const char* required = forMethod ? wsmsg::SObjectRequiredMethod : wsmsg::SObjectRequiredProperty;
  if (ole.VType() == varDispatch && ole.VInterface()) return false;
  if (ole.VType() == varUnknown && ole.VInterface()) {
    // An interface implemented by a host object leads back to that object, so its members are
    // looked up in the registry rather than through OLE.
    if (auto* io = dynamic_cast<IwsInterfacedObject*>(ole.VInterface())) {
      m.FCurrentObject = io->GetObjectReference();
      m.FCurrentClass = nullptr;
      if (m.FCurrentObject) return true;
    }
  }
  MemberError(m, m.FCurrentInstruction, required);
}

TwsClass* TwsMemberAccess::TargetClass(TwsVirtualMachine& m, bool allowRecord) {
  (void)allowRecord;  // record wrappers register under their host class name here
  TwsClasses* classes = ClassesOf(m);
  if (!classes) MemberError(m, m.FCurrentInstruction, wsmsg::SNoClassRegistry);
  const TwsHostClass* hostClass = TwsLiveObjects::ClassOf(m.FCurrentObject);
  // The late-bound handlers treat a null class like one that lacks the member and report it as
  // unknown.
  if (!hostClass) return nullptr;
  return classes->AutoDefineClass(hostClass, ScriptClassNameOf(m, m.FCurrentObject));
}

void TwsMemberAccess::LateGetter(void*, TwsVirtualMachine* mp) {
  TwsVirtualMachine& m = *mp;
  const TSimplifiedCode* in = m.FCurrentInstruction;
  if (!ResolveTarget(m, false)) {
    const int k = in->vInteger1;
    // Having no indexes is passed on as Null, not as an empty array.
    const Variant args = k == 0 ? Variant::Null() : VarArrayOf(IndexList(m, k));
    m.ReturnOutputArg(Invoke(m, 3, k, args));
    return;
  }
  TwsClass* cls = TargetClass(m, true);
  TwsProperty* p = cls ? cls->PropertyByName(in->vString) : nullptr;
  if (!p) {
    // A method name read like a property calls the method; the property wins when both exist.
    TwsMethod* method = cls ? cls->MethodByName(in->vString) : nullptr;
    if (!method) MemberError(m, in, wsmsg::SUnknownPropertyOrMethod);
    if (!method->Proc().Assigned()) MemberError(m, in, wsmsg::SMethodNotDefined);
    method->Proc()(&m);
    return;
  }
  if (in->vSmallInt == 1) MemberError(m, in, wsmsg::SPropertyCalledAsMethod);
  if (!p->Getter().Assigned()) MemberError(m, in, wsmsg::SPropertyNotReadable);
  p->Getter()(&m);
}

void TwsMemberAccess::LateSetter(void*, TwsVirtualMachine* mp) {
  TwsVirtualMachine& m = *mp;
  const TSimplifiedCode* in = m.FCurrentInstruction;
  if (!ResolveTarget(m, false)) {
    const int k = in->vInteger1;
    // Indexes go first and the new value last: two indexes give three arguments, with the value at
    // position 2.
    std::vector<Variant> args = IndexList(m, k);
    args.push_back(m.GetInputArg(0));
    Invoke(m, 4, k + 1, VarArrayOf(args));
    return;
  }
  TwsClass* cls = TargetClass(m, true);
  TwsProperty* p = cls ? cls->PropertyByName(in->vString) : nullptr;
  if (p) {
    if (!p->Setter().Assigned()) MemberError(m, in, wsmsg::SPropertyNotWritable);
    p->Setter()(&m);
    return;
  }
  // This lookup only picks the more precise message; both paths raise.
  if (cls && cls->MethodByName(in->vString)) MemberError(m, in, wsmsg::SAssignToMethod);
  MemberError(m, in, wsmsg::SUnknownProperty);
}

void TwsMemberAccess::LateMethod(void*, TwsVirtualMachine* mp) {
  TwsVirtualMachine& m = *mp;
  const TSimplifiedCode* in = m.FCurrentInstruction;
  const int n = in->vByte;
  if (!ResolveTarget(m, true)) {
    std::vector<Variant> args;
    args.reserve(size_t(n));
    for (int i = 0; i < n; ++i) args.push_back(m.GetInputArg(i));
    m.ReturnOutputArg(Invoke(m, 3, n, VarArrayOf(args)));
    return;
  }
  TwsClass* cls = TargetClass(m, false);
  TwsMethod* method = cls ? cls->MethodByName(in->vString) : nullptr;
  if (!method) MemberError(m, in, wsmsg::SUnknownMethod);
  if (!method->Proc().Assigned()) MemberError(m, in, wsmsg::SMethodNotDefined);
  const int argCount = method->ArgCount();
  // With four parameters of which one has a default, three are required: two arguments report the
  // range 3 to 4, five report too many.
  const int required = argCount - method->DefArgCount();
  if (n < required) {
    if (method->DefArgCount() > 0)
      MemberError(m, in, wsmsg::SNotEnoughParamsRange, {in->vString, required, argCount});
    MemberError(m, in, wsmsg::SNotEnoughParams, {in->vString, argCount});
  }
  if (n > argCount) MemberError(m, in, wsmsg::STooManyParams, {in->vString, argCount});
  method->Proc()(&m);
}

// ---- helpers ----

QString TwsMemberAccess::ScriptClassNameOf(TwsVirtualMachine& m, void* object) {
  TwsClasses* classes = ClassesOf(m);
  TwsRegistryScripter* scripter = classes ? classes->Scripter() : nullptr;
  return (scripter && object) ? scripter->ScriptClassNameOf(object) : QString();
}

TwsClass* TwsMemberAccess::CurrentClassOf(const TwsVirtualMachine& m) {
  if (m.FCurrentClass) return m.FCurrentClass;
  if (!m.FCurrentObject) return nullptr;
  TwsClasses* classes = ClassesOf(m);
  const TwsHostClass* hostClass = TwsLiveObjects::ClassOf(m.FCurrentObject);
  // Unlike TargetClass, this searches by the host class name alone and does not consult the script
  // class name.
  return (classes && hostClass) ? classes->ClassByName(hostClass->ClassName()) : nullptr;
}

TwsClasses* TwsMemberAccess::ClassesOf(const TwsVirtualMachine& m) { return m.FScript ? m.FScript->Classes() : nullptr; }
