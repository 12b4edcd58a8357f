// The small cryptography the service needs: random bytes, HMAC-SHA256, scrypt password
// hashes, Base64url and a constant-time comparison. All on OpenSSL.
#pragma once

#include <QByteArray>
#include <QString>

namespace qvcloud {

// Password hashing parameters.
inline constexpr quint64 kScryptN = quint64(1) << 15;
inline constexpr quint32 kScryptR = 8;
inline constexpr quint32 kScryptP = 1;
inline constexpr int kSaltBytes = 16;
inline constexpr int kPasswordHashBytes = 32;

// Cryptographically strong random bytes; throws std::runtime_error when none can be had.
QByteArray RandomBytes(int count);
// Upper-case GUID text without braces, from fresh random bytes (version 4).
QString NewGuid();
QByteArray HmacSha256(const QByteArray& key, const QByteArray& data);
QByteArray Sha256(const QByteArray& data);
// scrypt of the UTF-8 password under the salt (the parameters above).
QByteArray ScryptHash(const QString& password, const QByteArray& salt);
// Compares in time that depends only on the lengths.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);
QByteArray Base64UrlEncode(const QByteArray& data);
// False for anything but unpadded Base64url.
bool Base64UrlDecode(const QByteArray& text, QByteArray& out);
// "1 in a million" numeric code of exactly `digits` digits.
QString RandomDigits(int digits);
// A printable random password that passes the strength rule.
QString RandomPassword();

}  // namespace qvcloud
