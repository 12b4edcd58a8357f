// TApiClient: the runtime's road to the cloud service's REST API.
//
// Class methods over one shared state object: a request method returns at once; the request runs
// on a self-freeing worker with one of four pooled HTTP clients (so at most four are in flight),
// after a session check at most once every 30 seconds per token; the result goes back to the UI
// thread through MainQueue, where exactly one of the two callbacks runs, in the order the results
// were queued. Every worker holds the state, so a request finishing after Shutdown is harmless.
//
// The token is only sent to an https address (or http on loopback): a request to any other base
// fails with status 0 before anything is sent.
#pragma once

#include "platform/json/json.h"
#include "platform/net/httpclient.h"
#include "platform/rtl/exceptions.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

QV_DECLARE_EXCEPTION(ESessionValidation, Exception);

// The reply value belongs to the client and dies when the callback returns (may be nullptr).
using TApiSuccess = std::function<void(const JsonValue* value)>;
// 0: the service could not be reached; 401: the session check failed or the service said 401;
// anything else: the service's status, with its body as the message.
using TApiError = std::function<void(const QString& message, int status)>;
// Sends the request with the client it is given and returns the answer.
using TApiWork = std::function<THttpResponse(THttpClient& client)>;
using TApiHeaderList = std::vector<std::pair<QString, QString>>;

// Told True when a non-quiet request starts and False when its callback has run.
extern std::function<void(bool)> GApiBusyIndicator;

inline constexpr int kApiPoolSize = 4;
inline constexpr int kApiConnectTimeoutMs = 10000;
inline constexpr int kApiResponseTimeoutMs = 60000;
inline constexpr int kApiPoolWaitSliceMs = 1000;
inline constexpr qint64 kSessionCheckIntervalSeconds = 30;

class TApiClient {
public:
  TApiClient() = delete;

  static void GetJson(const QString& endpoint, TApiSuccess onSuccess, TApiError onError);
  static void PostJsonText(const QString& endpoint, const QString& bodyText, TApiSuccess onSuccess,
                           TApiError onError);
  // Takes the body (nullptr: empty body) and writes it with every non-ASCII char escaped.
  static void PostJson(const QString& endpoint, std::unique_ptr<JsonValue> body, TApiSuccess onSuccess,
                       TApiError onError);
  // Token whenever set, no session check, no busy indicator, a 401 is no expired session.
  static void PostJsonQuiet(const QString& endpoint, const QString& bodyText, TApiSuccess onSuccess,
                            TApiError onError);
  static void DeleteJson(const QString& endpoint, TApiSuccess onSuccess, TApiError onError);
  // Marks the current token as checked now.
  static void TrustCurrentToken();
  static void InvalidateSessionValidation();

  // The request engine every method above goes through.
  static void RunRequest(TApiWork work, TApiSuccess onSuccess, TApiError onError, bool authenticated,
                         bool quiet);

  static bool IsAnonymousAuthPath(const QString& endpoint);
  static QString BuildApiUrl(const QString& endpoint);
  static TApiHeaderList BuildAuthHeaders();
  // The session check with the request's client; raises ESessionValidation.
  static void ValidateSession(THttpClient& client);
  // Runs the check when due and rebuilds `headers`; raises ESessionValidation.
  static void EnsureSessionValidated(THttpClient& client, TApiHeaderList& headers);

  // Orderly shutdown: new requests fail at once (status 0), running transfers are cancelled and
  // the workers are awaited up to `timeoutMs`. True when none was left running.
  static bool Shutdown(int timeoutMs = 2000);
  // A fresh state (pool, validation, accepting requests): for tests and a restart after Shutdown.
  static void Reinitialise();
  // Workers that have not finished yet.
  static int WorkersInFlight();

  static const QString& ConnectFailedText();
};
