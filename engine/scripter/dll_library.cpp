/*
 * Turns routines that a script unit declares external into methods of one library object and
 * dispatches their calls. Fetching the library class installs a preparation hook; the hook loads
 * the library for the unit, and PrepareExternal defines a method whose data is a binding record.
 * When that method is called, the trampoline checks permission, finds the routine again by name
 * and passes it to the installed native-call handler. Init must have set FwsClass before a routine
 * is prepared.
 */
#include "engine/scripter/dll_library.h"

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/member_access.h"
#include "engine/values/names.h"

namespace {

std::unique_ptr<TwsScripterLibrary> NewDLL(TwsCustomScripter* scripter) { return std::make_unique<TwsDLL>(scripter); }

// A machine unit that is no script unit, or that has no scripter, is left alone without an error;
// failing to get the library is an internal error.
void PrepareExternalOfUnit(TwsMachineUnit* machineUnit, TwsRoutineInfo* routine) {
  auto* unit = dynamic_cast<TwsScript*>(machineUnit);
  if (!unit || !routine || !unit->Scripter()) return;
  auto* dll = dynamic_cast<TwsDLL*>(static_cast<TwsScripterLibrary*>(unit->LoadLibrary(QStringLiteral("_DLL_"), true)));
  if (!dll) RaiseInternalError(FormatMessage(wsmsg::SLibraryNotFound, {QStringLiteral("_DLL_")}));
  dll->PrepareExternal(unit, routine);
}

}  // namespace

const TwsHostClass* wsDLLHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsDLL"), wsScripterLibraryHostClass());
  return &cls;
}

const TwsLibraryClass& wsDLLLibraryClass() {
  static const TwsLibraryClass cls(wsDLLHostClass(), &NewDLL, QStringLiteral("_DLL_"));
  // The languages prepare their external routines through the machine layer's hook.
  static const bool prepared = (SetPrepareExternal(&PrepareExternalOfUnit), true);
  (void)prepared;
  return cls;
}

TwsDLL::TwsDLL(TwsCustomScripter* scripter) : TwsScripterLibrary(scripter) {}

const TwsLibraryClass& TwsDLL::LibraryClass() const { return wsDLLLibraryClass(); }

void TwsDLL::Init() { FwsClass = FScripter->DefineClass(wsDLLHostClass(), QString()); }

void TwsDLL::Finalize() {
  if (FScript && FwsClass) {
    const TwsRoutinesInfo& routines = FScript->ScriptInfo().Routines();
    for (int i = routines.Count() - 1; i >= 0; --i) {
      TwsRoutineInfo* r = routines.GetItem(i);
      // Only routines of the native library in FFileName count. Methods are named without the
      // marker, so the method of @Beep is looked up as Beep.
      if (r->ExternalDll().isEmpty() || !wsSameName(r->ExternalDll(), FFileName) || r->Name().isEmpty()) continue;
      // External routines carry a marker character in front of their name.
      FwsClass->Methods().Remove(FwsClass->MethodByName(r->Name().mid(1)));
    }
  }
  TwsScripterLibrary::Finalize();
}

// ---- external routines ----

namespace {

TwsExternalCallFn gExternalCall = nullptr;

const char* const kDllCallsNotAllowed = "Cannot call external function \"%1\". DLL calls not allowed in scripter.";

// Compares addresses only and never reads through unit, so it can be asked about a unit that has
// already been freed.
bool IsUnitOf(const TwsCustomScripter* scripter, const TwsScript* unit) {
  const TwsScripts& units = scripter->Scripts();
  for (int i = 0; i < units.Count(); ++i)
    if (units.GetItem(i) == unit) return true;
  for (const TwsScript* s : scripter->LoadedScripts())
    if (s == unit) return true;
  return false;
}

void ExternalRoutineTrampoline(void* data, TwsVirtualMachine* machine) {
  TwsRoutineInfo* routine = wsCheckedExternalRoutine(data);
  if (!gExternalCall)
    RaiseRuntimeError(QStringLiteral("Cannot call external function \"%1\". Native calls are not available in this program.")
                          .arg(routine->Name()));
  gExternalCall(routine, machine);
}

}  // namespace

// Preparing the same routine of a unit again reuses its record. Records are held by unique_ptr,
// which keeps their addresses valid as method data while the vector grows.
TwsDLL::TExternalBinding* TwsDLL::BindingFor(TwsScript* unit, const QString& routineName) {
  for (const auto& b : FBindings)
    if (b->Unit == unit && b->RoutineName == routineName) return b.get();
  auto b = std::make_unique<TExternalBinding>();
  b->Library = this;
  b->Unit = unit;
  b->RoutineName = routineName;
  FBindings.push_back(std::move(b));
  return FBindings.back().get();
}

void wsSetExternalCallHandler(TwsExternalCallFn fn) { gExternalCall = fn; }

TwsRoutineInfo* wsCheckedExternalRoutine(void* data) {
  auto* b = static_cast<TwsDLL::TExternalBinding*>(data);
  TwsCustomScripter* scripter = b && b->Library ? b->Library->Scripter() : nullptr;
  const QString name = b ? b->RoutineName : QString();
  // Permission comes first, and a missing binding or scripter counts as not allowed.
  if (!scripter || !scripter->AllowDLLCalls()) RaiseRuntimeError(QString::fromLatin1(kDllCallsNotAllowed).arg(name));
  // The unit is read only after it is found among the scripter's units; otherwise the binding's
  // pointer may be stale.
  TwsRoutineInfo* routine = IsUnitOf(scripter, b->Unit) ? b->Unit->ScriptInfo().RoutineByName(name) : nullptr;
  if (!routine)
    RaiseRuntimeError(QStringLiteral("External function \"%1\" is no longer declared").arg(name));
  return routine;
}

void TwsDLL::PrepareExternal(TwsScript* unit, TwsRoutineInfo* routine) {
  if (!unit || !routine || !FwsClass) return;
  TwsDLL* dll = this;
  dll->FScript = unit;
  dll->FFileName = routine->ExternalDll();
  bool listed = false;
  // The entry is added once per unit, however many external routines the unit declares.
  for (int i = 0; i < unit->UsedUnits().Count(); ++i)
    if (wsSameName(unit->UsedUnits().GetItem(i)->UnitName(), QStringLiteral("_DLL_"))) listed = true;
  if (!listed) {
    TwsUsedUnit* used = unit->UsedUnits().Add();
    used->SetUnitName(QStringLiteral("_DLL_"));
    used->SetIsDefault(true);
    used->SetIsScript(false);
    used->SetDeclSourcePos(-1);
  }
  // Both @Beep and Beep give the method name Beep and the marked name @Beep. The binding keeps the
  // marked form, which the lookup at call time uses.
  const QString methodName = routine->Name().startsWith(u'@') ? routine->Name().mid(1) : routine->Name();
  const QString markedName = QStringLiteral("@") + methodName;
  const TMachineProc proc{&ExternalRoutineTrampoline, dll->BindingFor(unit, markedName)};
  TwsMethod* method =
      routine->IsFunction()
          ? dll->FwsClass->DefineMethod(methodName, routine->ArgCount(), tkVariant, routine->ResultClassRef(), proc)
          : dll->FwsClass->DefineMethod(methodName, routine->ArgCount(), tkNone, nullptr, proc);
  std::vector<quint8> byRef;
  for (int i = 0; i < routine->Variables().Count(); ++i) {
    const TwsVariableInfo* v = routine->Variables().GetItem(i);
    // Collects the positions of var parameters: with A at 0 and var B at 1, byRef becomes {1}.
    // Variables with a negative argument index are skipped.
    if (v->Modifier() == moVar && v->ArgIndex() >= 0) byRef.push_back(quint8(v->ArgIndex()));
  }
  if (!byRef.empty()) method->SetVarArgs(byRef);
}
