#include "engine/debug/in_process.h"

#include "engine/compiler/script_unit.h"
#include "engine/debug/debug_script.h"
#include "engine/scripter/scripter.h"
#include "engine/values/errors.h"
#include "engine/vm/machine.h"

void wsInProcessExecute(TwsVirtualMachine& machine, const QString& text) {
  if (!machine.Running()) RaiseInternalError(QStringLiteral("Script is not running for debug"));
  auto* context = dynamic_cast<TwsScript*>(machine.Script());
  auto* scripter = context ? dynamic_cast<TwsCustomScripter*>(context->Scripter()) : nullptr;
  if (!scripter) RaiseInternalError(QStringLiteral("Script is not running for debug"));
  // The paused unit's own language reads the text, whatever the scripter's default is.
  TwsScript* unit = scripter->AddScript(QString(), QString(), context->LanguageClass());
  struct FreeUnit {
    TwsCustomScripter* Scripter;
    TwsScript* Unit;
    ~FreeUnit() {
      try {
        Scripter->RemoveScript(Unit);
      } catch (...) {
        // A unit the scripter refuses to free now goes with the scripter.
      }
    }
  } freeUnit{scripter, unit};
  unit->SetIsDebugScript(true);
  unit->SetSourceText(text);
  if (wsCompileDebugScript(*unit, machine)) wsRunDebugScript(*unit, machine, nullptr);
}

void wsInstallInProcessExecution() { TwsCustomScripter::SetInProcessExecutor(&wsInProcessExecute); }
