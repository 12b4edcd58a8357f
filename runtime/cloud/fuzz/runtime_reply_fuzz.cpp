// Bytes as the reply of every runtime cloud service: the readers must never crash, hang or leak,
// whatever the service sends.
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/cloud_data_service.h"
#include "runtime/cloud/project_script_service.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::unique_ptr<JsonValue> reply = ParseApiReplyBody(bytes);
  const TApiEnvelope envelope = ReadApiEnvelope(reply.get());
  (void)envelope.FirstObject();
  if (reply && reply->AsObject())
    (void)ExtractRenewedToken(reply->AsObject());
  QString token, error;
  (void)ReadSessionCheckReply(bytes, token, error);
  bool ok = false;
  const QVector<TParamRow> rows = TProjectScriptService::ReadParamRows(reply.get(), &ok);
  (void)TProjectScriptService::MainSource(rows);
  (void)TProjectScriptService::CollectUnits(rows);
  (void)TProjectScriptService::FindParam(rows, QStringLiteral("MAIN"));
  const QString text = QString::fromUtf8(bytes);
  (void)TProjectScriptService::UserDataErrorMessage(text, 500);
  (void)TProjectScriptService::IsIdentityErrorText(text);
  try {
    (void)TCloudDataService::PrepareCloudSaveBody(text, QStringLiteral("F"), QStringLiteral("P"));
  } catch (const Exception&) {
  }
  return 0;
}
