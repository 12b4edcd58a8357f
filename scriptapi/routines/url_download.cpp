/*
 * Fetches a URL and writes its body to disk, refusing a blank target path before any request goes
 * out.
 */
#include "scriptapi/routines/url_download.h"

#include "platform/net/httpclient.h"
#include "platform/os/paths.h"

bool QvUrlDownload(const QString& url, const QString& localPath) {
  if (localPath.trimmed().isEmpty()) return false;
  THttpClient client;
  const THttpResponse response = client.Get(url);
  if (response.StatusCode != 200) return false;
  return Paths::WriteFileAtomic(localPath, response.Body);
}
