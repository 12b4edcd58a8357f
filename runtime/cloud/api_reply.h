// Reading the cloud's replies: pure functions, no I/O.
//
// The envelope every runtime service reads is {"status", "message", "data"}: "status" counts only
// as a JSON true, "message" only as a JSON string, "data" is an array (single results are its
// first element).
#pragma once

#include "platform/json/json.h"

#include <QByteArray>
#include <QString>

#include <memory>

struct TApiEnvelope {
  bool IsObject = false;          // the reply was a JSON object at all
  bool Status = false;
  QString Message;
  const JsonArray* Data = nullptr;  // nullptr unless "data" is an array
  // "data"[0] when it is an object, else nullptr.
  const JsonObject* FirstObject() const;
};

// Reads the envelope of a parsed reply (nullptr or a non-object gives IsObject false).
TApiEnvelope ReadApiEnvelope(const JsonValue* reply);

// "newJwtToken", else "NewJwtToken", trimmed; empty when the object is nullptr or has neither.
QString ExtractRenewedToken(const JsonObject* object);

// The body of a 2xx answer as the success callback gets it: nullptr when the trimmed body is
// empty or is not JSON.
std::unique_ptr<JsonValue> ParseApiReplyBody(const QByteArray& body);

// The session check's verdict on a 2xx answer: true when the session holds. `renewedToken` is the
// token the service handed out (possibly empty); `error` the text when it does not hold.
bool ReadSessionCheckReply(const QByteArray& body, QString& renewedToken, QString& error);
