/*
 * Sends the JSON requests of the cloud API and hands each reply to a completion callback on the UI
 * thread's client object. Calls that need a login first wait in a queue behind one session check;
 * its result releases or fails the whole queue, while other calls go straight to ExecuteNow. Each
 * request in flight lives in FFlights under a number until Complete removes it, ends its busy wait
 * and calls Done. A reply can also carry a new token, which replaces the bearer token and the
 * stored session. Since callbacks may destroy the client, the code checks a guard token before it
 * touches members again.
 */
#include "ide/cloud/quorvelapi.h"

#include "ide/cloud/apiauth.h"
#include "ide/cloud/apifirm.h"
#include "ide/cloud/apiparam.h"
#include "ide/cloud/apiasset.h"
#include "ide/cloud/apireaders.h"
#include "ide/cloud/busyservice.h"
#include "ide/cloud/httpdebug.h"
#include "ide/model/apiconfig.h"
#include "ide/cloud/sessionstore.h"
#include "ide/model/appcontext.h"
#include "ide/model/applog.h"
#include "platform/json/json.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"

#include <QMutex>
#include <QSet>
#include <QUrl>

// Everything one request needs until it completes. Members are destroyed in reverse order, so
// Request goes before the Response and Client it points to; keep it declared after them.
struct TQuorvelApiClient::TFlight {
  std::unique_ptr<TRESTClient> Client;
  std::unique_ptr<TRESTResponse> Response;
  std::unique_ptr<TRESTRequest> Request;
  QString Resource;
  QString Method;
  QString DebugUrl;
  QString RequestText;
  bool Busy = false;
  TQuorvelApiDoneProc Done;

  // Clearing the flag first makes a second call harmless, so the normal path and the exception
  // path may both call this and BeginWait is still matched by one EndWait.
  void EndBusy()
  {
    if (Busy) {
      Busy = false;
      AppBusyService().EndWait();
    }
  }
};

QString HttpMethodName(TRESTRequestMethod AMethod)
{
  switch (AMethod) {
  case TRESTRequestMethod::rmPOST: return QStringLiteral("POST");
  case TRESTRequestMethod::rmPUT: return QStringLiteral("PUT");
  case TRESTRequestMethod::rmGET: return QStringLiteral("GET");
  case TRESTRequestMethod::rmDELETE: return QStringLiteral("DELETE");
  case TRESTRequestMethod::rmPATCH: return QStringLiteral("PATCH");
  }
  return QStringLiteral("GET");
}

QString NormalizeBaseUrl(const QString& AValue)
{
  QString s = AValue.trimmed();
  // An empty address stays empty instead of turning into a lone slash; "host/api" becomes
  // "host/api/", and an address that already ends in a slash is unchanged.
  if (!s.isEmpty() && !s.endsWith(QLatin1Char('/')))
    s += QLatin1Char('/');
  return s;
}

bool IsAllowedApiAddress(const QString& AUrl)
{
  const QUrl url(AUrl.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https"))
    return true;
  if (scheme != QLatin1String("http"))
    return false;
  // Plain http is accepted for this machine only: http to "localhost" passes, http to any other
  // name is refused, and https passes for every host. QUrl returns an IPv6 host without its
  // brackets, hence "::1".
  const QString host = url.host().toLower();
  return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") || host == QLatin1String("::1");
}

bool IsSessionCheckResource(const QString& AResource)
{
  return AResource.trimmed().compare(kSessionCheckResource, Qt::CaseInsensitive) == 0;
}

namespace {

// One warning per refused address and process.
void WarnRefusedAddress(const QString& AUrl)
{
  static QMutex mutex;
  static QSet<QString> warned;
  QMutexLocker lock(&mutex);
  if (warned.contains(AUrl))
    return;
  warned.insert(AUrl);
  LogWarn(QStringLiteral("Cloud request refused: ") + kBaseUrlNotSecure + QStringLiteral(": ") + AUrl);
}

}  // namespace

TQuorvelApiClient::TQuorvelApiClient()
{
  FAuth = std::make_unique<TQuorvelApiAuth>(this);
  FFirm = std::make_unique<TQuorvelApiFirm>(this);
  FProject = std::make_unique<TQuorvelApiProject>(this);
  FParam = std::make_unique<TQuorvelApiParam>(this);
  FAsset = std::make_unique<TQuorvelApiAsset>(this);
  FTemplate = std::make_unique<TQuorvelApiTemplate>(this);
}

TQuorvelApiClient::~TQuorvelApiClient()
{
  AbortAll();
}

void TQuorvelApiClient::CheckUiThread()
{
  // The flight table and the gate queue have no lock, so requests may be started from the main
  // thread only.
  if (!MainQueue::IsMainThread())
    throw EQuorvelException(QStringLiteral("Cloud API client used off the UI thread"));
}

void TQuorvelApiClient::AbortAll()
{
  // Destroying a request in flight aborts its transfer and runs none of its handlers.
  std::map<quint64, std::unique_ptr<TFlight>> flights;
  // The members are emptied before anything is destroyed, so the table is already clear while the
  // requests go away. Busy waits are ended by hand, because no completion will do it.
  flights.swap(FFlights);
  for (auto& [id, flight] : flights)
    flight->EndBusy();
  flights.clear();
  // Calls still waiting for the session check are dropped without an answer; neither their Run nor
  // their Fail is called.
  FSessionGateQueue.clear();
  FSessionGateBusy = false;
}

void TQuorvelApiClient::Execute(TRESTRequestMethod AMethod, const QString& AResource, std::unique_ptr<JsonObject> ABody,
                                const TQuorvelApiQuery& AQuery, bool ARequireAuth, TQuorvelApiDoneProc ADone,
                                bool AShowBusy)
{
  CheckUiThread();
  // Without a callback nothing is sent at all, not even a request whose result would not matter.
  if (!ADone)
    return;
  // The session check must bypass the gate, or it would wait in the queue for its own result.
  if (!ARequireAuth || IsSessionCheckResource(AResource))
    ExecuteNow(AMethod, AResource, std::move(ABody), AQuery, ARequireAuth, std::move(ADone), AShowBusy);
  else
    EnqueueGatedExecute(AMethod, AResource, std::move(ABody), AQuery, std::move(ADone), AShowBusy);
}

void TQuorvelApiClient::GetJson(const QString& AResource, bool ARequireAuth, TQuorvelApiDoneProc ADone)
{
  Execute(TRESTRequestMethod::rmGET, AResource, nullptr, {}, ARequireAuth, std::move(ADone), true);
}

void TQuorvelApiClient::PostJson(const QString& AResource, std::unique_ptr<JsonObject> ABody, bool ARequireAuth,
                                 TQuorvelApiDoneProc ADone, bool AShowBusy)
{
  Execute(TRESTRequestMethod::rmPOST, AResource, std::move(ABody), {}, ARequireAuth, std::move(ADone), AShowBusy);
}

void TQuorvelApiClient::PutJson(const QString& AResource, std::unique_ptr<JsonObject> ABody, bool ARequireAuth,
                                TQuorvelApiDoneProc ADone, bool AShowBusy)
{
  Execute(TRESTRequestMethod::rmPUT, AResource, std::move(ABody), {}, ARequireAuth, std::move(ADone), AShowBusy);
}

void TQuorvelApiClient::DeleteJson(const QString& AResource, bool ARequireAuth, TQuorvelApiDoneProc ADone)
{
  Execute(TRESTRequestMethod::rmDELETE, AResource, nullptr, {}, ARequireAuth, std::move(ADone), true);
}

void TQuorvelApiClient::DeleteJsonWithBody(const QString& AResource, std::unique_ptr<JsonObject> ABody,
                                           bool ARequireAuth, TQuorvelApiDoneProc ADone, bool AShowBusy)
{
  Execute(TRESTRequestMethod::rmDELETE, AResource, std::move(ABody), {}, ARequireAuth, std::move(ADone), AShowBusy);
}

void TQuorvelApiClient::ExecuteNow(TRESTRequestMethod AMethod, const QString& AResource,
                                   std::unique_ptr<JsonObject> ABody, const TQuorvelApiQuery& AQuery,
                                   bool ARequireAuth, TQuorvelApiDoneProc ADone, bool AShowBusy)
{
  // These checks answer through ADone before ExecuteNow returns, so callers must be ready for a
  // callback during the call. Status 0 means that no request was sent; a missing token is reported
  // as 401, just as if the server had refused it.
  if (FBaseUrl.trimmed().isEmpty()) {
    ADone(false, 0, kBaseUrlNotConfigured, nullptr);
    return;
  }
  if (!IsAllowedApiAddress(FBaseUrl)) {
    WarnRefusedAddress(FBaseUrl);
    ADone(false, 0, kBaseUrlNotSecure, nullptr);
    return;
  }
  if (ARequireAuth && FBearerToken.isEmpty()) {
    ADone(false, 401, kNotAuthenticated, nullptr);
    return;
  }

  auto flight = std::make_unique<TFlight>();
  flight->Client = std::make_unique<TRESTClient>(FBaseUrl);
  flight->Client->SetAccept(QStringLiteral("application/json"));
  flight->Client->SetHandleRedirects(false);
  flight->Response = std::make_unique<TRESTResponse>();
  flight->Request = std::make_unique<TRESTRequest>(flight->Client.get(), flight->Response.get());
  TRESTRequest& request = *flight->Request;
  request.SetMethod(AMethod);
  request.SetResource(AResource);
  request.SetAccept(QStringLiteral("application/json"));
  request.SetTimeout(FTimeoutMs);
  flight->Resource = AResource;
  flight->Method = HttpMethodName(AMethod);
  // This address is for the debug view only and joins names and values without encoding: a=1 and
  // b=2 become "?a=1&b=2". The request gets its query through AddParameter below.
  flight->DebugUrl = NormalizeBaseUrl(FBaseUrl) + AResource;
  for (qsizetype i = 0; i < AQuery.size(); ++i)
    flight->DebugUrl += (i == 0 ? QStringLiteral("?") : QStringLiteral("&")) + AQuery[i].first + QLatin1Char('=') +
                        AQuery[i].second;
  // The text has to be written here, because the body object is released once it has been added to
  // the request.
  if (ABody && SettingsDebugHttp())
    flight->RequestText = WriteJson(*ABody, JsonStyle::Escaped);
  if (ARequireAuth)
    request.AddParameter(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FBearerToken,
                         TRESTRequestParameterKind::pkHTTPHEADER, poDoNotEncode);
  for (const auto& [name, value] : AQuery)
    request.AddParameter(name, value, TRESTRequestParameterKind::pkQUERY);
  if (ABody) {
    request.AddBody(*ABody);
    ABody.reset();
  }
  flight->Done = std::move(ADone);
  if (AShowBusy) {
    flight->Busy = true;
    AppBusyService().BeginWait();
  }
  // The handlers carry the number and not a pointer, so a late completion looks the flight up and
  // finds nothing if it is gone. The flight enters the table before the request starts; raw stays
  // valid because only its ownership moves.
  const quint64 id = FNextFlight++;
  TFlight* raw = flight.get();
  FFlights.emplace(id, std::move(flight));
  try {
    const std::weak_ptr<void> alive = FGuard.Token();
    raw->Request->ExecuteAsync(
        [this, id, alive] {
          if (!alive.expired())
            Complete(id);
        },
        [this, id, alive](const QString& reason) {
          if (alive.expired())
            return;
          auto it = FFlights.find(id);
          if (it != FFlights.end())
            LogWarn(QStringLiteral("Cloud request failed: %1 %2: %3").arg(it->second->Method, it->second->Resource, reason));
          Complete(id);
        });
  } catch (...) {
    // A request that could not start leaves no flight and no busy wait behind. Its Done is not
    // called here; the exception tells the caller. The lookup is repeated because the flight may
    // have left the table meanwhile.
    auto it = FFlights.find(id);
    if (it != FFlights.end()) {
      it->second->EndBusy();
      FFlights.erase(it);
    }
    throw;
  }
}

void TQuorvelApiClient::Complete(quint64 AId)
{
  auto it = FFlights.find(AId);
  if (it == FFlights.end())
    return;
  // The flight leaves the table first: the request may be destroyed while its handler returns.
  std::unique_ptr<TFlight> flight = std::move(it->second);
  FFlights.erase(it);
  const TRESTResponse& response = *flight->Response;
  const int status = response.StatusCode();
  // Status 0 means there was no HTTP reply, so the text is empty, the JSON is null and ok is
  // false.
  const QString text = status == 0 ? QString() : response.Content();
  std::unique_ptr<JsonValue> json = text.isEmpty() ? nullptr : ParseJson(QStringView(text));
  // Only 200 and 201 count as success; a 204, for example, reaches Done with ok set to false.
  const bool ok = status == 200 || status == 201;
  const std::weak_ptr<void> alive = FGuard.Token();
  try {
    // A 401 that brings a new token is a renewal and not a logout, so the unauthorized handler
    // runs only when no token could be applied.
    if (status == 401 && !TryApplyRefreshedToken(json.get()))
      NotifyUnauthorized();
    // The wait ends before Done runs, so Done can start another request with a wait of its own.
    flight->EndBusy();
    ShowHttpDebugIfEnabled(flight->Resource, flight->Method, flight->DebugUrl, flight->RequestText, text, status, ok,
                           FBearerToken);
    // Handlers that ran above may have destroyed the client, in which case Done is skipped. The
    // flight is a local by now and does not depend on the table.
    if (!alive.expired() && flight->Done)
      flight->Done(ok, status, text, json.get());
  } catch (...) {
    flight->EndBusy();
    throw;
  }
}

void TQuorvelApiClient::EnqueueGatedExecute(TRESTRequestMethod AMethod, const QString& AResource,
                                            std::unique_ptr<JsonObject> ABody, const TQuorvelApiQuery& AQuery,
                                            TQuorvelApiDoneProc ADone, bool AShowBusy)
{
  // Run and Fail both need the body and the callback, and a unique_ptr cannot be copied into two
  // lambdas, so both share them. Run moves the body out and so works once only, but it passes a
  // copy of the callback, which leaves Fail able to report an error if Run throws.
  auto body = std::make_shared<std::unique_ptr<JsonObject>>(std::move(ABody));
  auto done = std::make_shared<TQuorvelApiDoneProc>(std::move(ADone));
  TQuorvelApiGatedCall call;
  call.Run = [this, AMethod, AResource, body, AQuery, done, AShowBusy] {
    ExecuteNow(AMethod, AResource, std::move(*body), AQuery, true, *done, AShowBusy);
  };
  call.Fail = [body, done](int status, const QString& message) {
    body->reset();
    (*done)(false, status, message, nullptr);
  };
  FSessionGateQueue.push_back(std::move(call));
  EnsureSessionGate();
}

void TQuorvelApiClient::EnsureSessionGate()
{
  // A check is already on its way; its result will also settle the call that was just queued.
  if (FSessionGateBusy)
    return;
  if (FBearerToken.isEmpty()) {
    FinishSessionGate(false, 401, kNotAuthenticated);
    return;
  }
  // Set before the request, because ExecuteNow may answer at once, for instance when no base
  // address is configured. FinishSessionGate then clears the flag during the call, and setting it
  // afterwards would leave the gate shut.
  FSessionGateBusy = true;
  try {
    ExecuteNow(
        TRESTRequestMethod::rmGET, kSessionCheckResource, nullptr, {}, true,
        [this](bool ok, int status, const QString& text, const JsonValue* json) {
          bool envStatus;
          QString message;
          const JsonArray* data;
          const bool isEnvelope = ParseEnvelope(json, envStatus, message, data);
          // A new token opens the gate even with status 401. Without one, the reply must be a
          // success and an envelope whose status is true, so a 200 with a false status fails the
          // queue. envStatus is read after isEnvelope because it has no initial value.
          if (TryApplyRefreshedToken(json) || (ok && isEnvelope && envStatus))
            FinishSessionGate(true, status, QString());
          else
            FinishSessionGate(false, status, ResponseErrorText(json, status, text));
        },
        false);
  } catch (const std::exception& e) {
    FinishSessionGate(false, 0, QString::fromUtf8(e.what()));
  }
}

void TQuorvelApiClient::FinishSessionGate(bool AOk, int AHttpStatus, const QString& AMessage)
{
  std::vector<TQuorvelApiGatedCall> batch;
  // The queue is taken and the flag cleared before any call runs. A callback that queues another
  // call therefore starts a new check instead of changing the batch being walked.
  batch.swap(FSessionGateQueue);
  FSessionGateBusy = false;
  const std::weak_ptr<void> alive = FGuard.Token();
  for (TQuorvelApiGatedCall& call : batch) {
    // Tested before each call, since the previous callback may have destroyed the client; the
    // remaining calls are then dropped.
    if (alive.expired())
      return;
    // A call that raises fails alone; the rest of the batch still runs.
    if (AOk && call.Run) {
      try {
        call.Run();
      } catch (const std::exception& e) {
        try {
          // The caller still gets an answer when its request could not start: status 0 and the
          // text of the exception.
          if (call.Fail)
            call.Fail(0, QString::fromUtf8(e.what()));
        } catch (const std::exception& inner) {
          LogWarn(QStringLiteral("Cloud request failed: ") + QString::fromUtf8(inner.what()));
        }
      }
    } else if (!AOk && call.Fail) {
      try {
        call.Fail(AHttpStatus, AMessage);
      } catch (const std::exception& e) {
        LogWarn(QStringLiteral("Cloud request failed: ") + QString::fromUtf8(e.what()));
      }
    }
  }
}

void TQuorvelApiClient::NotifyUnauthorized()
{
  // The token goes before the handler runs, so a call queued from the handler meets an empty token
  // and fails with 401 instead of using the rejected one.
  ClearBearerToken();
  if (FOnUnauthorized)
    FOnUnauthorized(this);
}

bool TQuorvelApiClient::TryReadRefreshedToken(const JsonValue* AReply, QString& AToken, bool& ARefreshStatus)
{
  AToken.clear();
  ARefreshStatus = false;
  const JsonObject* obj = AReply ? AReply->AsObject() : nullptr;
  if (!obj)
    return false;
  auto readToken = [](const JsonObject* o) {
    QString t = JsonStrField(o, QStringLiteral("newJwtToken"));
    if (t.isEmpty())
      t = JsonStrField(o, QStringLiteral("NewJwtToken"));
    return t.trimmed();
  };
  // The first data object is searched before the reply itself, and each place accepts both
  // spellings of the name. A data entry with newJwtToken " abc " gives "abc"; the outer object is
  // read only if that gave nothing. The result depends on the token alone, not on ARefreshStatus.
  if (const JsonObject* first = FirstDataObject(obj->GetArray(QStringLiteral("data")))) {
    AToken = readToken(first);
    ARefreshStatus = JsonBoolField(first, QStringLiteral("refreshStatus"), false);
    if (!ARefreshStatus)
      ARefreshStatus = JsonBoolField(first, QStringLiteral("RefreshStatus"), false);
  }
  if (AToken.isEmpty())
    AToken = readToken(obj);
  return !AToken.isEmpty();
}

bool TQuorvelApiClient::TryApplyRefreshedToken(const JsonValue* AReply)
{
  QString token;
  bool refresh;
  if (!TryReadRefreshedToken(AReply, token, refresh))
    return false;
  ApplyRefreshedToken(token);
  return true;
}

void TQuorvelApiClient::ApplyRefreshedToken(const QString& AToken)
{
  const QString token = AToken.trimmed();
  if (token.isEmpty())
    return;
  SetBearerToken(token);
  TAppContext& ctx = AppContext();
  // The user's details are copied first, since SetSession replaces the session they come from;
  // only the token is meant to change.
  const QString email = ctx.UserEmail();
  const QString name = ctx.UserDisplayName();
  const bool remember = ctx.RememberSession();
  ctx.SetSession(token, QString(), ctx.UserID(), email, name, remember);
  // The session is written to storage only if the user chose to be remembered. A failed save is
  // logged, and the new token stays in use for this run.
  if (remember) {
    try {
      SaveSession(token, email, name);
    } catch (const std::exception& e) {
      LogWarn(QStringLiteral("Session save failed: ") + QString::fromUtf8(e.what()));
    }
  }
  LogInfo(QStringLiteral("SessionKontrol: bearer replaced with newJwtToken"));
}

namespace {
// Holding the client in a pointer lets ShutdownQuorvelApiClient destroy it, and abort its
// requests, at a chosen moment instead of at static destruction.
std::unique_ptr<TQuorvelApiClient>& Instance()
{
  static std::unique_ptr<TQuorvelApiClient> instance;
  return instance;
}
}  // namespace

TQuorvelApiClient& QuorvelApiClient()
{
  auto& instance = Instance();
  // The client is made on first use, and made anew if it is asked for after a shutdown; such a
  // client starts without the settings of the former one.
  if (!instance)
    instance = std::make_unique<TQuorvelApiClient>();
  return *instance;
}

void ShutdownQuorvelApiClient()
{
  Instance().reset();
}
