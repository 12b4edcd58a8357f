#pragma once
// QuorvelRunner's placeholder form: never shown, it boots the run from the command line (the run
// snapshot, the stop event, the working folder, the debug channel), opens the project with the
// runtime's session manager, answers the IDE's debug commands, and ends the run in one orderly way
// whatever the reason: the IDE's stop event, the last script form closing, a failed boot or an
// exception that is not a script error. Every line the runtime logs goes to standard output.
//
// Exit code by the first stop trigger: 0 for the stop event or the last form, 1 for a failed boot or
// an ending exception; 3 when the watchdog ends a runner still alive 1,500 ms after the stop event.

#include "ide/model/runlink/debugdispatch.h"
#include "platform/ui/form.h"
#include "runtime/core/script_runtime.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

class TIDEDebugIpc;
class TIDERunnerLive;
class TNamedStopEvent;
class TQvSessionManager;

class TFrmRunnerMain : public TForm {
public:
  // How long a runner may live on once the stop event is set.
  static constexpr int kWatchdogMs = 1500;
  static constexpr int kExitStopped = 0;
  static constexpr int kExitFailed = 1;
  static constexpr int kExitWatchdog = 3;

  // AArguments: the program's arguments after its name.
  TFrmRunnerMain(TComponent* AOwner, const QStringList& AArguments);
  ~TFrmRunnerMain() override;

  // Queues the boot to the main loop (once).
  void AfterConstruction();
  bool Boot();
  void RequestStop();
  void ScriptFormsClosed();
  void SendPausedEvent(const TQvDebugState& AState);
  void HandleDebugCommand(const QString& ALine);
  void HandleRunnerException(const Exception& E);

  QString FindSwitchValue(const QString& ASwitch) const;
  static void WriteStdOutLine(const QString& AText);

  int ExitCode() const { return FExitCode; }
  bool IsStopping() const { return FIsStopping; }
  TQvSessionManager* Manager() const { return FManager.get(); }

private:
  void RunBootStep();
  void HideWhenOtherFormVisible();
  void StartStopWait();
  void EndStopWait();
  void DebugChannelLost();
  void SetExitCode(int ACode);
  IQvScriptDebuggerPtr SessionDebugger() const;

  QStringList FArguments;
  std::unique_ptr<TQvSessionManager> FManager;
  std::unique_ptr<TIDEDebugIpc> FDebugIpc;
  std::unique_ptr<TNamedStopEvent> FStopEvent;
  std::thread FStopThread;
  std::atomic<bool> FStopThreadEnd{false};
  std::atomic<bool> FStopEventSeen{false};
  std::unique_ptr<TIDERunnerLive> FLive;
  TRunnerDebugDispatch FDispatch;
  bool FIsStopping = false;
  bool FIsBooted = false;
  int FExitCode = -1;
};
