// The answer of a REST request, as the request's last execution left it.
#pragma once

#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class JsonValue;

class TRESTResponse {
public:
  TRESTResponse();
  ~TRESTResponse();
  TRESTResponse(const TRESTResponse&) = delete;
  TRESTResponse& operator=(const TRESTResponse&) = delete;

  int StatusCode() const { return FHttp.StatusCode; }  // 0: no HTTP answer
  const QString& StatusText() const { return FHttp.StatusText; }
  // Why there was no HTTP answer; empty otherwise.
  const QString& ErrorMessage() const { return FHttp.ErrorMessage; }
  bool HasTransportError() const { return FExecuted && FHttp.StatusCode == 0; }
  // The body as text (decoded with the answer's charset, UTF-8 by default) and as bytes.
  const QString& Content() const { return FContent; }
  const QByteArray& RawBytes() const { return FHttp.Body; }
  qint64 ContentLength() const { return FHttp.Body.size(); }
  const THttpHeaders& Headers() const { return FHttp.Headers; }
  // "name=value" lines of the headers.
  QStringList HeadersText() const { return FHttp.Headers.ToNameValueLines(); }
  QString ContentType() const { return FHttp.MimeType(); }
  QString ContentEncoding() const { return FHttp.Charset(); }
  // The address that was requested.
  const QString& FullRequestURI() const { return FRequestUri; }
  // The body parsed as JSON, or nullptr when it is empty or not JSON; owned by the response.
  const JsonValue* JSONValue() const;
  // The JSON text of JSONValue, or an empty text.
  QString JSONText() const;

  void Clear();
  // Takes over an HTTP answer (used by the request).
  void Assign(THttpResponse http, const QString& requestUri);
  std::weak_ptr<void> Token() const { return FGuard.Token(); }

private:
  THttpResponse FHttp;
  QString FContent;
  QString FRequestUri;
  bool FExecuted = false;
  mutable bool FJsonParsed = false;
  mutable std::unique_ptr<JsonValue> FJson;
  TWeakGuard FGuard;
};
