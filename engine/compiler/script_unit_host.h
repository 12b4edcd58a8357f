// What a script unit needs of the scripter that owns it.
//
// The scripter component derives from this interface. The defaults are the scripter's own
// handling without events: a compile error raises EwsCompileError with the unit's name in
// front and the source position behind, a run-time error raises EwsScripterRuntime.
#pragma once

#include "engine/registry/registry_scripter.h"
#include "engine/vm/machine_unit.h"

#include <QString>

class TwsScript;
class TwsScripts;
struct TElementContext;

// Creates a unit of a language's unit class in `owner`.
using TwsScriptFactory = TwsScript* (*)(TwsScripts& owner);

class TwsScriptHost : public TwsRegistryScripter {
public:
  // The class registry units register their internal classes in; null: none.
  virtual TwsClasses* Classes() const { return nullptr; }
  // The machine class of new units (the process default when not overridden).
  virtual TwsMachineFactory MachineClass() const { return DefaultMachineClass(); }
  // The unit class of new units; null: the collection's own.
  virtual TwsScriptFactory NewScriptClass() const { return nullptr; }
  virtual bool OptionExplicit() const { return false; }
  // Boolean operators skip their right operand once the left one decides the result.
  virtual bool ShortBooleanEval() const { return false; }

  // Compile errors: 1-based row and column. Raises (or aborts silently); never returns
  // normally in the default handling.
  virtual void HandleCompileError(const QString& msg, int row, int col, TwsScript* script) {
    RaiseCompileErrorOf(msg, row, col, script);
  }
  // Run-time errors of `machine` (the unit's current machine when null).
  virtual void HandleRuntimeError(const QString& msg, TwsScript* script, TwsVirtualMachine* machine) {
    RaiseRuntimeErrorOf(msg, script, machine);
  }

  // The default handling, also used for units that have no scripter.
  [[noreturn]] static void RaiseCompileErrorOf(const QString& msg, int row, int col, TwsScript* script);
  [[noreturn]] static void RaiseRuntimeErrorOf(const QString& msg, TwsScript* script, TwsVirtualMachine* machine);

  virtual void BeforeCompile(TwsScript* script) { (void)script; }
  virtual void ScriptSourceChanged(TwsScript* script) { (void)script; }
  // Empties the scripter's shared code buffer.
  virtual void ClearCodeBuffer() {}
  virtual void DoUnknownElement(TElementContext& context) { (void)context; }
  virtual void DoBreakpointStop(TwsScript* script) { (void)script; }
  // ---- debugging ----
  // The scripter's own handling of what its units' machines report; the defaults do nothing.
  virtual void DoBeforeExecute(TwsVirtualMachine* machine, const QString& label) { (void)machine, (void)label; }
  virtual bool DoDebugHook(TwsVirtualMachine* sender) {
    (void)sender;
    return false;
  }
  virtual void DoSingleDebugHook(TwsVirtualMachine* sender) { (void)sender; }
  virtual bool PreventStackInitialization() const { return false; }
  // The scripter's Paused written: every machine of every unit takes the value.
  virtual void SetPaused(bool value) { (void)value; }
  // ---- compiled code ----
  // A unit is about to load a compiled-code image.
  virtual void BeforeLoadCode() {}
  // A unit that is not compiled is asked for its image: the scripter compiles (its current
  // unit); the base does nothing.
  virtual void CompileForImage(TwsScript* script) { (void)script; }
  // ---- script classes and forms ----
  // The registry entry of the class (`isForm` false) or form that `base` declares under
  // `className`, with its constructor; `base` becomes the entry's base unit. Null: this host
  // has no script classes (the unit then refuses the declaration).
  virtual TwsClass* DefineScriptClassEntry(TwsScript* base, const QString& className, bool isForm) {
    (void)base, (void)className, (void)isForm;
    return nullptr;
  }
  // The entry of `className` no longer has `base` as its base unit.
  virtual void UndefineScriptClassEntry(TwsScript* base, const QString& className) { (void)base, (void)className; }
  // The form a form unit uses as itself (loaded from the unit's form text); null: none can be
  // made (the unit then refuses the declaration). The unit frees it through
  // FreeUnitScriptForm.
  virtual void* CreateUnitScriptForm(TwsScript* unit) {
    (void)unit;
    return nullptr;
  }
  virtual void FreeUnitScriptForm(void* form) { (void)form; }
  // The text of a form file named in a form directive; a missing file is the unit's run-time
  // error "Cannot find form file \"%s\"." (the base finds no file).
  virtual QString LoadFormFileText(TwsScript* unit, const QString& fileName);
  // ---- registration and libraries ----
  // Loads a library for a unit's uses clause and returns its library object; `silent`: a
  // silent compile asks, and a name nothing provides gives null instead of the error. A bare
  // host provides no library: "Library '%s' not found".
  virtual void* LoadUnitLibrary(const QString& name, bool isDefault, bool silent);
  // A unit offers itself as a library of this host: the host creates the library object for
  // `unit` (members of `regClassName`, an entry of `regClass`), adds it under `name` with the
  // two flags and returns it. A bare host holds no libraries and refuses.
  virtual void* AddUnitLibrary(TwsScript* unit, const QString& name, const TwsHostClass* regClass,
                               const QString& regClassName, bool isDefault, bool addMethod);
  // Takes a library object that AddUnitLibrary returned out of this host (under `name`) and
  // frees it.
  virtual void RemoveUnitLibrary(void* library, const QString& name) { (void)library, (void)name; }
  // The library object is a unit serving as a library.
  virtual bool IsScriptLibrary(const void* library) const {
    (void)library;
    return false;
  }
  // The host classes of script-class instances and of script forms; null: none.
  virtual const TwsHostClass* ScriptBaseObjectHostClass() const { return nullptr; }
  virtual const TwsHostClass* ScriptFormHostClass() const { return nullptr; }
};
