/*
 * Exposes a script unit's routines and globals as registry members that forward to the unit at run
 * time. Init reads the unit's script info and binds each exported member to one of three handlers,
 * with the library object as data; Finalize takes those members off the entry again. The handlers
 * keep no member name of their own: they ask the calling machine for the current name and
 * ResolveTargetScript for the unit to apply it to. That way the same member works on a plain unit
 * and on the run unit of an instance. FInternalScript must be set before Init, and the library
 * must outlive its members, which hold a raw pointer to it.
 */
#include "engine/scripter/script_based_library.h"

#include "engine/compiler/script_unit.h"
#include "engine/registry/classes.h"
#include "engine/registry/host_bases.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/values/messages.h"
#include "engine/vm/machine.h"

#include <QList>
#include <atomic>

namespace {

// Shared by the whole process. While it is null, ResolveTargetScript skips the instance lookup and
// treats the call as one without an instance.
std::atomic<TwsScriptBasedLibrary::TwsInstanceScriptResolver> gInstanceResolver{nullptr};

std::unique_ptr<TwsScripterLibrary> NewScriptBasedLibrary(TwsCustomScripter* scripter) {
  return std::make_unique<TwsScriptBasedLibrary>(scripter);
}

TwsScriptBasedLibrary* LibraryOf(void* data) { return static_cast<TwsScriptBasedLibrary*>(data); }

// The global of `name` in `unit`; null when the unit has none.
TwsVariableInfo* GlobalOf(TwsScript* unit, const QString& name) {
  return unit ? unit->ScriptInfo().Globals().FindByName(name) : nullptr;
}

// The variable that stands for argument `index` of `routine`.
TwsVariableInfo* ArgumentOf(TwsRoutineInfo* routine, int index) {
  // The recorded argument index decides, not the position. With variables whose ArgIndex is -1, 0
  // and 1, index 1 yields the third.
  const TwsVariablesInfo& vars = routine->Variables();
  for (int i = 0; i < vars.Count(); ++i)
    if (vars.GetItem(i)->ArgIndex() == index) return vars.GetItem(i);
  // No variable carries the index, so the position stands in for it; null when the list is too
  // short.
  return index < vars.Count() ? vars.GetItem(index) : nullptr;
}

void PropGetter(void* data, TwsVirtualMachine* m) {
  TwsScript* target = LibraryOf(data)->ResolveTargetScript(m);
  // A null target or an unknown name both give a null global, which reads as Null instead of
  // raising an error.
  TwsVariableInfo* global = GlobalOf(target, m->CurrentPropertyName());
  m->ReturnOutputArg(global ? global->Value() : Variant::Null());
}

void PropSetter(void* data, TwsVirtualMachine* m) {
  TwsScript* target = LibraryOf(data)->ResolveTargetScript(m);
  if (TwsVariableInfo* global = GlobalOf(target, m->CurrentPropertyName())) global->SetValue(m->GetInputArg(0));
}

void MethodCaller(void* data, TwsVirtualMachine* m) {
  TwsScript* target = LibraryOf(data)->ResolveTargetScript(m);
  // The arguments are copied because the routine runs on another unit's machine and may change
  // them; the changed values are written back after the call.
  QList<Variant> args;
  const int count = m->InputArgCount();
  args.reserve(count);
  for (int i = 0; i < count; ++i) args.append(m->GetInputArg(i));
  // The nested run may move this machine's instruction pointer, for instance when the target unit
  // is the calling one. It is therefore put back on both the normal and the exception path.
  TSimplifiedCode* saved = m->FCurrentInstruction;
  QString name = m->CurrentMethodName();
  if (name.isEmpty()) name = m->CurrentPropertyName();
  if (name.isEmpty()) m->RuntimeError(QString::fromLatin1(wsmsg::SScriptMethodNotSpecified));
  TwsVirtualMachine* runner = target ? target->CurrentMachine() : nullptr;
  if (!runner) RaiseNoMachineClassError();
  Variant result;
  try {
    result = runner->ExecuteRoutineWithArgs(name, args);
  } catch (...) {
    m->FCurrentInstruction = saved;
    throw;
  }
  m->FCurrentInstruction = saved;
  // A halted machine gets no by-reference values back. Otherwise all arguments are offered, and
  // SetInputArgIfByRef picks out the ones to store.
  if (!m->Halted())
    for (int i = 0; i < count; ++i) m->SetInputArgIfByRef(i, args[i]);
  m->ReturnOutputArg(result);
}

}  // namespace

const TwsHostClass* wsScriptBasedLibraryHostClass() {
  static const TwsHostClass cls(QStringLiteral("TwsScriptBasedLibrary"), wsScripterLibraryHostClass());
  return &cls;
}

const TwsLibraryClass& wsScriptBasedLibraryClass() {
  // No library name is passed, so the name rule applies: "TwsScriptBasedLibrary" loses its leading
  // T and becomes "wsScriptBasedLibrary".
  static const TwsLibraryClass cls(wsScriptBasedLibraryHostClass(), &NewScriptBasedLibrary);
  return cls;
}

TwsScriptBasedLibrary::TwsScriptBasedLibrary(TwsCustomScripter* scripter) : TwsScripterLibrary(scripter) {}

TwsScriptBasedLibrary::~TwsScriptBasedLibrary() = default;

const TwsLibraryClass& TwsScriptBasedLibrary::LibraryClass() const { return wsScriptBasedLibraryClass(); }

void TwsScriptBasedLibrary::SetInstanceScriptResolver(TwsInstanceScriptResolver resolver) {
  gInstanceResolver.store(resolver);
}

TMachineProc TwsScriptBasedLibrary::ScriptPropGetter(TwsScriptBasedLibrary* library) { return {&PropGetter, library}; }
TMachineProc TwsScriptBasedLibrary::ScriptPropSetter(TwsScriptBasedLibrary* library) { return {&PropSetter, library}; }
TMachineProc TwsScriptBasedLibrary::ScriptMethodCaller(TwsScriptBasedLibrary* library) {
  return {&MethodCaller, library};
}

// The order of the tests matters: the object is an untyped pointer, and it is cast to a library
// only after the scripter has recognised it as one. An object that neither test claims falls
// through to the rule for calls without an instance.
TwsScript* TwsScriptBasedLibrary::ResolveTargetScript(TwsVirtualMachine* machine) const {
  void* object = machine ? machine->CurrentObject() : nullptr;
  // A script-based library object (this one or another unit's).
  if (object && FScripter && FScripter->IsScriptLibrary(object))
    return static_cast<TwsScriptBasedLibrary*>(object)->FInternalScript;
  // An instance of a script class or a script form runs in a unit of its own.
  if (object)
    if (TwsInstanceScriptResolver resolver = gInstanceResolver.load())
      if (TwsScript* run = resolver(FScripter, object)) return run;
  // A call without an instance: only a plain unit can serve it.
  if (FInternalScript && FInternalScript->ScriptInfo().Behavior() != sbNormal)
    throw EAccessViolation(QString::fromLatin1(wsmsg::SAccessViolationNullObject));
  // Can be null when the library has no unit; the property handlers tolerate that, while
  // MethodCaller raises an error.
  return FInternalScript;
}

void TwsScriptBasedLibrary::Init() {
  // Whoever registers the unit may preset the class and the entry name; only what was left unset
  // gets a default.
  if (!FRegClass) FRegClass = HostClass();
  if (FRegClassName.isEmpty()) FRegClassName = FRegClass->ClassName();
  FNewClass = FScripter->DefineClass(FRegClass, FRegClassName);
  // This link is what lets the constructor of a script class find the unit to copy.
  FNewClass->FBaseScript = FInternalScript;
  if (!FInternalScript) return;
  TwsScriptInfo& info = FInternalScript->ScriptInfo();
  const TwsRoutinesInfo& routines = info.Routines();
  for (int i = 0; i < routines.Count(); ++i) {
    TwsRoutineInfo* r = routines.GetItem(i);
    if (r->Name().compare(QLatin1String("___MAIN___"), Qt::CaseInsensitive) == 0 || r == info.MainRoutine()) continue;
    // Routines are exported unless private, whereas globals further down are exported only when
    // public.
    if (r->Visibility() == rvPrivate || r->Internal()) continue;
    TwsMethod* method = nullptr;
    if (TwsClass* resultClass = r->ResultClass()) {
      method = FNewClass->DefineNewMethod(r->Name(), r->ArgCount(), tkClass, resultClass->ClassRef(),
                                          ScriptMethodCaller(this), false, 0);
      method->FResultVirtualClass = resultClass;
    } else {
      method = FNewClass->DefineNewMethod(r->Name(), r->ArgCount(), tkVariant, nullptr, ScriptMethodCaller(this),
                                          false, 0);
    }
    FMethodList.push_back(method);
    // Collects the positions passed by reference; locals, with a negative ArgIndex, are left out.
    // Arguments 0 (by value), 1 and 2 (both var) give {1, 2}.
    std::vector<quint8> byRef;
    const TwsVariablesInfo& vars = r->Variables();
    for (int v = 0; v < vars.Count(); ++v) {
      TwsVariableInfo* var = vars.GetItem(v);
      if (var->Modifier() == moVar && var->ArgIndex() >= 0) byRef.push_back(quint8(var->ArgIndex()));
    }
    if (!byRef.empty()) method->SetVarArgs(byRef);
    for (int a = 0; a < r->ArgCount() && a < method->ArgDefs().Count(); ++a)
      if (TwsVariableInfo* var = ArgumentOf(r, a)) {
        TwsDataDef& def = method->ArgDefs().GetItem(a);
        def.FName = var->VarName();
        def.FDataTypeName = var->TypeDecl();
      }
  }
  const TwsVariablesInfo& globals = info.Globals();
  for (int i = 0; i < globals.Count(); ++i) {
    TwsVariableInfo* g = globals.GetItem(i);
    if (g->Visibility() != vvPublic || g->Internal()) continue;
    TwsProperty* prop = nullptr;
    if (TwsClass* cls = g->DeclaredClass()) {
      prop = FNewClass->DefineNewProp(g->VarName(), tkClass, ScriptPropGetter(this), ScriptPropSetter(this),
                                      cls->ClassRef(), false, 0);
      if (prop) prop->FVirtualClass = cls;
    } else {
      prop = FNewClass->DefineNewProp(g->VarName(), tkVariant, ScriptPropGetter(this), ScriptPropSetter(this),
                                      nullptr, false, 0);
    }
    if (prop) FPropList.push_back(prop);
  }
}

void TwsScriptBasedLibrary::Finalize() {
  if (FNewClass) {
    // Only the recorded members go; the entry itself stays registered. Clearing the lists
    // afterwards makes a second call remove nothing.
    for (TwsMethod* m : FMethodList) FNewClass->Methods().Remove(m);
    for (TwsProperty* p : FPropList) FNewClass->Properties().Remove(p);
  }
  FMethodList.clear();
  FPropList.clear();
  TwsScripterLibrary::Finalize();
}
