/*
 * Turns a call of DoOperation into an HTTP POST, and the HTTP answer back into text or an
 * exception. SoapRequest builds the envelope and headers for the caller to send; the answer then
 * goes to SoapResult, which has ParseSoapAnswer reduce the body to flags and one string. Parsing
 * reports trouble through those flags, so errors in the answer are raised in one place, where the
 * status is known too.
 */
#include "services/network/soap_binding.h"

#include "platform/net/httpclient.h"
#include "platform/rtl/exceptions.h"
#include "services/network/ai_engine.h"

#include <QXmlStreamReader>

namespace {

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

QString SoapEscape(const QString& text, bool attribute) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    char32_t code = ch.unicode();
    // A valid pair is copied whole, because its halves taken one by one would fail the check
    // below.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += ch;
      out += text[++i];
      continue;
    }
    // An unpaired surrogate or a forbidden control character ends here; 0x1 is reported as U+0001.
    if (ch.isSurrogate() || !IsXmlChar(code))
      throw EInvalidOperation(QStringLiteral("DoOperation: the text holds a character XML cannot carry (U+%1).")
                                  .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0')));
    switch (code) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      // An XML reader turns a literal CR into a line feed, so it has to travel as a reference to
      // survive.
      case '\r': out += QStringLiteral("&#13;"); break;
      case '"':
        if (attribute) {
          out += QStringLiteral("&quot;");
          break;
        }
        out += ch;
        break;
      default: out += ch;
    }
  }
  return out;
}

QString SoapDoOperationAction(const QString& ns) { return u'"' + ns + QStringLiteral("DoOperation\""); }

QByteArray SoapDoOperationEnvelope(const QString& ns, const QString& param) {
  const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
                      QStringLiteral("<soap:Envelope xmlns:soap=\"") + kSoapEnvelopeNs + QStringLiteral("\"><soap:Body>") +
                      QStringLiteral("<DoOperation xmlns=\"") + SoapEscape(ns, true) + QStringLiteral("\"><Param>") +
                      SoapEscape(param, false) +
                      QStringLiteral("</Param></DoOperation></soap:Body></soap:Envelope>");
  return xml.toUtf8();
}

TSoapAnswer ParseSoapAnswer(const QByteArray& data) noexcept {
  TSoapAnswer a;
  try {
    QXmlStreamReader xml(data);
    bool inFault = false;
    bool sawEnvelope = false;
    while (!xml.atEnd()) {
      xml.readNext();
      // Stops at the first DOCTYPE or unresolved entity reference and drops what was gathered,
      // even a result already read.
      if (xml.isDTD() || xml.isEntityReference()) {
        a = TSoapAnswer();
        a.Invalid = true;
        a.Doctype = true;
        return a;
      }
      if (xml.isStartElement()) {
        if (xml.name() == u"Envelope" && xml.namespaceUri() == kSoapEnvelopeNs) sawEnvelope = true;
        else if (xml.name() == u"Fault" && xml.namespaceUri() == kSoapEnvelopeNs) inFault = true;
        else if (inFault && xml.name() == u"faultstring" && !a.Fault) {
          // A fault found after a result overwrites Result. SoapResult tests Fault before Ok, so
          // the caller sees the fault.
          a.Result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          a.Fault = true;
        } else if (xml.name() == u"DoOperationResult" && !a.Ok && !a.Fault) {
          a.Result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          a.Ok = true;
        }
      }
      if (xml.hasError()) break;
    }
    // An error after the result was read, such as a body cut short, discards that result too.
    if (xml.hasError() || !sawEnvelope || (!a.Ok && !a.Fault)) {
      a = TSoapAnswer();
      a.Invalid = true;
    }
  } catch (...) {
    a = TSoapAnswer();
    a.Invalid = true;
  }
  return a;
}

THttpRequest SoapRequest(const QString& endpoint, const QString& ns, const QString& param) {
  THttpRequest r;
  r.Method = THttpMethod::Post;
  r.Url = endpoint;
  // Escaping can throw here, before there is a request to send.
  r.Body = SoapDoOperationEnvelope(ns, param);
  r.MaxBodyBytes = kQvServiceMaxAnswerBytes;
  r.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=utf-8"));
  r.Headers.Set(QStringLiteral("SOAPAction"), SoapDoOperationAction(ns));
  return r;
}

QString SoapResult(const THttpResponse& answer) {
  if (answer.IsTransportError()) throw Exception(QStringLiteral("DoOperation: ") + answer.ErrorMessage);
  // The body is judged before the status, because SOAP 1.1 sends a fault with HTTP 500 and its
  // faultstring says more than the status. For the same reason a 404 page with a DOCTYPE ends as
  // kSoapInvalidAnswer, not as its status line.
  const TSoapAnswer parsed = ParseSoapAnswer(answer.Body);
  if (parsed.Doctype) throw Exception(kSoapInvalidAnswer);
  if (parsed.Fault) throw Exception(parsed.Result);
  if (answer.StatusCode != 200) {
    QString line = QStringLiteral("DoOperation: HTTP %1").arg(answer.StatusCode);
    if (!answer.StatusText.isEmpty()) line += u' ' + answer.StatusText;
    throw Exception(line);
  }
  if (!parsed.Ok) throw Exception(kSoapInvalidAnswer);
  return parsed.Result;
}
