// The symbol tables of a compiled unit: its routines (with their arguments and locals), its
// global variables, its main routine and what the unit declares as a whole.
//
// Code generation fills them; the machine reads routine layout from them, the host finds the
// routines it runs by name, and the debugger reads and writes variable values through them
// while the unit's machine runs.
#pragma once

#include "engine/registry/members.h"
#include "platform/rtl/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TwsClass;
class TwsHostClass;
class TwsMachineUnit;
struct TSimplifiedCode;
class TwsScriptInfo;
class TwsRoutineInfo;

enum TwsScriptBehavior { sbNormal = 0, sbClass = 1, sbForm = 2 };
enum TwsCallingConvention { ccStdCall = 0, ccRegister = 1, ccPascal = 2, ccCDecl = 3, ccSafeCall = 4 };
enum TwsRoutineVisibility { rvPublic = 0, rvPrivate = 1 };
enum TwsVariableVisibility { vvPublic = 0, vvPrivate = 1 };

// The type code a variable is passed to a native routine with, from its declared type text
// (case-insensitive); -1 for no known type.
int SystemTypeOf(const QString& typeDecl);

class TwsVariablesInfo;

class TwsVariableInfo {
public:
  TwsVariableInfo(TwsVariablesInfo* owner, int index) : FOwner(owner), FIndex(index) {}

  const QString& VarName() const { return FVarName; }
  // Keeps the owner's name index in step.
  void SetVarName(const QString& v);
  qint32 DeclarationSourcePos() const { return FDeclarationSourcePos; }
  void SetDeclarationSourcePos(qint32 v) { FDeclarationSourcePos = v; }
  qint32 ArgIndex() const { return FArgIndex; }
  void SetArgIndex(qint32 v) { FArgIndex = v; }
  TwsArgumentModifier Modifier() const { return FModifier; }
  void SetModifier(TwsArgumentModifier v) { FModifier = v; }
  bool Global() const { return FGlobal; }
  void SetGlobal(bool v) { FGlobal = v; }
  TwsClass* DeclaredClass() const { return FDeclaredClass; }
  void SetDeclaredClass(TwsClass* c) { FDeclaredClass = c; }
  // The declared class's name, empty when none; writing runs SetTypeFromString.
  QString DeclaredClassName() const;
  void SetDeclaredClassName(const QString& name) { SetTypeFromString(name); }
  const QString& TypeDecl() const { return FTypeDecl; }
  void SetTypeDecl(const QString& v) { FTypeDecl = v; }
  qint32 SystemType() const { return FSystemType; }
  void SetSystemType(qint32 v) { FSystemType = v; }
  TwsVariableVisibility Visibility() const { return FVisibility; }
  void SetVisibility(TwsVariableVisibility v) { FVisibility = v; }

  // Slot offset: the index among the globals, or the index in the routine's list minus its
  // argument count (arguments -ArgCount .. -1, locals 0, 1, ...).
  int VarIndex() const;
  TwsVariablesInfo* Owner() const { return FOwner; }
  int VarIndexInList() const { return FIndex; }
  // The routine owning this variable; null for a global.
  TwsRoutineInfo* Routine() const;
  TwsScriptInfo* ScriptInfo() const;
  // The registry class named `typeStr` (null when none), then SystemType from TypeDecl.
  void SetTypeFromString(const QString& typeStr);
  bool SameDeclaration(const TwsVariableInfo& other) const;
  // Name, position, argument index, modifier, declared class and global flag.
  void Assign(const TwsVariableInfo& source);
  bool Internal() const { return !FVarName.isEmpty() && FVarName.at(0) == u'#'; }

  // The current value in the unit's machine. A global: empty without a machine (the global
  // initialisation runs first when it has not yet). A routine's variable: only while that
  // routine is the one running (EwsScriptInfoError otherwise). Reads follow a by-reference
  // slot; writes replace the slot itself.
  Variant Value() const;
  void SetValue(const Variant& value);

private:
  TwsVariablesInfo* FOwner;
  int FIndex;  // position in the owner's list (items are only ever appended)
  QString FVarName;
  qint32 FDeclarationSourcePos = 0;
  qint32 FArgIndex = -1;
  TwsArgumentModifier FModifier = moNone;
  TwsClass* FDeclaredClass = nullptr;
  bool FGlobal = false;
  QString FTypeDecl;
  qint32 FSystemType = -1;
  TwsVariableVisibility FVisibility = vvPublic;
};

// Variables of a routine (its arguments, then its locals) or the globals of a unit.
class TwsVariablesInfo {
public:
  // Exactly one of the two owners is set.
  TwsVariablesInfo(TwsRoutineInfo* routine, TwsScriptInfo* scriptInfo) : FRoutine(routine), FScriptInfo(scriptInfo) {}
  TwsVariablesInfo(const TwsVariablesInfo&) = delete;
  TwsVariablesInfo& operator=(const TwsVariablesInfo&) = delete;

  TwsVariableInfo* Add();
  int Count() const { return int(FItems.size()); }
  // Null outside 0 .. Count() - 1.
  TwsVariableInfo* GetItem(int index) const;
  // Searched from the last to the first: the latest declaration of a name wins; -1 when none.
  int IndexOf(const QString& name) const;
  TwsVariableInfo* FindByName(const QString& name) const;
  int IndexOfItem(const TwsVariableInfo* item) const;
  void Clear() {
    FItems.clear();
    FByName.clear();
  }
  // Replaces the items by copies of `source`'s (TwsVariableInfo::Assign).
  void Assign(const TwsVariablesInfo& source);

  TwsRoutineInfo* Routine() const { return FRoutine; }
  TwsScriptInfo* OwnerScriptInfo() const { return FScriptInfo; }

private:
  friend class TwsVariableInfo;
  // From this many items on, lookups go through FByName (a routine's few variables do not).
  static constexpr int kIndexedFrom = 12;
  void NameChanged(int index, const QString& from, const QString& to);
  TwsRoutineInfo* FRoutine;
  TwsScriptInfo* FScriptInfo;
  std::vector<std::unique_ptr<TwsVariableInfo>> FItems;
  // Folded name -> the indexes of the items with that name, ascending (lookups without a scan).
  QHash<QString, std::vector<int>> FByName;
};

class TwsRoutinesInfo;

class TwsRoutineInfo {
public:
  explicit TwsRoutineInfo(TwsRoutinesInfo* owner) : FOwner(owner), FVariables(this, nullptr) {}

  TwsVariablesInfo& Variables() { return FVariables; }
  const TwsVariablesInfo& Variables() const { return FVariables; }
  void SetVariables(const TwsVariablesInfo& source) { FVariables.Assign(source); }
  const QString& Name() const { return FName; }
  void SetName(const QString& v);
  TSimplifiedCode* DeclarationInstruction() const { return FDeclarationInstruction; }
  void SetDeclarationInstruction(TSimplifiedCode* v) { FDeclarationInstruction = v; }
  bool IsFunction() const { return FIsFunction; }
  void SetIsFunction(bool v) { FIsFunction = v; }
  qint32 ArgCount() const { return FArgCount; }
  void SetArgCount(qint32 v) { FArgCount = v; }
  quint32 ByRefArgMask() const { return FByRefArgMask; }
  void SetByRefArgMask(quint32 v) { FByRefArgMask = v; }
  qint32 ResultIndex() const { return FResultIndex; }
  void SetResultIndex(qint32 v) { FResultIndex = v; }
  TwsRoutineInfo* Prototype() const { return FPrototype; }
  void SetPrototype(TwsRoutineInfo* v) { FPrototype = v; }
  TwsCallingConvention CallingConvention() const { return FCallingConvention; }
  void SetCallingConvention(TwsCallingConvention v) { FCallingConvention = v; }
  const QString& ExternalDll() const { return FExternalDll; }
  void SetExternalDll(const QString& v) { FExternalDll = v; }
  const QString& ExternalName() const { return FExternalName; }
  void SetExternalName(const QString& v) { FExternalName = v; }
  const QString& ResultTypeDecl() const { return FResultTypeDecl; }
  // Stores the text; the result class follows it when the unit has a class registry.
  void SetResultTypeDecl(const QString& v);
  QString ResultClassName() const;
  // Looks the class up by name (the type text is not changed); kept when there is no registry.
  void SetResultClassName(const QString& name);
  TwsClass* ResultClass() const { return FResultClass; }
  void SetResultClass(TwsClass* c) { FResultClass = c; }
  const TwsHostClass* ResultClassRef() const;
  TwsRoutineVisibility Visibility() const { return FVisibility; }
  void SetVisibility(TwsRoutineVisibility v) { FVisibility = v; }

  // Appends a variable; an argument index >= 0 counts an argument, moVar sets its bit.
  TwsVariableInfo* DeclareVariable(const QString& name, qint32 sourcePos, qint32 argIndex, TwsArgumentModifier modifier);
  TwsVariableInfo* VariableByName(const QString& name) const { return FVariables.FindByName(name); }
  int LocalVarCount() const { return FVariables.Count() - FArgCount; }
  TwsScriptInfo* ScriptInfo() const;
  bool IsByRefArg(int n) const { return (FByRefArgMask >> (unsigned(n) & 31u)) & 1u; }
  bool Internal() const { return !FName.isEmpty() && FName.at(0) == u'#'; }
  // Everything but Prototype and Visibility.
  void Assign(const TwsRoutineInfo& source);
  TwsRoutinesInfo* Owner() const { return FOwner; }

private:
  TwsRoutinesInfo* FOwner;
  TwsVariablesInfo FVariables;
  QString FName;
  TSimplifiedCode* FDeclarationInstruction = nullptr;
  bool FIsFunction = false;
  qint32 FArgCount = 0;
  quint32 FByRefArgMask = 0;
  qint32 FResultIndex = 0;
  TwsRoutineInfo* FPrototype = nullptr;
  TwsCallingConvention FCallingConvention = ccStdCall;
  QString FExternalDll;
  QString FExternalName;
  QString FResultTypeDecl;
  TwsClass* FResultClass = nullptr;
  TwsRoutineVisibility FVisibility = rvPublic;
  friend class TwsRoutinesInfo;
  int FListIndex = -1;  // position in FOwner's list
};

class TwsRoutinesInfo {
public:
  explicit TwsRoutinesInfo(TwsScriptInfo* scriptInfo) : FScriptInfo(scriptInfo) {}
  TwsRoutinesInfo(const TwsRoutinesInfo&) = delete;
  TwsRoutinesInfo& operator=(const TwsRoutinesInfo&) = delete;

  TwsRoutineInfo* Add();
  int Count() const { return int(FItems.size()); }
  TwsRoutineInfo* GetItem(int index) const;
  // First index of that name (ASCII case-insensitive); -1 when none.
  int IndexOf(const QString& name) const;
  // Index of an item of this list; -1 for any other.
  int IndexOfItem(const TwsRoutineInfo* item) const;
  void GetNames(QStringList& names) const;
  void Clear() {
    FItems.clear();
    FByName.clear();
  }
  // Replaces the items by copies of `source`'s (TwsRoutineInfo::Assign).
  void Assign(const TwsRoutinesInfo& source);
  TwsScriptInfo* ScriptInfo() const { return FScriptInfo; }

private:
  friend class TwsRoutineInfo;
  // Keeps the name index right when item `index` changes its name from `from` to `to`.
  void Renamed(int index, const QString& from, const QString& to);
  void IndexName(int index, const QString& name);
  void RebuildIndex();

  TwsScriptInfo* FScriptInfo;
  std::vector<std::unique_ptr<TwsRoutineInfo>> FItems;
  // Folded name -> first index of that name (a unit has thousands of routines).
  QHash<QString, int> FByName;
};

class TwsScriptInfo {
public:
  explicit TwsScriptInfo(TwsMachineUnit* script = nullptr) : FRoutines(this), FGlobals(nullptr, this), FScript(script) {}
  TwsScriptInfo(const TwsScriptInfo&) = delete;
  TwsScriptInfo& operator=(const TwsScriptInfo&) = delete;

  TwsRoutinesInfo& Routines() { return FRoutines; }
  const TwsRoutinesInfo& Routines() const { return FRoutines; }
  void SetRoutines(const TwsRoutinesInfo& source) { FRoutines.Assign(source); }
  TwsVariablesInfo& Globals() { return FGlobals; }
  const TwsVariablesInfo& Globals() const { return FGlobals; }
  void SetGlobals(const TwsVariablesInfo& source) { FGlobals.Assign(source); }
  QString MainRoutineName() const;
  void SetMainRoutineName(const QString& name) { FMainRoutine = RoutineByName(name); }
  const QString& ScriptClassName() const { return FScriptClassName; }
  void SetScriptClassName(const QString& v) { FScriptClassName = v; }
  const QString& FormResource() const { return FFormResource; }
  void SetFormResource(const QString& v) { FFormResource = v; }
  TwsScriptBehavior Behavior() const { return FBehavior; }
  void SetBehavior(TwsScriptBehavior v) { FBehavior = v; }
  const QString& UnitName() const { return FUnitName; }
  void SetUnitName(const QString& v) { FUnitName = v; }
  qint32 CodeSize() const { return FCodeSize; }
  void SetCodeSize(qint32 v) { FCodeSize = v; }
  TwsMachineUnit* Script() const { return FScript; }
  TwsRoutineInfo* MainRoutine() const { return FMainRoutine; }
  void SetMainRoutine(TwsRoutineInfo* r) { FMainRoutine = r; }
  bool IsForm() const { return FBehavior == sbForm; }
  bool IsClass() const { return FBehavior == sbClass; }

  void Clear();
  TwsRoutineInfo* RoutineByName(const QString& name) const;
  TwsRoutineInfo* DeclareRoutine(const QString& name, TSimplifiedCode* declarationInstruction, bool isFunction);
  // Points every routine at the inPrepare record of its name in the unit's list (appending a
  // routine for a record whose name has none); CodeSize becomes the number of records.
  void RebuildRoutineDeclarations();

private:
  TwsRoutinesInfo FRoutines;
  qint32 FCodeSize = 0;
  TwsVariablesInfo FGlobals;
  TwsMachineUnit* FScript;
  TwsRoutineInfo* FMainRoutine = nullptr;
  QString FScriptClassName;
  QString FFormResource;
  TwsScriptBehavior FBehavior = sbNormal;
  QString FUnitName;
};
