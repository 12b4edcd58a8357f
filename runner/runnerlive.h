#pragma once
// The runner's cloud bridge: scripts call cloud functions (lists, saves and SQL on the project's
// cloud data, project user data, parameters, notifications) as ordinary functions that return a
// result, while the runtime's services answer asynchronously. The bridge installs the runtime's
// cloud and notification hooks with handlers that start the request and then wait on the main
// thread, running its queue in 50 ms slices, until the answer arrives or the call's limit passes.
// It carries the run's firm, project and user into every request. One request at a time: a call
// made while another waits returns the in-progress result at once. No handler raises.

#include "ide/model/runlink/runsnapshot.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QString>

class TIDERunnerLive {
public:
  TIDERunnerLive() = default;
  ~TIDERunnerLive();
  TIDERunnerLive(const TIDERunnerLive&) = delete;
  TIDERunnerLive& operator=(const TIDERunnerLive&) = delete;

  void Attach(const QString& AFirmGuid, const QString& AProjectGuid, const TIDERunnerLiveInfo& ALive);
  void Detach();
  bool Attached() const { return FAttached; }

  QString UserGuid() const { return FUserGuid; }
  QString UserDisplayName() const { return FUserDisplayName; }
  qint32 UserProfile() const { return FUserProfile; }

  TQvCloudQueryResult HandleCloudQuery(int ADataSource, const QString& AFilterGuid, const QString& AFilterText);
  TQvCloudQueryResult HandleCloudPost(int ADataSource, const QString& AJson);
  TQvCloudQueryResult HandleCloudSqlSelect(const QString& AQuery);
  TQvCloudQueryResult HandleProjectUserData(const QString& ADataId);
  TQvCloudQueryResult HandleGetNotifications(const QString& AFilterGuid, const QString& AFilter);
  TQvRemoteParamResult HandleFetchProjectParam(const QString& AModuleName, const QString& AParamName);
  bool HandleSendNotification(const QString& ATitle, const QString& ABody, const QString& AUserGuid);
  bool HandleSendNotifyAllUsers(const QString& ATitle, const QString& ABody, const QString& AUsersLeftOut);
  QString LastNotificationError() const { return FLastNotificationError; }

private:
  bool BeginCloudWait();
  void EndCloudWait();
  bool Send(const QString& AEndpoint, class JsonObject* ABody);

  QString FFirmGuid;
  QString FProjectGuid;
  QString FUserGuid;
  QString FUserDisplayName;
  qint32 FUserProfile = 0;
  QString FLastNotificationError;
  bool FAttached = false;
  int FCloudWaitDepth = 0;
};
