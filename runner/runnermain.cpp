/*
 * Hosts the run of one project behind a tiny main form. AfterConstruction queues the boot step,
 * and Boot then loads the snapshot, sets up session, bridge, stop event and debug pipe, and
 * finally opens the project. The stop event, the closing of the script's forms, a fatal error and
 * a failed boot all lead to RequestStop on the main thread, which closes the session and ends the
 * message loop. A second thread waits for the stop event and doubles as a watchdog; the exit code
 * is settled by the first cause.
 */
#include "runner/runnermain.h"

#include "ide/model/runlink/debugdispatch.h"
#include "ide/model/runlink/debugipc.h"
#include "ide/model/runlink/debugmessages.h"
#include "ide/model/runlink/runsnapshot.h"
#include "platform/os/mainqueue.h"
#include "platform/os/stdoutput.h"
#include "platform/os/stopevent.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "runner/runnerlive.h"
#include "runtime/cloud/app_config.h"
#include "runtime/cloud/app_session.h"
#include "runtime/core/blocking_wait.h"
#include "runtime/core/session_manager.h"
#include "runtime/core/ui_language.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QDir>

#include <chrono>
#include <unistd.h>

namespace {
// Takes an "English|Turkish" pair and returns the half for the current UI language, so texts
// written before Boot has read the snapshot's language use the default one.
QString Pick(const char* bilingual) { return Qv::PickUiText(QString::fromUtf8(bilingual)); }

QString RunnerErrorText(const QString& className, const QString& message)
{
  // The values go in after the language is picked; a | inside an error message would otherwise be
  // read as the separator.
  return Pick("Runner error (%1): %2|Runner hatası (%1): %2").arg(className, message);
}
}  // namespace

TFrmRunnerMain::TFrmRunnerMain(TComponent* AOwner, const QStringList& AArguments)
    : TForm(AOwner), FArguments(AArguments), FManager(std::make_unique<TQvSessionManager>())
{
  SetBorderStyle(TFmxFormBorderStyle::None);
  SetWidth(1);
  SetHeight(1);
}

// The order matters: handlers that call back into the form go first, then the thread and the pipe,
// then the objects they used.
TFrmRunnerMain::~TFrmRunnerMain()
{
  FIsStopping = true;
  if (TApplication* app = ExistingApplication())
    app->OnException = TExceptionEvent();
  MainQueue::SetExceptionHandler(nullptr);
  GAllScriptFormsClosedHook.Clear(this);
  if (FDebugIpc) {
    FDebugIpc->Stop();
    FDebugIpc.reset();
  }
  // Joins the thread before the event is destroyed, because the thread waits on a bare pointer to
  // it.
  EndStopWait();
  FStopEvent.reset();
  FLive.reset();
  FManager.reset();
  // Comes last because the stop thread could still queue work for this form until it was joined.
  MainQueue::RemoveQueuedEvents(this);
}

void TFrmRunnerMain::AfterConstruction()
{
  static_cast<TMethod&>(Application()->OnException) =
      TEventOf<TObject*, Exception*>::Make(this, [](void* d, TObject*, Exception* e) {
        if (e)
          static_cast<TFrmRunnerMain*>(d)->HandleRunnerException(*e);
      });
  // Rethrowing is the way to get the typed exception back out of the pointer. Standard exceptions
  // are wrapped in Exception, so both kinds share one handler.
  MainQueue::SetExceptionHandler([this](std::exception_ptr p) {
    try {
      std::rethrow_exception(p);
    } catch (const Exception& e) {
      HandleRunnerException(e);
    } catch (const std::exception& e) {
      HandleRunnerException(Exception(QString::fromUtf8(e.what())));
    }
  });
  // The boot runs from the message loop, after main has finished setting up the form. Naming this
  // form as owner lets the destructor remove the call if it has not run.
  MainQueue::ForceQueue([this] { RunBootStep(); }, this);
}

// The first match counts, in any letter case, and the next argument is its value. A switch in last
// place gives an empty string, the same as one that is absent.
QString TFrmRunnerMain::FindSwitchValue(const QString& ASwitch) const
{
  for (int i = 0; i < FArguments.size(); ++i)
    if (FArguments[i].compare(ASwitch, Qt::CaseInsensitive) == 0)
      return i + 1 < FArguments.size() ? FArguments[i + 1] : QString();
  return QString();
}

void TFrmRunnerMain::WriteStdOutLine(const QString& AText)
{
  if (StdOutput::Usable())
    StdOutput::WriteLine(AText);
}

// A negative code means undecided. Callers with a special reason must therefore set theirs before
// RequestStop, which sets kExitStopped itself.
void TFrmRunnerMain::SetExitCode(int ACode)
{
  // The first trigger decides; the stop event counts from the moment it was seen, even when the
  // halted script makes the boot fail afterwards.
  if (FExitCode < 0)
    FExitCode = FStopEventSeen.load() ? kExitStopped : ACode;
}

void TFrmRunnerMain::RunBootStep()
{
  if (FIsBooted || FIsStopping || ComponentState().Contains(csDestroying))
    return;
  FIsBooted = true;
  try {
    // A false from Boot has already written its message, so it falls through to the same failed
    // stop as an exception without a second text.
    if (Boot()) {
      HideWhenOtherFormVisible();
      return;
    }
  } catch (const Exception& e) {
    WriteStdOutLine(RunnerErrorText(e.ClassName(), e.Message()));
  }
  SetExitCode(kExitFailed);
  RequestStop();
}

// Hides the runner's own form only when a form of the script is showing; with none visible it is
// left as it is.
void TFrmRunnerMain::HideWhenOtherFormVisible()
{
  TScreen* screen = ExistingScreen();
  if (!screen)
    return;
  for (int i = 0; i < screen->FormCount(); ++i) {
    TForm* f = screen->Forms(i);
    if (f != this && f->Visible()) {
      SetVisible(false);
      return;
    }
  }
}

bool TFrmRunnerMain::Boot()
{
  const QString projectFile = FindSwitchValue(QStringLiteral("--project"));
  const QString stopEvent = FindSwitchValue(QStringLiteral("--stop-event"));
  const QString workDir = FindSwitchValue(QStringLiteral("--workdir"));
  const QString debugPipe = FindSwitchValue(QStringLiteral("--debug-pipe"));
  if (projectFile.isEmpty()) {
    WriteStdOutLine(Pick("Missing required argument: --project <file.json>|Zorunlu argüman eksik: --project <file.json>"));
    return false;
  }
  // Done before the snapshot is read, so a relative --project path is resolved against the new
  // directory.
  if (!workDir.isEmpty())
    QDir::setCurrent(workDir);
  TQvProject project;
  try {
    project = LoadProjectSnapshot(projectFile);
  } catch (const Exception& e) {
    WriteStdOutLine(Pick("Could not load the run snapshot: |Çalıştırma anlık görüntüsü yüklenemedi: ") + e.Message());
    return false;
  }
  const TIDERunnerLiveInfo live = LoadRunnerLiveInfo(projectFile);
  if (!live.Language.trimmed().isEmpty())
    Qv::SetUiLang(live.Language.trimmed());
  if (!live.BaseUrl.trimmed().isEmpty())
    GServiceBaseUrl = live.BaseUrl.trimmed();
  SetSessionRemember(false);
  if (!live.AuthToken.trimmed().isEmpty())
    SetSessionToken(live.AuthToken);
  SetSessionUser(live.UserGuid, live.UserDisplayName);
  // The bridge is attached after the session has its token and address and before any script runs,
  // so the first cloud call already has its identity.
  FLive = std::make_unique<TIDERunnerLive>();
  FLive->Attach(project.FirmGuid, project.Guid, live);
  const QString title = project.Name.trimmed().isEmpty() ? QStringLiteral("Quorvel") : project.Name;
  Application()->SetTitle(title);
  if (!project.Name.trimmed().isEmpty())
    SetCaption(project.Name);

  if (!stopEvent.isEmpty()) {
    // Started ahead of the project because opening it runs script that may block for long, and the
    // stop has to work during that time too. An event that cannot be opened is passed over.
    FStopEvent = TNamedStopEvent::Open(stopEvent, true);
    if (FStopEvent)
      StartStopWait();
  }
  if (!debugPipe.isEmpty()) {
    FDebugIpc = std::make_unique<TIDEDebugIpc>();
    // Set before connecting, so a pipe that closes right after the connection is still noticed.
    FDebugIpc->SetOnClosed([this] { DebugChannelLost(); });
    if (FDebugIpc->ConnectClient(debugPipe, [this](const QString& line) { HandleDebugCommand(line); })) {
      FDebugIpc->Send(DebugEventReady());
    } else {
      WriteStdOutLine(Pick("Could not connect the debug pipe.|Hata ayıklama borusuna bağlanılamadı."));
      // The run goes on without debugging: with no channel, the code below takes the ordinary
      // path.
      FDebugIpc.reset();
    }
  }
  GAllScriptFormsClosedHook.Install(this, [this] { ScriptFormsClosed(); });

  const auto log = [](const QString& line) { WriteStdOutLine(line); };
  try {
    if (FDebugIpc) {
      WriteStdOutLine(
          Pick("Opening project in the script process (debug)…|Proje betik sürecinde açılıyor (hata ayıklama)…"));
      // Compiling and running are separate steps here. Breakpoints, watches and the pause callback
      // are in place before RunEntry, so even the first statements of the script can pause.
      FManager->LoadAndCompile(project, log, live.UserGuid, live.UserDisplayName, live.UserProfile);
      QVector<TQvBreakpoint> breakpoints;
      QStringList watches;
      LoadSnapshotDebugItems(projectFile, breakpoints, watches);
      if (IQvScriptDebuggerPtr debugger = FManager->Debugger()) {
        debugger->SetDebugEnabled(true);
        debugger->DebugContinue();
        debugger->SetOnDebugPaused([this](const TQvDebugState& state) { SendPausedEvent(state); });
        FDispatch.ApplyBreakpoints(*debugger, breakpoints);
        debugger->SetWatchExpressions(watches);
      }
      if (FDebugIpc)
        FDebugIpc->Send(DebugEventRunning());
      FManager->RunEntry();
    } else {
      WriteStdOutLine(Pick("Opening project in the script process…|Proje betik sürecinde açılıyor…"));
      FManager->OpenProject(project, log, live.UserGuid, live.UserDisplayName, live.UserProfile);
    }
  } catch (const Exception& e) {
    WriteStdOutLine(e.Message());
    // The failed boot goes on to RequestStop; without this, forms closed on the way would queue
    // another stop.
    GAllScriptFormsClosedHook.Clear(this);
    if (FLive)
      FLive->Detach();
    return false;
  }
  return true;
}

void TFrmRunnerMain::StartStopWait()
{
  FStopThreadEnd.store(false);
  // The bare pointer stays valid because EndStopWait joins the thread before the event is
  // released.
  TNamedStopEvent* event = FStopEvent.get();
  FStopThread = std::thread([this, event] {
    // Waits without a limit. Waking with the end flag set means the form is going away, not that a
    // stop was asked for.
    if (!event->Wait(-1) || FStopThreadEnd.load())
      return;
    // Ends every blocking wait (cloud calls, debugger pauses) and halts running script, so the
    // main thread comes back to the queue and runs the orderly stop.
    FStopEventSeen.store(true);
    // The seen flag is stored before this call: the halted script can make the boot fail at once,
    // and SetExitCode must then already know about the stop.
    QvRequestStop();
    MainQueue::Queue(
        [this] {
          SetExitCode(kExitStopped);
          RequestStop();
        },
        this);
    // A runner that has not ended soon after the event is ended here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWatchdogMs);
    // Looks every 10 ms whether the form is being destroyed, so the join in EndStopWait is not
    // held up for the rest of the watchdog time.
    while (std::chrono::steady_clock::now() < deadline) {
      if (FStopThreadEnd.load())
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!FStopThreadEnd.load()) {
      WriteStdOutLine(Pick("Script process did not stop in time.|Betik süreci zamanında durmadı."));
      // _exit skips static destructors and exit handlers, which could hang on the same main thread
      // that did not come back.
      _exit(kExitWatchdog);
    }
  });
}

void TFrmRunnerMain::EndStopWait()
{
  // The flag goes up before the wait is cancelled, so the woken thread sees it and leaves instead
  // of starting a stop.
  FStopThreadEnd.store(true);
  if (FStopEvent)
    FStopEvent->CancelWait();
  if (FStopThread.joinable())
    FStopThread.join();
}

IQvScriptDebuggerPtr TFrmRunnerMain::SessionDebugger() const
{
  return FManager ? FManager->Debugger() : IQvScriptDebuggerPtr();
}

// Runs once; closing the session may lead back here, so the flag is set before anything is torn
// down. The exit code below takes effect only if no cause has set one.
void TFrmRunnerMain::RequestStop()
{
  if (FIsStopping)
    return;
  FIsStopping = true;
  SetExitCode(kExitStopped);
  GAllScriptFormsClosedHook.Clear(this);
  if (FLive)
    FLive->Detach();
  if (IQvScriptDebuggerPtr debugger = SessionDebugger())
    debugger->SetOnDebugPaused(nullptr);
  if (FManager)
    FManager->CloseSession();
  if (!ComponentState().Contains(csDestroying))
    Application()->Terminate();
}

void TFrmRunnerMain::ScriptFormsClosed()
{
  // Queued rather than called, so the session is not closed while the code that reported the last
  // closed form is still running.
  MainQueue::ForceQueue([this] { RequestStop(); }, this);
}

void TFrmRunnerMain::SendPausedEvent(const TQvDebugState& AState)
{
  if (!FIsStopping && FDebugIpc)
    FDebugIpc->Send(DebugEventPaused(AState));
}

void TFrmRunnerMain::DebugChannelLost()
{
  // Nobody can continue a pause any more: debugging ends and the run goes on.
  if (IQvScriptDebuggerPtr debugger = SessionDebugger()) {
    debugger->SetOnDebugPaused(nullptr);
    // Debugging is switched off before the script continues; the other way round it could stop at
    // the next breakpoint with nobody to release it.
    debugger->SetDebugEnabled(false);
    debugger->DebugContinue();
  }
}

void TFrmRunnerMain::HandleDebugCommand(const QString& ALine)
{
  if (FIsStopping || !FManager)
    return;
  // Commands that arrive before a session exists find no debugger and are dropped without a reply.
  const IQvScriptDebuggerPtr debugger = SessionDebugger();
  if (!debugger)
    return;
  FDispatch.Dispatch(ALine, *debugger, [this](const QString& json) {
    if (FDebugIpc)
      FDebugIpc->Send(json);
  });
}

void TFrmRunnerMain::HandleRunnerException(const Exception& E)
{
  WriteStdOutLine(RunnerErrorText(E.ClassName(), E.Message()));
  const QString cls = E.ClassName();
  // Errors of these two script classes are logged and the run goes on, so one failing event
  // handler does not close the user's program. Other exceptions end the run as failed.
  if (cls.compare(QLatin1String("EwsScripterRuntime"), Qt::CaseInsensitive) == 0 ||
      cls.compare(QLatin1String("EwsScripterInternal"), Qt::CaseInsensitive) == 0)
    return;
  SetExitCode(kExitFailed);
  RequestStop();
}
