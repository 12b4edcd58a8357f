/*
 * Stops a running script by overwriting an instruction record in the unit's list with
 * inBreakPoint, while the breakpoint object keeps a copy of the original. The patched record's
 * Next leads to that copy, so after the stop the original runs from there and carries on along its
 * own Next. The collection owns the points, and destroying one writes the original back, so points
 * must be gone before the records they patch are freed. A normal point stays and counts its hits,
 * a temporary one removes itself at the first.
 */
#include "engine/vm/breakpoints.h"

#include "engine/vm/machine.h"

#include <algorithm>

namespace {
// The raw row from the low 20 bits: (7 << 20) + 3 gives 3.
qint32 RowOf(const TSimplifiedCode* instruction) { return instruction->vDebugInfo & 0xFFFFF; }
}  // namespace

// ---- TwsScriptBreakPoint ----

TwsScriptBreakPoint::~TwsScriptBreakPoint() {
  RestoreInstruction();
  if (TwsBreakPointNotify* notify = FNotifyBreak) {
    // Cleared before the call, so the listener is told once and the point no longer refers to it.
    FNotifyBreak = nullptr;
    notify->BreakPointFreed(this);
  }
}

TwsVirtualMachine* TwsScriptBreakPoint::Machine() const { return FCollection ? FCollection->Machine() : nullptr; }

void TwsScriptBreakPoint::PatchInstruction(TSimplifiedCode* target) {
  // A point patches one record at a time; without this the copy of the earlier one would be
  // overwritten and that record could not be put back.
  RestoreInstruction();
  if (!target) return;
  FBreakInst = target;
  FOriginalInst = *target;
  target->OpCode = inBreakPoint;
  if (TwsVirtualMachine* m = Machine()) target->Compute = m->FComputeProcs[inBreakPoint];
  target->vPointer = this;
  target->vProc = TMachineProc{&TwsScriptBreakPoint::BreakHit, this};
  target->Next = &FOriginalInst;
  // A machine about to run this very instruction (paused on the line, breakpoints set again)
  // resumes with the original: the stop it is leaving is not hit a second time, later passes are.
  if (TwsVirtualMachine* m = Machine(); m && m->FNextInstruction == target) m->FNextInstruction = &FOriginalInst;
}

void TwsScriptBreakPoint::RestoreInstruction() {
  if (!FBreakInst) return;
  *FBreakInst = FOriginalInst;
  // The copy lives inside this object, so a machine about to run it is sent back to the record in
  // the list.
  if (TwsVirtualMachine* m = Machine(); m && m->FNextInstruction == &FOriginalInst) m->FNextInstruction = FBreakInst;
  FBreakInst = nullptr;
}

void TwsScriptBreakPoint::BreakHit(void* data, TwsVirtualMachine* machine) {
  auto* point = static_cast<TwsScriptBreakPoint*>(data);
  if (TSimplifiedCode* current = machine->FCurrentInstruction; current && current->vPointer)
    point = static_cast<TwsScriptBreakPoint*>(current->vPointer);
  ++point->PassCount;
  machine->SetPaused(true);
  if (TwsMachineUnit* unit = machine->Script()) unit->DoBreakpointStop();
}

// The order matters. Restoring puts the original back into the current record, the machine is then
// told to run that record next, and deletion comes last because it destroys point.
void TwsScriptBreakPoint::TempBreakHit(void* data, TwsVirtualMachine* machine) {
  auto* point = static_cast<TwsScriptBreakPoint*>(data);
  machine->SetPaused(true);
  point->RestoreInstruction();
  machine->FNextInstruction = machine->FCurrentInstruction;
  if (TwsScriptBreakPoints* owner = point->Collection())
    owner->Delete(point);
}

// ---- TwsScriptBreakPoints ----

TwsScriptBreakPoint* TwsScriptBreakPoints::Add() {
  FItems.push_back(std::make_unique<TwsScriptBreakPoint>(this));
  return FItems.back().get();
}

TSimplifiedCode* TwsScriptBreakPoints::TargetOf(TSimplifiedCode* target) {
  if (!target) return nullptr;
  // A breakpoint on inPrepare moves to the following record if that is on the same row; otherwise
  // there is no place for one and the result is null.
  if (target->OpCode != inPrepare) return target;
  TSimplifiedCode* next = target->Next;
  return next && RowOf(next) == RowOf(target) ? next : nullptr;
}

TwsScriptBreakPoint* TwsScriptBreakPoints::InsertNormalBreak(TSimplifiedCode* target) {
  target = TargetOf(target);
  if (!target) return nullptr;
  TwsScriptBreakPoint* point = Add();
  point->PatchInstruction(target);
  return point;
}

TwsScriptBreakPoint* TwsScriptBreakPoints::InsertTempBreak(TSimplifiedCode* target) {
  TwsScriptBreakPoint* point = InsertNormalBreak(target);
  // The patch is the same as for a normal point; just the handler is exchanged.
  if (point && point->BreakInst())
    point->BreakInst()->vProc = TMachineProc{&TwsScriptBreakPoint::TempBreakHit, point};
  return point;
}

bool TwsScriptBreakPoints::RemoveBreakPoint(TSimplifiedCode* target) {
  target = TargetOf(target);
  if (!target || target->OpCode != inBreakPoint) return false;
  auto* point = static_cast<TwsScriptBreakPoint*>(target->vPointer);
  // The record may have been patched by another collection, whose point must not be deleted here.
  if (IndexOf(point) < 0) return false;
  Delete(point);
  return true;
}

TwsScriptBreakPoint* TwsScriptBreakPoints::BreakPointByLine(qint32 row) const {
  for (const auto& p : FItems)
    if (p->BreakInst() && RowOf(&p->OriginalInst()) == row) return p.get();
  return nullptr;
}

TwsScriptBreakPoint* TwsScriptBreakPoints::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

int TwsScriptBreakPoints::IndexOf(const TwsScriptBreakPoint* point) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == point) return int(i);
  return -1;
}

void TwsScriptBreakPoints::Delete(TwsScriptBreakPoint* point) {
  const int index = IndexOf(point);
  if (index < 0) return;
  // Off the list first, so that whatever the destructor notifies sees the collection without it.
  std::unique_ptr<TwsScriptBreakPoint> doomed = std::move(FItems[size_t(index)]);
  FItems.erase(FItems.begin() + index);
  doomed.reset();
}

void TwsScriptBreakPoints::Clear() {
  // Takes points from the back, each one off the list before it is destroyed, for the same reason
  // as in Delete.
  while (!FItems.empty()) {
    std::unique_ptr<TwsScriptBreakPoint> doomed = std::move(FItems.back());
    FItems.pop_back();
    doomed.reset();
  }
}
