#pragma once
// AES objects for scripts. The key is exactly the bytes of the `key` text under `Unicode`,
// keyLength/8 of them: never padded, cut or derived. The default is the safe form (CBC, a
// random IV before the ciphertext, PKCS #7); ECB, zero or fixed IVs, no padding and ISO 10126
// stay available for systems that use them and are never chosen silently.
//
// Plaintext is decoded from `inputFormat` when that is an encoding (and Decrypt answers in
// it), else it is text under `Unicode`; ciphertext is text in `outputFormat`.

#include "platform/component/component.h"
#include "services/crypto/aes_core.h"
#include "services/crypto/crypto_text.h"

enum TAESEndian { aeBigEndian, aeLittleEndian };
QV_ENUM(TAESEndian, "bigEndian", "littleEndian")

enum class TQvAesPadding { Pkcs7, None, Iso10126 };

class TAESEncryption : public TComponent {
  QV_OBJECT(TAESEncryption)
  explicit TAESEncryption(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

  QString Encrypt(const QString& s) const;
  QString Decrypt(const QString& s) const;

  QString GetKey() const { return FKey; }
  void SetKey(const QString& key) { FKey = key; }
  QString GetIV() const { return FIV; }
  void SetIV(const QString& iv) { FIV = iv; }
  int GetKeyLength() const { return FKeyLength; }
  // 128, 192 or 256.
  void SetKeyLength(int bits);

  TConvertType inputFormat = ctRaw;
  TConvertType outputFormat = ctRaw;
  TUnicodeMode Unicode = umYesUni;
  // Kept for scripts that set it; AES has no byte order to choose.
  TAESEndian Endian = aeBigEndian;

  // The mode, IV source and padding the cipher runs with.
  TQvAesMode Mode = TQvAesMode::Cbc;
  TQvAesIv IvSource = TQvAesIv::Random;
  TQvAesPadding Padding = TQvAesPadding::Pkcs7;

  // Padding of the data before encryption and after decryption (ISO 10126 in every mode,
  // PKCS #7 in ECB, CBC and full-block CFB).
  QByteArray Pad(QByteArray data) const;
  QByteArray Unpad(const QByteArray& data) const;

private:
  TQvAesSetup Setup() const;
  mutable TQvAesContext FContext;  // the cipher keyed by the last run
  QString FKey;
  QString FIV;
  int FKeyLength = 128;
};

class TQVAES : public TAESEncryption {
  QV_OBJECT(TQVAES)
  explicit TQVAES(TComponent* AOwner = nullptr);

  // 0..5: ECB, CBC, OFB, CTR, CTS, GCM; 16: full-block CFB. Else "Geçersiz AType.".
  qint32 GetAType() const { return FScriptAType; }
  void SetAType(qint32 value);
  // 0 random IV (before the ciphertext), 1 the IV text, 2 all-zero IV. Else "Geçersiz IVMode.".
  qint32 GetIVMode() const { return FScriptIVMode; }
  void SetIVMode(qint32 value);
  // 0 PKCS #7, 1 and 2 none, 3 ISO 10126. Else "Geçersiz PaddingMode.".
  qint32 GetPaddingMode() const { return FScriptPadding; }
  void SetPaddingMode(qint32 value);

  QString DecryptStr(const QString& value) const { return Decrypt(value); }

private:
  qint32 FScriptAType = 1;
  qint32 FScriptIVMode = 0;
  qint32 FScriptPadding = 0;
};
