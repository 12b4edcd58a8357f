// The machine's work that needs the class registry: class operands, the is-operator,
// indexing objects through their default property, the member instructions, and the class
// side of the host handler interface.
#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/record_wrapper.h"
#include "engine/values/conversions.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/machine.h"
#include "engine/vm/member_access.h"

namespace {

// A by-reference variant is followed to its target and any other value is returned as it stands.
// No copy is made, so the result lives no longer than the argument or that target.
inline const Variant& Val(const Variant& v) { return Q_LIKELY(!v.IsByRef()) ? v : VarRefTarget(v); }

// The registry class an object value holds as a class reference (as inPushClass pushes it);
// null for a value that holds none.
TwsClass* ClassEntryOf(const Variant& value) {
  void* obj = nullptr;
  if (!TryVarToObject(value, obj) || !obj) return nullptr;
  // The pointer is untyped, so the live object's class has to be checked before the cast; any
  // other object yields null.
  if (TwsLiveObjects::ClassOf(obj) != wsClassEntryHostClass()) return nullptr;
  return static_cast<TwsClass*>(obj);
}

}  // namespace

// The name is looked up once and the entry is kept in the instruction's vPointer, so later
// executions go straight to the push. Without a script the lookup ends in the same error as an
// unknown name.
void TwsVirtualMachine::DoPushClass(TSimplifiedCode& in) {
  if (!in.vPointer) {
    TwsClasses* classes = FScript ? FScript->Classes() : nullptr;
    TwsClass* cls = classes ? classes->ClassByName(in.vString) : nullptr;
    if (!cls) {
      QString msg = FormatMessage(wsmsg::SInvalidClassReference, {in.vString});
      if (FScript) msg += FScript->SourcePositionText(in.vDebugInfo);
      RuntimeError(msg);
    }
    // Stored only after a successful lookup, so a failed one leaves the instruction unresolved.
    in.vPointer = cls;
  }
  // The class-entry host class goes with the pointer; DoOperIs and ClassEntryOf rely on it to
  // recognise a class reference.
  Push(ObjectToVar(in.vPointer, wsClassEntryHostClass()));
}

void TwsVirtualMachine::DoOperIs() {
  if (Q_UNLIKELY(FStackTop < 2)) StackOverflow();
  // The class lies on top with the object beneath it. Both are copied before the pop, since Push
  // then reuses their slots.
  const Variant c = Val(FProcStack[FStackTop - 1]);
  const Variant o = Val(FProcStack[FStackTop - 2]);
  FStackTop -= 2;
  void* object = VarToObject(o);
  bool result = false;
  if (object) {
    void* classObject = VarToObject(c, wsClassEntryHostClass());
    const auto* cls = static_cast<const TwsClass*>(classObject);
    const TwsHostClass* objectClass = TwsLiveObjects::ClassOf(object);
    // A null object, a null class operand, an object with no live class or an entry without a host
    // class all give false, not an error.
    result = cls && objectClass && cls->ClassRef() && objectClass->InheritsFrom(cls->ClassRef());
  }
  Push(Variant(result));
}

// Returns false when the value has no readable default property, leaving result untouched. Too few
// indexes is an error instead.
bool TwsVirtualMachine::ReadDefaultProperty(const Variant& value, int first, Variant& result) {
  void* object = VarToObject(value);
  if (!object) return false;
  TwsClasses* classes = FScript ? FScript->Classes() : nullptr;
  const TwsHostClass* hostClass = TwsLiveObjects::ClassOf(object);
  TwsClass* cls = (classes && hostClass) ? classes->ClassByName(hostClass->ClassName()) : nullptr;
  TwsProperty* prop = cls ? cls->DefaultProperty() : nullptr;
  if (!prop || !prop->Getter().Assigned()) return false;
  // Without a current instruction count equals first, so exactly one index is available. With
  // count 3 and first 2 there are two, at FStackTop + 1 and + 2, and the output goes to FStackTop
  // + 3.
  const int count = FCurrentInstruction ? FCurrentInstruction->vByte : first;
  // The getter reads as many indexes as the property declares: fewer would let it read the
  // slots above them.
  const int available = count - first + 1;
  if (available < prop->IndexCount()) RuntimeError(FormatMessage(wsmsg::STooFewIndexes, {available, prop->IndexCount()}));
  // The result goes to the free slot above the indexes, so no live slot is overwritten.
  const int output = FStackTop + count;
  // Cleared first, so a getter that sets no result yields Null and not a stale value.
  Slot(output) = Variant::Null();
  FOutputBase = output;
  FCurrentOutputArgIndex = output;
  FCurrentObject = object;
  FCurrentClass = nullptr;
  FCurrentArrayIndexBase = FStackTop + first - 1;
  // Restored on both the normal and the exception path, so an enclosing handler finds its own
  // property name again.
  const QString savedName = FTempCurrentPropertyName;
  FTempCurrentPropertyName = prop->Name();
  try {
    prop->Getter()(this);
  } catch (...) {
    FTempCurrentPropertyName = savedName;
    throw;
  }
  FTempCurrentPropertyName = savedName;
  result = Slot(output);
  return true;
}

bool TwsVirtualMachine::WriteDefaultProperty(const Variant& target, int first, int count) {
  void* object = VarToObject(target);
  if (!object) return false;
  TwsClasses* classes = FScript ? FScript->Classes() : nullptr;
  const TwsHostClass* hostClass = TwsLiveObjects::ClassOf(object);
  TwsClass* cls = (classes && hostClass) ? classes->ClassByName(hostClass->ClassName()) : nullptr;
  TwsProperty* prop = cls ? cls->DefaultProperty() : nullptr;
  if (!prop || !prop->Setter().Assigned()) return false;
  const int available = count - first + 1;
  if (available < prop->IndexCount()) RuntimeError(FormatMessage(wsmsg::STooFewIndexes, {available, prop->IndexCount()}));
  // The setter finds the assigned value at FStackTop and its indexes directly above.
  FCurrentInputArgBase = FStackTop;
  FCurrentArrayIndexBase = FStackTop + 1;
  // Moves the indexes down to that place: with first 2 and two indexes, slots + 2 and + 3 go to +
  // 1 and + 2. Ascending order matters, as each source is read before it is overwritten.
  for (int i = 0; i < prop->IndexCount(); ++i) Slot(FStackTop + 1 + i) = Variant(Slot(FStackTop + first + i));
  FCurrentObject = object;
  FCurrentClass = nullptr;
  const QString savedName = FTempCurrentPropertyName;
  FTempCurrentPropertyName = prop->Name();
  try {
    prop->Setter()(this);
  } catch (...) {
    FTempCurrentPropertyName = savedName;
    throw;
  }
  FTempCurrentPropertyName = savedName;
  return true;
}

// Opcodes other than inCallProc go to CallClassProc. Wrapper collection waits until the count
// reaches its threshold and no nested execution is running.
void TwsVirtualMachine::DoMemberAccess(TSimplifiedCode& in) {
  if (in.OpCode == inCallProc)
    TwsMemberAccess::CallProc(*this, in);
  else
    TwsMemberAccess::CallClassProc(*this, in);
  // The handler has returned: a safe point to free the record wrappers nothing refers to.
  if (Q_UNLIKELY(FRecordWrappers != nullptr) && FRecordWrappers->Count() >= FCollectRecordWrappersAt &&
      FNestedExecutions == 0)
    CollectRecordWrappersDuringRun();
}

void TwsVirtualMachine::DoCastClass(TSimplifiedCode& in) { TwsMemberAccess::CastClass(*this, in); }

void TwsVirtualMachine::DoWithObject(TSimplifiedCode& in) { TwsMemberAccess::WithObject(*this, in); }

TwsClass* TwsVirtualMachine::CurrentClass() const { return TwsMemberAccess::CurrentClassOf(*this); }

// Yields the host class behind the registry entry, which may be null. The dereference after the
// check depends on RuntimeError not returning.
const TwsHostClass* TwsVirtualMachine::GetInputArgAsClass(int index) const {
  TwsClass* cls = ClassEntryOf(GetInputArg(index));
  if (!cls) const_cast<TwsVirtualMachine*>(this)->RuntimeError(FormatMessage(wsmsg::SArgNotAClass, {index}));
  return cls->ClassRef();
}
