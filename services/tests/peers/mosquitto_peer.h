// TMosquittoPeer: a Mosquitto broker for tests, on free 127.0.0.1 ports.
//
// Three listeners, each with its own settings (per_listener_settings true):
//   Port()         anonymous, plain;
//   PasswordPort() account "Quorvel" with a random password (mosquitto_passwd -b), plain;
//   TlsPort()      anonymous, TLS with a throw-away CA (the local cloud's CA maker; CaFile()).
// It logs everything (log_type all) to Log(), runs as the effective user (not "mosquitto"),
// keeps nothing on disk between runs, and is stopped by its pid.
#pragma once

#include "services/tests/peers/spawned.h"

#include <QTemporaryDir>

#include <memory>

namespace qvpeers {

inline const QString kMosquittoUser = QStringLiteral("Quorvel");

class TMosquittoPeer {
public:
  ~TMosquittoPeer() { Stop(); }
  // False (Error()) when the broker is not installed or did not come up.
  bool Start(int timeoutMs = 15000);
  void Stop() { FProcess.Stop(); }
  // Starts the broker again with the same ports, accounts and certificates.
  bool Restart(int timeoutMs = 15000);
  // SIGKILL: the broker goes away without a word (wills of MQTT 3.1.1 clients are not sent).
  void Kill();
  bool IsRunning() { return FProcess.IsRunning(); }
  const QString& Error() const { return FError; }

  int Port() const { return FPort; }
  int PasswordPort() const { return FPasswordPort; }
  int TlsPort() const { return FTlsPort; }
  const QString& Password() const { return FPassword; }
  QString CaFile() const;
  QString Folder() const { return FDir ? FDir->path() : QString(); }
  pid_t Pid() const { return FProcess.Pid(); }

  // The broker's log so far.
  QString Log() const;
  // Waits until the log holds `text`; true when it does.
  bool WaitForLog(const QString& text, int timeoutMs = 5000) const;

  // mosquitto_pub / mosquitto_sub against the anonymous listener; gives their output.
  QString Publish(const QStringList& args, int timeoutMs = 10000) const;

private:
  bool Launch(int timeoutMs);
  std::unique_ptr<QTemporaryDir> FDir;
  QString FBroker;
  TSpawned FProcess;
  QString FError;
  QString FPassword;
  int FPort = 0;
  int FPasswordPort = 0;
  int FTlsPort = 0;
};

}  // namespace qvpeers
