/*
 * Runs one child per TSpawned with posix_spawn and keeps its pid until waitpid has reaped it. An
 * FPid of -1 means there is no child, so Stop and IsRunning can be called again at no cost. The
 * free functions probe loopback ports and read text files, such as a child's output.
 */
#include "services/tests/peers/spawned.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace qvpeers {

bool TSpawned::Start(const QStringList& argv, const QString& outputFile, QString& error) {
  Stop();
  // args points into the bytes owned by raw, so raw must live until posix_spawn returns; the
  // closing null pointer ends the list.
  std::vector<QByteArray> raw;
  for (const QString& a : argv) raw.push_back(a.toLocal8Bit());
  std::vector<char*> args;
  for (QByteArray& a : raw) args.push_back(a.data());
  args.push_back(nullptr);
  const QByteArray out = QFile::encodeName(outputFile);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Runs after descriptor 1 is opened, so errors land in the same file as normal output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    error = QStringLiteral("cannot start %1").arg(argv.value(0));
    return false;
  }
  FPid = pid;
  return true;
}

bool TSpawned::IsRunning() {
  if (FPid <= 0) return false;
  int status = 0;
  // Once reaped, the pid may be given to another process, so it is forgotten here and Stop cannot
  // signal a stranger.
  if (waitpid(FPid, &status, WNOHANG) == FPid) {
    FPid = -1;
    return false;
  }
  return true;
}

void TSpawned::Stop(int graceMs) {
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  QElapsedTimer t;
  t.start();
  int status = 0;
  while (waitpid(FPid, &status, WNOHANG) != FPid) {
    if (t.elapsed() > graceMs) {
      ::kill(FPid, SIGKILL);
      // SIGKILL cannot be ignored, so this wait may block without a time limit.
      waitpid(FPid, &status, 0);
      break;
    }
    QThread::msleep(5);
  }
  FPid = -1;
}

int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose; getsockname then reads the choice back. Failure leaves the
  // result at 0.
  a.sin_port = 0;
  int port = 0;
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

bool CanConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(quint16(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

QString ReadTextFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace qvpeers
