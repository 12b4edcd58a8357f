/*
 * Builds and runs the TLS server that the network tests talk to. A global test environment makes
 * the certificates with openssl, starts the Python script, reads the ports it prints and keeps
 * them in the one State behind the URL functions. A failed start does not stop the run: it leaves
 * a message and running at false, which REQUIRE_PEER turns into test failures. Teardown ends
 * transfers and drains the main queue before it stops the server and removes the folder.
 */
#include "platform/net/tests/https_peer.h"

#include "platform/net/httpclient.h"
#include "platform/os/mainqueue.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace HttpsPeer {
namespace {

// The ports stay 0 until Start has parsed the server's report, so 0 there means not known.
struct State {
  std::unique_ptr<QTemporaryDir> dir;
  std::unique_ptr<QProcess> server;
  QString error;
  int good = 0, badCa = 0, wrongHost = 0, silent = 0, refused = 0;
  bool running = false;
};

State& S()
{
  static State s;
  return s;
}

// Waits up to 30 s for one openssl command. stderr is merged into stdout so that error carries
// openssl's own diagnostics; a program that cannot start fails here too.
bool RunOpenSsl(const QStringList& args, const QString& workDir, QString& error)
{
  QProcess p;
  p.setWorkingDirectory(workDir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("openssl"), args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    error = QStringLiteral("openssl %1 failed: %2").arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAll()));
    return false;
  }
  return true;
}

bool WriteFile(const QString& path, const QByteArray& data)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool MakeCa(const QString& dir, const QString& name, QString& error)
{
  return RunOpenSsl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", name + ".key", "-out", name + ".crt", "-days", "2", "-subj",
                     "/CN=Quorvel test " + name},
                    dir, error);
}

// Makes a key and a signing request, then has the CA sign it, so MakeCa must have run in the same
// dir. The alternative names reach the certificate through the .ext file.
bool MakeLeaf(const QString& dir, const QString& ca, const QString& name, const QString& san, QString& error)
{
  const QString ext = name + ".ext";
  if (!WriteFile(dir + "/" + ext, QByteArray("subjectAltName=") + san.toUtf8() +
                                      "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                                      "extendedKeyUsage=serverAuth\n")) {
    error = "cannot write " + ext;
    return false;
  }
  return RunOpenSsl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
                    dir, error) &&
         RunOpenSsl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                     "-CAcreateserial", "-out", name + ".crt", "-days", "2", "-extfile", ext},
                    dir, error);
}

// Port 0 lets the kernel pick a free port and getsockname tells which; closing the socket without
// listen leaves no listener on it. Falls back to port 1 if a call fails.
int FreePortNobodyListensOn()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return 1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

bool Start(State& s)
{
  s.dir = std::make_unique<QTemporaryDir>();
  if (!s.dir->isValid()) {
    s.error = "no temporary folder";
    return false;
  }
  const QString d = s.dir->path();
  if (!MakeCa(d, "ca", s.error) || !MakeCa(d, "otherca", s.error) ||
      !MakeLeaf(d, "ca", "good", "IP:127.0.0.1,DNS:localhost", s.error) ||
      !MakeLeaf(d, "otherca", "badca", "IP:127.0.0.1,DNS:localhost", s.error) ||
      !MakeLeaf(d, "ca", "wronghost", "DNS:wrong-host.invalid", s.error))
    return false;

  s.server = std::make_unique<QProcess>();
  s.server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const QString script = QStringLiteral(QV_NET_PEER_DIR) + "/https_server.py";
  QStringList args{script};
  // For good with d = /tmp/t this gives good:/tmp/t/good.crt:/tmp/t/good.key.
  for (const char* name : {"good", "badca", "wronghost"})
    args << "--listen" << QString("%1:%2/%1.crt:%2/%1.key").arg(QLatin1String(name), d);
  args << "--silent" << "silent";
  s.server->start(QStringLiteral("python3"), args);
  if (!s.server->waitForStarted(10000)) {
    s.error = "cannot start python3: " + s.server->errorString();
    return false;
  }
  QElapsedTimer t;
  t.start();
  QByteArray line;
  // The report is one line that may come in pieces, so read until a newline, the end of the
  // process or about 15 s.
  while (!line.contains('\n') && t.elapsed() < 15000) {
    if (s.server->waitForReadyRead(500))
      line += s.server->readAllStandardOutput();
    if (s.server->state() == QProcess::NotRunning)
      break;
  }
  const QJsonObject ports = QJsonDocument::fromJson(line.trimmed()).object();
  s.good = ports.value("good").toInt();
  s.badCa = ports.value("badca").toInt();
  s.wrongHost = ports.value("wronghost").toInt();
  s.silent = ports.value("silent").toInt();
  // A key missing from the report, or a line that is no JSON, reads as 0 and fails the start here.
  if (!s.good || !s.badCa || !s.wrongHost || !s.silent) {
    s.error = "the server did not report its ports: " + QString::fromUtf8(line);
    return false;
  }
  s.refused = FreePortNobodyListensOn();
  qputenv("QUORVEL_CA_BUNDLE", (d + "/ca.crt").toLocal8Bit());
  return true;
}

void Stop(State& s)
{
  // The server is null when Start failed early. Otherwise it sees the end of its stdin and has 3 s
  // to leave by itself before it is killed.
  if (s.server) {
    s.server->closeWriteChannel();
    if (!s.server->waitForFinished(3000)) {
      s.server->kill();
      s.server->waitForFinished(3000);
    }
    s.server.reset();
  }
  s.dir.reset();
  s.running = false;
}

class Environment : public ::testing::Environment {
public:
  void SetUp() override
  {
    MainQueue::SetMainThread();
    State& s = S();
    s.running = Start(s);
  }
  void TearDown() override
  {
    // Completions may still be queued once the transfers have ended, so the queue is drained after
    // the wait and before the server goes.
    THttpClient::CancelAll();
    THttpClient::WaitForAsyncIdle(10000);
    while (MainQueue::CheckSynchronize(0)) {
    }
    Stop(S());
  }
};

[[maybe_unused]] ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

QString At(int port, const QString& path)
{
  // The path goes in last, so its own percent escapes, such as %20, are not taken for place
  // markers.
  return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path);
}

} // namespace

bool IsRunning() { return S().running; }
QString StartError() { return S().error; }
QString Url(const QString& path) { return At(S().good, path); }
QString BadCaUrl(const QString& path) { return At(S().badCa, path); }
QString WrongHostUrl(const QString& path) { return At(S().wrongHost, path); }
QString SilentUrl(const QString& path) { return At(S().silent, path); }
QString RefusedUrl(const QString& path) { return At(S().refused, path); }
QString CaFile() { return S().dir ? S().dir->path() + "/ca.crt" : QString(); }

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds returns true even with
  // timeoutMs 0.
  while (!done()) {
    if (t.elapsed() > timeoutMs)
      return false;
    MainQueue::CheckSynchronize(20);
  }
  return true;
}

} // namespace HttpsPeer
