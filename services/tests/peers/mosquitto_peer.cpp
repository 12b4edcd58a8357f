/*
 * Sets up and runs a real Mosquitto broker in a temporary folder that holds its certificates,
 * password file, configuration and log. Start prepares the folder once and then tries sets of
 * ports until Launch sees all three listeners accept connections. Restart goes straight to Launch,
 * so it depends on the folder and configuration that Start left behind. Failures are returned as
 * false with the reason in FError.
 */
#include "services/tests/peers/mosquitto_peer.h"

#include "cloud/tls.h"
#include "platform/os/childprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <exception>
#include <pwd.h>
#include <unistd.h>

namespace qvpeers {

namespace {

// Goes by the effective user id rather than an environment variable. A broker started as root
// switches to the configured user, who must be able to use the temporary folder.
QString EffectiveUserName() {
  if (const passwd* pw = ::getpwuid(::geteuid())) return QString::fromLocal8Bit(pw->pw_name);
  return QString();
}

QString RandomPassword() {
  QString out;
  static const char kChars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // sizeof counts the closing NUL, hence the minus one: 58 bytes give bounded(57), an index from 0
  // to 56.
  for (int i = 0; i < 24; ++i) out += QChar(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)]);
  return out;
}

}  // namespace

QString TMosquittoPeer::CaFile() const { return FDir ? FDir->path() + QStringLiteral("/tls/ca.pem") : QString(); }

QString TMosquittoPeer::Log() const { return FDir ? ReadTextFile(FDir->path() + QStringLiteral("/mosquitto.log")) : QString(); }

bool TMosquittoPeer::WaitForLog(const QString& text, int timeoutMs) const {
  QElapsedTimer t;
  t.start();
  do {
    if (Log().contains(text)) return true;
    QThread::msleep(10);
  } while (t.elapsed() < timeoutMs);
  // A last look, for text that was written during the final sleep.
  return Log().contains(text);
}

bool TMosquittoPeer::Start(int timeoutMs) {
  // The old broker has to end first, because replacing FDir below deletes the folder it works in.
  Stop();
  // The broker is usually installed in an sbin folder, which an ordinary user's PATH often lacks.
  const QString broker = FindExecutableOn(QStringLiteral("mosquitto"), QStringLiteral("/usr/sbin:/usr/bin:/sbin"));
  const QString passwd = FindExecutable(QStringLiteral("mosquitto_passwd"));
  if (broker.isEmpty() || passwd.isEmpty()) {
    FError = QStringLiteral("mosquitto is not installed (Debian: mosquitto mosquitto-clients)");
    return false;
  }
  FDir = std::make_unique<QTemporaryDir>();
  if (!FDir->isValid()) {
    FError = QStringLiteral("no temporary folder");
    return false;
  }
  const QString dir = FDir->path();
  qvcloud::TTlsFiles tls;
  QDir().mkpath(dir + QStringLiteral("/tls"));
  try {
    tls = qvcloud::EnsureTlsMaterial(dir + QStringLiteral("/tls"));
  } catch (const std::exception& e) {
    FError = QString::fromLocal8Bit(e.what());
    return false;
  }
  FPassword = RandomPassword();
  const QString passwordFile = dir + QStringLiteral("/passwords");
  // -c creates the file and -b takes the password from the command line, so the tool does not
  // prompt for it.
  const TProcessResult made = RunProcess(passwd, {QStringLiteral("-c"), QStringLiteral("-b"), passwordFile, kMosquittoUser, FPassword}, dir, 10000);
  if (made.exitCode != 0) {
    FError = QStringLiteral("mosquitto_passwd failed: ") + QString::fromLocal8Bit(made.output);
    return false;
  }
  QFile::setPermissions(passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  FBroker = broker;
  // A free port can be taken by another process before the broker binds it (tests run in
  // parallel): then the broker ends at once and new ports are tried.
  for (int attempt = 0; attempt < 5; ++attempt) {
    FPort = FreeLoopbackPort();
    FPasswordPort = FreeLoopbackPort();
    FTlsPort = FreeLoopbackPort();
    const QString conf = dir + QStringLiteral("/mosquitto.conf");
    QString text;
    // Has to come before the listeners. Without it allow_anonymous and password_file would apply
    // to the broker as a whole and the three listeners could not differ.
    text += QStringLiteral("per_listener_settings true\n");
    text += QStringLiteral("persistence false\n");
    // Bursts of QoS 1 and 2 messages (the benchmarks) are kept for slow subscribers, not dropped.
    text += QStringLiteral("max_queued_messages 1000000\n");
    text += QStringLiteral("log_dest file %1/mosquitto.log\n").arg(dir);
    text += QStringLiteral("log_type all\n");
    text += QStringLiteral("connection_messages true\n");
    text += QStringLiteral("log_timestamp false\n");
    text += QStringLiteral("user %1\n").arg(EffectiveUserName());
    text += QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\n").arg(FPort);
    text += QStringLiteral("listener %1 127.0.0.1\nallow_anonymous false\npassword_file %2\n").arg(FPasswordPort).arg(passwordFile);
    // The last arg call fills %2 to %4 in one pass, so a percent sign in a path is not taken for a
    // placeholder.
    text += QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\ncafile %2\ncertfile %3\nkeyfile %4\n")
                .arg(FTlsPort)
                .arg(tls.CaPem, tls.ServerPem, tls.ServerKey);
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0) {
      FError = QStringLiteral("cannot write the broker configuration");
      return false;
    }
    // Closing flushes the text to disk before the broker reads it.
    f.close();
    if (Launch(timeoutMs)) return true;
    // Relies on the exact start of the message Launch sets when the process ends early. Only that
    // case is worth new ports; a timeout or a failed start gives up at once.
    if (!FError.startsWith(QStringLiteral("mosquitto ended"))) return false;
    // Launch copies the log into its error, so an old one would mix the previous attempt into the
    // next message.
    QFile::remove(dir + QStringLiteral("/mosquitto.log"));
  }
  return false;
}

bool TMosquittoPeer::Restart(int timeoutMs) {
  Stop();
  return FDir && !FBroker.isEmpty() && Launch(timeoutMs);
}

bool TMosquittoPeer::Launch(int timeoutMs) {
  const QString dir = FDir->path();
  const QString conf = dir + QStringLiteral("/mosquitto.conf");
  if (!FProcess.Start({FBroker, QStringLiteral("-c"), conf}, dir + QStringLiteral("/output.txt"), FError)) return false;
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < timeoutMs) {
    // Checked before connecting: if another process took a port, that stranger might accept the
    // connection although the broker is gone.
    if (!FProcess.IsRunning()) {
      FError = QStringLiteral("mosquitto ended: ") + ReadTextFile(dir + QStringLiteral("/output.txt")) + Log();
      return false;
    }
    if (CanConnect(FPort) && CanConnect(FPasswordPort) && CanConnect(FTlsPort)) return true;
    QThread::msleep(10);
  }
  FError = QStringLiteral("mosquitto did not come up: ") + Log();
  // A broker that is running but not reachable in time is not left behind.
  Stop();
  return false;
}

void TMosquittoPeer::Kill() {
  // The check matters because kill treats 0 and negative numbers as process groups, and 0 would
  // hit the test itself.
  if (FProcess.Pid() > 0) ::kill(FProcess.Pid(), SIGKILL);
  FProcess.Stop(100);
}

// The first argument is the tool and the rest are its options: {"mosquitto_pub", "-t", "a", "-m",
// "x"} runs mosquitto_pub -t a -m x with host and port added. A missing tool is reported in the
// returned text, where the output would be.
QString TMosquittoPeer::Publish(const QStringList& args, int timeoutMs) const {
  const QString tool = FindExecutable(args.value(0));
  if (tool.isEmpty()) return QStringLiteral("not installed: ") + args.value(0);
  QStringList rest = args.mid(1);
  rest << QStringLiteral("-h") << QStringLiteral("127.0.0.1") << QStringLiteral("-p") << QString::number(FPort);
  return QString::fromUtf8(RunProcess(tool, rest, QString(), timeoutMs).output);
}

}  // namespace qvpeers
