// What the admin interface keeps in memory: the request log and the fault rules.
#pragma once

#include "platform/json/json.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace qvcloud {

inline constexpr int kRequestLogSize = 10000;
inline constexpr int kLoggedBodyBytes = 64 * 1024;
// Bodies of all logged requests together; the oldest bodies are dropped beyond it.
inline constexpr qint64 kLoggedBodyTotalBytes = qint64(64) << 20;
inline constexpr int kMaxFaultRules = 1000;
inline constexpr int kMaxStallMs = 10 * 60 * 1000;

struct TLoggedRequest {
  qint64 Id = 0;
  QString Method;
  QString Path;
  QString Query;
  std::vector<std::pair<QByteArray, QByteArray>> Headers;
  QByteArray Body;
  qint64 BodySize = 0;
  int Status = 0;
  qint64 StartedMs = 0;  // Unix milliseconds
  double DurationMs = 0;
  QString Fault;  // the fault action applied, if any
  bool BodyDropped = false;  // the body was dropped to bound the log's memory
};

class TRequestLog {
public:
  // Secrets are masked on the way in: the Authorization value keeps only its scheme and a
  // SHA-256 fingerprint, password members of sign-in bodies become "***".
  void Add(TLoggedRequest entry);
  void Clear();
  std::unique_ptr<JsonObject> ToJson() const;
  void EnterFlight();
  void LeaveFlight();
  int PeakInFlight() const;
  int InFlight() const;

private:
  mutable std::mutex FLock;
  std::deque<TLoggedRequest> FItems;
  qint64 FNextId = 1;
  qint64 FBodyBytes = 0;
  int FInFlight = 0;
  int FPeak = 0;
};

enum class TFaultAction { Delay, Stall, Reply, Drop };

struct TFaultRule {
  QString Method;  // empty: any
  QString Path;    // empty: any; a trailing "*" matches a prefix; ignoring case
  QString Email;   // empty: anyone; else the bearer token's member
  int Times = 0;   // 0: always
  TFaultAction Action = TFaultAction::Delay;
  int Ms = 0;      // delay, or a stall's longest wait
  int Status = 200;
  QString Type = QStringLiteral("application/json; charset=utf-8");
  QString Body;
};

// Reads a rule of the admin interface; false and a message when it is not valid.
bool ParseFaultRule(const JsonObject& o, TFaultRule& rule, QString& error);

class TFaultRules {
public:
  bool Add(TFaultRule rule);  // false when the list is full
  void Clear();
  // The first rule that matches (counting one use of it). `emailOf` gives the caller's e-mail,
  // asked only when a rule names one.
  template <typename F>
  std::optional<TFaultRule> Take(const QString& method, const QString& path, F emailOf);
  // Wakes every stalled request.
  void Release();
  // Waits until Release or `maxMs` passed.
  void Stall(int maxMs);

private:
  static bool PathMatches(const QString& pattern, const QString& path);
  std::mutex FLock;
  std::condition_variable FReleased;
  qint64 FReleaseGen = 0;
  std::vector<TFaultRule> FRules;
  std::vector<int> FUsed;
};

template <typename F>
std::optional<TFaultRule> TFaultRules::Take(const QString& method, const QString& path, F emailOf) {
  std::unique_lock<std::mutex> lock(FLock);
  if (FRules.empty()) return std::nullopt;
  std::optional<QString> email;
  for (size_t i = 0; i < FRules.size(); ++i) {
    const TFaultRule& r = FRules[i];
    if (!r.Method.isEmpty() && r.Method.compare(method, Qt::CaseInsensitive) != 0) continue;
    if (!r.Path.isEmpty() && !PathMatches(r.Path, path)) continue;
    if (!r.Email.isEmpty()) {
      if (!email) {
        lock.unlock();
        email = emailOf();
        lock.lock();
        if (i >= FRules.size()) return std::nullopt;  // cleared meanwhile
      }
      if (r.Email.compare(*email, Qt::CaseInsensitive) != 0) continue;
    }
    TFaultRule hit = FRules[i];
    if (hit.Times > 0 && ++FUsed[i] >= hit.Times) {
      FRules.erase(FRules.begin() + qsizetype(i));
      FUsed.erase(FUsed.begin() + qsizetype(i));
    }
    return hit;
  }
  return std::nullopt;
}

}  // namespace qvcloud
