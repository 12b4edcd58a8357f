// The service's CA and server certificate.
#include "cloud/files.h"
#include "cloud/tls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

using namespace qvcloud;

namespace {
// Checks that the CA and server certificate are made once, kept while usable and replaced when
// damaged. Verifies loads both files through ReadCert and runs OpenSSL's chain check for one host
// or address; the test repeats this over three calls on one directory. ReadCert returns null if
// the file cannot be read or parsed, and otherwise the caller must free the certificate.
X509* ReadCert(const QString& path) {
  QByteArray pem;
  if (!ReadWholeFile(path, pem)) return nullptr;
  BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  return cert;
}

// Verifies the server certificate against the CA alone, for the host or address.
bool Verifies(const TTlsFiles& files, const char* host, bool isIp) {
  X509* ca = ReadCert(files.CaPem);
  X509* leaf = ReadCert(files.ServerPem);
  X509_STORE* store = X509_STORE_new();
  // The store takes its own reference to the CA, so ca still has to be freed below.
  X509_STORE_add_cert(store, ca);
  X509_STORE_CTX* ctx = X509_STORE_CTX_new();
  X509_STORE_CTX_init(ctx, store, leaf, nullptr);
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
  // Addresses and names are matched against different certificate entries, so each needs its own
  // setter, called before the verification.
  if (isIp)
    X509_VERIFY_PARAM_set1_ip_asc(param, host);
  else
    X509_VERIFY_PARAM_set1_host(param, host, 0);
  const bool ok = X509_verify_cert(ctx) == 1;
  X509_STORE_CTX_free(ctx);
  X509_STORE_free(store);
  X509_free(leaf);
  X509_free(ca);
  return ok;
}
}  // namespace

TEST(Tls, MadeOnceVerifiesForLoopbackOnlyAndRenewedWhenUnusable) {
  QTemporaryDir dir;
  const TTlsFiles first = EnsureTlsMaterial(dir.path());
  EXPECT_TRUE(first.Renewed);
  EXPECT_TRUE(Verifies(first, "127.0.0.1", true));
  EXPECT_TRUE(Verifies(first, "::1", true));
  EXPECT_TRUE(Verifies(first, "localhost", false));
  EXPECT_FALSE(Verifies(first, "example.com", false));
  EXPECT_FALSE(Verifies(first, "10.0.0.1", true));
  // The CA is constrained to the loopback names, and its key is not kept.
  X509* ca = ReadCert(first.CaPem);
  ASSERT_TRUE(ca);
  // Searching from -1 starts at the first extension; a negative result would mean that there are
  // no name constraints.
  EXPECT_GE(X509_get_ext_by_NID(ca, NID_name_constraints, -1), 0);
  X509_free(ca);
  QByteArray key, caPem;
  ASSERT_TRUE(ReadWholeFile(first.ServerKey, key));
  ASSERT_TRUE(ReadWholeFile(first.CaPem, caPem));
  EXPECT_EQ(QByteArray(caPem).count("PRIVATE KEY"), 0);
  EXPECT_EQ(QDir(dir.path()).entryList({"*.key"}, QDir::Files), QStringList{"server.key"});

  const TTlsFiles again = EnsureTlsMaterial(dir.path());
  EXPECT_FALSE(again.Renewed);
  QByteArray caAgain;
  ASSERT_TRUE(ReadWholeFile(again.CaPem, caAgain));
  // Identical bytes show that the second call kept the CA, so clients that already trust it go on
  // working.
  EXPECT_EQ(caAgain, caPem);

  // A damaged certificate is made anew.
  WritePrivateFile(first.ServerPem, "not a certificate");
  const TTlsFiles renewed = EnsureTlsMaterial(dir.path());
  EXPECT_TRUE(renewed.Renewed);
  EXPECT_TRUE(Verifies(renewed, "127.0.0.1", true));
}
