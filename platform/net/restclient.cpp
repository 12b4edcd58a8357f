/*
 * Turns a parameter list into one HTTP request, runs it and stores the answer in a response
 * object. BuildHttpRequest merges the request's parameters with the client's, takes the address
 * from GetFullRequestURL and picks one kind of body; both must agree on where the pkGETorPOST
 * fields go. Execute sends the result on the calling thread and throws on a transport error, while
 * ExecuteAsync reports through callbacks after Finish has stored the answer. FExecuting allows one
 * execution at a time, and both ways drop the transient parameters once an answer or a failure is
 * in.
 */
#include "platform/net/restclient.h"

#include "platform/json/json.h"
#include "platform/net/netexceptions.h"
#include "platform/net/urlbuilder.h"
#include "platform/rtl/streams.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using Kind = TRESTRequestParameterKind;

QString RESTRequestMethodName(TRESTRequestMethod method)
{
  return HttpMethodName(ToHttpMethod(method));
}

THttpMethod ToHttpMethod(TRESTRequestMethod method)
{
  switch (method) {
  case TRESTRequestMethod::rmPOST: return THttpMethod::Post;
  case TRESTRequestMethod::rmPUT: return THttpMethod::Put;
  case TRESTRequestMethod::rmGET: return THttpMethod::Get;
  case TRESTRequestMethod::rmDELETE: return THttpMethod::Delete;
  case TRESTRequestMethod::rmPATCH: return THttpMethod::Patch;
  }
  return THttpMethod::Get;
}

// Returns a separate client by value, so later changes to this object's settings do not reach a
// request already started. The client's parameters are not passed on here; Effective merges them
// in.
THttpClient TRESTClient::MakeHttpClient() const
{
  THttpClient http;
  http.SetConnectTimeout(FConnectTimeout);
  http.SetResponseTimeout(FReadTimeout);
  http.SetUserAgent(FUserAgent);
  http.SetFollowRedirects(FHandleRedirects);
  http.SetProxy(FProxyServer, FProxyPort, FProxyUsername, FProxyPassword);
  return http;
}

// The own response is created even when one is bound, so that Finish has a place for the answer if
// the bound one is destroyed during an asynchronous run.
TRESTRequest::TRESTRequest(TRESTClient* client, TRESTResponse* response)
    : FClient(client), FResponse(response), FOwnResponse(std::make_unique<TRESTResponse>())
{
}

TRESTRequest::~TRESTRequest()
{
  // Closures handed out so far become no-ops; the transfer in flight is aborted.
  FGuard.Reset();
  if (FCall)
    FCall->Cancel();
}

TRESTRequestParameter& TRESTRequest::AddParameter(const QString& name, const QString& value, Kind kind,
                                                  TRESTRequestParameterOptions options)
{
  return FParams.AddItem(name, value, kind, options);
}

namespace {

const QString kBodyName = QStringLiteral("body");

// The effective parameters: the request's, then the client's whose names the request lacks.
TRESTRequestParameterList Effective(const TRESTRequestParameterList& own, const TRESTClient* client)
{
  // The name alone decides, whatever the kind: a query parameter "id" of the request hides a
  // header parameter "id" of the client. Duplicates within the request's own list are kept.
  TRESTRequestParameterList all = own;
  if (client)
    for (const TRESTRequestParameter& p : client->Params())
      if (all.IndexOf(p.Name) < 0)
        all.Add(p);
  return all;
}

// Methods that send pkGETorPOST fields in the body. DELETE is not among them, so its fields go
// into the query, although BuildHttpRequest lets it carry an explicit body or files.
bool IsBodyMethod(TRESTRequestMethod m)
{
  return m == TRESTRequestMethod::rmPOST || m == TRESTRequestMethod::rmPUT || m == TRESTRequestMethod::rmPATCH;
}

QString SegmentResource(const QString& resource, const TRESTRequestParameterList& params)
{
  QString out = resource;
  for (const TRESTRequestParameter& p : params) {
    if (p.Kind != Kind::pkURLSEGMENT)
      continue;
    // With "orders/{id}" and id = 42 this gives "orders/42". A placeholder without a matching
    // parameter stays in the text.
    const QString value = p.DoNotEncode() ? p.Value : Url::EncodePathSegment(p.Value);
    const QString placeholder = QLatin1Char('{') + p.Name + QLatin1Char('}');
    out.replace(placeholder, value, Qt::CaseInsensitive);
  }
  return out;
}

QByteArray StreamBytes(TStream* stream)
{
  // Reads from the start whatever the current position is, then puts the position back, so the
  // same stream can be sent again by a later execution.
  const qint64 keep = stream->Position();
  stream->SetPosition(0);
  QByteArray bytes = stream->ReadRemaining();
  stream->SetPosition(keep);
  return bytes;
}

QByteArray BodyBytes(const TRESTRequestParameter& p)
{
  // A stream wins over bytes, and bytes win over text.
  if (p.Stream)
    return StreamBytes(p.Stream);
  if (p.HasBytes)
    return p.Bytes;
  return p.Value.toUtf8();
}

QByteArray QuotedPartName(const QString& text)
{
  QByteArray out = text.toUtf8();
  // Backslashes must be doubled first, or those added in front of quotes would be doubled too: a"b
  // becomes a\"b. Line breaks are percent-encoded because a raw one would end the part's header
  // line.
  out.replace('\\', "\\\\");
  out.replace('"', "\\\"");
  out.replace('\r', "%0D");
  out.replace('\n', "%0A");
  return out;
}

} // namespace

QString TRESTRequest::GetFullRequestURL(bool withQuery) const
{
  const TRESTRequestParameterList params = Effective(FParams, FClient);
  const QString base = FClient ? FClient->BaseURL().trimmed() : QString();
  QString url = Url::EscapeUnsafe(Url::Join(base, SegmentResource(FResource.trimmed(), params)));
  if (!withQuery)
    return url;
  const bool formInBody = IsBodyMethod(FMethod);
  bool hasBody = false;
  for (const TRESTRequestParameter& p : params)
    hasBody = hasBody || p.Kind == Kind::pkREQUESTBODY;
  for (const TRESTRequestParameter& p : params) {
    // A pkGETorPOST field goes into the query when the method has no form body or an explicit body
    // takes its place. For a POST with a=1, the field is sent as a form, but as soon as a
    // pkREQUESTBODY is present it moves to the query. BuildHttpRequest relies on this when it lets
    // the explicit body win over the form.
    const bool query = p.Kind == Kind::pkQUERY || (p.Kind == Kind::pkGETorPOST && (!formInBody || hasBody));
    if (query)
      url = Url::AppendQuery(url, p.Name, p.Value, !p.DoNotEncode());
  }
  return url;
}

// Throws ERESTException for bad request data before anything is sent. The body is the explicit one
// if present, else a multipart body if there are files, else a URL-encoded form; with none of
// these it stays empty and no Content-Type is added.
THttpRequest TRESTRequest::BuildHttpRequest() const
{
  if (!FClient)
    throw ERESTException(QStringLiteral("The request has no client"));
  if (FClient->BaseURL().trimmed().isEmpty() && FResource.trimmed().isEmpty())
    throw ERESTException(QStringLiteral("The request has no address: both the base URL and the resource are empty"));

  // This local copy must stay unchanged until the end of the method, since `body` and `files`
  // point into it.
  const TRESTRequestParameterList params = Effective(FParams, FClient);
  THttpRequest http;
  http.Method = ToHttpMethod(FMethod);
  http.Url = GetFullRequestURL(true);
  // Only a positive time-out of the request counts; zero or less takes the client's.
  http.ConnectTimeoutMs = FConnectTimeout > 0 ? FConnectTimeout : FClient->ConnectTimeout();
  http.ResponseTimeoutMs = FReadTimeout > 0 ? FReadTimeout : FClient->ReadTimeout();

  QString accept = FAccept;
  if (accept.isEmpty())
    accept = FClient->Accept();
  if (accept.isEmpty())
    accept = kRESTDefaultAccept;
  // Set before the loop, so a header parameter named Accept replaces it. Cookie and Content-Type
  // are set after the loop and replace header parameters of those names.
  http.Headers.Set(QStringLiteral("Accept"), accept);

  QStringList cookies;
  const TRESTRequestParameter* body = nullptr;
  QList<QPair<QString, QString>> form;
  QList<const TRESTRequestParameter*> files;
  for (const TRESTRequestParameter& p : params) {
    switch (p.Kind) {
    case Kind::pkHTTPHEADER:
      if (!THttpHeaders::IsValidName(p.Name))
        throw ERESTException(QStringLiteral("Invalid HTTP header name \"%1\"").arg(p.Name));
      if (!THttpHeaders::IsValidValue(p.Value))
        throw ERESTException(QStringLiteral("Invalid value of HTTP header \"%1\": line breaks are not allowed").arg(p.Name));
      http.Headers.Set(p.Name, p.Value);
      break;
    case Kind::pkCOOKIE:
      cookies.append(p.Name + QLatin1Char('=') + (p.DoNotEncode() ? p.Value : Url::EncodeQueryValue(p.Value)));
      break;
    case Kind::pkREQUESTBODY:
      body = &p;  // the last body in list order is the one sent
      break;
    case Kind::pkGETorPOST:
      if (IsBodyMethod(FMethod))
        form.append({p.Name, p.Value});
      break;
    case Kind::pkFILE:
      files.append(&p);
      break;
    case Kind::pkURLSEGMENT:
    case Kind::pkQUERY:
      break;
    }
  }
  if (!cookies.isEmpty()) {
    const QString cookie = cookies.join(QStringLiteral("; "));
    // Names and do-not-encode values enter the cookie text as they are, so the joined line is
    // checked as a whole.
    if (!THttpHeaders::IsValidValue(cookie))
      throw ERESTException(QStringLiteral("Invalid cookie value: line breaks are not allowed"));
    http.Headers.Set(QStringLiteral("Cookie"), cookie);
  }

  // For GET, a body or file parameter is left out without an error; DELETE may send either.
  const bool bodyAllowed = http.Method != THttpMethod::Get && http.Method != THttpMethod::Head;
  if (body && bodyAllowed) {
    QString type = body->ContentType;
    if (type.isEmpty())
      type = FClient->ContentType();
    if (type.isEmpty())
      type = (body->HasBytes || body->Stream) ? QStringLiteral("application/octet-stream")
                                              : QStringLiteral("text/plain; charset=UTF-8");
    try {
      // The bytes are read now, on the calling thread, so an asynchronous worker never touches the
      // caller's stream. A read failure is rethrown as ERESTException, the type callers already
      // expect from here.
      http.Body = BodyBytes(*body);
    } catch (const Exception& e) {
      throw ERESTException(QStringLiteral("Cannot read the request body: %1").arg(e.Message()));
    }
    http.Headers.Set(QStringLiteral("Content-Type"), type);
  } else if (!files.isEmpty() && bodyAllowed) {
    // The parts are not searched for the boundary; 64 random bits make a clash with their content
    // very unlikely.
    const QByteArray boundary = "----QuorvelFormBoundary" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray out;
    for (const auto& field : form) {
      out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QuotedPartName(field.first) +
             "\"\r\n\r\n" + field.second.toUtf8() + "\r\n";
    }
    for (const TRESTRequestParameter* f : files) {
      QByteArray data;
      QString fileName;
      // The type is written unquoted into the part's header, where a line break would start
      // another header line.
      if (!THttpHeaders::IsValidValue(f->ContentType))
        throw ERESTException(QStringLiteral("Invalid content type of file \"%1\": line breaks are not allowed").arg(f->Name));
      if (f->Stream || f->HasBytes) {
        try {
          data = f->Stream ? StreamBytes(f->Stream) : f->Bytes;
        } catch (const Exception& e) {
          throw ERESTException(QStringLiteral("Cannot read file \"%1\": %2").arg(f->Name, e.Message()));
        }
        // With a stream or bytes, Value serves only as the file name, and its directories are
        // dropped: "docs/a.txt" is sent as "a.txt". Without them, Value is the path of the file to
        // read.
        fileName = f->Value.isEmpty() ? f->Name : QFileInfo(f->Value).fileName();
      } else {
        QFile file(f->Value);
        if (!file.open(QIODevice::ReadOnly))
          throw ERESTException(QStringLiteral("Cannot open file \"%1\": %2").arg(f->Value, file.errorString()));
        data = file.readAll();
        fileName = QFileInfo(f->Value).fileName();
      }
      const QString type = f->ContentType.isEmpty() ? QStringLiteral("application/octet-stream") : f->ContentType;
      out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QuotedPartName(f->Name) +
             "\"; filename=\"" + QuotedPartName(fileName) + "\"\r\nContent-Type: " + type.toUtf8() + "\r\n\r\n" +
             data + "\r\n";
    }
    // The closing boundary carries two extra dashes, which mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    http.Body = out;
    http.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data; boundary=") +
                                                         QString::fromLatin1(boundary));
  } else if (!form.isEmpty()) {
    QString text;
    // Walks the parameters again instead of `form`, which has lost the do-not-encode flag. Fields
    // a = 1 and b = 2 give "a=1&b=2".
    for (const TRESTRequestParameter& p : params) {
      if (p.Kind != Kind::pkGETorPOST)
        continue;
      if (!text.isEmpty())
        text += QLatin1Char('&');
      text += p.DoNotEncode() ? p.Name + QLatin1Char('=') + p.Value
                              : Url::EncodeFormValue(p.Name) + QLatin1Char('=') + Url::EncodeFormValue(p.Value);
    }
    http.Body = text.toUtf8();
    http.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
  }
  return http;
}

void TRESTRequest::AddBody(const QString& text, const QString& contentType)
{
  // Earlier bodies are removed first, so the request holds one at most. Adding a body also moves
  // pkGETorPOST fields of a POST into the query.
  FParams.RemoveKind(Kind::pkREQUESTBODY);
  FParams.AddItem(kBodyName, text, Kind::pkREQUESTBODY, poDoNotEncode, contentType);
}

void TRESTRequest::AddBody(const QByteArray& bytes, const QString& contentType)
{
  FParams.RemoveKind(Kind::pkREQUESTBODY);
  FParams.AddBytes(kBodyName, bytes, Kind::pkREQUESTBODY, contentType);
}

void TRESTRequest::AddBody(const JsonValue& json)
{
  AddBody(WriteJson(json, JsonStyle::Escaped), QStringLiteral("application/json"));
}

void TRESTRequest::ClearBody()
{
  FParams.RemoveKind(Kind::pkREQUESTBODY);
  FParams.RemoveKind(Kind::pkFILE);
  // Depends on the method set at the time of the call: under GET these fields belong to the query
  // and are kept.
  if (IsBodyMethod(FMethod))
    FParams.RemoveKind(Kind::pkGETorPOST);
}

void TRESTRequest::Execute()
{
  if (FExecuting)
    throw ERESTException(QStringLiteral("The request is already executing"));
  // Built before FExecuting is set, because it may throw and would otherwise leave the request
  // marked as executing.
  const THttpRequest http = BuildHttpRequest();
  const THttpClient client = FClient->MakeHttpClient();
  FExecuting = true;
  THttpResponse answer = client.Execute(http);
  FExecuting = false;
  TRESTResponse* response = Response();
  response->Assign(std::move(answer), http.Url);
  FParams.RemoveTransient();
  if (OnAfterExecute)
    OnAfterExecute();
  // Thrown last, so the response is filled and OnAfterExecute has run even for a failed transfer.
  if (response->HasTransportError())
    throw ERESTException(response->ErrorMessage());
}

// Errors in building the request are thrown here to the caller; onError hears only of transport
// errors.
void TRESTRequest::ExecuteAsync(TCompletion onDone, TError onError)
{
  if (FExecuting)
    throw ERESTException(QStringLiteral("The request is already executing"));
  const THttpRequest http = BuildHttpRequest();
  const THttpClient client = FClient->MakeHttpClient();
  const QString uri = http.Url;
  // A default weak_ptr counts as expired, so `bound` is needed to tell "no response was bound"
  // from "the bound response is gone".
  const bool bound = FResponse != nullptr;
  const std::weak_ptr<void> responseToken = bound ? FResponse->Token() : std::weak_ptr<void>();
  FExecuting = true;
  // The guard makes sure `this` is alive whenever the completion runs.
  FCall = client.ExecuteAsync(
      http,
      [this, uri, responseToken, bound, onDone = std::move(onDone), onError = std::move(onError)](
          const THttpResponse& answer) {
        // Must come first: the callbacks then find the response filled and may start the next
        // execution. Response() is read after it because Finish may have switched to the own
        // response.
        Finish(answer, uri, responseToken, bound);
        TRESTResponse* response = Response();
        if (response->HasTransportError() && onError) {
          onError(response->ErrorMessage());
          return;
        }
        // Without an onError, onDone runs after a transport error too and has to look at the
        // response itself.
        if (onDone)
          onDone();
      },
      FGuard.Token());
}

void TRESTRequest::Finish(THttpResponse http, const QString& uri, const std::weak_ptr<void>& responseToken,
                          bool bound)
{
  // Cleared before OnAfterExecute runs, so that the handler can execute the request again.
  FExecuting = false;
  FCall.reset();
  if (bound && responseToken.expired())
    FResponse = nullptr;  // the bound response is gone: answer into our own
  Response()->Assign(std::move(http), uri);
  FParams.RemoveTransient();
  if (OnAfterExecute)
    OnAfterExecute();
}

void TRESTRequest::Cancel()
{
  // Affects asynchronous runs only, as Execute sets no FCall. The request stays marked as
  // executing until the completion arrives and Finish clears the flag.
  if (FCall)
    FCall->Cancel();
}
