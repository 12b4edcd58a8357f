// The member instructions: property reads and writes, method and class-method calls on
// registered host classes, late-bound access by name, class casts and with-objects.
//
// The machine's dispatch hands each member instruction to one of the functions below. They
// lay the call out on the machine's registers (FOutputBase, FCurrentInputArgBase,
// FCurrentArrayIndexBase, FCurrentObject, FCurrentClass, FCurrentOleObject) and call the
// bound handler, which reads its arguments through the host handler interface.
#pragma once

#include "engine/vm/instruction.h"
#include "engine/vm/machine_proc.h"
#include "platform/rtl/variant.h"

#include <QString>

class TwsVirtualMachine;
class TwsClass;
class TwsClasses;

// The OLE late-binding call: dispatch value, member name, invoke kind (3 get or method, 4
// property put), argument count and a Variant array of the arguments (or Null). Installed by
// the native-call layer; without one, OLE access is a run-time error.
using TwsDispatchInvokeFn = Variant (*)(const Variant& dispatch, const QString& name, int invokeKind, int argCount,
                                        const Variant& args);
void SetDispatchInvoke(TwsDispatchInvokeFn fn);
TwsDispatchInvokeFn DispatchInvoke();

// ---- external routines ----
// A routine a unit declares external (in a native library) is called as a method of the
// pseudo library "_DLL_", which lives in the scripter layer; that layer installs the
// preparation that defines the method. Each language calls wsPrepareExternalRoutine right after
// compiling an external declaration of a unit that has a scripter (WyxPascal "external", Basic
// "Lib"). Without an installed preparation the program has no "_DLL_": EwsInternalError
// "Library '_DLL_' not found".
class TwsMachineUnit;
class TwsRoutineInfo;
using TwsPrepareExternalFn = void (*)(TwsMachineUnit* unit, TwsRoutineInfo* routine);
void SetPrepareExternal(TwsPrepareExternalFn fn);
void wsPrepareExternalRoutine(TwsMachineUnit* unit, TwsRoutineInfo* routine);

class TwsMemberAccess {
public:
  // inCallProc / inCallClassProc / inCastClass / inWithObject.
  static void CallProc(TwsVirtualMachine& m, TSimplifiedCode& in);
  static void CallClassProc(TwsVirtualMachine& m, TSimplifiedCode& in);
  static void CastClass(TwsVirtualMachine& m, TSimplifiedCode& in);
  static void WithObject(TwsVirtualMachine& m, TSimplifiedCode& in);

  // The late-bound handlers binding gives to element references 1, 2 and 3 (data: none).
  static TMachineProc LateBoundGetter();
  static TMachineProc LateBoundSetter();
  static TMachineProc LateBoundMethodCall();
  // The handler for element reference `kind` (1 getter, 2 setter, 3 method).
  static TMachineProc LateBoundHandler(quint32 kind);

  // The script class name a script-based object or form is registered under; empty else.
  static QString ScriptClassNameOf(TwsVirtualMachine& m, void* object);
  // The machine's CurrentClass: FCurrentClass when set, else the registry entry named like
  // the current object's class; null when neither.
  static TwsClass* CurrentClassOf(const TwsVirtualMachine& m);
  // The registry of the machine's unit; null when it has none.
  static TwsClasses* ClassesOf(const TwsVirtualMachine& m);

private:
  static void LateGetter(void* data, TwsVirtualMachine* m);
  static void LateSetter(void* data, TwsVirtualMachine* m);
  static void LateMethod(void* data, TwsVirtualMachine* m);
  // Object of a late-bound access; false: take the OLE path with FCurrentOleObject.
  static bool ResolveTarget(TwsVirtualMachine& m, bool forMethod);
  static TwsClass* TargetClass(TwsVirtualMachine& m, bool allowRecord);
};
