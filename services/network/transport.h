// How the service objects reach their services: the address rules shared by the AI, SOAP,
// remote-data and broker connections.
//
// - An address without a scheme gets "https://", or "http://" when its host is a loopback
//   address (127.0.0.0/8, ::1, "localhost").
// - "http://" to any other host is refused before anything is sent, unless the object's
//   `AllowPlainHttp` is set; then one log line per connect says that credentials travel in
//   the clear.
// TLS is always verified (certificate and host name) by the HTTP layer below.
#pragma once

#include <QString>

// True for 127.0.0.0/8, ::1 and "localhost" (any case); the host may be bracketed.
bool QvIsLoopbackHost(const QString& host);

inline const QString kQvPlainHttpRefused = QStringLiteral(
    "Connect: plain HTTP is only allowed to a loopback address; use https:// or set AllowPlainHttp.");

// The normalised address (trimmed, scheme added). Raises EInvalidOperation with
// kQvPlainHttpRefused for plain HTTP to a remote host without `allowPlainHttp`; with it, writes
// the one warning line (naming `who`) to the log.
QString QvServiceAddress(const QString& address, bool allowPlainHttp, const QString& who);
