#pragma once
// Thin helpers over OpenSSL 3's EVP interfaces: every hash, MAC and cipher of the script
// crypto objects goes through these, so no primitive of our own exists.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// A digest by its OpenSSL name ("SHA2-256", "SHA3-384", ...). `outLen` > 0 asks for that many
// bytes of an extendable-output digest ("SHAKE128", "KECCAK-KMAC-128", ...). Raises on failure.
QByteArray QvEvpDigest(const char* name, QByteArrayView data, int outLen = 0);
// The same over pieces handed out by `feed` (called until it returns false).
QByteArray QvEvpDigestStream(const char* name, const std::function<bool(QByteArray&)>& feed, int outLen = 0);
// HMAC with the named digest.
QByteArray QvEvpHmac(const char* digest, QByteArrayView key, QByteArrayView data);
// KMAC128 / KMAC256 (`mac` "KMAC-128" or "KMAC-256") of `outLen` bytes with customisation.
QByteArray QvEvpKmac(const char* mac, QByteArrayView key, QByteArrayView data, QByteArrayView custom, int outLen);
// Cryptographically secure random bytes.
QByteArray QvRandomBytes(int count);
// Constant-time comparison (false for different lengths).
bool QvConstantTimeEqual(QByteArrayView a, QByteArrayView b);
// "<what>: <OpenSSL's reason>", as an Exception; clears OpenSSL's error queue.
[[noreturn]] void QvRaiseEvp(const QString& what);
