// The unit's debugger side: its line breakpoints and the machine reports it hands on to the
// scripter.
#include "engine/compiler/script_breaks.h"
#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"

// The list is created on first use and owned by the unit, so a unit nobody debugs carries none.
// Later calls return the same object.
TwsScriptBreaks& TwsScript::Breaks() {
  if (!FBreaks) FBreaks = std::make_unique<TwsScriptBreaks>(this);
  return *FBreaks;
}

void TwsScript::BeforeExecute(TwsVirtualMachine* machine, const QString& label) {
  if (FScripter) FScripter->DoBeforeExecute(machine, label);
}

// Without a scripter the answer is false.
bool TwsScript::DoDebugHook(TwsVirtualMachine* machine) { return FScripter && FScripter->DoDebugHook(machine); }

void TwsScript::DoSingleDebugHook(TwsVirtualMachine* machine) {
  if (FScripter) FScripter->DoSingleDebugHook(machine);
}

bool TwsScript::PreventStackInitialization() const { return FScripter && FScripter->PreventStackInitialization(); }

// One running machine in any unit of the collection is enough, so a unit can report running while
// its own machines are idle.
bool TwsScript::ScripterRunning() const {
  if (!FCollection) return TwsMachineUnit::ScripterRunning();
  for (int i = 0; i < FCollection->Count(); ++i) {
    TwsScript* unit = FCollection->GetItem(i);
    for (int j = 0; j < unit->Machines().Count(); ++j)
      if (unit->Machines().Items(j)->Running()) return true;
  }
  return false;
}

void TwsScript::ScripterSetPaused(bool value) {
  if (FScripter)
    FScripter->SetPaused(value);
  else
    TwsMachineUnit::ScripterSetPaused(value);
}

// Running to a line is an ordinary breakpoint marked auto-destroy. The machine argument is
// ignored: the stop belongs to the unit.
void TwsScript::AddRunToLineBreak(TwsVirtualMachine*, qint32 row) {
  TwsScriptBreak* stop = Breaks().Add();
  stop->SetAutoDestroy(true);
  stop->SetLine(row);
}

void TwsScript::AddressingSolved(TwsVirtualMachine*) {
  if (FExpandedDebugInfo) Breaks().UpdateAll();
}
