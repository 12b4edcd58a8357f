/*
 * Runs two HTTP listeners on loopback: the main one plays the service, the admin one steers and
 * inspects it. A main request is copied into a TStubRequest, may meet a fault rule, is answered by
 * Answer unless the rule supplies the reply, and ends as a log entry. Both listeners work on the
 * same log and fault rules from their own pool threads. Bind comes first and fixes the ports, so
 * the URLs are usable from then on; Start begins serving, and Stop, also run by the destructor,
 * ends it.
 */
#include "tools/qv-service-stub/stub_server.h"

#include "cloud/tls.h"
#include "platform/json/json.h"

#include <QDateTime>
#include <QDir>

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace qvstub {

namespace {

// The explicit sizes keep zero bytes inside binary bodies.
std::string ToStd(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }
QByteArray FromStd(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

void SetJson(httplib::Response& res, int status, const JsonObject& o) {
  res.status = status;
  res.set_content(ToStd(WriteJsonUtf8(o, JsonStyle::Escaped)), "application/json; charset=utf-8");
}

void SetStatus(httplib::Response& res, int status, const QString& message) {
  JsonObject o;
  o.AddBoolean(QStringLiteral("status"), status == 200);
  if (!message.isEmpty()) o.AddString(QStringLiteral("message"), message);
  SetJson(res, status, o);
}

}  // namespace

TStubServer::TStubServer(TStubOptions options) : FOptions(std::move(options)) {}

// The threads must be joined before the members go: destroying a joinable std::thread ends the
// process, and running handlers still use the log and the fault rules.
TStubServer::~TStubServer() { Stop(); }

void TStubServer::Bind() {
  if (FOptions.TlsDir.isEmpty()) {
    FMain = std::make_unique<httplib::Server>();
  } else {
    QDir().mkpath(FOptions.TlsDir);
    const qvcloud::TTlsFiles tls = qvcloud::EnsureTlsMaterial(FOptions.TlsDir);
    FMain = std::make_unique<httplib::SSLServer>(tls.ServerPem.toLocal8Bit().constData(),
                                                 tls.ServerKey.toLocal8Bit().constData());
  }
  if (!FMain->is_valid()) throw std::runtime_error("cannot load the server certificate and key");
  FAdmin = std::make_unique<httplib::Server>();
  for (httplib::Server* s : {FMain.get(), FAdmin.get()}) {
    // A delayed or stalled request blocks its worker thread, so the pool needs room for others to
    // be served meanwhile.
    s->new_task_queue = [] { return new httplib::ThreadPool(16); };
    // 64 << 20 is 67,108,864 bytes, the largest request body accepted.
    s->set_payload_max_length(size_t(64) << 20);
    s->set_read_timeout(30, 0);
    s->set_write_timeout(30, 0);
    s->set_keep_alive_max_count(100000);
    s->set_tcp_nodelay(true);
  }
  const char* pattern = R"(.*)";
  auto main = [this](const httplib::Request& q, httplib::Response& s) { Serve(q, s); };
  FMain->Get(pattern, main).Post(pattern, main).Put(pattern, main).Delete(pattern, main).Patch(pattern, main);
  auto admin = [this](const httplib::Request& q, httplib::Response& s) { ServeAdmin(q, s); };
  FAdmin->Get(pattern, admin).Post(pattern, admin).Delete(pattern, admin);
  // The system picks a free port and the call returns it, or a negative number on failure, which
  // the check below turns into an exception.
  FPort = FMain->bind_to_any_port("127.0.0.1");
  FAdminPort = FAdmin->bind_to_any_port("127.0.0.1");
  if (FPort <= 0 || FAdminPort <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
}

void TStubServer::Start() {
  // listen_after_bind blocks until the server is stopped, hence a thread for each listener.
  FMainThread = std::thread([this] { FMain->listen_after_bind(); });
  FAdminThread = std::thread([this] { FAdmin->listen_after_bind(); });
}

// Release comes first so that stalled handlers can finish; otherwise the joins would wait for
// them. A handler in a plain delay still sleeps to its end. The null and joinable checks allow a
// call before Bind or Start, and a second call.
void TStubServer::Stop() {
  FFaults.Release();
  if (FMain) FMain->stop();
  if (FAdmin) FAdmin->stop();
  if (FMainThread.joinable()) FMainThread.join();
  if (FAdminThread.joinable()) FAdminThread.join();
}

QString TStubServer::BaseUrl() const {
  return QStringLiteral("%1://127.0.0.1:%2")
      .arg(FOptions.TlsDir.isEmpty() ? QStringLiteral("http") : QStringLiteral("https"))
      .arg(FPort);
}

QString TStubServer::AdminUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(FAdminPort); }

void TStubServer::Serve(const httplib::Request& req, httplib::Response& res) {
  const auto started = std::chrono::steady_clock::now();
  FLog.EnterFlight();
  TStubRequest q;
  q.Method = QString::fromStdString(req.method).toUpper();
  // The raw target is split instead of using the decoded req.path, so escapes stay as sent:
  // "/a%20b?x=1" gives Path "/a%20b" and Query "x=1". Without a '?' the whole target is the path.
  const size_t qm = req.target.find('?');
  q.Path = QString::fromUtf8(FromStd(req.target.substr(0, qm)));
  if (qm != std::string::npos) q.Query = QString::fromUtf8(FromStd(req.target.substr(qm + 1)));
  for (const auto& [n, v] : req.headers) {
    const QByteArray name = FromStd(n).toLower();
    // The server adds these itself; they are not what the client sent.
    if (name == "remote_addr" || name == "remote_port" || name == "local_addr" || name == "local_port") continue;
    q.Headers.emplace_back(name, FromStd(v));
  }
  q.Body = FromStd(req.body);

  qvcloud::TLoggedRequest entry;
  entry.Method = q.Method;
  entry.Path = q.Path;
  entry.Query = q.Query;
  entry.Headers = q.Headers;
  entry.Body = q.Body;
  entry.StartedMs = QDateTime::currentMSecsSinceEpoch();

  TStubReply reply;
  bool replied = false;
  bool drop = false;
  if (std::optional<qvcloud::TFaultRule> fault = FFaults.Take(q.Method, q.Path, [] { return QString(); })) {
    switch (fault->Action) {
      case qvcloud::TFaultAction::Delay:
        entry.Fault = QStringLiteral("delay");
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->Ms));
        break;
      case qvcloud::TFaultAction::Stall:
        entry.Fault = QStringLiteral("stall");
        FFaults.Stall(fault->Ms);
        break;
      case qvcloud::TFaultAction::Reply:
        entry.Fault = QStringLiteral("reply");
        reply.Status = fault->Status;
        reply.ContentType = fault->Type.toUtf8();
        reply.Body = fault->Body.toUtf8();
        replied = true;
        break;
      // Unlike a Reply rule, a drop still lets Answer run below, so its effects happen, such as a
      // remote query changing the database; the client just gets a truncated response.
      case qvcloud::TFaultAction::Drop:
        entry.Fault = QStringLiteral("drop");
        drop = true;
        break;
    }
  }
  if (!replied) reply = Answer(FOptions, q);
  res.status = reply.Status;
  if (drop) {
    // The full length is promised, half of it sent, then the connection is closed.
    auto data = std::make_shared<std::string>(ToStd(reply.Body + QByteArray(64, ' ')));
    // The 64 added spaces leave something to cut even for an empty body: 64 bytes promised, 32
    // sent. The first call, at offset 0, writes half and returns true; the next has a higher
    // offset and returns false, which makes httplib give up the connection. The shared pointer
    // keeps the bytes alive, because the provider runs after Serve has returned.
    res.set_content_provider(data->size(), ToStd(reply.ContentType), [data](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) sink.write(data->data(), data->size() / 2);
      return offset == 0;
    });
  } else {
    res.set_content(ToStd(reply.Body), ToStd(reply.ContentType));
  }
  entry.Status = reply.Status;
  // Includes the time of a delay or stall, but not the sending of the response, which follows this
  // handler.
  entry.DurationMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  FLog.Add(std::move(entry));
  FLog.LeaveFlight();
}

void TStubServer::ServeAdmin(const httplib::Request& req, httplib::Response& res) {
  const QString method = QString::fromStdString(req.method).toUpper();
  const QString path = QString::fromStdString(req.path);
  std::unique_ptr<JsonObject> body;
  if (!req.body.empty()) {
    body = ParseJsonObject(FromStd(req.body));
    // A malformed body is refused before the path is looked at. An empty one leaves body null, so
    // a POST to /admin/faults without a body falls through to the 404 at the end.
    if (!body) return SetStatus(res, 400, QStringLiteral("Invalid JSON body."));
  }
  if (path == u"/admin/requests") {
    if (method == u"GET") return SetJson(res, 200, *FLog.ToJson());
    if (method == u"DELETE") {
      FLog.Clear();
      return SetStatus(res, 200, {});
    }
  } else if (path == u"/admin/faults") {
    if (method == u"DELETE") {
      FFaults.Clear();
      return SetStatus(res, 200, {});
    }
    if (method == u"POST" && body) {
      qvcloud::TFaultRule rule;
      QString error;
      if (!qvcloud::ParseFaultRule(*body, rule, error)) return SetStatus(res, 400, error);
      if (!FFaults.Add(std::move(rule))) return SetStatus(res, 400, QStringLiteral("Too many fault rules."));
      return SetStatus(res, 200, {});
    }
  } else if (path == u"/admin/release" && method == u"POST") {
    FFaults.Release();
    return SetStatus(res, 200, {});
  }
  SetStatus(res, 404, QStringLiteral("Not found."));
}

}  // namespace qvstub
