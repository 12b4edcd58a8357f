/*
 * Turns raw reply bytes into values that callers can test without touching JSON types themselves.
 * Both the session check and other readers go through ReadApiEnvelope, whose result points into
 * the parsed reply, so the JsonValue must outlive the envelope.
 */
#include "runtime/cloud/api_reply.h"

const JsonObject* TApiEnvelope::FirstObject() const {
  if (!Data || Data->IsEmpty())
    return nullptr;
  const JsonValue* first = Data->At(0);
  return first ? first->AsObject() : nullptr;
}

TApiEnvelope ReadApiEnvelope(const JsonValue* reply) {
  TApiEnvelope envelope;
  const JsonObject* object = reply ? reply->AsObject() : nullptr;
  if (!object)
    return envelope;
  envelope.IsObject = true;
  const JsonValue* status = object->Find(QStringLiteral("status"));
  // A string "true" or a number 1 leaves Status false.
  envelope.Status = status && status->IsBoolean() && status->AsBoolean();
  const JsonValue* message = object->Find(QStringLiteral("message"));
  envelope.Message = message && message->IsString() ? message->AsString() : QString();
  envelope.Data = object->GetArray(QStringLiteral("data"));
  return envelope;
}

QString ExtractRenewedToken(const JsonObject* object) {
  if (!object)
    return QString();
  // The first name holding a string wins even if that string is blank, so the second spelling is
  // then not looked at.
  for (const QString& name : {QStringLiteral("newJwtToken"), QStringLiteral("NewJwtToken")}) {
    const JsonValue* value = object->Find(name);
    if (value && value->IsString())
      return value->AsString().trimmed();
  }
  return QString();
}

std::unique_ptr<JsonValue> ParseApiReplyBody(const QByteArray& body) {
  if (body.trimmed().isEmpty())
    return nullptr;
  return ParseJson(body);
}

// A renewed token proves the session by itself, even when "status" is not true. It is looked for
// in "data"[0] if that is an object, otherwise in the reply's top level. Unparsable input keeps
// the default error text.
bool ReadSessionCheckReply(const QByteArray& body, QString& renewedToken, QString& error) {
  renewedToken.clear();
  error = QStringLiteral("Oturum geçersiz.");
  const std::unique_ptr<JsonValue> reply = ParseJson(QString::fromUtf8(body));
  const TApiEnvelope envelope = ReadApiEnvelope(reply.get());
  if (!envelope.IsObject)
    return false;
  const JsonObject* first = envelope.FirstObject();
  renewedToken = first ? ExtractRenewedToken(first) : ExtractRenewedToken(reply->AsObject());
  if (!renewedToken.isEmpty() || envelope.Status)
    return true;
  if (!envelope.Message.isEmpty())
    error = envelope.Message;
  return false;
}
