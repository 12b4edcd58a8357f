/*
 * Turns a message into the exception that ends a compile or a run, and answers library requests
 * for a host that overrides nothing. Both raise functions accept a null script and then leave out
 * the unit name. A compile error carries its position in the text, while a run-time error hands
 * row and column to the exception separately.
 */
#include "engine/compiler/script_unit_host.h"

#include "engine/compiler/script_unit.h"
#include "engine/values/errors.h"
#include "engine/values/message_format.h"
#include "engine/values/messages.h"
#include "engine/vm/machine.h"

void TwsScriptHost::RaiseCompileErrorOf(const QString& msg, int row, int col, TwsScript* script) {
  QString text = msg;
  if (script && !script->UnitName().isEmpty())
    text = FormatMessage(wsmsg::SCompileErrorUnitPrefix, {script->UnitName()}) + text;
  throw EwsCompileError(text + FormatMessage(wsmsg::SCompileErrorSourcePosition, {row, col}));
}

void TwsScriptHost::RaiseRuntimeErrorOf(const QString& msg, TwsScript* script, TwsVirtualMachine* machine) {
  // Both stay 0 when there is no script, machine or current instruction to locate.
  qint32 row = 0, col = 0;
  if (script) {
    if (!machine) machine = script->CurrentMachine();
    if (machine && machine->FCurrentInstruction) script->GetInstructionRowCol(machine->FCurrentInstruction, row, col);
  }
  QString text = msg;
  if (script) {
    QString name = script->UnitName();
    if (name.isEmpty()) name = script->ScriptInfo().UnitName();
    if (!name.isEmpty()) text = FormatMessage(wsmsg::SRuntimeErrorUnitPrefix, {name}) + text;
  }
  throw EwsScripterRuntime(script, row, col, text);
}

void* TwsScriptHost::LoadUnitLibrary(const QString& name, bool, bool silent) {
  // Tested first, since the error below does not return.
  if (silent) return nullptr;
  RaiseInternalError(FormatMessage(wsmsg::SLibraryNotFound, {name}));
}

void* TwsScriptHost::AddUnitLibrary(TwsScript*, const QString& name, const TwsHostClass*, const QString&, bool, bool) {
  // Only a scripter keeps library objects.
  RaiseInternalError(FormatMessage(wsmsg::SNoLibraryHost, {name}));
}
