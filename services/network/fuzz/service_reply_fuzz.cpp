// Fuzz target: bytes as an answer of the remote data service, as a service definition and
// as an AI answer. Nothing may crash or throw.
#include "services/network/ai_engine.h"
#include "services/network/remote_rest.h"
#include "services/network/remote_service.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const TqvRemoteRestService::TEnvelope e = TqvRemoteRestService::Read(bytes);
  if (!e.Valid && (e.Status || e.Data)) std::abort();
  (void)TqvRemoteRestService::DataText(e.Data);
  const TQvRemoteDefinition d = TqvRemoteService::ReadDefinition(QString::fromUtf8(bytes));
  if (!d.Parsed && !d.ClientSecret.isEmpty()) std::abort();
  QString reply, error;
  const bool ok = TqvOpenAIEngine::ReadReply(bytes, reply, error);
  if (!ok && error.isEmpty()) std::abort();
  if (ok && !error.isEmpty()) std::abort();
  return 0;
}
