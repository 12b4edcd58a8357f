/*
 * Holds the symbol tables of a unit and links them to its running machine. Declaring a routine or
 * variable appends an empty item and then names it, and the naming step files it in a hash from
 * folded name to list position. The two hashes differ on duplicates: the last variable of a name
 * is found, but the first routine. Variable values are not stored here; reads and writes compute a
 * machine slot from the variable's list position, so that position and the routine's argument
 * count must stay right.
 */
#include "engine/compiler/script_info.h"

#include <algorithm>

#include "engine/registry/classes.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/names.h"
#include "engine/vm/machine.h"
#include "engine/vm/machine_unit.h"

namespace {

struct SystemTypeName {
  const char* Name;
  int Code;
};

// In the order they are compared; the first match wins.
constexpr SystemTypeName kSystemTypes[] = {
    {"integer", 0},      {"boolean", 1},   {"char", 2},        {"extended", 3},   {"shortstring", 4},
    {"pointer", 5},      {"pchar", 10},    {"pansichar", 6},   {"tobject", 7},    {"class", 8},
    {"widechar", 9},     {"pwidechar", 10}, {"ansistring", 11}, {"currency", 12},  {"variant", 13},
    {"interface", 14},   {"widestring", 15}, {"int64", 16},    {"longint", 100},  {"cardinal", 200},
    {"longword", 300},   {"single", 400},  {"byte", 502},      {"shortint", 602}, {"word", 709},
    {"smallint", 809},   {"string", 17},   {"double", 912},    {"real", 1012},    {"tdatetime", 1112},
    {"comp", 1212},
};

// Null as soon as one link is missing: no info, no script or no registry.
TwsClasses* RegistryOf(const TwsScriptInfo* info) {
  if (!info || !info->Script()) return nullptr;
  return info->Script()->Classes();
}

TwsClass* ClassNamed(const TwsScriptInfo* info, const QString& name) {
  TwsClasses* classes = RegistryOf(info);
  if (!classes || name.isEmpty()) return nullptr;
  return classes->ClassByName(name);
}

}  // namespace

// The text is lowered and compared whole, so table names must be lower case. "LongInt" gives 100,
// while "integer " with a trailing space gives -1.
int SystemTypeOf(const QString& typeDecl) {
  const QString lower = typeDecl.toLower();
  for (const SystemTypeName& t : kSystemTypes)
    if (lower == QLatin1String(t.Name)) return t.Code;
  return -1;
}

// ---- TwsVariableInfo ----

QString TwsVariableInfo::DeclaredClassName() const { return FDeclaredClass ? FDeclaredClass->Name() : QString(); }

TwsRoutineInfo* TwsVariableInfo::Routine() const { return FOwner ? FOwner->Routine() : nullptr; }

// A routine's variable list has no script info of its own, so the way there leads through the
// routine.
TwsScriptInfo* TwsVariableInfo::ScriptInfo() const {
  if (!FOwner) return nullptr;
  if (FOwner->Routine()) return FOwner->Routine()->ScriptInfo();
  return FOwner->OwnerScriptInfo();
}

// With two arguments and one local, list positions 0, 1, 2 become -2, -1, 0. The result shifts
// whenever ArgCount changes, so it is final only once all arguments are declared.
int TwsVariableInfo::VarIndex() const {
  if (!FOwner) return -1;
  const int index = FIndex;
  if (TwsRoutineInfo* routine = FOwner->Routine()) return index - routine->ArgCount();
  return index;
}

// The class comes from typeStr but the code from FTypeDecl, so the type text has to be set before
// this call. A text outside the table gives 7 when a class was found, the same code as "tobject",
// and -1 otherwise.
void TwsVariableInfo::SetTypeFromString(const QString& typeStr) {
  FDeclaredClass = ClassNamed(ScriptInfo(), typeStr);
  const int code = SystemTypeOf(FTypeDecl);
  FSystemType = code >= 0 ? code : (FDeclaredClass ? 7 : -1);
}

bool TwsVariableInfo::SameDeclaration(const TwsVariableInfo& other) const {
  return wsSameName(FVarName, other.FVarName) && FArgIndex == other.FArgIndex && FModifier == other.FModifier &&
         FDeclaredClass == other.FDeclaredClass;
}

void TwsVariableInfo::SetVarName(const QString& v) {
  // Runs before FVarName changes, as the index still files the item under the old name. A change
  // of case only folds to the same key and needs no move.
  if (FOwner && !wsSameName(FVarName, v)) FOwner->NameChanged(FIndex, FVarName, v);
  FVarName = v;
}

void TwsVariableInfo::Assign(const TwsVariableInfo& source) {
  // Uses the setter so that this list's name index follows; owner and list position stay those of
  // the target.
  SetVarName(source.FVarName);
  FDeclarationSourcePos = source.FDeclarationSourcePos;
  FArgIndex = source.FArgIndex;
  FModifier = source.FModifier;
  FDeclaredClass = source.FDeclaredClass;
  FGlobal = source.FGlobal;
}

namespace {

// The machine slot of a variable, or null when the value cannot be reached; `reading` picks
// which of the two "not available" texts a routine variable of another routine raises.
Variant* LocateSlot(const TwsVariableInfo& v, bool reading) {
  TwsScriptInfo* info = v.ScriptInfo();
  TwsMachineUnit* unit = info ? info->Script() : nullptr;
  TwsVirtualMachine* machine = unit ? unit->CurrentMachine() : nullptr;
  TwsRoutineInfo* routine = v.Routine();
  if (!routine) {
    if (!machine) return nullptr;
    // Must come before the slot is read or written, or the initialisation could run later and
    // overwrite a value set here.
    machine->InitializeGlobals(false);
    return &machine->Slot(v.VarIndex());
  }
  TSimplifiedCode* prepare = machine ? machine->PrepareInstruction() : nullptr;
  // RaiseScriptInfoError has to leave by exception: prepare is dereferenced right below, and the
  // function's last path returns nothing.
  if (!prepare)
    RaiseScriptInfoError(FormatMessage(wsmsg::SVarOnlyWhileRunning, {v.VarName(), routine->Name()}));
  // The running routine is recognised by name. With FStackBase 40 and two arguments, the arguments
  // are in slots 38 and 39 and the first local is in slot 40.
  if (prepare->OpCode == inPrepare && wsSameName(prepare->vString, routine->Name()))
    return &machine->Slot(machine->FStackBase + v.VarIndex());
  if (reading)
    RaiseScriptInfoError(
        FormatMessage(wsmsg::SVarOfRoutineNotAvailable, {v.VarName(), routine->Name(), prepare->vString}));
  RaiseScriptInfoError(FormatMessage(wsmsg::SVarNotAvailable, {v.VarName(), prepare->vString}));
}

}  // namespace

Variant TwsVariableInfo::Value() const {
  Variant* slot = LocateSlot(*this, true);
  if (!slot) return Variant();
  return VarDeref(*slot);
}

void TwsVariableInfo::SetValue(const Variant& value) {
  Variant* slot = LocateSlot(*this, false);
  // Without a machine a write to a global is dropped silently; a routine variable raises an error
  // instead.
  if (slot) *slot = value;
}

// ---- TwsVariablesInfo ----

TwsVariableInfo* TwsVariablesInfo::Add() {
  // Count() is evaluated before the push, so the new item gets its own position as index.
  FItems.push_back(std::make_unique<TwsVariableInfo>(this, Count()));
  // Until now FByName was empty. The 12th item triggers one pass that files positions 0 to 11, the
  // new one still under its empty name until SetVarName moves it.
  if (Count() == kIndexedFrom) {  // long enough for a name index: index every item so far
    for (int i = 0; i < Count(); ++i) FByName[wsFoldName(FItems[size_t(i)]->VarName())].push_back(i);
  } else if (Count() > kIndexedFrom) {
    FByName[QString()].push_back(Count() - 1);  // the largest index: the list stays ascending
  }
  return FItems.back().get();
}

// Moves one position between two ascending lists. If "x" has [3] and the 13th item is named "x",
// position 12 leaves the empty name's list and "x" becomes [3, 12], so IndexOf now returns 12.
void TwsVariablesInfo::NameChanged(int index, const QString& from, const QString& to) {
  if (Count() < kIndexedFrom) return;  // short lists are read directly
  const auto old = FByName.find(wsFoldName(from));
  if (old != FByName.end()) {
    std::vector<int>& list = old.value();
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    if (at != list.end() && *at == index) list.erase(at);
    if (list.empty()) FByName.erase(old);
  }
  // The old entry must be finished with by now: this access may insert a key and rehash, which
  // invalidates the iterator and list reference used above.
  std::vector<int>& list = FByName[wsFoldName(to)];
  list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

TwsVariableInfo* TwsVariablesInfo::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

int TwsVariablesInfo::IndexOf(const QString& name) const {
  // The latest declaration of a name wins. Short lists (a routine's) are read directly.
  if (Count() < kIndexedFrom) {
    for (int i = Count() - 1; i >= 0; --i)
      if (wsSameName(FItems[size_t(i)]->VarName(), name)) return i;
    return -1;
  }
  const auto found = FByName.constFind(wsFoldName(name));
  // The lists are ascending, so back() is the latest declaration, the same answer as the backward
  // scan above.
  return found == FByName.cend() || found->empty() ? -1 : found->back();
}

TwsVariableInfo* TwsVariablesInfo::FindByName(const QString& name) const { return GetItem(IndexOf(name)); }

// Needs no search, because items are only appended and a stored position stays valid until Clear.
int TwsVariablesInfo::IndexOfItem(const TwsVariableInfo* item) const {
  return (item && item->Owner() == this) ? item->VarIndexInList() : -1;
}

void TwsVariablesInfo::Assign(const TwsVariablesInfo& source) {
  // Clear would otherwise destroy the source before it is copied. For any other source, pointers
  // to this list's old items dangle afterwards.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.GetItem(i));
}

// ---- TwsRoutineInfo ----

TwsScriptInfo* TwsRoutineInfo::ScriptInfo() const { return FOwner ? FOwner->ScriptInfo() : nullptr; }

void TwsRoutineInfo::SetResultTypeDecl(const QString& v) {
  FResultTypeDecl = v;
  // With a registry, a text that names no registered class resets the result class to null.
  if (RegistryOf(ScriptInfo())) FResultClass = ClassNamed(ScriptInfo(), v);
}

QString TwsRoutineInfo::ResultClassName() const { return FResultClass ? FResultClass->Name() : QString(); }

void TwsRoutineInfo::SetResultClassName(const QString& name) {
  if (RegistryOf(ScriptInfo())) FResultClass = ClassNamed(ScriptInfo(), name);
}

const TwsHostClass* TwsRoutineInfo::ResultClassRef() const { return FResultClass ? FResultClass->ClassRef() : nullptr; }

// Arguments must be declared before locals, since VarIndex assumes they fill the first ArgCount
// positions. A moVar argument with index 2 sets bit value 4 in the mask.
TwsVariableInfo* TwsRoutineInfo::DeclareVariable(const QString& name, qint32 sourcePos, qint32 argIndex,
                                                 TwsArgumentModifier modifier) {
  TwsVariableInfo* v = FVariables.Add();
  v->SetVarName(name);
  v->SetDeclarationSourcePos(sourcePos);
  v->SetArgIndex(argIndex);
  v->SetModifier(modifier);
  if (argIndex >= 0) {
    ++FArgCount;
    if (modifier == moVar) FByRefArgMask |= 1u << (unsigned(argIndex) & 31u);
  }
  return v;
}

void TwsRoutineInfo::Assign(const TwsRoutineInfo& source) {
  if (&source == this) return;
  FVariables.Assign(source.FVariables);
  // Written directly, not through SetName, so the owner's name index does not learn of it;
  // TwsRoutinesInfo::Assign rebuilds that index afterwards.
  FName = source.FName;
  // Still points at the source's instruction; RebuildRoutineDeclarations can redirect it to a
  // record in this unit's own code.
  FDeclarationInstruction = source.FDeclarationInstruction;
  FIsFunction = source.FIsFunction;
  FArgCount = source.FArgCount;
  FByRefArgMask = source.FByRefArgMask;
  FResultIndex = source.FResultIndex;
  FCallingConvention = source.FCallingConvention;
  FExternalDll = source.FExternalDll;
  FExternalName = source.FExternalName;
  FResultTypeDecl = source.FResultTypeDecl;
  FResultClass = source.FResultClass;
}

// ---- TwsRoutinesInfo ----

TwsRoutineInfo* TwsRoutinesInfo::Add() {
  FItems.push_back(std::make_unique<TwsRoutineInfo>(this));
  FItems.back()->FListIndex = Count() - 1;
  return FItems.back().get();
}

int TwsRoutinesInfo::IndexOfItem(const TwsRoutineInfo* item) const {
  return (item && item->FOwner == this) ? item->FListIndex : -1;
}

void TwsRoutineInfo::SetName(const QString& v) {
  // An exact comparison, so a change of case alone is still stored; Renamed then sees equal keys
  // and leaves the entry in place.
  if (FName == v) return;
  const QString from = FName;
  FName = v;
  if (FOwner && FListIndex >= 0) FOwner->Renamed(FListIndex, from, v);
}

// Empty names (a routine not yet named) are not indexed; IndexOf searches for them.
void TwsRoutinesInfo::IndexName(int index, const QString& name) {
  if (name.isEmpty()) return;
  const QString key = wsFoldName(name);
  auto it = FByName.find(key);
  if (it == FByName.end())
    FByName.insert(key, index);
  else if (it.value() > index)
    it.value() = index;
}

// Only the item that holds the entry has to hand it on. With "a" at positions 1 and 4, renaming
// item 1 to "b" scans for the next "a", sets that entry to 4 and files "b" under 1; renaming item
// 4 would leave "a" at 1.
void TwsRoutinesInfo::Renamed(int index, const QString& from, const QString& to) {
  const QString fromKey = wsFoldName(from);
  if (!from.isEmpty() && fromKey != wsFoldName(to)) {
    auto it = FByName.find(fromKey);
    if (it != FByName.end() && it.value() == index) {
      // Another item of the old name, if any, takes the entry.
      int next = -1;
      for (int i = 0; i < Count() && next < 0; ++i)
        if (i != index && wsSameName(FItems[size_t(i)]->Name(), from)) next = i;
      if (next < 0)
        FByName.erase(it);
      else
        it.value() = next;
    }
  }
  IndexName(index, to);
}

void TwsRoutinesInfo::RebuildIndex() {
  FByName.clear();
  for (int i = 0; i < Count(); ++i) IndexName(i, FItems[size_t(i)]->Name());
}

TwsRoutineInfo* TwsRoutinesInfo::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[size_t(index)].get();
}

int TwsRoutinesInfo::IndexOf(const QString& name) const {
  if (name.isEmpty()) {
    for (int i = 0; i < Count(); ++i)
      if (FItems[size_t(i)]->Name().isEmpty()) return i;
    return -1;
  }
  const auto it = FByName.constFind(wsFoldName(name));
  return it == FByName.cend() ? -1 : it.value();
}

void TwsRoutinesInfo::GetNames(QStringList& names) const {
  names.clear();
  for (const auto& r : FItems) names.append(r->Name());
}

void TwsRoutinesInfo::Assign(const TwsRoutinesInfo& source) {
  if (&source == this) return;
  // The main routine is one of the items about to be freed, so the pointer is dropped first; the
  // caller has to set it again.
  if (FScriptInfo) FScriptInfo->SetMainRoutine(nullptr);
  Clear();
  for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.GetItem(i));
  RebuildIndex();
}

// ---- TwsScriptInfo ----

QString TwsScriptInfo::MainRoutineName() const { return FMainRoutine ? FMainRoutine->Name() : QString(); }

void TwsScriptInfo::Clear() {
  // Reset before the routines are freed, so it never points at a destroyed item.
  FMainRoutine = nullptr;
  FRoutines.Clear();
  FGlobals.Clear();
  FFormResource.clear();
  FScriptClassName.clear();
  FUnitName.clear();
  FBehavior = sbNormal;
}

TwsRoutineInfo* TwsScriptInfo::RoutineByName(const QString& name) const { return FRoutines.GetItem(FRoutines.IndexOf(name)); }

// Does not look for an existing routine of that name: a second one is appended, and RoutineByName
// keeps returning the first.
TwsRoutineInfo* TwsScriptInfo::DeclareRoutine(const QString& name, TSimplifiedCode* declarationInstruction,
                                              bool isFunction) {
  TwsRoutineInfo* r = FRoutines.Add();
  r->SetName(name);
  r->SetDeclarationInstruction(declarationInstruction);
  r->SetIsFunction(isFunction);
  return r;
}

// Every record counts towards CodeSize, not only inPrepare ones: ten records with two inPrepare
// among them give 10. Without a script the size becomes 0.
void TwsScriptInfo::RebuildRoutineDeclarations() {
  qint32 count = 0;
  if (FScript) {
    for (TSimplifiedCode* r = FScript->Code().First(); r; r = r->Next) {
      ++count;
      if (r->OpCode != inPrepare) continue;
      TwsRoutineInfo* routine = FRoutines.GetItem(FRoutines.IndexOf(r->vString));
      if (!routine) {
        // A routine appended here knows only its name and instruction; its argument count and the
        // rest keep their defaults.
        routine = FRoutines.Add();
        routine->SetName(r->vString);
      }
      routine->SetDeclarationInstruction(r);
    }
  }
  FCodeSize = count;
}
