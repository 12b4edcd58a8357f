#pragma once
// One project run of the IDE as a child process: starts QuorvelRunner with the run snapshot, a named
// stop event, the working folder and the optional debug channel name, hands every line the child
// writes (standard output and standard error) to the main thread, asks the child to stop through the
// stop event and kills it (with the programs it started) when it does not, and cleans up the threads,
// the event and the snapshot file when the run ends.
//
// Main thread only; callbacks run on the main thread. At most one child at a time: a new Start stops
// the previous run first. A run ended by Stop never calls its exit callback and never logs "Script
// process ended."; a natural exit delivers every line first, then that line, then the callback.

#include "platform/os/childprocess.h"
#include "platform/os/stopevent.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

using TIDERunnerLog = std::function<void(const QString& line)>;
using TIDERunnerNotify = std::function<void()>;

class TIDERunnerHost {
public:
  // How long a child has to follow the stop event, and then to die after the kill.
  static constexpr int kStopWaitMs = 2000;
  // Longest runner output line shown; a longer one is dropped up to its line end.
  static constexpr qint64 kMaxLineBytes = 4 * 1024 * 1024;
  // Lines waiting for the UI thread at most: a script printing faster than the output panel
  // shows its lines waits on its output instead of growing the IDE's queue (and one UI turn
  // stays short).
  static constexpr int kMaxQueuedLines = 256;

  TIDERunnerHost() = default;
  ~TIDERunnerHost();
  TIDERunnerHost(const TIDERunnerHost&) = delete;
  TIDERunnerHost& operator=(const TIDERunnerHost&) = delete;

  bool Start(const QString& AExe, const QString& ASnapshotPath, const QString& AWorkDir, TIDERunnerLog AOnLog,
             TIDERunnerNotify AOnExit, const QString& ADebugPipe);
  void Stop();
  bool IsRunning() const;
  // Records a file that the run's cleanup deletes.
  void RetainSnapshotPath(const QString& APath) { FSnapshotPath = APath; }

  QString LastError() const { return FLastError; }
  // The child's process id; 0 when none.
  qint64 ProcessHandle() const;

  // The program arguments of a run (after the program itself), as the runner reads them.
  static QStringList RunnerArguments(const QString& ASnapshotPath, const QString& AStopEvent, const QString& AWorkDir,
                                     const QString& ADebugPipe);
  // "Local\QuorvelRunner-stop-" and a new upper-case GUID without braces.
  static QString NewStopEventName();

private:
  void HandleLine(const QString& ALine);
  void HandleExit();
  void Cleanup();

  std::unique_ptr<TChildProcess> FProcess;
  std::unique_ptr<TNamedStopEvent> FStopEvent;
  TIDERunnerLog FOnLog;
  TIDERunnerNotify FOnExit;
  QString FSnapshotPath;
  QString FLastError;
  bool FIsStopping = false;
  bool FCleaned = true;
};
