// A script unit serving as a library of other units.
//
// `uses Utils;` registers the unit Utils with the scripter: its public routines become methods
// and its public globals properties of a registry entry ("TwsScriptBasedLibraryUtils" for a
// plain unit), reachable both qualified (`Utils.Twice(1)`) and, as a default instance, without
// a qualifier (`Twice(21)`). The members forward to the unit: a property reads or writes the
// unit's global of that name, a method runs the unit's routine of that name on the unit's own
// machine.
#pragma once

#include "engine/scripter/library.h"
#include "engine/vm/machine_proc.h"

#include <QString>
#include <vector>

class TwsClass;
class TwsMethod;
class TwsProperty;
class TwsScript;
class TwsVirtualMachine;

class TwsScriptBasedLibrary : public TwsScripterLibrary {
public:
  explicit TwsScriptBasedLibrary(TwsCustomScripter* scripter);
  ~TwsScriptBasedLibrary() override;

  const TwsLibraryClass& LibraryClass() const override;
  // Registers the unit's public routines and globals on the library's entry.
  void Init() override;
  // Frees exactly the members Init registered.
  void Finalize() override;

  // The unit the machine's current object stands for: the unit of a script-based library
  // object; the run unit of a script-class instance or script form (through the instance
  // resolver below); anything else is a call without an instance, which reaches this library's
  // own unit unless that unit declares a class or a form (EAccessViolation "Access Violation:
  // Object reference in null").
  TwsScript* ResolveTargetScript(TwsVirtualMachine* machine) const;

  // The run unit of a script-class instance or script form that `object` is; null for any
  // other object. Installed by the support of script classes and forms.
  using TwsInstanceScriptResolver = TwsScript* (*)(TwsCustomScripter* scripter, void* object);
  static void SetInstanceScriptResolver(TwsInstanceScriptResolver resolver);

  // The member handlers Init binds (data: the library object).
  static TMachineProc ScriptPropGetter(TwsScriptBasedLibrary* library);
  static TMachineProc ScriptPropSetter(TwsScriptBasedLibrary* library);
  static TMachineProc ScriptMethodCaller(TwsScriptBasedLibrary* library);

  TwsScript* InternalScript() const { return FInternalScript; }
  const QString& Name() const { return FName; }
  const std::vector<TwsMethod*>& MethodList() const { return FMethodList; }
  const std::vector<TwsProperty*>& PropList() const { return FPropList; }
  TwsClass* NewClass() const { return FNewClass; }

  // ---- set by the unit's registration before Init ----
  TwsScript* FInternalScript = nullptr;
  QString FName;
  std::vector<TwsMethod*> FMethodList;
  std::vector<TwsProperty*> FPropList;
  const TwsHostClass* FRegClass = nullptr;
  QString FRegClassName;
  TwsClass* FNewClass = nullptr;
};

// The class of script-based libraries ("TwsScriptBasedLibrary"; never in the library list).
const TwsLibraryClass& wsScriptBasedLibraryClass();
const TwsHostClass* wsScriptBasedLibraryHostClass();
