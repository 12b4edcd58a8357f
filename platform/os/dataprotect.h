#pragma once
// Per-user data protection: a byte string sealed so that only the same user on the same machine
// can read it back.
//
// Sealing is AES-256-GCM under a per-user 256-bit key kept in the file "data-protection.key"
// (mode 0600) in the per-user configuration folder (Paths::ConfigDir, mode 0700); the key is
// created on first protect. A sealed blob is "QVP1", a 12-byte nonce, the cipher text and the
// 16-byte tag. Unprotect fails (never returns anything else) when the blob was changed in any way,
// was sealed under another key, or when the key is missing or unusable.

#include <QByteArray>
#include <QString>

namespace DataProtection {

bool Protect(const QByteArray& plain, QByteArray& sealed, QString* error = nullptr);
bool Unprotect(const QByteArray& sealed, QByteArray& plain, QString* error = nullptr);

// Text helpers: the UTF-8 bytes of text sealed and Base64-encoded in one line; empty when text is
// empty or protection fails.
QString ProtectText(const QString& text, QString* error = nullptr);
// The reverse; false (and empty text) when the value cannot be unprotected.
bool UnprotectText(const QString& base64, QString& text, QString* error = nullptr);

// Full path of the key file (empty with error when the configuration folder is unusable).
QString KeyFilePath(QString* error = nullptr);

} // namespace DataProtection
