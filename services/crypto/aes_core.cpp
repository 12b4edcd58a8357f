#include "services/crypto/aes_core.h"

#include "platform/rtl/exceptions.h"
#include "services/crypto/evp_util.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Fetched ciphers stay for the process: fetching is far dearer than one small message. One slot
// per mode and key size, so a call finds its cipher without building a name.
constexpr int kModeCount = int(TQvAesMode::Cfb128) + 1;

const char* CipherName(TQvAesMode mode, int keySlot) {
  static const char* const kNames[kModeCount][3] = {
      {"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"},
      {"AES-128-CBC", "AES-192-CBC", "AES-256-CBC"},
      {"AES-128-OFB", "AES-192-OFB", "AES-256-OFB"},
      {"AES-128-CTR", "AES-192-CTR", "AES-256-CTR"},
      {"AES-128-CBC-CTS", "AES-192-CBC-CTS", "AES-256-CBC-CTS"},
      {"AES-128-GCM", "AES-192-GCM", "AES-256-GCM"},
      {"AES-128-CFB", "AES-192-CFB", "AES-256-CFB"}};
  return kNames[int(mode)][keySlot];
}

struct CipherCache {
  std::mutex Lock;
  std::atomic<EVP_CIPHER*> Items[kModeCount][3] = {};
  ~CipherCache() {
    for (auto& row : Items)
      for (auto& cipher : row) EVP_CIPHER_free(cipher.load());
  }
};

EVP_CIPHER* FetchCipher(TQvAesMode mode, qsizetype keyBytes) {
  // OpenSSL first, so its clean-up at exit runs after the cache has freed its entries.
  [[maybe_unused]] static const bool ready = OPENSSL_init_crypto(0, nullptr) == 1;
  static CipherCache cache;
  const int slot = keyBytes == 16 ? 0 : keyBytes == 24 ? 1 : 2;
  std::atomic<EVP_CIPHER*>& item = cache.Items[int(mode)][slot];
  if (EVP_CIPHER* cipher = item.load(std::memory_order_acquire)) return cipher;
  std::lock_guard<std::mutex> guard(cache.Lock);
  if (EVP_CIPHER* cipher = item.load(std::memory_order_relaxed)) return cipher;
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, CipherName(mode, slot), nullptr);
  item.store(cipher, std::memory_order_release);
  return cipher;
}
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

[[noreturn]] void Raise(const char* text) { throw Exception(QString::fromUtf8(text)); }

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

void CheckLengths(const TQvAesSetup& setup, qsizetype length) {
  if (setup.Key.size() != 16 && setup.Key.size() != 24 && setup.Key.size() != 32)
    Raise("AES key must be 16, 24 or 32 bytes.");
  if ((setup.Mode == TQvAesMode::Ecb || setup.Mode == TQvAesMode::Cbc) && length % kAesBlock)
    Raise("AES data length must be a multiple of 16 bytes in ECB and CBC without padding.");
  if (setup.Mode == TQvAesMode::Cts && length < kAesBlock) Raise("AES-CTS needs at least 16 bytes of data.");
}

} // namespace

// A run's context: the kept one when it is free (only its IV is set again while cipher, key
// and direction stay), else one for this run alone. A run that fails leaves the kept one to be
// keyed afresh.
struct TQvAesContextUse {
  explicit TQvAesContextUse(TQvAesContext* kept) {
    if (kept && kept->FLock.try_lock()) FKept = kept;
  }
  ~TQvAesContextUse() {
    if (FKept) {
      if (!FOk) FKept->FCipher = nullptr;
      FKept->FLock.unlock();
    }
  }
  TQvAesContextUse(const TQvAesContextUse&) = delete;
  TQvAesContextUse& operator=(const TQvAesContextUse&) = delete;

  EVP_CIPHER_CTX* Begin(EVP_CIPHER* cipher, const QByteArray& key, const QByteArray& iv, bool encrypt,
                        const OSSL_PARAM* params, bool unpadded) {
    const unsigned char* ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    EVP_CIPHER_CTX* ctx = nullptr;
    if (FKept) {
      if (!FKept->FCtx) FKept->FCtx = EVP_CIPHER_CTX_new();
      ctx = FKept->FCtx;
      if (ctx && FKept->FCipher == cipher && FKept->FEncrypt == int(encrypt) && FKept->FKey == key) {
        if (!EVP_CipherInit_ex2(ctx, nullptr, nullptr, ivBytes, encrypt ? 1 : 0, params))
          QvRaiseEvp(QStringLiteral("AES set-up failed"));
        if (unpadded) EVP_CIPHER_CTX_set_padding(ctx, 0);
        return ctx;
      }
      FKept->FCipher = nullptr;
    } else {
      FOwn.reset(EVP_CIPHER_CTX_new());
      ctx = FOwn.get();
    }
    if (!ctx || !EVP_CipherInit_ex2(ctx, cipher, keyBytes, ivBytes, encrypt ? 1 : 0, params))
      QvRaiseEvp(QStringLiteral("AES set-up failed"));
    if (unpadded) EVP_CIPHER_CTX_set_padding(ctx, 0);
    if (FKept) {
      OPENSSL_cleanse(FKept->FKey.data(), size_t(FKept->FKey.size()));
      FKept->FKey = QByteArray(key.constData(), key.size());  // a copy of its own, wiped later
      FKept->FEncrypt = int(encrypt);
      FKept->FCipher = cipher;
    }
    return ctx;
  }
  void Succeeded() { FOk = true; }

private:
  TQvAesContext* FKept = nullptr;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> FOwn;
  bool FOk = false;
};

TQvAesContext::~TQvAesContext() {
  OPENSSL_cleanse(FKey.data(), size_t(FKey.size()));
  EVP_CIPHER_CTX_free(FCtx);  // wipes the key schedule
}

namespace {

// Runs the cipher once over `size` bytes at `in` (the IV already chosen), appending to `out`
// (which may hold a prefix and has room reserved); for GCM `tag` is written on encryption and
// checked on decryption.
void Run(const TQvAesSetup& setup, const QByteArray& iv, const char* in, qsizetype size, bool encrypt,
         QByteArray& out, const char* tagIn, char* tagOut) {
  EVP_CIPHER* cipher = FetchCipher(setup.Mode, setup.Key.size());
  if (!cipher) QvRaiseEvp(QStringLiteral("AES mode is not available"));
  OSSL_PARAM params[2] = {OSSL_PARAM_construct_end(), OSSL_PARAM_construct_end()};
  char cs3[] = "CS3";
  if (setup.Mode == TQvAesMode::Cts)
    params[0] = OSSL_PARAM_construct_utf8_string(OSSL_CIPHER_PARAM_CTS_MODE, cs3, 0);
  TQvAesContextUse use(setup.Context);
  // Only the block modes pad; the others skip the parameter calls.
  const bool blockMode = setup.Mode == TQvAesMode::Ecb || setup.Mode == TQvAesMode::Cbc || setup.Mode == TQvAesMode::Cts;
  EVP_CIPHER_CTX* ctx =
      use.Begin(cipher, setup.Key, iv, encrypt, setup.Mode == TQvAesMode::Cts ? params : nullptr, blockMode);
  const qsizetype start = out.size();
  out.resize(start + size + 2 * kAesBlock);
  unsigned char* dest = U(out) + start;
  int len = 0, total = 0;
  if (size > 0 && !EVP_CipherUpdate(ctx, dest, &len, reinterpret_cast<const unsigned char*>(in), int(size)))
    QvRaiseEvp(QStringLiteral("AES failed"));
  total = len;
  if (setup.Mode == TQvAesMode::Gcm && !encrypt &&
      !EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kGcmTag, const_cast<char*>(tagIn)))
    QvRaiseEvp(QStringLiteral("AES-GCM tag"));
  if (!EVP_CipherFinal_ex(ctx, dest + total, &len)) {
    if (setup.Mode == TQvAesMode::Gcm) Raise("AES-GCM authentication failed.");
    QvRaiseEvp(QStringLiteral("AES failed"));
  }
  total += len;
  out.resize(start + total);
  if (setup.Mode == TQvAesMode::Gcm && encrypt &&
      !EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kGcmTag, tagOut))
    QvRaiseEvp(QStringLiteral("AES-GCM tag"));
  use.Succeeded();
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
  // One buffer: the IV when it travels with the data, the ciphertext, GCM's tag.
  const bool gcm = setup.Mode == TQvAesMode::Gcm;
  QByteArray out;
  out.reserve(ivSize + plain.size() + 2 * kAesBlock + (gcm ? kGcmTag : 0));
  if (ivSize && setup.IvSource == TQvAesIv::Random) out.append(iv);
  char tag[kGcmTag];
  Run(setup, iv, plain.constData(), plain.size(), true, out, nullptr, tag);
  if (gcm) out.append(tag, kGcmTag);
  return out;
}

QByteArray QvAesDecrypt(const TQvAesSetup& setup, const QByteArray& data) {
  const int ivSize = IvSize(setup.Mode);
  // The parts are read in place: the IV at the front, GCM's tag at the end.
  const char* body = data.constData();
  qsizetype size = data.size();
  QByteArray iv;
  if (ivSize) {
    if (setup.IvSource == TQvAesIv::Random) {
      if (size < ivSize) Raise("AES ciphertext is too short.");
      iv = data.left(ivSize);
      body += ivSize;
      size -= ivSize;
    } else {
      iv = setup.IvSource == TQvAesIv::User ? FittedIv(setup.UserIv, ivSize) : QByteArray(ivSize, '\0');
    }
  }
  const char* tag = nullptr;
  if (setup.Mode == TQvAesMode::Gcm) {
    if (size < kGcmTag) Raise("AES ciphertext is too short.");
    size -= kGcmTag;
    tag = body + size;
  }
  CheckLengths(setup, size);
  QByteArray out;
  out.reserve(size + 2 * kAesBlock);
  Run(setup, iv, body, size, false, out, tag, nullptr);
  return out;
}
