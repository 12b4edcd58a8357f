#pragma once
// Downloads of game assets: names taken from URLs safely, bodies written beside the target
// and moved over it. Never raises.

#include <QString>

namespace QvAssetDownload {

constexpr int kTimeoutMs = 20000;
constexpr qint64 kMaxBodyBytes = qint64(64) << 20;

bool IsUrl(const QString& text);
// The last path segment before any "?", percent-decoded once; empty when that name is
// empty, ".", "..", or holds "/", "\" or a control character.
QString SafeFileName(const QString& url);
// "." + 1 to 8 letters or digits ending the name, else empty.
QString Extension(const QString& name);
// An existing target counts as done. Otherwise GET over http(s); on status 200 the body is
// written beside the target and renamed over it. False on anything else.
bool DownloadToFile(const QString& url, const QString& target);

}  // namespace QvAssetDownload
