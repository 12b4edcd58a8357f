/*
 * Turns asynchronous cloud answers into plain return values for scripts. Attach keeps the run's
 * trimmed ids and installs the hooks; a script call then enters a handler, which takes the
 * one-wait guard, creates a shared state, starts the request and waits until a callback marks the
 * state done. The callbacks own the state together with the waiting handler and never touch the
 * bridge, so an answer that comes after a time-out still has somewhere to land. The sends return a
 * bool and leave their text in FLastNotificationError, which scripts read through a hook of its
 * own.
 */
#include "runner/runnerlive.h"

#include "platform/json/json_value.h"
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/cloud_data_service.h"
#include "runtime/cloud/cloud_texts.h"
#include "runtime/cloud/cloud_wait.h"
#include "runtime/cloud/project_script_service.h"

#include <QUrl>

#include <memory>

namespace {

// False means the wait ended without an answer. The query handlers ignore that and return the
// state's result, which until a callback runs is still the one it was created with; Send needs the
// value to choose its text.
template <class TState>
bool WaitForDone(const TState& state, int ms)
{
  return QvCloudWait([state] { return state->Done; }, ms, kBridgeCloudWaitSliceMs);
}

QString HttpErrorText(int status, const QString& message, const QString& firm, const QString& project)
{
  const QString text = message.trimmed().isEmpty() ? CloudServerEmptyErrorText() : message.trimmed();
  // The three texts are filled in by one arg call, so a "%3" inside the server's message is left
  // as it is. Status 404 with " Not found " gives "HTTP 404: Not found | firmGuid=F |
  // projectGuid=P" for ids F and P.
  return QStringLiteral("HTTP %1: %2 | firmGuid=%3 | projectGuid=%4").arg(status).arg(text, firm, project);
}

}  // namespace

// The hook handlers capture this object, so they must be gone before its memory is.
TIDERunnerLive::~TIDERunnerLive() { Detach(); }

void TIDERunnerLive::Attach(const QString& AFirmGuid, const QString& AProjectGuid, const TIDERunnerLiveInfo& ALive)
{
  // Attaching twice is allowed: the earlier hooks are cleared first, then the new identity
  // replaces the old one.
  Detach();
  FFirmGuid = AFirmGuid.trimmed();
  FProjectGuid = AProjectGuid.trimmed();
  FUserGuid = ALive.UserGuid.trimmed();
  FUserDisplayName = ALive.UserDisplayName.trimmed();
  FUserProfile = ALive.UserProfile;
  FLastNotificationError.clear();
  FCloudWaitDepth = 0;
  // The address serves as the owner key of each hook. Detach has to pass the same one to Clear.
  const void* me = this;
  GCloudQueryHook.Install(me, [this](int s, const QString& g, const QString& f) { return HandleCloudQuery(s, g, f); });
  GCloudPostHook.Install(me, [this](int s, const QString& j) { return HandleCloudPost(s, j); });
  GCloudSqlSelectHook.Install(me, [this](const QString& q) { return HandleCloudSqlSelect(q); });
  GProjectUserDataHook.Install(me, [this](const QString& id) { return HandleProjectUserData(id); });
  GGetNotificationsHook.Install(me, [this](const QString& g, const QString& f) { return HandleGetNotifications(g, f); });
  GFetchProjectParamHook.Install(me, [this](const QString& m, const QString& p) { return HandleFetchProjectParam(m, p); });
  GSendNotificationHook.Install(
      me, [this](const QString& t, const QString& b, const QString& u) { return HandleSendNotification(t, b, u); });
  GSendNotifyAllUsersHook.Install(
      me, [this](const QString& t, const QString& b, const QString& w) { return HandleSendNotifyAllUsers(t, b, w); });
  GLastNotificationErrorHook.Install(me, [this] { return LastNotificationError(); });
  FAttached = true;
}

// May be called repeatedly, and is: by a failed boot, by the stop and by the destructor. After the
// first call the flag turns the others into no-ops.
void TIDERunnerLive::Detach()
{
  if (!FAttached)
    return;
  FAttached = false;
  // A stop can be run by the queue of a handler that is still waiting. The depth is reset here,
  // and that handler's own release later finds zero.
  FCloudWaitDepth = 0;
  const void* me = this;
  GCloudQueryHook.Clear(me);
  GCloudPostHook.Clear(me);
  GCloudSqlSelectHook.Clear(me);
  GProjectUserDataHook.Clear(me);
  GGetNotificationsHook.Clear(me);
  GFetchProjectParamHook.Clear(me);
  GSendNotificationHook.Clear(me);
  GSendNotifyAllUsersHook.Clear(me);
  GLastNotificationErrorHook.Clear(me);
}

// Needed because a wait runs the main queue, where another script event may call the cloud again.
// A refused caller has taken nothing and must not call EndCloudWait, so the handlers create their
// release object after this check.
bool TIDERunnerLive::BeginCloudWait()
{
  if (FCloudWaitDepth != 0)
    return false;
  FCloudWaitDepth = 1;
  return true;
}

void TIDERunnerLive::EndCloudWait()
{
  // The check keeps the depth from going to -1 when Detach has reset it during a wait; at -1,
  // BeginCloudWait would refuse each later call.
  if (FCloudWaitDepth > 0)
    --FCloudWaitDepth;
}

namespace {
// Gives the guard back however the handler returns.
struct TWaitRelease {
  // Must hold a function: the destructor calls it without a check, and an empty std::function
  // would throw there and end the program.
  std::function<void()> Release;
  ~TWaitRelease() { Release(); }
};
}  // namespace

// The pattern the other query handlers follow: guard, release object, state, request, wait. The
// state starts with "[]", so a failed or timed-out list query still returns valid JSON.
TQvCloudQueryResult TIDERunnerLive::HandleCloudQuery(int ADataSource, const QString& AFilterGuid,
                                                     const QString& AFilterText)
{
  if (!BeginCloudWait())
    return CloudBusyResult();
  TWaitRelease release{[this] { EndCloudWait(); }};
  auto state = NewCloudQueryState(TQvCloudCall::Query, QStringLiteral("[]"));
  TCloudDataService::FetchList(ADataSource, FFirmGuid, FProjectGuid, AFilterGuid, AFilterText, CloudQueryOk(state),
                               CloudQueryError(state, TQvCloudCall::Query));
  WaitForDone(state, kCloudQueryWaitMs);
  return state->Result;
}

TQvCloudQueryResult TIDERunnerLive::HandleCloudPost(int ADataSource, const QString& AJson)
{
  if (!BeginCloudWait())
    return CloudBusyResult();
  TWaitRelease release{[this] { EndCloudWait(); }};
  auto state = NewCloudQueryState(TQvCloudCall::Post, QString());
  TCloudDataService::SaveData(
      ADataSource, FFirmGuid, FProjectGuid, AJson,
      [state](const QString& message, const QString& guid) {
        state->Result.Success = true;
        // For a save, Json carries the service's message and not a list, which is why this state
        // starts with an empty string instead of "[]".
        state->Result.Json = message;
        state->Result.ResultGuid = guid;
        state->Result.ErrorMessage.clear();
        // Set last, since the wait ends once it sees Done and the result has to be complete by
        // then.
        state->Done = true;
      },
      CloudQueryError(state, TQvCloudCall::Post));
  WaitForDone(state, kCloudQueryWaitMs);
  return state->Result;
}

TQvCloudQueryResult TIDERunnerLive::HandleCloudSqlSelect(const QString& AQuery)
{
  if (!BeginCloudWait())
    return CloudBusyResult();
  TWaitRelease release{[this] { EndCloudWait(); }};
  auto state = NewCloudQueryState(TQvCloudCall::Sql, QStringLiteral("[]"));
  TCloudDataService::ExecuteQuery(FFirmGuid, FProjectGuid, AQuery, CloudQueryOk(state), CloudQueryError(state, TQvCloudCall::Sql));
  WaitForDone(state, kCloudQueryWaitMs);
  return state->Result;
}

TQvCloudQueryResult TIDERunnerLive::HandleProjectUserData(const QString& ADataId)
{
  if (!BeginCloudWait())
    return CloudBusyResult();
  TWaitRelease release{[this] { EndCloudWait(); }};
  // Blanks decide only whether the run's own user is taken; an id that is given goes out
  // untrimmed.
  const QString id = ADataId.trimmed().isEmpty() ? FUserGuid : ADataId;
  auto state = NewCloudQueryState(TQvCloudCall::UserData, QStringLiteral("[]"));
  TProjectScriptService::FetchProjectUserData(FFirmGuid, FProjectGuid, id, CloudQueryOk(state),
                                              CloudQueryError(state, TQvCloudCall::UserData));
  WaitForDone(state, kCloudQueryWaitMs);
  return state->Result;
}

TQvCloudQueryResult TIDERunnerLive::HandleGetNotifications(const QString& AFilterGuid, const QString& AFilter)
{
  if (!BeginCloudWait())
    return CloudBusyResult();
  TWaitRelease release{[this] { EndCloudWait(); }};
  auto state = NewCloudQueryState(TQvCloudCall::Notifications, QStringLiteral("[]"));
  // Encodes one value at a time, so the & and = that join the parameters stay intact. For example
  // "a&b" becomes "a%26b", and ş becomes its UTF-8 bytes "%C5%9F".
  const auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
  const QString endpoint = QStringLiteral("Notification/GetNotifications?firmGuid=") + enc(FFirmGuid) +
                           QStringLiteral("&projectGuid=") + enc(FProjectGuid) + QStringLiteral("&filterGuid=") +
                           enc(AFilterGuid) + QStringLiteral("&filter=") + enc(AFilter);
  // Copies for the callbacks, which may run after this handler has returned and must not reach
  // back into the bridge.
  const QString firm = FFirmGuid, project = FProjectGuid;
  TApiClient::GetJson(
      endpoint,
      [state, firm, project](const JsonValue* reply) {
        const JsonObject* o = reply ? reply->AsObject() : nullptr;
        const JsonValue* data = o ? o->Find(QStringLiteral("data")) : nullptr;
        // Success needs an object with a true status and a "data" member. A reply of
        // {"status":true} alone is a failure and gets the fallback text.
        if (o && o->GetBoolean(QStringLiteral("status")) && data) {
          state->Result.Success = true;
          state->Result.Json = data->ToJson(JsonStyle::Escaped);
          state->Result.ErrorMessage.clear();
        } else {
          QString message = o ? o->GetString(QStringLiteral("message")) : QString();
          if (message.trimmed().isEmpty())
            message = CloudText("Could not load notifications.|Bildirimler alınamadı.");
          state->Result.Success = false;
          state->Result.ErrorMessage =
              message + QStringLiteral(" | firmGuid=") + firm + QStringLiteral(" | projectGuid=") + project;
        }
        state->Done = true;
      },
      [state, firm, project](const QString& message, int status) {
        state->Result.Success = false;
        state->Result.ErrorMessage = HttpErrorText(status, message, firm, project);
        state->Done = true;
      });
  // Although it reads data, this call uses the 20 s limit of the sends, not the 30 s of the
  // queries.
  WaitForDone(state, kCloudSendWaitMs);
  return state->Result;
}

TQvRemoteParamResult TIDERunnerLive::HandleFetchProjectParam(const QString& AModuleName, const QString& AParamName)
{
  // A busy bridge and a time-out both return a default-constructed result, so the caller cannot
  // tell one from the other.
  if (!BeginCloudWait())
    return TQvRemoteParamResult{};
  TWaitRelease release{[this] { EndCloudWait(); }};
  auto state = MakeCloudWaitState(TQvRemoteParamResult{});
  TProjectScriptService::FetchParam(
      FFirmGuid, FProjectGuid, AModuleName, AParamName,
      [state](const TQvProjectParam& p) {
        state->Result.Found = p.Found;
        state->Result.ValueStr = p.ValueStr;
        state->Result.ValueText = p.ValueText;
        state->Result.ValueInteger = p.ValueInteger;
        state->Result.ValueDate = p.ValueDate;
        state->Done = true;
      },
      [state](const QString&) {
        state->Result.Found = false;  // the bridge drops the message
        state->Done = true;
      });
  WaitForDone(state, kCloudSendWaitMs);
  return state->Result;
}

// Expects the caller to hold the wait guard and takes ownership of ABody. The true or false comes
// from the reply's status, not from the HTTP success alone.
bool TIDERunnerLive::Send(const QString& AEndpoint, JsonObject* ABody)
{
  auto state = MakeCloudWaitState(false);
  // Kept apart from FLastNotificationError on purpose: an answer that arrives after the time-out
  // writes here, so it cannot replace the time-out text or the text of a later send.
  auto error = std::make_shared<QString>();
  const QString firm = FFirmGuid, project = FProjectGuid;
  TApiClient::PostJson(
      AEndpoint, std::unique_ptr<JsonValue>(ABody),
      [state, error, firm, project](const JsonValue* reply) {
        const JsonObject* o = reply ? reply->AsObject() : nullptr;
        state->Result = o && o->GetBoolean(QStringLiteral("status"));
        if (!state->Result) {
          QString message = o ? o->GetString(QStringLiteral("message")) : QString();
          if (message.trimmed().isEmpty())
            message = CloudText("The server did not return a valid notification result.|Sunucu geçerli bir bildirim "
                                "sonucu döndürmedi.");
          *error = message + QStringLiteral(" | firmGuid=") + firm + QStringLiteral(" | projectGuid=") + project;
        }
        state->Done = true;
      },
      [state, error, firm, project](const QString& message, int status) {
        state->Result = false;
        *error = HttpErrorText(status, message, firm, project);
        state->Done = true;
      });
  if (!WaitForDone(state, kCloudSendWaitMs)) {
    // The 20 s in both languages is written out by hand and has to change together with
    // kCloudSendWaitMs.
    FLastNotificationError = CloudText(
        "Request timed out (20s); no response from the server.|İstek zaman aşımına uğradı (20sn) - sunucudan yanıt "
        "alınamadı.");
    return false;
  }
  FLastNotificationError = state->Result ? QString() : *error;
  return state->Result;
}

bool TIDERunnerLive::HandleSendNotification(const QString& ATitle, const QString& ABody, const QString& AUserGuid)
{
  if (!BeginCloudWait()) {
    // If this refusal happens inside another send's wait, the outer send stores its own outcome
    // when it ends, so the busy text lasts until then.
    FLastNotificationError = CloudBusyText();
    return false;
  }
  TWaitRelease release{[this] { EndCloudWait(); }};
  FLastNotificationError.clear();
  // Send wraps this raw pointer in a unique_ptr; a return added between here and that call would
  // have to delete it.
  auto* body = new JsonObject;
  body->AddString(QStringLiteral("firmGuid"), FFirmGuid);
  body->AddString(QStringLiteral("projectGuid"), FProjectGuid);
  body->AddString(QStringLiteral("toUserGuid"), AUserGuid);
  body->AddString(QStringLiteral("title"), ATitle);
  body->AddString(QStringLiteral("body"), ABody);
  return Send(QStringLiteral("Notification/SendToUser"), body);
}

bool TIDERunnerLive::HandleSendNotifyAllUsers(const QString& ATitle, const QString& ABody,
                                              const QString& AUsersLeftOut)
{
  if (!BeginCloudWait()) {
    FLastNotificationError = CloudBusyText();
    return false;
  }
  TWaitRelease release{[this] { EndCloudWait(); }};
  FLastNotificationError.clear();
  // One test drives both the address and the extra field, so the two cannot disagree. " U1,U2 "
  // selects SendToProjectExcept, "   " selects SendToProject.
  const bool except = !AUsersLeftOut.trimmed().isEmpty();
  auto* body = new JsonObject;
  body->AddString(QStringLiteral("firmGuid"), FFirmGuid);
  body->AddString(QStringLiteral("projectGuid"), FProjectGuid);
  body->AddString(QStringLiteral("title"), ATitle);
  body->AddString(QStringLiteral("body"), ABody);
  if (except)
    body->AddString(QStringLiteral("excludedUserGuids"), AUsersLeftOut);
  return Send(except ? QStringLiteral("Notification/SendToProjectExcept") : QStringLiteral("Notification/SendToProject"),
              body);
}
