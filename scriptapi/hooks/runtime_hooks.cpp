/*
 * Defines the process-wide hooks through which script-facing code calls the host of a run, and the
 * text of the last notification error. The hooks start empty, and a call on an empty one does
 * nothing or yields the caller's fallback. An installer pointer goes in with each callable and
 * must be given again to clear it, while QvResetBridgeHooks empties the bridge group whoever
 * installed it.
 */
#include "scriptapi/hooks/runtime_hooks.h"

TQvHook<TQvCloudQueryResult(int, const QString&, const QString&)> GCloudQueryHook;
TQvHook<TQvCloudQueryResult(int, const QString&)> GCloudPostHook;
TQvHook<TQvCloudQueryResult(const QString&)> GCloudSqlSelectHook;
TQvHook<TQvCloudQueryResult(const QString&)> GProjectUserDataHook;
TQvHook<TQvCloudQueryResult(const QString&, const QString&)> GGetNotificationsHook;
TQvHook<bool(TOpenFormParams*)> GOpenLegacyFormHook;
TQvHook<void(const QString&)> GSaveProjectAsHook;
TQvHook<void()> GReloadFormDataHook;
TQvHook<bool(const QString&, const QString&, const QString&)> GSendMailNoReplayHook;

TQvHook<void(TObject*)> GComponentCreatedHook;
TQvHook<void(TObject*)> GScriptFormClosedHook;
TQvHook<void(TObject*)> GComponentFreedHook;
TQvHook<void(const QString&)> GScriptLogHook;
TQvHook<void()> GConsoleRevealHook;
TQvHook<bool(const QString&, const QString&, const QString&)> GSendNotificationHook;
TQvHook<bool(const QString&, const QString&, const QString&)> GSendNotifyAllUsersHook;
TQvHook<QString()> GLastNotificationErrorHook;
TQvHook<void(const QString&)> GRunUnitHook;
TQvHook<void(TComponent*, const QString&)> GRegisterFormObjectsHook;
TQvHook<void(int)> GSleepHook;
TQvHook<void(const QString&)> GRunAutoTestHook;
TQvHook<void(const QString&, int)> GRunStressTestHook;
TQvHook<void()> GScriptFormShownHook;
TQvHook<void()> GAllScriptFormsClosedHook;
TQvHook<void(const QString&, const QString&, const QString&)> GAskAndCallHook;
TQvHook<void(const QString&)> GCallRoutineHook;
TQvHook<void(const QString&)> GSetGlobalResultHook;
TQvHook<void(TComponent*)> GShowUserProfileHook;
TQvHook<TQvRemoteParamResult(const QString&, const QString&)> GFetchProjectParamHook;

QString GNotificationErrorText;
// A const array at namespace scope is local to its file by default; the extern declaration in the
// header, seen first, is what lets other files link to it.
const char16_t kNotificationNotConnectedText[] =
    u"Bildirim alt sistemi şu an bağlı değil (proje henüz tam açılmamış ya da kapanıyor olabilir).";

// Reset ignores the installer, so hooks of a run still in progress go too. The nine cloud and
// project hooks at the top stay installed. A new bridge hook needs its own line here.
void QvResetBridgeHooks() {
  GComponentCreatedHook.Reset();
  GScriptFormClosedHook.Reset();
  GComponentFreedHook.Reset();
  GScriptLogHook.Reset();
  GConsoleRevealHook.Reset();
  GSendNotificationHook.Reset();
  GSendNotifyAllUsersHook.Reset();
  GLastNotificationErrorHook.Reset();
  GRunUnitHook.Reset();
  GRegisterFormObjectsHook.Reset();
  GSleepHook.Reset();
  GRunAutoTestHook.Reset();
  GRunStressTestHook.Reset();
  GScriptFormShownHook.Reset();
  GAllScriptFormsClosedHook.Reset();
  GAskAndCallHook.Reset();
  GCallRoutineHook.Reset();
  GSetGlobalResultHook.Reset();
  GShowUserProfileHook.Reset();
  GFetchProjectParamHook.Reset();
  GNotificationErrorText.clear();
}
