/*
 * Turns script text into AES ciphertext text and back, and publishes the settings that steer this
 * to scripts. Each run builds a TQvAesSetup from the object's current fields, converts the text to
 * bytes, and pads or unpads around QvAesEncrypt and QvAesDecrypt. The integer setters of TQVAES
 * only translate script numbers into the base class's Mode, IvSource and Padding, so both classes
 * share one path. The key is measured against its length when a run starts, not in the setters, so
 * key and keyLength may be set in either order.
 */
#include "services/crypto/aes_objects.h"

#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "services/crypto/evp_util.h"

// outputFormat carries no Default: it starts as ctRaw here, but the TQVAES constructor changes it
// to ctHexa.
QV_CLASS(TAESEncryption, TComponent)
  .Factory(ComponentFactory<TAESEncryption>())
  .Method("Encrypt", &TAESEncryption::Encrypt).Params({"s"})
  .Method("Decrypt", &TAESEncryption::Decrypt).Params({"s"})
  .Property("key", &TAESEncryption::GetKey, &TAESEncryption::SetKey).Published()
  .Property("IV", &TAESEncryption::GetIV, &TAESEncryption::SetIV).Published()
  .Property("keyLength", &TAESEncryption::GetKeyLength, &TAESEncryption::SetKeyLength).Published().Default(128)
  .Property("inputFormat", &TAESEncryption::inputFormat, &TAESEncryption::inputFormat).Published().Default(int(ctRaw))
  .Property("outputFormat", &TAESEncryption::outputFormat, &TAESEncryption::outputFormat).Published()
  .Property("Unicode", &TAESEncryption::Unicode, &TAESEncryption::Unicode).Published().Default(int(umYesUni))
  .Property("Endian", &TAESEncryption::Endian, &TAESEncryption::Endian).Published().Default(int(aeBigEndian))
QV_END_CLASS

QV_CLASS(TQVAES, TAESEncryption)
  .Factory(ComponentFactory<TQVAES>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVAES(AOwner); }).Params({"AOwner"})
  .Property("AType", &TQVAES::GetAType, &TQVAES::SetAType).Published().Default(1)
  .Property("IVMode", &TQVAES::GetIVMode, &TQVAES::SetIVMode).Published().Default(0)
  .Property("paddingMode", &TQVAES::GetPaddingMode, &TQVAES::SetPaddingMode).Published().Default(0)
  .Method("DecryptStr", &TQVAES::DecryptStr).Params({"AValue"})
QV_END_CLASS

namespace {

[[noreturn]] void Raise(const QString& text) { throw Exception(text); }

// The modes whose data PKCS #7 fills to whole blocks. Cts is left out with OFB, CTR and GCM, so
// under Pkcs7 their data keeps its length.
bool BlockMode(TQvAesMode m) { return m == TQvAesMode::Ecb || m == TQvAesMode::Cbc || m == TQvAesMode::Cfb128; }

} // namespace

// ---- base ----

void TAESEncryption::SetKeyLength(int bits) {
  if (bits != 128 && bits != 192 && bits != 256) Raise(QStringLiteral("AES key length must be 128, 192 or 256 bits."));
  FKeyLength = bits;
}

TQvAesSetup TAESEncryption::Setup() const {
  TQvAesSetup s;
  s.Mode = Mode;
  // The size that counts is in bytes: under umYesUni, fifteen ASCII letters and one "ü" make 17
  // bytes and are refused for a 128-bit key.
  s.Key = QvCryptoTextBytes(FKey, Unicode);
  const int want = FKeyLength / 8;
  if (s.Key.size() != want)  // the key itself never reaches the message
    Raise(QStringLiteral("AES key must be %1 bytes for a %2-bit key.").arg(want).arg(FKeyLength));
  s.IvSource = IvSource;
  // The IV ignores the Unicode setting, so each character gives one byte: U+00E9 becomes 0xE9, not
  // two UTF-8 bytes.
  s.UserIv = QvCryptoTextBytes(FIV, umNoUni);
  s.Context = &FContext;
  return s;
}

QByteArray TAESEncryption::Pad(QByteArray data) const {
  const bool iso = Padding == TQvAesPadding::Iso10126;
  if (!iso && !(Padding == TQvAesPadding::Pkcs7 && BlockMode(Mode))) return data;
  // Between 1 and 16, never 0: 20 bytes need 12 more, and 32 bytes get a whole extra block, so
  // Unpad finds a count byte even after full blocks.
  const int c = kAesBlock - int(data.size() % kAesBlock);
  // Appended in place: a long text is not copied for its last block.
  data += iso ? QvRandomBytes(c - 1) : QByteArray(c - 1, char(c));
  data += char(c);
  return data;
}

QByteArray TAESEncryption::Unpad(const QByteArray& data) const {
  const bool iso = Padding == TQvAesPadding::Iso10126;
  if (!iso && !(Padding == TQvAesPadding::Pkcs7 && BlockMode(Mode))) return data;
  const QString invalid = QStringLiteral("AES padding is invalid.");
  // Must come before data.back(), which needs at least one byte.
  if (data.isEmpty()) Raise(invalid);
  const int b = quint8(data.back());
  if (b < 1 || b > kAesBlock || b > data.size()) Raise(invalid);
  if (!iso) {
    // Differences are gathered over all b bytes before the one test. With b = 3 the last three
    // bytes must each be 3; a 2 among them leaves 3 ^ 2 = 1 in diff.
    unsigned diff = 0;
    for (qsizetype i = data.size() - b; i < data.size(); ++i) diff |= unsigned(quint8(data[i]) ^ b);
    if (diff) Raise(invalid);
  }
  return data.left(data.size() - b);
}

QString TAESEncryption::Encrypt(const QString& s) const {
  const TQvAesSetup setup = Setup();
  QByteArray plain = QvCryptoInputBytes(s, inputFormat, Unicode);
  const QByteArray out = QvAesEncrypt(setup, Pad(std::move(plain)));
  return out.isEmpty() ? QString() : QvCryptoEncode(out, outputFormat);
}

QString TAESEncryption::Decrypt(const QString& s) const {
  const TQvAesSetup setup = Setup();
  const QByteArray data = QvCryptoDecode(s, outputFormat);
  // Padding comes off while the data is still bytes; later its bytes would already be characters
  // of the answer.
  return QvCryptoInputText(Unpad(QvAesDecrypt(setup, data)), inputFormat, Unicode);
}

// ---- script object ----

TQVAES::TQVAES(TComponent* AOwner) : TAESEncryption(AOwner) { outputFormat = ctHexa; }

void TQVAES::SetAType(qint32 value) {
  // Tested before any field changes, so a refused value leaves the former mode in force.
  if ((value < 0 || value > 5) && value != 16) Raise(QStringLiteral("Geçersiz AType."));
  FScriptAType = value;
  // 0 to 5 are cast straight to the enum, so the order of TQvAesMode is part of the script
  // interface: 2 must stay Ofb and 5 Gcm.
  Mode = value == 16 ? TQvAesMode::Cfb128 : TQvAesMode(value);
}

void TQVAES::SetIVMode(qint32 value) {
  if (value < 0 || value > 2) Raise(QStringLiteral("Geçersiz IVMode."));
  FScriptIVMode = value;
  IvSource = value == 0 ? TQvAesIv::Random : value == 1 ? TQvAesIv::User : TQvAesIv::Zero;
  // This overwrites the IV text, so a script that goes back to 1 must set its IV again.
  if (value == 2) SetIV(QString(kAesBlock, QChar(0)));
}

void TQVAES::SetPaddingMode(qint32 value) {
  if (value < 0 || value > 3) Raise(QStringLiteral("Geçersiz PaddingMode."));
  FScriptPadding = value;
  // 1 and 2 both run without padding; FScriptPadding keeps the number itself, so the script reads
  // back what it set.
  Padding = value == 0 ? TQvAesPadding::Pkcs7 : value == 3 ? TQvAesPadding::Iso10126 : TQvAesPadding::None;
}
