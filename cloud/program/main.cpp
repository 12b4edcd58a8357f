// quorvel-cloud: the local cloud service.
//
//   quorvel-cloud [--data DIR] [--listen HOST:PORT] [--http] [--admin HOST:PORT]
//                 [--seed demo|none|FILE] [--ready-file F]
#include "cloud/crypto.h"
#include "cloud/files.h"
#include "cloud/server.h"
#include "cloud/service.h"
#include "cloud/tls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvcloud;

namespace {

// Starts the local service and keeps it running until a signal arrives. The options are parsed and
// the addresses checked before the data folder is used; then come the store, the TLS material, the
// admin token, the seeding and the server. Signals are blocked before the server starts, and
// endpoint.json is written once it runs and removed first when it stops. Bad arguments exit with
// 2, an exception with 1, and a stop by signal with 0.
void Usage() {
  std::fprintf(stderr,
               "usage: quorvel-cloud [--data DIR] [--listen HOST:PORT] [--http] [--admin HOST:PORT]\n"
               "                     [--seed demo|none|FILE] [--ready-file F]\n");
}

// Splits at the last colon, because an IPv6 host has colons of its own: "[::1]:8080" gives host
// "::1" and port 8080. Text without a colon or with nothing before it is refused. Port 0 passes,
// as the default admin address needs it. The outputs may already be changed when the result is
// false.
bool SplitHostPort(const QString& text, QString& host, int& port) {
  const int colon = text.lastIndexOf(u':');
  if (colon <= 0) return false;
  host = text.left(colon);
  if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
  bool ok = false;
  port = text.mid(colon + 1).toInt(&ok);
  return ok && port >= 0 && port <= 65535 && !host.isEmpty();
}

// QUORVEL_CLOUD_DIR is taken as the whole path, while XDG_DATA_HOME is a base: /srv/x becomes
// /srv/x/quorvel-cloud. A blank variable counts as unset.
QString DefaultDataDir() {
  const QString env = qEnvironmentVariable("QUORVEL_CLOUD_DIR").trimmed();
  if (!env.isEmpty()) return env;
  QString base = qEnvironmentVariable("XDG_DATA_HOME").trimmed();
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/quorvel-cloud");
}

QString DemoFolder() {
  // Beside the program when installed; the source tree's copy otherwise.
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/seed/demo");
  // Main.pas stands for the whole folder here; the other demo files are first looked for when
  // SeedDemo reads them.
  if (QFile::exists(beside + QStringLiteral("/Main.pas"))) return beside;
  return QStringLiteral(QV_CLOUD_DEMO_DIR);
}

int Run(int argc, char** argv) {
  QString dataDir = DefaultDataDir();
  QString listen = QStringLiteral("127.0.0.1:47443");
  // Port 0 lets the system pick a free port, so the real admin address is known only after Bind
  // and is published in endpoint.json.
  QString admin = QStringLiteral("127.0.0.1:0");
  QString seed = QStringLiteral("demo");
  QString readyFile;
  bool plain = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // Takes the following argument whatever it looks like and moves i past it; it fails only when
    // none is left.
    auto next = [&](QString& out) {
      if (i + 1 >= argc) return false;
      out = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    bool ok = true;
    if (a == u"--data") ok = next(dataDir);
    else if (a == u"--listen") ok = next(listen);
    else if (a == u"--admin") ok = next(admin);
    else if (a == u"--seed") ok = next(seed);
    else if (a == u"--ready-file") ok = next(readyFile);
    else if (a == u"--http") plain = true;
    else if (a == u"--help" || a == u"-h") { Usage(); return 0; }
    else ok = false;
    if (!ok) {
      Usage();
      return 2;
    }
  }
  TServerOptions options;
  if (!SplitHostPort(listen, options.Host, options.Port) || !SplitHostPort(admin, options.AdminHost, options.AdminPort)) {
    std::fprintf(stderr, "quorvel-cloud: an address must be HOST:PORT\n");
    return 2;
  }
  options.PlainHttp = plain;
  // Tested after the loop, since --http and --listen may come in either order.
  if (plain && !IsLoopbackHost(options.Host)) {
    std::fprintf(stderr, "quorvel-cloud: Plain HTTP is only allowed on a loopback address.\n");
    return 2;
  }
  if (!IsLoopbackHost(options.AdminHost)) {
    std::fprintf(stderr, "quorvel-cloud: the admin interface must listen on a loopback address.\n");
    return 2;
  }

  dataDir = QDir(dataDir).absolutePath();
  TCloudService service(dataDir);
  options.Tls = EnsureTlsMaterial(dataDir);
  const QString adminTokenPath = dataDir + QStringLiteral("/admin.token");
  // A stored token is kept across restarts. One that is missing or shorter than 32 characters
  // after trimming is replaced by 32 random bytes, written as 64 hex digits.
  if (!ReadWholeFile(adminTokenPath, options.AdminToken) || options.AdminToken.trimmed().size() < 32) {
    options.AdminToken = RandomBytes(32).toHex();
    WritePrivateFile(adminTokenPath, options.AdminToken);
  }
  options.AdminToken = options.AdminToken.trimmed();

  // Also kept as options.Reseed, so it may run again later. It does nothing while the store holds
  // data, and each demo seeding makes a new password and writes it to the password file.
  auto seedStore = [&service, seed, dataDir]() {
    if (!service.IsEmpty() || seed == u"none") return;
    if (seed == u"demo") {
      const QString password = service.SeedDemo(DemoFolder());
      WritePrivateFile(dataDir + QStringLiteral("/initial-password.txt"), password.toUtf8() + '\n');
      std::fprintf(stdout, "Demo account: demo@quorvel.local, password %s (kept in %s)\n", qPrintable(password),
                   qPrintable(dataDir + QStringLiteral("/initial-password.txt")));
      std::fflush(stdout);
      return;
    }
    QByteArray text;
    if (!ReadWholeFile(seed, text)) throw std::runtime_error("cannot read the seed file " + seed.toStdString());
    auto obj = ParseJsonObject(text);
    if (!obj) throw std::runtime_error("the seed file " + seed.toStdString() + " is not a JSON object");
    service.SeedFromJson(*obj);
  };
  seedStore();
  options.Reseed = seedStore;

  // Signals are taken by this thread alone (sigwait below).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  // Must come before server.Start: new threads inherit this mask, and a thread with these signals
  // unblocked could take one and end the process without the steps after sigwait.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  TCloudServer server(service, options);
  server.Bind();
  server.Start();

  JsonObject endpoint;
  endpoint.AddString(QStringLiteral("baseUrl"), server.BaseUrl());
  endpoint.AddString(QStringLiteral("adminUrl"), server.AdminUrl());
  endpoint.AddString(QStringLiteral("caBundle"), options.PlainHttp ? QString() : options.Tls.CaPem);
  endpoint.AddInteger(QStringLiteral("pid"), qint64(getpid()));
  const QByteArray endpointText = endpoint.ToJson(JsonStyle::Pretty).toUtf8() + '\n';
  const QString endpointPath = dataDir + QStringLiteral("/endpoint.json");
  WritePrivateFile(endpointPath, endpointText);
  if (!readyFile.isEmpty()) WritePrivateFile(readyFile, endpointText);
  std::fprintf(stdout, "Quorvel local cloud at %s (admin %s, data %s)\n", qPrintable(server.BaseUrl()),
               qPrintable(server.AdminUrl()), qPrintable(dataDir));
  std::fflush(stdout);

  int sig = 0;
  sigwait(&signals, &sig);
  // Removed before the shutdown, so that clients stop finding an address that is about to close.
  QFile::remove(endpointPath);
  server.Shutdown(2000);
  // _exit does not flush the stdio buffers, so it is done by hand.
  std::fflush(stdout);
  std::fflush(stderr);
  // Every change is committed to the store when its request ends; idle keep-alive
  // connections would hold a full stop for their time-out, so the process ends here.
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  ::umask(077);  // everything the service writes is the user's alone
  // Has to exist before Run, because DemoFolder asks it for the program's folder.
  QCoreApplication app(argc, argv);
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel-cloud: %s\n", e.what());
    return 1;
  }
}
