/*
 * Builds the length-prefixed encodings that cSHAKE and TupleHash put around their input, then
 * leaves the hashing to the EVP digest helper. TupleHash is cSHAKE over its encoded items with a
 * fixed function name.
 */
#include "services/crypto/sp800_185.h"

#include "services/crypto/evp_util.h"

QByteArray QvLeftEncode(quint64 x) {
  QByteArray digits;
  // The loop runs at least once, so 0 gives 01 00; 256 gives 02 01 00.
  do {
    digits.prepend(char(x & 0xFF));
    x >>= 8;
  } while (x);
  return char(digits.size()) + digits;
}

QByteArray QvRightEncode(quint64 x) {
  QByteArray digits;
  do {
    digits.prepend(char(x & 0xFF));
    x >>= 8;
  } while (x);
  // The byte count comes last here: 256 gives 01 00 02.
  return digits + char(digits.size());
}

// The length is in bits, so "ab" gives 01 10 61 62. Without it, items "a","bc" and "ab","c" would
// run together alike.
QByteArray QvEncodeString(const QByteArray& s) { return QvLeftEncode(quint64(s.size()) * 8) + s; }

QByteArray QvBytePad(const QByteArray& x, int w) {
  QByteArray z = QvLeftEncode(quint64(w)) + x;
  while (z.size() % w) z.append('\0');
  return z;
}

QByteArray QvCShake(bool wide, const QByteArray& x, int outLen, const QByteArray& n, const QByteArray& s) {
  if (n.isEmpty() && s.isEmpty()) return QvEvpDigest(wide ? "SHAKE256" : "SHAKE128", x, outLen);
  // Keccak's block size in bytes: (1600 - 512) / 8 = 136 and (1600 - 256) / 8 = 168. The prefix
  // must fill whole blocks.
  const int rate = wide ? 136 : 168;
  const QByteArray prefix = QvBytePad(QvEncodeString(n) + QvEncodeString(s), rate);
  const QByteArray input = prefix + x;
  return QvEvpDigest(wide ? "KECCAK-KMAC-256" : "KECCAK-KMAC-128", input, outLen);
}

QByteArray QvTupleHash(bool wide, const QList<QByteArray>& items, int outLen, const QByteArray& s) {
  QByteArray z;
  for (const QByteArray& item : items) z += QvEncodeString(item);
  // Binds the output length into the hash, so 32 and 64 bytes of the same tuple share no prefix.
  z += QvRightEncode(quint64(outLen) * 8);
  return QvCShake(wide, z, outLen, QByteArrayLiteral("TupleHash"), s);
}
