/*
 * Builds HTTP requests, sends them on the calling thread and turns each answer into a returned
 * body or an exception. Get and the raw-body Post fill a THttpRequest and hand it to Run, which
 * applies the component's settings and records code, text and content type. The form Post encodes
 * its lines, then goes through the raw-body Post. The recorded values describe the latest request,
 * so read them before starting another.
 */
#include "services/network/idhttp.h"

#include "platform/rtl/stringlist.h"


QString IdFormEncode(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  QString out;
  out.reserve(utf8.size());
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : utf8) {
    // Unsigned, because a plain char above 0x7F can be negative and would index kHex out of range.
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
        c == '.' || c == '_') {
      out += QChar(c);
    } else if (c == ' ') {
      out += u'+';
    } else {
      out += u'%';
      // High nibble first: "/" is 0x2F, so indexes 2 and 15 give "%2F".
      out += QChar(kHex[c >> 4]);
      out += QChar(kHex[c & 15]);
    }
  }
  return out;
}

TIdHTTP::TIdHTTP(TComponent* AOwner) : TComponent(AOwner) {}

QString TIdHTTP::Get(const QString& url) {
  THttpRequest r;
  r.Method = THttpMethod::Get;
  r.Url = url;
  return Run(std::move(r));
}

QString TIdHTTP::Post(const QString& url, const TStringList& fields) {
  QString body;
  for (int i = 0; i < fields.Count(); ++i) {
    const QString line = fields.Strings(i);
    if (line.isEmpty()) continue;
    // Tests the body, not i, so skipped empty lines leave no stray separator.
    if (!body.isEmpty()) body += u'&';
    // Splits at the first "=" only: "a=1=2" becomes "a=1%3D2". A line without one is sent as a
    // bare name.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) body += IdFormEncode(line);
    else body += IdFormEncode(line.left(eq)) + u'=' + IdFormEncode(line.mid(eq + 1));
  }
  // Nothing is lost in Latin-1, as the encoded body is pure ASCII.
  return Post(url, body.toLatin1(), kIdFormContentType);
}

QString TIdHTTP::Post(const QString& url, const QByteArray& body, const QString& contentType) {
  THttpRequest r;
  r.Method = THttpMethod::Post;
  r.Url = url;
  r.Body = body;
  r.Headers.Set(QStringLiteral("Content-Type"), contentType);
  return Run(std::move(r));
}

QString TIdHTTP::Run(THttpRequest request) {
  // Cleared before sending, so a transport failure leaves 0 and empty texts instead of the
  // previous answer's.
  FResponseCode = 0;
  FResponseText.clear();
  FContentType.clear();
  THttpClient client;
  client.SetConnectTimeout(FConnectTimeout);
  client.SetResponseTimeout(FReadTimeout);
  client.SetFollowRedirects(FHandleRedirects);
  client.SetUserAgent(FUserAgent);
  if (!FProxyServer.trimmed().isEmpty()) client.SetProxy(FProxyServer, FProxyPort, FProxyUsername, FProxyPassword);
  request.MaxBodyBytes = FMaxResponseBytes;
  const THttpResponse answer = client.Execute(request);
  if (answer.IsTransportError()) throw EIdSocketError(answer.ErrorMessage);
  // Recorded before the status check, so they can still be read after EIdHTTPProtocolException.
  FResponseCode = answer.StatusCode;
  FResponseText = answer.StatusText;
  FContentType = answer.ContentType();
  const QString body = answer.ContentAsString();
  if (answer.StatusCode >= 400) {
    // The protocol version is fixed text, not taken from the answer. Without a status text the
    // line ends at the code.
    QString line = QStringLiteral("HTTP/1.1 %1").arg(answer.StatusCode);
    if (!answer.StatusText.isEmpty()) line += u' ' + answer.StatusText;
    throw EIdHTTPProtocolException(answer.StatusCode, line, body);
  }
  return body;
}

QV_CLASS(TIdHTTP, TComponent)
  .Factory(ComponentFactory<TIdHTTP>())
  .Property("ConnectTimeout", &TIdHTTP::ConnectTimeout, &TIdHTTP::SetConnectTimeout).Published().Default(kIdDefaultTimeoutMs)
  .Property("ReadTimeout", &TIdHTTP::ReadTimeout, &TIdHTTP::SetReadTimeout).Published().Default(kIdDefaultTimeoutMs)
  .Property("HandleRedirects", &TIdHTTP::HandleRedirects, &TIdHTTP::SetHandleRedirects).Published().Default(true)
  .Property("UserAgent", &TIdHTTP::UserAgent, &TIdHTTP::SetUserAgent).Published()
  .Property("ProxyServer", &TIdHTTP::ProxyServer, &TIdHTTP::SetProxyServer).Published()
  .Property("ProxyPort", &TIdHTTP::ProxyPort, &TIdHTTP::SetProxyPort).Published().Default(0)
  .Property("ProxyUsername", &TIdHTTP::ProxyUsername, &TIdHTTP::SetProxyUsername).Published()
  .Property("ProxyPassword", &TIdHTTP::ProxyPassword, &TIdHTTP::SetProxyPassword).Stored(false)
  .Property("ResponseCode", &TIdHTTP::ResponseCode)
  .Property("ResponseText", &TIdHTTP::ResponseText)
  .Method("Get", qOverload<const QString&>(&TIdHTTP::Get)).Params({"AURL"})
QV_END_CLASS
