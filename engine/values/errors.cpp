/*
 * Builds the messages of the engine's exceptions and throws them. Each helper throws its own
 * concrete type, so a handler can tell the kinds apart by type. The last three helpers go through
 * RaiseInternalError and so share its type and prefix.
 */
#include "engine/values/errors.h"

#include "engine/values/message_format.h"
#include "engine/values/messages.h"

EwsScripterRuntime::EwsScripterRuntime(TwsMachineUnit* script, qint32 row, qint32 col, const QString& msg)
    : Exception(FormatMessage(wsmsg::SScripterRuntimeFormat, {msg, row, col})),
      FScript(script),
      FCol(col),
      FRow(row),
      FOriginalMessage(msg) {}

bool EwsScripterRuntime::InheritsFrom(const QString& className) const {
  // Only this class's own name is tested here; ancestor names are left to the base.
  return className.compare(QLatin1String("EwsScripterRuntime"), Qt::CaseInsensitive) == 0 ||
         Exception::InheritsFrom(className);
}

void RaiseFatalError(const QString& msg) { throw EwsScripterFatal(msg); }

void RaiseScriptInfoError(const QString& msg) {
  throw EwsScriptInfoError(QLatin1String(wsmsg::SScriptInfoErrorPrefix) + msg);
}

void RaiseRuntimeError(const QString& msg) { throw EwsRuntimeError(msg); }

void RaiseDefinitionError(const QString& msg) {
  throw EwsDefinitionError(QLatin1String(wsmsg::SDefinitionErrorPrefix) + msg);
}

void RaiseInternalError(const QString& msg) {
  throw EwsInternalError(QLatin1String(wsmsg::SInternalErrorPrefix) + msg);
}

void RaiseNotYetSupported(const QString& what) { RaiseInternalError(FormatMessage(wsmsg::SNotYetSupported, {what})); }

void RaiseNoMachineClassError() { RaiseInternalError(QLatin1String(wsmsg::SNoMachineClass)); }

void RaiseNoScriptFormClassError() { RaiseInternalError(QLatin1String(wsmsg::SNoScriptFormClass)); }
