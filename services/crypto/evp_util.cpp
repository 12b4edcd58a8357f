/*
 * Wraps OpenSSL's digests, MACs, random generator and constant-time comparison in functions that
 * take and return Qt byte arrays. Digests run through one streaming loop, which the one-shot form
 * feeds with a single piece; HMAC and KMAC differ only in the parameters they pass to one shared
 * MAC routine. Fetched digests sit in a process-wide cache behind a mutex, while contexts live for
 * one call and are freed by their owners even when an exception leaves. Checked failures end in
 * QvRaiseEvp, which turns OpenSSL's error queue into an exception.
 */
#include "services/crypto/evp_util.h"

#include "platform/rtl/exceptions.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct MdCtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct MacFree {
  void operator()(EVP_MAC* p) const { EVP_MAC_free(p); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* p) const { EVP_MAC_CTX_free(p); }
};

// Fetched digests stay for the process: fetching is far dearer than hashing a small block.
struct MdCache {
  std::mutex Lock;
  std::map<std::string, EVP_MD*> Items;
  ~MdCache() {
    for (auto& [name, md] : Items) EVP_MD_free(md);
  }
};

// The cache owns the returned digest, so callers must not free it. Lookup and fetch happen under
// one lock, so two threads asking for a new name cannot both fetch it and leak one. A failed fetch
// gives null and is not stored, so a later call tries again.
EVP_MD* FetchMd(const char* name) {
  // OpenSSL first, so its clean-up at exit runs after the cache has freed its entries.
  [[maybe_unused]] static const bool ready = OPENSSL_init_crypto(0, nullptr) == 1;
  static MdCache cache;
  std::lock_guard<std::mutex> guard(cache.Lock);
  auto it = cache.Items.find(name);
  if (it != cache.Items.end()) return it->second;
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (md) cache.Items.emplace(name, md);
  return md;
}

const unsigned char* U(QByteArrayView v) { return reinterpret_cast<const unsigned char*>(v.data()); }

QByteArray MacRun(const char* mac, QByteArrayView key, QByteArrayView data, OSSL_PARAM* params, int outLen) {
  std::unique_ptr<EVP_MAC, MacFree> m(EVP_MAC_fetch(nullptr, mac, nullptr));
  if (!m) QvRaiseEvp(QStringLiteral("%1 is not available").arg(QLatin1String(mac)));
  std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(m.get()));
  // EVP_MAC_init takes a null key as "no key given", so an empty key goes in as a real pointer
  // with length 0.
  static const unsigned char kEmpty = 0;
  const unsigned char* k = key.isEmpty() ? &kEmpty : U(key);
  if (!ctx || !EVP_MAC_init(ctx.get(), k, size_t(key.size()), params)) QvRaiseEvp(QLatin1String(mac));
  if (!EVP_MAC_update(ctx.get(), U(data), size_t(data.size()))) QvRaiseEvp(QLatin1String(mac));
  // With `outLen` 0 the context is asked for the size, which it knows only after init has set the
  // digest: 32 bytes for HMAC with SHA2-256.
  size_t len = outLen > 0 ? size_t(outLen) : EVP_MAC_CTX_get_mac_size(ctx.get());
  QByteArray out(qsizetype(len), Qt::Uninitialized);
  if (!EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, len)) QvRaiseEvp(QLatin1String(mac));
  out.resize(qsizetype(len));
  return out;
}

} // namespace

void QvRaiseEvp(const QString& what) {
  // Takes the oldest queued error and drops the rest, so leftovers are not blamed for a later
  // failure. Code 0 means nothing was queued, and the message is then `what` alone.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  QString reason;
  if (code) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    reason = QString::fromLatin1(buffer);
  }
  throw Exception(reason.isEmpty() ? what : what + QStringLiteral(": ") + reason);
}

QByteArray QvEvpDigestStream(const char* name, const std::function<bool(QByteArray&)>& feed, int outLen) {
  EVP_MD* md = FetchMd(name);
  if (!md) QvRaiseEvp(QStringLiteral("%1 is not available").arg(QLatin1String(name)));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || !EVP_DigestInit_ex2(ctx.get(), md, nullptr)) QvRaiseEvp(QLatin1String(name));
  QByteArray piece;
  // Only a false from `feed` ends the loop; an empty piece is skipped and reading goes on.
  while (feed(piece))
    if (!piece.isEmpty() && !EVP_DigestUpdate(ctx.get(), piece.constData(), size_t(piece.size())))
      QvRaiseEvp(QLatin1String(name));
  if (outLen > 0) {
    QByteArray out(outLen, Qt::Uninitialized);
    if (!EVP_DigestFinalXOF(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), size_t(outLen)))
      QvRaiseEvp(QLatin1String(name));
    return out;
  }
  // A fixed-length digest reports its own length, so the buffer starts at the largest size and is
  // cut down after.
  QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
  unsigned int len = 0;
  if (!EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len))
    QvRaiseEvp(QLatin1String(name));
  out.resize(len);
  return out;
}

QByteArray QvEvpDigest(const char* name, QByteArrayView data, int outLen) {
  bool given = false;
  return QvEvpDigestStream(
      name,
      [&](QByteArray& piece) {
        if (given) return false;
        // Wraps the caller's bytes without copying; they stay valid because the whole stream is
        // consumed before this function returns.
        piece = QByteArray::fromRawData(data.data(), data.size());
        given = true;
        return true;
      },
      outLen);
}

QByteArray QvEvpHmac(const char* digest, QByteArrayView key, QByteArrayView data) {
  // Length 0 lets OpenSSL measure the name itself; the end marker is what stops it reading past
  // the array.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digest), 0),
                         OSSL_PARAM_construct_end()};
  return MacRun("HMAC", key, data, params, 0);
}

QByteArray QvEvpKmac(const char* mac, QByteArrayView key, QByteArrayView data, QByteArrayView custom, int outLen) {
  // The parameter list keeps the address of `size`, so it must live until MacRun returns. KMAC
  // mixes the output length into its result, so a shorter output is not a prefix of a longer one.
  size_t size = size_t(outLen);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_MAC_PARAM_CUSTOM, const_cast<char*>(custom.data()), size_t(custom.size())),
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
  return MacRun(mac, key, data, params, outLen);
}

QByteArray QvRandomBytes(int count) {
  QByteArray out(count, Qt::Uninitialized);
  if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
    QvRaiseEvp(QStringLiteral("Random bytes are not available"));
  return out;
}

bool QvConstantTimeEqual(QByteArrayView a, QByteArrayView b) {
  // Lengths are compared openly; only the content is compared in constant time. Two empty views
  // are equal without their pointers being read.
  return a.size() == b.size() && (a.isEmpty() || CRYPTO_memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}
