#pragma once
// The hooks through which library code that scripts call reaches what only the host of a run
// owns: the session's object registry, the runtime's log, unit runner and routine caller,
// the cloud and notification services and the end-of-run logic. All start empty.
//
// Installers: the project session's start (component created/freed, form closed, auto and
// stress test), the runtime's prepare (log, run unit, form objects, sleep, ask-and-call, call
// routine), the global object's registration, the project runner and the runner's cloud
// bridge.

#include "scriptapi/hooks/hook.h"

#include <QString>

class TObject;
class TComponent;
class TOpenFormParams;

struct TQvCloudQueryResult {
  bool Success = false;
  QString Json;
  QString ErrorMessage;
  QString ResultGuid;
};

struct TQvRemoteParamResult {
  bool Found = false;
  QString ValueStr;
  QString ValueText;
  qint32 ValueInteger = 0;
  QString ValueDate;
  // Why the parameter could not be fetched (the service's text or the time-out); empty when it
  // was fetched, found or not.
  QString ErrorMessage;
};

// ---- cloud and project hooks (beside the global object) ----
extern TQvHook<TQvCloudQueryResult(int dataSource, const QString& filterGuid, const QString& filterText)> GCloudQueryHook;
extern TQvHook<TQvCloudQueryResult(int dataSource, const QString& json)> GCloudPostHook;
extern TQvHook<TQvCloudQueryResult(const QString& query)> GCloudSqlSelectHook;
extern TQvHook<TQvCloudQueryResult(const QString& dataId)> GProjectUserDataHook;
extern TQvHook<TQvCloudQueryResult(const QString& filterGuid, const QString& filter)> GGetNotificationsHook;
extern TQvHook<bool(TOpenFormParams* params)> GOpenLegacyFormHook;
extern TQvHook<void(const QString& fileName)> GSaveProjectAsHook;
extern TQvHook<void()> GReloadFormDataHook;
extern TQvHook<bool(const QString& title, const QString& body, const QString& recipients)> GSendMailNoReplayHook;

// ---- bridge hooks ----
extern TQvHook<void(TObject* object)> GComponentCreatedHook;
extern TQvHook<void(TObject* form)> GScriptFormClosedHook;
extern TQvHook<void(TObject* object)> GComponentFreedHook;
extern TQvHook<void(const QString& message)> GScriptLogHook;
extern TQvHook<void()> GConsoleRevealHook;
extern TQvHook<bool(const QString& title, const QString& body, const QString& userGuid)> GSendNotificationHook;
extern TQvHook<bool(const QString& title, const QString& body, const QString& usersLeftOut)> GSendNotifyAllUsersHook;
extern TQvHook<QString()> GLastNotificationErrorHook;
extern TQvHook<void(const QString& unitName)> GRunUnitHook;
extern TQvHook<void(TComponent* form, const QString& name)> GRegisterFormObjectsHook;
extern TQvHook<void(int milliseconds)> GSleepHook;
extern TQvHook<void(const QString& unitNames)> GRunAutoTestHook;
extern TQvHook<void(const QString& unitNames, int repeatCount)> GRunStressTestHook;
extern TQvHook<void()> GScriptFormShownHook;
extern TQvHook<void()> GAllScriptFormsClosedHook;
extern TQvHook<void(const QString& question, const QString& yesRoutine, const QString& noRoutine)> GAskAndCallHook;
extern TQvHook<void(const QString& routine)> GCallRoutineHook;
extern TQvHook<void(const QString& value)> GSetGlobalResultHook;
extern TQvHook<void(TComponent* form)> GShowUserProfileHook;
extern TQvHook<TQvRemoteParamResult(const QString& moduleName, const QString& paramName)> GFetchProjectParamHook;

// The bridge's own last notification error; set when a send finds its hook missing.
extern QString GNotificationErrorText;
extern const char16_t kNotificationNotConnectedText[];

// Clears every bridge hook and the text (program end, tests).
void QvResetBridgeHooks();
