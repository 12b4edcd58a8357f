/*
 * Turns source rows into instruction breakpoints and keeps the two in step. Setting a row or
 * running an update first frees the points a line break holds, then inserts new ones in the owning
 * unit and its derived units, wherever a machine has an instruction for that row. The points are
 * deleted through their own collection while the line break keeps plain pointers to them, so each
 * link must be cut before either end goes away.
 */
#include "engine/compiler/script_breaks.h"

#include "engine/compiler/script_unit.h"
#include "engine/vm/machine.h"

#include <algorithm>

// ---- TwsScriptBreak ----

TwsScriptBreak::~TwsScriptBreak() { FreeBreakPoints(); }

void TwsScriptBreak::SetLine(qint32 line) {
  if (line == FLine) return;
  FLine = line;
  Update();
}

void TwsScriptBreak::FreeBreakPoints() {
  while (!FBreakList.empty()) {
    // The point leaves the list and loses its link to this object before it is deleted, so the
    // deletion cannot call back into a list that is being emptied.
    TwsScriptBreakPoint* point = FBreakList.back();
    FBreakList.pop_back();
    point->SetNotifyBreak(nullptr);
    if (TwsScriptBreakPoints* owner = point->Collection()) owner->Delete(point);
  }
}

void TwsScriptBreak::BreakPointFreed(TwsScriptBreakPoint* point) {
  FBreakList.erase(std::remove(FBreakList.begin(), FBreakList.end(), point), FBreakList.end());
}

void TwsScriptBreak::Update() {
  FreeBreakPoints();
  TwsScript* owner = FCollection ? FCollection->Owner() : nullptr;
  if (!owner || FLine < 0) return;
  ApplyTo(owner);
  // Walks a copy, so a change to the owner's list of derived units during ApplyTo cannot
  // invalidate the loop.
  for (TwsScript* derived : std::vector<TwsScript*>(owner->DerivedScripts())) ApplyTo(derived);
}

void TwsScriptBreak::ApplyTo(TwsScript* unit) {
  if (!unit->Compiled() || !unit->FSolvedAddressing || !unit->ExpandedDebugInfo()) return;
  TwsVirtualMachine* machine = unit->CurrentMachine();
  if (!machine) return;
  TSimplifiedCode* target = machine->InstructionByLine(FLine);
  if (!target) return;
  TwsScriptBreakPoint* point = machine->BreakPoints().InsertNormalBreak(target);
  if (!point) return;
  point->SetNotifyBreak(this);
  FBreakList.push_back(point);
  if (FAutoDestroy && point->BreakInst())
    point->BreakInst()->vProc = TMachineProc{&TwsScriptBreak::AutoDestroyHit, this};
}

void TwsScriptBreak::AutoDestroyHit(void* data, TwsVirtualMachine* machine) {
  auto* self = static_cast<TwsScriptBreak*>(data);
  if (TwsMachineUnit* unit = machine->Script()) unit->ScripterSetPaused(true);
  // Restoring points the machine at the restored instruction instead of the saved copy.
  self->FreeBreakPoints();
  // Destroys self, so nothing may use it after this call.
  if (TwsScriptBreaks* owner = self->Collection())
    owner->Delete(self);
}

// ---- TwsScriptBreaks ----

TwsScriptBreak* TwsScriptBreaks::Add() {
  FItems.push_back(std::make_unique<TwsScriptBreak>(this));
  return FItems.back().get();
}

TwsScriptBreak* TwsScriptBreaks::FindByLine(qint32 line) const {
  for (const auto& b : FItems)
    if (b->Line() == line) return b.get();
  return nullptr;
}

void TwsScriptBreaks::ToggleBreak(qint32 line) {
  if (TwsScriptBreak* existing = FindByLine(line)) {
    Delete(existing);
    return;
  }
  Add()->SetLine(line);
}

TwsScriptBreak* TwsScriptBreaks::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

void TwsScriptBreaks::Delete(TwsScriptBreak* item) {
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i].get() != item) continue;
    // The item is taken out of the list before it is destroyed, so its destructor runs while the
    // list holds no empty or dying entry.
    std::unique_ptr<TwsScriptBreak> doomed = std::move(FItems[i]);
    FItems.erase(FItems.begin() + qsizetype(i));
    doomed.reset();
    return;
  }
}

void TwsScriptBreaks::Clear() {
  while (!FItems.empty()) {
    std::unique_ptr<TwsScriptBreak> doomed = std::move(FItems.back());
    FItems.pop_back();
    doomed.reset();
  }
}

void TwsScriptBreaks::UpdateAll() {
  // Goes up the chain of original units first, because their line breaks also insert points in the
  // units derived from them.
  if (TwsScript* original = FOwner ? FOwner->OriginalScript() : nullptr) original->Breaks().UpdateAll();
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->Update();
}
