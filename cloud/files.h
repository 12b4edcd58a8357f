// Files the service writes: private (0600) and replaced whole, never half-written.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvcloud {

// Writes beside the target (mode 0600), flushes and moves it over the target. Throws
// std::runtime_error with the path on failure; the target is then left as it was.
void WritePrivateFile(const QString& path, const QByteArray& data);
// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const QString& path, QByteArray& data);
// Creates the folder (mode 0700) when missing; throws when it cannot, or when it exists and
// grants group or others any access.
void EnsurePrivateFolder(const QString& path);
// The key in the file, or a new one of `bytes` random bytes written there first.
QByteArray LoadOrCreateKey(const QString& path, int bytes);

}  // namespace qvcloud
