#include "engine/debug/debug_script.h"

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/values/errors.h"
#include "engine/values/messages.h"
#include "engine/vm/machine.h"

namespace {

// Statement counters of debug units start here, so their labels and hidden variables never
// meet those of the unit they evaluate in.
constexpr qint32 kDebugCounterBase = 100000;

// The registers a debug run touches.
struct SavedMachineState {
  bool Paused, CallExecHookEvent, AutoPause;
  TSimplifiedCode *CurrentInstruction, *NextInstruction, *PrepareInstruction, *StopInstruction;
  qint32 StackTop, StackBase, InputBase, OutputBase, InputOffset, OutputOffset;
  qint32 CurrentInputArgBase, CurrentArrayIndexBase, CurrentOutputArgIndex, TempStackTop;
  void* CurrentObject;
  TwsClass* CurrentClass;
  Variant OutputSlot;
  bool OutputSlotValid;

  explicit SavedMachineState(TwsVirtualMachine& m)
      : Paused(m.FPaused),
        CallExecHookEvent(m.FCallExecHookEvent),
        AutoPause(m.FAutoPause),
        CurrentInstruction(m.FCurrentInstruction),
        NextInstruction(m.FNextInstruction),
        PrepareInstruction(m.FPrepareInstruction),
        StopInstruction(m.FStopInstruction),
        StackTop(m.FStackTop),
        StackBase(m.FStackBase),
        InputBase(m.FInputBase),
        OutputBase(m.FOutputBase),
        InputOffset(m.FInputOffset),
        OutputOffset(m.FOutputOffset),
        CurrentInputArgBase(m.FCurrentInputArgBase),
        CurrentArrayIndexBase(m.FCurrentArrayIndexBase),
        CurrentOutputArgIndex(m.FCurrentOutputArgIndex),
        TempStackTop(m.FTempStackTop),
        CurrentObject(m.FCurrentObject),
        CurrentClass(m.FCurrentClass),
        OutputSlotValid(m.FOutputBase >= 0 && m.FOutputBase < m.StackSize()) {
    if (OutputSlotValid) OutputSlot = m.FProcStack[m.FOutputBase];
  }

  void Restore(TwsVirtualMachine& m) const {
    m.FPaused = Paused;
    m.FCallExecHookEvent = CallExecHookEvent;
    m.FAutoPause = AutoPause;
    m.FCurrentInstruction = CurrentInstruction;
    m.FNextInstruction = NextInstruction;
    m.FPrepareInstruction = PrepareInstruction;
    m.FStopInstruction = StopInstruction;
    m.FStackTop = StackTop;
    m.FStackBase = StackBase;
    m.FInputBase = InputBase;
    m.FOutputBase = OutputBase;
    m.FInputOffset = InputOffset;
    m.FOutputOffset = OutputOffset;
    m.FCurrentInputArgBase = CurrentInputArgBase;
    m.FCurrentArrayIndexBase = CurrentArrayIndexBase;
    m.FCurrentOutputArgIndex = CurrentOutputArgIndex;
    m.DropTempStack(TempStackTop);
    m.FCurrentObject = CurrentObject;
    m.FCurrentClass = CurrentClass;
    if (OutputSlotValid) m.FProcStack[OutputBase] = OutputSlot;
  }
};

// The slot a variable of the debug unit lives in on the paused machine; -1 when none.
int WatchSlot(TwsScript& unit, const TwsVirtualMachine& machine) {
  const QString name = QLatin1String(kDebugWatchVariable);
  if (TwsVariableInfo* g = unit.ScriptInfo().Globals().FindByName(name)) return g->VarIndex();
  if (TwsRoutineInfo* main = unit.DebugScriptMainRoutine())
    if (TwsVariableInfo* local = main->VariableByName(name)) return machine.FStackBase + local->VarIndex();
  return -1;
}

}  // namespace

bool wsCompileDebugScript(TwsScript& debugUnit, TwsVirtualMachine& machine) {
  TSimplifiedCode* prepare = machine.FPrepareInstruction;
  auto* paused = dynamic_cast<TwsScript*>(machine.Script());
  if (!prepare || !paused) return false;
  debugUnit.SetIsDebugScript(true);
  // The paused unit's symbols, with the paused routine as the main routine.
  TwsScriptInfo& info = debugUnit.ScriptInfo();
  info.SetGlobals(paused->ScriptInfo().Globals());
  info.SetRoutines(paused->ScriptInfo().Routines());
  TwsRoutineInfo* routine = info.RoutineByName(prepare->vString);
  if (!routine) RaiseInternalError(QStringLiteral("Routine '%1' not found for the debugger").arg(prepare->vString));
  debugUnit.SetDebugScriptMainRoutine(routine);
  debugUnit.SetCounterInit(kDebugCounterBase);
  // The paused unit's default instances and its own "Self" (a form unit, a form's or a script
  // object's run unit): unqualified members and Self name the same objects as in its code.
  const TwsObjects& instances = paused->DefInstances();
  for (int i = 0; i < instances.Count(); ++i) {
    const TwsObject* o = instances.GetItem(i);
    if (o->Instance()) debugUnit.UsesObject(o->Instance(), o->Name(), o->wsClass() ? o->wsClass()->Name() : QString());
  }
  const TwsClass* pausedOwn = paused->InternalClass();
  TwsClass* debugOwn = debugUnit.InternalClass();
  if (const TwsProperty* self = pausedOwn ? pausedOwn->PropertyByName(QStringLiteral("Self")) : nullptr; self && debugOwn) {
    TwsProperty* copy = debugOwn->Properties().Add(self->Name());
    copy->Assign(*self);
    copy->FPropertyClassName = self->FPropertyClassName;
  }
  // Values the routine has pushed but not yet used are visible as #stack1, #stack2, ...
  const qint32 slotCount = prepare->vInteger;
  const qint32 first = machine.FStackBase + slotCount;
  for (qint32 slot = first; slot < machine.FStackTop; ++slot)
    routine->DeclareVariable(QStringLiteral("#stack%1").arg(slot - first + 1), 0, -1, moNone);
  debugUnit.Compile();
  // The routine's own slots exist already: the entry makes room only for what the unit adds.
  if (TSimplifiedCode* entry = routine->DeclarationInstruction()) entry->vInteger -= slotCount;
  TwsVirtualMachine* own = debugUnit.CurrentMachine();
  if (!debugUnit.FSolvedAddressing && own) own->SolveAbsoluteAddressing();
  debugUnit.ExpandDebugInfo(false);
  // Everything runs on the paused machine; calls of the paused unit's routines go to their
  // entries in that unit's code.
  for (TSimplifiedCode* r = debugUnit.Code().First(); r; r = r->Next) {
    r->Compute.FData = &machine;
    if (r->OpCode == inCall && !r->vPointer) {
      TwsRoutineInfo* target = paused->ScriptInfo().RoutineByName(r->vString);
      TSimplifiedCode* entry = target ? target->DeclarationInstruction() : nullptr;
      if (entry && entry->OpCode == inPrepare) r->vPointer = entry;
    }
    if ((r->OpCode == inCallProc || r->OpCode == inCallClassProc) && r->vProc.FData == own) r->vProc.FData = &machine;
  }
  return true;
}

bool wsRunDebugScript(TwsScript& debugUnit, TwsVirtualMachine& machine, Variant* result) {
  TSimplifiedCode* first = debugUnit.Code().First();
  if (!first || !debugUnit.DebugScriptMainRoutine()) RaiseRuntimeError(QLatin1String(wsmsg::SDebugScriptNotCompiled));
  const SavedMachineState saved(machine);
  struct RestoreOnExit {
    const SavedMachineState& State;
    TwsVirtualMachine& Machine;
    ~RestoreOnExit() { State.Restore(Machine); }
  } restore{saved, machine};
  machine.FPaused = false;
  machine.FAutoPause = false;
  // Routines the unit calls run without breakpoints, pauses or hooks too.
  struct NoDebugChecks {
    TwsVirtualMachine& m;
    explicit NoDebugChecks(TwsVirtualMachine& machine) : m(machine) { ++m.FDebugScriptRuns; }
    ~NoDebugChecks() { --m.FDebugScriptRuns; }
  } noChecks{machine};
  // A bare loop: no debug check, no pause, no hook.
  for (TSimplifiedCode* cur = first; cur; cur = machine.FNextInstruction) {
    machine.FCurrentInstruction = cur;
    machine.FNextInstruction = cur->Next;
    machine.ExecuteInstruction(cur);
  }
  TSimplifiedCode* entry = debugUnit.DebugScriptMainRoutine()->DeclarationInstruction();
  if (entry) machine.FStackTop -= entry->vInteger;
  if (!result) return true;
  const int slot = WatchSlot(debugUnit, machine);
  if (slot < 0 || slot >= machine.StackSize()) return false;
  *result = VarDeref(machine.FProcStack[slot]);
  return true;
}
