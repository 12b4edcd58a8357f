/*
 * Runs the cloud program as a child process and drives it over HTTP. Start makes the folder and
 * stores the seed and arguments, Launch spawns the child and polls until it has written its
 * endpoint file, and Restart repeats the launch in the same folder with the stored values. The
 * admin calls go through Admin, which uses the address and token read by the last successful
 * Launch, so they need a start that returned true. FPid above zero means a child that has not been
 * reaped yet, and Stop is what ends and reaps it.
 */
#include "cloud/testing/localcloud.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvcloud {

TLocalCloud::~TLocalCloud() { Stop(); }

bool TLocalCloud::Start(const QString& seedFile, const QStringList& extraArgs, int timeoutMs) {
  // An old child must be gone first, because replacing FDir deletes the folder it works in.
  Stop();
  FDir = std::make_unique<QTemporaryDir>();
  if (!FDir->isValid()) {
    FError = QStringLiteral("no temporary folder");
    return false;
  }
  FSeed = seedFile;
  FArgs = extraArgs;
  return Launch(timeoutMs);
}

bool TLocalCloud::Restart(int timeoutMs) {
  Stop();
  if (!FDir) return false;
  // The former run's file would pass as readiness on the first poll and give addresses that no
  // longer answer.
  QFile::remove(FDir->path() + QStringLiteral("/ready.json"));
  return Launch(timeoutMs);
}

// Gives an empty string when there is no folder or no readable file. The text spans restarts,
// since each launch appends to the same file.
QString TLocalCloud::Output() const {
  QFile f(FDir ? FDir->path() + QStringLiteral("/output.txt") : QString());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool TLocalCloud::Launch(int timeoutMs) {
  const QString& seedFile = FSeed;
  const QStringList& extraArgs = FArgs;
  const QString data = FDir->path() + QStringLiteral("/data");
  const QString ready = FDir->path() + QStringLiteral("/ready.json");
  // Port 0 lets the system choose free ports, so parallel tests do not collide. The real addresses
  // come back through the ready file.
  QStringList args = {QStringLiteral(QV_CLOUD_PROGRAM), QStringLiteral("--data"), data, QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:0"), QStringLiteral("--admin"), QStringLiteral("127.0.0.1:0"),
                      QStringLiteral("--seed"), seedFile.isEmpty() ? QStringLiteral("none") : seedFile,
                      QStringLiteral("--ready-file"), ready};
  args += extraArgs;
  std::vector<QByteArray> raw;
  // raw owns the bytes that argv points into, so it is filled completely first and has to live
  // until posix_spawn returns.
  for (const QString& a : args) raw.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& a : raw) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's output goes to a file in the temporary folder (kept for failure messages).
  const QByteArray logPath = QFile::encodeName(FDir->path() + QStringLiteral("/output.txt"));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Must follow the open: descriptor 2 becomes a copy of whatever descriptor 1 is at that moment.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] has to be a usable path. Errors come back as the
  // return value, not in errno.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    FError = QStringLiteral("cannot start %1").arg(args[0]);
    return false;
  }
  FPid = pid;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < timeoutMs) {
    int status = 0;
    // Looking for an early exit in each round reports a failed start at once, with the program's
    // own output, instead of waiting out the timeout.
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      // The child is reaped here and its pid can be reused, so Stop must not signal it any more.
      FPid = -1;
      QFile f(QFile::decodeName(logPath));
      f.open(QIODevice::ReadOnly);
      FError = QStringLiteral("quorvel-cloud exited: ") + QString::fromUtf8(f.readAll()).trimmed();
      return false;
    }
    QFile f(ready);
    if (f.open(QIODevice::ReadOnly)) {
      // A file that is only half written does not parse. The loop then just tries again after the
      // pause.
      auto obj = ParseJsonObject(f.readAll());
      if (obj) {
        FBaseUrl = obj->GetString(QStringLiteral("baseUrl"));
        FAdminUrl = obj->GetString(QStringLiteral("adminUrl"));
        FCaBundle = obj->GetString(QStringLiteral("caBundle"));
        QFile t(data + QStringLiteral("/admin.token"));
        if (t.open(QIODevice::ReadOnly)) FAdminToken = t.readAll().trimmed();
        // This changes the environment of the whole test process and stays set after Stop.
        if (!FCaBundle.isEmpty()) qputenv("QUORVEL_CA_BUNDLE", FCaBundle.toLocal8Bit());
        return true;
      }
    }
    QThread::msleep(20);
  }
  FError = QStringLiteral("quorvel-cloud did not become ready");
  Stop();
  return false;
}

void TLocalCloud::Stop(int timeoutMs) {
  // Besides covering repeated calls, this keeps kill away from 0 and -1, which would signal a
  // whole process group or every process it may reach.
  if (FPid <= 0) return;
  ::kill(FPid, SIGTERM);
  QElapsedTimer timer;
  timer.start();
  int status = 0;
  while (waitpid(FPid, &status, WNOHANG) != FPid) {
    if (timer.elapsed() > timeoutMs) {
      ::kill(FPid, SIGKILL);
      // SIGKILL cannot be caught or ignored, so this wait may block without a time limit.
      waitpid(FPid, &status, 0);
      break;
    }
    QThread::msleep(10);
  }
  FPid = -1;
}

// Adds the slash itself, so the path comes without one. Admin joins without a separator and needs
// a leading slash.
QString TLocalCloud::Url(const QString& path) const { return FBaseUrl + u'/' + path; }

THttpResponse TLocalCloud::Admin(THttpMethod method, const QString& path, const QByteArray& body,
                                 bool withToken) const {
  THttpClient client;
  client.SetConnectTimeout(5000);
  client.SetResponseTimeout(30000);
  THttpRequest req;
  req.Method = method;
  req.Url = FAdminUrl + path;
  req.Body = body;
  if (!body.isEmpty()) req.Headers.Add(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  if (withToken) req.Headers.Add(QStringLiteral("X-Quorvel-Admin"), QString::fromLatin1(FAdminToken));
  return client.Execute(req);
}

namespace {
// A status other than 200 and a body that is no JSON object both end as a null pointer.
std::unique_ptr<JsonObject> OkObject(const THttpResponse& r) {
  if (r.StatusCode != 200) return nullptr;
  return ParseJsonObject(r.Body);
}
}  // namespace

std::unique_ptr<JsonObject> TLocalCloud::Requests() const {
  return OkObject(Admin(THttpMethod::Get, QStringLiteral("/admin/requests")));
}
bool TLocalCloud::ClearRequests() const {
  return Admin(THttpMethod::Delete, QStringLiteral("/admin/requests")).StatusCode == 200;
}
bool TLocalCloud::AddFault(const TFaultMatch& match, const JsonObject& action, int times) const {
  auto rule = action.CloneObject();
  JsonObject* m = rule->AddObject(QStringLiteral("match"));
  if (!match.Method.isEmpty()) m->AddString(QStringLiteral("method"), match.Method);
  if (!match.Path.isEmpty()) m->AddString(QStringLiteral("path"), match.Path);
  if (!match.Email.isEmpty()) m->AddString(QStringLiteral("email"), match.Email);
  rule->AddInteger(QStringLiteral("times"), times);
  return Admin(THttpMethod::Post, QStringLiteral("/admin/faults"), rule->ToJson().toUtf8()).StatusCode == 200;
}
bool TLocalCloud::ClearFaults() const {
  return Admin(THttpMethod::Delete, QStringLiteral("/admin/faults")).StatusCode == 200;
}
bool TLocalCloud::Release() const { return Admin(THttpMethod::Post, QStringLiteral("/admin/release")).StatusCode == 200; }
// An empty string means that the call failed or the answer had no token.
QString TLocalCloud::Token(const QString& email) const {
  JsonObject o;
  o.AddString(QStringLiteral("email"), email);
  auto r = OkObject(Admin(THttpMethod::Post, QStringLiteral("/admin/tokens"), o.ToJson().toUtf8()));
  return r ? r->GetString(QStringLiteral("token")) : QString();
}
bool TLocalCloud::SetClock(qint64 offsetSeconds) const {
  JsonObject o;
  o.AddInteger(QStringLiteral("offset"), offsetSeconds);
  return Admin(THttpMethod::Post, QStringLiteral("/admin/clock"), o.ToJson().toUtf8()).StatusCode == 200;
}
bool TLocalCloud::Reset() const { return Admin(THttpMethod::Post, QStringLiteral("/admin/reset")).StatusCode == 200; }

}  // namespace qvcloud
