// A child process of a test peer: spawned without a shell, its output appended to a file,
// stopped by its pid (SIGTERM, then SIGKILL after the grace time).
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace qvpeers {

class TSpawned {
public:
  TSpawned() = default;
  ~TSpawned() { Stop(); }
  TSpawned(const TSpawned&) = delete;
  TSpawned& operator=(const TSpawned&) = delete;

  // argv[0] is the program path. False with `error` when it cannot start.
  bool Start(const QStringList& argv, const QString& outputFile, QString& error);
  // True while the child runs (reaps it when it has ended).
  bool IsRunning();
  void Stop(int graceMs = 5000);
  pid_t Pid() const { return FPid; }

private:
  pid_t FPid = -1;
};

// A free TCP port on 127.0.0.1 (bound and released; the caller binds it soon after).
int FreeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port.
bool CanConnect(int port);
// The whole file as UTF-8 text (empty when it is missing).
QString ReadTextFile(const QString& path);

}  // namespace qvpeers
