// The scripter component: the host's single entry point into the engine.
//
// A host creates one scripter, registers what scripts may reach on it, adds units in one of
// the script languages, compiles and runs them, and hears about compile errors, run-time
// errors and the running state through events and overridable hooks. The scripter owns its
// units, its class registry with the default instances (among them its internal instance,
// whose registry class holds every global registration), the library search options and a
// code buffer for compiled code.
//
// Units are created through a language-class factory (the language's unit class derives
// from TwsScript). A C++ constructor cannot call a descendant's override, so a scripter class
// that wants its own unit class passes the factory to the constructor, before the collection
// and the first unit are created.
#pragma once

#include "engine/compiler/script_unit.h"
#include "engine/compiler/script_unit_host.h"
#include "engine/registry/classes.h"
#include "engine/registry/default_instances.h"
#include "engine/scripter/scripter_events.h"
#include "engine/scripter/scripter_library_options.h"
#include "engine/vm/machine.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>

class TwsCustomScripter : public TwsScriptHost {
public:
  // `scriptClass`: the unit class of the collection (null: plain TwsScript units);
  // `machineClass`: the machine class of the units (null: the process default).
  explicit TwsCustomScripter(TwsScriptFactory scriptClass = nullptr, TwsMachineFactory machineClass = nullptr);
  ~TwsCustomScripter() override;
  TwsCustomScripter(const TwsCustomScripter&) = delete;
  TwsCustomScripter& operator=(const TwsCustomScripter&) = delete;

  // ---- units ----
  TwsScripts& Scripts() { return *FScripts; }
  const TwsScripts& Scripts() const { return *FScripts; }
  TwsScript* CurrentScript() const { return FCurrentScript; }
  // Any unit of this scripter, or null.
  void SetCurrentScript(TwsScript* script);
  // The unit the current unit was derived from, when it is a derived copy; else the current
  // unit; null without one.
  TwsScript* CurrentDebugScript() const;
  // A new unit of `language` (null: the collection's class), named `unitName`, with `source`.
  TwsScript* AddScript(const QString& unitName = QString(), const QString& source = QString(),
                       TwsScriptFactory language = nullptr);
  // Removes the unit (refused while its machine runs); the current unit moves to the first
  // remaining unit when it was the one removed.
  void RemoveScript(TwsScript* script);
  // The unit of that name (case-insensitive), or null.
  TwsScript* ScriptByName(const QString& unitName) const { return FScripts->FindByUnitName(unitName); }
  // The identity of a unit in qualified routine names, and such a name.
  static qint64 UnitIdentity(const TwsScript* script);
  static QString QualifiedRoutineName(const TwsScript* script, const QString& routine);

  // ---- the current unit's properties ----
  QStringList SourceCode() const;
  void SetSourceCode(const QStringList& lines);
  TwsScriptInfo& ScriptInfo() const;
  TSimplifiedCode* FirstInstruction() const;
  bool Compiled() const;
  void SetCompiled(bool value);
  bool SilentCompiled() const;
  void SetSilentCompiled(bool value);

  // ---- the current unit's machine ----
  void* CurrentObject() const { return Machine().CurrentObject(); }
  TwsClass* CurrentClass() const { return Machine().CurrentClass(); }
  TSimplifiedCode* NextInstruction() const { return Machine().NextInstruction(); }
  bool Halted() const { return Machine().Halted(); }
  bool Paused() const { return Machine().Paused(); }
  void SetPaused(bool value) { Machine().SetPaused(value); }
  bool CallExecHookEvent() const { return Machine().CallExecHookEvent(); }
  void SetCallExecHookEvent(bool value) { Machine().SetCallExecHookEvent(value); }
  QString LastExceptionMessage() const { return Machine().LastExceptionMessage(); }
  qint32 LastExceptionLine() const { return Machine().LastExceptionLine(); }
  qint32 LastExceptionCol() const { return Machine().LastExceptionCol(); }
  qint32 LastExceptionHelpContext() const { return Machine().LastExceptionHelpContext(); }
  QString LastExceptionClassName() const { return Machine().LastExceptionClassName(); }
  TwsMachineNotify OnExecHook() const { return Machine().OnExecHook; }
  void SetOnExecHook(TwsMachineNotify e) { Machine().OnExecHook = e; }
  TwsMachineNotify OnPauseChanged() const { return Machine().OnPauseChanged; }
  void SetOnPauseChanged(TwsMachineNotify e) { Machine().OnPauseChanged = e; }
  // The machine of any unit runs.
  bool Running() const;

  // ---- compiling and running ----
  virtual void Clear();
  virtual void Compile();
  void SilentCompile();
  virtual Variant Execute(const Variant& input);
  virtual Variant Execute();
  Variant ExecuteAsVariant() { return Execute(); }
  Variant ExecuteSubroutine(const QString& label, const Variant& input);
  Variant ExecuteSubroutine(const QString& label);
  // Arguments from a constant-argument list; entries passed as variants receive the final
  // values of variable parameters.
  Variant ExecuteSubroutine(const QString& label, std::span<TVarRec> input);
  Variant ExecuteSubroutineAsVariant(const QString& label) { return ExecuteSubroutine(label); }
  Variant ExecuteSubroutineAsVariant(const QString& label, std::span<TVarRec> input) {
    return ExecuteSubroutine(label, input);
  }
  // Splits "[<unit identity>]<routine>": `name` becomes the routine and `machine` that unit's
  // current machine (null for an identity that names no unit of this scripter). Any other
  // name is left as it is, with the current unit's machine.
  void GetInfoFromRoutineName(QString& name, TwsVirtualMachine*& machine) const;
  bool InProcessExecute(const QString& scriptStub);
  // Halts the current unit's machine, then the machine of every other unit.
  void Halt();
  void SolveAbsoluteAddressing();
  // Declares a routine in the current unit's source; its line, 0 without a current unit.
  int DeclareEventHandler(const QString& procName);
  // "Button1" + "OnClick" gives "Button1Click": a leading "on" (any case) is dropped.
  static QString BuildEventHandlerName(const QString& componentName, const QString& propName);

  // ---- the current unit's services ----
  void GetRowColFromSource(int pos, int& row, int& col) const;
  void LoadCodeFromStream(const QByteArray& stream);
  QByteArray SaveCodeToStream();
  void LoadCodeFromFile(const QString& fileName);
  void SaveCodeToFile(const QString& fileName);
  void ExpandDebugInfo(bool requiresCompilation);
  bool ExpandedDebugInfo() const;

  // ---- argument access of host routines (the current unit's machine) ----
  int InputArgCount() const { return Machine().InputArgCount(); }
  Variant GetInputArg(int index) const { return Machine().GetInputArg(index); }
  QString GetInputArgAsString(int index) const { return Machine().GetInputArgAsString(index); }
  QString GetInputArgAsWideString(int index) const { return Machine().GetInputArgAsWideString(index); }
  qint32 GetInputArgAsInteger(int index) const { return Machine().GetInputArgAsInteger(index); }
  qint64 GetInputArgAsInt64(int index) const { return Machine().GetInputArgAsInt64(index); }
  quint64 GetInputArgAsUInt64(int index) const { return Machine().GetInputArgAsUInt64(index); }
  bool GetInputArgAsBoolean(int index) const { return Machine().GetInputArgAsBoolean(index); }
  double GetInputArgAsFloat(int index) const { return Machine().GetInputArgAsFloat(index); }
  double GetInputArgAsDateTime(int index) const { return Machine().GetInputArgAsDateTime(index); }
  const TwsHostClass* GetInputArgAsClass(int index) const { return Machine().GetInputArgAsClass(index); }
  Variant GetArrayIndex(int dim) const { return Machine().GetArrayIndex(dim); }
  void ReturnOutputArg(const Variant& value) { Machine().ReturnOutputArg(value); }
  void SetInputArg(int index, const Variant& value) { Machine().SetInputArg(index, value); }
  void SetInputArgIfByRef(int index, const Variant& value) { Machine().SetInputArgIfByRef(index, value); }

  // ---- registration on the internal instance ----
  TwsObject* InternalInstance() const { return FInternalInstance; }
  TwsClass* InternalClass() const { return FInternalInstance ? FInternalInstance->wsClass() : nullptr; }
  TwsProperty* AddConstant(const QString& name, const Variant& value);
  // Refused: host routines register through SetProc.
  [[noreturn]] void AddFunction(const QString& name, void* address);

  // ---- owned objects ----
  TwsClasses* Classes() const override { return FClasses.get(); }
  TwsObjects* DefaultInstances() const override { return FDefaultInstances.get(); }
  TScripterLibraryOptions& LibOptions() { return *FLibOptions; }
  void SetLibOptions(const TScripterLibraryOptions& options) { FLibOptions->Assign(options); }
  const QByteArray& pcode() const { return FPCode; }
  void Setpcode(const QByteArray& code) { FPCode = code; }

  // ---- options ----
  bool OptionExplicit() const override { return FOptionExplicit; }
  void SetOptionExplicit(bool v) { FOptionExplicit = v; }
  bool ShortBooleanEval() const { return FShortBooleanEval; }
  void SetShortBooleanEval(bool v) { FShortBooleanEval = v; }
  bool AllowDLLCalls() const { return FAllowDLLCalls; }
  void SetAllowDLLCalls(bool v) { FAllowDLLCalls = v; }
  bool SaveCompiledCode() const { return FSaveCompiledCode; }
  void SetSaveCompiledCode(bool v) { FSaveCompiledCode = v; }
  bool DeferObjectResolution() const override { return FDeferObjectResolution; }
  void SetDeferObjectResolution(bool v) { FDeferObjectResolution = v; }
  bool AutoLoadClassUsingRTTI() const override { return FAutoLoadClassUsingRTTI; }
  void SetAutoLoadClassUsingRTTI(bool v) { FAutoLoadClassUsingRTTI = v; }
  bool LoadFormEvents() const { return FLoadFormEvents; }
  void SetLoadFormEvents(bool v) { FLoadFormEvents = v; }
  bool PreventStackInitialization() const { return FPreventStackInitialization; }
  void SetPreventStackInitialization(bool v) { FPreventStackInitialization = v; }
  bool EventSupport() const { return FEventSupport; }
  void SetEventSupport(bool v) { FEventSupport = v; }
  TEventSetMode EventSetMode() const { return FEventSetMode; }
  void SetEventSetMode(TEventSetMode v) { FEventSetMode = v; }
  TEventUnsetMode EventUnsetMode() const { return FEventUnsetMode; }
  void SetEventUnsetMode(TEventUnsetMode v) { FEventUnsetMode = v; }
  TwsMachineFactory MachineClass() const override { return FMachineClass; }
  void SetMachineClass(TwsMachineFactory f) { FMachineClass = f; }
  TwsScriptFactory ScriptClass() const { return FScriptClass; }
  static QString ProductVersion() { return QStringLiteral("8.1"); }

  // ---- events ----
  TScriptErrorEvent OnCompileError;
  TScriptErrorEvent OnRuntimeError;
  TBeforeExecuteEvent OnBeforeExecute;
  TUnknownElementEvent OnUnknownElement;
  // Sender: the machine whose change was noticed.
  TwsMachineNotify OnRunningChanged;
  TScripterNotifyEvent OnDebugHook;
  TScripterNotifyEvent OnSingleDebugHook;
  TScripterNotifyEvent OnBreakpointStop;

  // ---- hooks (in the order descendants override them) ----
  virtual void DoCompileError(QString& msg, qint32 row, qint32 col, bool& showException, TwsScript* script);
  virtual void BeforeLoadCode() {}
  virtual void DoRunningChanged(TwsVirtualMachine* sender);
  virtual bool DoDebugHook(TwsVirtualMachine* sender);
  virtual void DoSingleDebugHook(TwsVirtualMachine* sender);
  virtual void DoBreakpointStop();
  void DoBeforeExecute(TwsVirtualMachine* machine, const QString& label);

  // ---- what the units ask (TwsScriptHost) ----
  void HandleCompileError(const QString& msg, int row, int col, TwsScript* script) override;
  void HandleRuntimeError(const QString& msg, TwsScript* script, TwsVirtualMachine* machine) override;
  TwsScriptFactory NewScriptClass() const override { return FNewScriptClass; }
  void ClearCodeBuffer() override { FPCode.clear(); }
  void DoUnknownElement(TElementContext& context) override;
  void DoBreakpointStop(TwsScript* script) override;

  // A machine of one of the units reported the start or end of a run.
  void MachineRunningChanged(TwsVirtualMachine* machine);

protected:
  // Nothing here; kept for descendants that adjust the unit class after construction.
  virtual void InitScriptClass() {}
  // The current unit, EwsInternalError "Default script is not available" without one.
  TwsScript& Script() const;
  // The current unit's machine (the no-machine-class internal error without one).
  TwsVirtualMachine& Machine() const;

private:
  // Attaches a new unit's machines and destruction to this scripter.
  void AttachScript(TwsScript* script);
  void CheckNotRunningForCompiled() const;

  bool FDeferObjectResolution = false;
  TwsScriptFactory FScriptClass = nullptr;
  TwsScriptFactory FNewScriptClass = nullptr;
  TwsMachineFactory FMachineClass = nullptr;
  std::unique_ptr<TScripterLibraryOptions> FLibOptions;
  std::unique_ptr<TwsClasses> FClasses;
  std::unique_ptr<TwsScripts> FScripts;
  TwsScript* FCurrentScript = nullptr;
  std::unique_ptr<TwsObjects> FDefaultInstances;
  std::unique_ptr<TwsInternalObject> FInternalObject;
  TwsObject* FInternalInstance = nullptr;
  QByteArray FPCode;
  bool FOptionExplicit = false;
  bool FEventSupport = true;
  TEventSetMode FEventSetMode = esReplaceEvent;
  TEventUnsetMode FEventUnsetMode = euReplaceNil;
  bool FShortBooleanEval = false;
  bool FSaveCompiledCode = false;
  bool FAllowDLLCalls = false;
  bool FLastRunning = false;
  bool FLoadFormEvents = false;
  bool FPreventStackInitialization = false;
  bool FAutoLoadClassUsingRTTI = false;
  bool FDestroying = false;
};

// The scripter a host uses as it is.
class TwsScripter : public TwsCustomScripter {
public:
  using TwsCustomScripter::TwsCustomScripter;
};
