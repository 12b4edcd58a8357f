// The HTTP client: one road to HTTP and HTTPS for the whole program, on libcurl.
//
// - `Execute` blocks the calling thread (workers, scripts); it never throws: a request that
//   gets no HTTP answer (bad address, refused connection, time-out, TLS failure, bad request
//   data, cancel) comes back with StatusCode 0 and a message in ErrorMessage.
// - `ExecuteAsync` runs the request on a worker thread and hands the response to the UI
//   thread through MainQueue, where the completion runs exactly once; with a guard, the
//   completion is dropped (and the transfer aborted) once the guard's owner is gone.
// - TLS peer and host name verification are always on. The CA bundle is the system's, or the
//   file named by the environment variable QUORVEL_CA_BUNDLE, which then replaces it.
// - Only http and https are spoken, also across redirects.
// - Time-outs: the connect time-out covers name lookup, TCP and TLS set-up; the response
//   time-out is the longest silence allowed once connected (no byte sent or received).
// - Header values and bodies are never logged; `THttpHeaders::Redacted` is for display.
#pragma once

#include "platform/net/httpheaders.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TStream;

enum class THttpMethod { Get, Post, Put, Delete, Patch, Head };

// "GET", "POST", "PUT", "DELETE", "PATCH", "HEAD".
QString HttpMethodName(THttpMethod method);
// Case-insensitive; false for other names.
bool TryParseHttpMethod(const QString& name, THttpMethod& method);
// The standard reason phrase of a status ("Not Found"), or an empty text.
QString HttpStatusText(int status);

inline constexpr qint64 kHttpDefaultMaxBodyBytes = qint64(1) << 30;  // 1 GiB

struct THttpRequest {
  THttpMethod Method = THttpMethod::Get;
  QString Url;
  THttpHeaders Headers;
  // Body bytes; sent with POST, PUT, PATCH and DELETE (an empty body is sent as length 0 for
  // POST, PUT and PATCH). Ignored for GET and HEAD.
  QByteArray Body;
  // When set, the body is read from this stream (from its position to its end) instead of
  // `Body`. The stream is only read while the request runs.
  std::shared_ptr<TStream> BodyStream;
  // When set, the answer body is written to this stream instead of THttpResponse::Body.
  // An asynchronous request writes it on the worker thread: leave it alone until completion.
  std::shared_ptr<TStream> ResponseStream;
  // Per-request settings; a negative value or an empty text takes the client's.
  int ConnectTimeoutMs = -1;
  int ResponseTimeoutMs = -1;
  QString UserAgent;
  int FollowRedirects = -1;  // -1: client's, 0: no, 1: yes
  // Redirects followed at most (a longer chain fails the request); negative: 10.
  int MaxRedirects = -1;
  // The whole request, redirects included, from the first connect to the last byte;
  // 0 or less: no limit beyond the connect and response time-outs.
  int TotalTimeoutMs = 0;
  // A body larger than this fails the request (it is not silently cut).
  qint64 MaxBodyBytes = kHttpDefaultMaxBodyBytes;
};

struct THttpResponse {
  int StatusCode = 0;        // 0: no HTTP answer
  QString StatusText;        // reason phrase of the answer (standard one when the server sent none)
  QString ErrorMessage;      // why there was no answer; empty when StatusCode > 0
  THttpHeaders Headers;      // of the final answer (after redirects)
  QByteArray Body;           // empty when a ResponseStream took it
  QString EffectiveUrl;      // the address that gave the final answer

  bool IsTransportError() const { return StatusCode == 0; }
  bool IsSuccess() const { return StatusCode >= 200 && StatusCode <= 299; }
  // The Content-Type header, its media type (lower case, no parameters) and its charset.
  QString ContentType() const { return Headers.Value(QStringLiteral("Content-Type")); }
  QString MimeType() const;
  QString Charset() const;
  // The body decoded with the answer's charset (UTF-8 when none or unknown).
  QString ContentAsString() const;
};

class THttpAsyncCall {
public:
  // Aborts the transfer; the completion still runs once, with StatusCode 0 and
  // "Request cancelled" (unless the guard's owner is gone).
  void Cancel() { FCancel.store(true); }
  bool IsCancelled() const { return FCancel.load(); }
  // True once the completion has run (or was dropped because the guard's owner is gone).
  bool IsFinished() const { return FFinished.load(); }

private:
  friend class THttpClient;
  std::atomic<bool> FCancel{false};
  std::atomic<bool> FFinished{false};
};

class THttpClient {
public:
  using TCompletion = std::function<void(const THttpResponse&)>;

  THttpClient() = default;

  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }  // <= 0: no limit of ours
  int ResponseTimeout() const { return FResponseTimeout; }
  void SetResponseTimeout(int ms) { FResponseTimeout = ms; }  // <= 0: no limit
  const QString& UserAgent() const { return FUserAgent; }
  void SetUserAgent(const QString& value) { FUserAgent = value; }
  bool FollowRedirects() const { return FFollowRedirects; }
  void SetFollowRedirects(bool value) { FFollowRedirects = value; }
  // Sent with every request unless the request has a field of the same name.
  THttpHeaders& DefaultHeaders() { return FDefaultHeaders; }
  const THttpHeaders& DefaultHeaders() const { return FDefaultHeaders; }
  // An HTTP proxy ("host" or "http://host"); an empty host means none. The password is kept
  // in memory only.
  void SetProxy(const QString& host, int port, const QString& userName = QString(),
                const QString& password = QString());

  // Blocking.
  THttpResponse Execute(const THttpRequest& request) const;
  THttpResponse Get(const QString& url, const THttpHeaders& headers = {}) const;
  THttpResponse Post(const QString& url, const QByteArray& body, const QString& contentType,
                     const THttpHeaders& headers = {}) const;
  THttpResponse Put(const QString& url, const QByteArray& body, const QString& contentType,
                    const THttpHeaders& headers = {}) const;
  THttpResponse Patch(const QString& url, const QByteArray& body, const QString& contentType,
                      const THttpHeaders& headers = {}) const;
  THttpResponse Delete(const QString& url, const THttpHeaders& headers = {}) const;

  // Asynchronous: returns at once; `done` runs later on the UI thread (never on the calling
  // stack, even when called there). Settings are taken when the call is made.
  std::shared_ptr<THttpAsyncCall> ExecuteAsync(const THttpRequest& request, TCompletion done) const;
  // As above; `done` is dropped, and the transfer aborted, once `guard` has expired.
  std::shared_ptr<THttpAsyncCall> ExecuteAsync(const THttpRequest& request, TCompletion done,
                                               std::weak_ptr<void> guard) const;

  // Asynchronous requests whose worker thread has not ended yet (a worker that has handed
  // back its answer counts until its thread's exit is over).
  static int AsyncInFlight();
  // Waits until no asynchronous worker thread is left (the completions may still be queued):
  // true means every worker thread has ended and been joined.
  static bool WaitForAsyncIdle(int timeoutMs);
  // Aborts every request running now (blocking or asynchronous), e.g. at shutdown.
  static void CancelAll();

private:
  std::shared_ptr<THttpAsyncCall> StartAsync(const THttpRequest& request, TCompletion done,
                                             std::weak_ptr<void> guard, bool hasGuard) const;
  THttpRequest Resolved(const THttpRequest& request) const;

  int FConnectTimeout = 60000;
  int FResponseTimeout = 60000;
  QString FUserAgent = QStringLiteral("Quorvel/1.0");
  bool FFollowRedirects = true;
  THttpHeaders FDefaultHeaders;
  QString FProxyHost;
  int FProxyPort = 0;
  QString FProxyUser;
  QString FProxyPassword;
};
