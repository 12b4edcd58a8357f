/*
 * Turns a picture source string into an image on the caller's bitmap. A web address goes straight
 * to an HTTP GET, a name that matches an existing file is decoded from disk, and whatever is left
 * is resolved as an asset name and downloaded from the address that gives. Both routes decode into
 * a local QImage and touch the bitmap only after that succeeded.
 */
#include "components/pro/pro_picture.h"

#include "platform/net/httpclient.h"
#include "platform/ui/graphics/bitmap.h"
#include "runtime/cloud/asset_manager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace {

bool IsWebAddress(const QString& s) {
  return s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

bool DownloadBitmap(const QString& url, TBitmap* bitmap) { return DownloadBitmap(url, bitmap, TQvPictureLimits{}); }

bool DownloadBitmap(const QString& url, TBitmap* bitmap, const TQvPictureLimits& limits) {
  if (!bitmap || !IsWebAddress(url.trimmed())) return false;
  THttpClient client;
  client.SetConnectTimeout(limits.ConnectTimeoutMs);
  client.SetResponseTimeout(limits.TotalTimeoutMs);
  client.SetFollowRedirects(true);
  THttpRequest request;
  request.Url = url.trimmed();
  request.MaxBodyBytes = limits.MaxBodyBytes;
  request.MaxRedirects = limits.MaxRedirects;
  request.TotalTimeoutMs = limits.TotalTimeoutMs;
  const THttpResponse response = client.Execute(request);
  if (response.StatusCode != 200) return false;
  QImage image;
  if (!image.loadFromData(response.Body) || image.isNull()) return false;
  try {
    bitmap->SetImage(image);
  } catch (...) {
    return false;
  }
  return true;
}

bool LoadBitmapFromSource(const QString& source, const QString& baseFolder, TBitmap* bitmap) {
  const QString s = source.trimmed();
  if (s.isEmpty() || !bitmap) return false;
  if (IsWebAddress(s)) return DownloadBitmap(s, bitmap);
  QString path = s;
  // With base folder /app/img, "a.png" becomes /app/img/a.png; an absolute path is taken as it is.
  if (!baseFolder.isEmpty() && QDir::isRelativePath(path)) path = QDir(baseFolder).filePath(path);
  // An existing file settles the matter: if it does not decode, the name is not tried again as an
  // asset.
  if (QFileInfo(path).isFile()) {
    // A file that cannot be decoded fails like any other source instead of raising out of
    // a settings notification.
    QImage image;
    if (!image.load(path) || image.isNull()) return false;
    try {
      bitmap->SetImage(image);
    } catch (...) {
      return false;
    }
    return true;
  }
  // The lookup gets the trimmed source, not the path joined with the base folder.
  const QString url = ResolveAssetUrl(s);
  if (url.isEmpty()) return false;
  return DownloadBitmap(url, bitmap);
}
