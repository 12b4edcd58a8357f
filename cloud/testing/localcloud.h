// TLocalCloud: a quorvel-cloud process for tests.
//
// Starts the program on 127.0.0.1 port 0 with a fresh temporary data folder and a seed file,
// waits for its endpoint file, points the HTTP client at its CA (QUORVEL_CA_BUNDLE) and offers
// typed calls of the admin interface. The destructor stops the process by its pid and removes
// the folder.
#pragma once

#include "platform/json/json.h"
#include "platform/net/httpclient.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

namespace qvcloud {

struct TFaultMatch {
  QString Method;
  QString Path;
  QString Email;
};

class TLocalCloud {
public:
  TLocalCloud() = default;
  ~TLocalCloud();
  TLocalCloud(const TLocalCloud&) = delete;
  TLocalCloud& operator=(const TLocalCloud&) = delete;

  // Starts the service; false (and Error()) when it did not come up within the time.
  // `seedFile` empty: no seed ("none"); "demo": the demo set.
  bool Start(const QString& seedFile, const QStringList& extraArgs = {}, int timeoutMs = 20000);
  // Stops and starts again on the same data folder.
  bool Restart(int timeoutMs = 20000);
  // What the program wrote to stdout and stderr so far.
  QString Output() const;
  // Sends SIGTERM to the pid and waits; SIGKILL after the time.
  void Stop(int timeoutMs = 10000);
  bool IsRunning() const { return FPid > 0; }

  const QString& Error() const { return FError; }
  const QString& BaseUrl() const { return FBaseUrl; }  // ".../services"
  const QString& AdminUrl() const { return FAdminUrl; }
  const QString& CaBundle() const { return FCaBundle; }
  QString DataDir() const { return FDir ? FDir->path() + QStringLiteral("/data") : QString(); }
  pid_t Pid() const { return FPid; }
  // BaseUrl() + "/" + path.
  QString Url(const QString& path) const;

  // Admin calls; each returns the parsed answer (nullptr when the call failed).
  std::unique_ptr<JsonObject> Requests() const;
  bool ClearRequests() const;
  bool AddFault(const TFaultMatch& match, const JsonObject& action, int times = 0) const;
  bool ClearFaults() const;
  bool Release() const;
  QString Token(const QString& email) const;
  bool SetClock(qint64 offsetSeconds) const;
  bool Reset() const;
  // Any admin call: method, path ("/admin/..."), JSON body; gives the HTTP answer.
  THttpResponse Admin(THttpMethod method, const QString& path, const QByteArray& body = {},
                      bool withToken = true) const;

private:
  bool Launch(int timeoutMs);
  std::unique_ptr<QTemporaryDir> FDir;
  QString FSeed;
  QStringList FArgs;
  pid_t FPid = -1;
  QString FError;
  QString FBaseUrl;
  QString FAdminUrl;
  QString FCaBundle;
  QByteArray FAdminToken;
};

}  // namespace qvcloud
