#pragma once
// The IDE's one entry to compiling, running and debugging the open project. It compiles inside the
// IDE with a runtime session manager of its own (compile errors and the script API description
// need no runner); it runs and debugs by writing a run snapshot, serving the debug channel and
// starting QuorvelRunner through the runner host. The runner's lines become classified log lines,
// its debug events events of the service. Main thread only; callbacks run on the main thread.

#include "ide/model/runhost/runnerhost.h"
#include "ide/model/types.h"
#include "runtime/core/project_catalog.h"
#include "runtime/core/script_runtime.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class TIDEDebugIpc;
class TIDEDocument;
class TIDEProject;
class TQvSessionManager;

using TIDEDebugPausedNotify = std::function<void(const TQvDebugState& AState)>;
using TIDEDebugEvaluatedNotify =
    std::function<void(const QString& AExpression, const QString& AValue, const QString& AError)>;

// The kind of a runtime line: error words first, then warnings, then successes (locale-free upper
// case, so "exception" matches under any locale; Turkish letters compare as written).
TIDEMessageKind ClassifyLogMessage(const QString& AText);

class TIDEScripterService {
public:
  TIDEScripterService();
  ~TIDEScripterService();
  TIDEScripterService(const TIDEScripterService&) = delete;
  TIDEScripterService& operator=(const TIDEScripterService&) = delete;

  bool Compile(const TIDEProject* AProject);
  // Exceptions pass to the caller.
  bool ExportScriptApi(const QString& AFileName);
  bool Execute(const TIDEProject* AProject, bool ADebug);
  void Halt();

  bool IsRunning() const;
  bool IsPaused() const { return FDebugPaused && IsRunning(); }
  bool IsDebugging() const { return FDebugging && IsRunning(); }
  TQvDebugState LastDebugState() const { return FLastDebugState; }
  qint64 RunnerProcessHandle() const;

  void DebugContinue();
  void DebugStepInto();
  void DebugStepOver();
  void SyncBreakpoints(const TIDEProject* AProject);
  void SyncWatches(const QStringList& AExprs);
  void EvaluateWatch(const QString& AExpr);

  // Where an editor shows a runtime location: the document of that runtime unit name ("Main" is the
  // project script) and the editor line of a stored line; false when no document has that name.
  static bool EditorLocation(const TIDEProject* AProject, const QString& AUnit, int AStoredLine,
                             const TIDEDocument** ADocument, int* AEditorLine);

  // The pieces of a run, public for the workbench and tests.
  static QString RunnerExePath();
  static QString RunSnapshotDir();
  QString RunnerWorkDir() const;
  static QString RuntimeUnitName(const TIDEDocument* ADocument);
  TQvProject BuildRuntimeProject(const TIDEProject* AProject) const;
  static QVector<TQvBreakpoint> RuntimeBreakpoints(const TIDEProject* AProject);
  QString PrepareRunSnapshot(const TIDEProject* AProject);

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool AValue) { FEnabled = AValue; }
  QString LastError() const { return FLastError; }
  QString FirmGuid() const { return FFirmGuid; }
  void SetFirmGuid(const QString& AValue) { FFirmGuid = AValue; }
  QString ProjectGuid() const { return FProjectGuid; }
  void SetProjectGuid(const QString& AValue) { FProjectGuid = AValue; }
  QString ProjectName() const { return FProjectName; }
  void SetProjectName(const QString& AValue) { FProjectName = AValue; }

  TIDELogNotify OnLog;
  TIDENotify OnRunnerExit;
  TIDEDebugPausedNotify OnDebugPaused;
  TIDENotify OnDebugRunning;
  TIDEDebugEvaluatedNotify OnDebugEvaluated;

private:
  void Log(TIDEMessageKind AKind, const QString& AText) const;
  void LogClassified(const QString& AText) const;
  void HandleRunnerExit();
  void HandleDebugLine(const QString& ALine);
  void SendWhenConnected(const QString& AJson);
  // Halt in two steps: the runner and the debug channel (true when a runner ran), then the
  // in-process compile session and the stop line.
  bool StopRunner();
  void CloseCompileSession(bool AWasRunning);

  std::unique_ptr<TQvSessionManager> FManager;
  std::unique_ptr<TIDERunnerHost> FRunner;
  std::unique_ptr<TIDEDebugIpc> FDebugIpc;
  bool FEnabled = true;
  QString FLastError;
  QString FFirmGuid, FProjectGuid, FProjectName;
  bool FDebugPaused = false;
  bool FDebugging = false;
  TQvDebugState FLastDebugState;
  QStringList FWatchExprs;
  // The runtime session may log once more while it is freed from the queue, after the service: its
  // log handler holds this weakly.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
