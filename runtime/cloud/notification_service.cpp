/*
 * Builds notification requests for the runner's current project and turns the outcome into a
 * success or error callback. The Send methods start from IdentityBody and go through PostSend,
 * while the device token calls send DeviceBody. Both hand ResultCheck and HttpError to TApiClient,
 * so CheckNotificationResult judges a reply and NotificationHttpErrorText words a failed request.
 * GetNotifications judges its own reply because it also has to pass on the data. Callbacks may be
 * empty and are tested before they are called.
 */
#include "runtime/cloud/notification_service.h"

#include "platform/net/urlbuilder.h"
#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/project_runner.h"

#include <QUuid>

#include <mutex>

// Null means there is no push token: GetDeviceInfo then reports an empty one and RegisterToken
// sends nothing.
TPushTokenProvider GPushTokenProvider = nullptr;

namespace {

// Makes the read and the write in GetOrCreateDeviceId one step. Without it, two threads on first
// use could each create an id, and one would return an id that the file does not keep.
std::mutex& DeviceLock() {
  static std::mutex lock;
  return lock;
}

std::unique_ptr<JsonObject> IdentityBody() {
  auto body = std::make_unique<JsonObject>();
  body->AddString(QStringLiteral("firmGuid"), ProjectRunner().CurrentFirmGuid());
  body->AddString(QStringLiteral("projectGuid"), ProjectRunner().CurrentProjectGuid());
  return body;
}

// The callbacks are captured by value because the reply can arrive after the calling method has
// returned.
TApiSuccess ResultCheck(TNotificationSuccess onSuccess, TNotificationError onError) {
  return [onSuccess, onError](const JsonValue* reply) {
    TNotificationService::CheckNotificationResult(reply, onSuccess, onError);
  };
}

TApiError HttpError(TNotificationError onError) {
  return [onError](const QString& message, int status) {
    if (onError)
      onError(TNotificationService::NotificationHttpErrorText(message, status));
  };
}

void PostSend(const QString& path, std::unique_ptr<JsonObject> body, TNotificationSuccess onSuccess,
              TNotificationError onError) {
  TApiClient::PostJson(path, std::move(body), ResultCheck(onSuccess, onError), HttpError(onError));
}

// GetOrCreateDeviceId can throw when its file cannot be written; the exception then leaves the
// register or unregister call before a request is made.
QString DeviceBody(const QString& token) {
  JsonObject body;
  body.AddString(QStringLiteral("deviceToken"), token);
  body.AddString(QStringLiteral("deviceId"), TNotificationService::GetOrCreateDeviceId());
  body.AddString(QStringLiteral("appType"), QStringLiteral("APP"));
  return body.ToJson(JsonStyle::Escaped);
}

}  // namespace

// Reads the identity when the error text is built, not when the request was sent, so after a
// project switch it names the newer project.
QString TNotificationService::IdentitySuffix() {
  return QStringLiteral(" | firmGuid=") + ProjectRunner().CurrentFirmGuid() + QStringLiteral(" | projectGuid=") +
         ProjectRunner().CurrentProjectGuid();
}

void TNotificationService::SendToProject(const QString& title, const QString& body, TNotificationSuccess onSuccess,
                                         TNotificationError onError) {
  auto b = IdentityBody();
  b->AddString(QStringLiteral("title"), title);
  b->AddString(QStringLiteral("body"), body);
  PostSend(QStringLiteral("Notification/SendToProject"), std::move(b), std::move(onSuccess), std::move(onError));
}

void TNotificationService::SendToProjectExcept(const QString& excludedUserGuids, const QString& title, const QString& body,
                                               TNotificationSuccess onSuccess, TNotificationError onError) {
  auto b = IdentityBody();
  b->AddString(QStringLiteral("excludedUserGuids"), excludedUserGuids);
  b->AddString(QStringLiteral("title"), title);
  b->AddString(QStringLiteral("body"), body);
  PostSend(QStringLiteral("Notification/SendToProjectExcept"), std::move(b), std::move(onSuccess), std::move(onError));
}

void TNotificationService::SendToUser(const QString& toUserGuid, const QString& title, const QString& body,
                                      TNotificationSuccess onSuccess, TNotificationError onError) {
  auto b = IdentityBody();
  b->AddString(QStringLiteral("toUserGuid"), toUserGuid);
  b->AddString(QStringLiteral("title"), title);
  b->AddString(QStringLiteral("body"), body);
  PostSend(QStringLiteral("Notification/SendToUser"), std::move(b), std::move(onSuccess), std::move(onError));
}

void TNotificationService::SendToAllWithoutUsers(const QString& withoutUsers, const QString& title, const QString& body,
                                                 TNotificationSuccess onSuccess, TNotificationError onError) {
  // Trimming serves the test alone: " " goes to the whole project, while a list that is not blank
  // is passed on with its spaces.
  if (!withoutUsers.trimmed().isEmpty())
    SendToProjectExcept(withoutUsers, title, body, std::move(onSuccess), std::move(onError));
  else
    SendToProject(title, body, std::move(onSuccess), std::move(onError));
}

void TNotificationService::RegisterDeviceToken(const QString& deviceToken, TNotificationSuccess onSuccess,
                                               TNotificationError onError) {
  if (deviceToken.isEmpty())
    return;
  TApiClient::PostJsonText(QStringLiteral("Notification/RegisterDeviceToken"), DeviceBody(deviceToken),
                           ResultCheck(onSuccess, onError), HttpError(onError));
}

void TNotificationService::UnregisterDeviceToken(const QString& deviceToken, TNotificationSuccess onSuccess,
                                                 TNotificationError onError) {
  if (deviceToken.isEmpty())
    return;
  TApiClient::PostJsonQuiet(QStringLiteral("Notification/UnregisterDeviceToken"), DeviceBody(deviceToken),
                            ResultCheck(onSuccess, onError), HttpError(onError));
}

void TNotificationService::GetNotifications(const QString& filterGuid, const QString& filter,
                                            TNotificationJsonSuccess onSuccess, TNotificationError onError) {
  // Each value is encoded, so a filter such as "a&b" stays one value instead of starting a new
  // parameter at the ampersand.
  const QString path = QStringLiteral("Notification/GetNotifications?firmGuid=") +
                       Url::EncodeQueryValue(ProjectRunner().CurrentFirmGuid()) + QStringLiteral("&projectGuid=") +
                       Url::EncodeQueryValue(ProjectRunner().CurrentProjectGuid()) + QStringLiteral("&filterGuid=") +
                       Url::EncodeQueryValue(filterGuid) + QStringLiteral("&filter=") + Url::EncodeQueryValue(filter);
  TApiSuccess ok = [onSuccess, onError](const JsonValue* reply) {
    const TApiEnvelope envelope = ReadApiEnvelope(reply);
    // IsObject is tested before AsObject is used, so a reply that is not an object leaves data
    // null and ends in the error branch.
    const JsonValue* data = envelope.IsObject ? reply->AsObject()->Find(QStringLiteral("data")) : nullptr;
    if (envelope.Status && data) {
      if (onSuccess)
        onSuccess(data->ToJson(JsonStyle::Escaped));
      return;
    }
    // Also reached when the status is good but "data" is absent, a case in which the message may
    // well be blank; the fixed text keeps the error readable.
    QString text = envelope.Message;
    if (text.trimmed().isEmpty())
      text = QStringLiteral("Bildirimler alınamadı.");
    if (onError)
      onError(text + IdentitySuffix());
  };
  TApiClient::GetJson(path, std::move(ok), HttpError(onError));
}

QString TNotificationService::DeviceFilePath() {
  return Paths::Combine(Paths::DocumentsDir(), QStringLiteral("quorvel.device"));
}

// The new id exists only in memory until UpdateFile writes it; without that call the next read of
// the file would find none and create a different id. An id already in the file is returned
// unchanged.
QString TNotificationService::GetOrCreateDeviceId() {
  std::lock_guard<std::mutex> guard(DeviceLock());
  TMemIniFile ini(DeviceFilePath());
  QString id = ini.ReadString(QStringLiteral("Device"), QStringLiteral("Id"));
  if (id.isEmpty()) {
    id = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    ini.WriteString(QStringLiteral("Device"), QStringLiteral("Id"), id);
    ini.UpdateFile();
  }
  return id;
}

// A good status never reaches onError, even when onSuccess is empty. Otherwise the service's own
// message is used, with the fixed text standing in for a blank one.
void TNotificationService::CheckNotificationResult(const JsonValue* reply, const TNotificationSuccess& onSuccess,
                                                   const TNotificationError& onError) {
  const TApiEnvelope envelope = ReadApiEnvelope(reply);
  if (envelope.Status) {
    if (onSuccess)
      onSuccess();
    return;
  }
  if (!onError)
    return;
  QString text = envelope.Message;
  if (text.trimmed().isEmpty())
    text = QStringLiteral("Sunucu geçerli bir bildirim sonucu döndürmedi.");
  onError(text + IdentitySuffix());
}

// For example, " timeout " with status 504, firm F and project P gives "HTTP 504: timeout |
// firmGuid=F | projectGuid=P".
QString TNotificationService::NotificationHttpErrorText(const QString& message, int status) {
  QString text = message.trimmed();
  if (text.isEmpty())
    text = QStringLiteral("Sunucu boş hata yanıtı döndürdü.");
  return QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(": ") + text + IdentitySuffix();
}

QString TQvScriptNotification::GetDeviceInfo() const {
  JsonObject info;
  info.AddString(QStringLiteral("fcmToken"), GPushTokenProvider ? GPushTokenProvider() : QString());
  info.AddString(QStringLiteral("deviceId"), TNotificationService::GetOrCreateDeviceId());
  info.AddString(QStringLiteral("platform"), QStringLiteral("windows"));
  return info.ToJson(JsonStyle::Escaped);
}

// Passes no callbacks, so the script is not told whether the registration succeeded.
void TQvScriptNotification::RegisterToken() const {
  TNotificationService::RegisterDeviceToken(GPushTokenProvider ? GPushTokenProvider() : QString(), nullptr, nullptr);
}

QV_CLASS(TQvScriptNotification, TPersistent)
  .Method("GetDeviceInfo", &TQvScriptNotification::GetDeviceInfo)
  .Method("RegisterToken", &TQvScriptNotification::RegisterToken)
QV_END_CLASS
