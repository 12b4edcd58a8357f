#pragma once
// AES on OpenSSL's EVP ciphers, on bytes. The caller pads; this layer only runs the mode.
// A random IV (a nonce for GCM) is made here with RAND_bytes and put before the ciphertext;
// GCM's 16-byte tag follows it and is checked on decryption.

#include <QByteArray>

#include <mutex>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_cipher_st EVP_CIPHER;

// A cipher context kept between runs with the same cipher, key and direction, so a run only
// sets its IV instead of making the key schedule again. Its holder (an AES object) frees it
// with itself; the key material is wiped then. A run that finds it busy on another thread
// uses a context of its own.
class TQvAesContext {
public:
  TQvAesContext() = default;
  ~TQvAesContext();
  TQvAesContext(const TQvAesContext&) = delete;
  TQvAesContext& operator=(const TQvAesContext&) = delete;

private:
  friend struct TQvAesContextUse;
  std::mutex FLock;
  EVP_CIPHER_CTX* FCtx = nullptr;
  const EVP_CIPHER* FCipher = nullptr;  // null: not keyed (or a run failed)
  QByteArray FKey;
  int FEncrypt = -1;
};

enum class TQvAesMode { Ecb, Cbc, Ofb, Ctr, Cts, Gcm, Cfb128 };
enum class TQvAesIv { Random, User, Zero };

struct TQvAesSetup {
  TQvAesMode Mode = TQvAesMode::Cbc;
  QByteArray Key;  // 16, 24 or 32 bytes
  TQvAesIv IvSource = TQvAesIv::Random;
  QByteArray UserIv;  // for TQvAesIv::User: cut or padded with zero bytes to the IV size
  TQvAesContext* Context = nullptr;  // kept between runs when given
};

inline constexpr int kAesBlock = 16;
inline constexpr int kGcmNonce = 12;
inline constexpr int kGcmTag = 16;

QByteArray QvAesEncrypt(const TQvAesSetup& setup, const QByteArray& plain);
QByteArray QvAesDecrypt(const TQvAesSetup& setup, const QByteArray& data);
