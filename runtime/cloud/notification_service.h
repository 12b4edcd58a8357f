// TNotificationService: the cloud's "Notification/" paths for a running project (sends, device
// token, the list), with the project runner's current firm and project; and the device file
// "quorvel.device" that gives this installation a stable id. Error texts are Turkish and end with
// " | firmGuid=<firm> | projectGuid=<project>".
#pragma once

#include "platform/component/component.h"
#include "platform/json/json.h"

#include <QString>

#include <functional>

using TNotificationSuccess = std::function<void()>;
using TNotificationError = std::function<void(const QString& message)>;
using TNotificationJsonSuccess = std::function<void(const QString& json)>;

// Returns the device's push-service token; unset on this platform.
using TPushTokenProvider = QString (*)();
extern TPushTokenProvider GPushTokenProvider;

class TNotificationService {
public:
  TNotificationService() = delete;

  static void SendToProject(const QString& title, const QString& body, TNotificationSuccess onSuccess,
                            TNotificationError onError);
  static void SendToProjectExcept(const QString& excludedUserGuids, const QString& title, const QString& body,
                                  TNotificationSuccess onSuccess, TNotificationError onError);
  static void SendToUser(const QString& toUserGuid, const QString& title, const QString& body,
                         TNotificationSuccess onSuccess, TNotificationError onError);
  // SendToProjectExcept when the trimmed exclusion is not empty, else SendToProject.
  static void SendToAllWithoutUsers(const QString& withoutUsers, const QString& title, const QString& body,
                                    TNotificationSuccess onSuccess, TNotificationError onError);
  // Nothing at all (no request, no callback) for an empty token.
  static void RegisterDeviceToken(const QString& deviceToken, TNotificationSuccess onSuccess, TNotificationError onError);
  static void UnregisterDeviceToken(const QString& deviceToken, TNotificationSuccess onSuccess, TNotificationError onError);
  static void GetNotifications(const QString& filterGuid, const QString& filter, TNotificationJsonSuccess onSuccess,
                               TNotificationError onError);

  static QString DeviceFilePath();
  // "{XXXXXXXX-...}" from the device file, created on first use; raises the file error when the
  // file cannot be written.
  static QString GetOrCreateDeviceId();
  static void CheckNotificationResult(const JsonValue* reply, const TNotificationSuccess& onSuccess,
                                      const TNotificationError& onError);
  static QString NotificationHttpErrorText(const QString& message, int status);
  // " | firmGuid=<firm> | projectGuid=<project>" of the runner's identity now.
  static QString IdentitySuffix();
};

// The script object "Notification".
class TQvScriptNotification : public TPersistent {
  QV_OBJECT(TQvScriptNotification)
  // {"fcmToken", "deviceId", "platform": "windows"} as JSON text.
  QString GetDeviceInfo() const;
  void RegisterToken() const;
};
