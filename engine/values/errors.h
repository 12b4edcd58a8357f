// The script engine's exception classes and the helpers that raise them.
//
// Every failure the engine raises on purpose is one of these (or an RTL exception that the
// machine wraps into a run-time error). The helpers put the fixed prefixes of
// engine/values/messages.h in front of the message and never return.
#pragma once

#include "platform/rtl/exceptions.h"

#include <QString>

class TwsMachineUnit;

// A run-time error raised with a plain message (library routines, the script's raise
// statement, refused external calls).
QV_DECLARE_EXCEPTION(EwsRuntimeError, Exception);
// A compile error, after the scripter's compile-error handling.
QV_DECLARE_EXCEPTION(EwsCompileError, Exception);
// An internal inconsistency, or misuse of the engine by its host.
QV_DECLARE_EXCEPTION(EwsInternalError, Exception);
// An inconsistency of a compiled unit's symbol info.
QV_DECLARE_EXCEPTION(EwsScriptInfoError, Exception);
// A wrong registration call by the host.
QV_DECLARE_EXCEPTION(EwsDefinitionError, Exception);
// A misuse the engine refuses outright (changing a running unit, unsupported argument kinds).
QV_DECLARE_EXCEPTION(EwsScripterFatal, Exception);

// A run-time error of a script, with the unit and the 1-based position where it happened
// (0 when unknown). The message is "RUNTIME ERROR\r\n<msg>\r\nPosition: <row>, <col>".
class EwsScripterRuntime : public Exception {
public:
  EwsScripterRuntime(TwsMachineUnit* script, qint32 row, qint32 col, const QString& msg);
  QString ClassName() const override { return QStringLiteral("EwsScripterRuntime"); }
  bool InheritsFrom(const QString& className) const override;
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EwsScripterRuntime>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }

  TwsMachineUnit* Script() const { return FScript; }
  qint32 Row() const { return FRow; }
  qint32 Col() const { return FCol; }
  const QString& OriginalMessage() const { return FOriginalMessage; }

private:
  TwsMachineUnit* FScript;
  qint32 FCol;
  qint32 FRow;
  QString FOriginalMessage;
};

[[noreturn]] void RaiseFatalError(const QString& msg);
[[noreturn]] void RaiseScriptInfoError(const QString& msg);
[[noreturn]] void RaiseRuntimeError(const QString& msg);
[[noreturn]] void RaiseDefinitionError(const QString& msg);
[[noreturn]] void RaiseInternalError(const QString& msg);
// The internal error "<what> is not supported by this engine yet".
[[noreturn]] void RaiseNotYetSupported(const QString& what);
[[noreturn]] void RaiseNoMachineClassError();
[[noreturn]] void RaiseNoScriptFormClassError();
