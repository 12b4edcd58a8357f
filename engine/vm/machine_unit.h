// What a virtual machine needs of the script unit whose instructions it runs, and of that
// unit's scripter.
//
// A unit owns its instruction list and its machines. The full script unit of the compiler
// derives from this class and overrides the hooks; used on its own (tests, tools) it is a unit
// with a hand-built list, no scripter and no registry, whose run-time errors are raised as
// EwsScripterRuntime with the position of the failing instruction.
#pragma once

#include "engine/vm/instruction.h"

#include <QString>
#include <memory>
#include <vector>

class TwsVirtualMachine;
class TwsVirtualMachines;
class TwsClasses;
class TwsClass;

// Creates a machine of the host's machine class in `owner`.
using TwsMachineFactory = TwsVirtualMachine* (*)(TwsVirtualMachines& owner);
// The machine class units use when none is given; the user-interface start-up sets it.
void SetDefaultMachineClass(TwsMachineFactory factory);
TwsMachineFactory DefaultMachineClass();

// The machines of one unit, in creation order; the first is the unit's current machine.
class TwsVirtualMachines {
public:
  // Out of line, so that headers using the collection need not see the machine class.
  explicit TwsVirtualMachines(class TwsMachineUnit* owner);
  ~TwsVirtualMachines();
  TwsVirtualMachines(const TwsVirtualMachines&) = delete;
  TwsVirtualMachines& operator=(const TwsVirtualMachines&) = delete;

  TwsMachineUnit* Owner() const { return FOwner; }
  // A new machine of the default machine class (RaiseNoMachineClassError when none is set).
  TwsVirtualMachine* Add();
  // A new machine of class M (constructed with this collection).
  template <class M>
  M* Add() {
    auto m = std::make_unique<M>(*this);
    M* raw = m.get();
    FItems.push_back(std::move(m));
    return raw;
  }
  // Takes ownership of a machine created for this collection.
  TwsVirtualMachine* Adopt(std::unique_ptr<TwsVirtualMachine> machine);
  int Count() const { return int(FItems.size()); }
  TwsVirtualMachine* Items(int index) const;
  void Clear();

private:
  TwsMachineUnit* FOwner;
  std::vector<std::unique_ptr<TwsVirtualMachine>> FItems;
};

class TwsMachineUnit {
public:
  TwsMachineUnit();
  virtual ~TwsMachineUnit();
  TwsMachineUnit(const TwsMachineUnit&) = delete;
  TwsMachineUnit& operator=(const TwsMachineUnit&) = delete;

  // ---- the instruction list ----
  TwsCodeList& Code() { return FCode; }
  const TwsCodeList& Code() const { return FCode; }
  // Drops the list (before a new compile or load): the list is unbound and every machine is
  // cleared, so nothing keeps pointing into the records that are gone.
  void ClearCode();
  // Number of the last record (-1 for an empty list).
  int CodeLine() const { return FCode.Count() - 1; }
  // The list is bound to a machine (set by binding, cleared when the list changes).
  bool FSolvedAddressing = false;
  // Instruction positions are in the packed form (column shl 20) + row.
  bool FExpandedDebugInfo = true;

  TwsVirtualMachines& Machines() { return FMachines; }
  // The unit's current machine: its first one (null when it has none).
  TwsVirtualMachine* CurrentMachine() const { return FMachines.Count() ? FMachines.Items(0) : nullptr; }

  // ---- compiling ----
  virtual bool Compiled() const { return true; }
  virtual void Compile() {}
  virtual void ExpandDebugInfo(bool requiresCompilation);
  // A unit compiled to evaluate a watch or a debugger expression.
  virtual bool IsDebugUnit() const { return false; }
  virtual QString UnitName() const { return FUnitName; }
  void SetUnitName(const QString& name) { FUnitName = name; }

  // ---- positions and errors ----
  // 1-based row and column of an instruction (0, 0 for none).
  virtual void GetInstructionRowCol(const TSimplifiedCode* instruction, qint32& row, qint32& col) const;
  // ".\r\nSource position: <row>,<col>" of a position.
  virtual QString SourcePositionText(qint32 pos) const;
  // Reports a run-time error of `machine` (the current machine when null): the full unit hands
  // it to its scripter's handling; this one raises EwsScripterRuntime with the position of the
  // machine's current instruction. Returns only when the handling decided to go on (the machine
  // then raises the error itself).
  virtual void RuntimeError(const QString& msg, TwsVirtualMachine* machine = nullptr);

  // ---- symbols ----
  // The unit has a routine of that name (case-insensitive). Here: an inPrepare record with that
  // routine name.
  virtual bool HasRoutine(const QString& name) const;
  // The entry (inPrepare) of a routine; null when none.
  virtual TSimplifiedCode* EntryPoint(const QString& name) const;
  // Argument `index` of routine `name` is a variable parameter.
  virtual bool IsByRefArg(const QString& name, int index) const;
  // The number of global variables the initialisation code puts on the stack.
  virtual qint32 GlobalCount() const { return 0; }

  // ---- what binding needs of the class registry ----
  virtual TwsClasses* Classes() const { return nullptr; }
  // Objects of the unit's own and of the scripter's default instances; false when there is no
  // instance of that number.
  virtual bool UnitDefaultInstance(int index, void*& object) const;
  virtual bool ScripterDefaultInstance(int index, void*& object) const;
  // Registry index of the class of the unit's internal object; -1 when none.
  virtual int InternalClassIndex() const { return -1; }

  // ---- the scripter's side of an execution ----
  virtual void BeforeExecute(TwsVirtualMachine* machine, const QString& label);
  // Any unit of the scripter is running (here: any machine of this unit).
  virtual bool ScripterRunning() const;
  virtual TwsMachineUnit* ScripterCurrentUnit() const { return FCurrentUnit; }
  virtual void SetScripterCurrentUnit(TwsMachineUnit* unit) { FCurrentUnit = unit; }
  virtual bool PreventStackInitialization() const { return false; }
  // The machine's running state changed: the scripter compares and notifies.
  virtual void ScripterRunningChanged(TwsVirtualMachine* machine);
  // The debugger's hooks for the pause wait; false: no hook.
  virtual bool DoDebugHook(TwsVirtualMachine* machine);
  virtual void DoSingleDebugHook(TwsVirtualMachine* machine);

  // ---- debugging ----
  // The scripter's Paused written: every machine of the scripter takes the value (no events),
  // then, while any of them runs, the single debug hook fires with the current machine. Here:
  // the machines of this unit.
  virtual void ScripterSetPaused(bool value);
  // A normal breakpoint of one of the unit's machines was hit.
  virtual void DoBreakpointStop() {}
  // A one-shot stop at `row` of this unit (and of the units derived from it); here a
  // temporary instruction breakpoint in `machine`.
  virtual void AddRunToLineBreak(TwsVirtualMachine* machine, qint32 row);
  // The list was just bound to `machine`: breakpoints may be patched into it from now on.
  virtual void AddressingSolved(TwsVirtualMachine* machine) { (void)machine; }

private:
  TwsCodeList FCode;
  TwsVirtualMachines FMachines;
  QString FUnitName;
  TwsMachineUnit* FCurrentUnit = nullptr;
};
