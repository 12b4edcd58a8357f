// TQVRest: the REST object scripts create with NewRest (no owner: the script or the project
// session frees it).
//
// A thin owner of the platform REST client, request and response. The answer fields
// (`Response`, `JSONResponse`, `StreamResponse`, `StatusCode`, ...) are filled after each
// execution on the UI thread. `ExecuteAsync` completes exactly once: `OnCompleted` fires after
// an answer and after a failure alike (a failure leaves StatusCode 0 and `LastError`
// "Error executing request: <reason>"); a second execution while one runs raises; freeing the
// object aborts a running one silently. Stream bodies are copied when they are set, so the
// script may free its stream at once.
#pragma once

#include "platform/component/component.h"
#include "platform/net/restclient.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/stringlist.h"
#include "platform/typeinfo/typeof.h"
#include "services/network/json_answer.h"

#include <memory>

inline const QString kQvRestUserAgent = QStringLiteral("Quorvel TqvRest/1.0");
inline const QString kQvRestBodyName = QStringLiteral("qvBody");
inline const QString kQvRestStreamBodyName = QStringLiteral("qvStreamBody");

class TQVRest : public TComponent {
  QV_OBJECT(TQVRest)
public:
  TQVRest();
  ~TQVRest() override;

  QString BaseURL() const { return FRestClient.BaseURL(); }
  void SetBaseURL(const QString& v) { FRestClient.SetBaseURL(v); }
  int Method() const { return int(FRestRequest.Method()); }
  void SetMethod(int v);
  QString Accept() const { return FRestRequest.Accept(); }
  void SetAccept(const QString& v) { FRestRequest.SetAccept(v); }
  QString GetResource() const { return FRestRequest.Resource(); }
  void SetResource(const QString& v) { FRestRequest.SetResource(v); }

  const QString& Response() const { return FResponse; }
  // The answer parsed as JSON, or null when it was empty or not JSON.
  const JsonValue* JSONResponse() const { return FRestResponse.JSONValue(); }
  // The same as a script view (made when first asked for, until the next answer).
  TJSONValue* JSONResponseView();
  // Raw answer bytes (position 0), or null when the answer had none.
  TMemoryStream* StreamResponse() const { return FStreamResponse.get(); }
  int StatusCode() const { return FRestResponse.StatusCode(); }
  QString StatusText() const { return FRestResponse.StatusText(); }
  TStringList* GetResponseHeaders();
  const QString& LastError() const { return FLastError; }

  QString Body() const;
  void SetBody(const QString& text);
  TStringList* FormDataBody();
  void SetFormDataBody(const TStringList& fields);
  TStream* StreamBody() const;
  void SetStreamBody(TStream* stream);
  const QString& ContentType() const { return FContentType; }
  void SetContentType(const QString& v);
  int SecureProtocols() const { return FSecureProtocols; }
  void SetSecureProtocols(int v) { FSecureProtocols = v; }
  int GetConnectTimeout() const;
  void SetConnectTimeout(int ms);
  QString ProxyServer() const { return FRestClient.ProxyServer(); }
  void SetProxyServer(const QString& v) { FRestClient.SetProxyServer(v); }
  int ProxyPort() const { return FRestClient.ProxyPort(); }
  void SetProxyPort(int v) { FRestClient.SetProxyPort(v); }
  QString ProxyUsername() const { return FRestClient.ProxyUsername(); }
  void SetProxyUsername(const QString& v) { FRestClient.SetProxyUsername(v); }
  QString ProxyPassword() const { return FRestClient.ProxyPassword().isEmpty() ? QString() : QStringLiteral("********"); }
  void SetProxyPassword(const QString& v) { FRestClient.SetProxyPassword(v); }

  TNotifyEvent OnCompleted;

  void AddHeader(const QString& AKey, const QString& AValue);
  void RemoveHeader(const QString& AKey);
  QString GetHeader(const QString& AKey) const;
  void AddQuery(const QString& AKey, const QString& AValue);
  void RemoveQuery(const QString& AKey);
  QString GetQuery(const QString& AKey) const;
  void AddUrlSegment(const QString& AKey, const QString& AValue);
  void RemoveUrlSegment(const QString& AKey);
  QString GetUrlSegment(const QString& AKey) const;
  TStringList* ListHeaders();
  TStringList* ListQuery();
  TStringList* ListUrlSegment();
  void AddBody(const QString& ABody, const QString& AContentType);
  void AddStreamBody(TStream* ABody, const QString& AContentType);
  void ClearBody();
  void ClearParams();
  void Execute();
  void ExecuteAsync();
  bool IsExecuting() const { return FRestRequest.IsExecuting(); }
  void CompletedTrigger() { OnCompleted.Invoke(this); }

  // Makes the memory streams the object owns and hands out (the answer's bytes, the copy of a
  // stream body). The script API sets a maker of script-visible streams at start-up; without
  // one they are plain memory streams.
  using TStreamMaker = std::unique_ptr<TMemoryStream> (*)();
  static void SetStreamMaker(TStreamMaker maker);
  // The same for the line list the listing members fill and hand out (ResponseHeaders,
  // FormDataBody, ListHeaders, ...): one list per object, made with the object.
  using TListMaker = std::unique_ptr<TStringList> (*)();
  static void SetListMaker(TListMaker maker);

  // The request as it stands (for callers in C++).
  TRESTRequest& Request() { return FRestRequest; }
  TRESTClient& Client() { return FRestClient; }

private:
  using Kind = TRESTRequestParameterKind;
  void AfterExecute();
  TStringList* List(Kind kind);
  QString Get(const QString& key, Kind kind) const;

  TRESTClient FRestClient;
  TRESTResponse FRestResponse;
  TRESTRequest FRestRequest;
  QString FResponse;
  std::unique_ptr<TMemoryStream> FStreamResponse;
  std::unique_ptr<TJSONValue> FJSONView;
  std::unique_ptr<TMemoryStream> FStreamBodyCopy;
  std::unique_ptr<TStringList> FHeaders;
  QString FContentType = QStringLiteral("application/json");
  QString FLastError;
  int FSecureProtocols = 0;
};
