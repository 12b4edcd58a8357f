// The stand-in services of the service-object tests, on cpp-httplib and loopback only.
//
//   echo  - any request comes back as JSON {"method","path","query","headers","body"};
//           "/text" plain text, "/empty" no body, "/status/<n>" that status,
//           "/html/<t>" a page titled t with a link that opens a new window, "/bytes/<n>" n bytes.
//   ai    - chat completions: "Authorization: Bearer <key>" checked, answers --reply.
//   soap  - DoOperation: SOAPAction and envelope checked, answers --reply.
//   remote - api/remote/v2 on a fresh SQLite file; --key is the client secret.
//
// Every kind keeps the request log and fault rules of the local cloud's admin interface on a
// second loopback listener: GET/DELETE /admin/requests, POST/DELETE /admin/faults,
// POST /admin/release.
#pragma once

#include "cloud/admin.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace qvstub {

enum class TStubKind { Echo, Ai, Soap, Remote };

bool ParseKind(const QString& text, TStubKind& kind);

struct TStubOptions {
  TStubKind Kind = TStubKind::Echo;
  QString TlsDir;        // empty: plain HTTP
  QString Reply = QStringLiteral("OK");
  QString Key;           // ai: the API key expected; remote: the client secret
  bool FixedTokens = false;  // remote: tokens "T1", "T2", ...
  QString Namespace = QStringLiteral("http://tempuri.org/");  // soap
};

struct TStubReply {
  int Status = 200;
  QByteArray ContentType = "application/json; charset=utf-8";
  QByteArray Body;
};

struct TStubRequest {
  QString Method;
  QString Path;
  QString Query;
  std::vector<std::pair<QByteArray, QByteArray>> Headers;  // names in lower case
  QByteArray Body;
  QByteArray Header(const char* lowerName) const;
};

// The answer of a kind, without sockets.
TStubReply Answer(const TStubOptions& options, const TStubRequest& request);
TStubReply RemoteAnswer(const TStubOptions& options, const TStubRequest& request);

class TStubServer {
public:
  explicit TStubServer(TStubOptions options);
  ~TStubServer();
  // Binds both listeners on 127.0.0.1; throws std::runtime_error when one cannot bind.
  void Bind();
  void Start();
  void Stop();
  QString BaseUrl() const;
  QString AdminUrl() const;

private:
  void Serve(const httplib::Request& req, httplib::Response& res);
  void ServeAdmin(const httplib::Request& req, httplib::Response& res);

  TStubOptions FOptions;
  std::unique_ptr<httplib::Server> FMain;
  std::unique_ptr<httplib::Server> FAdmin;
  int FPort = 0;
  int FAdminPort = 0;
  std::thread FMainThread;
  std::thread FAdminThread;
  qvcloud::TRequestLog FLog;
  qvcloud::TFaultRules FFaults;
};

}  // namespace qvstub
