/*
 * Keeps a collection of script units and forwards compiling, running and debugging to the current
 * unit or that unit's current machine; a few operations, such as asking whether anything runs,
 * walk the whole collection instead. A unit created here has to pass through AttachScript, which
 * ties its machines and its destruction back to the scripter. Machines then report starts and ends
 * through a thunk, and these reports are folded into one running state for all units. Errors come
 * back through the two Handle methods, which inform the host and then leave by exception.
 * Construction and destruction follow a fixed order, because units, registry, default instances
 * and event broker refer to each other.
 */
#include "engine/scripter/scripter.h"

#include "engine/registry/host_bases.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/values/object_ref.h"

#include <QFile>
#include <atomic>

namespace {

// Shared by all scripters of the process and atomic, so scripters created on different threads
// still get different numbers. It is incremented before use, so the first number is 1.
std::atomic<quint64> gScripterInternalCounter{0};


// The notification carries an untyped pointer. It must have been stored as a TwsCustomScripter
// pointer, as AttachScript does, because the cast back from void* adjusts nothing.
void MachineRunningThunk(void* data, TwsVirtualMachine* machine) {
  static_cast<TwsCustomScripter*>(data)->MachineRunningChanged(machine);
}

bool AnyMachineRunning(const TwsScript& script) {
  // The cast only gives access to the machine list; the loop reads and changes nothing.
  TwsScript& s = const_cast<TwsScript&>(script);
  for (int i = 0; i < s.Machines().Count(); ++i)
    if (s.Machines().Items(i)->Running()) return true;
  return false;
}

}  // namespace

// ---- creation and destruction ----

TwsCustomScripter::TwsCustomScripter(TwsScriptFactory scriptClass, TwsMachineFactory machineClass) {
  FLastRunning = false;
  FMachineClass = machineClass ? machineClass : DefaultMachineClass();
  FScriptClass = scriptClass;
  // A virtual call inside a constructor runs this class's own empty version, so a descendant's
  // override has no effect here.
  InitScriptClass();
  FLibOptions = std::make_unique<TScripterLibraryOptions>();
  // The program's own folder comes before the current directory, so a library file planted in
  // whatever directory the program was started from cannot stand in for an installed one.
  FLibOptions->SearchPath << QStringLiteral("$(APPDIR)") << QStringLiteral("$(CURDIR)");
  FLibOptions->UseScriptFiles = false;
  FScripts = std::make_unique<TwsScripts>(this, FScriptClass);
  FSaveCompiledCode = false;
  FDeferObjectResolution = false;
  // The registry exists before the first unit is added, so a unit asking its host for Classes()
  // gets it. DefaultInstances() still answers null at that moment.
  FClasses = std::make_unique<TwsClasses>(this);
  FCurrentScript = FScripts->Add();
  AttachScript(FCurrentScript);
  FDefaultInstances = std::make_unique<TwsObjects>(FClasses.get());
  FEventSupport = true;
  FEventSetMode = esReplaceEvent;
  FEventUnsetMode = euReplaceNil;
  CreateEventBroker();  // event binding: the broker, and the translations of event support
  // The internal instance: a private object of the member-less class "TwsInternalObject",
  // whose registry entry receives every global registration of the host. (The units' own
  // internal classes carry a number behind that name; binding tells them apart by it.)
  FInternalObject = std::make_unique<TwsInternalObject>();
  FInternalObject->Id = ++gScripterInternalCounter;
  FInternalInstance = FDefaultInstances->Add(FInternalObject.get(), QString(), QString(), wsInternalObjectHostClass());
  AddDefaultLibraries();
  // AddConstant uses InternalClass() without a null check, so constants can only be added once
  // FInternalInstance is set.
  AddConstant(QStringLiteral("True"), Variant(true));
  AddConstant(QStringLiteral("False"), Variant(false));
}

TwsCustomScripter::~TwsCustomScripter() {
  // Scripts may hold the scripter as an object reference: no longer reachable from here on.
  TwsLiveObjects::Unregister(this);
  // Set before the units are freed: a machine reporting a change during the teardown would
  // otherwise make Running() walk a collection that is going away.
  FDestroying = true;
  FLibOptions.reset();
  FCurrentScript = nullptr;
  FScripts.reset();
  FEventBroker.reset();  // event binding: after the units, whose bindings went with them
  FPCode.clear();
  FreeLibraries();
  // The instance list was built on FClasses and goes before it. FInternalInstance came from this
  // list, so it is set to null right after.
  FDefaultInstances.reset();
  FInternalInstance = nullptr;
  if (FInternalObject) TwsLiveObjects::Unregister(FInternalObject.get());
  FInternalObject.reset();
  FClasses.reset();
}

// Hooks only the machines the unit has at this moment; one added to the unit later gets neither
// the back pointer nor the running notification from here. Null is ignored.
void TwsCustomScripter::AttachScript(TwsScript* script) {
  if (!script) return;
  for (int i = 0; i < script->Machines().Count(); ++i) {
    TwsVirtualMachine* m = script->Machines().Items(i);
    m->FScripter = this;
    m->OnRunningChanged = TwsMachineNotify{&MachineRunningThunk, this};
  }
  // Captures the scripter by raw pointer, which holds because the destructor frees the units while
  // the scripter's other members still exist. Clearing both references keeps a deleted unit from
  // being used as current or listed as loaded.
  script->OnDestroy = [this](TwsScript* s) {
    if (FCurrentScript == s) FCurrentScript = nullptr;
    std::erase(FLoadedScripts, s);
    UnsetScriptEvents(s, true);  // event binding: no binding outlives its unit
  };
}

// ---- units ----

void TwsCustomScripter::SetCurrentScript(TwsScript* script) {
  if (script) {
    bool found = false;
    // Only pointers are compared, so the argument is not dereferenced before it is known to belong
    // to this scripter.
    for (int i = 0; i < FScripts->Count() && !found; ++i) found = FScripts->GetItem(i) == script;
    if (!found) RaiseInternalError(QLatin1String(wsmsg::SScriptOfOtherScripter));
  }
  FCurrentScript = script;
}

TwsScript* TwsCustomScripter::CurrentDebugScript() const {
  if (!FCurrentScript) return nullptr;
  return FCurrentScript->OriginalScript() ? FCurrentScript->OriginalScript() : FCurrentScript;
}

TwsScript* TwsCustomScripter::AddScript(const QString& unitName, const QString& source, TwsScriptFactory language) {
  // Returns FNewScriptClass to null however the method ends, also by exception. The language
  // reaches the collection through NewScriptClass() during Add, and a value left behind would
  // decide the class of the next unit as well.
  struct Reset {
    TwsScriptFactory& f;
    ~Reset() { f = nullptr; }
  } reset{FNewScriptClass};
  FNewScriptClass = language;
  TwsScript* script = FScripts->Add();
  AttachScript(script);
  script->SetUnitName(unitName);
  // An empty source leaves the text the new unit starts with.
  if (!source.isEmpty()) script->SetSourceText(source);
  return script;
}

void TwsCustomScripter::RemoveScript(TwsScript* script) {
  int index = -1;
  for (int i = 0; i < FScripts->Count() && index < 0; ++i)
    if (FScripts->GetItem(i) == script) index = i;
  // A null pointer or a unit of another scripter matches nothing and is ignored without an error.
  if (index < 0) return;
  if (AnyMachineRunning(*script)) RaiseFatalError(QLatin1String(wsmsg::SRemoveScriptWhileRunning));
  // The successor is chosen before the deletion, because the unit's OnDestroy sets FCurrentScript
  // to null while Delete runs. With units A, B and C, removing the current B makes A current,
  // removing the current A makes B current, and removing the only unit leaves none. Removing a
  // unit that is not current changes nothing here.
  TwsScript* next = FCurrentScript;
  if (FCurrentScript == script) {
    next = nullptr;
    for (int i = 0; i < FScripts->Count() && !next; ++i)
      if (FScripts->GetItem(i) != script) next = FScripts->GetItem(i);
  }
  FScripts->Delete(index);
  FCurrentScript = next;
}

// The unit's address serves as its number, so it is valid only while the unit lives and in this
// process; do not store it beyond that. Null gives 0, which GetInfoFromRoutineName takes as no
// unit.
qint64 TwsCustomScripter::UnitIdentity(const TwsScript* script) {
  return qint64(reinterpret_cast<quintptr>(script));
}

QString TwsCustomScripter::QualifiedRoutineName(const TwsScript* script, const QString& routine) {
  // Unit number 4096 and routine Main give "[4096]Main". The number is filled in first because it
  // cannot contain a place marker, while the routine name, filled in last, may hold any text.
  return QStringLiteral("[%1]%2").arg(UnitIdentity(script)).arg(routine);
}

// ---- current unit and machine ----

TwsScript& TwsCustomScripter::Script() const {
  // Raising here lets the forwarding methods use the reference unchecked. Compile, SilentCompile
  // and DeclareEventHandler test FCurrentScript themselves and quietly do nothing without a unit.
  if (!FCurrentScript) RaiseInternalError(QLatin1String(wsmsg::SDefaultScriptNotAvailable));
  return *FCurrentScript;
}

TwsVirtualMachine& TwsCustomScripter::Machine() const {
  TwsVirtualMachine* m = Script().CurrentMachine();
  if (!m) RaiseNoMachineClassError();
  return *m;
}

QStringList TwsCustomScripter::SourceCode() const { return Script().SourceCode(); }

void TwsCustomScripter::SetSourceCode(const QStringList& lines) { Script().SetSourceCode(lines); }

TwsScriptInfo& TwsCustomScripter::ScriptInfo() const { return Script().ScriptInfo(); }

TSimplifiedCode* TwsCustomScripter::FirstInstruction() const { return Script().Code().First(); }

bool TwsCustomScripter::Compiled() const { return Script().Compiled(); }

void TwsCustomScripter::CheckNotRunningForCompiled() const {
  // Looks at the current unit's machine only; other units may be running. Machine() raises without
  // a current unit or machine, so changing the compiled state needs both.
  if (Machine().Running()) RaiseFatalError(QLatin1String(wsmsg::SCompiledChangeWhileRunning));
}

void TwsCustomScripter::SetCompiled(bool value) {
  CheckNotRunningForCompiled();
  Script().SetCompiled(value);
}

bool TwsCustomScripter::SilentCompiled() const { return Script().SilentCompiled(); }

void TwsCustomScripter::SetSilentCompiled(bool value) {
  CheckNotRunningForCompiled();
  Script().SetSilentCompiled(value);
}

bool TwsCustomScripter::Running() const {
  for (int i = 0; i < FScripts->Count(); ++i)
    if (AnyMachineRunning(*FScripts->GetItem(i))) return true;
  return false;
}

// ---- compiling and running ----

void TwsCustomScripter::Clear() {
  FPCode.clear();
  for (int i = 0; i < FScripts->Count(); ++i) {
    TwsScript* unit = FScripts->GetItem(i);
    unit->Clear();
    // event binding: a cleared unit keeps no bindings (a compile or refactoring keeps them)
    if (!unit->Compiling() && unit->Refactoring() == 0) UnsetScriptEvents(unit, true);
  }
}

void TwsCustomScripter::Compile() {
  if (FCurrentScript) FCurrentScript->Compile();
}

void TwsCustomScripter::SilentCompile() {
  if (FCurrentScript) FCurrentScript->SilentCompile();
}

Variant TwsCustomScripter::Execute(const Variant& input) {
  // Machine() is evaluated inside the run, so the error for a missing unit or machine also passes
  // through RunTopLevel.
  return RunTopLevel([&] { return Machine().Execute(input); });
}

// Goes through the virtual form with input, so a descendant overriding that form also handles runs
// without input.
Variant TwsCustomScripter::Execute() { return Execute(Variant::Null()); }

void TwsCustomScripter::GetInfoFromRoutineName(QString& name, TwsVirtualMachine*& machine) const {
  // The default for plain names. A bracketed name replaces it below, by null when the number
  // matches no unit, so it never falls back to the current unit.
  machine = FCurrentScript ? FCurrentScript->CurrentMachine() : nullptr;
  if (!name.startsWith(u'[')) return;
  const qsizetype close = name.indexOf(u']');
  // For "[4096]Main" the closing bracket is at index 5, the four characters from index 1 give
  // 4096, and the name becomes Main. Without a closing bracket the digits are empty and the
  // conversion fails, as it does for "[]".
  const QString digits = close < 0 ? QString() : name.mid(1, close - 1);
  bool ok = false;
  const qint64 id = digits.toLongLong(&ok, 10);
  if (!ok) throw EConvertError(FormatMessage(wsmsg::SInvalidRoutineUnitIdentity, {digits}));
  // Cut only after the number has converted, so the caller's name is unchanged when the exception
  // is thrown.
  name = name.mid(close + 1);
  machine = nullptr;
  if (id == 0) return;
  // Only units of this scripter: a number that names anything else names no unit.
  for (int i = 0; i < FScripts->Count(); ++i) {
    TwsScript* s = FScripts->GetItem(i);
    if (UnitIdentity(s) == id) {
      machine = s->CurrentMachine();
      return;
    }
  }
}

Variant TwsCustomScripter::ExecuteSubroutine(const QString& label, const Variant& input) {
  // A copy, because the lookup strips the unit prefix in place. When no machine is found the call
  // returns a default Variant without running anything, whereas a malformed prefix throws.
  QString name = label;
  TwsVirtualMachine* machine = nullptr;
  GetInfoFromRoutineName(name, machine);
  if (!machine) return Variant();
  return RunTopLevel([&] { return machine->ExecuteSubroutine(name, input); });
}

Variant TwsCustomScripter::ExecuteSubroutine(const QString& label) {
  QString name = label;
  TwsVirtualMachine* machine = nullptr;
  GetInfoFromRoutineName(name, machine);
  if (!machine) return Variant();
  return RunTopLevel([&] { return machine->ExecuteSubroutine(name); });
}

Variant TwsCustomScripter::ExecuteSubroutine(const QString& label, std::span<TVarRec> input) {
  QString name = label;
  TwsVirtualMachine* machine = nullptr;
  GetInfoFromRoutineName(name, machine);
  if (!machine) return Variant();
  return RunTopLevel([&] { return machine->ExecuteSubroutine(name, input); });
}

namespace {
// One executor for the whole process, held in a plain pointer without locking, so install it
// before other threads run scripts.
TwsCustomScripter::TwsInProcessExecutor gInProcessExecutor = nullptr;
}

void TwsCustomScripter::SetInProcessExecutor(TwsInProcessExecutor executor) { gInProcessExecutor = executor; }

bool TwsCustomScripter::InProcessExecute(const QString& scriptStub) {
  // Tested before the executor: without a machine the answer is false even when no executor is
  // installed, and only a call that could run raises the error.
  if (!FCurrentScript || !FCurrentScript->CurrentMachine()) return false;
  if (!gInProcessExecutor) RaiseNotYetSupported(QStringLiteral("In-process execution without the debug layer"));
  gInProcessExecutor(*FCurrentScript->CurrentMachine(), scriptStub);
  return true;
}

void TwsCustomScripter::Halt() {
  // Raises without a current unit or machine, before any unit has been halted.
  TwsVirtualMachine& current = Machine();
  current.Halt();
  for (int i = 0; i < FScripts->Count(); ++i) {
    TwsScript* s = FScripts->GetItem(i);
    if (s == FCurrentScript) continue;
    if (TwsVirtualMachine* m = s->CurrentMachine()) m->Halt();
  }
}

void TwsCustomScripter::SolveAbsoluteAddressing() { Machine().SolveAbsoluteAddressing(); }

int TwsCustomScripter::DeclareEventHandler(const QString& procName) {
  return FCurrentScript ? FCurrentScript->DeclareRoutine(procName) : 0;
}

QString TwsCustomScripter::BuildEventHandlerName(const QString& componentName, const QString& propName) {
  QString event = propName;
  // Lower case is used for the test only; the rest keeps its spelling, so "ONCLICK" gives "CLICK".
  // A property named just "On" leaves the component name alone.
  if (event.toLower().startsWith(QLatin1String("on"))) event = event.mid(2);
  return componentName + event;
}

// ---- unit services ----

void TwsCustomScripter::GetRowColFromSource(int pos, int& row, int& col) const {
  Script().GetRowColFromSource(pos, row, col);
}

// LoadCodeFromStream, SaveCodeToStream and their file versions: scripter_compiled_code.cpp.

void TwsCustomScripter::ExpandDebugInfo(bool requiresCompilation) { Script().ExpandDebugInfo(requiresCompilation); }

bool TwsCustomScripter::ExpandedDebugInfo() const { return Script().ExpandedDebugInfo(); }

// ---- registration ----

TwsProperty* TwsCustomScripter::AddConstant(const QString& name, const Variant& value) {
  return InternalClass()->AddConstant(name, value);
}

void TwsCustomScripter::AddFunction(const QString& name, void* address) {
  (void)name, (void)address;
  RaiseDefinitionError(QLatin1String(wsmsg::SUseSetProc));
}

// ---- hooks ----

void TwsCustomScripter::DoCompileError(QString& msg, qint32 row, qint32 col, bool& showException, TwsScript* script) {
  (void)script;
  if (OnCompileError.Assigned()) OnCompileError(this, msg, row, col, showException);
}

void TwsCustomScripter::DoRunningChanged(TwsVirtualMachine* sender) {
  if (OnRunningChanged.Assigned()) OnRunningChanged(sender);
}

// The result tells the caller whether a handler was assigned, not what the handler did.
bool TwsCustomScripter::DoDebugHook(TwsVirtualMachine* sender) {
  (void)sender;
  if (!OnDebugHook.Assigned()) return false;
  OnDebugHook(this);
  return true;
}

void TwsCustomScripter::DoSingleDebugHook(TwsVirtualMachine* sender) {
  (void)sender;
  if (OnSingleDebugHook.Assigned()) OnSingleDebugHook(this);
}

void TwsCustomScripter::DoBreakpointStop() {
  if (OnBreakpointStop.Assigned()) OnBreakpointStop(this);
}

void TwsCustomScripter::DoBreakpointStop(TwsScript* script) {
  (void)script;
  // Forwards to the virtual form without a unit, so descendants need to override only that one.
  DoBreakpointStop();
}

void TwsCustomScripter::DoBeforeExecute(TwsVirtualMachine* machine, const QString& label) {
  if (OnBeforeExecute.Assigned()) OnBeforeExecute(machine, label);
}

void TwsCustomScripter::DoUnknownElement(TElementContext& context) {
  if (OnUnknownElement.Assigned()) OnUnknownElement(this, context);
}

// Turns the reports of single machines into changes of the whole scripter. If machine A starts, B
// starts, A ends and B ends, the host hears of the first and the last step only, since Running()
// stays true in between. Reports from debug units are dropped.
void TwsCustomScripter::MachineRunningChanged(TwsVirtualMachine* machine) {
  if (FDestroying) return;
  if (machine && machine->Script() && machine->Script()->IsDebugUnit()) return;
  const bool running = Running();
  if (running == FLastRunning) return;
  // Stored before the event, so a handler that starts or stops a machine re-enters this method
  // with the state already up to date.
  FLastRunning = running;
  DoRunningChanged(machine);
}

// ---- errors ----

void TwsCustomScripter::HandleCompileError(const QString& msg, int row, int col, TwsScript* script) {
  // Does not return. The handler receives the text by reference, with the unit prefix but without
  // the position, and its changes go into the exception. Setting showException to false replaces
  // the compile error by EAbort. A debug unit skips the handler and always gets the compile error.
  bool showException = true;
  QString text = msg;
  if (script && !script->UnitName().isEmpty())
    text = FormatMessage(wsmsg::SCompileErrorUnitPrefix, {script->UnitName()}) + text;
  if (!script || !script->IsDebugUnit()) DoCompileError(text, row, col, showException, script);
  if (!showException) throw EAbort(QLatin1String(wsmsg::SOperationAborted));
  throw EwsCompileError(text + FormatMessage(wsmsg::SCompileErrorSourcePosition, {row, col}));
}

void TwsCustomScripter::HandleRuntimeError(const QString& msg, TwsScript* script, TwsVirtualMachine* machine) {
  qint32 row = 0, col = 0;
  if (script) {
    if (!machine) machine = script->CurrentMachine();
    // Row and column stay 0 when there is no unit, no machine or no current instruction.
    if (machine && machine->FCurrentInstruction) script->GetInstructionRowCol(machine->FCurrentInstruction, row, col);
  }
  bool showException = true;
  QString text = msg;
  if (script) {
    QString name = script->UnitName();
    // A unit without a name of its own is reported under the name from its script information; if
    // that is empty too, the message gets no prefix.
    if (name.isEmpty()) name = script->ScriptInfo().UnitName();
    if (!name.isEmpty()) text = FormatMessage(wsmsg::SRuntimeErrorUnitPrefix, {name}) + text;
  }
  if (!(script && script->IsDebugUnit()) && OnRuntimeError.Assigned())
    OnRuntimeError(this, text, row, col, showException);
  if (!showException) throw EAbort(QLatin1String(wsmsg::SOperationAborted));
  // Unlike the compile error, the position travels as separate values and is not added to the
  // text.
  throw EwsScripterRuntime(script, row, col, text);
}

// ---- debugging ----

void TwsCustomScripter::SetPaused(bool value) {
  bool running = false;
  for (int i = 0; i < FScripts->Count(); ++i) {
    TwsScript* s = FScripts->GetItem(i);
    for (int j = 0; j < s->Machines().Count(); ++j) {
      TwsVirtualMachine* m = s->Machines().Items(j);
      m->FPaused = value;
      running = running || m->Running();
    }
  }
  // Comes after the loops, so a handler finds the new value in every machine. It fires once,
  // however many machines run.
  if (running && FCurrentScript && FCurrentScript->CurrentMachine()) FCurrentScript->CurrentMachine()->DoSingleDebugHook();
}

void TwsCustomScripter::SetRunning(bool value) {
  // Raises without a current unit or machine, whatever the value. False halts this one machine,
  // while Halt() reaches the other units too; true is ignored while a machine of any unit runs,
  // not just this one.
  TwsVirtualMachine& m = Machine();
  if (!value)
    m.Halt();
  else if (!Running())
    m.Execute();
}
