// Fuzz target: bytes as an answer of the remote data service, as a service definition and
// as an AI answer, and as a JSON answer scripts walk by path (its first line the path). Nothing
// may crash or throw.
#include "services/network/ai_engine.h"
#include "services/network/json_answer.h"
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
  const qsizetype cut = bytes.indexOf('\n');
  const QString path = QString::fromUtf8(cut < 0 ? QByteArray() : bytes.left(cut));
  if (auto root = TJSONValue::MakeRoot(ParseJson(cut < 0 ? bytes : bytes.mid(cut + 1))))
    if (TJSONValue* v = root->FindValue(path)) {
      (void)v->Value();
      (void)v->ToJSON();
      if (auto* a = dynamic_cast<TJSONArray*>(v)) (void)a->Get(a->Count() - 1);
    }
  return 0;
}
