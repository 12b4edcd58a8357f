/*
 * Decides from the text of an address whether its host is the local machine, and uses that to add
 * a missing scheme and to refuse plain HTTP elsewhere. No name is resolved.
 */
#include "services/network/transport.h"

#include "platform/rtl/exceptions.h"

#include <QStringList>
#include <QUrl>
#include <QtDebug>

bool QvIsLoopbackHost(const QString& host) {
  QString h = host.trimmed();
  if (h.startsWith(u'[') && h.endsWith(u']')) h = h.mid(1, h.size() - 2);
  if (h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  if (h == u"::1" || h.compare(QStringLiteral("0:0:0:0:0:0:0:1")) == 0) return true;
  const QStringList parts = h.split(u'.');
  if (parts.size() != 4) return false;
  for (const QString& p : parts) {
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || n < 0 || n > 255 || p.isEmpty() || p.size() > 3) return false;
  }
  return parts[0] == u"127";
}

QString QvServiceAddress(const QString& address, bool allowPlainHttp, const QString& who) {
  QString url = address.trimmed();
  if (url.isEmpty()) return url;
  if (!url.contains(QStringLiteral("://"))) {
    // The host is what comes before the first "/", ":" port or "?" (brackets for IPv6).
    QString host = url.section(u'/', 0, 0).section(u'?', 0, 0);
    if (host.startsWith(u'[')) host = host.left(host.indexOf(u']') + 1);
    else host = host.section(u':', 0, 0);
    url = (QvIsLoopbackHost(host) ? QStringLiteral("http://") : QStringLiteral("https://")) + url;
  }
  if (url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)) {
    const QString host = QUrl(url).host();
    if (!QvIsLoopbackHost(host)) {
      if (!allowPlainHttp) throw EInvalidOperation(kQvPlainHttpRefused);
      qWarning().noquote() << who + QStringLiteral(": AllowPlainHttp is set; credentials to ") + host +
                                  QStringLiteral(" travel unencrypted.");
    }
  }
  return url;
}
