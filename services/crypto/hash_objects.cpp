/*
 * Computes hashes, HMACs and the SP 800-185 functions for script objects and registers those
 * objects with the type system. The base class turns script text into bytes, hands them to the
 * virtual Digest or HmacBytes of the SHA-2 or SHA-3 class, and encodes the result. Digest pulls
 * its input from a feed function, so plain text and files are hashed in pieces, while the keyed
 * and customised forms hold the whole input in memory. For SHA-3 the size is checked twice:
 * loosely when set, and again when a fixed-length digest is needed.
 */
#include "services/crypto/hash_objects.h"

#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "services/crypto/evp_util.h"
#include "services/crypto/sp800_185.h"

#include <QFile>

// The defaults here repeat the field initialisers in the class (ctRaw, ctHexa, umYesUni), so
// change both together.
QV_CLASS(TQvHashBase, TComponent)
  .Method("Hash", &TQvHashBase::Hash).Params({"s"})
  .Method("HashFile", &TQvHashBase::HashFile).Params({"s"})
  .Method("HMAC", &TQvHashBase::HMAC).Params({"s", "k"})
  .Method("VerifyHMAC", &TQvHashBase::VerifyHMAC).Params({"s", "k", "h"})
  .Property("inputFormat", &TQvHashBase::inputFormat, &TQvHashBase::inputFormat).Published().Default(int(ctRaw))
  .Property("outputFormat", &TQvHashBase::outputFormat, &TQvHashBase::outputFormat).Published().Default(int(ctHexa))
  .Property("Unicode", &TQvHashBase::Unicode, &TQvHashBase::Unicode).Published().Default(int(umYesUni))
QV_END_CLASS

QV_CLASS(TSHA2Hash, TQvHashBase)
  .Factory(ComponentFactory<TSHA2Hash>())
QV_END_CLASS

QV_CLASS(TSHA3Hash, TQvHashBase)
  .Factory(ComponentFactory<TSHA3Hash>())
  .Method("cSHAKEHash", &TSHA3Hash::cSHAKEHash).Params({"s", "N", "S"})
  .Method("KMACHash", &TSHA3Hash::KMACHash).Params({"s", "key", "S"})
  .Method("TupleHash", &TSHA3Hash::TupleHash).Params({"items", "S"})
  .Property("AType", &TSHA3Hash::AType, &TSHA3Hash::AType).Published().Default(int(stSha))
QV_END_CLASS

QV_CLASS(TQVSHA2Hash, TSHA2Hash)
  .Factory(ComponentFactory<TQVSHA2Hash>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVSHA2Hash(AOwner); }).Params({"AOwner"})
  .Property("hashSizeBits", &TSHA2Hash::HashSize, &TSHA2Hash::SetHashSize).Published()
QV_END_CLASS

QV_CLASS(TQVSHA3Hash, TSHA3Hash)
  .Factory(ComponentFactory<TQVSHA3Hash>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVSHA3Hash(AOwner); }).Params({"AOwner"})
  .Property("hashSizeBits", &TSHA3Hash::HashSize, &TSHA3Hash::SetHashSize).Published()
QV_END_CLASS

namespace {

[[noreturn]] void Unsupported() { throw Exception(QStringLiteral("Unsupported hash size")); }

// Feeds the whole array as one piece, even when it is empty. The flag is shared because
// std::function copies its target: with a flag held by value, a copy would hand the data out
// again.
std::function<bool(QByteArray&)> Once(const QByteArray& data) {
  auto given = std::make_shared<bool>(false);
  return [data, given](QByteArray& piece) {
    if (*given) return false;
    piece = data;
    *given = true;
    return true;
  };
}

// The bytes of plain text in pieces of at most 32 Ki characters, converted one at a time so a
// long text is hashed while its bytes are still in the cache (a surrogate pair is never cut).
std::function<bool(QByteArray&)> TextPieces(const QString& text, TUnicodeMode unicode) {
  static constexpr qsizetype kPiece = 32 * 1024;
  struct State {
    // Position in UTF-16 units. `Done` is kept apart from it so that an empty text still gives one
    // empty piece before the feed stops.
    qsizetype At = 0;
    bool Done = false;
  };
  auto st = std::make_shared<State>();
  return [text, unicode, st](QByteArray& piece) {
    if (st->Done) return false;
    qsizetype n = std::min(kPiece, text.size() - st->At);
    // With a pair at positions 32767 and 32768, the first piece would end on its high half. It
    // grows to 32769 units and the next starts after the pair; converted apart, the halves would
    // not give the pair's UTF-8 bytes.
    if (n > 0 && st->At + n < text.size() && text[st->At + n - 1].isHighSurrogate()) ++n;
    const QStringView part = QStringView(text).mid(st->At, n);
    if (unicode == umYesUni) {
      piece = part.toUtf8();
    } else {  // as QvCryptoTextBytes: the low byte of each character
      piece.resize(part.size());
      for (qsizetype i = 0; i < part.size(); ++i) piece[i] = char(part[i].unicode() & 0xFF);
    }
    st->At += n;
    st->Done = st->At >= text.size();
    return true;
  };
}

} // namespace

// ---- shared ----

QString TQvHashBase::Hash(const QString& s) const {
  // Only plain text can be streamed; encoded input is decoded as a whole first and then fed as one
  // piece.
  if (QvCryptoIsPlain(inputFormat)) return Output(Digest(TextPieces(s, Unicode)));
  return Output(Digest(Once(InputBytes(s))));
}

QString TQvHashBase::HashFile(const QString& path) const {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
  return Output(Digest([&file](QByteArray& piece) {
    // Reads 64 KiB at a time. An empty read means either the end or an error, so the error state
    // is checked; without that, a read failing halfway would pass as the digest of a shorter file.
    piece = file.read(1 << 16);
    if (piece.isEmpty() && file.error() != QFileDevice::NoError)
      throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(file.fileName(), file.errorString()));
    return !piece.isEmpty();
  }));
}

QString TQvHashBase::HMAC(const QString& s, const QString& key) const {
  return Output(HmacBytes(KeyBytes(key), InputBytes(s)));
}

qint32 TQvHashBase::VerifyHMAC(const QString& s, const QString& key, const QString& h) const {
  // Computed outside the try block, so bad input text or an unsuitable hash setting raises, and
  // only an unreadable `h` counts as a mismatch.
  const QByteArray mac = HmacBytes(KeyBytes(key), InputBytes(s));
  QByteArray given;
  try {
    given = QvCryptoDecode(h, outputFormat);
  } catch (const EConvertError&) {
    // A text that does not decode cannot match, so the answer is 0 rather than an error.
    return 0;
  }
  return QvConstantTimeEqual(mac, given) ? 1 : 0;
}

// ---- SHA-2 ----

void TSHA2Hash::SetHashSize(int bits) {
  // Checked before the assignment, so a refused size leaves the old one in force.
  if (bits != 256 && bits != 384 && bits != 512) Unsupported();
  FHashSize = bits;
}

const char* TSHA2Hash::DigestName() const {
  switch (FHashSize) {
  case 384: return "SHA2-384";
  case 512: return "SHA2-512";
  // Stands for 256, the only other value the setter lets through and the initial one.
  default: return "SHA2-256";
  }
}

QByteArray TSHA2Hash::Digest(const std::function<bool(QByteArray&)>& feed) const {
  return QvEvpDigestStream(DigestName(), feed);
}

QByteArray TSHA2Hash::HmacBytes(const QByteArray& key, const QByteArray& data) const {
  return QvEvpHmac(DigestName(), key, data);
}

// ---- SHA-3 ----

void TSHA3Hash::SetHashSize(int bits) {
  // Looser than the fixed digests need, because the same size also sets the output length of
  // SHAKE, cSHAKE, KMAC and TupleHash. The limit of 16384 bits is 2048 bytes.
  if (bits <= 0 || bits % 8 || bits > 16384) Unsupported();
  FHashSize = bits;
}

const char* TSHA3Hash::FixedDigestName() const {
  switch (FHashSize) {
  case 224: return "SHA3-224";
  case 256: return "SHA3-256";
  case 384: return "SHA3-384";
  case 512: return "SHA3-512";
  }
  // Reached by sizes the setter accepts but no fixed digest has: 128 can be set, yet Hash raises
  // here while AType is stSha.
  Unsupported();
}

QByteArray TSHA3Hash::Digest(const std::function<bool(QByteArray&)>& feed) const {
  // Size 256 gives 32 bytes of SHAKE128, and 512 gives 64 bytes of SHAKE256.
  if (AType == stXof) return QvEvpDigestStream(Wide() ? "SHAKE256" : "SHAKE128", feed, OutLen());
  return QvEvpDigestStream(FixedDigestName(), feed);
}

QByteArray TSHA3Hash::HmacBytes(const QByteArray& key, const QByteArray& data) const {
  if (AType == stXof) throw Exception(QStringLiteral("HMAC needs a fixed-length hash (AType tsha)."));
  return QvEvpHmac(FixedDigestName(), key, data);
}

QString TSHA3Hash::cSHAKEHash(const QString& s, const QString& n, const QString& customization) const {
  // Works whatever AType is, as KMACHash and TupleHash do. Only `s` follows inputFormat; `n` and
  // the customisation are taken as text.
  return Output(QvCShake(Wide(), InputBytes(s), OutLen(), KeyBytes(n), KeyBytes(customization)));
}

QString TSHA3Hash::KMACHash(const QString& s, const QString& key, const QString& customization) const {
  return Output(QvEvpKmac(Wide() ? "KMAC-256" : "KMAC-128", KeyBytes(key), InputBytes(s), KeyBytes(customization),
                          OutLen()));
}

QString TSHA3Hash::TupleHash(const Variant& items, const QString& customization) const {
  QList<QByteArray> parts;
  const Variant v = VarDeref(items);
  if (VarIsArray(v)) {
    // Uses the array's own bounds, so it need not start at 0; with the high bound below the low
    // one there are no items.
    const qint32 lo = VarArrayLowBound(v, 1), hi = VarArrayHighBound(v, 1);
    for (qint32 i = lo; i <= hi; ++i) parts << InputBytes(VarToStr(VarArrayGet(v, {i})));
  } else if (!VarIsEmpty(v) && !VarIsNull(v)) {
    // One empty text is still one item, encoded as 01 00, whereas an empty or null variant gives
    // no items and so a different hash.
    parts << InputBytes(VarToStr(v));
  }
  return Output(QvTupleHash(Wide(), parts, OutLen(), KeyBytes(customization)));
}
