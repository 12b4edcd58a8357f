// Bytes as the reply of every runtime cloud service, and as the message of a crash report: the
// readers must never crash, hang or leak, whatever the service sends, and a crash report built
// from any message is valid JSON that keeps the message.
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/cloud_data_service.h"
#include "runtime/cloud/crash_reporter.h"
#include "platform/json/json_value.h"
#include "runtime/cloud/project_script_service.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The report names the device: its id file goes to a private folder, never the user's.
  static QTemporaryDir documents;
  static const bool placed = [] {
    qputenv("QUORVEL_DOCUMENTS_DIR", documents.path().toUtf8());
    return true;
  }();
  (void)placed;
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
  const QString kind = TCrashReporter::ReportKindOf(text);
  const QString cls = TCrashReporter::ExceptionClassOf(text);
  (void)TCrashReporter::IsSyntaxError(text);
  const QString report = TCrashReporter::BuildCrashReportJson(QStringLiteral("R"), kind, cls, text);
  const std::unique_ptr<JsonValue> parsed = ParseApiReplyBody(report.toUtf8());
  if (!parsed || !parsed->AsObject())
    __builtin_trap();  // a queue file the service could not read
  try {
    (void)TCloudDataService::PrepareCloudSaveBody(text, QStringLiteral("F"), QStringLiteral("P"));
  } catch (const Exception&) {
  }
  return 0;
}
