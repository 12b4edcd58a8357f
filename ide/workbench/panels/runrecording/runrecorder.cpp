/*
 * Records a service's reports by swapping its five callbacks for wrappers that write a line and
 * then call the handler they replaced. Attach saves those handlers and Detach moves them back, so
 * handlers should be wired before the one or after the other.
 */
#include "ide/workbench/panels/runrecording/runrecorder.h"

#include "ide/model/runlink/debugmessages.h"
#include "platform/json/json.h"

QString RecordedLogLine(TIDEMessageKind AKind, const QString& AText)
{
  JsonObject o;
  o.AddInteger(QStringLiteral("log"), int(AKind));
  o.AddString(QStringLiteral("text"), AText);
  return WriteJson(o, JsonStyle::Escaped);
}

QString RecordedExitLine() { return QStringLiteral("{\"exit\":true}"); }

TRunRecorder::~TRunRecorder() { Detach(); }

bool TRunRecorder::Attach(TIDEScripterService& AService, const QString& APath)
{
  // Must come before the handlers are saved: attaching again to the same service would otherwise
  // save the recorder's own wrappers, which would then call themselves without end.
  Detach();
  FLastError.clear();
  FLines = 0;
  FFile.setFileName(APath);
  // Opened before any callback is touched, so a failure leaves nothing to undo, though an earlier
  // recording has already ended.
  if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    FLastError = FFile.errorString();
    return false;
  }
  FService = &AService;
  FLog = AService.OnLog;
  FExit = AService.OnRunnerExit;
  FPaused = AService.OnDebugPaused;
  FRunning = AService.OnDebugRunning;
  FEvaluated = AService.OnDebugEvaluated;
  // The line is written first, so it is in the file before the handler reacts.
  AService.OnLog = [this](TIDEMessageKind AKind, const QString& AText) {
    Write(RecordedLogLine(AKind, AText));
    if (FLog)
      FLog(AKind, AText);
  };
  AService.OnRunnerExit = [this] {
    Write(RecordedExitLine());
    if (FExit)
      FExit();
  };
  AService.OnDebugPaused = [this](const TQvDebugState& AState) {
    Write(DebugEventPaused(AState));
    if (FPaused)
      FPaused(AState);
  };
  AService.OnDebugRunning = [this] {
    Write(DebugEventRunning());
    if (FRunning)
      FRunning();
  };
  AService.OnDebugEvaluated = [this](const QString& AExpr, const QString& AValue, const QString& AError) {
    Write(DebugEventEvaluated(AExpr, AValue, AError));
    if (FEvaluated)
      FEvaluated(AExpr, AValue, AError);
  };
  return true;
}

void TRunRecorder::Detach()
{
  if (!FService)
    return;
  // Overwrites whatever the service holds now, including a handler assigned during the recording.
  FService->OnLog = std::move(FLog);
  FService->OnRunnerExit = std::move(FExit);
  FService->OnDebugPaused = std::move(FPaused);
  FService->OnDebugRunning = std::move(FRunning);
  FService->OnDebugEvaluated = std::move(FEvaluated);
  FService = nullptr;
  FFile.close();
}

void TRunRecorder::Write(const QString& ALine)
{
  if (!FFile.isOpen())
    return;
  FFile.write(ALine.toUtf8() + '\n');
  FFile.flush();
  // Detach leaves the count readable; the next Attach resets it.
  ++FLines;
}
