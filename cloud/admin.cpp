/*
 * Keeps a bounded in-memory history of requests and a list of fault rules, both shared between
 * threads. A request's entry is masked and cut before the lock is taken, then numbered, stored and
 * trimmed under it; ToJson later renders the list under the same lock. Fault rules are parsed from
 * JSON first and then added. A request held by Stall sleeps on a condition variable until Release
 * raises a generation counter or its time runs out. Each class guards its state with its own
 * mutex.
 */
#include "cloud/admin.h"

#include "cloud/crypto.h"
#include "cloud/wire.h"

#include <chrono>

namespace qvcloud {

namespace {
// Looks at the top-level members of a JSON object. A body in which nothing was replaced is
// returned byte for byte; otherwise the object is written out anew, so its spacing may differ from
// what was sent.
QByteArray MaskPasswords(const QString& path, const QByteArray& body) {
  if (!path.contains(QStringLiteral("/auth/"), Qt::CaseInsensitive) || body.isEmpty()) return body;
  auto obj = ParseJsonObject(body);
  if (!obj) return body;
  bool changed = false;
  for (qsizetype i = 0; i < obj->Count(); ++i) {
    if (obj->NameAt(i).contains(QStringLiteral("password"), Qt::CaseInsensitive)) {
      obj->Set(obj->NameAt(i), std::make_unique<JsonString>(QStringLiteral("***")));
      changed = true;
    }
  }
  return changed ? obj->ToJson(JsonStyle::Escaped).toUtf8() : body;
}
}  // namespace

void TRequestLog::Add(TLoggedRequest e) {
  for (auto& [name, value] : e.Headers) {
    // The comparison is case-sensitive, so header names must arrive in lower case.
    if (name == "authorization" || name == "x-quorvel-admin" || name == "cookie") {
      // "Bearer abc" has its space at 6, so "Bearer " is kept and "abc" becomes "sha256:" plus 16
      // hex digits. Without a space, the whole value is hashed.
      const int sp = value.indexOf(' ');
      const QByteArray scheme = sp > 0 ? value.left(sp + 1) : QByteArray();
      value = scheme + "sha256:" + Sha256(value.mid(sp + 1).trimmed()).toHex().left(16);
    }
  }
  // Taken before the cut: a body of 100000 bytes is logged with BodySize 100000 but 65536 bytes of
  // Body.
  e.BodySize = e.Body.size();
  e.Body = MaskPasswords(e.Path, e.Body.left(kLoggedBodyBytes));
  std::lock_guard<std::mutex> lock(FLock);
  e.Id = FNextId++;
  FBodyBytes += e.Body.size();
  FItems.push_back(std::move(e));
  while (int(FItems.size()) > kRequestLogSize) {
    FBodyBytes -= FItems.front().Body.size();
    FItems.pop_front();
  }
  // Bodies go from the oldest entry on until the total fits. The entry itself stays, and
  // BodyDropped tells it from a request that had no body.
  for (auto it = FItems.begin(); FBodyBytes > kLoggedBodyTotalBytes && it != FItems.end(); ++it) {
    if (it->Body.isEmpty()) continue;
    FBodyBytes -= it->Body.size();
    it->Body.clear();
    it->BodyDropped = true;
  }
}

void TRequestLog::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FItems.clear();
  FBodyBytes = 0;
  // The peak restarts at the current load, not at 0, because requests in flight still have to
  // leave. FNextId runs on, so ids are not reused after a clear.
  FPeak = FInFlight;
}

void TRequestLog::EnterFlight() {
  std::lock_guard<std::mutex> lock(FLock);
  FPeak = std::max(FPeak, ++FInFlight);
}

void TRequestLog::LeaveFlight() {
  std::lock_guard<std::mutex> lock(FLock);
  --FInFlight;
}

int TRequestLog::InFlight() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FInFlight;
}

int TRequestLog::PeakInFlight() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FPeak;
}

std::unique_ptr<JsonObject> TRequestLog::ToJson() const {
  std::lock_guard<std::mutex> lock(FLock);
  auto out = std::make_unique<JsonObject>();
  out->AddInteger(QStringLiteral("peakInFlight"), FPeak);
  out->AddInteger(QStringLiteral("inFlight"), FInFlight);
  JsonArray* items = out->AddArray(QStringLiteral("requests"));
  for (const TLoggedRequest& e : FItems) {
    JsonObject* o = items->AddObject();
    o->AddInteger(QStringLiteral("id"), e.Id);
    o->AddString(QStringLiteral("method"), e.Method);
    o->AddString(QStringLiteral("path"), e.Path);
    o->AddString(QStringLiteral("query"), e.Query);
    JsonObject* h = o->AddObject(QStringLiteral("headers"));
    for (const auto& [n, v] : e.Headers) h->AddString(QString::fromLatin1(n), QString::fromUtf8(v));
    const QString text = QString::fromUtf8(e.Body);
    // Bytes that are not valid UTF-8 do not survive the round trip: 0xFF decodes to U+FFFD, which
    // encodes as three other bytes. Such bodies go out as Base64, including text cut in the middle
    // of a character.
    if (text.toUtf8() == e.Body)
      o->AddString(QStringLiteral("body"), text);
    else
      o->AddString(QStringLiteral("bodyBase64"), QString::fromLatin1(e.Body.toBase64()));
    o->AddInteger(QStringLiteral("bodySize"), e.BodySize);
    if (e.BodyDropped) o->AddBoolean(QStringLiteral("bodyDropped"), true);
    o->AddInteger(QStringLiteral("status"), e.Status);
    o->AddString(QStringLiteral("started"), FormatUtc(e.StartedMs / 1000));
    o->AddInteger(QStringLiteral("startedMs"), e.StartedMs);
    o->AddFloat(QStringLiteral("ms"), e.DurationMs);
    if (!e.Fault.isEmpty()) o->AddString(QStringLiteral("fault"), e.Fault);
  }
  return out;
}

// Fills the rule as it reads, so after false it may be half set and must not be used.
bool ParseFaultRule(const JsonObject& o, TFaultRule& r, QString& error) {
  if (const JsonObject* m = o.GetObject(QStringLiteral("match"))) {
    r.Method = m->GetString(QStringLiteral("method")).trimmed();
    r.Path = m->GetString(QStringLiteral("path")).trimmed();
    r.Email = m->GetString(QStringLiteral("email")).trimmed();
  }
  r.Times = int(o.GetInteger(QStringLiteral("times"), 0));
  if (r.Times < 0) {
    error = QStringLiteral("times must be 0 or more.");
    return false;
  }
  const QString action = o.GetString(QStringLiteral("action")).trimmed().toLower();
  if (action == u"delay") {
    r.Action = TFaultAction::Delay;
    r.Ms = int(o.GetInteger(QStringLiteral("ms"), 0));
  } else if (action == u"stall") {
    r.Action = TFaultAction::Stall;
    r.Ms = int(o.GetInteger(QStringLiteral("maxMs"), kMaxStallMs));
  } else if (action == u"reply") {
    r.Action = TFaultAction::Reply;
    r.Status = int(o.GetInteger(QStringLiteral("status"), 200));
    r.Type = o.GetString(QStringLiteral("type"), r.Type);
    r.Body = o.GetString(QStringLiteral("body"));
    if (r.Status < 100 || r.Status > 599) {
      error = QStringLiteral("status must be 100 to 599.");
      return false;
    }
  } else if (action == u"drop") {
    r.Action = TFaultAction::Drop;
  } else {
    error = QStringLiteral("action must be delay, stall, reply or drop.");
    return false;
  }
  // One check serves all actions; reply and drop do not read a time and keep the value the rule
  // came with.
  if (r.Ms < 0 || r.Ms > kMaxStallMs) {
    error = QStringLiteral("ms must be 0 to 600000.");
    return false;
  }
  return true;
}

bool TFaultRules::Add(TFaultRule rule) {
  std::lock_guard<std::mutex> lock(FLock);
  if (int(FRules.size()) >= kMaxFaultRules) return false;
  FRules.push_back(std::move(rule));
  // FUsed runs parallel to FRules: the same index must mean the same rule in both.
  FUsed.push_back(0);
  return true;
}

void TFaultRules::Clear() {
  {
    // The inner block gives up the lock before Release takes it again; std::mutex is not
    // recursive, so holding it would deadlock.
    std::lock_guard<std::mutex> lock(FLock);
    FRules.clear();
    FUsed.clear();
  }
  Release();
}

void TFaultRules::Release() {
  std::lock_guard<std::mutex> lock(FLock);
  ++FReleaseGen;
  FReleased.notify_all();
}

void TFaultRules::Stall(int maxMs) {
  std::unique_lock<std::mutex> lock(FLock);
  // A stall that saw generation 4 ends when Release makes it 5. One that starts afterwards sees 5
  // and waits for the next release. Comparing generations also filters out spurious wake-ups.
  const qint64 gen = FReleaseGen;
  FReleased.wait_for(lock, std::chrono::milliseconds(maxMs), [&] { return FReleaseGen != gen; });
}

bool TFaultRules::PathMatches(const QString& pattern, const QString& path) {
  if (pattern.endsWith(u'*')) return path.startsWith(pattern.left(pattern.size() - 1), Qt::CaseInsensitive);
  return path.compare(pattern, Qt::CaseInsensitive) == 0;
}

}  // namespace qvcloud
