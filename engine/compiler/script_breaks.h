// Line breakpoints: a source row of a unit, turned into instruction breakpoints in that unit
// and in every unit derived from it (the run units of script-based objects and forms).
//
// The host adds a line break and then writes its Line; each change of Line, and each
// UpdateAll of the unit (after its rows are known, after its list is bound, when it is linked
// to the unit it derives from), rebuilds the instruction breakpoints. A row without an
// instruction, or a unit not yet compiled, bound and expanded, simply holds none until the
// next update.
#pragma once

#include "engine/vm/breakpoints.h"

#include <memory>
#include <vector>

class TwsScript;
class TwsScriptBreaks;

class TwsScriptBreak : public TwsBreakPointNotify {
public:
  explicit TwsScriptBreak(TwsScriptBreaks* collection) : FCollection(collection) {}
  // Frees its instruction breakpoints.
  ~TwsScriptBreak();
  TwsScriptBreak(const TwsScriptBreak&) = delete;
  TwsScriptBreak& operator=(const TwsScriptBreak&) = delete;

  // 1-based source row; -1: no breakpoint. Writing a different value re-applies it.
  qint32 Line() const { return FLine; }
  void SetLine(qint32 line);
  // Freed at its first hit (a run-to-line stop); set before the line.
  bool AutoDestroy() const { return FAutoDestroy; }
  void SetAutoDestroy(bool value) { FAutoDestroy = value; }
  // The instruction breakpoints inserted for the line, one per unit with an instruction there.
  const std::vector<TwsScriptBreakPoint*>& BreakList() const { return FBreakList; }
  TwsScriptBreaks* Collection() const { return FCollection; }

  // Frees the instruction breakpoints, then inserts them again in the owning unit and its
  // derived units.
  void Update();
  void FreeBreakPoints();

  void BreakPointFreed(TwsScriptBreakPoint* point) override;
  // Hit action of an auto-destroying line break (data: the line break).
  static void AutoDestroyHit(void* data, TwsVirtualMachine* machine);

private:
  void ApplyTo(TwsScript* unit);

  TwsScriptBreaks* FCollection;
  qint32 FLine = -1;
  std::vector<TwsScriptBreakPoint*> FBreakList;
  bool FAutoDestroy = false;
};

class TwsScriptBreaks {
public:
  explicit TwsScriptBreaks(TwsScript* owner) : FOwner(owner) {}
  ~TwsScriptBreaks() { Clear(); }
  TwsScriptBreaks(const TwsScriptBreaks&) = delete;
  TwsScriptBreaks& operator=(const TwsScriptBreaks&) = delete;

  TwsScript* Owner() const { return FOwner; }
  // A new line break with line -1: nothing inserted yet.
  TwsScriptBreak* Add();
  // The first line break on `line`; null when none.
  TwsScriptBreak* FindByLine(qint32 line) const;
  // Frees the line break on `line`, or adds one there.
  void ToggleBreak(qint32 line);
  int Count() const { return int(FItems.size()); }
  TwsScriptBreak* GetItem(int index) const;
  void Delete(TwsScriptBreak* item);
  void Clear();
  // The original unit's line breaks first (for a derived unit), then each own one.
  void UpdateAll();

private:
  TwsScript* FOwner;
  std::vector<std::unique_ptr<TwsScriptBreak>> FItems;
};
