#pragma once
// AES on OpenSSL's EVP ciphers, on bytes. The caller pads; this layer only runs the mode.
// A random IV (a nonce for GCM) is made here with RAND_bytes and put before the ciphertext;
// GCM's 16-byte tag follows it and is checked on decryption.

#include <QByteArray>

enum class TQvAesMode { Ecb, Cbc, Ofb, Ctr, Cts, Gcm, Cfb128 };
enum class TQvAesIv { Random, User, Zero };

struct TQvAesSetup {
  TQvAesMode Mode = TQvAesMode::Cbc;
  QByteArray Key;  // 16, 24 or 32 bytes
  TQvAesIv IvSource = TQvAesIv::Random;
  QByteArray UserIv;  // for TQvAesIv::User: cut or padded with zero bytes to the IV size
};

inline constexpr int kAesBlock = 16;
inline constexpr int kGcmNonce = 12;
inline constexpr int kGcmTag = 16;

QByteArray QvAesEncrypt(const TQvAesSetup& setup, const QByteArray& plain);
QByteArray QvAesDecrypt(const TQvAesSetup& setup, const QByteArray& data);
