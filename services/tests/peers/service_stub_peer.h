// TServiceStubPeer: a qv-service-stub process for tests, on loopback ports of its own.
#pragma once

#include "platform/json/json.h"
#include "services/tests/peers/spawned.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qvpeers {

class TServiceStubPeer {
public:
  // kind: "echo", "ai" or "soap"; extra: further arguments ("--reply", "x", ...).
  // withTls: HTTPS with a throw-away CA (CaBundle()).
  bool Start(const QString& kind, const QStringList& extra = {}, bool withTls = false, int timeoutMs = 15000);
  void Stop() { FProcess.Stop(); }
  const QString& Error() const { return FError; }
  const QString& BaseUrl() const { return FBaseUrl; }
  QString Url(const QString& path) const { return FBaseUrl + path; }
  const QString& AdminUrl() const { return FAdminUrl; }
  QString CaBundle() const { return FDir ? FDir->path() + QStringLiteral("/tls/ca.pem") : QString(); }
  pid_t Pid() const { return FProcess.Pid(); }

  // The request log: "requests": [{"method","path","query","headers":{name: value},"body",...}],
  // oldest first; header names in lower case. Null when the admin call failed.
  std::unique_ptr<JsonObject> Requests() const;
  bool ClearRequests() const;
  // A fault rule as the local cloud's admin takes it.
  bool AddFault(const JsonObject& rule) const;
  bool ClearFaults() const;
  bool Release() const;

private:
  std::unique_ptr<QTemporaryDir> FDir;
  TSpawned FProcess;
  QString FError;
  QString FBaseUrl;
  QString FAdminUrl;
};

}  // namespace qvpeers
