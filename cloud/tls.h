// The service's own certificate authority and server certificate.
//
// The first start makes an EC P-256 CA that may only vouch for 127.0.0.1, ::1 and
// localhost (name constraints), and a one-year server certificate for those names signed by
// it. "ca.pem" (what clients trust through QUORVEL_CA_BUNDLE), "server.pem" and "server.key"
// (0600) are written to the data folder; the CA's private key is dropped once the server
// certificate is signed, so the CA can sign nothing else. When the server certificate has
// expired (or expires within a day), both are made anew.
#pragma once

#include <QString>

namespace qvcloud {

inline constexpr int kServerCertDays = 365;

struct TTlsFiles {
  QString CaPem;
  QString ServerPem;
  QString ServerKey;
  bool Renewed = false;  // made on this call
};

// Throws std::runtime_error when the material cannot be made or written.
TTlsFiles EnsureTlsMaterial(const QString& dataDir);

}  // namespace qvcloud
