// Run, debug and drafts of the IDE form: the toolbar's compile, run and debug commands through
// the script service, the service's callbacks, where a stop shows in the code editor, the
// breakpoints and watches with their file debug.json, the project's last cloud error and the
// local drafts of unsaved units.

#include "ide/workbench/form/frmide.h"

#include "ide/cloud/apifirm.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "ide/model/commands.h"
#include "ide/model/directives.h"
#include "ide/model/draftstore.h"
#include "ide/model/project.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/unitlookup.h"
#include "ide/workbench/form/debugstate.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/framedebugsession.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/sourcejump/sourcejump.h"
#include "platform/component/weakref.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/timer.h"

// ---------------------------------------------------------------- commands

void TFrmIDE::ToolbarCompileClick(TObject* /*Sender*/)
{
  // The flush comes before any check, because the service is handed FProject and not the editor:
  // text still in the editor has to reach the document first.
  FlushActiveDocument();
  // RunState() is nonzero while running and while paused, so a click during a session returns here
  // and the session's output is not cleared.
  if (!FScripter || !FProject || !FScripter->Enabled() || RunState() != 0)
    return;
  if (FOutput)
    FOutput->Clear();
  FScripter->Compile(FProject);
}

void TFrmIDE::ToolbarRunClick(TObject* /*Sender*/)
{
  // While a session is paused, Run resumes it instead of starting another; the debug command below
  // does the same.
  if (FScripter && FScripter->IsPaused())
    ToolbarContinueClick(this);
  else
    RunProject(false);
}

void TFrmIDE::ToolbarDebugClick(TObject* /*Sender*/)
{
  SetPanelVisible(dpDebug, true);
  if (FScripter && FScripter->IsPaused())
    ToolbarContinueClick(this);
  else
    RunProject(true);
}

void TFrmIDE::RunProject(bool ADebug)
{
  FlushActiveDocument();
  if (FScripter && FProject && FScripter->Enabled()) {
    if (FOutput)
      FOutput->Clear();
    // ShowScriptException stays silent for a text it has already shown; forgetting it here lets
    // the same exception raise the alert again in a new run.
    FLastShownDebugException.clear();
    // Watches are handed over before Execute so the session starts with them; later edits reach
    // the service through DebugWatchesChanged. A plain run sends none.
    if (ADebug && FDebug)
      FScripter->SyncWatches(FDebug->WatchExpressions());
    FScripter->Execute(FProject, ADebug);
  }
  // Outside the block above, so the command's run step is reached even when the script service is
  // missing or disabled.
  if (FCommands)
    FCommands->Run();
  UpdateRunState();
}

void TFrmIDE::ToolbarContinueClick(TObject* /*Sender*/)
{
  if (FScripter)
    FScripter->DebugContinue();
  UpdateRunState();
}

void TFrmIDE::ToolbarStepOverClick(TObject* /*Sender*/)
{
  // Unlike Continue, the step commands don't refresh the form themselves: the service's callbacks
  // ScripterDebugRunning and ScripterDebugPaused do that.
  if (FScripter)
    FScripter->DebugStepOver();
}

void TFrmIDE::ToolbarStepIntoClick(TObject* /*Sender*/)
{
  if (FScripter)
    FScripter->DebugStepInto();
}

void TFrmIDE::ToolbarStopClick(TObject* /*Sender*/)
{
  if (FScripter)
    FScripter->Halt();
  UpdateRunState();
}

void TFrmIDE::HaltFromKey() { ToolbarStopClick(this); }

int TFrmIDE::RunState() const
{
  if (!FScripter)
    return 0;
  // Returns 0 for idle, 1 for running and 2 for paused. Paused is tested first, so a stopped
  // session gives 2 even if the service also counts it as running.
  if (FScripter->IsPaused())
    return 2;
  return FScripter->IsRunning() ? 1 : 0;
}

void TFrmIDE::UpdateRunState()
{
  const int state = RunState();
  const bool hasProject = AppContext().HasProject();
  QString base;
  // With no project and no session base stays empty; the last branch below then uses texts of its
  // own.
  if (hasProject)
    base = AppContext().SelectedProject().Name;
  else if (state != 0)
    base = Tr(QStringLiteral("Quorvel IDE|Quorvel IDE"));
  QString caption, title;
  // For a project named Demo the English caption becomes "Demo (Paused)" in state 2, "Demo
  // (Running)" in state 1 and plain "Demo" when idle.
  if (state == 2) {
    caption = title = base + Tr(QString::fromUtf8(" (Paused)|(Duraklatıldı)"));
  } else if (state == 1) {
    caption = title = base + Tr(QString::fromUtf8(" (Running)| (Çalışıyor)"));
  } else if (hasProject) {
    caption = title = base;
  } else {
    title = Tr(QStringLiteral("Editor|Editor"));
    caption = Tr(QStringLiteral("Quorvel IDE|Quorvel IDE"));
  }
  SetCaption(caption);
  if (LblTitle)
    LblTitle->SetText(title);

  // A paused session counts as running too: state 2 sets both flags, state 1 only the first.
  const bool running = state != 0;
  const bool paused = state == 2;
  if (FToolbar)
    FToolbar->ApplySession(running, paused, FScripter && FScripter->IsDebugging());
  // Installed once per form, on the first update that finds a debug panel. The lambda reads
  // FProject when it is called, so it follows a change of project without being set again.
  if (FDebug && !FDebugLinesMapped) {
    FDebugLinesMapped = true;
    FDebug->SetEditorLineMapper([this](const QString& AUnitName, int ALine) {
      const int index = FindUnitIndex(AUnitName);
      // A line of an unknown unit, or one that is not positive, comes back unchanged. An index of
      // 0 or more also means FProject exists, so the dereference is covered.
      return index >= 0 && ALine > 0 ? StoredLineToEditorLine(FProject->GetDocument(index), ALine) : ALine;
    });
  }
  if (FDebug)
    FDebug->ApplySession(running, paused, FScripter ? FScripter->LastDebugState() : TQvDebugState());
  if (FDebugSession)
    FDebugSession->ApplySession(running, paused);
  // Hover follows the paused state because EditorHoverEvaluate can only evaluate an expression
  // while the session is stopped.
  if (FEditor)
    FEditor->SetHoverEnabled(paused);
  ShowDebugState();
}

int TFrmIDE::FindUnitIndex(const QString& AName) const { return ::FindUnitIndex(FProject, AName); }

// ---------------------------------------------------------------- script-service callbacks

void TFrmIDE::ScripterLog(TIDEMessageKind AKind, const QString& AText)
{
  if (!FOutput)
    return;
  FOutput->Append(AKind, AText);
  // Errors bring the messages tab to the front; other kinds are appended without changing what the
  // user is looking at.
  if (AKind == mkError) {
    SetPanelVisible(dpMessages, true);
    FOutput->ShowMessagesTab();
  }
}

void TFrmIDE::ScripterRunnerExit()
{
  FLastShownDebugException.clear();
  UpdateRunState();
}

void TFrmIDE::ScripterDebugRunning() { UpdateRunState(); }

void TFrmIDE::ScripterDebugEvaluated(const QString& AExpr, const QString& AValue, const QString& AError)
{
  // Second half of a hover: EditorHoverEvaluate asks the service, and the answer arrives here with
  // its expression, value or error.
  if (FEditor)
    FEditor->AcceptHoverResult(AExpr, AValue, AError);
}

void TFrmIDE::ScripterDebugPaused(const TQvDebugState& AState)
{
  const int index = FindUnitIndex(AState.UnitName);
  int line = AState.Line;
  // The service reports lines of the stored unit text, while the editor may number them
  // differently, so the line is converted before it is compared with ExecLine or shown in the
  // alert.
  if (index >= 0 && line > 0)
    line = StoredLineToEditorLine(FProject->GetDocument(index), line);
  if (line > 0) {
    const TIDEDocument* active = FProject ? FProject->ActiveDocument() : nullptr;
    // When the active unit already marks this line the jump is skipped, leaving the editor where
    // it is. SameText ignores case in the unit name.
    const bool shown = active && SameText(active->Name, Trim(AState.UnitName)) && FEditor && FEditor->ExecLine() == line;
    // The jump gets the stored line AState.Line with the kernel flag set, since JumpToSource
    // converts it itself; passing line would convert it twice.
    if (!shown)
      JumpToSource(nullptr, AState.UnitName, AState.Line, true);
  }
  if (!Trim(AState.ExceptionText).isEmpty())
    ShowScriptException(AState.ExceptionText, AState.UnitName, line);
  // Runs after the jump because it ends in ShowDebugState, which clears the execution mark unless
  // the stopped unit is the active one.
  UpdateRunState();
  // An open alert keeps the focus as it is; otherwise the code memo gives it up once the stop is
  // shown.
  if (FEditor && !(FAlertModal && FAlertModal->Visible()))
    FEditor->ReleaseMemoFocus();
}

void TFrmIDE::ShowScriptException(const QString& AText, const QString& AUnit, int ALine)
{
  if (Trim(AText).isEmpty())
    return;
  SetPanelVisible(dpMessages, true);
  if (FOutput)
    FOutput->ShowMessagesTab();
  SetPanelVisible(dpDebug, true);
  const QString text = Trim(AText);
  // The panels above come forward on every stop, but the alert appears once per text: a loop
  // raising the same exception again and again asks only the first time. RunProject and
  // ScripterRunnerExit reset the memory.
  if (SameText(text, FLastShownDebugException))
    return;
  FLastShownDebugException = text;
  QString message = AText;
  const QString unit = Trim(AUnit);
  if (!unit.isEmpty())
    message += QStringLiteral("\r\n\r\n") + (ALine <= 0 ? unit : QStringLiteral("%1 : %2").arg(unit).arg(ALine));
  EnsureAlertModal()->ShowOk(Tr(QString::fromUtf8("Script exception|Betik hatası")), message);
  FAlertModal->BringToFront();
}

// ---------------------------------------------------------------- where a stop shows

void TFrmIDE::JumpToSource(TObject* /*Sender*/, const QString& AUnitName, int ALine, bool AKernelLine)
{
  const int index = FindUnitIndex(AUnitName);
  if (index >= 0) {
    // Set before ActivateUnit, so the unit is already marked for code view when it becomes active.
    FProject->GetDocument(index)->LastMode = vmCode;
    ActivateUnit(this, index);
  }
  ChangeViewMode(this, vmCode);
  if (!FEditor)
    return;
  // A line of a unit the project lacks names no line of the text the editor shows.
  if (ALine <= 0 || index < 0) {
    FEditor->SetExecLine(0);
    return;
  }
  // With AKernelLine the line is in stored numbering and needs converting; without it the caller
  // has already given an editor line.
  const int line = AKernelLine ? StoredLineToEditorLine(FProject->GetDocument(index), ALine) : ALine;
  FEditor->GoToLine(line, false);
  FEditor->SetExecLine(line);
}

void TFrmIDE::ShowDebugState()
{
  if (!FEditor)
    return;
  if (!FScripter || !FScripter->IsPaused() || !FProject) {
    FEditor->SetExecLine(0);
    return;
  }
  const TQvDebugState state = FScripter->LastDebugState();
  const int index = FindUnitIndex(state.UnitName);
  // The mark belongs to one unit's text, so it is cleared while another unit is active; otherwise
  // the same line number would be marked in unrelated code.
  if (state.Line <= 0 || index < 0 || index != FProject->ActiveIndex()) {
    FEditor->SetExecLine(0);
    return;
  }
  FEditor->SetExecLine(StoredLineToEditorLine(FProject->GetDocument(index), state.Line));
}

void TFrmIDE::OutputActivateLine(TObject* /*Sender*/, const QString& ALine)
{
  TIDEJumpTarget target;
  // An output line that resolves to no source position changes neither the active unit nor the
  // view.
  if (!FProject || !ResolveOutputLine(FProject, ALine, target))
    return;
  if (target.DocumentIndex != FProject->ActiveIndex())
    ActivateUnit(this, target.DocumentIndex);
  ChangeViewMode(this, vmCode);
  // EditorLine is passed on as it is, without the stored-to-editor conversion used for debugger
  // stops.
  if (FEditor)
    FEditor->GoToLine(target.EditorLine, true);
}

// ---------------------------------------------------------------- breakpoints and watches

void TFrmIDE::RefreshBreakpointSource()
{
  const TIDEDocument* active = FProject ? FProject->ActiveDocument() : nullptr;
  // The editor is given a pointer to the project's own list plus the unit name to filter by, or
  // null and an empty name when no unit is active. It has to be refreshed when the active unit or
  // the project changes.
  if (FEditor)
    FEditor->SetBreakpointSource(active ? &FProject->Breakpoints() : nullptr, active ? active->Name : QString());
  if (FDfmEditor)
    FDfmEditor->SetBreakpointSource(nullptr, QString());
}

void TFrmIDE::BreakpointsChanged(TObject* /*Sender*/)
{
  if (FEditor)
    FEditor->InvalidateGutter();
  if (FDebug)
    FDebug->RebuildBreakpoints();
  // While LoadDebugState fills the list the views may redraw, but nothing is saved or sent to the
  // service.
  if (FLoadingDebug)
    return;
  SaveDebugState();
  // Sent only during a session; when idle, the next Execute receives the project together with its
  // breakpoints.
  if (FScripter && FProject && RunState() != 0)
    FScripter->SyncBreakpoints(FProject);
}

void TFrmIDE::DebugWatchesChanged(TObject* /*Sender*/)
{
  SaveDebugState();
  if (FScripter && FDebug && RunState() != 0)
    FScripter->SyncWatches(FDebug->WatchExpressions());
}

void TFrmIDE::EditorAddWatch(TObject* Sender)
{
  if (!FProject)
    return;  // unbound: no project to watch in
  SetPanelVisible(dpDebug, true);
  // Tested after the panel is shown, not before.
  if (!FDebug)
    return;
  // A sender that is not a code editor gives an empty expression.
  auto* editor = dynamic_cast<TFrameEditor*>(Sender);
  FDebug->AddWatchExpression(editor ? editor->WatchExpression() : QString());
}

void TFrmIDE::EditorHoverEvaluate(TObject* Sender, const QString& AExpr)
{
  if (FScripter && FScripter->IsPaused()) {
    FScripter->EvaluateWatch(AExpr);
    return;
  }
  // A request that comes when nothing is paused turns hover off in that editor; UpdateRunState
  // turns it on again at the next pause.
  if (auto* editor = dynamic_cast<TFrameEditor*>(Sender))
    editor->SetHoverEnabled(false);
}

void TFrmIDE::DebugQueryProcess(TObject* /*Sender*/, bool& ARunning, qint64& AProcess)
{
  ARunning = FScripter && FScripter->IsRunning();
  // ARunning being true implies FScripter is set, so the handle can be read without another null
  // test; in all other cases the caller gets 0.
  AProcess = ARunning ? FScripter->RunnerProcessHandle() : 0;
}

// ---------------------------------------------------------------- debug.json

QString TFrmIDE::DebugStatePath() const
{
  if (!FScripter)
    return QString();
  return DebugStateFilePath(FScripter->FirmGuid(), FScripter->ProjectGuid());
}

void TFrmIDE::SaveDebugState()
{
  // Writing during a load could store the new breakpoints beside the old watches, since the two
  // are replaced one after the other.
  if (FLoadingDebug || !FProject)
    return;
  try {
    const QString path = DebugStatePath();
    if (path.isEmpty())
      return;
    QList<TIDEBreakpoint> bps;
    const TIDEBreakpointList& list = FProject->Breakpoints();
    for (int i = 0; i < list.Count(); ++i)
      bps << list.GetItem(i);
    WriteDebugStateFile(path, bps, FDebug ? FDebug->WatchExpressions() : QStringList());
  } catch (const Exception& e) {
    LogWarn(QStringLiteral("Debug state: ") + e.Message());
  }
}

void TFrmIDE::LoadDebugState()
{
  if (!FProject)
    return;
  TIDEDebugStateData data;
  try {
    // A false result and an exception end alike, leaving the current breakpoints and watches
    // untouched.
    if (!ReadDebugStateFile(DebugStatePath(), data))
      return;
  } catch (const Exception&) {
    return;  // no workspace folder: nothing to read
  }
  // Replacing the lists can lead back into the change handlers, which would save the state being
  // read. The flag has to be cleared on the exception path too, or SaveDebugState would do nothing
  // from then on.
  FLoadingDebug = true;
  try {
    FProject->Breakpoints().ReplaceAll(data.Breakpoints);
    if (FDebug)
      FDebug->SetWatchExpressions(data.Watches);
  } catch (...) {
    FLoadingDebug = false;
    throw;
  }
  FLoadingDebug = false;
  if (FEditor)
    FEditor->InvalidateGutter();
  if (FDebug)
    FDebug->RebuildBreakpoints();
}

// ---------------------------------------------------------------- the project's last error

namespace {

// The last-error tab's text for the entries of a reply; empty when no entry has an error or a date.
QString LastErrorText(const QList<TQuorvelProjectLastError>& AItems)
{
  QStringList lines;
  bool any = false;
  for (int i = 0; i < AItems.size(); ++i) {
    const QString error = Trim(AItems[i].ProjectError);
    const QString date = Trim(AItems[i].ProjectDateTime);
    // Trimming is only for the emptiness tests; the lines added below keep the text as received.
    // An entry with a date but no error gets a placeholder instead of a blank line.
    if (error.isEmpty() && date.isEmpty())
      continue;
    any = true;
    if (!date.isEmpty())
      lines << AItems[i].ProjectDateTime;
    lines << (error.isEmpty() ? Tr(QString::fromUtf8("(empty error text)|(boş hata metni)")) : AItems[i].ProjectError);
    if (i < AItems.size() - 1)
      lines << QStringLiteral("---");
  }
  return any ? lines.join(QStringLiteral("\r\n")) : QString();
}

}  // namespace

void TFrmIDE::ShowProjectLastError()
{
  if (!FOutput)
    return;
  int ticket = 0;
  // The ticket is taken before the project check, so a reply still under way for an earlier
  // project becomes outdated and cannot overwrite the "No project selected" text.
  NextTicket(FLastErrorGen, ticket);
  const TAppContext& ctx = AppContext();
  if (!ctx.HasFirm() || !ctx.HasProject()) {
    FOutput->SetLastErrorText(Tr(QString::fromUtf8("No project selected.|Proje seçilmedi.")));
    return;
  }
  FOutput->SetLastErrorText(Tr(QString::fromUtf8("Loading…|Yükleniyor…")));
  const TWeakRef<TFrmIDE> self(this);
  // A reply counts while the form lives, is bound and no later request (or binding) was made.
  auto current = [self, ticket]() -> TFrmIDE* {
    TFrmIDE* form = self.Get();
    return form && form->IsBoundAlive() && form->FOutput && IsCurrentTicket(ticket, form->FLastErrorGen) ? form
                                                                                                      : nullptr;
  };
  QuorvelApiClient().Project().GetProjectLastError(
      Trim(ctx.SelectedFirm().GUID), Trim(ctx.SelectedProject().GUID),
      [current](TObject*, const QList<TQuorvelProjectLastError>& AItems) {
        TFrmIDE* form = current();
        if (!form)
          return;
        const QString text = LastErrorText(AItems);
        if (text.isEmpty()) {
          form->FOutput->SetLastErrorText(
              Tr(QString::fromUtf8("No last error recorded for this project.|Bu proje için kayıtlı son hata yok.")));
          return;
        }
        form->FOutput->SetLastErrorText(text);
        // Only a real error brings the tab forward; an empty reply or a failed request just
        // changes its text.
        form->FOutput->ShowLastErrorTab();
      },
      [current](TObject*, const TQuorvelApiError& AError) {
        if (TFrmIDE* form = current())
          form->FOutput->SetLastErrorText(AError.UserMessage());
      });
}

// ---------------------------------------------------------------- drafts

void TFrmIDE::StartDrafts()
{
  // Comes before the checks, so the previous project's timer and store are gone even when the new
  // state allows no drafts.
  StopDrafts();
  const TAppContext& ctx = AppContext();
  if (!FProject || !ctx.HasFirm() || !ctx.HasProject())
    return;
  const QString firm = Trim(ctx.SelectedFirm().GUID);
  const QString project = Trim(ctx.SelectedProject().GUID);
  if (firm.isEmpty() || project.isEmpty())
    return;
  // The store must exist before the next two calls: RestartDraftTimer starts the timer only with a
  // store, and OfferDraftRestore returns without one.
  FDraftStore = std::make_unique<TIDEDraftStore>(ProjectDraftsPath(firm, project));
  RestartDraftTimer();
  OfferDraftRestore();
}

void TFrmIDE::StopDrafts()
{
  if (FDraftTimer)
    FDraftTimer->SetEnabled(false);
  // Only a pending restore question is withdrawn, as its drafts go away with the store; any other
  // pending confirmation is kept.
  if (FPendingConfirm == pcRestoreDrafts)
    FPendingConfirm = pcNone;
  FDraftStore.reset();
}

void TFrmIDE::RestartDraftTimer()
{
  if (!FDraftTimer)
    return;
  FDraftTimer->SetEnabled(false);
  const int seconds = SettingsAutosaveSeconds();
  // The timer is already off here, so a setting of 0 leaves autosave disabled. Seconds become
  // milliseconds: 30 gives an interval of 30000.
  if (seconds > 0 && FDraftStore) {
    FDraftTimer->SetInterval(quint32(seconds) * 1000u);
    FDraftTimer->SetEnabled(true);
  }
}

void TFrmIDE::WriteDrafts()
{
  // No drafts are written while a question is open. This matters for the restore question above
  // all, since the timer is already running and a tick could write to the store before the user
  // has answered. A paused session is skipped as well.
  if (!FDraftStore || !FProject || !FIsBound || FPendingConfirm != pcNone || RunState() == 2)
    return;
  try {
    // Designer edits are moved into the document first, otherwise WriteDirty would not see them.
    FlushDesignerToDocument();
    FDraftStore->WriteDirty(FProject);
  } catch (const Exception& e) {
    LogWarn(QStringLiteral("Draft autosave: ") + e.Message());
  }
}

void TFrmIDE::DraftTimerTimer(TObject* /*Sender*/)
{
  if (!FPendingSaveBusy)
    WriteDrafts();
}

void TFrmIDE::FrmIDEDeactivate(TObject* /*Sender*/)
{
  // An autosave setting of 0 turns off this write too, not just the timer.
  if (SettingsAutosaveSeconds() > 0)
    WriteDrafts();
}

void TFrmIDE::OfferDraftRestore()
{
  if (!FDraftStore || !FProject)
    return;
  if (!FDraftStore->LoadDrafts()) {
    // LoadDrafts also returns false when there is simply nothing to load; only a non-empty
    // LastError is worth a warning.
    if (!FDraftStore->LastError().isEmpty())
      LogWarn(QStringLiteral("Drafts ignored: ") + FDraftStore->LastError());
    return;
  }
  const int pending = FDraftStore->PendingCount(FProject);
  // Drafts were loaded but none is pending against the project as it is now, so they are dropped
  // without asking.
  if (pending == 0) {
    FDraftStore->Clear();
    return;
  }
  QString message = Tr(QString::fromUtf8(
                           "Found unsaved changes in %d unit(s) from %s. Restore them? Restored units stay unsaved "
                           "until you save. Cancel discards them.|%d birimde %s tarihli kaydedilmemiş değişiklik "
                           "bulundu. Geri yüklensin mi? Geri yüklenen birimler siz kaydedene kadar kaydedilmemiş "
                           "kalır. İptal bunları siler."))
                        .replace(QStringLiteral("%d"), QString::number(pending))
                        .replace(QStringLiteral("%s"), DateTimeToStr(FDraftStore->SavedAt()));
  // These units are among those offered, and the extra paragraph appears only if there are some:
  // with 3 pending and 1 changed, the message names both numbers.
  const int changed = FDraftStore->ServerChangedCount(FProject);
  if (changed > 0)
    message += QStringLiteral("\r\n\r\n") +
               Tr(QString::fromUtf8("%d of them changed on the server since then; restoring overwrites that version "
                                    "when you save.|Bunlardan %d tanesi o zamandan beri sunucuda değişti; geri "
                                    "yükleyip kaydederseniz o sürümün üzerine yazılır."))
                   .replace(QStringLiteral("%d"), QString::number(changed));
  TFrameConfirmModal* confirm = EnsureConfirmModal();
  // Records which question the shared confirm modal is asking, and holds WriteDrafts back until it
  // is settled. The close index is reset because no unit is being closed.
  FPendingConfirm = pcRestoreDrafts;
  FPendingCloseIndex = -1;
  confirm->ShowAsk(Tr(QString::fromUtf8("Restore unsaved changes|Kaydedilmemiş değişiklikleri geri yükle")), message,
                   Tr(QString::fromUtf8("Restore|Geri yükle")));
}

void TFrmIDE::RestoreDrafts()
{
  if (!FDraftStore || !FProject)
    return;
  const int count = FDraftStore->ApplyTo(FProject).Restored;
  if (count == 0)
    return;
  // A restored unit may be closed, and its unsaved text would then be out of sight, so each dirty
  // unit that is not open gets opened before the views are refreshed.
  for (int i = 0; i < FProject->Count(); ++i) {
    TIDEDocument* d = FProject->GetDocument(i);
    if (d->IsDirty() && !d->IsOpen)
      FProject->OpenDocument(i);
  }
  RefreshUnitViews();
  AppToastService().Success(
      Tr(QString::fromUtf8("Restored %d unsaved unit(s).|%d kaydedilmemiş birim geri yüklendi."))
          .replace(QStringLiteral("%d"), QString::number(count)));
}
