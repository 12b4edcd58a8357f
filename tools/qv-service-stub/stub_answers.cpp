// The answers of the stub kinds (no sockets here).
#include "tools/qv-service-stub/stub_server.h"

#include "platform/json/json.h"

#include <QXmlStreamReader>

namespace qvstub {

// Matches the exact lower-case word. On false, kind keeps its earlier value.
bool ParseKind(const QString& text, TStubKind& kind) {
  if (text == u"echo") kind = TStubKind::Echo;
  else if (text == u"ai") kind = TStubKind::Ai;
  else if (text == u"soap") kind = TStubKind::Soap;
  else if (text == u"remote") kind = TStubKind::Remote;
  else return false;
  return true;
}

// The comparison is exact, so the name has to be passed in lower case as the callers here do. The
// first match wins, and a missing header looks the same as an empty one.
QByteArray TStubRequest::Header(const char* lowerName) const {
  for (const auto& [n, v] : Headers)
    if (n == lowerName) return v;
  return {};
}

namespace {

// Leaves ContentType alone, so these replies go out with the default of TStubReply.
TStubReply Json(int status, const JsonValue& v) {
  TStubReply r;
  r.Status = status;
  r.Body = WriteJsonUtf8(v, JsonStyle::Escaped);
  return r;
}

TStubReply JsonError(int status, const QString& message) {
  JsonObject o;
  o.AddObject(QStringLiteral("error"))->AddString(QStringLiteral("message"), message);
  return Json(status, o);
}

// The special paths are tried first, and what fits none of them is described back to the caller as
// JSON. A malformed or out-of-range number falls through as well: "/status/700" gets a 200 reply
// that echoes the request.
TStubReply Echo(const TStubRequest& q) {
  TStubReply r;
  if (q.Path == u"/text") {
    r.ContentType = "text/plain; charset=utf-8";
    r.Body = "hello";
    return r;
  }
  if (q.Path == u"/empty") {
    r.ContentType = "text/plain";
    return r;
  }
  if (q.Path.startsWith(QStringLiteral("/status/"))) {
    bool ok = false;
    const int status = q.Path.mid(8).toInt(&ok);
    if (ok && status >= 200 && status <= 599) {
      r.Status = status;
      r.ContentType = "text/plain; charset=utf-8";
      r.Body = "status " + QByteArray::number(status);
      return r;
    }
  }
  if (q.Path.startsWith(QStringLiteral("/bytes/"))) {
    bool ok = false;
    const int n = q.Path.mid(7).toInt(&ok);
    // The upper limit is 16777216 bytes, itself included, and bounds what one request can make the
    // stub allocate. "/bytes/4" answers "bbbb", and "/bytes/0" an empty body.
    if (ok && n >= 0 && n <= (16 << 20)) {
      r.ContentType = "application/octet-stream";
      r.Body = QByteArray(n, 'b');
      return r;
    }
  }
  if (q.Path.startsWith(QStringLiteral("/html/"))) {
    // Escaped because the rest of the path is placed into the page twice, as its title and as the
    // link text.
    const QString title = q.Path.mid(6).toHtmlEscaped();
    r.ContentType = "text/html; charset=utf-8";
    r.Body = (QStringLiteral("<!DOCTYPE html><html><head><title>") + title +
              QStringLiteral("</title></head><body><a id=\"link\" href=\"/html/next\" target=\"_blank\">") + title +
              QStringLiteral("</a></body></html>"))
                 .toUtf8();
    return r;
  }
  JsonObject o;
  o.AddString(QStringLiteral("method"), q.Method);
  o.AddString(QStringLiteral("path"), q.Path);
  o.AddString(QStringLiteral("query"), q.Query);
  JsonObject* h = o.AddObject(QStringLiteral("headers"));
  for (const auto& [n, v] : q.Headers) h->AddString(QString::fromLatin1(n), QString::fromUtf8(v));
  o.AddString(QStringLiteral("body"), QString::fromUtf8(q.Body));
  return Json(200, o);
}

// The checks run in the order method, key, body, so a GET without a key gets 405, not 401. The
// path is not looked at.
TStubReply Ai(const TStubOptions& options, const TStubRequest& q) {
  if (q.Method != u"POST") return JsonError(405, QStringLiteral("Method not allowed."));
  // With no key configured every request is refused, so a test that wants a completion has to
  // start the stub with --key.
  if (options.Key.isEmpty() || q.Header("authorization") != "Bearer " + options.Key.toUtf8())
    return JsonError(401, QStringLiteral("Incorrect API key provided."));
  // The body only has to be a JSON object; nothing in it affects the reply, whose content is the
  // configured text.
  if (!ParseJsonObject(q.Body)) return JsonError(400, QStringLiteral("We could not parse the JSON body of your request."));
  JsonObject o;
  o.AddString(QStringLiteral("id"), QStringLiteral("chatcmpl-stub"));
  o.AddString(QStringLiteral("object"), QStringLiteral("chat.completion"));
  JsonObject* choice = o.AddArray(QStringLiteral("choices"))->AddObject();
  choice->AddInteger(QStringLiteral("index"), 0);
  JsonObject* message = choice->AddObject(QStringLiteral("message"));
  message->AddString(QStringLiteral("role"), QStringLiteral("assistant"));
  message->AddString(QStringLiteral("content"), options.Reply);
  choice->AddString(QStringLiteral("finish_reason"), QStringLiteral("stop"));
  return Json(200, o);
}

// The ampersand must be replaced first; otherwise "<" would become "&lt;" and then "&amp;lt;".
QString XmlText(const QString& s) {
  QString out = s;
  out.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
  return out;
}

const char kSoapNs[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Inserts inner as it stands, so callers have to pass markup whose text parts already went through
// XmlText.
TStubReply SoapEnvelope(int status, const QString& inner) {
  TStubReply r;
  r.Status = status;
  r.ContentType = "text/xml; charset=utf-8";
  r.Body = (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") +
            QLatin1String(kSoapNs) + QStringLiteral("\"><soap:Body>") + inner +
            QStringLiteral("</soap:Body></soap:Envelope>"))
               .toUtf8();
  return r;
}

TStubReply SoapFault(const QString& text) {
  return SoapEnvelope(500, QStringLiteral("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>") +
                               XmlText(text) + QStringLiteral("</faultstring></soap:Fault>"));
}

TStubReply Soap(const TStubOptions& options, const TStubRequest& q) {
  if (q.Method != u"POST") return SoapFault(QStringLiteral("Only POST is served."));
  // The expected header value includes the double quotes, and nothing is put between the namespace
  // and the operation. Namespace "urn:x/" expects "urn:x/DoOperation" in quotes, so any separator
  // belongs in the option.
  const QByteArray action = '"' + options.Namespace.toUtf8() + "DoOperation\"";
  if (q.Header("soapaction") != action) return SoapFault(QStringLiteral("Unknown SOAPAction."));
  QXmlStreamReader xml(q.Body);
  // Each flag can turn true only after the one before it, so a DoOperation that starts before the
  // Body, or a Body before the Envelope, does not count. Prefixes do not matter, as names are
  // compared with their namespaces.
  bool envelope = false, body = false, operation = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isDTD()) return SoapFault(QStringLiteral("DTDs are not accepted."));
    if (!xml.isStartElement()) continue;
    if (xml.name() == u"Envelope" && xml.namespaceUri() == QLatin1String(kSoapNs)) envelope = true;
    else if (xml.name() == u"Body" && xml.namespaceUri() == QLatin1String(kSoapNs)) body = envelope;
    else if (xml.name() == u"DoOperation" && xml.namespaceUri() == options.Namespace) operation = body;
  }
  // The loop also ends on a parse error, so a document cut off after DoOperation is still answered
  // with a fault.
  if (xml.hasError() || !operation) return SoapFault(QStringLiteral("The request is not a DoOperation envelope."));
  // A reply option of "FAULT:no stock" yields a fault with the text "no stock", but only for a
  // request that passed the checks above.
  if (options.Reply.startsWith(QStringLiteral("FAULT:"))) return SoapFault(options.Reply.mid(6));
  return SoapEnvelope(200, QStringLiteral("<DoOperationResponse xmlns=\"") + XmlText(options.Namespace) +
                               QStringLiteral("\"><DoOperationResult>") + XmlText(options.Reply) +
                               QStringLiteral("</DoOperationResult></DoOperationResponse>"));
}

}  // namespace

// Picks the answer by the configured kind alone. The return after the switch covers a value
// outside the listed kinds.
TStubReply Answer(const TStubOptions& options, const TStubRequest& request) {
  switch (options.Kind) {
    case TStubKind::Echo: return Echo(request);
    case TStubKind::Ai: return Ai(options, request);
    case TStubKind::Soap: return Soap(options, request);
    case TStubKind::Remote: return RemoteAnswer(options, request);
  }
  return JsonError(500, QStringLiteral("Unknown kind."));
}

}  // namespace qvstub
