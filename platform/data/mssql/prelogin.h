// A look at the server before the login: one PRELOGIN exchange on a connection of its own,
// so that a refused or silent address, and a server that cannot encrypt, are told apart
// before any login data is sent; and, when the library's TLS handshake fails, the reason a
// certificate check gives.
#pragma once

#include <QString>

struct TPreloginProbe {
  bool Connected = false;  // the TCP connection was made
  bool TimedOut = false;   // no answer within the time allowed
  QString Error;           // why the connection or the exchange failed
  int Encryption = -1;     // the server's answer: 0 off, 1 on, 2 not supported, 3 required
};

TPreloginProbe ProbePrelogin(const QString& host, int port, int timeoutSeconds);

// Runs a TLS handshake inside PRELOGIN packets and checks the server's certificate against
// `caFile` (the system store when empty) and the host name. Empty when the certificate is
// trusted; else the reason ("self-signed certificate in certificate chain", ...).
QString CheckServerCertificate(const QString& host, int port, int timeoutSeconds, const QString& caFile);
