// Instruction breakpoints: an instruction of a unit's list is rewritten in place into an
// inBreakPoint record whose hit action runs, and a full copy of the original instruction,
// kept inside the breakpoint, runs in its place afterwards. A breakpoint that is not hit costs
// nothing: the run loop has no per-instruction breakpoint test.
//
// Each machine has one collection (its BreakPoints). Two breakpoints on one instruction nest
// (the second saves the first's patched record); they come off in the reverse order of
// insertion, which Clear keeps by freeing from the last to the first.
#pragma once

#include "engine/vm/instruction.h"

#include <memory>
#include <vector>

class TwsVirtualMachine;
class TwsScriptBreakPoint;
class TwsScriptBreakPoints;

// The line breakpoint that inserted an instruction breakpoint: told when the breakpoint goes.
class TwsBreakPointNotify {
public:
  virtual void BreakPointFreed(TwsScriptBreakPoint* point) = 0;

protected:
  ~TwsBreakPointNotify() = default;
};

class TwsScriptBreakPoint {
public:
  explicit TwsScriptBreakPoint(TwsScriptBreakPoints* collection) : FCollection(collection) {}
  // Restores the instruction and leaves the line breakpoint's list.
  ~TwsScriptBreakPoint();
  TwsScriptBreakPoint(const TwsScriptBreakPoint&) = delete;
  TwsScriptBreakPoint& operator=(const TwsScriptBreakPoint&) = delete;

  // The instruction as it was before the patch; it runs in place of the patched one.
  TSimplifiedCode& OriginalInst() { return FOriginalInst; }
  const TSimplifiedCode& OriginalInst() const { return FOriginalInst; }
  // The patched instruction; null while nothing is patched.
  TSimplifiedCode* BreakInst() const { return FBreakInst; }
  // Hits of a normal breakpoint.
  qint32 PassCount = 0;
  // State for the host; the engine does not read these two.
  bool Enabled = true;
  bool AutoDestroy = false;
  TwsBreakPointNotify* NotifyBreak() const { return FNotifyBreak; }
  void SetNotifyBreak(TwsBreakPointNotify* notify) { FNotifyBreak = notify; }
  TwsScriptBreakPoints* Collection() const { return FCollection; }
  TwsVirtualMachine* Machine() const;

  // Restores what was patched before, then rewrites `target` into a breakpoint record whose
  // hit action is the normal one.
  void PatchInstruction(TSimplifiedCode* target);
  // Copies the saved instruction back; a machine about to run the saved copy runs the
  // restored instruction instead.
  void RestoreInstruction();

  // Hit actions (data: the breakpoint).
  static void BreakHit(void* data, TwsVirtualMachine* machine);
  static void TempBreakHit(void* data, TwsVirtualMachine* machine);

private:
  TwsScriptBreakPoints* FCollection;
  TSimplifiedCode FOriginalInst;
  TSimplifiedCode* FBreakInst = nullptr;
  TwsBreakPointNotify* FNotifyBreak = nullptr;
};

class TwsScriptBreakPoints {
public:
  explicit TwsScriptBreakPoints(TwsVirtualMachine* machine) : FMachine(machine) {}
  ~TwsScriptBreakPoints() { Clear(); }
  TwsScriptBreakPoints(const TwsScriptBreakPoints&) = delete;
  TwsScriptBreakPoints& operator=(const TwsScriptBreakPoints&) = delete;

  TwsVirtualMachine* Machine() const { return FMachine; }
  // A new breakpoint that patches nothing yet.
  TwsScriptBreakPoint* Add();
  // A breakpoint at `target` (see TargetOf); null when the target is refused.
  TwsScriptBreakPoint* InsertNormalBreak(TSimplifiedCode* target);
  // As InsertNormalBreak; the breakpoint frees itself at its first hit.
  TwsScriptBreakPoint* InsertTempBreak(TSimplifiedCode* target);
  // Frees the breakpoint patched into `target`; false when there is none.
  bool RemoveBreakPoint(TSimplifiedCode* target);
  // The first breakpoint whose saved instruction lies on `row`; null when none.
  TwsScriptBreakPoint* BreakPointByLine(qint32 row) const;
  int Count() const { return int(FItems.size()); }
  TwsScriptBreakPoint* GetItem(int index) const;
  int IndexOf(const TwsScriptBreakPoint* point) const;
  // Frees one breakpoint of this collection (nothing for any other pointer).
  void Delete(TwsScriptBreakPoint* point);
  // Frees every breakpoint, from the last to the first.
  void Clear();

  // The instruction a breakpoint at `target` patches: a routine's entry gives way to the
  // instruction after it when that lies on the same row; null for a refused target.
  static TSimplifiedCode* TargetOf(TSimplifiedCode* target);

private:
  TwsVirtualMachine* FMachine;
  std::vector<std::unique_ptr<TwsScriptBreakPoint>> FItems;
};
