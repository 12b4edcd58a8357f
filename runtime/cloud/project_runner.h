// TProjectRunner: the process-wide object that runs one cloud project and holds the identity of
// the current firm and project, which the notification service, the crash reporter and the asset
// manager read through ProjectRunner().
//
// Built so far: the identity and the blocking cloud hook handlers (each turns one asynchronous
// service call into a blocking call with a deadline, see cloud_wait.h). Opening, running and
// closing a project come next.
#pragma once

#include "scriptapi/hooks/runtime_hooks.h"

#include <QString>

#include <functional>
#include <mutex>

class TProjectRunner {
public:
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
  mutable std::mutex FLock;
  QString FFirmGuid;
  QString FProjectGuid;
  QString FProjectName;
  QString FLastNotificationError;  // UI thread
  void Log(const QString& line) const;
};

// The one runner of the process.
TProjectRunner& ProjectRunner();
