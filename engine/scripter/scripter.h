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
#include "engine/scripter/library.h"
#include "engine/scripter/script_objects.h"
#include "engine/scripter/scripter_events.h"
#include "engine/scripter/scripter_library_options.h"
#include "engine/vm/machine.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TClassInfo;
class TComponent;
class TTypeInfo;
class TwsEnumTypeInfo;

// ---- event binding ----
class TObject;
class TPropertyInfo;
class TwsScripterEventBroker;
// How a script reads and assigns an event property of a host object: (machine, instance,
// property, var value) and (machine, instance, property, value).
using TTranslateMethodGetterProc = TwsEvent<TwsVirtualMachine*, TObject*, const TPropertyInfo*, Variant&>;
using TTranslateMethodSetterProc = TwsEvent<TwsVirtualMachine*, TObject*, const TPropertyInfo*, const Variant&>;
// What the event binding (engine/events) gives the scripter, installed at start-up.
struct TwsEventBindingHooks {
  TwsScripterEventBroker* (*CreateBroker)(TwsCustomScripter* scripter) = nullptr;
  void (*FreeBroker)(TwsScripterEventBroker* broker) = nullptr;
  TTranslateMethodGetterProc::Fn Getter = nullptr;
  TTranslateMethodSetterProc::Fn Setter = nullptr;
  // A unit is cleared (`all` false: only bindings of routines it declares) or destroyed.
  void (*UnsetScriptEvents)(TwsScripterEventBroker* broker, TwsScript* script, bool all) = nullptr;
};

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
  // Every machine of every unit takes the value (no events); then, while any of them runs,
  // the single debug hook fires with the current unit's machine.
  void SetPaused(bool value) override;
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

  // ---- debugging ----
  // The current unit's machine does it (after the current-unit check).
  TSimplifiedCode* InstructionByLine(qint32 row) const { return Machine().InstructionByLine(row); }
  TSimplifiedCode* EntryPoint(const QString& label) const { return Machine().EntryPoint(label); }
  qint32 DebugExecutionLine() const { return Machine().DebugExecutionLine(); }
  void DebugTraceInto() { Machine().DebugTraceInto(); }
  void DebugStepOver() { Machine().DebugStepOver(); }
  void DebugTraceIntoLine() { Machine().DebugTraceIntoLine(); }
  void DebugStepOverLine() { Machine().DebugStepOverLine(); }
  void DebugRunUntilReturn() { Machine().DebugRunUntilReturn(); }
  void DebugRunToPoint(TSimplifiedCode* instruction) { Machine().DebugRunToPoint(instruction); }
  void DebugRunToLine(qint32 row) { Machine().DebugRunToLine(row); }
  bool DebugToggleBreakPoint(TSimplifiedCode* instruction) { return Machine().DebugToggleBreakPoint(instruction); }
  TSimplifiedCode* DebugToggleBreakLine(qint32 row) { return Machine().DebugToggleBreakLine(row); }
  // true starts the current unit's main block (nothing while a unit runs), false halts it.
  void SetRunning(bool value);
  // The scripter's watches (made by the debugger on first use); owned by the scripter.
  TwsDebugWatchList* WatchList() const { return FWatchList.get(); }
  void SetWatchList(std::unique_ptr<TwsDebugWatchList> list) { FWatchList = std::move(list); }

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
  // Compiles and runs the text in the paused context of the current unit's machine (through
  // the installed executor); false without a current machine.
  bool InProcessExecute(const QString& scriptStub);
  using TwsInProcessExecutor = void (*)(TwsVirtualMachine& machine, const QString& text);
  // The debug layer installs the executor (wsInstallInProcessExecution).
  static void SetInProcessExecutor(TwsInProcessExecutor executor);
  // Halts the current unit's machine, then the machine of every other unit.
  void Halt();
  void SolveAbsoluteAddressing();
  // Declares a routine in the current unit's source; its line, 0 without a current unit.
  int DeclareEventHandler(const QString& procName);
  // "Button1" + "OnClick" gives "Button1Click": a leading "on" (any case) is dropped.
  static QString BuildEventHandlerName(const QString& componentName, const QString& propName);

  // ---- top-level runs ----
  // A top-level execution (Execute or ExecuteSubroutine while no unit runs) keeps the host's
  // floating-point environment: what the script sets is undone when it ends. Run-end handlers
  // are then called (after a normal end and after an error alike); libraries release there
  // what a run left open. `owner` names the handler for RemoveRunEndHandler.
  void AddRunEndHandler(const void* owner, std::function<void()> handler);
  void RemoveRunEndHandler(const void* owner);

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

  // ---- registration and libraries ----
  // Global names go to the internal instance's class, where every unit finds them unqualified.
  TwsMethod* DefineMethod(const QString& name, qint32 argCount, TwsTypeKind resultDataType,
                          const TwsHostClass* resultClass, TMachineProc proc, bool isClassMethod = false,
                          qint32 defArgCount = 0, const QString& parameterHints = QString());
  TwsProperty* DefineProp(const QString& name, TwsTypeKind dataType, TMachineProc getter, TMachineProc setter,
                          const TwsHostClass* propertyClass = nullptr, bool isClassProp = false,
                          qint32 indexCount = 0);
  // A global property yielding `object` (a live object, or one of `objectClass`).
  TwsProperty* AddObject(const QString& name, void* object, const TwsHostClass* objectClass = nullptr);
  // One global 32-bit constant per member (not "True" or "False"; Boolean types add nothing).
  // A type that is no enumeration: EwsInternalError "Invalid type information on call to
  // AddEnumeration".
  void AddEnumeration(const TwsEnumTypeInfo* typeInfo);
  void AddEnumeration(const TTypeInfo* typeInfo);
  // Host variables, read and written through their address; each must outlive the scripter or
  // be removed first (RemoveProperty).
  TwsProperty* AddVariable(const QString& name, Variant& var);
  TwsProperty* AddVariable(const QString& name, double& var);
  TwsProperty* AddExtendedVariable(const QString& name, double& var);
  TwsProperty* AddVariable(const QString& name, float& var);
  TwsProperty* AddVariable(const QString& name, QString& var);
  TwsProperty* AddVariable(const QString& name, TwsShortString& var);
  TwsProperty* AddWideStringVariable(const QString& name, QString& var);
  TwsProperty* AddVariable(const QString& name, qint32& var);
  TwsProperty* AddVariable(const QString& name, bool& var);
  void RemoveProperty(const QString& name);
  bool PropertyExists(const QString& name) const;
  // A global object property named after the component; AddComponents: every component `comp`
  // owns, in their order.
  TwsProperty* AddComponent(TComponent* comp);
  void AddComponents(TComponent* comp);
  // The form as global object and its class under `formClassName` (its own class name when
  // empty), with one read-only property per named owned component.
  // EwsDefinitionError "Cannot add form without a name" for a form without a name.
  void AddForm(TComponent* form, const QString& formClassName = QString());
  TwsClass* DefineFormClass(TComponent* form, const QString& formClassName = QString());
  void AddDataModule(TComponent* dataModule, const QString& dataModuleClassName = QString());
  // `object` as default instance named `name` of the class `className`; its registry class.
  TwsClass* UsesObject(void* object, const QString& name = QString(), const QString& className = QString());
  // The registry entry of a host class under `className` (its own name when empty).
  TwsClass* DefineClass(const TwsHostClass* cls, const QString& className = QString());
  TwsClass* DefineClass(const TClassInfo* cls, const QString& className = QString());
  TwsClass* AddHostClass(const TwsHostClass* cls) { return DefineClass(cls, QString()); }
  TwsClass* ClassByName(const QString& name) const { return FClasses->ClassByName(name); }
  // The entry of the system library ("TwsSystemLibrary"), which other parts extend.
  TwsClass* SystemLibrary() const { return ClassByName(QStringLiteral("TwsSystemLibrary")); }

  // The library objects of this scripter, in order of addition.
  int LibraryCount() const { return int(FLibInstances.size()); }
  TwsScripterLibrary* Libraries(int index) const;
  TwsScripterLibrary* FindLibraryByClass(const TwsLibraryClass* libraryClass) const;
  // The object of that class, created (and added under its library name) when there is none.
  TwsScripterLibrary* AddLibrary(const TwsLibraryClass* libraryClass, bool isDefault);
  // Adds `library`: a global routine `name` yielding it (when `addMethod`), its Init, and with
  // `isDefault` a default instance named `libName` (the library name when empty). A library
  // whose Init fails stays added. The scripter frees the object at its destruction.
  void AddLibraryInstance(TwsScripterLibrary* library, const QString& name, bool isDefault, bool addMethod,
                          const QString& libName = QString());
  // Finalize, then the scripter forgets the object (the caller frees it), its routine `name`
  // and its default instance; for a unit serving as library every other unit is cleared.
  void RemoveLibraryInstance(TwsScripterLibrary* library, const QString& name);
  // A library class of the process list, a unit of this scripter, a library file on the search
  // path (script files on), or OnLoadLibrary. Nothing found: EwsInternalError "Library '%s' not
  // found", or null when `silent`. A unit compiling right now: "Circular reference for unit %s.".
  TwsScripterLibrary* LoadLibrary(const QString& name, bool isDefault, bool silent);
  TwsScripterLibrary* LoadLibrary2(const QString& name, bool isDefault) { return LoadLibrary(name, isDefault, false); }
  TLoadLibraryEvent OnLoadLibrary;
  // Units that library loading read from files.
  const std::vector<TwsScript*>& LoadedScripts() const { return FLoadedScripts; }
  // The full name of the file of library `libName` on the search path; empty when none.
  QString FindLibraryFile(const QString& libName) const;
  // A form file: the name as given, then with the form-file extension; empty when none.
  QString FindFormFile(const QString& fileName) const;
  // The search path's directories, markers expanded, in search order.
  QStringList SearchDirectories() const;

  // What units and the registry ask about libraries and components.
  void* LoadUnitLibrary(const QString& name, bool isDefault, bool silent) override;
  void* AddUnitLibrary(TwsScript* unit, const QString& name, const TwsHostClass* regClass,
                       const QString& regClassName, bool isDefault, bool addMethod) override;
  void RemoveUnitLibrary(void* library, const QString& name) override;
  bool IsScriptLibrary(const void* library) const override;
  QString LibraryName(void* library) const override;
  bool FindOwnedComponent(void* owner, const QString& name, void*& found) const override;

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
  bool ShortBooleanEval() const override { return FShortBooleanEval; }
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
  // Switching it on installs the event-property translations, off clears them.
  void SetEventSupport(bool v);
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
  void BeforeLoadCode() override {}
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
  // ---- compiled code ----
  // The scripter's (virtual) Compile: a unit asked for its image before it was compiled.
  void CompileForImage(TwsScript* script) override;
  // The "PCode" property of the streamed scripter: stored only while SaveCompiledCode is on
  // and the current unit is compiled (`ancestorCode`: the code buffer of the ancestor being
  // streamed against, when any; equal buffers are not stored again).
  bool StoresPCode(const QByteArray* ancestorCode = nullptr) const;
  // The property's data: the image's size as a 32-bit little-endian integer and the image
  // (the current unit saves it into the code buffer first, compiling when needed).
  QByteArray WritePCode();
  // Loads the property's data into the current unit and keeps the image in the code buffer.
  // A size that does not match the data is refused with EwsInternalError.
  void ReadPCode(const QByteArray& data);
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
  // ---- registration and libraries ----
  void AddDefaultLibraries();
  // At destruction: every library object, last added first, without Finalize.
  void FreeLibraries();
  void DeleteDefaultInstance(const QString& name);
  // Finalize, then the object, its routine `name` and its default instance are forgotten.
  void DetachLibraryInstance(TwsScripterLibrary* library, const QString& name);
  TwsScripterLibrary* LoadLibraryFromFile(const QString& name, const QString& fileName);
  std::vector<TwsScripterLibrary*> FLibInstances;
  // ---- top-level runs ----
  Variant RunTopLevel(const std::function<Variant()>& run);
  std::vector<std::pair<const void*, std::function<void()>>> FRunEndHandlers;
  std::vector<TwsScript*> FLoadedScripts;
  // ---- debugging ----
  std::unique_ptr<TwsDebugWatchList> FWatchList;
  // ---- event binding ----
public:
  // The broker that binds events of host objects to routines of this scripter's units (owned;
  // null in a program built without the event binding).
  TwsScripterEventBroker* EventBroker() const { return FEventBroker.get(); }
  // The event-property translations: set while event support is on.
  TTranslateMethodGetterProc OnTranslateMethodGetter;
  TTranslateMethodSetterProc OnTranslateMethodSetter;
  bool TranslateEventRead(TwsVirtualMachine* machine, TObject* instance, const TPropertyInfo* propInfo,
                          Variant& value) override;
  bool TranslateEventWrite(TwsVirtualMachine* machine, TObject* instance, const TPropertyInfo* propInfo,
                           const Variant& value) override;
  // Called once by the event binding's start-up, before any scripter exists.
  static void SetEventBindingHooks(const TwsEventBindingHooks& hooks);

private:
  struct FreeEventBroker {
    void operator()(TwsScripterEventBroker* broker) const;
  };
  void CreateEventBroker();
  // A unit is cleared (`all` false: only its declared routines) or destroyed.
  void UnsetScriptEvents(TwsScript* script, bool all);
  std::unique_ptr<TwsScripterEventBroker, FreeEventBroker> FEventBroker;
  // ---- script classes and forms ----
public:
  // The class of script-class instances (TScriptBaseObject unless a host sets its own, with
  // the factory that makes its objects).
  const TwsHostClass* ScriptBaseObjectHostClass() const override;
  TScriptBaseObject* (*ScriptBaseObjectFactory() const)();
  void SetScriptBaseObjectClass(const TwsHostClass* cls, TScriptBaseObject* (*factory)());
  // The script form class (the engine-wide default at creation; none without a user
  // interface). Another class must implement IScriptBasedForm, else EwsDefinitionError
  // "Invalid value for property ScriptFormClass. Class %s does not implement interface
  // IScriptBasedForm" and the class is kept.
  const TScriptFormClass* ScriptFormClass() const { return FScriptFormClass; }
  void SetScriptFormClass(const TScriptFormClass* cls);
  const TwsHostClass* ScriptFormHostClass() const override;
  // What declaring units ask (script_objects.cpp).
  TwsClass* DefineScriptClassEntry(TwsScript* base, const QString& className, bool isForm) override;
  void UndefineScriptClassEntry(TwsScript* base, const QString& className) override;
  void* CreateUnitScriptForm(TwsScript* unit) override;
  void FreeUnitScriptForm(void* form) override;
  QString LoadFormFileText(TwsScript* unit, const QString& fileName) override;

private:
  const TwsHostClass* FScriptBaseObjectClass = nullptr;
  TScriptBaseObject* (*FScriptBaseObjectFactory)() = nullptr;
  const TScriptFormClass* FScriptFormClass = DefaultScriptFormClass();
  // ---- registration by type information ----
public:
  // A reflected class with its declared methods, properties, indexed properties and fields
  // whose visibility is in `visibilityFilter` (classes.h, TwsClasses::DefineClass); under its
  // own name when `className` is empty.
  TwsClass* DefineClassByRTTI(const TClassInfo* cls, const QString& className = QString(),
                              TMemberVisibilities visibilityFilter = kDefaultVisibilityFilter,
                              bool recursive = false, TRedefineOption redefine = roNone);
  TwsClass* DefineClassByRTTI(const TClassInfo* cls, TRedefineOption redefine, bool recursive = false,
                              const QString& className = QString(),
                              TMemberVisibilities visibilityFilter = kDefaultVisibilityFilter);
  // A record type (a TRecordTypeInfo, or any type for an entry with only these two) with the
  // fixed methods "Create" and "Free"; under the type's own name when `recordName` is empty.
  TwsClass* DefineRecord(const TTypeInfo* typeInfo, const QString& recordName = QString());
  // DefineRecord under the type's own name, then the record's fields and declared methods.
  TwsClass* DefineRecordByRTTI(const TTypeInfo* typeInfo);
  // Reflected classes: published registration, or with `byRTTI` the extended one (public and
  // published members, not recursive, roNone); record entries receive the wrapper class.
  TwsClass* DefineClassFromTypeInfo(TwsClasses& classes, const TwsHostClass* cls, const QString& name,
                                    bool byRTTI) override;
  // The published-property kinds registration takes: event properties only with event support.
  quint32 TypeInfoFilter() const override;
  void AddEnumerationType(const TTypeInfo* typeInfo) override { AddEnumeration(typeInfo); }
};

// The scripter a host uses as it is.
class TwsScripter : public TwsCustomScripter {
public:
  using TwsCustomScripter::TwsCustomScripter;
};
