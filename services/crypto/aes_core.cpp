#include "services/crypto/aes_core.h"

#include "platform/rtl/exceptions.h"
#include "services/crypto/evp_util.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <map>
#include <memory>
#include <mutex>

namespace {

// Fetched ciphers stay for the process: fetching is far dearer than one small message.
struct CipherCache {
  std::mutex Lock;
  std::map<QByteArray, EVP_CIPHER*> Items;
  ~CipherCache() {
    for (auto& [name, cipher] : Items) EVP_CIPHER_free(cipher);
  }
};

EVP_CIPHER* FetchCipher(const QByteArray& name) {
  // OpenSSL first, so its clean-up at exit runs after the cache has freed its entries.
  [[maybe_unused]] static const bool ready = OPENSSL_init_crypto(0, nullptr) == 1;
  static CipherCache cache;
  std::lock_guard<std::mutex> guard(cache.Lock);
  auto it = cache.Items.find(name);
  if (it != cache.Items.end()) return it->second;
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name.constData(), nullptr);
  if (cipher) cache.Items.emplace(name, cipher);
  return cipher;
}
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

[[noreturn]] void Raise(const char* text) { throw Exception(QString::fromUtf8(text)); }

QByteArray CipherName(TQvAesMode mode, int keyBytes) {
  const QByteArray bits = QByteArray::number(keyBytes * 8);
  switch (mode) {
  case TQvAesMode::Ecb: return "AES-" + bits + "-ECB";
  case TQvAesMode::Cbc: return "AES-" + bits + "-CBC";
  case TQvAesMode::Ofb: return "AES-" + bits + "-OFB";
  case TQvAesMode::Ctr: return "AES-" + bits + "-CTR";
  case TQvAesMode::Cts: return "AES-" + bits + "-CBC-CTS";
  case TQvAesMode::Gcm: return "AES-" + bits + "-GCM";
  case TQvAesMode::Cfb128: return "AES-" + bits + "-CFB";
  }
  return QByteArray();
}

int IvSize(TQvAesMode mode) {
  if (mode == TQvAesMode::Ecb) return 0;
  return mode == TQvAesMode::Gcm ? kGcmNonce : kAesBlock;
}

QByteArray FittedIv(const QByteArray& iv, int size) {
  QByteArray out = iv.left(size);
  out.append(QByteArray(size - out.size(), '\0'));
  return out;
}

unsigned char* U(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
const unsigned char* U(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

void CheckLengths(const TQvAesSetup& setup, qsizetype length) {
  if (setup.Key.size() != 16 && setup.Key.size() != 24 && setup.Key.size() != 32)
    Raise("AES key must be 16, 24 or 32 bytes.");
  if ((setup.Mode == TQvAesMode::Ecb || setup.Mode == TQvAesMode::Cbc) && length % kAesBlock)
    Raise("AES data length must be a multiple of 16 bytes in ECB and CBC without padding.");
  if (setup.Mode == TQvAesMode::Cts && length < kAesBlock) Raise("AES-CTS needs at least 16 bytes of data.");
}

// Runs the cipher once over `in` (the IV already chosen); for GCM `tag` is written on
// encryption and checked on decryption.
QByteArray Run(const TQvAesSetup& setup, const QByteArray& iv, const QByteArray& in, bool encrypt, QByteArray* tag) {
  EVP_CIPHER* cipher = FetchCipher(CipherName(setup.Mode, int(setup.Key.size())));
  if (!cipher) QvRaiseEvp(QStringLiteral("AES mode is not available"));
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  OSSL_PARAM params[2] = {OSSL_PARAM_construct_end(), OSSL_PARAM_construct_end()};
  char cs3[] = "CS3";
  if (setup.Mode == TQvAesMode::Cts)
    params[0] = OSSL_PARAM_construct_utf8_string(OSSL_CIPHER_PARAM_CTS_MODE, cs3, 0);
  if (!ctx || !EVP_CipherInit_ex2(ctx.get(), cipher, U(setup.Key), iv.isEmpty() ? nullptr : U(iv), encrypt ? 1 : 0,
                                  params))
    QvRaiseEvp(QStringLiteral("AES set-up failed"));
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  QByteArray out(in.size() + 2 * kAesBlock, Qt::Uninitialized);
  int len = 0, total = 0;
  if (!in.isEmpty() && !EVP_CipherUpdate(ctx.get(), U(out), &len, U(in), int(in.size())))
    QvRaiseEvp(QStringLiteral("AES failed"));
  total = len;
  if (setup.Mode == TQvAesMode::Gcm && !encrypt &&
      !EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTag, tag->data()))
    QvRaiseEvp(QStringLiteral("AES-GCM tag"));
  if (!EVP_CipherFinal_ex(ctx.get(), U(out) + total, &len)) {
    if (setup.Mode == TQvAesMode::Gcm) Raise("AES-GCM authentication failed.");
    QvRaiseEvp(QStringLiteral("AES failed"));
  }
  total += len;
  out.resize(total);
  if (setup.Mode == TQvAesMode::Gcm && encrypt) {
    tag->resize(kGcmTag);
    if (!EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTag, tag->data()))
      QvRaiseEvp(QStringLiteral("AES-GCM tag"));
  }
  return out;
}

} // namespace

QByteArray QvAesEncrypt(const TQvAesSetup& setup, const QByteArray& plain) {
  CheckLengths(setup, plain.size());
  const int ivSize = IvSize(setup.Mode);
  QByteArray iv;
  if (ivSize) {
    switch (setup.IvSource) {
    case TQvAesIv::Random: iv = QvRandomBytes(ivSize); break;
    case TQvAesIv::User: iv = FittedIv(setup.UserIv, ivSize); break;
    case TQvAesIv::Zero:
      if (setup.Mode == TQvAesMode::Gcm) Raise("AES-GCM needs a fresh nonce; IVMode 2 is not allowed.");
      iv = QByteArray(ivSize, '\0');
      break;
    }
  }
  QByteArray tag;
  QByteArray out = Run(setup, iv, plain, true, &tag);
  if (setup.Mode == TQvAesMode::Gcm) out += tag;
  if (ivSize && setup.IvSource == TQvAesIv::Random) out.prepend(iv);
  return out;
}

QByteArray QvAesDecrypt(const TQvAesSetup& setup, const QByteArray& data) {
  const int ivSize = IvSize(setup.Mode);
  QByteArray body = data, iv;
  if (ivSize) {
    if (setup.IvSource == TQvAesIv::Random) {
      if (body.size() < ivSize) Raise("AES ciphertext is too short.");
      iv = body.left(ivSize);
      body.remove(0, ivSize);
    } else {
      iv = setup.IvSource == TQvAesIv::User ? FittedIv(setup.UserIv, ivSize) : QByteArray(ivSize, '\0');
    }
  }
  QByteArray tag;
  if (setup.Mode == TQvAesMode::Gcm) {
    if (body.size() < kGcmTag) Raise("AES ciphertext is too short.");
    tag = body.right(kGcmTag);
    body.chop(kGcmTag);
  }
  CheckLengths(setup, body.size());
  return Run(setup, iv, body, false, &tag);
}
