#pragma once
// The single entry point through which a host opens a project: it refuses a second open while
// a script runs, closes the previous session, builds a fresh runtime and session, orders the
// units, completes their `uses` clauses, validates them against the registered script API,
// loads and compiles them, and runs the entry unit. It also closes sessions, hands out the
// debugger and offers a few project-level services to scripts.

#include "runtime/core/project_catalog.h"
#include "runtime/core/project_session.h"
#include "runtime/core/script_runtime.h"

#include <memory>

class TQvSessionManager {
public:
  TQvSessionManager() = default;
  ~TQvSessionManager();
  TQvSessionManager(const TQvSessionManager&) = delete;
  TQvSessionManager& operator=(const TQvSessionManager&) = delete;

  void LoadAndCompile(const TQvProject& project, const TQvRuntimeLogEvent& logHandler, const QString& userGuid,
                      const QString& userDisplayName, int userProfile);
  void OpenProject(const TQvProject& project, const TQvRuntimeLogEvent& logHandler, const QString& userGuid,
                   const QString& userDisplayName, int userProfile);
  void RunEntry();
  IQvScriptDebuggerPtr Debugger() const;
  void ExportApiJSON(const QString& fileName);
  void CloseSession();
  bool IsBusy() const;
  int CurrentObjectCount() const;
  bool IsCleanAfterClose() const;
  void RunBusyGuardTest();
  // `formTemplate` is the ordinal of a legacy data form template (the TFormTemplate of the legacy
  // services: 0 none, 1 items, 2 products, ... 15 pollaros, in their stored order).
  int OpenLegacyForm(int formTemplate, const QString& customFormName);
  void SaveProjectAs(const QString& fileName);
  void ReloadFormData();

  TQvProjectSession* Session() const { return FSession.get(); }
  const TQvProject& Project() const { return FProject; }

private:
  // Takes the session out, empties the project and frees the session from the UI queue.
  void DropSessionLater();

  std::unique_ptr<TQvProjectSession> FSession;
  TQvProject FProject;
  bool FClosePending = false;
  // Deferred closes hold it weakly: they do nothing once the manager is gone.
  std::shared_ptr<int> FAliveToken = std::make_shared<int>(0);
};
