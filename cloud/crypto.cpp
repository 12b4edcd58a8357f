/*
 * Wraps OpenSSL primitives in Qt types and builds identifiers, numeric codes and passwords on top
 * of them. NewGuid, RandomDigits and RandomPassword all draw from RandomBytes, so its exception
 * passes through them instead of a weak value being returned. The functions share no state and
 * need no order of calls. Failure is reported in two ways: random bytes and scrypt throw, while
 * the Base64url decoder returns false for bad text.
 */
#include "cloud/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace qvcloud {

QByteArray RandomBytes(int count) {
  QByteArray out(count, '\0');
  // A count of 0 skips the generator and gives an empty array.
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
    throw std::runtime_error("no random bytes available");
  return out;
}

QString NewGuid() {
  QByteArray b = RandomBytes(16);
  // The high half of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10, the
  // variant: 0xAB turns into 0x4B, and 0xFF in byte 8 into 0xBF. The other 122 bits stay random.
  b[6] = char((b[6] & 0x0F) | 0x40);
  b[8] = char((b[8] & 0x3F) | 0x80);
  const QByteArray h = b.toHex().toUpper();
  return QString::fromLatin1(h.mid(0, 8) + '-' + h.mid(8, 4) + '-' + h.mid(12, 4) + '-' + h.mid(16, 4) + '-' +
                             h.mid(20, 12));
}

QByteArray HmacSha256(const QByteArray& key, const QByteArray& data) {
  // The buffer fits the largest digest OpenSSL has; len tells how much was filled, 32 bytes for
  // SHA-256.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.constData(), key.size(), reinterpret_cast<const unsigned char*>(data.constData()),
       size_t(data.size()), md, &len);
  return QByteArray(reinterpret_cast<const char*>(md), int(len));
}

QByteArray Sha256(const QByteArray& data) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), md);
  return QByteArray(reinterpret_cast<const char*>(md), SHA256_DIGEST_LENGTH);
}

QByteArray ScryptHash(const QString& password, const QByteArray& salt) {
  const QByteArray pw = password.toUtf8();
  QByteArray out(kPasswordHashBytes, '\0');
  // N * r * 128 bytes of work memory: 32 MiB for the parameters above, plus headroom.
  const quint64 maxMem = kScryptN * kScryptR * 128 + (quint64(1) << 20);
  if (EVP_PBE_scrypt(pw.constData(), size_t(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                     size_t(salt.size()), kScryptN, kScryptR, kScryptP, maxMem,
                     reinterpret_cast<unsigned char*>(out.data()), size_t(out.size())) != 1)
    throw std::runtime_error("scrypt failed");
  return out;
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
  // Different lengths return at once, which also keeps the comparison from reading past the
  // shorter array.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray Base64UrlEncode(const QByteArray& data) {
  return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool Base64UrlDecode(const QByteArray& text, QByteArray& out) {
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  // One leftover character carries 6 bits, too few for a byte, so no encoder produces such a
  // length.
  if (text.size() % 4 == 1) return false;
  auto r = QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                                    QByteArray::AbortOnBase64DecodingErrors);
  if (!r) return false;
  out = *r;
  // Only the canonical encoding is accepted (no stray low bits in the last char).
  return Base64UrlEncode(out) == text;
}

QString RandomDigits(int digits) {
  QString s;
  const QByteArray b = RandomBytes(digits * 2);
  for (int i = 0; i < digits; ++i) {
    // 16 random bits per digit keep the modulo bias below 0.02 %.
    const unsigned v = (unsigned(uchar(b[2 * i])) << 8) | uchar(b[2 * i + 1]);
    s += QChar(u'0' + char16_t(v % 10));
  }
  return s;
}

QString RandomPassword() {
  // I, O, l, 0 and 1 are left out because they are easily confused when read or typed.
  static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  const int n = int(sizeof(kAlphabet) - 1);
  // Draws a whole new password until one has an upper-case letter, a lower-case letter and a
  // digit. Patching a missing kind into a fixed place would make that place predictable.
  for (;;) {
    const QByteArray b = RandomBytes(16);
    QString s;
    for (char c : b) s += QChar::fromLatin1(kAlphabet[uchar(c) % n]);
    bool up = false, low = false, dig = false;
    for (QChar c : s) {
      up |= c.isUpper();
      low |= c.isLower();
      dig |= c.isDigit();
    }
    if (up && low && dig) return s;
  }
}

}  // namespace qvcloud
