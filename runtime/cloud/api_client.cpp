/*
 * Sends the application's HTTP requests on detached worker threads and brings each outcome back
 * through the main queue. The public calls build headers and a work function in Send; RunRequest
 * runs that work with a client borrowed from a fixed pool, then queues FinishOnUiThread, which
 * calls the caller's callbacks. Requests that carry the session token first pass a session check,
 * shared by all workers and repeated only when due, except for quiet ones and the check itself.
 * The pool, the check's result and the worker count live in one shared state. Shutdown makes that
 * state refuse work for good, so Reinitialise must replace it before requests can run again.
 */
#include "runtime/cloud/api_client.h"

#include "platform/os/mainqueue.h"
#include "platform/os/threads.h"
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/cloud/runtime_clock.h"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <mutex>

// May be empty. A request that is not quiet reports true at its start and false after its
// callbacks, so overlapping requests give interleaved calls, not one pair.
std::function<void(bool)> GApiBusyIndicator;

namespace {

// Held through shared_ptr: each worker keeps the state it started with, so replacing the global
// one never frees locks or clients still in use.
struct TApiClientState {
  std::mutex PoolLock;
  std::condition_variable PoolSignal;
  std::vector<std::unique_ptr<THttpClient>> Pool;  // LIFO: the back is taken first

  std::mutex ValidationLock;
  QString LastValidatedToken;
  bool Validated = false;
  qint64 LastValidationMs = 0;

  // Goes from false to true once and is never reset within one state.
  std::atomic<bool> Refusing{false};
  std::mutex WorkersLock;
  std::condition_variable WorkersSignal;
  int Workers = 0;

  TApiClientState() {
    for (int i = 0; i < kApiPoolSize; ++i) {
      auto client = std::make_unique<THttpClient>();
      client->SetConnectTimeout(kApiConnectTimeoutMs);
      client->SetResponseTimeout(kApiResponseTimeoutMs);
      Pool.push_back(std::move(client));
    }
  }

  // Blocks until a client is free, so no more than kApiPoolSize requests run at a time. The loop
  // tests the pool again after every wake, because another worker may have taken the client first
  // or the time slice may just have run out.
  std::unique_ptr<THttpClient> Take() {
    std::unique_lock<std::mutex> guard(PoolLock);
    while (Pool.empty())
      PoolSignal.wait_for(guard, std::chrono::milliseconds(kApiPoolWaitSliceMs));
    auto client = std::move(Pool.back());
    Pool.pop_back();
    return client;
  }

  void Give(std::unique_ptr<THttpClient> client) {
    {
      std::lock_guard<std::mutex> guard(PoolLock);
      Pool.push_back(std::move(client));
    }
    PoolSignal.notify_one();
  }
};

std::mutex GStateLock;
std::shared_ptr<TApiClientState> GState = std::make_shared<TApiClientState>();

// Returns a copy taken under the lock. Callers keep that copy for their whole operation, so one
// operation never mixes two states.
std::shared_ptr<TApiClientState> State() {
  std::lock_guard<std::mutex> guard(GStateLock);
  return GState;
}

// The worker fills this in before it queues the completion, and only the completion reads it
// afterwards, so it has no lock. Status 0 means that no HTTP answer was received.
struct TApiResult {
  bool Success = false;
  QString ErrorMessage;
  int StatusCode = 0;
  std::unique_ptr<JsonValue> ResultJson;
};

THttpHeaders ToHttpHeaders(const TApiHeaderList& list) {
  THttpHeaders headers;
  for (const auto& [name, value] : list)
    headers.Add(name, value);
  return headers;
}

bool IsSessionCheckPath(const QString& endpoint) {
  return endpoint.compare(QLatin1String("Auth/SessionKontrol"), Qt::CaseInsensitive) == 0;
}

// Refuses to send anything to an unsafe base address (status 0, one stderr line).
bool CheckAddress(const QString& url, TApiResult& result) {
  if (IsSafeServiceAddress(url))
    return true;
  ReportUnsafeServiceAddress(url);
  result.ErrorMessage = TApiClient::ConnectFailedText();
  result.StatusCode = 0;
  return false;
}

void FinishOnUiThread(const std::shared_ptr<TApiResult>& result, const TApiSuccess& onSuccess,
                      const TApiError& onError, bool authenticated, bool quiet) {
  // A destructor turns the indicator off, so this happens on each return path, after the
  // callbacks, and also when a callback throws.
  struct TBusyOff {
    bool Quiet;
    ~TBusyOff() {
      if (!Quiet && GApiBusyIndicator)
        GApiBusyIndicator(false);
    }
  } busyOff{quiet};
  if (result->Success) {
    if (onSuccess)
      onSuccess(result->ResultJson.get());
    result->ResultJson.reset();
    return;
  }
  // A 401 counts as an expired session only if the request carried the token and was not quiet.
  // Several requests may fail together, so the notice is claimed first and the handler runs only
  // for the one that gets it. The caller's onError still follows.
  if (!quiet && authenticated && result->StatusCode == 401) {
    TApiClient::InvalidateSessionValidation();
    if (ClaimSessionExpiredNotice() && GSessionExpiredHandler)
      GSessionExpiredHandler();
  }
  if (onError)
    onError(result->ErrorMessage, result->StatusCode);
}

}  // namespace

const QString& TApiClient::ConnectFailedText() {
  static const QString text = QStringLiteral("Sunucuya bağlanılamadı. Bağlantınızı kontrol edin.");
  return text;
}

// Compares the whole endpoint without regard to case: "auth/login" matches, "Auth/Login?x=1" does
// not. PostJsonText sends a matching request without the token.
bool TApiClient::IsAnonymousAuthPath(const QString& endpoint) {
  static const char* const kPaths[] = {"Auth/Login",          "Auth/MemberRegister", "Auth/ValMemResendActCode",
                                       "Auth/ValMemActCode",  "Auth/RecoverPassword", "Auth/ChangePassword",
                                       "Auth/GoogleLogin",    "Auth/AppleLogin"};
  for (const char* path : kPaths)
    if (endpoint.compare(QLatin1String(path), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Joins with a single slash whichever side brings it: "base/" with "/x" and "base" with "x" both
// give "base/x".
QString TApiClient::BuildApiUrl(const QString& endpoint) {
  QString base = GServiceBaseUrl;
  if (base.endsWith(QLatin1Char('/')))
    base.chop(1);
  if (!endpoint.startsWith(QLatin1Char('/')))
    base += QLatin1Char('/');
  return base + endpoint;
}

// An empty list means there is no session; Send uses that to decide whether the request counts as
// authenticated.
TApiHeaderList TApiClient::BuildAuthHeaders() {
  const QString token = SessionToken();
  if (token.isEmpty())
    return {};
  return {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
}

// The type of exception decides what the caller sees: ESessionValidation becomes status 401, any
// other becomes a connection failure with status 0. Runs with ValidationLock held, so nothing
// called from here may take that lock again.
void TApiClient::ValidateSession(THttpClient& client) {
  const QString url = BuildApiUrl(QStringLiteral("Auth/SessionKontrol"));
  TApiResult refused;
  if (!CheckAddress(url, refused))
    throw ESessionValidation(refused.ErrorMessage);
  const THttpResponse response = client.Get(url, ToHttpHeaders(BuildAuthHeaders()));
  // Tested before the status, so that a lost connection is not taken for an ended session.
  if (response.IsTransportError())
    throw Exception(response.ErrorMessage);  // a transport failure, reported as status 0
  if (!response.IsSuccess())
    throw ESessionValidation(QStringLiteral("Oturum doğrulanamadı."));
  QString renewed;
  QString error;
  const bool holds = ReadSessionCheckReply(response.Body, renewed, error);
  // A renewed token settles the check by itself; the method then returns without looking at holds.
  if (!renewed.isEmpty()) {
    try {
      SetSessionToken(renewed);
    } catch (const Exception& e) {
      // The renewed token serves this request even when the session file cannot be written.
      const QByteArray line = QStringLiteral("quorvel: the renewed session could not be stored: %1\n")
                                  .arg(e.Message())
                                  .toUtf8();
      std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    }
    return;
  }
  if (!holds)
    throw ESessionValidation(error);
}

void TApiClient::EnsureSessionValidated(THttpClient& client, TApiHeaderList& headers) {
  const std::shared_ptr<TApiClientState> state = State();
  // Held during the network call as well. Requests arriving meanwhile wait here and then find a
  // fresh result, instead of each sending its own check.
  std::lock_guard<std::mutex> guard(state->ValidationLock);
  const QString token = SessionToken();
  const qint64 now = TQvRuntimeClock::NowMs();
  // Due when the token has changed, when no check has succeeded yet, or when the interval has
  // passed. The division drops the fraction, so 59,999 ms count as 59 seconds. If the check
  // throws, nothing below is updated and the next request checks again.
  const bool due = token != state->LastValidatedToken || !state->Validated ||
                   (now - state->LastValidationMs) / 1000 >= kSessionCheckIntervalSeconds;
  if (due) {
    ValidateSession(client);
    // Read again, because the check may have replaced the token; keeping the earlier value would
    // make the next request check once more.
    state->LastValidatedToken = SessionToken();
    state->Validated = true;
    state->LastValidationMs = TQvRuntimeClock::NowMs();
  }
  // The headers were built before the check and may hold the old token.
  headers = BuildAuthHeaders();
}

// Lets a token count as checked without a request, so the next call goes out directly. With no
// token, the state is left as not validated.
void TApiClient::TrustCurrentToken() {
  const std::shared_ptr<TApiClientState> state = State();
  std::lock_guard<std::mutex> guard(state->ValidationLock);
  state->LastValidatedToken = SessionToken();
  state->Validated = !state->LastValidatedToken.isEmpty();
  state->LastValidationMs = state->Validated ? TQvRuntimeClock::NowMs() : 0;
}

// Waits for ValidationLock, so the caller is held up while a session check is on its way.
void TApiClient::InvalidateSessionValidation() {
  const std::shared_ptr<TApiClientState> state = State();
  std::lock_guard<std::mutex> guard(state->ValidationLock);
  state->Validated = false;
  state->LastValidationMs = 0;
  state->LastValidatedToken.clear();
}

void TApiClient::RunRequest(TApiWork work, TApiSuccess onSuccess, TApiError onError, bool authenticated,
                            bool quiet) {
  if (!quiet && GApiBusyIndicator)
    GApiBusyIndicator(true);
  const std::shared_ptr<TApiClientState> state = State();
  auto result = std::make_shared<TApiResult>();
  auto finish = [result, onSuccess = std::move(onSuccess), onError = std::move(onError), authenticated,
                 quiet]() { FinishOnUiThread(result, onSuccess, onError, authenticated, quiet); };
  if (state->Refusing.load()) {
    result->ErrorMessage = ConnectFailedText();
    // Even a refused request answers through the queue, so callbacks do not run inside the
    // caller's own call.
    MainQueue::ForceQueue(std::move(finish));
    return;
  }
  {
    std::lock_guard<std::mutex> guard(state->WorkersLock);
    // Counted before the thread exists; otherwise Shutdown could see zero while a worker was about
    // to start.
    ++state->Workers;
  }
  TThread::RunDetached([state, result, work = std::move(work), finish = std::move(finish)]() mutable {
    std::unique_ptr<THttpClient> client = state->Take();
    try {
      // Tested again because Shutdown may have come while this worker waited for a client. The
      // text is never shown: the general handler below replaces it.
      if (state->Refusing.load())
        throw Exception(QStringLiteral("shut down"));
      const THttpResponse response = work(*client);
      if (response.IsTransportError()) {
        result->ErrorMessage = ConnectFailedText();
        result->StatusCode = 0;
      } else if (!response.IsSuccess()) {
        result->ErrorMessage = QString::fromUtf8(response.Body);
        result->StatusCode = response.StatusCode;
      } else {
        // Set before the body is parsed. If parsing throws, the handlers below set it back to
        // false.
        result->Success = true;
        result->StatusCode = response.StatusCode;
        result->ResultJson = ParseApiReplyBody(response.Body);
      }
    } catch (const ESessionValidation& e) {
      result->Success = false;
      result->ErrorMessage = e.Message();
      // Reported as 401 although the request itself was never sent, so FinishOnUiThread treats it
      // as an expired session.
      result->StatusCode = 401;
    } catch (...) {
      result->Success = false;
      result->ErrorMessage = ConnectFailedText();
      result->StatusCode = 0;
    }
    // Queued before the count goes down, so once Shutdown sees no workers, all their completions
    // are already in the main queue.
    MainQueue::ForceQueue(std::move(finish));
    state->Give(std::move(client));
    {
      std::lock_guard<std::mutex> guard(state->WorkersLock);
      --state->Workers;
    }
    state->WorkersSignal.notify_all();
  });
}

namespace {

// The work of one request: session check when due, headers, body, send.
TApiWork MakeWork(THttpMethod method, const QString& endpoint, const QByteArray& body, TApiHeaderList headers,
                  bool checkSession, bool json) {
  // The captures are copies, since the work outlives the call that made it; mutable lets the
  // session check replace the headers.
  return [=](THttpClient& client) mutable {
    THttpRequest request;
    request.Method = method;
    request.Url = TApiClient::BuildApiUrl(endpoint);
    TApiResult refused;
    if (!CheckAddress(request.Url, refused))
      return THttpResponse{};  // status 0: nothing was sent
    if (checkSession)
      TApiClient::EnsureSessionValidated(client, headers);
    request.Headers = ToHttpHeaders(headers);
    if (json)
      request.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    request.Body = body;
    return client.Execute(request);
  };
}

void Send(THttpMethod method, const QString& endpoint, const QByteArray& body, bool json, bool anonymous,
          bool quiet, TApiSuccess onSuccess, TApiError onError) {
  TApiHeaderList headers = anonymous ? TApiHeaderList{} : TApiClient::BuildAuthHeaders();
  // Noted before the headers are moved away in the RunRequest call.
  const bool carriesToken = !headers.empty();
  bool checkSession = false;
  if (!quiet && carriesToken)
    checkSession = method == THttpMethod::Delete || !IsSessionCheckPath(endpoint);
  TApiClient::RunRequest(MakeWork(method, endpoint, body, std::move(headers), checkSession, json),
                         std::move(onSuccess), std::move(onError), carriesToken && !quiet, quiet);
}

}  // namespace

void TApiClient::GetJson(const QString& endpoint, TApiSuccess onSuccess, TApiError onError) {
  Send(THttpMethod::Get, endpoint, {}, false, false, false, std::move(onSuccess), std::move(onError));
}

void TApiClient::PostJsonText(const QString& endpoint, const QString& bodyText, TApiSuccess onSuccess,
                              TApiError onError) {
  Send(THttpMethod::Post, endpoint, bodyText.toUtf8(), true, IsAnonymousAuthPath(endpoint), false,
       std::move(onSuccess), std::move(onError));
}

void TApiClient::PostJson(const QString& endpoint, std::unique_ptr<JsonValue> body, TApiSuccess onSuccess,
                          TApiError onError) {
  // A missing body becomes an empty text, still sent with the JSON content type.
  const QString text = body ? WriteJson(*body, JsonStyle::Escaped) : QString();
  body.reset();
  PostJsonText(endpoint, text, std::move(onSuccess), std::move(onError));
}

void TApiClient::PostJsonQuiet(const QString& endpoint, const QString& bodyText, TApiSuccess onSuccess,
                               TApiError onError) {
  // Quiet still sends the token when there is one, but skips the session check, the busy indicator
  // and the handling of an expired session.
  Send(THttpMethod::Post, endpoint, bodyText.toUtf8(), true, false, true, std::move(onSuccess),
       std::move(onError));
}

void TApiClient::DeleteJson(const QString& endpoint, TApiSuccess onSuccess, TApiError onError) {
  Send(THttpMethod::Delete, endpoint, {}, false, false, false, std::move(onSuccess), std::move(onError));
}

bool TApiClient::Shutdown(int timeoutMs) {
  const std::shared_ptr<TApiClientState> state = State();
  // Set before the cancel, so that a worker which gets its client afterwards gives up instead of
  // starting a new transfer.
  state->Refusing.store(true);
  THttpClient::CancelAll();
  std::unique_lock<std::mutex> guard(state->WorkersLock);
  // False means that workers were still running when the time ran out; they keep their own
  // reference to the state and may finish later.
  return state->WorkersSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                       [&] { return state->Workers == 0; });
}

void TApiClient::Reinitialise() {
  // Built outside the lock, so callers of State do not wait while the new pool's clients are
  // created.
  auto fresh = std::make_shared<TApiClientState>();
  std::lock_guard<std::mutex> guard(GStateLock);
  GState = std::move(fresh);
}

// Counts the current state only; workers started before a Reinitialise are not included.
int TApiClient::WorkersInFlight() {
  const std::shared_ptr<TApiClientState> state = State();
  std::lock_guard<std::mutex> guard(state->WorkersLock);
  return state->Workers;
}
