/*
 * Turns the open project into a runtime project for two uses: Compile hands it to the session
 * manager inside the IDE, and Execute writes it with breakpoints, watches and user details to a
 * snapshot file that the runner process is started on. Log lines from both are sorted by their
 * words before they reach OnLog. FDebugPaused and FDebugging describe the current run; stopping
 * the runner and its own exit both clear them and stop the debug channel. Lines are converted from
 * editor to stored numbering on the way out and back again in EditorLocation.
 */
#include "ide/model/runhost/scripterservice.h"

#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/apppaths.h"
#include "ide/model/designtext.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/project.h"
#include "ide/model/workspacedir.h"
#include "ide/model/runlink/debugdispatch.h"
#include "ide/model/runlink/debugipc.h"
#include "ide/model/runlink/debugmessages.h"
#include "ide/model/runlink/runfolder.h"
#include "ide/model/runlink/runsnapshot.h"
#include "ide/model/unitlookup.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "runtime/core/session_manager.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <exception>

#include <time.h>

namespace {

QString UpperInvariant(const QString& text)
{
  // Locale-free: QString::toUpper maps by Unicode, whatever the locale ("i" is "I", "ş" is "Ş").
  return text.toUpper();
}

// Matches substrings, not whole words, and expects text that is already upper case. The words go
// through fromUtf8 because some hold Turkish letters.
bool ContainsAny(const QString& upper, std::initializer_list<const char*> words)
{
  for (const char* w : words)
    if (upper.contains(QString::fromUtf8(w)))
      return true;
  return false;
}

// Milliseconds that do not jump when the wall clock is set; 12 s and 345678901 ns give 12345. The
// seconds are widened before the multiplication so that it is done in 64 bits.
qint64 TickCount()
{
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

// The order of the tests decides mixed lines: "Success, 0 errors" contains ERROR and so becomes
// mkError. Dotless "ı" maps to "I", which is why "uyarı" is found as UYARI.
TIDEMessageKind ClassifyLogMessage(const QString& AText)
{
  const QString u = UpperInvariant(AText);
  if (ContainsAny(u, {"HATA", "ERROR", "VIOLATION", "EXCEPTION"}))
    return mkError;
  if (ContainsAny(u, {"WARN", "UYARI"}))
    return mkWarning;
  if (ContainsAny(u, {"BAŞARILI", "BAŞARIYLA", "SUCCESS"}))
    return mkSuccess;
  return mkInfo;
}

// All three helpers exist from here until the destructor; Compile, Execute and HandleRunnerExit
// use them without a null check.
TIDEScripterService::TIDEScripterService()
    : FManager(std::make_unique<TQvSessionManager>()),
      FRunner(std::make_unique<TIDERunnerHost>()),
      FDebugIpc(std::make_unique<TIDEDebugIpc>())
{
}

TIDEScripterService::~TIDEScripterService()
{
  // These go before Halt so that stopping the run cannot call into an owner that is being torn
  // down. OnLog stays set, so the stop line is still logged if a runner was active.
  OnRunnerExit = nullptr;
  OnDebugPaused = nullptr;
  OnDebugRunning = nullptr;
  Halt();
  // From here a late line of the compile session finds its weak pointer expired and does not touch
  // this object. It has to come before FManager is freed, since freeing the session may log.
  FAlive.reset();
  FDebugIpc.reset();
  FRunner.reset();
  FManager.reset();
}

void TIDEScripterService::Log(TIDEMessageKind AKind, const QString& AText) const
{
  if (OnLog)
    OnLog(AKind, AText);
}

void TIDEScripterService::LogClassified(const QString& AText) const { Log(ClassifyLogMessage(AText), AText); }

// An override of only blanks counts as unset. The path is not checked here; a missing program
// shows up when the runner host starts it.
QString TIDEScripterService::RunnerExePath()
{
  const QString overridden = qEnvironmentVariable("QUORVEL_RUNNER_PATH").trimmed();
  return overridden.isEmpty() ? Paths::Combine(ExeDir(), QStringLiteral("QuorvelRunner")) : overridden;
}

// The snapshots written here carry the user's access token, so the folder goes through
// EnsurePrivate before its path is handed out.
QString TIDEScripterService::RunSnapshotDir()
{
  EnsureDataDir();
  const QString dir = Paths::Combine(DataDir(), QStringLiteral("run"));
  RunFolder::EnsurePrivate(dir);
  return dir;
}

// The project's workspace is used only when both ids are set and the folder already exists; it is
// not created here. Otherwise the runner works in the program folder.
QString TIDEScripterService::RunnerWorkDir() const
{
  if (!FFirmGuid.trimmed().isEmpty() && !FProjectGuid.trimmed().isEmpty()) {
    const QString dir = ProjectWorkspaceDir(FFirmGuid, FProjectGuid);
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
      return dir;
  }
  return ExeDir();
}

// The project script is recognised by ModName in any letter case and is "Main" whatever its Name
// says. A null document gives an empty name.
QString TIDEScripterService::RuntimeUnitName(const TIDEDocument* ADocument)
{
  if (!ADocument)
    return QString();
  if (ADocument->ModName.compare(QLatin1String("PROJECT.SCRIPT"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Main");
  const QString name = ADocument->Name.trimmed();
  return name.isEmpty() ? QStringLiteral("Unit") : name;
}

// A null project still gives the ids and the name, with no units. Units keep the order of the
// documents.
TQvProject TIDEScripterService::BuildRuntimeProject(const TIDEProject* AProject) const
{
  TQvProject project;
  project.FirmGuid = FFirmGuid;
  project.Guid = FProjectGuid;
  project.Name = FProjectName.isEmpty() ? QStringLiteral("IDE") : FProjectName;
  if (!AProject)
    return project;
  for (int i = 0; i < AProject->Count(); ++i) {
    const TIDEDocument* doc = AProject->GetDocument(i);
    TQvScriptUnit unit;
    unit.UnitName = RuntimeUnitName(doc);
    unit.SourceCode = CodeForUpload(doc);
    // The work is done on a copy, so the document's own design text stays as it is. The bindings
    // are collected before the sanitising step and merged back after it, so they are worked out
    // from the full design text.
    if (doc->Kind == ukForm) {
      TStringList design;
      design.Assign(doc->ContentDes());
      TStringList bindings;
      EffectiveEventBindings(&design, &doc->ContentEvents(), &bindings);
      SanitizeDesignTextForPersist(design);
      MergeEventBindings(&design, &bindings);
      unit.DesignResource = design.Text();
    }
    project.Units.append(unit);
  }
  return project;
}

QVector<TQvBreakpoint> TIDEScripterService::RuntimeBreakpoints(const TIDEProject* AProject)
{
  QVector<TQvBreakpoint> out;
  if (!AProject)
    return out;
  const TIDEBreakpointList& list = AProject->Breakpoints();
  for (int i = 0; i < list.Count(); ++i) {
    const TIDEBreakpoint bp = list.GetItem(i);
    const int index = AProject->IndexOfName(bp.UnitName);
    const TIDEDocument* doc = index >= 0 ? AProject->GetDocument(index) : nullptr;
    QString unit = bp.UnitName;
    if (doc)
      unit = RuntimeUnitName(doc);
    else if (unit.compare(QLatin1String("MAIN"), Qt::CaseInsensitive) == 0)
      unit = QStringLiteral("Main");
    // With a document the editor line becomes a stored line, the reverse of EditorLocation;
    // without one there is nothing to convert by and the line passes unchanged.
    const int line = doc ? EditorLineToStoredLine(doc, bp.Line) : bp.Line;
    if (!unit.trimmed().isEmpty() && line > 0)
      out.append({unit, line});
  }
  return out;
}

QString TIDEScripterService::PrepareRunSnapshot(const TIDEProject* AProject)
{
  const QString dir = RunSnapshotDir();
  // The sweep runs before the new file exists, so it cannot take this run's snapshot.
  RunFolder::SweepStaleSnapshots(dir);
  // The time and this object's address keep the names of two runs or two services apart: tick
  // 12345 and address 0x7f3a give "12345-7F3A.json".
  const QString path = Paths::Combine(
      dir, QStringLiteral("%1-%2.json").arg(TickCount()).arg(QString::number(quintptr(this), 16).toUpper()));
  TIDERunnerLiveInfo live;
  live.AuthToken = AppContext().AccessToken();
  live.UserGuid = AppContext().MemberGuid();
  live.UserDisplayName = AppContext().UserDisplayName();
  live.Language = AppContext().Language();
  live.BaseUrl = ApiBaseUrl();
  live.UserProfile = 0;
  // Breakpoints and watches travel in the file, so the runner has them without waiting for the
  // channel. Later changes go through SyncBreakpoints and SyncWatches.
  WriteRunSnapshot(path, BuildRuntimeProject(AProject), RuntimeBreakpoints(AProject), FWatchExprs, live);
  return path;
}

// A disabled service returns false before the project is looked at; a null project throws to the
// caller because that check is outside the try. Compile errors end up in the log and in
// FLastError.
bool TIDEScripterService::Compile(const TIDEProject* AProject)
{
  FLastError.clear();
  if (!FEnabled) {
    Log(mkWarning, Tr(QStringLiteral("Script compile is disabled.|Betik derlemesi kapalı.")));
    return false;
  }
  if (!AProject)
    throw EQuorvelException(Tr(QStringLiteral("Project is not assigned.|Proje atanmamış.")));
  try {
    Log(mkInfo, Tr(QStringLiteral("Compiling %d unit(s)…|%d birim derleniyor…"))
                    .replace(QLatin1String("%d"), QString::number(AProject->Count())));
    const std::weak_ptr<int> alive = FAlive;
    FManager->LoadAndCompile(
        BuildRuntimeProject(AProject),
        [this, alive](const QString& l) {
          if (!alive.expired())
            LogClassified(l);
        },
        QString(), QString(), 0);
    Log(mkSuccess, Tr(QStringLiteral("Compile succeeded.|Derleme başarılı.")));
  } catch (const Exception& e) {
    FLastError = e.Message();
    Log(mkError, Tr(QStringLiteral("Compile failed.|Derleme başarısız.")));
    if (!FLastError.trimmed().isEmpty())
      Log(mkError, FLastError);
    return false;
  }
  // The export has its own try because its failure is only a warning: the compile has succeeded
  // and the result stays true.
  try {
    ExportScriptApi(QString());
  } catch (const Exception& e) {
    Log(mkWarning, Tr(QStringLiteral("Script API export skipped: |Script API dışa aktarım atlandı: ")) + e.Message());
  }
  return true;
}

// A blank name selects the default path. The result is always true; failure is reported by an
// exception.
bool TIDEScripterService::ExportScriptApi(const QString& AFileName)
{
  const QString path = AFileName.trimmed().isEmpty() ? ScriptApiJsonPath() : AFileName.trimmed();
  EnsureDataDir();
  FManager->ExportApiJSON(path);
  Log(mkInfo, Tr(QStringLiteral("Script API exported: |Script API dışa aktarıldı: ")) + path);
  return true;
}

// Both refusals come before StopRunner, so a disabled service or a null project does not end a run
// in progress.
bool TIDEScripterService::Execute(const TIDEProject* AProject, bool ADebug)
{
  FLastError.clear();
  FDebugPaused = false;
  if (!FEnabled) {
    Log(mkWarning, Tr(QStringLiteral("Script run is disabled.|Betik çalıştırma kapalı.")));
    return false;
  }
  if (!AProject)
    throw EQuorvelException(Tr(QStringLiteral("Project is not assigned.|Proje atanmamış.")));
  // The previous runner and debug channel go first. The in-process compile session is closed
  // once the new runner is on its way: closing it takes a while on the UI thread and the runner
  // does not need to wait for it. The lines come out in the order they always had.
  const bool wasRunning = StopRunner();
  QString snapshot;
  // The path stays empty until PrepareRunSnapshot returns, and a file that is already gone is no
  // problem, so each failure path can call this.
  const auto dropSnapshot = [&snapshot] {
    if (!snapshot.isEmpty() && QFileInfo::exists(snapshot))
      QFile::remove(snapshot);
  };
  QString pipe;
  bool started = false;
  // A failure to prepare or start is held here until the old session is closed and the "Starting"
  // line is logged, which keeps the error after that line.
  std::exception_ptr failure;
  try {
    snapshot = PrepareRunSnapshot(AProject);
    if (ADebug) {
      // The server listens before the runner starts, because the runner receives the name among
      // its arguments. When it cannot listen, the cleared name makes this an ordinary run without
      // debugging.
      pipe = TIDEDebugIpc::NewPipeName();
      if (!FDebugIpc->StartServer(pipe, [this](const QString& l) { HandleDebugLine(l); }))
        pipe.clear();
    }
    started = FRunner->Start(RunnerExePath(), snapshot, RunnerWorkDir(), [this](const QString& l) { LogClassified(l); },
                             [this] { HandleRunnerExit(); }, pipe);
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    CloseCompileSession(wasRunning);
    Log(mkInfo, Tr(QStringLiteral("Starting script process…|Betik süreci başlatılıyor…")));
  } catch (...) {
    // As before, a session that fails to close ends the call, and no runner is left started.
    FRunner->Stop();
    FDebugIpc->Stop();
    dropSnapshot();
    throw;
  }
  try {
    // Rethrown inside this try so that the handler below reports it like a failure of the steps
    // here.
    if (failure)
      std::rethrow_exception(failure);
    if (!started) {
      FLastError = FRunner->LastError();
      if (FLastError.isEmpty())
        FLastError = Tr(QStringLiteral("Could not start QuorvelRunner.|QuorvelRunner başlatılamadı."));
      Log(mkError, FLastError);
      FDebugIpc->Stop();
      dropSnapshot();
      return false;
    }
    // Only the started runner may stay on the channel.
    if (!pipe.isEmpty())
      FDebugIpc->SetExpectedPeer(FRunner->ProcessHandle());
    Log(mkSuccess, Tr(QStringLiteral("Script process started.|Betik süreci başlatıldı.")));
    // True only with an open channel: a debug run that lost its channel above reports IsDebugging
    // as false.
    FDebugging = ADebug && !pipe.isEmpty();
    return true;
  } catch (const Exception& e) {
    FLastError = e.Message();
    Log(mkError, Tr(QStringLiteral("Could not start the script process.|Betik süreci başlatılamadı.")));
    if (!FLastError.trimmed().isEmpty())
      Log(mkError, FLastError);
    FDebugIpc->Stop();
    dropSnapshot();
    return false;
  }
}

bool TIDEScripterService::StopRunner()
{
  // Read before the stop, since afterwards it would be false and the caller could not tell whether
  // to log the stop line.
  const bool wasRunning = IsRunning();
  FDebugPaused = false;
  FDebugging = false;
  if (FRunner)
    FRunner->Stop();
  if (FDebugIpc)
    FDebugIpc->Stop();
  return wasRunning;
}

// The stop line depends on the runner alone; closing a compile session with no runner is silent.
void TIDEScripterService::CloseCompileSession(bool AWasRunning)
{
  if (FManager)
    FManager->CloseSession();
  if (AWasRunning)
    Log(mkInfo, Tr(QStringLiteral("Script process stopped.|Betik süreci durduruldu.")));
}

// The argument is evaluated first, so the runner and channel are stopped before the compile
// session closes.
void TIDEScripterService::Halt() { CloseCompileSession(StopRunner()); }

// IsPaused and IsDebugging also ask this, so a flag left set cannot outlive the process.
bool TIDEScripterService::IsRunning() const { return FRunner && FRunner->IsRunning(); }

qint64 TIDEScripterService::RunnerProcessHandle() const { return FRunner ? FRunner->ProcessHandle() : 0; }

// Reached only when the runner ends by itself. The flags and the channel are cleared first, so
// OnRunnerExit sees a service that is no longer debugging.
void TIDEScripterService::HandleRunnerExit()
{
  FDebugPaused = false;
  FDebugging = false;
  FDebugIpc->Stop();
  if (OnRunnerExit)
    OnRunnerExit();
}

void TIDEScripterService::HandleDebugLine(const QString& ALine)
{
  TIDEDebugEventHandlers handlers;
  handlers.Paused = [this](const TQvDebugState& AState) {
    // The state and the flag are stored before the callback, so a handler asking IsPaused or
    // LastDebugState gets the new pause. Running clears only the flag; the last state remains
    // readable.
    FLastDebugState = AState;
    FDebugPaused = true;
    if (OnDebugPaused)
      OnDebugPaused(FLastDebugState);
  };
  handlers.Running = [this] {
    FDebugPaused = false;
    if (OnDebugRunning)
      OnDebugRunning();
  };
  handlers.Evaluated = [this](const QString& AExpr, const QString& AValue, const QString& AError) {
    if (OnDebugEvaluated)
      OnDebugEvaluated(AExpr, AValue, AError);
  };
  DispatchDebugEvent(ALine, handlers);
}

// A command without a connection is dropped, not queued.
void TIDEScripterService::SendWhenConnected(const QString& AJson)
{
  if (FDebugIpc && FDebugIpc->Connected())
    FDebugIpc->Send(AJson);
}

// None of the three clears FDebugPaused; the service counts as paused until the runner's Running
// event arrives.
void TIDEScripterService::DebugContinue() { SendWhenConnected(DebugCmdContinue()); }
void TIDEScripterService::DebugStepInto() { SendWhenConnected(DebugCmdStepInto()); }
void TIDEScripterService::DebugStepOver() { SendWhenConnected(DebugCmdStepOver()); }

void TIDEScripterService::SyncBreakpoints(const TIDEProject* AProject)
{
  // Sends the whole list, not the change. Nothing is lost without a connection, because the next
  // Execute reads the breakpoints from the project again.
  if (FDebugIpc && FDebugIpc->Connected())
    FDebugIpc->Send(DebugCmdSetBreakpoints(RuntimeBreakpoints(AProject)));
}

void TIDEScripterService::SyncWatches(const QStringList& AExprs)
{
  // Kept even without a connection, so watches set before a run are in its snapshot.
  FWatchExprs = AExprs;
  SendWhenConnected(DebugCmdSetWatches(AExprs));
}

// Evaluation needs a paused runner. The answer comes later through OnDebugEvaluated.
void TIDEScripterService::EvaluateWatch(const QString& AExpr)
{
  if (AExpr.trimmed().isEmpty() || !FDebugIpc || !FDebugIpc->Connected() || !IsPaused())
    return;
  FDebugIpc->Send(DebugCmdEvaluate(AExpr));
}

bool TIDEScripterService::EditorLocation(const TIDEProject* AProject, const QString& AUnit, int AStoredLine,
                                         const TIDEDocument** ADocument, int* AEditorLine)
{
  // When the unit is not found both outputs stay untouched. Either may be null if the caller does
  // not need it.
  const int index = FindUnitIndex(AProject, AUnit);
  if (index < 0)
    return false;
  const TIDEDocument* doc = AProject->GetDocument(index);
  if (ADocument)
    *ADocument = doc;
  if (AEditorLine)
    *AEditorLine = StoredLineToEditorLine(doc, AStoredLine);
  return true;
}
