// The food-ordering service's one SOAP 1.1 operation, document/literal, without WSDL:
//
//   POST <soapEndpoint>
//   Content-Type: text/xml; charset=utf-8
//   SOAPAction: "<namespace>DoOperation"
//
//   <?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="..."><soap:Body>
//   <DoOperation xmlns="<namespace>"><Param>text</Param></DoOperation></soap:Body></soap:Envelope>
//
// The answer's first DoOperationResult element is the result; a Fault raises its faultstring.
// Answers with a DOCTYPE, malformed ones and ones over 16 MiB are refused.
#pragma once

#include <QByteArray>
#include <QString>

inline const QString kSoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kSoapInvalidAnswer = QStringLiteral("DoOperation: invalid SOAP answer.");

// "&", "<", ">" escaped (and '"' when `attribute`), CR as "&#13;". Raises EInvalidOperation
// for a character XML 1.0 cannot carry.
QString SoapEscape(const QString& text, bool attribute);
// The request envelope of DoOperation(param).
QByteArray SoapDoOperationEnvelope(const QString& ns, const QString& param);
// The SOAPAction header value, quoted.
QString SoapDoOperationAction(const QString& ns);

struct TSoapAnswer {
  bool Ok = false;        // a DoOperationResult was found
  QString Result;
  bool Fault = false;     // a soap:Fault was found (Result holds its faultstring)
  bool Invalid = false;   // DOCTYPE, malformed, or neither of the two
  bool Doctype = false;
};
// Never throws.
TSoapAnswer ParseSoapAnswer(const QByteArray& xml) noexcept;

struct THttpRequest;
struct THttpResponse;
// The HTTP request of DoOperation(param); raises for a character XML cannot carry.
THttpRequest SoapRequest(const QString& endpoint, const QString& ns, const QString& param);
// The result of an answer, or raises Exception with the fault string, kSoapInvalidAnswer,
// "DoOperation: HTTP <code> <reason>" or the transport's reason.
QString SoapResult(const THttpResponse& answer);
