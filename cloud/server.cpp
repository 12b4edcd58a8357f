/*
 * Carries HTTP traffic between two cpp-httplib listeners and one TCloudService, with TFaultRules
 * able to delay, replace or cut a reply on the way. Bind has to come before Start, because it
 * creates both servers and settles the ports that BaseUrl and AdminUrl report. Serve turns a
 * catalogue request into a TCloudRequest, applies a matching fault, passes it to Handle and logs
 * the outcome. ServeAdmin answers the token-protected control paths, which act on the same faults,
 * request log and service that Serve is using on other threads.
 */
#include "cloud/server.h"

#include <httplib.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace qvcloud {

namespace {
// The size is passed explicitly, so bodies with embedded zero bytes survive the conversion in both
// directions.
std::string ToStd(const QByteArray& b) { return std::string(b.constData(), size_t(b.size())); }
QByteArray FromStd(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

void SetReply(httplib::Response& res, const TCloudReply& r) {
  res.status = r.Status;
  for (const auto& [n, v] : r.Headers) res.set_header(ToStd(n), ToStd(v));
  res.set_content(ToStd(r.Body), ToStd(r.ContentType));
}

TCloudReply AdminJson(int status, const JsonObject& o) {
  TCloudReply r;
  r.Status = status;
  r.Body = o.ToJson(JsonStyle::Escaped).toUtf8();
  return r;
}

TCloudReply AdminError(int status, const QString& message) {
  JsonObject o;
  o.AddBoolean(QStringLiteral("status"), false);
  o.AddString(QStringLiteral("message"), message);
  return AdminJson(status, o);
}

TCloudReply AdminOk() {
  JsonObject o;
  o.AddBoolean(QStringLiteral("status"), true);
  return AdminJson(200, o);
}
}  // namespace

// The leading slash makes the first part empty: "/storage/a/A1/K1/x.png" splits into "",
// "storage", "a", "A1", "K1", "x.png", so the key is at index 4. Shorter paths have no key and
// come back unchanged.
QString MaskStoragePath(const QString& path) {
  // "/storage/a/<asset>/<key>/<name>": the key is what lets anyone read the asset.
  if (!path.startsWith(QStringLiteral("/storage/a/"))) return path;
  QStringList parts = path.split(u'/');
  if (parts.size() >= 5) parts[4] = QStringLiteral("***");
  return parts.join(u'/');
}

// The (^|&) group keeps a name that merely ends in "sig" from matching, and \1 puts the separator
// back: "a=1&sig=abc&b=2" becomes "a=1&sig=***&b=2".
QString MaskQuery(const QString& query) {
  static const QRegularExpression sig(QStringLiteral("(^|&)sig=[^&]*"));
  QString q = query;
  return q.replace(sig, QStringLiteral("\\1sig=***"));
}

bool IsLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QByteArray h = host.toLatin1();
  unsigned char buf[16];
  if (inet_pton(AF_INET, h.constData(), buf) == 1) return buf[0] == 127;
  if (inet_pton(AF_INET6, h.constData(), buf) == 1) {
    static const unsigned char kLoop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return memcmp(buf, kLoop, 16) == 0;
  }
  return false;
}

TCloudServer::TCloudServer(TCloudService& service, TServerOptions options)
    : FService(service), FOptions(std::move(options)) {
  FAccessLog.setFileName(FService.DataDir() + QStringLiteral("/access.log"));
}

TCloudServer::~TCloudServer() { Stop(); }

// The address checks come first, so a refused configuration throws before a socket is opened. Both
// ports are bound here rather than in Start, which lets the caller learn about a port in use
// through an exception on its own thread.
void TCloudServer::Bind() {
  if (FOptions.PlainHttp && !IsLoopbackHost(FOptions.Host))
    throw std::runtime_error("Plain HTTP is only allowed on a loopback address.");
  if (!IsLoopbackHost(FOptions.AdminHost)) throw std::runtime_error("The admin interface must listen on loopback.");
  if (FOptions.PlainHttp) {
    FMain = std::make_unique<httplib::Server>();
  } else {
    FMain = std::make_unique<httplib::SSLServer>(FOptions.Tls.ServerPem.toLocal8Bit().constData(),
                                                 FOptions.Tls.ServerKey.toLocal8Bit().constData());
  }
  // The SSLServer constructor does not throw on an unreadable certificate or key; is_valid is
  // where that shows.
  if (!FMain->is_valid()) throw std::runtime_error("cannot load the server certificate and key");
  FAdmin = std::make_unique<httplib::Server>();
  for (httplib::Server* s : {FMain.get(), FAdmin.get()}) {
    // Each listener gets a pool of its own, so stalled catalogue requests cannot use up the
    // workers that an admin release needs. httplib takes ownership of the returned pool.
    s->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // One MiB is added on top of the largest upload, so a body of exactly kMaxUploadBytes still
    // gets through httplib and the service decides about it.
    s->set_payload_max_length(size_t(kMaxUploadBytes) + (size_t(1) << 20));
    s->set_read_timeout(30, 0);
    s->set_write_timeout(30, 0);
    s->set_keep_alive_timeout(30);
    s->set_keep_alive_max_count(100000);
    s->set_tcp_nodelay(true);
  }
  // One pattern catches every path, which leaves routing, and with it the 404 and 405 replies, to
  // the handlers.
  const char* pattern = R"(.*)";
  auto main = [this](const httplib::Request& q, httplib::Response& s) { Serve(q, s); };
  FMain->Get(pattern, main).Post(pattern, main).Put(pattern, main).Delete(pattern, main).Patch(pattern, main);
  FMain->Options(pattern, main);
  auto admin = [this](const httplib::Request& q, httplib::Response& s) { ServeAdmin(q, s); };
  FAdmin->Get(pattern, admin).Post(pattern, admin).Put(pattern, admin).Delete(pattern, admin);

  const std::string host = FOptions.Host.toStdString();
  // Port 0 lets the system choose a free port. A fixed port that cannot be bound becomes -1, so
  // the single test below covers both ways to fail.
  FPort = FOptions.Port == 0 ? FMain->bind_to_any_port(host) : (FMain->bind_to_port(host, FOptions.Port) ? FOptions.Port : -1);
  if (FPort <= 0)
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(FOptions.Port));
  const std::string adminHost = FOptions.AdminHost.toStdString();
  FAdminPort = FOptions.AdminPort == 0
                   ? FAdmin->bind_to_any_port(adminHost)
                   : (FAdmin->bind_to_port(adminHost, FOptions.AdminPort) ? FOptions.AdminPort : -1);
  if (FAdminPort <= 0)
    throw std::runtime_error("cannot listen on " + adminHost + ":" + std::to_string(FOptions.AdminPort));
  FAccessLog.open(QIODevice::Append | QIODevice::WriteOnly);
  FAccessLog.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An IPv6 address needs brackets in a URL, or its colons would run into the port: "::1" becomes
// "[::1]".
static QString HostForUrl(const QString& host) { return host.contains(u':') ? u'[' + host + u']' : host; }

QString TCloudServer::BaseUrl() const {
  return QStringLiteral("%1://%2:%3/services")
      .arg(FOptions.PlainHttp ? QStringLiteral("http") : QStringLiteral("https"), HostForUrl(FOptions.Host))
      .arg(FPort);
}

QString TCloudServer::AdminUrl() const {
  return QStringLiteral("http://%1:%2").arg(HostForUrl(FOptions.AdminHost)).arg(FAdminPort);
}

// listen_after_bind blocks until the server is stopped, hence a thread for each. Calling this
// again without Stop would assign to a joinable std::thread, which terminates the process.
void TCloudServer::Start() {
  FMainThread = std::thread([this] { FMain->listen_after_bind(); });
  FAdminThread = std::thread([this] { FAdmin->listen_after_bind(); });
}

// Faults are cleared first because the joins below wait for the running handlers, and a stalled
// one would hold them up. The null and joinable checks allow a call before Bind or Start and a
// repeated call, as the destructor makes after an explicit Stop.
void TCloudServer::Stop() {
  FFaults.Clear();  // wakes stalled requests
  if (FMain) FMain->stop();
  if (FAdmin) FAdmin->stop();
  if (FMainThread.joinable()) FMainThread.join();
  if (FAdminThread.joinable()) FAdminThread.join();
}

// Unlike Stop this joins nothing. It polls the in-flight count every 5 ms, which covers catalogue
// requests only, since ServeAdmin does not enter it. Taking the log lock at the end waits for a
// line that is still being written.
void TCloudServer::Shutdown(int graceMs) {
  if (FMain) FMain->stop();
  if (FAdmin) FAdmin->stop();
  FFaults.Clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (FLog.InFlight() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::lock_guard<std::mutex> lock(FAccessLock);
  FAccessLog.flush();
}

void TCloudServer::WriteAccessLog(const QString& method, const QString& path, int status, double ms) {
  // Method, path, status and milliseconds only: no query, header or body ever reaches this
  // file, and the read key of a stored asset is masked.
  const QByteArray line = (method + u' ' + MaskStoragePath(path).left(512) + u' ' + QString::number(status) + u' ' +
                           QString::number(ms, 'f', 1) + u'\n')
                              .toUtf8();
  // The line is built before the lock is taken, so worker threads only queue for the write itself.
  // If the file could not be opened, the line is dropped and the request goes on.
  std::lock_guard<std::mutex> lock(FAccessLock);
  if (FAccessLog.isOpen()) {
    FAccessLog.write(line);
    FAccessLog.flush();
  }
}

// Runs on many worker threads at once. EnterFlight must be matched by LeaveFlight on each way out,
// including the early return of Drop, or Shutdown would wait its full grace time.
void TCloudServer::Serve(const httplib::Request& req, httplib::Response& res) {
  const auto started = std::chrono::steady_clock::now();
  FLog.EnterFlight();
  TCloudRequest q;
  q.Method = QString::fromStdString(req.method).toUpper();
  const std::string& target = req.target;
  const size_t qm = target.find('?');
  q.Path = PercentDecode(FromStd(target.substr(0, qm)), false);
  // The query stays percent-encoded here, because Dispatch splits it with ParseQuery; decoding
  // first would turn an encoded "&" inside a value into a separator.
  if (qm != std::string::npos) q.Query = FromStd(target.substr(qm + 1));
  for (const auto& [n, v] : req.headers) q.Headers.emplace_back(FromStd(n).toLower(), FromStd(v));
  q.Body = FromStd(req.body);
  q.Origin = BaseUrl().chopped(int(sizeof("/services") - 1));

  TLoggedRequest entry;
  entry.Method = q.Method;
  entry.Path = MaskStoragePath(q.Path);
  // Decoding comes before masking so that a name written as "s%69g" is recognised as "sig" and
  // masked as well.
  entry.Query = MaskQuery(PercentDecode(q.Query, true));
  entry.Headers = q.Headers;
  entry.Body = q.Body;
  entry.StartedMs = QDateTime::currentMSecsSinceEpoch();

  // Passed as a callable so that the token check and its database query run only when Take asks
  // for the e-mail. A caller who does not authenticate yields an empty string.
  auto emailOf = [&]() -> QString {
    TMember m;
    return FService.Authenticate(q.Header("authorization"), m) ? m.Email : QString();
  };
  std::optional<TFaultRule> fault = FFaults.Take(q.Method, q.Path, emailOf);
  TCloudReply reply;
  bool replied = false;
  if (fault) {
    // Delay and Stall only postpone the normal handling below. Reply takes its place, so the
    // service never sees the request, while Drop lets the service do the work and then spoils the
    // answer.
    switch (fault->Action) {
      case TFaultAction::Delay:
        entry.Fault = QStringLiteral("delay");
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->Ms));
        break;
      case TFaultAction::Stall:
        entry.Fault = QStringLiteral("stall");
        FFaults.Stall(fault->Ms);
        break;
      case TFaultAction::Reply: {
        entry.Fault = QStringLiteral("reply");
        QString body = fault->Body;
        // A token is issued only when the body asks for one and the caller's current token is
        // accepted; otherwise the placeholder is replaced by nothing.
        if (body.contains(QStringLiteral("$NEW_TOKEN"))) {
          TMember m;
          QByteArray token;
          if (FService.Authenticate(q.Header("authorization"), m)) token = FService.IssueTokenFor(m.Email);
          body.replace(QStringLiteral("$NEW_TOKEN"), QString::fromLatin1(token));
        }
        reply.Status = fault->Status;
        reply.ContentType = fault->Type.toUtf8();
        reply.Body = body.toUtf8();
        replied = true;
        break;
      }
      case TFaultAction::Drop: {
        entry.Fault = QStringLiteral("drop");
        reply = FService.Handle(q);
        // The full length is promised, half of it sent, then the connection is closed.
        auto data = std::make_shared<std::string>(ToStd(reply.Body.size() < 64 ? reply.Body + QByteArray(64, ' ') : reply.Body));
        res.status = reply.Status;
        res.set_content_provider(data->size(), ToStd(reply.ContentType),
                                 [data](size_t offset, size_t, httplib::DataSink& sink) {
                                   // The first call writes half and reports success. The next one
                                   // arrives with a non-zero offset and returns false, which makes
                                   // httplib abandon the response.
                                   if (offset == 0) sink.write(data->data(), data->size() / 2);
                                   return offset == 0;
                                 });
        entry.Status = reply.Status;
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        entry.DurationMs = ms;
        // Status 0 marks a dropped reply in the access log, while the request log entry keeps the
        // status the service gave.
        WriteAccessLog(q.Method, q.Path, 0, ms);
        FLog.Add(std::move(entry));
        FLog.LeaveFlight();
        return;
      }
    }
  }
  if (!replied) reply = FService.Handle(q);
  SetReply(res, reply);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  entry.Status = reply.Status;
  entry.DurationMs = ms;
  WriteAccessLog(q.Method, q.Path, reply.Status, ms);
  FLog.Add(std::move(entry));
  FLog.LeaveFlight();
}

// An empty configured token refuses everyone. Lengths are compared first because CRYPTO_memcmp
// needs equal sizes; its running time does not depend on where the bytes differ.
void TCloudServer::ServeAdmin(const httplib::Request& req, httplib::Response& res) {
  const QByteArray given = FromStd(req.get_header_value("X-Quorvel-Admin"));
  if (FOptions.AdminToken.isEmpty() || given.size() != FOptions.AdminToken.size() ||
      CRYPTO_memcmp(given.constData(), FOptions.AdminToken.constData(), size_t(given.size())) != 0) {
    SetReply(res, AdminError(403, QStringLiteral("Forbidden.")));
    return;
  }
  const QString method = QString::fromStdString(req.method).toUpper();
  const QString path = QString::fromStdString(req.path).toLower();
  std::unique_ptr<JsonObject> body = ParseJsonObject(FromStd(req.body));
  const bool hasBody = !QByteArray::fromStdString(req.body).trimmed().isEmpty();
  if (hasBody && !body) {
    SetReply(res, AdminError(400, QStringLiteral("Invalid JSON body.")));
    return;
  }
  // An empty or blank body becomes an empty object, so the branches below can read members without
  // a null check.
  if (!body) body = std::make_unique<JsonObject>();

  // This reply stands when no branch matches. Paths tested together with their method, such as
  // /admin/release, therefore answer a wrong method with 404, not 405.
  TCloudReply reply = AdminError(404, QStringLiteral("Not found."));
  if (path == u"/admin/requests") {
    if (method == u"GET") reply = AdminJson(200, *FLog.ToJson());
    else if (method == u"DELETE") { FLog.Clear(); reply = AdminOk(); }
    else reply = AdminError(405, QStringLiteral("Method not allowed."));
  } else if (path == u"/admin/faults") {
    if (method == u"DELETE") {
      FFaults.Clear();
      reply = AdminOk();
    } else if (method == u"POST") {
      // All rules are parsed before the first is added, so one malformed rule in a list leaves the
      // active rules as they were.
      std::vector<TFaultRule> rules;
      QString error;
      auto parseOne = [&](const JsonObject& o) {
        TFaultRule r;
        if (!ParseFaultRule(o, r, error)) return false;
        rules.push_back(r);
        return true;
      };
      bool ok = true;
      // Accepts either an object with a "rules" array or a single rule as the body itself. The
      // loop stops at the first bad rule, so the error text belongs to that one.
      if (const JsonArray* list = body->GetArray(QStringLiteral("rules"))) {
        for (qsizetype i = 0; i < list->Count() && ok; ++i)
          ok = list->At(i)->AsObject() ? parseOne(*list->At(i)->AsObject()) : (error = QStringLiteral("A rule must be an object."), false);
      } else {
        ok = parseOne(*body);
      }
      if (!ok) reply = AdminError(400, error);
      else {
        for (TFaultRule& r : rules)
          if (!FFaults.Add(std::move(r))) { ok = false; break; }
        reply = ok ? AdminOk() : AdminError(400, QStringLiteral("Too many fault rules."));
      }
    } else reply = AdminError(405, QStringLiteral("Method not allowed."));
  } else if (path == u"/admin/release" && method == u"POST") {
    FFaults.Release();
    reply = AdminOk();
  } else if (path == u"/admin/tokens" && method == u"POST") {
    const QByteArray token = FService.IssueTokenFor(body->GetString(QStringLiteral("email")));
    if (token.isEmpty()) reply = AdminError(404, QStringLiteral("No active member with this e-mail."));
    else {
      JsonObject o;
      o.AddBoolean(QStringLiteral("status"), true);
      o.AddString(QStringLiteral("token"), QString::fromLatin1(token));
      reply = AdminJson(200, o);
    }
  } else if (path == u"/admin/clock") {
    // A POST without "offset" sets it back to 0. Other methods change nothing and just report the
    // current values.
    if (method == u"POST") FService.SetClockOffset(body->GetInteger(QStringLiteral("offset"), 0));
    JsonObject o;
    o.AddBoolean(QStringLiteral("status"), true);
    o.AddInteger(QStringLiteral("offset"), FService.ClockOffset());
    o.AddInteger(QStringLiteral("now"), FService.Now());
    reply = AdminJson(200, o);
  } else if (path == u"/admin/reset" && method == u"POST") {
    // Reseed comes last, when the store is empty and the clock is back at real time, so the
    // seeding does not start from a shifted Now.
    FFaults.Clear();
    FLog.Clear();
    FService.SetClockOffset(0);
    FService.Reset();
    if (FOptions.Reseed) FOptions.Reseed();
    reply = AdminOk();
  }
  SetReply(res, reply);
}

}  // namespace qvcloud
