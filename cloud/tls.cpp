/*
 * Makes or reuses the certificate files for a local TLS server, using OpenSSL. EnsureTlsMaterial
 * first asks ServerCertUsable whether the files on disk will do and returns their paths if so.
 * Otherwise it builds a CA and a server certificate from NewKey, NewCert and AddExt, signs both
 * with the CA key and writes them as PEM. The order matters: names and extensions come before the
 * signature that covers them, and the CA's key identifier comes before the server certificate that
 * refers to it.
 */
#include "cloud/tls.h"

#include "cloud/files.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace qvcloud {

namespace {
// The free function is a template argument, so the deleter holds no state. The owners built on it
// release their OpenSSL objects also when Fail throws half-way.
template <typename T, void (*F)(T*)>
struct TDeleter {
  void operator()(T* p) const { F(p); }
};
using TKey = std::unique_ptr<EVP_PKEY, TDeleter<EVP_PKEY, EVP_PKEY_free>>;
using TCert = std::unique_ptr<X509, TDeleter<X509, X509_free>>;
using TBio = std::unique_ptr<BIO, TDeleter<BIO, BIO_free_all>>;

[[noreturn]] void Fail(const char* what) { throw std::runtime_error(std::string("TLS set-up failed: ") + what); }

TKey NewKey() {
  TKey k(EVP_EC_gen("P-256"));
  if (!k) Fail("no EC key");
  return k;
}

// Some values are worked out from the two certificates: "hash" from the public key of cert,
// "keyid:always" from the key identifier of issuer. Both must already be set. X509_add_ext stores
// a copy, so ext is freed here; -1 appends it.
void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) Fail("bad extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// The result has no issuer, extensions or signature yet; the caller adds them in that order.
TCert NewCert(EVP_PKEY* key, const char* commonName, int days) {
  TCert c(X509_new());
  if (!c) Fail("no certificate");
  // The field counts from 0, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(c.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear the serial fits in 16 DER bytes; a set bit would need a leading zero
  // byte.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c.get()));
  BN_free(bn);
  // Starting five minutes in the past lets a client whose clock runs slightly behind accept a new
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(c.get()), -300);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), long(days) * 24 * 3600);
  X509_set_pubkey(c.get(), key);
  X509_NAME* name = X509_get_subject_name(c.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Quorvel local cloud"),
                             -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  return c;
}

QByteArray CertPem(X509* cert) {
  TBio bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert);
  char* p = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &p);
  // p points into memory owned by bio and is not zero-terminated, so the bytes are copied by
  // length before bio is freed.
  return QByteArray(p, int(n));
}

QByteArray KeyPem(EVP_PKEY* key) {
  TBio bio(BIO_new(BIO_s_mem()));
  // No cipher is given, so the key is written unencrypted and loads without a passphrase.
  PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
  char* p = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &p);
  return QByteArray(p, int(n));
}

// True when the server certificate exists, parses and is valid for at least one more day.
bool ServerCertUsable(const QString& path, const QString& caPath, const QString& keyPath) {
  if (!QFile::exists(caPath) || !QFile::exists(keyPath)) return false;
  QByteArray pem;
  if (!ReadWholeFile(path, pem)) return false;
  TBio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
  // Reads only the first certificate in the file, which is the server's because it is written
  // ahead of the CA's.
  TCert cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) return false;
  time_t soon = time(nullptr) + 24 * 3600;
  // X509_cmp_time gives 0 on error, so an unreadable date also leads to renewal.
  return X509_cmp_time(X509_get0_notAfter(cert.get()), &soon) > 0;
}
}  // namespace

TTlsFiles EnsureTlsMaterial(const QString& dataDir) {
  TTlsFiles files;
  files.CaPem = dataDir + QStringLiteral("/ca.pem");
  files.ServerPem = dataDir + QStringLiteral("/server.pem");
  files.ServerKey = dataDir + QStringLiteral("/server.key");
  if (ServerCertUsable(files.ServerPem, files.CaPem, files.ServerKey)) return files;

  TKey caKey = NewKey();
  TCert ca = NewCert(caKey.get(), "Quorvel local cloud CA", kServerCertDays);
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
  AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Must be in place before the server certificate's authority key identifier is made from it.
  AddExt(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  // Each address has a mask of all ones and so permits that single host.
  AddExt(ca.get(), ca.get(), NID_name_constraints,
         "critical,permitted;IP:127.0.0.1/255.255.255.255,"
         "permitted;IP:0:0:0:0:0:0:0:1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF,permitted;DNS:localhost");
  if (X509_sign(ca.get(), caKey.get(), EVP_sha256()) <= 0) Fail("cannot sign the CA");

  TKey key = NewKey();
  TCert cert = NewCert(key.get(), "localhost", kServerCertDays);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
  AddExt(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExt(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExt(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  // Clients check the host they connect to against these names.
  AddExt(cert.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:0:0:0:0:0:0:0:1,DNS:localhost");
  AddExt(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  if (X509_sign(cert.get(), caKey.get(), EVP_sha256()) <= 0) Fail("cannot sign the server certificate");
  caKey.reset();  // the CA key is never stored

  WritePrivateFile(files.ServerKey, KeyPem(key.get()));
  WritePrivateFile(files.ServerPem, CertPem(cert.get()) + CertPem(ca.get()));
  WritePrivateFile(files.CaPem, CertPem(ca.get()));
  // Clients must be able to read the CA certificate, so it gets wider permissions than the key.
  QFile::setPermissions(files.CaPem, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ReadOther);
  files.Renewed = true;
  return files;
}

}  // namespace qvcloud
