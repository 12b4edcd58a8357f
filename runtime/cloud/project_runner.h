// TProjectRunner: the process-wide object that runs one cloud project and holds the identity of
// the current firm and project, which the notification service, the crash reporter and the asset
// manager read through ProjectRunner().
//
// OpenProject builds the project from the cloud's unit rows and runs it through a session
// manager; the blocking cloud hook handlers turn one asynchronous service call each into a
// blocking call with a deadline (see cloud_wait.h). Everything runs on the UI thread.
#pragma once

#include "platform/typeinfo/builder.h"
#include "platform/typeinfo/object.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class TQvSessionManager;
struct TQvProject;

using TProjectRunnerLog = std::function<void(const QString& message)>;
using TProjectRunnerNotify = std::function<void()>;
using TProjectRunnerError = std::function<void(const QString& message)>;

class TProjectRunner : public TObject {
  QV_OBJECT(TProjectRunner)

public:
  TProjectRunner();
  ~TProjectRunner() override;
  TProjectRunner(const TProjectRunner&) = delete;
  TProjectRunner& operator=(const TProjectRunner&) = delete;

  // Starts opening a cloud project and returns at once; the outcome arrives on the UI thread:
  // onOpened once a script form is shown, onError with a message on failure.
  void OpenProject(const QString& firmGuid, const QString& projectGuid, const QString& projectName, int memberProfile,
                   TProjectRunnerLog onLog, TProjectRunnerNotify onOpened, TProjectRunnerError onError,
                   TProjectRunnerNotify onConsoleReveal);
  // The same without callbacks (as the type information publishes it).
  void OpenProject(const QString& firmGuid, const QString& projectGuid, const QString& projectName, int memberProfile);
  // Closes the open project; while a script runs the close is retried every 50 ms.
  void CloseProject();
  bool IsRunning() const { return FRunning; }
  // The session manager of the last built project (nullptr before the first build).
  const TQvSessionManager* SessionManager() const { return FManager.get(); }
  // The last script form has closed: OnClosing now, then (queued) the close and OnClosed.
  void HandleScriptFormClosed();

  TProjectRunnerNotify OnClosed;
  TProjectRunnerNotify OnClosing;
  TProjectRunnerNotify OnAfterClose;

  QString CurrentFirmGuid() const;
  QString CurrentProjectGuid() const;
  QString CurrentProjectName() const;
  // Sets the identity of the project being opened (the runner does this when it opens one).
  void SetIdentity(const QString& firmGuid, const QString& projectGuid, const QString& projectName = QString());
  void ClearIdentity() { SetIdentity(QString(), QString()); }

  // The cloud hook handlers (UI thread).
  TQvCloudQueryResult HandleCloudQuery(int dataSource, const QString& filterGuid, const QString& filterText);
  TQvCloudQueryResult HandleCloudPost(int dataSource, const QString& json);
  TQvCloudQueryResult HandleCloudSqlSelect(const QString& queryText);
  TQvCloudQueryResult HandleProjectUserData(const QString& dataId);
  TQvCloudQueryResult HandleGetNotifications(const QString& filterGuid, const QString& filter);
  TQvRemoteParamResult HandleFetchProjectParam(const QString& moduleName, const QString& paramName);
  bool HandleSendNotification(const QString& title, const QString& body, const QString& userGuid);
  bool HandleSendNotifyAllUsers(const QString& title, const QString& body, const QString& withoutUsers);
  bool HandleSendMailNoReplay(const QString& title, const QString& body, const QString& recipients);
  QString LastNotificationError() const { return FLastNotificationError; }

  // Installs / removes the cloud hooks above (as the runner's own installer).
  void InstallCloudHooks();
  void RemoveCloudHooks();
  // Lines of the runner's log ("[Notify] ...", "[Mail] ..."); unset: dropped.
  std::function<void(const QString&)> OnLog;

private:
  void NotifyOpened();
  void RevealConsole();
  void BuildSucceeded(const TQvProject& project, int memberProfile, const TProjectRunnerError& onError);
  void CloseAfterFormsClosed();

  std::unique_ptr<TQvSessionManager> FManager;
  bool FRunning = false;
  TProjectRunnerNotify FOnOpened;
  bool FOpenNotified = false;
  TProjectRunnerNotify FOnConsoleReveal;
  bool FCloseRetryScheduled = false;
  // The build in flight; its callbacks do nothing once it was replaced or the project closed.
  std::shared_ptr<int> FBuildAttempt;
  // Queued steps hold it weakly: they do nothing once the runner is gone.
  std::shared_ptr<int> FAliveToken = std::make_shared<int>(0);
  mutable std::mutex FLock;
  QString FFirmGuid;
  QString FProjectGuid;
  QString FProjectName;
  QString FLastNotificationError;  // UI thread
  void Log(const QString& line) const;
};

// The one runner of the process.
TProjectRunner& ProjectRunner();
