#pragma once
// The IDE's one client of the cloud API: every request goes through `Execute`, which sends it
// at once or, when it needs the user's token, behind the session gate (one "Auth/SessionKontrol"
// check for every call that arrives while the check is in flight). One REST client, request and
// response per request; completions and events run on the UI thread only.
//
// Transport rules: the base must be https, or http to 127.0.0.1, ::1 or localhost; redirects are
// never followed (a 3xx is not ok, so the bearer token never leaves for another address);
// certificates and host names are always checked (system CAs or QUORVEL_CA_BUNDLE).
#include "platform/net/restclient.h"
#include "platform/typeinfo/object.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class JsonValue;
class JsonObject;
class TQuorvelApiAuth;
class TQuorvelApiFirm;
class TQuorvelApiProject;
class TQuorvelApiParam;
class TQuorvelApiAsset;
class TQuorvelApiTemplate;

// ok (200 or 201), HTTP status (0: no answer), reply text, reply JSON (nullptr when empty or not
// JSON; it lives only for the call).
using TQuorvelApiDoneProc = std::function<void(bool ok, int status, const QString& text, const JsonValue* json)>;
using TQuorvelApiGateFailProc = std::function<void(int status, const QString& message)>;
struct TQuorvelApiGatedCall {
  std::function<void()> Run;
  TQuorvelApiGateFailProc Fail;
};
using TQuorvelApiNotify = std::function<void(TObject* Sender)>;
using TQuorvelApiQuery = QList<QPair<QString, QString>>;

inline constexpr int kQuorvelApiTimeoutMs = 30000;
inline const QString kBaseUrlNotConfigured = QStringLiteral("BaseUrl is not configured");
inline const QString kBaseUrlNotSecure = QStringLiteral("BaseUrl must use https (http only on a loopback address)");
inline const QString kNotAuthenticated = QStringLiteral("Not authenticated");
inline const QString kSessionCheckResource = QStringLiteral("Auth/SessionKontrol");

// "POST", "PUT", "GET", "DELETE", "PATCH".
QString HttpMethodName(TRESTRequestMethod AMethod);
// The trimmed value with a final "/" (empty stays empty).
QString NormalizeBaseUrl(const QString& AValue);
// True for https, and for http to a loopback name or address.
bool IsAllowedApiAddress(const QString& AUrl);
bool IsSessionCheckResource(const QString& AResource);

class TQuorvelApiClient : public TObject {
public:
  TQuorvelApiClient();
  ~TQuorvelApiClient() override;

  const QString& BaseUrl() const { return FBaseUrl; }
  void SetBaseUrl(const QString& AValue) { FBaseUrl = NormalizeBaseUrl(AValue); }
  const QString& BearerToken() const { return FBearerToken; }
  void SetBearerToken(const QString& AToken) { FBearerToken = AToken; }
  void ClearBearerToken() { FBearerToken.clear(); }

  TQuorvelApiAuth& Auth() const { return *FAuth; }
  TQuorvelApiFirm& Firm() const { return *FFirm; }
  TQuorvelApiProject& Project() const { return *FProject; }
  TQuorvelApiParam& Param() const { return *FParam; }
  TQuorvelApiAsset& Asset() const { return *FAsset; }
  TQuorvelApiTemplate& Template() const { return *FTemplate; }

  const TQuorvelApiNotify& OnUnauthorized() const { return FOnUnauthorized; }
  void SetOnUnauthorized(TQuorvelApiNotify AEvent) { FOnUnauthorized = std::move(AEvent); }

  // The time-out of each request in ms (tests shorten it).
  int TimeoutMs() const { return FTimeoutMs; }
  void SetTimeoutMs(int AValue) { FTimeoutMs = AValue; }

  // The one entry. Raises EQuorvelException off the UI thread, and whatever building or
  // starting the request raises; every other failure reaches `ADone`.
  void Execute(TRESTRequestMethod AMethod, const QString& AResource, std::unique_ptr<JsonObject> ABody,
               const TQuorvelApiQuery& AQuery, bool ARequireAuth, TQuorvelApiDoneProc ADone, bool AShowBusy);
  void GetJson(const QString& AResource, bool ARequireAuth, TQuorvelApiDoneProc ADone);
  void PostJson(const QString& AResource, std::unique_ptr<JsonObject> ABody, bool ARequireAuth,
                TQuorvelApiDoneProc ADone, bool AShowBusy = true);
  void PutJson(const QString& AResource, std::unique_ptr<JsonObject> ABody, bool ARequireAuth,
               TQuorvelApiDoneProc ADone, bool AShowBusy = true);
  void DeleteJson(const QString& AResource, bool ARequireAuth, TQuorvelApiDoneProc ADone);
  void DeleteJsonWithBody(const QString& AResource, std::unique_ptr<JsonObject> ABody, bool ARequireAuth,
                          TQuorvelApiDoneProc ADone, bool AShowBusy = true);

  // A new token in the reply (first data element's "newJwtToken"/"NewJwtToken", else the reply's).
  static bool TryReadRefreshedToken(const JsonValue* AReply, QString& AToken, bool& ARefreshStatus);
  bool TryApplyRefreshedToken(const JsonValue* AReply);
  void ApplyRefreshedToken(const QString& AToken);

  // Requests in flight (sent, not yet completed) and calls waiting for the session check.
  int InFlightCount() const { return static_cast<int>(FFlights.size()); }
  int GateQueueCount() const { return static_cast<int>(FSessionGateQueue.size()); }
  // Aborts every request in flight and drops the queued calls: no completion runs afterwards.
  void AbortAll();

  // Throws EQuorvelException "Cloud API client used off the UI thread" off the UI thread.
  static void CheckUiThread();

private:
  struct TFlight;
  void ExecuteNow(TRESTRequestMethod AMethod, const QString& AResource, std::unique_ptr<JsonObject> ABody,
                  const TQuorvelApiQuery& AQuery, bool ARequireAuth, TQuorvelApiDoneProc ADone, bool AShowBusy);
  void EnqueueGatedExecute(TRESTRequestMethod AMethod, const QString& AResource, std::unique_ptr<JsonObject> ABody,
                           const TQuorvelApiQuery& AQuery, TQuorvelApiDoneProc ADone, bool AShowBusy);
  void EnsureSessionGate();
  void FinishSessionGate(bool AOk, int AHttpStatus, const QString& AMessage);
  void NotifyUnauthorized();
  void Complete(quint64 AId);

  QString FBaseUrl;
  QString FBearerToken;
  std::unique_ptr<TQuorvelApiAuth> FAuth;
  std::unique_ptr<TQuorvelApiFirm> FFirm;
  std::unique_ptr<TQuorvelApiProject> FProject;
  std::unique_ptr<TQuorvelApiParam> FParam;
  std::unique_ptr<TQuorvelApiAsset> FAsset;
  std::unique_ptr<TQuorvelApiTemplate> FTemplate;
  TQuorvelApiNotify FOnUnauthorized;
  bool FSessionGateBusy = false;
  std::vector<TQuorvelApiGatedCall> FSessionGateQueue;
  int FTimeoutMs = kQuorvelApiTimeoutMs;
  quint64 FNextFlight = 1;
  std::map<quint64, std::unique_ptr<TFlight>> FFlights;
  TWeakGuard FGuard;
};

// The process-wide client, created on first use.
TQuorvelApiClient& QuorvelApiClient();
// Aborts its requests and frees it (no completion runs afterwards); the next use makes a new one.
void ShutdownQuorvelApiClient();
