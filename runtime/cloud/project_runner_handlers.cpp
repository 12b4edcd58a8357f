// The project runner's blocking cloud hook handlers.
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/cloud_data_service.h"
#include "runtime/cloud/cloud_texts.h"
#include "runtime/cloud/cloud_wait.h"
#include "runtime/cloud/notification_service.h"
#include "runtime/cloud/project_runner.h"
#include "runtime/cloud/project_script_service.h"

#include "platform/os/mainqueue.h"

namespace {

using TQueryState = TQvCloudQueryState;

// Returns whatever the shared result holds when the wait ends, whether or not a reply came. The
// starting value given to NewCloudQueryState therefore matters: it is what the script receives
// once the deadline of ms milliseconds passes.
TQvCloudQueryResult Wait(const TQueryState& state, int ms) {
  QvCloudWait([state] { return state->Done; }, ms);
  return state->Result;
}

}  // namespace

void TProjectRunner::Log(const QString& line) const {
  if (OnLog)
    OnLog(line);
}

TQvCloudQueryResult TProjectRunner::HandleCloudQuery(int dataSource, const QString& filterGuid, const QString& filterText) {
  // The guard lives until the handler returns, so it is still held during Wait below. A call that
  // cannot acquire it is turned away at once with the busy result and sends no request. The other
  // handlers here open in the same way.
  TQvCloudWaitGuard guard;
  if (!guard.Acquired())
    return CloudBusyResult();
  // The callbacks keep their own copies of state, so a reply that arrives after the deadline
  // writes to the shared result and not to a stack frame that has gone. "[]" is the text of an
  // empty JSON list.
  auto state = NewCloudQueryState(TQvCloudCall::Query, QStringLiteral("[]"));
  TCloudDataService::FetchList(dataSource, CurrentFirmGuid(), CurrentProjectGuid(), filterGuid, filterText, CloudQueryOk(state),
                               CloudQueryError(state, TQvCloudCall::Query));
  return Wait(state, kCloudQueryWaitMs);
}

TQvCloudQueryResult TProjectRunner::HandleCloudPost(int dataSource, const QString& json) {
  TQvCloudWaitGuard guard;
  if (!guard.Acquired())
    return CloudBusyResult();
  // Starts from an empty text instead of "[]", since the reply to a save is a message and not a
  // list of rows.
  auto state = NewCloudQueryState(TQvCloudCall::Post, QString());
  TCloudDataService::SaveData(
      dataSource, CurrentFirmGuid(), CurrentProjectGuid(), json,
      [state](const QString& message, const QString& guid) {
        state->Result.Success = true;
        // The service's message travels in the Json field; the guid has its own field, ResultGuid.
        state->Result.Json = message;
        state->Result.ResultGuid = guid;
        state->Result.ErrorMessage.clear();
        state->Done = true;
      },
      CloudQueryError(state, TQvCloudCall::Post));
  return Wait(state, kCloudQueryWaitMs);
}

TQvCloudQueryResult TProjectRunner::HandleCloudSqlSelect(const QString& queryText) {
  TQvCloudWaitGuard guard;
  if (!guard.Acquired())
    return CloudBusyResult();
  auto state = NewCloudQueryState(TQvCloudCall::Sql, QStringLiteral("[]"));
  TCloudDataService::ExecuteQuery(CurrentFirmGuid(), CurrentProjectGuid(), queryText, CloudQueryOk(state),
                                  CloudQueryError(state, TQvCloudCall::Sql));
  return Wait(state, kCloudQueryWaitMs);
}

// A blank dataId stands for the user of this run: both "" and "  " trim to nothing and are
// replaced by GRunUserGuid. Any other id is sent without its outer spaces.
TQvCloudQueryResult TProjectRunner::HandleProjectUserData(const QString& dataId) {
  TQvCloudWaitGuard guard;
  if (!guard.Acquired())
    return CloudBusyResult();
  QString id = dataId.trimmed();
  if (id.isEmpty())
    id = GRunUserGuid;
  auto state = NewCloudQueryState(TQvCloudCall::UserData, QStringLiteral("[]"));
  TProjectScriptService::FetchProjectUserData(CurrentFirmGuid(), CurrentProjectGuid(), id, CloudQueryOk(state),
                                              CloudQueryError(state, TQvCloudCall::UserData));
  return Wait(state, kCloudQueryWaitMs);
}

TQvCloudQueryResult TProjectRunner::HandleGetNotifications(const QString& filterGuid, const QString& filter) {
  TQvCloudWaitGuard guard;
  if (!guard.Acquired())
    return CloudBusyResult();
  auto state = NewCloudQueryState(TQvCloudCall::Notifications, QStringLiteral("[]"));
  // Firm and project are not passed here, unlike in the query handlers. The wait below also uses
  // the send deadline, not the query one.
  TNotificationService::GetNotifications(filterGuid, filter, CloudQueryOk(state), CloudQueryError(state, TQvCloudCall::Notifications));
  return Wait(state, kCloudSendWaitMs);
}

// The script has to tell three outcomes apart. Found true carries the values; Found false with an
// empty ErrorMessage means the module was read and holds no such parameter; Found false with a
// text means that the lookup itself failed.
TQvRemoteParamResult TProjectRunner::HandleFetchProjectParam(const QString& moduleName, const QString& paramName) {
  TQvCloudWaitGuard guard;
  if (!guard.Acquired())
    return TQvRemoteParamResult{};
  TQvRemoteParamResult initial;
  // The timeout text is put in beforehand because the result is returned as it stands when the
  // wait runs out. Either callback replaces or clears it.
  initial.ErrorMessage = CloudTimedOutText(TQvCloudCall::Param);
  auto state = MakeCloudWaitState(initial);
  TProjectScriptService::FetchParam(
      CurrentFirmGuid(), CurrentProjectGuid(), moduleName, paramName,
      [state](const TQvProjectParam& p) {
        // This callback also runs for a missing parameter, with p.Found false, because FetchParam
        // reports that as a success.
        state->Result.Found = p.Found;
        state->Result.ValueStr = p.ValueStr;
        state->Result.ValueText = p.ValueText;
        state->Result.ValueInteger = p.ValueInteger;
        state->Result.ValueDate = p.ValueDate;
        // Without this, a parameter that was read in time would still carry the timeout text.
        state->Result.ErrorMessage.clear();
        state->Done = true;
      },
      [state](const QString& message) {
        // A failure is no "not found": the service's text goes with it.
        state->Result.Found = false;
        state->Result.ErrorMessage = message;
        state->Done = true;
      });
  QvCloudWait([state] { return state->Done; }, kCloudSendWaitMs);
  return state->Result;
}

namespace {

// The shared body of the three Boolean handlers.
template <typename TStart>
bool SendBlocking(TProjectRunner& runner, QString& lastError, const QString& errorPrefix, const QString& timeoutPrefix,
                  TStart start) {
  // A refused call sets the busy text and returns before lastError is cleared or anything is
  // started. It neither reveals the console nor writes to the log.
  TQvCloudWaitGuard guard;
  if (!guard.Acquired()) {
    lastError = CloudBusyText();
    return false;
  }
  // Leaves the last error empty after a send that succeeds, so a script does not read the text of
  // an earlier failure.
  lastError.clear();
  // The result starts as false, so the error callbacks need only store their text and set Done.
  auto state = MakeCloudWaitState(false);
  // The callback writes its message here and not into lastError. A failure that arrives after the
  // deadline then cannot overwrite the error text of a later send.
  auto error = std::make_shared<QString>();
  start(state, error);
  // The returned flag is needed because Result is false both for a timeout and for a reported
  // failure, and the two get different texts and log prefixes.
  const bool done = QvCloudWait([state] { return state->Done; }, kCloudSendWaitMs);
  if (!done) {
    lastError = CloudTimedOutText(TQvCloudCall::Send);
    GConsoleRevealHook.Invoke();
    // TProjectRunner::Log is private, so this free function tests and calls OnLog itself. The
    // prefix goes to the log only; lastError keeps the bare text.
    if (runner.OnLog)
      runner.OnLog(timeoutPrefix + lastError);
    return false;
  }
  if (!state->Result) {
    lastError = *error;
    GConsoleRevealHook.Invoke();
    if (runner.OnLog)
      runner.OnLog(errorPrefix + *error);
  }
  return state->Result;
}

}  // namespace

bool TProjectRunner::HandleSendNotification(const QString& title, const QString& body, const QString& userGuid) {
  // CloudText takes the English and the Turkish wording in one string, parted by a bar. A failure
  // "No device" is logged in English as "[Notify] Error: No device", while LastNotificationError
  // returns just "No device".
  return SendBlocking(*this, FLastNotificationError, CloudText("[Notify] Error: |[Bildirim] Hata: "),
                      CloudText("[Notify] |[Bildirim] "), [&](auto state, auto error) {
                        // SendBlocking runs the outer lambda before it returns, so that one may
                        // capture by reference. The callbacks inside can run later and therefore
                        // copy state, error and userGuid.
                        TNotificationService::SendToUser(
                            userGuid, title, body,
                            [this, state, userGuid] {
                              state->Result = true;
                              state->Done = true;
                              Log(CloudText("[Notify] Sent: |[Bildirim] Gönderildi: ") + userGuid);
                            },
                            [state, error](const QString& m) {
                              *error = m;
                              state->Done = true;
                            });
                      });
}

bool TProjectRunner::HandleSendNotifyAllUsers(const QString& title, const QString& body, const QString& withoutUsers) {
  return SendBlocking(*this, FLastNotificationError, CloudText("[Notify] Error: |[Bildirim] Hata: "),
                      CloudText("[Notify] |[Bildirim] "), [&](auto state, auto error) {
                        TNotificationService::SendToAllWithoutUsers(
                            withoutUsers, title, body,
                            [this, state, withoutUsers] {
                              state->Result = true;
                              state->Done = true;
                              // The exclusion text is logged as it was given: "u1" ends the line
                              // with "(except: u1)", and an empty one with "(except: )".
                              Log(CloudText("[Notify] Sent to everyone (except: |[Bildirim] Herkese gönderildi (hariç: ") +
                                  withoutUsers + QStringLiteral(")"));
                            },
                            [state, error](const QString& m) {
                              *error = m;
                              state->Done = true;
                            });
                      });
}

bool TProjectRunner::HandleSendMailNoReplay(const QString& title, const QString& body, const QString& recipients) {
  // Mail shares FLastNotificationError with the two notification calls, so LastNotificationError
  // reports whichever of the three ran last. Both prefixes are the same here; only the text after
  // "[Mail] " tells a timeout from a failure.
  return SendBlocking(*this, FLastNotificationError, QStringLiteral("[Mail] "), QStringLiteral("[Mail] "),
                      [&](auto state, auto error) {
                        TCloudDataService::SendNoReplay(
                            CurrentFirmGuid(), CurrentProjectGuid(), recipients, title, body,
                            [this, state](const QString& m) {
                              state->Result = true;
                              state->Done = true;
                              Log(QStringLiteral("[Mail] ") + m);
                            },
                            [state, error](const QString& m) {
                              *error = m;
                              state->Done = true;
                            });
                      });
}

// The hooks hold a plain this pointer, so RemoveCloudHooks has to run before the runner is
// destroyed. A hook added here needs its matching Clear there.
void TProjectRunner::InstallCloudHooks() {
  const void* me = this;
  GCloudQueryHook.Install(me, [this](int s, const QString& g, const QString& f) { return HandleCloudQuery(s, g, f); });
  GCloudPostHook.Install(me, [this](int s, const QString& j) { return HandleCloudPost(s, j); });
  GCloudSqlSelectHook.Install(me, [this](const QString& q) { return HandleCloudSqlSelect(q); });
  GProjectUserDataHook.Install(me, [this](const QString& id) { return HandleProjectUserData(id); });
  GGetNotificationsHook.Install(me, [this](const QString& g, const QString& f) { return HandleGetNotifications(g, f); });
  GFetchProjectParamHook.Install(me, [this](const QString& m, const QString& p) { return HandleFetchProjectParam(m, p); });
  GSendNotificationHook.Install(me, [this](const QString& t, const QString& b, const QString& u) { return HandleSendNotification(t, b, u); });
  GSendNotifyAllUsersHook.Install(me, [this](const QString& t, const QString& b, const QString& w) { return HandleSendNotifyAllUsers(t, b, w); });
  GSendMailNoReplayHook.Install(me, [this](const QString& t, const QString& b, const QString& r) { return HandleSendMailNoReplay(t, b, r); });
  // Only reads the stored text, so it takes no wait guard and can answer while another call is
  // waiting.
  GLastNotificationErrorHook.Install(me, [this] { return LastNotificationError(); });
}

void TProjectRunner::RemoveCloudHooks() {
  // Must be the same pointer that InstallCloudHooks passed, as it names the installer whose hooks
  // are to be cleared.
  const void* me = this;
  GCloudQueryHook.Clear(me);
  GCloudPostHook.Clear(me);
  GCloudSqlSelectHook.Clear(me);
  GProjectUserDataHook.Clear(me);
  GGetNotificationsHook.Clear(me);
  GFetchProjectParamHook.Clear(me);
  GSendNotificationHook.Clear(me);
  GSendNotifyAllUsersHook.Clear(me);
  GSendMailNoReplayHook.Clear(me);
  GLastNotificationErrorHook.Clear(me);
}
