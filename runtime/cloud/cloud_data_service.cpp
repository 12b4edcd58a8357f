/*
 * Turns list, save, SQL and mail requests into JSON posts and judges their replies. Each operation
 * builds its body, hands it to TApiClient and passes two closures: one reads the reply through
 * ReadApiEnvelope, the other turns a transport error into text. The reply closures check in a
 * fixed order, first the object, then its status, then the data where the operation needs it, and
 * the first check that fails decides the message. Nothing is kept between calls, so the closures
 * carry copies of the caller's callbacks.
 */
#include "runtime/cloud/cloud_data_service.h"

#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"
#include "runtime/cloud/api_client.h"
#include "runtime/cloud/api_reply.h"
#include "runtime/cloud/cloud_texts.h"

namespace {

// Indexed by source number minus one, so the order is part of the interface: moving an entry sends
// scripts to another table. Whole paths are stored because the last segment differs, "listof" for
// the first entry and "listoff" for the others.
const char* const kListPaths[kCloudDataSourceCount] = {
    "Items/listof",     "Products/listoff", "Customers/listoff", "Tasks/listoff",
    "Employees/listoff", "Threads/listoff", "Types/listoff",     "Members/listoff",
    "Groups/listoff",   "Masters/listoff",  "Activities/listoff"};

// The message of a TApiError as the operation reports it.
QString HttpFailureText(const QString& message, int status, const char* emptyText) {
  if (status > 0)
    return FillPlaceholders(QStringLiteral("HTTP %d: %s"), {QString::number(status), message});
  if (emptyText && message.trimmed().isEmpty())
    return CloudText(emptyText);
  return message;
}

// emptyText is captured as a bare pointer and read only when the error arrives, so it must outlive
// the request; the callers pass string literals or nullptr.
TApiError ErrorRelay(TCloudListError onError, const char* emptyText) {
  return [onError = std::move(onError), emptyText](const QString& message, int status) {
    if (onError)
      onError(HttpFailureText(message, status, emptyText));
  };
}

// Callbacks are optional, and calling an empty std::function would throw. The reply closures write
// "return Fail(...)" so that reporting an error also leaves the closure before onSuccess can be
// reached.
void Fail(const TCloudListError& onError, const QString& text) {
  if (onError)
    onError(text);
}

// The service's own message is preferred; one made only of blanks counts as missing and gives way
// to the operation's bilingual fallback.
QString FailedMessage(const TApiEnvelope& envelope, const char* fallback) {
  return envelope.Message.trimmed().isEmpty() ? CloudText(fallback) : envelope.Message;
}

}  // namespace

// Sources count from 1: 2 reads index 1, "Products/listoff", while 0 and 12 give an empty path,
// which FetchList reports without sending.
QString TCloudDataService::CloudListEndpoint(int source) {
  if (source < 1 || source > kCloudDataSourceCount)
    return QString();
  return QString::fromLatin1(kListPaths[source - 1]);
}

// Source 2 has its slash at index 8, so "Products" is kept and the result is
// "Products/insertupdate". An unknown source yields an empty list path, where indexOf returns -1
// and the result stays empty.
QString TCloudDataService::CloudSaveEndpoint(int source) {
  const QString list = CloudListEndpoint(source);
  const qsizetype slash = list.indexOf(QLatin1Char('/'));
  if (slash < 0)
    return QString();
  return list.left(slash) + QStringLiteral("/insertupdate");
}

void TCloudDataService::FetchList(int source, const QString& firmGuid, const QString& projectGuid,
                                  const QString& filterGuid, const QString& filterText, TCloudListSuccess onSuccess,
                                  TCloudListError onError) {
  const QString path = CloudListEndpoint(source);
  if (path.isEmpty()) {
    Fail(onError, CloudText("This cloud datasource is not supported yet: %d|Bu cloud datasource henüz desteklenmiyor: %d",
                            QString::number(source)));
    return;
  }
  auto body = std::make_unique<JsonObject>();
  body->AddString(QStringLiteral("FirmGuid"), firmGuid);
  body->AddString(QStringLiteral("ProjectGuid"), projectGuid);
  body->AddString(QStringLiteral("FilterGuid"), filterGuid);
  body->AddString(QStringLiteral("FilterStr"), filterText);
  // Both callbacks are captured by copy, since onError is needed again for the ErrorRelay below.
  TApiSuccess ok = [onSuccess, onError](const JsonValue* reply) {
    const TApiEnvelope envelope = ReadApiEnvelope(reply);
    if (!envelope.IsObject)
      return Fail(onError, CloudText("The cloud service did not return a valid JSON object.|Cloud servisi geçerli bir JSON nesnesi döndürmedi."));
    if (!envelope.Status)
      return Fail(onError, FailedMessage(envelope, "The cloud query service returned a failed response.|Cloud sorgu servisi başarısız cevap döndürdü."));
    // The array is only checked for here; what onSuccess receives is the whole reply object, not
    // its data field alone.
    if (!envelope.Data)
      return Fail(onError, CloudText("The cloud service data field is not a JSON array.|Cloud servisinin data alanı bir JSON dizisi değil."));
    if (onSuccess)
      onSuccess(reply->ToJson(JsonStyle::Escaped));
  };
  TApiClient::PostJson(path, std::move(body), std::move(ok), ErrorRelay(onError, nullptr));
}

// Accepts a single row or an array of rows and stamps the given firm and project on each,
// overriding what the script supplied. {"Name":"x"} becomes a one-row array whose row ends in the
// two ids and Rec_Deleted 0. An empty array passes and comes back as "[]".
QString TCloudDataService::PrepareCloudSaveBody(const QString& rowsJson, const QString& firmGuid,
                                                const QString& projectGuid) {
  std::unique_ptr<JsonValue> parsed = ParseJson(rowsJson);
  if (!parsed)
    throw EConvertError(CloudText("Cloud data to save is not valid JSON.|Kaydedilecek cloud verisi geçerli JSON değil."));
  std::unique_ptr<JsonArray> rows;
  if (parsed->IsArray()) {
    // release() hands the parsed tree to rows without a copy; the cast relies on the IsArray test
    // just before.
    rows.reset(static_cast<JsonArray*>(parsed.release()));
  } else if (parsed->IsObject()) {
    rows = std::make_unique<JsonArray>();
    rows->Add(std::move(parsed));
  } else {
    throw EConvertError(CloudText("Cloud data to save must be a JSON object or array.|Kaydedilecek cloud verisi JSON nesnesi veya dizisi olmalı."));
  }
  for (qsizetype i = 0; i < rows->Count(); ++i) {
    JsonObject* row = rows->At(i)->AsObject();
    if (!row)
      throw EConvertError(CloudText("Cloud data array item %d is not a JSON object.|Cloud veri dizisinin %d. elemanı JSON nesnesi değil.",
                                    QString::number(i + 1)));
    // Remove is repeated until it finds nothing, because a parsed row may hold the same key more
    // than once and a leftover could compete with the value added next.
    while (row->Remove(QStringLiteral("FirmGuid"))) {}
    while (row->Remove(QStringLiteral("ProjectGuid"))) {}
    row->AddString(QStringLiteral("FirmGuid"), firmGuid);
    row->AddString(QStringLiteral("ProjectGuid"), projectGuid);
    // true marks the row deleted (1), false keeps it live (0).
    const JsonValue* flag = row->Find(QStringLiteral("Rec_Deleted"));
    // Read before the removal below, which would destroy the value flag points to. A missing or
    // null flag counts as 0, true as 1, the string "1" as 1, and text that is no integer as 0.
    const qint64 deleted = flag && !flag->IsNull() ? JsonValueAsInteger(flag, true) : 0;
    while (row->Remove(QStringLiteral("Rec_Deleted"))) {}
    row->AddInteger(QStringLiteral("Rec_Deleted"), deleted);
  }
  return rows->ToJson(JsonStyle::Escaped);
}

void TCloudDataService::SaveData(int source, const QString& firmGuid, const QString& projectGuid,
                                 const QString& rowsJson, TCloudSaveSuccess onSuccess, TCloudListError onError) {
  const QString path = CloudSaveEndpoint(source);
  if (path.isEmpty()) {
    Fail(onError, CloudText("Insert/update is not supported for this cloud datasource: %d|Bu cloud datasource için insertupdate desteklenmiyor: %d",
                            QString::number(source)));
    return;
  }
  QString body;
  // Unusable rows end here as an error callback, so the exception doesn't reach the caller and
  // nothing is posted.
  try {
    body = PrepareCloudSaveBody(rowsJson, firmGuid, projectGuid);
  } catch (const Exception& e) {
    Fail(onError, e.Message());
    return;
  }
  TApiSuccess ok = [onSuccess, onError](const JsonValue* reply) {
    const TApiEnvelope envelope = ReadApiEnvelope(reply);
    if (!envelope.IsObject)
      return Fail(onError, CloudText("The insert/update service did not return a valid JSON object.|Insert/update servisi geçerli bir JSON nesnesi döndürmedi."));
    if (!envelope.Status)
      return Fail(onError, FailedMessage(envelope, "The cloud save service returned a failed response.|Cloud kayıt servisi başarısız cevap döndürdü."));
    // The guid stays empty when the reply has no first object or none of the three names; neither
    // case fails the save. The first name present wins, even if its value is null.
    QString resultGuid;
    if (const JsonObject* r = envelope.FirstObject()) {
      for (const QString& name : {QStringLiteral("RESULT_GUID"), QStringLiteral("Result_GUID"), QStringLiteral("ResultGuid")}) {
        if (r->Contains(name)) {
          resultGuid = JsonValueAsText(r->Find(name));
          break;
        }
      }
      // A good status isn't enough: a RESULT_ID of 0 or less also means failure. Text that is no
      // integer converts to 0, and so does a boolean because of the false argument, so both are
      // failures too. A reply without RESULT_ID passes. The error text comes from ERR, then
      // Description, then the fixed sentence.
      if (r->Contains(QStringLiteral("RESULT_ID")) &&
          JsonValueAsInteger(r->Find(QStringLiteral("RESULT_ID")), false) <= 0) {
        const QString err = r->GetString(QStringLiteral("ERR"));
        const QString description = r->GetString(QStringLiteral("Description"));
        if (!err.trimmed().isEmpty())
          return Fail(onError, err);
        if (!description.trimmed().isEmpty())
          return Fail(onError, description);
        return Fail(onError, CloudText("Insert/update returned RESULT_ID=0.|Insert/update işlemi RESULT_ID=0 döndürdü."));
      }
    }
    if (onSuccess)
      onSuccess(envelope.Message, resultGuid);
  };
  TApiClient::PostJsonText(path, body, std::move(ok), ErrorRelay(onError, nullptr));
}

void TCloudDataService::ExecuteQuery(const QString& firmGuid, const QString& projectGuid, const QString& sql,
                                     TCloudListSuccess onSuccess, TCloudListError onError) {
  // The keys here start in lower case, unlike the "FirmGuid" and "ProjectGuid" of the list and
  // save bodies, so the code that fills those can't simply be shared.
  auto body = std::make_unique<JsonObject>();
  body->AddString(QStringLiteral("firmGuid"), firmGuid);
  body->AddString(QStringLiteral("projectGuid"), projectGuid);
  body->AddString(QStringLiteral("queryText"), sql);
  TApiSuccess ok = [onSuccess, onError](const JsonValue* reply) {
    const TApiEnvelope envelope = ReadApiEnvelope(reply);
    if (!envelope.IsObject)
      return Fail(onError, CloudText("The SQL query service did not return a valid JSON object.|SQL sorgu servisi geçerli bir JSON nesnesi döndürmedi."));
    if (!envelope.Status)
      return Fail(onError, FailedMessage(envelope, "The SQL query service returned a failed response.|SQL sorgu servisi başarısız cevap döndürdü."));
    if (!envelope.Data)
      return Fail(onError, CloudText("The SQL query response has no data array.|SQL sorgu cevabında data dizisi bulunamadı."));
    // No result set at all is a success with an empty list, handled before At(0) needs an element.
    if (envelope.Data->IsEmpty()) {
      if (onSuccess)
        onSuccess(QStringLiteral("[]"));
      return;
    }
    // The data field is an array of result sets, and only the first is delivered:
    // [[{"A":1}],[{"B":2}]] gives [{"A":1}]. A first element that is a plain row object is an
    // error.
    const JsonValue* first = envelope.Data->At(0);
    if (!first || !first->IsArray())
      return Fail(onError, CloudText("The first SQL result-set is not a JSON array.|SQL sorgunun ilk result-set değeri JSON dizisi değil."));
    if (onSuccess)
      onSuccess(first->ToJson(JsonStyle::Escaped));
  };
  TApiClient::PostJson(QStringLiteral("Template/ExecuteQuery"), std::move(body), std::move(ok),
                       ErrorRelay(onError, "The SQL query request failed.|SQL sorgu isteği başarısız oldu."));
}

// onSuccess has the type TCloudListError only because that is the one-string signature; it
// receives the service's message. The data field isn't looked at, so a true status is enough for
// success.
void TCloudDataService::SendNoReplay(const QString& firmGuid, const QString& projectGuid, const QString& recipients,
                                     const QString& subject, const QString& bodyText, TCloudListError onSuccess,
                                     TCloudListError onError) {
  auto body = std::make_unique<JsonObject>();
  body->AddString(QStringLiteral("firmGuid"), firmGuid);
  body->AddString(QStringLiteral("projectGuid"), projectGuid);
  body->AddString(QStringLiteral("recipients"), recipients);
  body->AddString(QStringLiteral("subject"), subject);
  body->AddString(QStringLiteral("bodyText"), bodyText);
  TApiSuccess ok = [onSuccess, onError](const JsonValue* reply) {
    const TApiEnvelope envelope = ReadApiEnvelope(reply);
    if (!envelope.IsObject)
      return Fail(onError, CloudText("The mail service did not return a valid JSON object.|E-posta servisi geçerli bir JSON nesnesi döndürmedi."));
    if (!envelope.Status)
      return Fail(onError, FailedMessage(envelope, "The mail service returned a failed response.|E-posta servisi başarısız cevap döndürdü."));
    if (onSuccess)
      onSuccess(envelope.Message);
  };
  TApiClient::PostJson(QStringLiteral("Mail/SendNoReplay"), std::move(body), std::move(ok),
                       ErrorRelay(onError, "The mail request failed.|E-posta isteği başarısız oldu."));
}
