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
  // Loads a library for a unit's uses clause and returns its library object; `silent`: a
  // silent compile asks. The base refuses with an internal error.
  virtual void* LoadLibrary(const QString& name, bool isDefault, bool silent);
};
