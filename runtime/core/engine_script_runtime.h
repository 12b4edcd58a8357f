#pragma once
// The engine-backed runtime of one project session, and its debugger.
//
// It owns one TQvScripter and turns the session's calls into engine work: registering the
// script API, loading units with the rewrites the engine needs, compiling in two passes,
// running units and routines, and reporting everything as log lines. Every line number it
// reports or takes (validator, compile and run-time positions, breakpoints, pauses, frames)
// is a line of the unit's stored text; the lines it inserts report as line 1.

#include "runtime/core/line_map.h"
#include "runtime/core/qv_scripter.h"
#include "runtime/core/script_runtime.h"

#include "platform/component/weakref.h"

#include <QHash>
#include <memory>

class TComponent;
class TwsScript;

class TQvEngineScriptRuntime : public IQvScriptRuntime, public IQvScriptDebugger {
public:
  TQvEngineScriptRuntime();
  ~TQvEngineScriptRuntime() override;
  TQvEngineScriptRuntime(const TQvEngineScriptRuntime&) = delete;
  TQvEngineScriptRuntime& operator=(const TQvEngineScriptRuntime&) = delete;

  // ---- IQvScriptRuntime ----
  void Prepare() override;
  void AddUnit(const QString& unitName, const QString& sourceCode, const QString& designResource,
               const TQvLineMap& inserted = TQvLineMap()) override;
  void Compile() override;
  void RunUnit(const QString& unitName) override;
  void RunProc(const QString& procPath) override;
  void Stop() override;
  bool IsRunning() const override;
  void SetLogHandler(const TQvRuntimeLogEvent& handler) override { FOnLog = handler; }
  void ExportApiJSON(const QString& fileName) override;

  // ---- IQvScriptDebugger ----
  void SetDebugEnabled(bool enabled) override;
  void SetBreakpoints(const QVector<TQvBreakpoint>& items) override;
  void SetWatchExpressions(const QStringList& exprs) override { FWatchExprs = exprs; }
  void EvaluateWatch(const QString& expression, QString& value, QString& error) override;
  void DebugContinue() override;
  void DebugStepInto() override;
  void DebugStepOver() override;
  void DebugPause() override;
  TQvDebugState GetDebugState() override;
  void SetOnDebugPaused(const TQvDebugPausedEvent& handler) override { FOnDebugPaused = handler; }

  // ---- services of the hooks ----
  void ScriptLog(const QString& text);
  void SleepFor(int milliseconds);
  void AskAndCall(const QString& question, const QString& yesRoutine, const QString& noRoutine);
  void CallScriptRoutine(const QString& path);

  TQvScripter* Scripter() const { return FScripter.get(); }
  // The form a form unit's name stands for, when a read of the name made it and it is alive.
  TComponent* FormUnitInstanceOf(const QString& unitName) const;
  bool ExceptionPaused() const { return FExceptionPaused; }
  // The unit's line map (empty for an unknown unit).
  TQvLineMap LineMapOf(const QString& unitName) const;
  // The unit's text as stored: the engine text without the lines the runtime inserted.
  QString StoredTextOf(TwsScript* script) const;

  // Pure helpers of the debugger.
  static QString CompactErrorText(const QString& message);
  static void ParseErrorLocation(const QString& message, QString& unit, int& line);
  static QString FormatWatchValue(const Variant& value);

private:
  void EmitLog(const QString& text);
  void InstallHooks();
  void ClearHooks();
  void RegisterFormObjects(TComponent* form, const QString& name);
  // Makes a form unit's name stand for its form in every unit ("Form1.Show" in Main).
  void DefineFormUnitName(const QString& unitName);
  static void GetFormUnitObject(void* data, TwsVirtualMachine* machine);
  TwsScript* FindScript(const QString& unitName) const;
  void CompileScript(TwsScript* script);
  // Reports a position of the engine text of `script` as a stored line.
  // The unit a message's position belongs to: the library unit it names, else `script`.
  TwsScript* ScriptOfMessage(TwsScript* script, const QString& message) const;
  // The message with each "Source position:" line mapped to a stored line of its unit.
  QString ToStoredMessage(TwsScript* script, const QString& message) const;

  // ---- debugging ----
  static void OnBreakpointStopThunk(void* data, TwsCustomScripter*);
  static void OnDebugHookThunk(void* data, TwsCustomScripter*);
  static void OnPauseChangedThunk(void* data, TwsVirtualMachine*);
  void HandleBreakpointStop();
  void HandlePauseChanged();
  void HandleDebugHook();
  void NotifyPaused(bool withLogLine);
  void PauseOnException(const QString& message);
  void ClearExceptionState();
  void AttachPauseHandlers();
  void ClearAllBreakpoints();
  // Sets the breakpoints of compiled units; those of units not compiled yet come back.
  QVector<TQvBreakpoint> ApplyBreakpoints(const QVector<TQvBreakpoint>& items);
  // Units compiled since: their waiting breakpoints are set now.
  void ApplyWaitingBreakpoints();
  void PrepareDebugInfo();
  TwsScript* CurrentDebugScript() const;
  int DebugLineOf(TwsScript* script) const;
  int NearestCodeLine(TwsScript* script, int engineLine) const;
  QString CurrentRoutineName(TwsScript* script) const;
  // The frames of the calls that led to the paused position, innermost first.
  void AppendCallerFrames(QVector<TQvDebugFrame>& stack) const;
  void EvaluateExpression(const QString& expression, QString& value, QString& error);
  void EvaluateOnMachine(TwsScript* current, TwsVirtualMachine& machine, const QString& expression, QString& value,
                         QString& error);

  bool EventRoutinesAllowed() const;

  std::unique_ptr<TQvScripter> FScripter;
  TQvRuntimeLogEvent FOnLog;
  bool FDebugEnabled = false;
  TQvDebugPausedEvent FOnDebugPaused;
  QStringList FWatchExprs;
  bool FNotifyingPause = false;
  bool FPauseLatched = false;
  bool FExceptionPaused = false;
  QString FExceptionText;
  QString FExceptionUnit;
  int FExceptionLine = 0;
  bool FInPause = false;
  bool FEvaluating = false;  // a watch is running script code
  QHash<QString, TQvLineMap> FLineMaps;  // by lower-cased unit name
  struct TFormUnitName {
    TQvEngineScriptRuntime* Runtime = nullptr;
    QString UnitName;
    TWeakRef<TComponent> Instance;  // the form the name stands for, once made
    bool Creating = false;
  };
  // The form a form unit's name stands for, made on first use by the unit's form class
  // constructor on `machine` (null for a unit that is no compiled form unit).
  TComponent* FormUnitInstance(TFormUnitName& entry, TwsVirtualMachine* machine);
  // Frees the forms the unit names made that nothing freed yet.
  void FreeFormUnitInstances();
  // Getter data of the form unit names, by lower-cased unit name; lives as long as the scripter.
  QHash<QString, std::shared_ptr<TFormUnitName>> FFormUnitNames;
  QVector<TQvBreakpoint> FPendingBreakpoints;  // in units not compiled yet
  TComponent* FSelf = nullptr;
  std::shared_ptr<const std::atomic<bool>> FSelfAlive;
};
