#pragma once
// Plays a recorded run (see runrecorder.h) in place of a script service: the same five
// callbacks, raised line by line, and the same questions (IsRunning, IsPaused, IsDebugging,
// LastDebugState) answered from what has been played so far. Event lines are read with the
// debug channel's parsers, as the service reads the runner's.
//
// The run counts as running from the first line played until the exit line, paused from a
// paused event until the next running event or the exit, and as debugging while it runs when the
// recording holds any debug event. Event names the service ignores (such as "ready") play as
// nothing.

#include "ide/model/runhost/scripterservice.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class TRunReplay {
public:
  enum TLineKind { lkLog, lkEvent, lkExit };

  // Reads a recording; false, with LastError set and nothing kept, when the file cannot be read
  // or a line is not a recorded run line. Blank lines and a leading byte-order mark are skipped.
  bool LoadFromFile(const QString& APath);
  bool LoadFromText(const QByteArray& AUtf8);
  QString LastError() const { return FLastError; }

  int Count() const { return int(FLines.size()); }
  int Position() const { return FPosition; }
  bool AtEnd() const { return FPosition >= Count(); }
  // Back to before the first line (nothing raised).
  void Rewind();
  // Plays the next line; false at the end.
  bool Step();
  // Plays up to and including the next line of that kind (and, for lkEvent, that event name
  // when one is given); false when the end came first.
  bool PlayThrough(TLineKind AKind, const QString& AEventName = QString());
  void PlayAll();

  bool IsRunning() const { return FRunning; }
  bool IsPaused() const { return FPaused && FRunning; }
  bool IsDebugging() const { return FDebugging && FRunning; }
  TQvDebugState LastDebugState() const { return FLastState; }
  // A recording has no process.
  qint64 RunnerProcessHandle() const { return 0; }

  TIDELogNotify OnLog;
  TIDENotify OnRunnerExit;
  TIDEDebugPausedNotify OnDebugPaused;
  TIDENotify OnDebugRunning;
  TIDEDebugEvaluatedNotify OnDebugEvaluated;

private:
  struct TLine {
    TLineKind Kind = lkLog;
    QString Text;   // the whole line (an event line as recorded)
    QString Event;  // the event name of an event line
  };
  void Play(const TLine& ALine);

  QVector<TLine> FLines;
  QString FLastError;
  int FPosition = 0;
  bool FHasDebugEvents = false;
  bool FRunning = false;
  bool FPaused = false;
  bool FDebugging = false;
  TQvDebugState FLastState;
};
