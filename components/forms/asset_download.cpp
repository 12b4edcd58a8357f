/*
 * Turns a download URL into a usable file name and extension, and fetches its body to disk. The
 * functions share no state, and the caller picks the target path. Failures come back as an empty
 * string or false, so callers have to test the result.
 */
#include "components/forms/asset_download.h"

#include "platform/net/httpclient.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace QvAssetDownload {

bool IsUrl(const QString& text) {
  const QString t = text.trimmed();
  return t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString SafeFileName(const QString& url) {
  QString t = url.trimmed();
  // The query goes first because it may hold slashes of its own: "a/logo.png?p=x/y" has to give
  // "logo.png", not "y".
  if (const qsizetype q = t.indexOf(QLatin1Char('?')); q >= 0) t = t.left(q);
  const qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
  // Decoding comes before the checks, so a slash written as %2F is seen by them.
  const QString name = QUrl::fromPercentEncoding((slash >= 0 ? t.mid(slash + 1) : t).toUtf8());
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QString();
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127) return QString();
  return name;
}

QString Extension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return QString();
  const QString ext = name.mid(dot + 1);
  if (ext.isEmpty() || ext.size() > 8) return QString();
  for (QChar c : ext)
    if (!(c.isLetterOrNumber() && c.unicode() < 128)) return QString();
  return QLatin1Char('.') + ext;
}

bool DownloadToFile(const QString& url, const QString& target) {
  // Tested before the URL, so an existing target succeeds whatever `url` holds.
  if (QFileInfo::exists(target)) return true;
  if (!IsUrl(url)) return false;
  try {
    THttpRequest request;
    request.Url = url.trimmed();
    request.ConnectTimeoutMs = kTimeoutMs;
    request.ResponseTimeoutMs = kTimeoutMs;
    request.MaxBodyBytes = kMaxBodyBytes;
    THttpClient http;
    const THttpResponse r = http.Execute(request);
    if (r.StatusCode != 200) return false;
    // An interrupted write leaves its remains under this name, where the check for an existing
    // target does not find them.
    const QString temp = target + QStringLiteral(".part");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(r.Body) != r.Body.size() || !f.flush()) {
      f.close();
      QFile::remove(temp);
      return false;
    }
    f.close();
    if (!QFile::rename(temp, target)) {
      QFile::remove(temp);
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace QvAssetDownload
