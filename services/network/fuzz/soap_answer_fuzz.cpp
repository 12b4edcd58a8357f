// Fuzz target: bytes as the answer of the SOAP operation. Nothing may crash; an answer with a
// DOCTYPE is never read, and a result comes only from an envelope.
#include "services/network/soap_binding.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const TSoapAnswer a = ParseSoapAnswer(bytes);
  if (a.Ok && a.Fault) std::abort();
  if ((a.Ok || a.Fault) && (a.Invalid || !bytes.contains("Envelope"))) std::abort();
  if (a.Doctype && !a.Invalid) std::abort();
  // The text as a parameter: it either escapes to a well-formed envelope or is refused.
  try {
    const QString text = QString::fromUtf8(bytes);
    const QByteArray envelope = SoapDoOperationEnvelope(QStringLiteral("http://tempuri.org/"), text);
    if (envelope.contains("<!") || !envelope.endsWith("</soap:Envelope>")) std::abort();
  } catch (...) {
  }
  return 0;
}
