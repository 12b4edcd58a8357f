/*
 * Keeps a script unit's instruction list and its machines together and supplies the default
 * behaviour of the hooks those machines call. Machines enter through the collection, which owns
 * them, and the first one serves as the current machine for errors and the pause hook. Machines
 * point into the instruction records, so both teardown and a code reset clear the machines before
 * the list. Packed source positions are decoded here for error reports.
 */
#include "engine/vm/machine_unit.h"

#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/vm/breakpoints.h"
#include "engine/vm/machine.h"

namespace {
TwsMachineFactory gDefaultMachineClass = nullptr;
}

void SetDefaultMachineClass(TwsMachineFactory factory) { gDefaultMachineClass = factory; }

TwsMachineFactory DefaultMachineClass() { return gDefaultMachineClass; }

// ---- TwsVirtualMachines ----

TwsVirtualMachines::~TwsVirtualMachines() { Clear(); }

TwsVirtualMachines::TwsVirtualMachines(TwsMachineUnit* owner) : FOwner(owner) {}

TwsVirtualMachine* TwsVirtualMachines::Add() {
  if (!gDefaultMachineClass) RaiseNoMachineClassError();
  TwsVirtualMachine* m = gDefaultMachineClass(*this);
  if (!m) RaiseNoMachineClassError();
  // The factory must return a machine the collection does not own yet: one it had already stored
  // through the template Add would have two owners and be destroyed twice.
  return Adopt(std::unique_ptr<TwsVirtualMachine>(m));
}

TwsVirtualMachine* TwsVirtualMachines::Adopt(std::unique_ptr<TwsVirtualMachine> machine) {
  TwsVirtualMachine* raw = machine.get();
  // A null machine is not stored, so Items gives null only for an index out of range.
  if (raw) FItems.push_back(std::move(machine));
  return raw;
}

TwsVirtualMachine* TwsVirtualMachines::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TwsVirtualMachines::Clear() {
  // Newest first, as they were created on top of each other.
  while (!FItems.empty()) FItems.pop_back();
}

// ---- TwsMachineUnit ----

TwsMachineUnit::TwsMachineUnit() : FMachines(this) {}

TwsMachineUnit::~TwsMachineUnit() {
  FMachines.Clear();
  FCode.Clear();
}

void TwsMachineUnit::ClearCode() {
  for (int i = 0; i < FMachines.Count(); ++i) FMachines.Items(i)->Clear();
  FCode.Clear();
  // The next list has to be bound again, so the flag must not outlive the records it described.
  FSolvedAddressing = false;
}

void TwsMachineUnit::ExpandDebugInfo(bool) {}

void TwsMachineUnit::GetInstructionRowCol(const TSimplifiedCode* instruction, qint32& row, qint32& col) const {
  if (!instruction) {
    row = 0;
    col = 0;
    return;
  }
  row = instruction->vDebugInfo & 0xFFFFF;
  // The row sits in the low 20 bits and the column in the upper 12: 5242892 is column 5, row 12.
  // The shift is unsigned because a column of 2048 or more sets the sign bit and would come out
  // negative.
  col = qint32(quint32(instruction->vDebugInfo) >> 20);
}

QString TwsMachineUnit::SourcePositionText(qint32 pos) const {
  const qint32 row = pos & 0xFFFFF;
  const qint32 col = qint32(quint32(pos) >> 20);
  return FormatMessage(wsmsg::SSourcePosition, {row, col});
}

void TwsMachineUnit::RuntimeError(const QString& msg, TwsVirtualMachine* machine) {
  if (!machine) machine = CurrentMachine();
  qint32 row = 0, col = 0;
  if (machine && machine->FCurrentInstruction) GetInstructionRowCol(machine->FCurrentInstruction, row, col);
  throw EwsScripterRuntime(this, row, col, msg);
}

TSimplifiedCode* TwsMachineUnit::EntryPoint(const QString& name) const {
  // Scans from the front, so the first of several routines with the same name wins.
  for (TSimplifiedCode* r = FCode.First(); r; r = r->Next)
    if (r->OpCode == inPrepare && wsSameName(r->vString, name)) return r;
  return nullptr;
}

bool TwsMachineUnit::HasRoutine(const QString& name) const { return EntryPoint(name) != nullptr; }

bool TwsMachineUnit::IsByRefArg(const QString&, int) const { return false; }

bool TwsMachineUnit::UnitDefaultInstance(int, void*& object) const {
  object = nullptr;
  return false;
}

bool TwsMachineUnit::ScripterDefaultInstance(int, void*& object) const {
  object = nullptr;
  return false;
}

void TwsMachineUnit::BeforeExecute(TwsVirtualMachine*, const QString&) {}

bool TwsMachineUnit::ScripterRunning() const {
  for (int i = 0; i < FMachines.Count(); ++i)
    if (FMachines.Items(i)->Running()) return true;
  return false;
}

void TwsMachineUnit::ScripterRunningChanged(TwsVirtualMachine*) {}

bool TwsMachineUnit::DoDebugHook(TwsVirtualMachine*) { return false; }

void TwsMachineUnit::DoSingleDebugHook(TwsVirtualMachine*) {}

// ---- debugging ----

void TwsMachineUnit::ScripterSetPaused(bool value) {
  bool running = false;
  for (int i = 0; i < FMachines.Count(); ++i) {
    TwsVirtualMachine* m = FMachines.Items(i);
    m->FPaused = value;
    running = running || m->Running();
  }
  // Fires once, and only after the loop has given the new value to every machine of the unit.
  if (running && CurrentMachine()) CurrentMachine()->DoSingleDebugHook();
}

void TwsMachineUnit::AddRunToLineBreak(TwsVirtualMachine* machine, qint32 row) {
  if (machine) machine->BreakPoints().InsertTempBreak(machine->InstructionByLine(row));
}
