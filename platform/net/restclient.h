// The REST client, request and response triplet.
//
// A TRESTClient holds what is shared by its requests (base address, user agent, content type,
// time-outs, proxy, parameters added to every request). A TRESTRequest names the method, the
// resource (with "{name}" placeholders for URL segments) and its parameters, and fills a
// TRESTResponse when it runs:
//
//   TRESTClient client(QStringLiteral("https://host/api"));
//   TRESTRequest request(&client);
//   request.SetResource(QStringLiteral("items/{id}"));
//   request.AddParameter(QStringLiteral("id"), id, TRESTRequestParameterKind::pkURLSEGMENT);
//   request.Execute();                        // blocking; raises ERESTException without an answer
//   request.Response()->StatusCode(), ->Content(), ->JSONValue()
//
// `ExecuteAsync` runs the exchange on a worker thread; the response is filled and the
// completion runs on the UI thread. Exactly one of the two handlers runs: `onError` with the
// message when there was no HTTP answer (when given), otherwise `onDone` (the response then
// shows StatusCode 0 and ErrorMessage). A request destroyed while in flight aborts the transfer
// and runs nothing.
//
// Header parameter values are sent as they are (they are not URL-encoded); line breaks in a
// header name or value fail the request. Query, URL segment and form values are
// percent-encoded unless they carry poDoNotEncode.
#pragma once

#include "platform/net/httpclient.h"
#include "platform/net/restparams.h"
#include "platform/net/restresponse.h"
#include "platform/os/mainqueue.h"

#include <QString>

#include <functional>
#include <memory>

class JsonValue;

// The order gives the values scripts see (0..4).
enum class TRESTRequestMethod { rmPOST, rmPUT, rmGET, rmDELETE, rmPATCH };

QString RESTRequestMethodName(TRESTRequestMethod method);
THttpMethod ToHttpMethod(TRESTRequestMethod method);

inline const QString kRESTDefaultAccept = QStringLiteral("application/json, text/plain; q=0.9, text/html;q=0.8,");

class TRESTClient {
public:
  explicit TRESTClient(const QString& baseUrl = QString()) : FBaseURL(baseUrl) {}

  const QString& BaseURL() const { return FBaseURL; }
  void SetBaseURL(const QString& value) { FBaseURL = value; }
  const QString& UserAgent() const { return FUserAgent; }
  void SetUserAgent(const QString& value) { FUserAgent = value; }
  // Accept header for requests that set none.
  const QString& Accept() const { return FAccept; }
  void SetAccept(const QString& value) { FAccept = value; }
  // Content type of a body parameter that names none.
  const QString& ContentType() const { return FContentType; }
  void SetContentType(const QString& value) { FContentType = value; }
  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int ms) { FReadTimeout = ms; }
  bool HandleRedirects() const { return FHandleRedirects; }
  void SetHandleRedirects(bool value) { FHandleRedirects = value; }

  const QString& ProxyServer() const { return FProxyServer; }
  void SetProxyServer(const QString& value) { FProxyServer = value; }
  int ProxyPort() const { return FProxyPort; }
  void SetProxyPort(int value) { FProxyPort = value; }
  const QString& ProxyUsername() const { return FProxyUsername; }
  void SetProxyUsername(const QString& value) { FProxyUsername = value; }
  const QString& ProxyPassword() const { return FProxyPassword; }
  void SetProxyPassword(const QString& value) { FProxyPassword = value; }

  // Sent with every request that has no parameter of the same name.
  TRESTRequestParameterList& Params() { return FParams; }
  const TRESTRequestParameterList& Params() const { return FParams; }

  // The HTTP client configured from these settings.
  THttpClient MakeHttpClient() const;

private:
  QString FBaseURL;
  QString FUserAgent = QStringLiteral("Quorvel/1.0");
  QString FAccept;
  QString FContentType;
  int FConnectTimeout = 60000;
  int FReadTimeout = 60000;
  bool FHandleRedirects = true;
  QString FProxyServer;
  int FProxyPort = 0;
  QString FProxyUsername;
  QString FProxyPassword;
  TRESTRequestParameterList FParams;
};

class TRESTRequest {
public:
  using TCompletion = std::function<void()>;
  using TError = std::function<void(const QString& message)>;

  explicit TRESTRequest(TRESTClient* client = nullptr, TRESTResponse* response = nullptr);
  ~TRESTRequest();
  TRESTRequest(const TRESTRequest&) = delete;
  TRESTRequest& operator=(const TRESTRequest&) = delete;

  TRESTClient* Client() const { return FClient; }
  void SetClient(TRESTClient* client) { FClient = client; }
  // The bound response, or the request's own one when none is bound.
  TRESTResponse* Response() const { return FResponse ? FResponse : FOwnResponse.get(); }
  void SetResponse(TRESTResponse* response) { FResponse = response; }

  TRESTRequestMethod Method() const { return FMethod; }
  void SetMethod(TRESTRequestMethod value) { FMethod = value; }
  const QString& Resource() const { return FResource; }
  void SetResource(const QString& value) { FResource = value; }
  // Accept header; empty: the client's, else kRESTDefaultAccept.
  const QString& Accept() const { return FAccept; }
  void SetAccept(const QString& value) { FAccept = value; }
  // Time-outs in ms; 0 or less: the client's. `SetTimeout` sets both.
  int ConnectTimeout() const { return FConnectTimeout; }
  void SetConnectTimeout(int ms) { FConnectTimeout = ms; }
  int ReadTimeout() const { return FReadTimeout; }
  void SetReadTimeout(int ms) { FReadTimeout = ms; }
  void SetTimeout(int ms) { FConnectTimeout = ms; FReadTimeout = ms; }

  TRESTRequestParameterList& Params() { return FParams; }
  const TRESTRequestParameterList& Params() const { return FParams; }
  TRESTRequestParameter& AddParameter(const QString& name, const QString& value,
                                      TRESTRequestParameterKind kind = TRESTRequestParameterKind::pkGETorPOST,
                                      TRESTRequestParameterOptions options = 0);
  // The body (one per request; a new one replaces the old). An empty content type takes the
  // client's, else "text/plain; charset=UTF-8" for text and "application/octet-stream" for bytes.
  void AddBody(const QString& text, const QString& contentType = QString());
  void AddBody(const QByteArray& bytes, const QString& contentType = QString());
  void AddBody(const JsonValue& json);  // compact JSON with non-ASCII escaped, "application/json"
  // Removes the body and the form fields.
  void ClearBody();

  // Runs after each execution once the response is filled (on the UI thread for ExecuteAsync).
  std::function<void()> OnAfterExecute;

  // The address the request goes to (with the query when `withQuery`).
  QString GetFullRequestURL(bool withQuery = true) const;
  // The HTTP request these settings make. Raises ERESTException for bad settings.
  THttpRequest BuildHttpRequest() const;

  // Blocking. An HTTP answer of any status fills the response; no answer fills it with
  // StatusCode 0 and raises ERESTException with the reason.
  void Execute();
  // Raises ERESTException at once when the request cannot be started.
  void ExecuteAsync(TCompletion onDone, TError onError = {});
  bool IsExecuting() const { return FExecuting; }
  // Aborts an asynchronous execution in flight (its handlers still run once).
  void Cancel();

private:
  void Finish(THttpResponse http, const QString& uri, const std::weak_ptr<void>& responseToken, bool bound);

  TRESTClient* FClient = nullptr;
  TRESTResponse* FResponse = nullptr;
  std::unique_ptr<TRESTResponse> FOwnResponse;
  TRESTRequestMethod FMethod = TRESTRequestMethod::rmGET;
  QString FResource;
  QString FAccept;
  int FConnectTimeout = 0;
  int FReadTimeout = 0;
  TRESTRequestParameterList FParams;
  bool FExecuting = false;
  std::shared_ptr<THttpAsyncCall> FCall;
  TWeakGuard FGuard;
};
