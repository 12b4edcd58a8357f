#include "ide/app/quorvelidemain.h"

#include "ide/cloud/shell/mainform.h"
#include "ide/model/applog.h"
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};

void OnSignal(int)
{
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &byte, 1);
}

// Routes SIGINT and SIGTERM to Terminate on the UI thread.
class TSignalBridge {
public:
  TSignalBridge()
  {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0)
      return;
    for (int fd : gSignalPipe)
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(gSignalPipe[1], F_SETFL, O_NONBLOCK);
    FNotifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [] {
      char buf[16];
      [[maybe_unused]] const auto n = ::read(gSignalPipe[0], buf, sizeof buf);
      Application()->Terminate();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
  }
  ~TSignalBridge()
  {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    FNotifier.reset();
    for (int& fd : gSignalPipe)
      if (fd >= 0) {
        ::close(fd);
        fd = -1;
      }
  }

private:
  std::unique_ptr<QSocketNotifier> FNotifier;
};

int Fail(const QString& AMessage)
{
  const QString line = QStringLiteral("Unhandled exception: ") + AMessage;
  try {
    LogError(line);
  } catch (...) {
  }
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  return 1;
}
}  // namespace

int QuorvelIDEMain(int argc, char** argv)
{
  try {
    QvPrepareWebAndMedia();  // before the application object exists
    QvApplication app(argc, argv);
    MainQueue::SetMainThread();
    TSignalBridge signals;
    {
      auto* form = new TFrmMain(Application());
      Application()->SetMainForm(form);
      form->Show();
      while (!Application()->Terminated())
        Application()->HandleMessage();
      Application()->WillTerminate();
      delete form;  // the shell's shutdown: window.json, the log line, the services detached
    }
    return 0;
  } catch (const Exception& e) {
    return Fail(e.Message());
  } catch (const std::exception& e) {
    return Fail(QString::fromUtf8(e.what()));
  } catch (...) {
    return Fail(QStringLiteral("unknown error"));
  }
}
