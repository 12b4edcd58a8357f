// The HTTPS peer of the network tests: a Python server on 127.0.0.1 with a throw-away CA
// made by `openssl` in a temporary folder. One server per test process, started before the
// first test and stopped after the last; QUORVEL_CA_BUNDLE points at its CA.
#pragma once

#include <QString>

#include <functional>

namespace HttpsPeer {

bool IsRunning();
QString StartError();
// https://127.0.0.1:<port><path> on the listener with a certificate of the test CA.
QString Url(const QString& path);
// A listener whose certificate comes from another CA.
QString BadCaUrl(const QString& path);
// A listener with a test-CA certificate for another host name.
QString WrongHostUrl(const QString& path);
// A listener that accepts connections and never answers.
QString SilentUrl(const QString& path);
// An address where nothing listens.
QString RefusedUrl(const QString& path);
QString CaFile();
// Runs queued main-thread work until `done` is true or `timeoutMs` has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

} // namespace HttpsPeer

#define REQUIRE_PEER() \
  if (!HttpsPeer::IsRunning()) GTEST_FAIL() << "HTTPS peer not running: " << HttpsPeer::StartError().toStdString()
