#pragma once
// SHA-2 and SHA-3 hash objects for scripts. Input text is decoded from `inputFormat` when
// that is an encoding, else taken as text bytes under `Unicode`; results are encoded in
// `outputFormat`. Keys and customisation strings are text under `Unicode`, never decoded.

#include "platform/component/component.h"
#include "platform/rtl/variant.h"
#include "services/crypto/crypto_text.h"

// What SHA-2 and SHA-3 objects share: the formats and the keyed and file forms.
class TQvHashBase : public TComponent {
  QV_OBJECT(TQvHashBase)
  explicit TQvHashBase(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  QString Hash(const QString& s) const;
  // The file's bytes, read in pieces, with the user's rights.
  QString HashFile(const QString& path) const;
  QString HMAC(const QString& s, const QString& key) const;
  // 1 when `h` (in `outputFormat`) is the HMAC of `s` under `key`, else 0; compared in
  // constant time.
  qint32 VerifyHMAC(const QString& s, const QString& key, const QString& h) const;

  TConvertType inputFormat = ctRaw;
  TConvertType outputFormat = ctHexa;
  TUnicodeMode Unicode = umYesUni;

protected:
  QByteArray InputBytes(const QString& s) const { return QvCryptoInputBytes(s, inputFormat, Unicode); }
  QByteArray KeyBytes(const QString& k) const { return QvCryptoTextBytes(k, Unicode); }
  QString Output(const QByteArray& bytes) const { return QvCryptoEncode(bytes, outputFormat); }
  virtual QByteArray Digest(const std::function<bool(QByteArray&)>& feed) const = 0;
  virtual QByteArray HmacBytes(const QByteArray& key, const QByteArray& data) const = 0;
};

class TSHA2Hash : public TQvHashBase {
  QV_OBJECT(TSHA2Hash)
  explicit TSHA2Hash(TComponent* AOwner = nullptr) : TQvHashBase(AOwner) {}
  int HashSize() const { return FHashSize; }
  // 256, 384 or 512; else "Unsupported hash size".
  void SetHashSize(int bits);

protected:
  QByteArray Digest(const std::function<bool(QByteArray&)>& feed) const override;
  QByteArray HmacBytes(const QByteArray& key, const QByteArray& data) const override;

private:
  const char* DigestName() const;
  int FHashSize = 256;
};

enum TSHA3Type { stSha, stXof };
QV_ENUM(TSHA3Type, "tsha", "txof")

class TSHA3Hash : public TQvHashBase {
  QV_OBJECT(TSHA3Hash)
  explicit TSHA3Hash(TComponent* AOwner = nullptr) : TQvHashBase(AOwner) {}
  int HashSize() const { return FHashSize; }
  // 224, 256, 384, 512; for extendable output any multiple of 8 up to 16384 bits.
  void SetHashSize(int bits);

  QString cSHAKEHash(const QString& s, const QString& n, const QString& customization) const;
  QString KMACHash(const QString& s, const QString& key, const QString& customization) const;
  // `items`: an array of texts (one text is one item).
  QString TupleHash(const Variant& items, const QString& customization) const;

  TSHA3Type AType = stSha;

protected:
  QByteArray Digest(const std::function<bool(QByteArray&)>& feed) const override;
  QByteArray HmacBytes(const QByteArray& key, const QByteArray& data) const override;

private:
  // The 256-bit Keccak variants serve a 512-bit size, the 128-bit ones every other.
  bool Wide() const { return FHashSize == 512; }
  int OutLen() const { return FHashSize / 8; }
  const char* FixedDigestName() const;
  int FHashSize = 256;
};

class TQVSHA2Hash : public TSHA2Hash {
  QV_OBJECT(TQVSHA2Hash)
  explicit TQVSHA2Hash(TComponent* AOwner = nullptr) : TSHA2Hash(AOwner) {}
};

class TQVSHA3Hash : public TSHA3Hash {
  QV_OBJECT(TQVSHA3Hash)
  explicit TQVSHA3Hash(TComponent* AOwner = nullptr) : TSHA3Hash(AOwner) {}
};
