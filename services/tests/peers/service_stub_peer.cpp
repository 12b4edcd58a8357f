/*
 * Launches a stub service as a child process and steers it over HTTP. Start sends the child's
 * output to a file in a fresh temporary folder and polls that file until the announcement line
 * yields the base and admin URLs. The request-log, fault and release methods each make one
 * blocking call to the admin URL through Admin, so they need a Start that returned true.
 */
#include "services/tests/peers/service_stub_peer.h"

#include "platform/net/httpclient.h"

#include <QElapsedTimer>
#include <QThread>

namespace qvpeers {

bool TServiceStubPeer::Start(const QString& kind, const QStringList& extra, bool withTls, int timeoutMs) {
  // Ends an earlier child before its folder is replaced and deleted below.
  Stop();
  FDir = std::make_unique<QTemporaryDir>();
  if (!FDir->isValid()) {
    FError = QStringLiteral("no temporary folder");
    return false;
  }
  const QString output = FDir->path() + QStringLiteral("/output.txt");
  QStringList argv = {QStringLiteral(QV_SERVICE_STUB_PROGRAM), QStringLiteral("--kind"), kind};
  if (withTls) argv << QStringLiteral("--tls") << FDir->path() + QStringLiteral("/tls");
  argv += extra;
  if (!FProcess.Start(argv, output, FError)) return false;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    const QString text = ReadTextFile(output);
    const qsizetype at = text.indexOf(QStringLiteral("qv-service-stub "));
    // A line without its newline may be half written, so it is left for the next poll.
    if (at >= 0 && text.indexOf(u'\n', at) > 0) {
      const QStringList words = text.mid(at).section(u'\n', 0, 0).split(u' ');
      // Of the four words, the second is the base URL and the fourth the admin URL; another word
      // count keeps the loop polling.
      if (words.size() == 4) {
        FBaseUrl = words[1];
        FAdminUrl = words[3];
        return true;
      }
    }
    if (!FProcess.IsRunning()) {
      FError = QStringLiteral("qv-service-stub ended: ") + text;
      return false;
    }
    QThread::msleep(10);
  }
  FError = QStringLiteral("qv-service-stub did not come up");
  Stop();
  return false;
}

namespace {

THttpResponse Admin(const QString& url, THttpMethod method, const QByteArray& body = {}) {
  THttpClient client;
  client.SetConnectTimeout(5000);
  client.SetResponseTimeout(10000);
  THttpRequest r;
  r.Method = method;
  r.Url = url;
  r.Body = body;
  // Calls without a body, such as the GET and DELETE ones, carry no content type.
  if (!body.isEmpty()) r.Headers.Set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  return client.Execute(r);
}

}  // namespace

std::unique_ptr<JsonObject> TServiceStubPeer::Requests() const {
  const THttpResponse a = Admin(FAdminUrl + QStringLiteral("/admin/requests"), THttpMethod::Get);
  return a.StatusCode == 200 ? ParseJsonObject(a.Body) : nullptr;
}

bool TServiceStubPeer::ClearRequests() const {
  return Admin(FAdminUrl + QStringLiteral("/admin/requests"), THttpMethod::Delete).StatusCode == 200;
}

bool TServiceStubPeer::AddFault(const JsonObject& rule) const {
  return Admin(FAdminUrl + QStringLiteral("/admin/faults"), THttpMethod::Post, WriteJsonUtf8(rule)).StatusCode == 200;
}

bool TServiceStubPeer::ClearFaults() const {
  return Admin(FAdminUrl + QStringLiteral("/admin/faults"), THttpMethod::Delete).StatusCode == 200;
}

bool TServiceStubPeer::Release() const {
  return Admin(FAdminUrl + QStringLiteral("/admin/release"), THttpMethod::Post).StatusCode == 200;
}

}  // namespace qvpeers
