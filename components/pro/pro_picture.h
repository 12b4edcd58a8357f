#pragma once
// Picture loading for the Pro controls: a picture source is an http(s) address, a file
// (relative names under a base folder) or a project asset name. Every failure answers false
// and leaves the bitmap's old picture; nothing here raises.

#include <QString>

class TBitmap;

// Limits of one picture download.
inline constexpr int kQvPictureConnectTimeoutMs = 10000;
inline constexpr int kQvPictureResponseTimeoutMs = 30000;
inline constexpr qint64 kQvPictureMaxBodyBytes = qint64(32) << 20;
inline constexpr int kQvPictureMaxRedirects = 5;

struct TQvPictureLimits {
  int ConnectTimeoutMs = kQvPictureConnectTimeoutMs;
  int TotalTimeoutMs = kQvPictureResponseTimeoutMs;  // redirects included
  qint64 MaxBodyBytes = kQvPictureMaxBodyBytes;
  int MaxRedirects = kQvPictureMaxRedirects;
};

bool LoadBitmapFromSource(const QString& ASource, const QString& ABaseFolder, TBitmap* ABitmap);
// One GET (http or https only, certificates and host names checked, at most 5 redirects,
// 10 s to connect and 30 s in all, 32 MB at most); only status 200 counts.
bool DownloadBitmap(const QString& AUrl, TBitmap* ABitmap);
bool DownloadBitmap(const QString& AUrl, TBitmap* ABitmap, const TQvPictureLimits& ALimits);
