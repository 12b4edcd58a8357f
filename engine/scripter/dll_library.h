// The pseudo-library "_DLL_": holds, as methods of its registry entry, the routines that a
// unit declares external (routines of native libraries). A scripter has at most one; the
// preparation of an external routine loads it by name, points it at the unit and the native
// library, and defines one method per routine.
#pragma once

#include "engine/scripter/library.h"

#include <QString>
#include <memory>
#include <vector>

class TwsClass;
class TwsRoutineInfo;
class TwsScript;
class TwsVirtualMachine;

class TwsDLL : public TwsScripterLibrary {
public:
  explicit TwsDLL(TwsCustomScripter* scripter);

  const TwsLibraryClass& LibraryClass() const override;
  // The registry entry of the class "TwsDLL".
  void Init() override;
  // Frees the methods of the routines of FScript that belong to the native library FFileName.
  void Finalize() override;

  TwsScript* Script() const { return FScript; }
  const QString& FileName() const { return FFileName; }
  TwsClass* wsClass() const { return FwsClass; }

  TwsScript* FScript = nullptr;
  QString FFileName;
  TwsClass* FwsClass = nullptr;

  // ---- external routines ----
  // What the method of one external routine is bound to: the unit and the routine's name
  // (with its marker). The routine is looked up again at each call, so a unit compiled anew
  // or freed never leaves a method pointing at a routine that is gone.
  struct TExternalBinding {
    TwsDLL* Library = nullptr;
    TwsScript* Unit = nullptr;
    QString RoutineName;
  };
  std::vector<std::unique_ptr<TExternalBinding>> FBindings;
  TExternalBinding* BindingFor(TwsScript* unit, const QString& routineName);
  // Points the library at `unit` and the routine's native library, lists "_DLL_" among the
  // unit's used units and defines on FwsClass a method named like the routine without its
  // leading "@", bound to the external-routine handler. The languages reach it through
  // wsPrepareExternalRoutine (engine/vm/member_access.h), which the "_DLL_" library class installs.
  void PrepareExternal(TwsScript* unit, TwsRoutineInfo* routine);
};

// The class of the pseudo-library, named "_DLL_"; registered in the library list (loaded only by
// name) by the start-up of the system library.
const TwsLibraryClass& wsDLLLibraryClass();
const TwsHostClass* wsDLLHostClass();

// ---- external routines ----
// The routine a method of "_DLL_" stands for (`data` is the method's handler data), after
// the host's permission check: EwsRuntimeError "Cannot call external function ..." when the
// routine's unit has no scripter or the scripter does not allow native calls. Also refused
// when the routine no longer exists.
TwsRoutineInfo* wsCheckedExternalRoutine(void* data);

// The handler that performs the native call; installed by the native-call layer. Without one
// an allowed call fails with a plain "not available" error.
using TwsExternalCallFn = void (*)(TwsRoutineInfo* routine, TwsVirtualMachine* machine);
void wsSetExternalCallHandler(TwsExternalCallFn fn);
