// What crosses the wire: one request in, one answer out, and the answer envelope
// {"status": bool, "message": text, "data": [...]}.
#pragma once

#include "platform/json/json.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace qvcloud {

// Size limits of request bodies.
inline constexpr qint64 kMaxJsonBodyBytes = qint64(8) << 20;
inline constexpr qint64 kMaxUploadBytes = qint64(64) << 20;
inline constexpr qint64 kMaxCrashReportBytes = qint64(64) << 10;

struct TCloudRequest {
  QString Method;    // upper case
  QString Path;      // as received, without the query; percent-decoded
  QByteArray Query;  // raw query text, without "?"
  std::vector<std::pair<QByteArray, QByteArray>> Headers;  // names in lower case
  QByteArray Body;
  QString Origin;  // "https://127.0.0.1:47443": where the service is reached

  QByteArray Header(const QByteArray& lowerName) const;
  void SetHeader(const QByteArray& name, const QByteArray& value);
};

struct TCloudReply {
  int Status = 200;
  QByteArray ContentType = QByteArrayLiteral("application/json; charset=utf-8");
  QByteArray Body;
  std::vector<std::pair<QByteArray, QByteArray>> Headers;
  // An envelope not yet written (OkReply): written by Seal, outside the service's lock.
  std::shared_ptr<JsonArray> PendingData;
  QString PendingMessage;

  void Seal();
};

// A failure a handler reports to the caller: the status and the short English message.
struct TCloudError {
  int Status;
  QString Message;
};

// {"status":true,"message":message,"data":data} (data an empty array when null).
TCloudReply OkReply(std::unique_ptr<JsonArray> data = nullptr, const QString& message = QString());
// As above with one object as the only data element.
TCloudReply OkReply(std::unique_ptr<JsonObject> first, const QString& message = QString());
// {"status":false,"message":message,"data":[]}.
TCloudReply ErrorReply(int status, const QString& message);
// The body of an envelope in the compact escaped form.
QByteArray EnvelopeBytes(bool status, const QString& message, const JsonArray& data);

// Query text into name/value pairs: percent-decoded (UTF-8), "+" a blank.
std::vector<std::pair<QString, QString>> ParseQuery(const QByteArray& query);
QString PercentDecode(const QByteArray& text, bool plusIsBlank);

// GUID text as stored: trimmed, braces dropped, upper case.
QString NormalizeGuid(const QString& text);
// "2025-03-01T14:05:09Z" of Unix seconds.
QString FormatUtc(qint64 unixSeconds);
// The other way; false when the text is not in that form.
bool ParseUtc(const QString& text, qint64& unixSeconds);

}  // namespace qvcloud
