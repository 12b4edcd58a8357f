#pragma once
// Writes what a script service reports during a run as a recorded run (".qvrun"): UTF-8, one
// JSON object per line. A log line is {"log":K,"text":T} (K the message kind as a number); a
// paused, running or evaluated report is the debug channel's event line for it; the runner's
// exit is {"exit":true}. Each line is flushed as it is written.
//
// The recorder takes the service's callbacks over and passes every report on to the handler it
// replaced, so whatever was wired keeps working. Detach (or destruction) gives the handlers
// back; the recorder must not outlive the service it is attached to.

#include "ide/model/runhost/scripterservice.h"

#include <QFile>
#include <QString>

class TRunRecorder {
public:
  TRunRecorder() = default;
  ~TRunRecorder();
  TRunRecorder(const TRunRecorder&) = delete;
  TRunRecorder& operator=(const TRunRecorder&) = delete;

  // Starts a new recording in APath (replaced) of what AService reports; false, with LastError
  // set and the service untouched, when the file cannot be written.
  bool Attach(TIDEScripterService& AService, const QString& APath);
  void Detach();
  bool Attached() const { return FService != nullptr; }
  QString LastError() const { return FLastError; }
  // Lines written so far.
  int LineCount() const { return FLines; }

private:
  void Write(const QString& ALine);

  TIDEScripterService* FService = nullptr;
  QFile FFile;
  QString FLastError;
  int FLines = 0;
  TIDELogNotify FLog;
  TIDENotify FExit;
  TIDEDebugPausedNotify FPaused;
  TIDENotify FRunning;
  TIDEDebugEvaluatedNotify FEvaluated;
};

// The line of a log report in a recorded run.
QString RecordedLogLine(TIDEMessageKind AKind, const QString& AText);
// The line of the runner's exit.
QString RecordedExitLine();
