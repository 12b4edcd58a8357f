/*
 * Builds answer envelopes and converts the texts that cross the wire: headers, queries, GUIDs and
 * UTC times. A successful answer is made in two steps: OkReply only holds the data, and Seal later
 * writes it into Body through EnvelopeBytes. ErrorReply writes its body at once. ParseQuery splits
 * the raw text first and leaves the decoding of each piece to PercentDecode.
 */
#include "cloud/wire.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdio>

namespace qvcloud {

// The comparison is exact, so lowerName must be in lower case, as SetHeader stores names. A
// missing header and an empty one look the same.
QByteArray TCloudRequest::Header(const QByteArray& lowerName) const {
  for (const auto& [n, v] : Headers)
    if (n == lowerName) return v;
  return QByteArray();
}

void TCloudRequest::SetHeader(const QByteArray& name, const QByteArray& value) {
  const QByteArray lower = name.toLower();
  for (auto& [n, v] : Headers)
    if (n == lower) {
      v = value;
      return;
    }
  Headers.emplace_back(lower, value);
}

QByteArray EnvelopeBytes(bool status, const QString& message, const JsonArray& data) {
  // Written by hand around the data so that the member order is fixed and no copy is made.
  QByteArray out = status ? QByteArrayLiteral("{\"status\":true,\"message\":")
                          : QByteArrayLiteral("{\"status\":false,\"message\":");
  JsonString m(message);
  // The escaped form is plain ASCII, so toLatin1 loses nothing.
  out += m.ToJson(JsonStyle::Escaped).toLatin1();
  out += ",\"data\":";
  out += data.ToJson(JsonStyle::Escaped).toLatin1();
  out += '}';
  return out;
}

// Body stays empty until Seal runs, so the reply must be sealed before Body is used.
TCloudReply OkReply(std::unique_ptr<JsonArray> data, const QString& message) {
  TCloudReply r;
  r.PendingData = data ? std::shared_ptr<JsonArray>(std::move(data)) : std::make_shared<JsonArray>();
  r.PendingMessage = message;
  return r;
}

void TCloudReply::Seal() {
  // Error replies and replies already sealed have no pending data, so calling this again changes
  // nothing.
  if (!PendingData) return;
  Body = EnvelopeBytes(true, PendingMessage, *PendingData);
  PendingData.reset();
}

TCloudReply OkReply(std::unique_ptr<JsonObject> first, const QString& message) {
  auto a = std::make_unique<JsonArray>();
  a->Add(std::move(first));
  return OkReply(std::move(a), message);
}

TCloudReply ErrorReply(int status, const QString& message) {
  TCloudReply r;
  r.Status = status;
  r.Body = EnvelopeBytes(false, message, JsonArray());
  return r;
}

QString PercentDecode(const QByteArray& text, bool plusIsBlank) {
  QByteArray out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both hex digits must be present. A cut-off or malformed escape falls through and is kept as
    // text.
    if (c == '%' && i + 2 < text.size()) {
      const int h = hex(text[i + 1]), l = hex(text[i + 2]);
      if (h >= 0 && l >= 0) {
        // For %2B this gives 2 * 16 + 11 = 43, a plus; `continue` keeps it from being turned into
        // a blank below.
        out += char(h * 16 + l);
        i += 2;
        continue;
      }
    }
    out += (plusIsBlank && c == '+') ? ' ' : c;
  }
  // Decoded only at the end because one character may span several escapes, as %C3%A7 does for ç.
  return QString::fromUtf8(out);
}

std::vector<std::pair<QString, QString>> ParseQuery(const QByteArray& query) {
  std::vector<std::pair<QString, QString>> out;
  for (const QByteArray& part : query.split('&')) {
    if (part.isEmpty()) continue;
    // Only the first = divides, so "a=b=c" gives the name a and the value "b=c".
    const int eq = part.indexOf('=');
    if (eq < 0)
      out.emplace_back(PercentDecode(part, true), QString());
    else
      out.emplace_back(PercentDecode(part.left(eq), true), PercentDecode(part.mid(eq + 1), true));
  }
  return out;
}

QString NormalizeGuid(const QString& text) {
  QString s = text.trimmed();
  if (s.startsWith(u'{') && s.endsWith(u'}') && s.size() >= 2) s = s.mid(1, s.size() - 2).trimmed();
  return s.toUpper();
}

QString FormatUtc(qint64 unixSeconds) {
  // Civil date of a day number (proleptic Gregorian), without the time-zone machinery.
  qint64 days = unixSeconds / 86400;
  qint64 secs = unixSeconds % 86400;
  // Division rounds towards zero, so times before 1970 borrow a day: -1 becomes day -1 with 86399
  // seconds, 1969-12-31T23:59:59Z.
  if (secs < 0) {
    secs += 86400;
    --days;
  }
  // Counts days from 0000-03-01. With years starting in March the leap day comes last. Day 11016
  // gives z = 730484, era 4, doe 146096, yoe 399, doy 365, mp 11, and so 2000-02-29.
  const qint64 z = days + 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const qint64 d = doy - (153 * mp + 2) / 5 + 1;
  const qint64 m = mp < 10 ? mp + 3 : mp - 9;
  const qint64 y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", (long long)y, (long long)m, (long long)d,
                (long long)(secs / 3600), (long long)(secs / 60 % 60), (long long)(secs % 60));
  return QString::fromLatin1(buf);
}

bool ParseUtc(const QString& text, qint64& unixSeconds) {
  QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
  if (!dt.isValid()) return false;
  // The text was parsed as local time. This keeps the date and clock reading but takes them as
  // UTC; without it the result would shift by the local offset.
  dt.setTimeZone(QTimeZone::utc());
  unixSeconds = dt.toSecsSinceEpoch();
  return true;
}

}  // namespace qvcloud
