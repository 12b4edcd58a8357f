// Binding a unit's list to a machine (`SolveAbsoluteAddressing`).
#include "engine/vm/binding.h"

#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/vm/machine.h"
#include "engine/vm/member_access.h"

namespace {

// With a script the error goes through its RuntimeError. The throw behind it serves a null script
// and keeps the promise not to return.
[[noreturn]] void UnitError(TwsMachineUnit* script, const QString& msg) {
  if (script) script->RuntimeError(msg);
  throw EwsScripterRuntime(script, 0, 0, msg);
}

// Index `index` when its entry has the name, else the outward search (a match above the
// index wins over one below at the same distance); -1 when none.
template <class NameAt>
int FindOutward(int count, int index, const QString& name, NameAt nameAt) {
  // The index may be negative or past the end; it then just serves as the starting point of the
  // search.
  if (index >= 0 && index < count && wsSameName(nameAt(index), name)) return index;
  int found = -1;
  int i = index - 1, j = index + 1;
  // With index 5 of 8 entries the order is 4 and 6, then 3 and 7, then 2, 1, 0. Both sides are
  // checked against the full range, since an index beyond the list starts i outside it and a
  // negative one starts j outside it.
  while (found < 0 && (i >= 0 || j < count)) {
    if (i >= 0 && i < count && wsSameName(nameAt(i), name)) found = i;
    if (j >= 0 && j < count && wsSameName(nameAt(j), name)) found = j;
    --i;
    ++j;
  }
  return found;
}

bool IsInternalObjectClassName(const QString& name) {
  // The prefix is 17 characters long, so the bare prefix does not count: something has to follow
  // it.
  return name.size() > 17 && wsFoldName(name).startsWith(QLatin1String("TWSINTERNALOBJECT"));
}

}  // namespace

// A null registry counts as empty and ends in the "not registered" error.
TwsClass* ResolveClassRef(TwsMachineUnit* script, TwsClasses* classes, int index, const QString& name) {
  const int count = classes ? classes->Count() : 0;
  const int at = FindOutward(count, index, name, [&](int i) -> const QString& { return classes->GetItem(i)->Name(); });
  if (at < 0) UnitError(script, FormatMessage(wsmsg::SClassNotRegistered, {name}));
  return classes->GetItem(at);
}

// Unlike the registry above, cls must not be null: its list is read at once and its name goes into
// the error.
TwsMethod* ResolveMethodRef(TwsMachineUnit* script, TwsClass* cls, int index, const QString& name) {
  const TwsMethods& list = cls->Methods();
  const int at = FindOutward(list.Count(), index, name, [&](int i) -> const QString& { return list.GetItem(i)->Name(); });
  if (at < 0) UnitError(script, FormatMessage(wsmsg::SMethodNotRegistered, {cls->Name(), name}));
  return list.GetItem(at);
}

TwsProperty* ResolvePropertyRef(TwsMachineUnit* script, TwsClass* cls, int index, const QString& name) {
  const TwsProperties& list = cls->Properties();
  const int at = FindOutward(list.Count(), index, name, [&](int i) -> const QString& { return list.GetItem(i)->Name(); });
  if (at < 0) UnitError(script, FormatMessage(wsmsg::SPropertyNotRegistered, {cls->Name(), name}));
  return list.GetItem(at);
}

namespace {

// What the handling of one record needs, gathered once per binding. Count is taken at the start,
// so the list must not grow or shrink while it is being bound.
struct BindContext {
  TwsVirtualMachine& Machine;
  TwsMachineUnit& Unit;
  TwsClasses* Classes;
  bool Fast;
  int Count;

  // Registry class number `index`: by index when fast solving trusts it and it exists, else
  // by name.
  TwsClass* ClassAt(int index, const QString& name) const {
    // The name is not compared here, so fast solving relies on the registry having the same order
    // as when the indexes were written.
    if (Fast && Classes && index >= 0 && index < Classes->Count()) return Classes->GetItem(index);
    return ResolveClassRef(&Unit, Classes, index, name);
  }

  // Turns a record number into its address. With 10 records, 0 to 9 give a record, 10 gives null
  // for the end of the list, and -1 or 11 raise an error that is tied to record r.
  TSimplifiedCode* Record(TSimplifiedCode& r, int number, int at) const {
    if (number >= 0 && number < Count) return Unit.Code().Item(number);
    if (number == Count) return nullptr;  // a label after the last record: the end
    Machine.FCurrentInstruction = &r;
    UnitError(&Unit, FormatMessage(wsmsg::SBindJumpOutOfRange, {at, number}));
  }

  // The handler an element reference names.
  TMachineProc Handler(TSimplifiedCode& r, quint32 ref, bool lateBound, bool internalRule) const {
    const quint32 kind = ElementRefKind(ref);
    if (kind == 0) return TMachineProc{};
    // Only inCallProc allows late binding. For inCallClassProc the indexes 0/0 mean the first
    // member of the first class.
    if (lateBound && ElementRefIsLateBound(ref)) {
      return TwsMemberAccess::LateBoundHandler(kind);
    }
    const int element = int(ElementRefIndex(ref));
    const int classIndex = int(ElementRefClass(ref));
    TwsClass* cls = nullptr;
    bool byIndex = Fast;
    // Such a class is found through the unit's own index, not the one in the reference, and its
    // members are then taken by index even without fast solving. If the unit has no valid index,
    // the normal lookup below applies.
    if (internalRule && IsInternalObjectClassName(r.vString2)) {
      const int internal = Unit.InternalClassIndex();
      if (Classes && internal >= 0 && internal < Classes->Count()) {
        cls = Classes->GetItem(internal);
        byIndex = true;
      }
    }
    if (!cls) cls = byIndex ? ClassAt(classIndex, r.vString2) : ResolveClassRef(&Unit, Classes, classIndex, r.vString2);
    if (kind == ekMethod) {
      // An element index past the end falls back to the name even in fast mode.
      TwsMethod* m = (byIndex && element < cls->Methods().Count()) ? cls->Methods().GetItem(element)
                                                                    : ResolveMethodRef(&Unit, cls, element, r.vString);
      return m->Proc();
    }
    TwsProperty* p = (byIndex && element < cls->Properties().Count())
                         ? cls->Properties().GetItem(element)
                         : ResolvePropertyRef(&Unit, cls, element, r.vString);
    return kind == ekGetter ? p->Getter() : p->Setter();
  }
};

}  // namespace

// Makes one pass over the list, giving each record its compute procedure and turning numbers into
// pointers, so that running needs no lookups. It does nothing without a script or when the unit is
// already bound, and compiles the unit first if needed.
void TwsVirtualMachine::SolveAbsoluteAddressing() {
  if (!FScript) return;
  TwsMachineUnit& unit = *FScript;
  if (unit.FSolvedAddressing) return;
  if (!unit.Compiled()) unit.Compile();
  const BindContext ctx{*this, unit, unit.Classes(), FFastSolving, unit.Code().Count()};
  // The loop points FCurrentInstruction at the record being bound so that errors refer to it; the
  // old value is put back on both the normal and the failing path.
  TSimplifiedCode* const savedCurrent = FCurrentInstruction;
  int number = 0;
  try {
    for (TSimplifiedCode* r = unit.Code().First(); r; r = r->Next, ++number) {
      FCurrentInstruction = r;
      // Has to come before the opcode is used as an index into FComputeProcs.
      if (!IsValidInstruction(r->OpCode))
        UnitError(&unit, FormatMessage(wsmsg::SBindBadOpcode, {number, int(r->OpCode)}));
      r->Compute = FComputeProcs[r->OpCode];
      // Clears what an earlier binding may have left, since several cases below set these pointers
      // only under a condition.
      r->vPointer = nullptr;
      r->vPointer2 = nullptr;
      r->FConstValue.Clear();
      switch (r->OpCode) {
        case inPushClass:
        case inCastClass:
          // -1 stands for no class and leaves the pointer null.
          if (r->vInteger != -1) r->vPointer = ctx.ClassAt(r->vInteger, r->vString);
          break;
        case inJumpIfFalse:
        case inJumpIfTrue:
        case inJump:
        case inVarTest:
        case inVarTestInteger:
        case inVarTestDouble:
        case inVarTestString:
        case inVarTestVar:
        case inTestIfFalse:
        case inTestIfTrue:
          r->vPointer = ctx.Record(*r, r->vInteger, number);
          break;
        case inCall:
          // A call outside the list binds to nothing (a debugger unit calling into the unit it
          // debugs); running it is a run-time error.
          if (r->vInteger >= 0 && r->vInteger < ctx.Count) r->vPointer = unit.Code().Item(r->vInteger);
          break;
        case inTryFinally:
        case inTryExcept:
          r->vPointer = ctx.Record(*r, r->vInteger, number);
          r->vPointer2 = ctx.Record(*r, r->vInteger2, number);
          break;
        case inCallProc: {
          // vSave2 is read at the first binding only; later ones use the saved copy, whatever
          // vSave2 holds by then.
          if (!r->FElementRefSaved) {
            r->FElementRef = quint32(r->vSave2);
            r->FElementRefSaved = true;
          }
          void* object = nullptr;
          bool found = true;
          // The number tells where the object comes from: -1 is the stack and needs no lookup, 0
          // and up is a scripter instance, and -2 and down is a unit instance, so -3 gives -(-3) -
          // 2 = 1.
          if (r->vInteger <= -2)
            found = unit.UnitDefaultInstance(-r->vInteger - 2, object);
          else if (r->vInteger >= 0)
            found = unit.ScripterDefaultInstance(r->vInteger, object);
          if (!found) UnitError(&unit, FormatMessage(wsmsg::SBindDefaultInstance, {r->vInteger}));
          r->vPointer = object;
          r->vProc = ctx.Handler(*r, r->FElementRef, true, true);
          break;
        }
        case inCallClassProc:
          if (!r->FElementRefSaved) {
            r->FElementRef = quint32(r->vSave2);
            r->FElementRefSaved = true;
          }
          if (r->vInteger != -1) r->vPointer = ctx.ClassAt(r->vInteger, r->vString2);
          r->vProc = ctx.Handler(*r, r->FElementRef, false, false);
          break;
        default:
          break;
      }
    }
  } catch (...) {
    FCurrentInstruction = savedCurrent;
    throw;
  }
  FCurrentInstruction = savedCurrent;
  // Set only after the whole list went through, so a binding that threw is started over from the
  // first record next time.
  unit.FSolvedAddressing = true;
  unit.AddressingSolved(this);
  // From here on this machine trusts indexes when it binds again.
  FFastSolving = true;
  // A list is bound once per compile or load: its global initialisation has not run yet, and
  // nothing may point into the list it replaced.
  FInitialized = false;
  FMainBegin = nullptr;
}
