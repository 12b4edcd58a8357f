#include "ide/app/quorvelidemain.h"

#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/model/applog.h"
#include "ide/workbench/form/frmide.h"
#include "platform/kit/web/webstart.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "runner/parentwatch.h"
#include "runtime/cloud/api_client.h"
#include "scriptapi/script_api.h"
#include "services/network/factory/init_services.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gSignalPipe[2] = {-1, -1};

TQuorvelIDEStartHook& StartHook()
{
  static TQuorvelIDEStartHook hook;
  return hook;
}

void OnSignal(int)
{
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &byte, 1);
}

// What a signal does on the UI thread: the form in front (the IDE form while a project is open)
// is deactivated first, so it writes its drafts as when the window loses the focus, then the
// loop ends and the normal shutdown runs.
void CloseOnSignal()
{
  TApplication* app = Application();
  if (TForm* front = app->MainForm())
    front->Deactivated();
  app->Terminate();
}

// Routes SIGINT and SIGTERM to CloseOnSignal on the UI thread.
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
      CloseOnSignal();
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

void SetQuorvelIDEStartHook(TQuorvelIDEStartHook AHook) { StartHook() = std::move(AHook); }

// The start-up as explicit steps in a fixed order (nothing relies on static initialisation),
// then the loop, then the shutdown with the cloud client last.
int QuorvelIDEMain(int argc, char** argv)
{
  try {
    mallopt(M_MMAP_THRESHOLD, kQuorvelIDEMmapThreshold);
    // The kit's start function: the web engine and media settings must precede the Qt
    // application object, which everything after needs.
    QvPrepareWebAndMedia();
    QvApplication app(argc, argv);
    MainQueue::SetMainThread();
    // Runners started from here end at boot unless this process is still their parent.
    qputenv(kRunnerParentPidVariable, QByteArray::number(qint64(::getpid())));
    // The engine's class registry and the script API's globals (the date and time formats
    // "dd.mm.yyyy" and "hh:nn:ss" with them), then the service classes, as the runner does.
    QvInitScriptApi();
    QvInitServices();
    // The runtime's HTTP layer: a fresh pool of its four clients.
    TApiClient::Reinitialise();
    int code = 0;
    {
      TSignalBridge signals;
      Application()->Initialize();
      // The IDE form the navigator makes when a project is opened.
      SetIDEFormFactory([](TComponent* AOwner) -> TIDEFormLink* { return new TFrmIDE(AOwner); });
      auto* form = new TFrmMain(Application());
      Application()->SetMainForm(form);
      form->Show();
      if (StartHook())
        StartHook()(*form);
      while (!Application()->Terminated())
        Application()->HandleMessage();
      Application()->WillTerminate();
      // The shell's shutdown: window.json, the log line, the unauthorized hook, the exception
      // bridge, the overlays, the IDE engine, the navigator.
      delete form;
      // The IDE form and anything else the application object still owns.
      FreeApplication();
      SetIDEFormFactory({});
    }
    QvShutdownScriptApi();
    // The cloud clients last: nothing may call them any more.
    ShutdownQuorvelApiClient();
    TApiClient::Shutdown();
    return code;
  } catch (const Exception& e) {
    return Fail(e.Message());
  } catch (const std::exception& e) {
    return Fail(QString::fromUtf8(e.what()));
  } catch (...) {
    return Fail(QStringLiteral("unknown error"));
  }
}
