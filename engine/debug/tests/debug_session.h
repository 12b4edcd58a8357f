// A headless debugging session for tests: one scripter with units of one language (WyxPascal
// unless another is given) on headless machines, whose debug hook hands every pause to a test function.
#pragma once

#include "engine/compiler/script_breaks.h"
#include "engine/debug/debug_watches.h"
#include "engine/scripter/scripter.h"
#include "engine/vm/headless_machine.h"
#include "languages/wyxpascal/wyxpascal_unit.h"

#include <QString>
#include <functional>

namespace dbgtest {

inline TwsVirtualMachine* NewHeadless(TwsVirtualMachines& owner) { return new TwsHeadlessMachine(owner); }

struct Session {
  TwsScripter Scripter;
  TwsScript* Unit = nullptr;
  // Called at every call of the debug hook while paused (the machine that paused is the
  // current unit's); it must resume or step, or the hook is called again at once.
  std::function<void(Session&)> OnPause;
  int BreakpointStops = 0;
  int SingleHooks = 0;

  explicit Session(const QString& source, TwsScriptFactory language = &TwsWyxPascalScript::Create)
      : Scripter(language, &NewHeadless) {
    Scripter.SetOptionExplicit(true);
    Unit = Scripter.CurrentScript();
    Unit->SetUnitName(QStringLiteral("Main"));
    Unit->SetSourceText(source);
    Scripter.OnDebugHook = {[](void* data, TwsCustomScripter*) {
                              auto* self = static_cast<Session*>(data);
                              if (self->OnPause)
                                self->OnPause(*self);
                              else
                                self->Scripter.SetPaused(false);
                            },
                            this};
    Scripter.OnBreakpointStop = {[](void* data, TwsCustomScripter*) { ++static_cast<Session*>(data)->BreakpointStops; },
                                 this};
    Scripter.OnSingleDebugHook = {[](void* data, TwsCustomScripter*) { ++static_cast<Session*>(data)->SingleHooks; },
                                  this};
  }

  TwsVirtualMachine& Machine() { return *Unit->CurrentMachine(); }
  qint32 Line() { return Machine().DebugExecutionLine(); }
  void Compile() { Scripter.Compile(); }
  Variant Run() { return Scripter.Execute(); }
  TwsScriptBreak* BreakAt(qint32 line) {
    TwsScriptBreak* b = Unit->Breaks().Add();
    b->SetLine(line);
    return b;
  }
  // A debug watch evaluated the way the host does it: add, set, compile and evaluate, read, free.
  struct WatchValue {
    TWatchStatus Status;
    Variant Value;
    QString Error;
  };
  WatchValue Watch(const QString& expression) {
    TwsDebugWatches& watches = wsDebugWatches(Machine());
    TwsDebugWatch* w = watches.Add();
    w->SetExpression(expression);
    w->CompileAndEvaluate();
    WatchValue result{w->WatchStatus(), w->LastResult(), w->LastError()};
    watches.Delete(w);
    return result;
  }
  // Step commands as the host gives them.
  void StepInto() {
    Scripter.SetPaused(true);
    if (Scripter.Running()) Scripter.DebugTraceIntoLine();
  }
  void StepOver() {
    Scripter.SetPaused(true);
    if (Scripter.Running()) Scripter.DebugStepOverLine();
  }
  void Continue() { Scripter.SetPaused(false); }
};

}  // namespace dbgtest
