/*
 * Holds the service root, taken from the environment before main runs, and decides which addresses
 * may be given the token. Callers test an address first and report a refused one, which repeats
 * the test to obtain the reason.
 */
#include "runtime/cloud/app_config.h"

#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <cstdio>

namespace {

QString InitialBaseUrl() {
  const QString env = qEnvironmentVariable("QUORVEL_API_BASE_URL").trimmed();
  return env.isEmpty() ? QString::fromLatin1(kDefaultServiceBaseUrl) : env;
}

bool IsLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
    return true;
  if (host == QLatin1String("::1"))
    return true;
  const QStringList parts = host.split(QLatin1Char('.'));
  if (parts.size() != 4 || parts[0] != QLatin1String("127"))
    return false;
  for (const QString& part : parts) {
    bool ok = false;
    const int n = part.toInt(&ok);
    if (!ok || n < 0 || n > 255)
      return false;
  }
  return true;
}

}  // namespace

QString GServiceBaseUrl = InitialBaseUrl();
QString GAppVersion;

// Strict parsing rejects malformed text rather than repairing it. `reason` is written just on
// refusal and may be nullptr.
bool IsSafeServiceAddress(const QString& url, QString* reason) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) {
    if (reason)
      *reason = QStringLiteral("not an absolute address");
    return false;
  }
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("https"))
    return true;
  if (scheme == QLatin1String("http") && IsLoopbackHost(parsed.host()))
    return true;
  if (reason)
    *reason = scheme == QLatin1String("http") ? QStringLiteral("plain http to a host that is not loopback")
                                              : QStringLiteral("not an https address");
  return false;
}

void ReportUnsafeServiceAddress(const QString& url) {
  static QMutex lock;
  static QSet<QString> reported;
  QMutexLocker guard(&lock);
  if (reported.contains(url))
    return;
  reported.insert(url);
  QString reason;
  IsSafeServiceAddress(url, &reason);
  // User info and query are stripped because they can carry credentials. Duplicates are judged on
  // the full text, so two addresses differing just in their query each print a line.
  const QByteArray line = QStringLiteral("quorvel: cloud request to \"%1\" refused (%2)\n")
                              .arg(QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString(), reason)
                              .toUtf8();
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}
