// Downloads against a server on 127.0.0.1, the shell without a shell, and the delayed calls.
#include "scriptapi/routines/delayed_calls.h"
#include "scriptapi/routines/shell_exec.h"
#include "scriptapi/routines/url_download.h"

#include "platform/os/mainqueue.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// A one-connection-at-a-time HTTP server on 127.0.0.1: "/ok" answers 200 with a body,
// anything else 404 with an error body.
class TinyHttpServer {
public:
  // The socket is bound and listening before the thread starts, so a client can connect as soon as
  // the constructor returns, even if Serve has not reached accept yet.
  TinyHttpServer() {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so test programs running side by side do not
    // collide; getsockname below reads back the port chosen.
    addr.sin_port = 0;
    ::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    FPort = ntohs(addr.sin_port);
    ::listen(FListen, 4);
    FThread = std::thread([this] { Serve(); });
  }
  // The order matters: the flag is set first, then shutdown wakes an accept that is still blocked,
  // and only then is the thread joined. Without the join, destroying a running std::thread would
  // end the program.
  ~TinyHttpServer() {
    FStop = true;
    ::shutdown(FListen, SHUT_RDWR);
    ::close(FListen);
    FThread.join();
  }
  QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path)); }

private:
  void Serve() {
    while (!FStop) {
      const int c = ::accept(FListen, nullptr, nullptr);
      // This is the usual way out of the thread: once the destructor has shut the listening socket
      // down, accept fails.
      if (c < 0) return;
      std::string req;
      char buf[1024];
      // A request may arrive in pieces, so reading goes on until the blank line that ends the
      // headers. If the client closes early or the read fails, whatever has arrived is judged as
      // it is.
      while (req.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        req.append(buf, size_t(n));
      }
      // Searching backwards from position 0 tests only the start of the request. The space after
      // the path is part of the match, so "/okay" would get the 404.
      const bool ok = req.rfind("GET /ok ", 0) == 0;
      const std::string body = ok ? "new content" : "not here";
      const std::string head = std::string(ok ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
      const std::string all = head + body;
      ssize_t off = 0;
      // write may take only part of the data, so the loop goes on from off until head and body are
      // out or the connection fails.
      while (off < ssize_t(all.size())) {
        const ssize_t n = ::write(c, all.data() + off, all.size() - size_t(off));
        if (n <= 0) break;
        off += n;
      }
      ::close(c);
    }
  }
  int FListen = -1;
  int FPort = 0;
  // Written by the thread that destroys the server and read by the serving thread, hence atomic.
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// The marker text keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Follows one target file through a 404, a 200 and a refused connection; it may change only on the
// 200. The error body "not here" must never reach it.
TEST(UrlDownload, ReplacesOnlyOn200) {
  TinyHttpServer server;
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("pic.png"));
  {
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the text holds a zero byte: 9 characters, the zero and one more
    // byte make 11. Without it the text would end at the zero.
    f.write("old bytes\0\x01", 11);
  }
  EXPECT_FALSE(QvUrlDownload(server.Url("/missing"), target));
  EXPECT_EQ(ReadAll(target), QByteArray("old bytes\0\x01", 11));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // nothing left beside it
  EXPECT_TRUE(QvUrlDownload(server.Url("/ok"), target));
  EXPECT_EQ(ReadAll(target), QByteArray("new content"));
  // The folder "sub" does not exist yet, so the download has to create it.
  const QString fresh = dir.filePath(QStringLiteral("sub/new.bin"));
  EXPECT_TRUE(QvUrlDownload(server.Url("/ok"), fresh));
  EXPECT_EQ(ReadAll(fresh), QByteArray("new content"));
  // Nothing is expected to listen on port 1, so this covers a connection that fails before there
  // is a status at all.
  EXPECT_FALSE(QvUrlDownload(QStringLiteral("http://127.0.0.1:1/ok"), target));
  EXPECT_EQ(ReadAll(target), QByteArray("new content"));
}

// Replaces both handlers with recorders, so nothing is really opened or started, and checks which
// of the two each kind of command reaches.
TEST(ShellExec, RoutesWithoutAShell) {
  QTemporaryDir dir;
  const QString doc = dir.filePath(QStringLiteral("notes.txt"));
  // The unnamed QFile creates an empty file and closes it at the end of the statement; the file
  // must exist for the call below to treat it as a document.
  QFile(doc).open(QIODevice::WriteOnly);
  QStringList started;
  QList<QUrl> opened;
  QvSetShellHandlers([&](const QUrl& u) { opened << u; return true; },
                     [&](const QString& p, const QStringList& args) {
                       started << QFileInfo(p).fileName() + QStringLiteral("|") + args.join(u'|');
                       return true;
                     });
  // The parameters are split on blanks with quotes respected, so "b c" stays one argument, and the
  // semicolon is handed to echo as an ordinary argument.
  QvShellExec(QStringLiteral("echo"), QStringLiteral("a \"b c\" ; rm -rf x"));
  QvShellExec(doc, QStringLiteral("ignored"));
  // This call and the three after it must reach neither recorder: an unknown program, a missing
  // relative path, a blank command and a javascript address.
  QvShellExec(QStringLiteral("no-such-program-here"), QString());
  QvShellExec(QStringLiteral("./relative/missing"), QString());
  QvShellExec(QStringLiteral("   "), QString());
  QvShellExec(QStringLiteral("javascript:alert(1)"), QString());
  // The recorders hold references to started and opened, so they are taken out before those locals
  // go away.
  QvSetShellHandlers({}, {});
  EXPECT_EQ(started, QStringList{QStringLiteral("echo|a|b c|;|rm|-rf|x")});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toLocalFile(), QFileInfo(doc).absoluteFilePath());
}

// Unlike the test above, this one installs no recorders, so the programs really start. The marker
// file would appear only if something interpreted the semicolon or the double ampersand.
TEST(ShellExec, SemicolonInTheParametersRunsNothingElse) {
  QTemporaryDir dir;
  const QString marker = dir.filePath(QStringLiteral("touched"));
  QvShellExec(QStringLiteral("echo"), QStringLiteral("hello ; touch ") + marker);
  QvShellExec(QStringLiteral("true"), QStringLiteral("; touch ") + marker + QStringLiteral(" && touch ") + marker);
  // The detached echo ends at once; give a shell, were there one, ample time to act.
  for (int i = 0; i < 20 && !QFile::exists(marker); ++i) QThread::msleep(25);
  EXPECT_FALSE(QFile::exists(marker));
}

// The routine-call hook as a project run installs it.
struct TCallLog {
  QStringList Calls;
  // Only its address is used, as the key under which the hook is installed and cleared.
  int Token = 0;
  void Install() {
    // The hook keeps a pointer to this object, so Clear has to run before the log goes out of
    // scope.
    GCallRoutineHook.Install(&Token, [this](const QString& r) { Calls << r; });
  }
  void Clear() { GCallRoutineHook.Clear(&Token); }
};

// The delays are given out of order (30, 10, 20), so the log proves sorting by due time rather
// than by time of scheduling. The two zero delays then show that equal ones keep their scheduling
// order.
TEST(DelayedCalls, RunInDueOrderOnTheMainThread) {
  MainQueue::SetMainThread();
  TCallLog log;
  log.Install();
  QvScheduleDelayedCall(30, QStringLiteral("Main.Thirty"));
  QvScheduleDelayedCall(10, QStringLiteral("Main.Ten"));
  QvScheduleDelayedCall(20, QStringLiteral("Twenty"));
  EXPECT_TRUE(log.Calls.isEmpty());  // nothing runs on the calling stack
  EXPECT_TRUE(MainQueue::PumpUntil([&] { return log.Calls.size() == 3; }, 5000, 5));
  EXPECT_EQ(log.Calls, (QStringList{QStringLiteral("Main.Ten"), QStringLiteral("Twenty"), QStringLiteral("Main.Thirty")}));
  QvScheduleDelayedCall(0, QStringLiteral("A"));
  QvScheduleDelayedCall(0, QStringLiteral("B"));
  EXPECT_TRUE(MainQueue::PumpUntil([&] { return log.Calls.size() == 5; }, 5000, 5));
  EXPECT_EQ(log.Calls.mid(3), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  log.Clear();
  QvStopDelayedCalls();
}

// The token's address is the same in both runs, so the address alone cannot tell them apart; a
// call has to be tied to the installation it was scheduled under.
TEST(DelayedCalls, ACallOfAStoppedRunDoesNothingInTheNext) {
  MainQueue::SetMainThread();
  TCallLog run;
  run.Install();
  QvScheduleDelayedCall(20, QStringLiteral("Old"));
  run.Clear();    // the project stopped
  run.Install();  // the next run, installed by an object at the same address
  // Due later than "Old", so if the old call still ran, it would normally be logged first and
  // spoil the comparison.
  QvScheduleDelayedCall(40, QStringLiteral("New"));
  EXPECT_TRUE(MainQueue::PumpUntil([&] { return !run.Calls.isEmpty(); }, 5000, 5));
  // Waits until no call is pending or queued, so that a stray "Old" would have had its chance to
  // show up.
  MainQueue::PumpUntil([] { return QvPendingDelayedCalls() == 0 && MainQueue::PendingCount() == 0; }, 1000, 5);
  EXPECT_EQ(run.Calls, QStringList{QStringLiteral("New")});
  run.Clear();
  // With no hook installed the call is used up without effect: the log still has its single entry.
  QvScheduleDelayedCall(0, QStringLiteral("Nobody"));
  MainQueue::PumpUntil([] { return QvPendingDelayedCalls() == 0 && MainQueue::PendingCount() == 0; }, 1000, 5);
  EXPECT_EQ(run.Calls.size(), 1);
  QvStopDelayedCalls();
  EXPECT_EQ(QvPendingDelayedCalls(), 0);
}

} // namespace
