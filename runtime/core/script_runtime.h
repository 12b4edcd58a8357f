#pragma once
// The two interfaces through which the session, the IDE's script service and the runner talk
// to a project's script runtime and its debugger, with the debugger records and callbacks.
//
// One object implements both; holders of the runtime get the debugger with
// std::dynamic_pointer_cast<IQvScriptDebugger>, which yields null for a runtime without one.
// Every operation runs on the UI thread.

#include "runtime/core/line_map.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

struct TQvBreakpoint {
  QString UnitName;
  int Line = 0;  // 1-based line of the unit's stored text
};

struct TQvDebugFrame {
  QString UnitName;
  int Line = 0;
  QString Routine;
};

struct TQvWatchValue {
  QString Expression;
  QString Value;  // display text of the result
  QString Error;  // empty when the evaluation succeeded
};

// All fields empty, false or zero: nothing is known.
struct TQvDebugState {
  bool Paused = false;
  bool Running = false;
  QString UnitName;
  int Line = 0;
  QString ExceptionText;
  QVector<TQvDebugFrame> Stack;     // innermost first
  QVector<TQvWatchValue> Watches;   // one per watch expression, in order
};

using TQvRuntimeLogEvent = std::function<void(const QString& message)>;
using TQvDebugPausedEvent = std::function<void(const TQvDebugState& state)>;

class IQvScriptRuntime {
public:
  virtual ~IQvScriptRuntime() = default;
  // Registers the whole script API with a fresh engine and installs the runtime's hooks.
  virtual void Prepare() = 0;
  // Loads one unit (not yet compiled). `inserted` names the lines the caller already put in
  // front of the user's text (a `uses` clause), so positions report stored lines.
  virtual void AddUnit(const QString& unitName, const QString& sourceCode, const QString& designResource,
                       const TQvLineMap& inserted = TQvLineMap()) = 0;
  // Form and class units first, then "Main"; one exception lists every unit that failed.
  virtual void Compile() = 0;
  virtual void RunUnit(const QString& unitName) = 0;
  // "Unit.Routine"; never raises for a script failure.
  virtual void RunProc(const QString& procPath) = 0;
  // Halts, clears the hooks and, when the engine is idle, empties it; never raises.
  virtual void Stop() = 0;
  virtual bool IsRunning() const = 0;
  virtual void SetLogHandler(const TQvRuntimeLogEvent& handler) = 0;
  virtual void ExportApiJSON(const QString& fileName) = 0;
};

class IQvScriptDebugger {
public:
  virtual ~IQvScriptDebugger() = default;
  virtual void SetDebugEnabled(bool enabled) = 0;
  virtual void SetBreakpoints(const QVector<TQvBreakpoint>& items) = 0;
  virtual void SetWatchExpressions(const QStringList& exprs) = 0;
  virtual void EvaluateWatch(const QString& expression, QString& value, QString& error) = 0;
  virtual void DebugContinue() = 0;
  virtual void DebugStepInto() = 0;
  virtual void DebugStepOver() = 0;
  virtual void DebugPause() = 0;
  virtual TQvDebugState GetDebugState() = 0;
  virtual void SetOnDebugPaused(const TQvDebugPausedEvent& handler) = 0;
};

using IQvScriptRuntimePtr = std::shared_ptr<IQvScriptRuntime>;
using IQvScriptDebuggerPtr = std::shared_ptr<IQvScriptDebugger>;
