// The sockets around the service: the HTTPS (or loopback HTTP) listener of the catalogue and
// the plain-HTTP admin listener on loopback, both on cpp-httplib.
#pragma once

#include "cloud/admin.h"
#include "cloud/service.h"
#include "cloud/tls.h"

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qvcloud {

inline constexpr int kServerThreads = 32;

struct TServerOptions {
  QString Host = QStringLiteral("127.0.0.1");
  int Port = 47443;
  bool PlainHttp = false;
  QString AdminHost = QStringLiteral("127.0.0.1");
  int AdminPort = 0;
  QByteArray AdminToken;
  TTlsFiles Tls;
  // Run by POST /admin/reset after the store has been emptied (seeds it again).
  std::function<void()> Reseed;
};

// The path and query as logged: the read key of a stored asset and an upload signature masked.
QString MaskStoragePath(const QString& path);
QString MaskQuery(const QString& query);

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const QString& host);

class TCloudServer {
public:
  TCloudServer(TCloudService& service, TServerOptions options);
  ~TCloudServer();

  // Binds both listeners; throws std::runtime_error with a message when one cannot bind.
  void Bind();
  int Port() const { return FPort; }
  int AdminPort() const { return FAdminPort; }
  QString BaseUrl() const;
  QString AdminUrl() const;
  void Start();  // listens on threads of its own
  void Stop();
  // Closes both listeners and waits up to `graceMs` for the requests in flight; idle
  // keep-alive connections are not waited for (the process is about to end).
  void Shutdown(int graceMs);

private:
  void Serve(const httplib::Request& req, httplib::Response& res);
  void ServeAdmin(const httplib::Request& req, httplib::Response& res);
  void WriteAccessLog(const QString& method, const QString& path, int status, double ms);

  TCloudService& FService;
  TServerOptions FOptions;
  std::unique_ptr<httplib::Server> FMain;
  std::unique_ptr<httplib::Server> FAdmin;
  int FPort = 0;
  int FAdminPort = 0;
  std::thread FMainThread;
  std::thread FAdminThread;
  TRequestLog FLog;
  TFaultRules FFaults;
  std::mutex FAccessLock;
  QFile FAccessLog;
};

}  // namespace qvcloud
