/*
 * Runs a script project in a child process and controls its life from start to cleanup. Start ends
 * the previous run, creates a named stop event, and launches the executable with the snapshot path
 * and event name as arguments. Output lines go through HandleLine to the log callback. A run ends
 * either through HandleExit, queued when the child exits, or through Stop; both lead to Cleanup,
 * which FCleaned limits to one pass per run.
 */
#include "ide/model/runhost/runnerhost.h"

#include "ide/model/applib.h"
#include "platform/os/mainqueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

TIDERunnerHost::~TIDERunnerHost() { Stop(); }

// A fresh UUID keeps two hosts from sharing an event, so stopping one run does not signal another.
// The Local prefix confines the name to the Windows session.
QString TIDERunnerHost::NewStopEventName()
{
  return QStringLiteral("Local\\QuorvelRunner-stop-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QStringList TIDERunnerHost::RunnerArguments(const QString& ASnapshotPath, const QString& AStopEvent,
                                            const QString& AWorkDir, const QString& ADebugPipe)
{
  // Optional switches are left out entirely when their value is blank, so the child does not
  // receive an empty argument.
  QStringList args{QStringLiteral("--project"), ASnapshotPath, QStringLiteral("--stop-event"), AStopEvent};
  if (!AWorkDir.trimmed().isEmpty())
    args << QStringLiteral("--workdir") << AWorkDir.trimmed();
  if (!ADebugPipe.trimmed().isEmpty())
    args << QStringLiteral("--debug-pipe") << ADebugPipe;
  return args;
}

bool TIDERunnerHost::Start(const QString& AExe, const QString& ASnapshotPath, const QString& AWorkDir,
                           TIDERunnerLog AOnLog, TIDERunnerNotify AOnExit, const QString& ADebugPipe)
{
  FLastError.clear();
  // Must precede the assignments below: its cleanup deletes the previous snapshot and clears the
  // callbacks, and would otherwise hit the new ones.
  Stop();
  FOnLog = std::move(AOnLog);
  FOnExit = std::move(AOnExit);
  FSnapshotPath = ASnapshotPath;
  FIsStopping = false;
  // Re-arms Cleanup. If a check below fails, the stored snapshot path stays set, and the next Stop
  // or the destructor removes that file.
  FCleaned = false;

  if (!QFileInfo(AExe).isFile()) {
    FLastError = Tr(QStringLiteral("QuorvelRunner.exe was not found in the IDE folder. Build QuorvelRunner (Win64) and "
                                   "try again.|QuorvelRunner.exe IDE klasöründe yok. QuorvelRunner'ı (Win64) derleyip "
                                   "yeniden deneyin."));
    return false;
  }
  if (!QFileInfo::exists(ASnapshotPath)) {
    FLastError = Tr(QStringLiteral("The run snapshot could not be written.|Çalıştırma anlık görüntüsü yazılamadı."));
    return false;
  }
  const QString eventName = NewStopEventName();
  QString error;
  FStopEvent = TNamedStopEvent::Create(eventName, &error);
  if (!FStopEvent) {
    FLastError = error;
    return false;
  }
  // A blank directory starts the child in the current one, while RunnerArguments omits the switch.
  const QString workDir = AWorkDir.trimmed().isEmpty() ? QDir::currentPath() : AWorkDir.trimmed();
  FProcess = std::make_unique<TChildProcess>();
  FProcess->SetMaxLineBytes(kMaxLineBytes);
  FProcess->SetMaxQueuedLines(kMaxQueuedLines);
  const bool started = FProcess->Start(
      AExe, RunnerArguments(ASnapshotPath, eventName, AWorkDir, ADebugPipe), workDir,
      [this](const QString& line) { HandleLine(line); },
      // The child's last line has been handed over before this; the exit is handled one step later,
      // outside the child object's own callback, so that the cleanup may free it.
      [this](int) { MainQueue::ForceQueue([this] { HandleExit(); }, this); }, &error);
  if (!started) {
    FLastError = error;
    FProcess.reset();
    FStopEvent.reset();
    return false;
  }
  return true;
}

void TIDERunnerHost::HandleLine(const QString& ALine)
{
  if (FOnLog && !ALine.trimmed().isEmpty())
    FOnLog(ALine);
}

void TIDERunnerHost::HandleExit()
{
  if (FCleaned)
    return;
  if (!FIsStopping)
    HandleLine(Tr(QStringLiteral("Script process ended.|Betik süreci sonlandı.")));
  // Copied because Cleanup clears FOnExit. No member is used after the call, so the callback may
  // start the next run on this host.
  const TIDERunnerNotify onExit = FOnExit;
  Cleanup();
  if (onExit)
    onExit();
}

void TIDERunnerHost::Stop()
{
  // Set first, so an exit caused by this call is not reported as the script ending by itself.
  FIsStopping = true;
  // What it prints from now on is not shown; a child waiting on a full pipe must see the event.
  if (FProcess)
    FProcess->DropOutput();
  if (FStopEvent)
    FStopEvent->Set();
  // The child gets kStopWaitMs to react to the event and is then terminated, with a second wait of
  // the same length. The call can therefore block for about twice that time.
  if (FProcess && FProcess->Pid() > 0 && !FProcess->WaitForExit(kStopWaitMs)) {
    FProcess->Terminate();
    FProcess->WaitForExit(kStopWaitMs);
  }
  Cleanup();
}

void TIDERunnerHost::Cleanup()
{
  if (FCleaned)
    return;
  // Set before the work begins, so a nested call returns at once.
  FCleaned = true;
  if (FProcess) {
    FProcess->Stop();  // joins the reader and the waiter, drops what they queued
    FProcess.reset();
  }
  // Comes after the child's threads have been joined, so no new exit call can be queued behind it.
  // A leftover one would use this object after its run, or after its destruction.
  MainQueue::RemoveQueuedEvents(this);
  FStopEvent.reset();
  QFile snapshot(FSnapshotPath);
  // A failed deletion is reported through HandleLine, which is why the callbacks are cleared only
  // after this step.
  if (!FSnapshotPath.isEmpty() && snapshot.exists() && !snapshot.remove())
    HandleLine(Tr(QStringLiteral("Could not delete run snapshot: |Çalıştırma anlık görüntüsü silinemedi: ")) +
               snapshot.errorString());
  FSnapshotPath.clear();
  FOnLog = nullptr;
  FOnExit = nullptr;
}

bool TIDERunnerHost::IsRunning() const { return FProcess && FProcess->IsRunning(); }

// The value is the child's process id, with 0 when there is no child.
qint64 TIDERunnerHost::ProcessHandle() const { return FProcess && FProcess->Pid() > 0 ? qint64(FProcess->Pid()) : 0; }
