// The IDE form's unit commands and their cloud writes: new unit (a form unit with its "How to
// open this form" snippet), rename, delete, save and save all with the shell's persist calls,
// closing tabs and leaving with unsaved changes, and publishing every unit. One cloud write runs
// at a time, whatever its kind; every reply first checks that the form is still bound.
#include "ide/workbench/form/frmide.h"

#include "ide/cloud/apiparam.h"
#include "ide/designer/designer.h"
#include "ide/designer/documentcontroller.h"
#include "ide/designer/views/designsession.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/draftstore.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "ide/workspace/versioncontrol.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/model/commands.h"
#include "ide/model/directives.h"
#include "ide/model/events.h"
#include "ide/model/formaccess.h"
#include "ide/model/project.h"
#include "ide/workbench/form/units_rows.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/idedialogs.h"
#include "platform/component/weakref.h"
#include "platform/rtl/strutils.h"

namespace {

// The texts below hold the English wording before the bar and the Turkish one after it. Both
// halves carry their own %s, so a changed placeholder has to be changed on both sides. The NoName
// variants are handed to NamedUnitText together with the named ones, for the case that the unit's
// name is not known.
const QString kTxtNewUnitBusy = QStringLiteral("A new unit is already being created.|Yeni birim zaten olusturuluyor.");
const QString kTxtUnitExists = QStringLiteral("Unit already exists.|Birim zaten var.");
const QString kTxtInvalidName = QStringLiteral("Invalid unit name.|Geçersiz birim adı.");
const QString kTxtCreated = QStringLiteral("Unit \"%s\" created.|\"%s\" birimi oluşturuldu.");
const QString kTxtCreatedNoName = QStringLiteral("Unit created.|Birim oluşturuldu.");
const QString kTxtSaved = QStringLiteral("Unit \"%s\" saved.|\"%s\" birimi kaydedildi.");
const QString kTxtSavedNoName = QStringLiteral("Unit saved.|Birim kaydedildi.");
const QString kTxtDeleted = QStringLiteral("Unit \"%s\" deleted.|\"%s\" birimi silindi.");
const QString kTxtDeletedNoName = QStringLiteral("Unit deleted.|Birim silindi.");
const QString kTxtRenamed = QStringLiteral("Unit \"%s\" renamed.|\"%s\" birimi yeniden adlandırıldı.");
const QString kTxtRenamedNoName = QStringLiteral("Unit renamed.|Birim yeniden adlandırıldı.");
const QString kTxtWait = QStringLiteral("Wait for the current save to finish.|Mevcut kaydın bitmesini bekleyin.");
const QString kTxtNoUnsaved = QStringLiteral("No unsaved changes.|Kaydedilmemiş değişiklik yok.");
const QString kTxtAllSaved = QStringLiteral("All units saved.|Tüm birimler kaydedildi.");
const QString kTxtSavingBeforeLeave = QStringLiteral("Saving before leave…|Ayrılmadan önce kaydediliyor…");
const QString kTxtSaveFailedLeaving =
    QStringLiteral("Save failed — still in the IDE with unsaved changes.|Kayıt başarısız — kaydedilmemiş "
                   "değişikliklerle IDE'de kaldınız.");
const QString kTxtPublishing = QStringLiteral("Publishing units to Quorvel…|Birimler Quorvel'ye yayınılıyor…");
const QString kTxtPublished = QStringLiteral("Published units to Quorvel.|Birimler Quorvel'ye yayınlandı.");
const QString kTxtSelectFirm = QStringLiteral("Select a firm and project first.|Önce firma ve proje seçin.");
const QString kTxtDeleteTitle = QStringLiteral("Delete unit|Birimi sil");
const QString kTxtDeleteButton = QStringLiteral("Delete|Sil");
const QString kTxtDeleteAsk =
    QStringLiteral("Delete unit \"%s\" from the project?|\"%s\" birimini projeden silmek istiyor musunuz?");
const QString kTxtDeleteAskDirty =
    QStringLiteral("\"%s\" has unsaved changes. Delete this unit from the project?|\"%s\" kaydedilmemiş "
                   "değişiklikler içeriyor. Bu birimi projeden silmek istiyor musunuz?");
const QString kTxtUnsavedTitle = QStringLiteral("Unsaved changes|Kaydedilmemiş değişiklikler");
const QString kTxtLeaveAsk =
    QStringLiteral("Unsaved changes in: %s. Save before leaving, or leave without saving?|Kaydedilmemiş "
                   "değişiklikler: %s. Ayrılmadan önce kaydedin veya kaydetmeden ayrılın.");
const QString kTxtLeaveAskGeneral =
    QStringLiteral("You have unsaved changes. Save before leaving, or leave without saving?|Kaydedilmemiş "
                   "değişiklikleriniz var. Ayrılmadan önce kaydedin veya kaydetmeden ayrılın.");
const QString kTxtCloseTabAsk =
    QStringLiteral("\"%s\" has unsaved changes. Close this tab without saving?|\"%s\" kaydedilmemiş değişiklikler "
                   "içeriyor. Sekmeyi kaydetmeden kapatmak istiyor musunuz?");
const QString kTxtCloseButton = QStringLiteral("Close|Kapat");
const QString kTxtSnippetTitle = QStringLiteral("How to open this form|Bu formu nasıl açarsınız");

QString FirmGuid() { return Trim(AppContext().SelectedFirm().GUID); }
QString ProjectGuid() { return Trim(AppContext().SelectedProject().GUID); }
// A selected firm or project whose GUID is blank counts as not selected, because the GUIDs are
// trimmed before the test. Callers read false as "no cloud": NewUnit and UpdateRenamedUnit then
// stay local, while publishing stops with a warning.
bool HasFirmAndProject()
{
  return AppContext().HasFirm() && AppContext().HasProject() && !FirmGuid().isEmpty() && !ProjectGuid().isEmpty();
}

TQuorvelApiParam& Params() { return QuorvelApiClient().Param(); }

}  // namespace

// ---------------------------------------------------------------- pending state

void TFrmIDE::ResetPendingState()
{
  // Puts the write state machines back to idle without calling the cloud. Flags and remembered
  // texts are cleared here, while requests already sent go on running; raising the tickets further
  // down is what cuts their replies off.
  FPendingNewUnitName.clear();
  FPendingNewUnitKind = ukCode;
  FPendingNewUnitGuidCod.clear();
  FPendingNewUnitBusy = false;
  FPendingSaveBusy = false;
  FSaveAllActive = false;
  FExitAfterSaveAll = false;
  FPendingDeleteBusy = false;
  FPendingDeleteNeedsDfm = false;
  FPendingRenameBusy = false;
  FPendingRenameNeedsDfm = false;
  FPendingRenameIndex = -1;
  FPendingRenameOldName.clear();
  FPendingRenameOldCod.clear();
  FPendingRenameOldDes.clear();
  FPublishBusy = false;
  FPublishIndex = 0;
  FPublishNeedsDfm = false;
  FPublishSentCod.clear();
  FPublishSentDes.clear();
  FSaveSentIndex = -1;
  // Replies of writes started before stay without effect on the form.
  ++FNewUnitTicket;
  // Each kind of write has its own counter. A reply carries the number its request was started
  // with, say 4; after this step the counter is 5, the comparison fails and the reply returns
  // early.
  ++FRenameTicket;
  ++FDeleteTicket;
  ++FPublishTicket;
}

void TFrmIDE::RebuildUnitTabs()
{
  if (FTabs)
    FTabs->Rebuild(FProject);
}

// ---------------------------------------------------------------- flushing and questions

bool TFrmIDE::CloudWriteBusy() const
{
  // Five flags, one per kind of write. The commands test this both on entry and again after a
  // modal dialog, since a write can start while the dialog is open.
  return FPendingNewUnitBusy || FPendingRenameBusy || FPendingDeleteBusy || FPendingSaveBusy || FPublishBusy;
}

// The designer keeps its own dirty flag beside the document's. This carries it over, so that a
// change made only in the designer shows in IsDirty(). It marks the document but does not write
// the designer's form text into it; PrepareActiveForSave does that.
void TFrmIDE::FlushDesignerToDocument()
{
  if (!FProject)
    return;
  FlushActiveDocument();
  TIDEDocument* doc = FProject->ActiveDocument();
  if (doc && doc->Kind == ukForm && FDesigner && FDesigner->Dirty())
    doc->MarkDirty();
}

// Not a pure query: it flushes the active editor and may mark the active document dirty before it
// looks.
bool TFrmIDE::HasUnsavedChanges()
{
  if (!FProject)
    return false;
  FlushDesignerToDocument();
  for (int i = 0; i < FProject->Count(); ++i) {
    const TIDEDocument* doc = FProject->GetDocument(i);
    // Only open units count here. NextDirtyIndex has no such condition, so a save-all run also
    // picks up a dirty unit whose tab is closed.
    if (doc->IsOpen && doc->IsDirty())
      return true;
  }
  return false;
}

QString TFrmIDE::DirtyUnitNames() const { return DirtyUnitNamesOf(FProject); }

// Finds the first dirty unit behind AAfter, or -1 if none is left. Passing -1 starts at unit 0,
// and the qMax keeps smaller values from producing a negative index. With units 1 and 3 dirty, -1
// gives 1, 1 gives 3 and 3 gives -1.
int TFrmIDE::NextDirtyIndex(int AAfter) const
{
  if (!FProject)
    return -1;
  for (int i = qMax(AAfter + 1, 0); i < FProject->Count(); ++i)
    if (FProject->GetDocument(i)->IsDirty())
      return i;
  return -1;
}

// Reason 1 is leaving the IDE, reason 2 is closing the tab at AIndex. True means a question is now
// on screen and the caller must stop: the action is carried out later by the modal's handlers,
// which read FPendingConfirm. False means no question is showing and the caller goes on itself.
bool TFrmIDE::ConfirmUnsavedChanges(int AReason, int AIndex)
{
  // An earlier question is forgotten first, so that an answer cannot be applied to the wrong
  // action or to an old tab index.
  FPendingConfirm = pcNone;
  FPendingCloseIndex = -1;
  if (!FProject)
    return false;
  FlushDesignerToDocument();
  if (AReason == 1) {
    if (!HasUnsavedChanges())
      return false;
    const QString names = DirtyUnitNames();
    const QString message = names.isEmpty() ? Tr(kTxtLeaveAskGeneral) : Tr(kTxtLeaveAsk).replace(QStringLiteral("%s"), names);
    if (!EnsureConfirmModal())
      return false;
    FConfirmModal->ShowDirtyExit(Tr(kTxtUnsavedTitle), message);
    FConfirmModal->BringToFront();
    FPendingConfirm = pcBack;
    return true;
  }
  if (AReason == 2 && AIndex >= 0 && AIndex < FProject->Count() && FProject->GetDocument(AIndex)->IsDirty()) {
    const QString name = FProject->GetDocument(AIndex)->Name;
    if (!EnsureConfirmModal())
      return false;
    FConfirmModal->ShowAsk(Tr(kTxtUnsavedTitle), Tr(kTxtCloseTabAsk).replace(QStringLiteral("%s"), name),
                           Tr(kTxtCloseButton));
    FConfirmModal->BringToFront();
    FPendingConfirm = pcCloseTab;
    FPendingCloseIndex = AIndex;
    return true;
  }
  return false;
}

void TFrmIDE::TabsTabClose(TObject* /*Sender*/, int AIndex)
{
  if (!FProject || AIndex < 0 || AIndex >= FProject->Count())
    return;
  // A tab that cannot close (the main unit, a closed one) asks nothing: confirming would only
  // throw its changes away.
  const TIDEDocument* doc = FProject->GetDocument(AIndex);
  if (!doc->IsOpen || SameText(Trim(doc->ModName), kMainModule))
    return;
  // On true the closing is left to ConfirmConfirmed, which finds the tab through
  // FPendingCloseIndex.
  if (ConfirmUnsavedChanges(2, AIndex))
    return;
  // Only the active unit has text in the editors that its document may not have yet, so only that
  // one needs flushing before it closes.
  if (AIndex == FProject->ActiveIndex())
    FlushActiveDocument();
  if (FProject->CloseDocument(AIndex))
    RefreshUnitViews();
}

void TFrmIDE::ConfirmConfirmed(TObject* /*Sender*/)
{
  // The pending action is copied and cleared before it runs. An action that puts up a new question
  // sets these fields again, and clearing them afterwards would wipe that question.
  const TIDEPendingConfirm pending = FPendingConfirm;
  const int index = FPendingCloseIndex;
  FPendingConfirm = pcNone;
  FPendingCloseIndex = -1;
  switch (pending) {
  case pcBack:
    // Confirming the exit question means leaving without saving, so the drafts of the abandoned
    // changes go too. Saving first is the other button, handled by ConfirmSaveAndExit.
    if (FDraftStore)
      FDraftStore->Clear();
    FOnBack.Invoke(this);
    break;
  case pcCloseTab:
    // The index was noted when the question was shown, so it is checked against the project as it
    // is now.
    if (FProject && index >= 0 && index < FProject->Count()) {
      // The changes are dropped before the close. If the close is then refused, the active unit is
      // loaded again so that the editors show the reverted text and not the discarded one.
      FProject->GetDocument(index)->DiscardUnsavedChanges();
      if (index == FProject->ActiveIndex() && FDesigner)
        FDesigner->ClearDirty();
      if (FProject->CloseDocument(index))
        RefreshUnitViews();
      else if (index == FProject->ActiveIndex())
        LoadActiveDocument();
    }
    break;
  case pcDelete:
    DeleteActiveUnit();
    break;
  case pcRestoreDrafts:
    RestoreDrafts();
    break;
  case pcNone:
    break;
  }
}

void TFrmIDE::ConfirmCancelled(TObject* /*Sender*/)
{
  // Declining to restore the drafts throws them away. Cancelling one of the other questions leaves
  // the draft store alone.
  if (FPendingConfirm == pcRestoreDrafts && FDraftStore)
    FDraftStore->Clear();
  FPendingConfirm = pcNone;
  FPendingCloseIndex = -1;
  FExitAfterSaveAll = false;
}

void TFrmIDE::ConfirmSaveAndExit(TObject* /*Sender*/)
{
  FPendingConfirm = pcNone;
  FPendingCloseIndex = -1;
  if (!FCommands)
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  // Brings the visible edits into the active document before dirty units are looked for. On false
  // nothing has been sent and the user stays in the IDE.
  if (!PrepareActiveForSave())
    return;
  const int first = NextDirtyIndex(-1);
  // With nothing left to save there will be no reply to wait for, so the form is left at once.
  if (first < 0) {
    FOnBack.Invoke(this);
    return;
  }
  // Both flags are set before the first save goes out. HandlePersistSuccess reads them to move on
  // to the next dirty unit and, after the last one, to leave; CancelSaveAll clears them if the run
  // breaks off.
  FExitAfterSaveAll = true;
  FSaveAllActive = true;
  AppToastService().Info(Tr(kTxtSavingBeforeLeave));
  SaveDocumentTracked(first);
}

// ---------------------------------------------------------------- saving

bool TFrmIDE::PrepareActiveForSave()
{
  // True promises that there is an active document and that it holds what the current view shows;
  // ToolbarSaveClick relies on that when it uses the document unchecked. False means that nothing
  // may be sent, which includes a save still being on its way.
  if (!FCommands || !FProject || FPendingSaveBusy)
    return false;
  TIDEDocument* doc = FProject->ActiveDocument();
  if (!doc)
    return false;
  // Code units are complete after this flush. Form units also have a form text, and which view
  // owns it depends on the view mode: the designer in design mode, the form-text editor in
  // design-code mode.
  FlushActiveDocument();
  if (doc->Kind != ukForm)
    return true;
  if (FViewMode == vmDesign) {
    if (FDesigner && FDesigner->Loaded())
      FDesigner->SaveToDocument(doc);
  } else if (FViewMode == vmDesignCode && FDfmEditor) {
    doc->ContentDes().SetText(FDfmEditor->GetContent());
  }
  // If no handler was removed, the document is ready as it stands. Otherwise the code and the
  // bindings have changed under the designer and the editors, and the steps below bring those back
  // in line.
  if (!RemoveEmptyHandlers(&doc->ContentCod(), &doc->ContentEvents()))
    return true;
  // The designer writes only a form text it loaded itself; whatever it did, the event lines
  // then follow the bindings left, so no line names a handler that is gone.
  if (FDesigner && FDesigner->Loaded())
    FDesigner->SaveToDocument(doc);
  // What is extracted into scratch is never read. The lines put back by the merge come from
  // ContentEvents, which already reflects the removed handlers.
  TStringList scratch;
  ExtractEventBindings(&doc->ContentDes(), &scratch);
  MergeEventBindings(&doc->ContentDes(), &doc->ContentEvents());
  // The editor content is replaced by code here, which must not be handled as typing by the user.
  // The former setting is put back instead of a plain false, so a caller that had already
  // suppressed changes keeps them suppressed.
  const bool suppressed = FDocController->SuppressEditorChange();
  FDocController->SetSuppressEditorChange(true);
  if (FViewMode == vmDesignCode && FDfmEditor)
    FDfmEditor->SetContent(doc->ContentDes().Text());
  else if (FEditor)
    FEditor->SetContent(EditorCodeText(doc));
  FDocController->SetSuppressEditorChange(suppressed);
  if (FDesignSession)
    FDesignSession->SyncSelectionToUI();
  return true;
}

void TFrmIDE::ToolbarSaveClick(TObject* /*Sender*/)
{
  if (!FCommands)
    return;
  // Refused before anything changes: a save-all in flight goes on to its end.
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  // A single save: with the flag off, HandlePersistSuccess reports this one unit and does not go
  // looking for further dirty ones.
  FSaveAllActive = false;
  if (!PrepareActiveForSave())
    return;
  TIDEDocument* doc = FProject->ActiveDocument();
  // The texts are noted before the request starts, since the success handler compares against them
  // to find edits made in between.
  NoteSavedTexts(FProject->ActiveIndex());
  FCommands->SaveActive(doc->ContentCod().Text());
}

void TFrmIDE::ToolbarSaveAllClick(TObject* /*Sender*/)
{
  if (!FCommands)
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  // The active view is written into its document first, so that the search for dirty units and the
  // first upload work on current text.
  if (!PrepareActiveForSave())
    return;
  const int first = NextDirtyIndex(-1);
  if (first < 0) {
    AppToastService().Info(Tr(kTxtNoUnsaved));
    return;
  }
  // Only the first unit is sent from here. The rest follow one by one from HandlePersistSuccess,
  // each after the previous reply.
  FSaveAllActive = true;
  SaveDocumentTracked(first);
}

void TFrmIDE::NoteSavedTexts(int AIndex)
{
  // -1 means that no sent text is on record. It is set before the range check, so an invalid index
  // cannot leave the record of an earlier save in force.
  FSaveSentIndex = -1;
  if (!FProject || AIndex < 0 || AIndex >= FProject->Count())
    return;
  const TIDEDocument* doc = FProject->GetDocument(AIndex);
  FSaveSentIndex = AIndex;
  // The code is kept in its upload form, not as the raw document text, because
  // HandlePersistSuccess puts the current code through the same CodeForUpload before comparing.
  FSaveSentCod = CodeForUpload(doc);
  FSaveSentDes = doc->ContentDes().Text();
}

// Saves made in a save-all run go through here, so that no unit is sent without its texts being
// noted.
void TFrmIDE::SaveDocumentTracked(int AIndex)
{
  NoteSavedTexts(AIndex);
  FCommands->SaveDocument(AIndex);
}

// Lets the code that carries out the save report its start and end; this flag is the save's share
// in CloudWriteBusy.
void TFrmIDE::SetPersistBusy(bool ABusy) { FPendingSaveBusy = ABusy; }

// Reply to a finished save. It settles the state of the saved unit, then either reports that one
// unit or, in a save-all run, sends the next dirty one. An index outside the project settles no
// unit and leads to the text without a name.
void TFrmIDE::HandlePersistSuccess(int ADocIndex)
{
  if (!FProject)
    return;
  QString savedName;
  bool changedSince = false;
  if (ADocIndex >= 0 && ADocIndex < FProject->Count()) {
    TIDEDocument* doc = FProject->GetDocument(ADocIndex);
    savedName = doc->Name;
    // Edits made while the rows were on their way are not in the cloud: the unit stays dirty.
    changedSince = FSaveSentIndex == ADocIndex &&
                              (CodeForUpload(doc) != FSaveSentCod || doc->ContentDes().Text() != FSaveSentDes);
    // The record serves one reply only. The sent texts stay in their fields but no longer count
    // once the index is -1.
    FSaveSentIndex = -1;
    if (!changedSince) {
      doc->ClearDirty();
      doc->CaptureLastSaved();
    }
    const bool active = ADocIndex == FProject->ActiveIndex();
    // The designer's flag has to fall together with the document's. Left set, it would make the
    // next FlushDesignerToDocument mark the unit dirty again right after its save.
    if (active && FDesigner && !changedSince)
      FDesigner->ClearDirty();
    // Written after the dirty flags are settled, so that the drafts are based on the state after
    // this save.
    WriteDrafts();
    if (active && doc->Kind == ukForm && FViewMode == vmDesignCode && FDfmEditor) {
      const bool suppressed = FDocController->SuppressEditorChange();
      FDocController->SetSuppressEditorChange(true);
      FDfmEditor->SetContent(doc->ContentDes().Text());
      FDocController->SetSuppressEditorChange(suppressed);
    }
  } else {
    WriteDrafts();
  }
  RebuildUnitTabs();
  if (!FSaveAllActive) {
    AppToastService().Success(NamedUnitText(kTxtSaved, kTxtSavedNoName, savedName));
    return;
  }
  // Only forward, so the run ends: a unit saved in it is clean, unless it was edited while on
  // its way; then it goes once more, with its latest text.
  const int next = NextDirtyIndex(changedSince ? ADocIndex - 1 : ADocIndex);
  if (next >= 0 && FCommands) {
    SaveDocumentTracked(next);
    return;
  }
  FSaveAllActive = false;
  AppToastService().Success(Tr(kTxtAllSaved));
  // Leaving waits for the reply to the last dirty unit, so the form is still there to show a
  // failure that comes earlier in the run.
  if (FExitAfterSaveAll) {
    FExitAfterSaveAll = false;
    FOnBack.Invoke(this);
  }
}

void TFrmIDE::CancelSaveAll()
{
  // The drafts are written before the run is given up, so the changes that did not reach the cloud
  // are kept there. Units saved earlier in the run keep their saved state, and no further unit is
  // sent.
  WriteDrafts();
  FSaveAllActive = false;
  if (FExitAfterSaveAll) {
    FExitAfterSaveAll = false;
    AppToastService().Warning(Tr(kTxtSaveFailedLeaving));
  }
}

// Writes to the workspace of the version control object, not to the cloud, so it neither tests nor
// sets the busy flags. Dirty flags are not cleared here. False also stands for a missing project
// or version control object.
bool TFrmIDE::TrySaveToGitWorkspace()
{
  if (!FVC || !FProject)
    return false;
  FlushActiveDocument();
  TIDEDocument* doc = FProject->ActiveDocument();
  // In design mode the newest form text is in the designer, and without this step the workspace
  // would receive the older one held by the document.
  if (doc && doc->Kind == ukForm && FViewMode == vmDesign && FDesigner && FDesigner->Loaded())
    FDesigner->SaveToDocument(doc);
  return FVC->SaveToWorkspace();
}

// ---------------------------------------------------------------- new unit

void TFrmIDE::NewUnit(TObject* /*Sender*/)
{
  // The unit is created in the cloud first and in the project last. A code unit "Invoice" takes
  // one row; a form unit takes "Invoice" and then "Invoice.dfm". Only after the last row is stored
  // does FinishNewUnit add the unit locally, so that it starts out with its GUIDs.
  if (!FCommands || !FProject)
    return;
  if (CloudWriteBusy()) {
    AppToastService().Info(Tr(kTxtNewUnitBusy));
    return;
  }
  const std::optional<TIDENewUnitAnswer> answer = IDEDialogs::AskNewUnit(this, FTheme);
  // The dialog pumps the queue: the form may have been left, or a write started, meanwhile.
  if (!answer || !IsBoundAlive())
    return;
  if (CloudWriteBusy()) {
    AppToastService().Info(Tr(kTxtNewUnitBusy));
    return;
  }
  const QString name = Trim(answer->Name);
  if (name.isEmpty())
    return;
  if (!IsAcceptableUnitName(name)) {
    AppToastService().Error(Tr(kTxtInvalidName));
    return;
  }
  if (FProject->IndexOfName(name) >= 0) {
    AppToastService().Error(Tr(kTxtUnitExists));
    return;
  }
  const TIDEUnitKind kind = answer->Kind;
  // Without a firm and project the unit exists only in the project, with empty GUIDs. There are no
  // rows to take back, so the result of the local creation needs no handling here.
  if (!HasFirmAndProject()) {
    CreateNewUnitLocally(name, kind, QString(), QString());
    return;
  }
  // These fields carry the request from one reply to the next. The busy flag keeps another NewUnit
  // from overwriting them before FinishNewUnit has used them.
  FPendingNewUnitName = name;
  FPendingNewUnitKind = kind;
  FPendingNewUnitGuidCod.clear();
  FPendingNewUnitBusy = true;
  const quint64 ticket = ++FNewUnitTicket;
  // The replies hold a weak reference, because the form can be destroyed before they arrive.
  TWeakRef<TFrmIDE> self(this);
  // Firm and project are fixed at the start and handed through the whole chain. The second row and
  // a rollback thus address the project of the first row, even if the selection changes meanwhile.
  const QString firm = FirmGuid(), project = ProjectGuid();
  Params().InsertUnit(
      firm, project, kUnitModule, name, UnitKindTypeName(kind), UnitCodeTemplate(name, kind),
      [self, ticket, firm, project](TObject*, const TQuorvelParamInsertResult& AResult) {
        TFrmIDE* form = self.Get();
        if (!form)
          return;
        form->NewUnitCodeRowInserted(ticket, firm, project, AResult.ParamGuid);
      },
      [self, ticket](TObject*, const TQuorvelApiError& AError) {
        TFrmIDE* form = self.Get();
        // The ticket is tested before the flag is cleared, so the late failure of an abandoned
        // request cannot release the flag of a newer one. If the form is merely unbound, the flag
        // is still cleared and just the message is left out.
        if (!form || ticket != form->FNewUnitTicket)
          return;
        form->FPendingNewUnitBusy = false;
        form->FPendingNewUnitGuidCod.clear();
        if (form->IsBoundAlive())
          AppToastService().ApiError(AError);
      });
}

void TFrmIDE::NewUnitCodeRowInserted(quint64 ATicket, const QString& AFirm, const QString& AProject,
                                     const QString& ACodeGuid)
{
  // The complete row is rebuilt as it was inserted, because a rollback passes name, type, GUID and
  // text to DeleteUnit.
  TUnitRow codeRow;
  codeRow.Module = kUnitModule;
  codeRow.Name = FPendingNewUnitName;
  codeRow.ValueStr = UnitKindTypeName(FPendingNewUnitKind);
  codeRow.Guid = ACodeGuid;
  codeRow.Text = UnitCodeTemplate(FPendingNewUnitName, FPendingNewUnitKind);
  if (ATicket != FNewUnitTicket || !IsBoundAlive()) {
    // Left meanwhile: the row stays in the cloud as the unit it is.
    if (ATicket == FNewUnitTicket)
      FPendingNewUnitBusy = false;
    return;
  }
  // Units other than forms have no second row and are complete here.
  if (FPendingNewUnitKind != ukForm) {
    FinishNewUnit(ACodeGuid, QString(), {codeRow}, AFirm, AProject);
    return;
  }
  FPendingNewUnitGuidCod = ACodeGuid;
  const QString name = FPendingNewUnitName;
  TWeakRef<TFrmIDE> self(this);
  Params().InsertUnit(
      AFirm, AProject, kUnitModule, name + QStringLiteral(".dfm"), QStringLiteral("WyxFormDesign"),
      FormDesignTemplate(name),
      [self, ATicket, AFirm, AProject, codeRow](TObject*, const TQuorvelParamInsertResult& AResult) {
        TFrmIDE* form = self.Get();
        if (!form || ATicket != form->FNewUnitTicket)
          return;
        if (!form->IsBoundAlive()) {
          form->FPendingNewUnitBusy = false;
          return;
        }
        TUnitRow desRow;
        desRow.Module = kUnitModule;
        desRow.Name = codeRow.Name + QStringLiteral(".dfm");
        desRow.ValueStr = QStringLiteral("WyxFormDesign");
        desRow.Guid = AResult.ParamGuid;
        desRow.Text = FormDesignTemplate(codeRow.Name);
        // The order of the list matters: RollBackNewUnitRows takes rows from the end, so the code
        // row has to come first to be deleted last.
        form->FinishNewUnit(form->FPendingNewUnitGuidCod, AResult.ParamGuid, {codeRow, desRow}, AFirm, AProject);
      },
      [self, ATicket, AFirm, AProject, codeRow](TObject*, const TQuorvelApiError& AError) {
        TFrmIDE* form = self.Get();
        if (!form || ATicket != form->FNewUnitTicket)
          return;
        form->FPendingNewUnitGuidCod.clear();
        if (form->IsBoundAlive())
          AppToastService().ApiError(AError);
        // The code row alone is no unit: it goes again; the flag clears once that is done.
        form->RollBackNewUnitRows(ATicket, AFirm, AProject, {codeRow});
      });
}

void TFrmIDE::FinishNewUnit(const QString& ACodeGuid, const QString& ADesGuid, const QList<TUnitRow>& ARows,
                            const QString& AFirm, const QString& AProject)
{
  // Copies first: the GUIDs may be the pending fields themselves.
  const QString name = FPendingNewUnitName;
  const TIDEUnitKind kind = FPendingNewUnitKind;
  const QString codeGuid = ACodeGuid, desGuid = ADesGuid;
  FPendingNewUnitBusy = false;
  FPendingNewUnitGuidCod.clear();
  // The local creation can still be refused although the rows are stored. They are then deleted
  // again, with the busy flag raised anew so that no other write starts before they are gone. An
  // empty row list needs no rollback.
  if (!CreateNewUnitLocally(name, kind, codeGuid, desGuid) && !ARows.isEmpty()) {
    FPendingNewUnitBusy = true;
    RollBackNewUnitRows(FNewUnitTicket, AFirm, AProject, ARows);
  }
}

bool TFrmIDE::CreateNewUnitLocally(const QString& AName, TIDEUnitKind AKind, const QString& ACodeGuid,
                                   const QString& ADesGuid)
{
  int index = -1;
  try {
    // False and an exception both mean that the project did not take the unit. Only the exception
    // brings a message, which is shown here; the caller just learns that there is something to
    // roll back.
    if (!FCommands->NewUnit(AName, AKind, index, ACodeGuid, ADesGuid))
      return false;
  } catch (const Exception& e) {
    AppToastService().Error(e.Message());
    return false;
  }
  RefreshUnitViews();
  // For a form the snippet window takes the place of the success message.
  if (AKind == ukForm)
    ShowFormSnippet(AName);
  else
    AppToastService().Success(NamedUnitText(kTxtCreated, kTxtCreatedNoName, AName));
  return true;
}

// Deletes one row per call and continues from the reply. With code and form-text rows, the first
// call deletes the form text and passes on the code row, the second deletes that and passes on an
// empty list, and the third clears the busy flag.
void TFrmIDE::RollBackNewUnitRows(quint64 ATicket, const QString& AFirm, const QString& AProject,
                                  QList<TUnitRow> ARows)
{
  if (ARows.isEmpty()) {
    // The ticket guards only the flag, not the deletions: after a reset the remaining rows are
    // still removed, while the flag by then may belong to a newer request.
    if (ATicket == FNewUnitTicket)
      FPendingNewUnitBusy = false;
    return;
  }
  // The form-text row first, then the code row.
  const TUnitRow row = ARows.takeLast();
  TWeakRef<TFrmIDE> self(this);
  auto next = [self, ATicket, AFirm, AProject, ARows] {
    if (TFrmIDE* form = self.Get())
      form->RollBackNewUnitRows(ATicket, AFirm, AProject, ARows);
  };
  Params().DeleteUnit(
      AFirm, AProject, row.Module, row.Name, row.ValueStr, row.Guid, row.Text,
      [next](TObject*, const TQuorvelParamInsertResult&) { next(); },
      [next](TObject*, const TQuorvelApiError& AError) {
        LogWarn(QStringLiteral("New unit rollback failed: ") + AError.Message);
        // A failed deletion is logged and the chain goes on. Stopping here would leave the other
        // row in place and the busy flag set.
        next();
      });
}

void TFrmIDE::ShowFormSnippet(const QString& AName)
{
  if (!EnsureSnippetModal())
    return;
  FSnippetModal->ShowSnippet(Tr(kTxtSnippetTitle), FormAccessSnippet(AName));
  FSnippetModal->BringToFront();
}

void TFrmIDE::ShowFormAccessSnippet()
{
  const TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  if (doc && doc->Kind == ukForm)
    ShowFormSnippet(doc->Name);
}

// ---------------------------------------------------------------- rename

void TFrmIDE::RenameUnit(TObject* /*Sender*/, int AIndex)
{
  // FPendingRenameIndex doubles as the mark of a rename in progress, with -1 for none. It is set
  // from just before the local rename until the last reply or a failure.
  if (!FCommands || !FProject || FPendingRenameIndex >= 0 || FPendingRenameBusy)
    return;
  if (!FCommands->CanMutateIndex(AIndex))
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  // Brings pending editor text into the document, so that the copies kept for a rollback further
  // down are current.
  if (AIndex == FProject->ActiveIndex())
    FlushActiveDocument();
  TIDEDocument* doc = FProject->GetDocument(AIndex);
  const QString oldName = doc->Name;
  const std::optional<QString> answer = IDEDialogs::AskRenameUnit(this, FTheme, oldName);
  if (!answer || !IsBoundAlive())
    return;
  // The dialog pumps the queue: the unit must still be the one asked about.
  if (!FCommands->CanMutateIndex(AIndex) || FProject->GetDocument(AIndex) != doc || doc->Name != oldName ||
      FPendingRenameIndex >= 0)
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  const QString newName = Trim(*answer);
  if (newName.isEmpty() || SameText(newName, oldName))
    return;
  if (!IsAcceptableUnitName(newName)) {
    AppToastService().Error(Tr(kTxtInvalidName));
    return;
  }
  const int other = FProject->IndexOfName(newName);
  // A match at AIndex is the unit itself and no conflict.
  if (other >= 0 && other != AIndex) {
    AppToastService().Error(Tr(kTxtUnitExists));
    return;
  }
  // Name and both texts are copied before the rename touches the document; RollbackRename puts
  // exactly these back.
  FPendingRenameOldName = oldName;
  FPendingRenameOldCod = doc->ContentCod().Text();
  FPendingRenameOldDes = doc->ContentDes().Text();
  FPendingRenameIndex = AIndex;
  bool renamed = false;
  try {
    renamed = FCommands->RenameUnit(AIndex, newName);
  } catch (const Exception& e) {
    // Every way out without a rename has to reset the index, since a value left at 0 or above
    // would block later renames at the first test.
    FPendingRenameIndex = -1;
    AppToastService().Error(e.Message());
    return;
  }
  if (!renamed) {
    FPendingRenameIndex = -1;
    return;
  }
  UpdateRenamedUnit(AIndex);
}

// Second half of a rename, after the document already has its new name. With a code row and a
// selected project the rows are written now, code first and form text second.
void TFrmIDE::UpdateRenamedUnit(int AIndex)
{
  TIDEDocument* doc = FProject->GetDocument(AIndex);
  if (!UnitHasCodeRow(doc) || !HasFirmAndProject()) {
    // Nothing is sent in this case, so the unit is marked dirty and the new name goes along with a
    // later save.
    doc->MarkDirty();
    FPendingRenameIndex = -1;
    RefreshUnitViews();
    AppToastService().Success(NamedUnitText(kTxtRenamed, kTxtRenamedNoName, doc->Name));
    return;
  }
  FPendingRenameBusy = true;
  FPendingRenameNeedsDfm = UnitHasFormTextRow(doc);
  const quint64 ticket = ++FRenameTicket;
  SendRenameRow(ticket, UnitCodeRow(doc, TUnitRowUse::Write), false);
}

// AFormText comes back in the failure handler and tells it how far the rename got: false means
// that the cloud still has the old code row, true that the code row was already rewritten.
void TFrmIDE::SendRenameRow(quint64 ATicket, const TUnitRow& ARow, bool AFormText)
{
  TWeakRef<TFrmIDE> self(this);
  const QString firm = FirmGuid(), project = ProjectGuid();
  Params().UpdateUnit(
      firm, project, ARow.Module, ARow.Name, ARow.ValueStr, ARow.Guid, ARow.Text,
      [self, ATicket](TObject*, const TQuorvelParamInsertResult&) {
        TFrmIDE* form = self.Get();
        if (form && ATicket == form->FRenameTicket && form->IsBoundAlive())
          form->RenameRowWritten();
      },
      [self, ATicket, AFormText](TObject*, const TQuorvelApiError& AError) {
        TFrmIDE* form = self.Get();
        if (form && ATicket == form->FRenameTicket && form->IsBoundAlive())
          form->RenameRowFailed(AError, AFormText);
      });
}

void TFrmIDE::RenameRowWritten()
{
  if (!FPendingRenameBusy || FPendingRenameIndex < 0 || FPendingRenameIndex >= FProject->Count())
    return;
  TIDEDocument* doc = FProject->GetDocument(FPendingRenameIndex);
  if (FPendingRenameNeedsDfm) {
    // Cleared before the second row is sent. This method runs again for that row's reply, and the
    // cleared flag is what lets it finish instead of sending the form text once more.
    FPendingRenameNeedsDfm = false;
    SendRenameRow(FRenameTicket, UnitFormTextRow(doc, TUnitRowUse::Write), true);
    return;
  }
  FPendingRenameBusy = false;
  doc->CaptureLastSaved();
  FPendingRenameIndex = -1;
  RefreshUnitViews();
  AppToastService().Success(NamedUnitText(kTxtRenamed, kTxtRenamedNoName, doc->Name));
}

void TFrmIDE::RenameRowFailed(const TQuorvelApiError& AError, bool AFormText)
{
  // Copied first, because RollbackRename sets the field to -1 and the unit is still needed below.
  const int index = FPendingRenameIndex;
  FPendingRenameBusy = false;
  FPendingRenameNeedsDfm = false;
  RollbackRename();
  AppToastService().ApiError(AError);
  // The code row already carries the new name: it takes the unit as it was before.
  if (!AFormText || index < 0 || index >= FProject->Count())
    return;
  TIDEDocument* doc = FProject->GetDocument(index);
  // The old code cannot be written back without a row or a selected project, so the unit is left
  // dirty for a later save.
  if (!UnitHasCodeRow(doc) || !HasFirmAndProject()) {
    doc->MarkDirty();
    return;
  }
  // The write-back is a cloud write of its own: it blocks other commands through the busy flag and
  // takes a new ticket, which also makes replies to the failed rename stale.
  FPendingRenameBusy = true;
  const quint64 ticket = ++FRenameTicket;
  const TUnitRow row = UnitCodeRow(doc, TUnitRowUse::Write);
  // The failure handler finds the unit by this GUID, as its position in the project can have
  // changed by then.
  const QString guid = doc->GuidCod;
  TWeakRef<TFrmIDE> self(this);
  Params().UpdateUnit(
      FirmGuid(), ProjectGuid(), row.Module, row.Name, row.ValueStr, row.Guid, row.Text,
      [self, ticket](TObject*, const TQuorvelParamInsertResult&) {
        TFrmIDE* form = self.Get();
        if (form && ticket == form->FRenameTicket)
          form->FPendingRenameBusy = false;
      },
      [self, ticket, guid](TObject*, const TQuorvelApiError& AError) {
        TFrmIDE* form = self.Get();
        if (!form || ticket != form->FRenameTicket)
          return;
        form->FPendingRenameBusy = false;
        LogWarn(QStringLiteral("Rename write-back failed: ") + AError.Message);
        // The next save writes the row again.
        if (form->IsBoundAlive())
          for (int i = 0; i < form->FProject->Count(); ++i)
            if (form->FProject->GetDocument(i)->GuidCod == guid)
              form->FProject->GetDocument(i)->MarkDirty();
        form->RebuildUnitTabs();
      });
}

void TFrmIDE::RollbackRename()
{
  const int index = FPendingRenameIndex;
  FPendingRenameIndex = -1;
  if (!FProject || index < 0 || index >= FProject->Count())
    return;
  TIDEDocument* doc = FProject->GetDocument(index);
  // Breakpoints are looked up under the unit's current name, so they have to be moved before the
  // next line replaces it.
  FProject->Breakpoints().RenameUnit(doc->Name, FPendingRenameOldName);
  doc->Name = FPendingRenameOldName;
  doc->ContentCod().SetText(FPendingRenameOldCod);
  doc->ContentDes().SetText(FPendingRenameOldDes);
  RefreshUnitViews();
}

// ---------------------------------------------------------------- delete

void TFrmIDE::DeleteUnit(TObject* /*Sender*/, int AIndex)
{
  if (!FCommands || !FProject || !FCommands->CanMutateIndex(AIndex))
    return;
  // The question and the deletion behind it both work on the active unit, so the chosen one is
  // made active first.
  if (AIndex != FProject->ActiveIndex())
    ActivateUnit(this, AIndex);
  ConfirmDeleteUnit();
}

void TFrmIDE::ConfirmDeleteUnit()
{
  if (!FCommands || !FProject || FPendingDeleteBusy || !FCommands->CanDeleteActive())
    return;
  const TIDEDocument* doc = FProject->ActiveDocument();
  if (!doc)
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  // Must come before the wording is chosen: a change still sitting in the designer would otherwise
  // not show in IsDirty(), and the question would leave out the unsaved changes.
  FlushDesignerToDocument();
  if (!EnsureConfirmModal())
    return;
  FPendingConfirm = pcDelete;
  FPendingCloseIndex = -1;
  const QString question = Tr(doc->IsDirty() ? kTxtDeleteAskDirty : kTxtDeleteAsk).replace(QStringLiteral("%s"), doc->Name);
  FConfirmModal->ShowAsk(Tr(kTxtDeleteTitle), question, Tr(kTxtDeleteButton));
  FConfirmModal->BringToFront();
}

void TFrmIDE::DeleteActiveUnit()
{
  // The conditions were tested before the question was shown and are tested again, because the
  // state can change while it is open.
  if (!FCommands || !FProject || FPendingDeleteBusy || !FCommands->CanDeleteActive())
    return;
  TIDEDocument* doc = FProject->ActiveDocument();
  if (!doc)
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  FlushActiveDocument();
  // The current form text is brought into the document, since the rows built below take their text
  // from it and are passed to DeleteUnit whole.
  if (doc->Kind == ukForm) {
    if (FViewMode == vmDesign && FDesigner && FDesigner->Loaded())
      FDesigner->SaveToDocument(doc);
    else if (FViewMode == vmDesignCode && FDfmEditor)
      doc->ContentDes().SetText(FDfmEditor->GetContent());
  }
  const QString name = doc->Name;
  // A unit without a code row has nothing to delete in the cloud and is only taken out of the
  // project.
  if (!UnitHasCodeRow(doc)) {
    if (FCommands->DeleteActive())
      RefreshUnitViews();
    AppToastService().Success(NamedUnitText(kTxtDeleted, kTxtDeletedNoName, name));
    return;
  }
  if (!HasFirmAndProject())
    return;
  FPendingDeleteBusy = true;
  FPendingDeleteNeedsDfm = UnitHasFormTextRow(doc);
  const quint64 ticket = ++FDeleteTicket;
  // Both rows are captured now, before the first request. The second deletion is sent from a
  // reply, when the document may already look different. For a unit without a form-text row the
  // second one is simply not sent.
  const TUnitRow codeRow = UnitCodeRow(doc, TUnitRowUse::Delete);
  const TUnitRow desRow = UnitFormTextRow(doc, TUnitRowUse::Delete);
  const QString firm = FirmGuid(), project = ProjectGuid();
  TWeakRef<TFrmIDE> self(this);
  Params().DeleteUnit(
      firm, project, codeRow.Module, codeRow.Name, codeRow.ValueStr, codeRow.Guid, codeRow.Text,
      [self, ticket, firm, project, codeRow, desRow](TObject*, const TQuorvelParamInsertResult&) {
        TFrmIDE* form = self.Get();
        if (!form || ticket != form->FDeleteTicket || !form->IsBoundAlive())
          return;
        // Decides whether the reply ends the deletion or a second request follows. The local unit
        // is removed only in FinishDelete, so until then it stays in the project.
        if (!form->FPendingDeleteNeedsDfm) {
          form->FinishDelete(codeRow.Guid, codeRow.Name);
          return;
        }
        form->FPendingDeleteNeedsDfm = false;
        // The code row is gone, so the unit is: the form-text row's answer only gets logged.
        TWeakRef<TFrmIDE> again(form);
        Params().DeleteUnit(
            firm, project, desRow.Module, desRow.Name, desRow.ValueStr, desRow.Guid, desRow.Text,
            [again, ticket, codeRow](TObject*, const TQuorvelParamInsertResult&) {
              TFrmIDE* f = again.Get();
              if (f && ticket == f->FDeleteTicket && f->IsBoundAlive())
                f->FinishDelete(codeRow.Guid, codeRow.Name);
            },
            [again, ticket, codeRow](TObject*, const TQuorvelApiError& AError) {
              LogWarn(QStringLiteral("Form text delete failed: ") + AError.Message);
              TFrmIDE* f = again.Get();
              if (f && ticket == f->FDeleteTicket && f->IsBoundAlive())
                f->FinishDelete(codeRow.Guid, codeRow.Name);
            });
      },
      [self, ticket](TObject*, const TQuorvelApiError& AError) {
        TFrmIDE* form = self.Get();
        if (!form || ticket != form->FDeleteTicket || !form->IsBoundAlive())
          return;
        // The code row could not be deleted, so the unit stays in the project and further writes
        // are allowed again.
        form->FPendingDeleteBusy = false;
        form->FPendingDeleteNeedsDfm = false;
        AppToastService().ApiError(AError);
      });
}

void TFrmIDE::FinishDelete(const QString& ACodeGuid, const QString& AName)
{
  FPendingDeleteBusy = false;
  FPendingDeleteNeedsDfm = false;
  // The unit whose rows went, even when another tab became active meanwhile.
  int index = -1;
  for (int i = 0; i < FProject->Count(); ++i)
    if (FProject->GetDocument(i)->GuidCod == ACodeGuid) {
      index = i;
      break;
    }
  // If no unit has this GUID any more, or it may not be changed, the project is left as it is.
  if (index < 0 || !FCommands->CanMutateIndex(index))
    return;
  // DeleteActive works on the active unit only, so the one found is made active first.
  if (index != FProject->ActiveIndex())
    FProject->SetActiveIndex(index);
  if (FCommands->DeleteActive())
    RefreshUnitViews();
  AppToastService().Success(NamedUnitText(kTxtDeleted, kTxtDeletedNoName, AName));
}

// ---------------------------------------------------------------- publish

void TFrmIDE::StartPublishToApi()
{
  if (!IsBoundAlive())
    return;
  if (CloudWriteBusy()) {
    AppToastService().Warning(Tr(kTxtWait));
    return;
  }
  // Current edits are flushed before the first unit is read. The run then takes every unit with a
  // code row, dirty or not.
  FlushDesignerToDocument();
  FPublishBusy = true;
  FPublishIndex = 0;
  FPublishNeedsDfm = false;
  // One ticket serves the whole run. ResetPendingState raises it, and the next reply then ends the
  // chain.
  ++FPublishTicket;
  AppToastService().Info(Tr(kTxtPublishing));
  PublishNextUnit();
}

void TFrmIDE::EndPublish()
{
  FPublishBusy = false;
  FPublishNeedsDfm = false;
  FPublishSentCod.clear();
  FPublishSentDes.clear();
}

void TFrmIDE::PublishNextUnit()
{
  if (!IsBoundAlive() || !FPublishBusy)
    return;
  // Units without a code row are passed over. With three units and no code row on the second, the
  // index goes from 0 past 1 to 2; after that it reaches 3, the count, and the run is reported as
  // done.
  while (FPublishIndex < FProject->Count() && !UnitHasCodeRow(FProject->GetDocument(FPublishIndex)))
    ++FPublishIndex;
  if (FPublishIndex >= FProject->Count()) {
    EndPublish();
    RebuildUnitTabs();
    AppToastService().Success(Tr(kTxtPublished));
    if (FVC)
      FVC->NotifyPublishSucceeded();
    return;
  }
  // Tested for every unit, as the selection may have changed while earlier rows were on their way.
  if (!HasFirmAndProject()) {
    EndPublish();
    AppToastService().Warning(Tr(kTxtSelectFirm));
    return;
  }
  TIDEDocument* doc = FProject->GetDocument(FPublishIndex);
  const TUnitRow row = UnitCodeRow(doc, TUnitRowUse::Publish);
  FPublishNeedsDfm = UnitHasFormTextRow(doc);
  // Kept for the comparison in PublishRowWritten. The form text is noted only when its own row is
  // sent, so a leftover from the previous unit is cleared here.
  FPublishSentCod = row.Text;
  FPublishSentDes.clear();
  SendPublishRow(row);
}

void TFrmIDE::SendPublishRow(const TUnitRow& ARow)
{
  // Reads the run's ticket without raising it, so the rows of one run all share the same number.
  const quint64 ticket = FPublishTicket;
  TWeakRef<TFrmIDE> self(this);
  Params().UpdateUnit(
      FirmGuid(), ProjectGuid(), ARow.Module, ARow.Name, ARow.ValueStr, ARow.Guid, ARow.Text,
      [self, ticket](TObject*, const TQuorvelParamInsertResult&) {
        TFrmIDE* form = self.Get();
        if (form && ticket == form->FPublishTicket && form->IsBoundAlive())
          form->PublishRowWritten();
      },
      [self, ticket](TObject*, const TQuorvelApiError& AError) {
        TFrmIDE* form = self.Get();
        if (!form || ticket != form->FPublishTicket || !form->IsBoundAlive())
          return;
        // The first failure ends the run. Units published before it remain published, and a new
        // run starts again from unit 0.
        form->EndPublish();
        AppToastService().ApiError(AError);
      });
}

void TFrmIDE::PublishRowWritten()
{
  // The project may have shrunk while the row was on its way, so the index is tested before a
  // document is fetched with it.
  if (!FPublishBusy || FPublishIndex >= FProject->Count()) {
    EndPublish();
    return;
  }
  TIDEDocument* doc = FProject->GetDocument(FPublishIndex);
  // First reply for a unit that also has a form text. That row is built only now and so carries
  // form edits made since the code row went out. Clearing the flag makes the next reply the
  // closing one.
  if (FPublishNeedsDfm) {
    FPublishNeedsDfm = false;
    const TUnitRow row = UnitFormTextRow(doc, TUnitRowUse::Publish);
    FPublishSentDes = row.Text;
    SendPublishRow(row);
    return;
  }
  // Every row of the unit went: unless it changed while they were on their way, the cloud
  // holds what the unit holds.
  const bool sameCode = CodeForUpload(doc) == FPublishSentCod;
  // A unit without a form-text row has nothing to compare and counts as unchanged.
  const bool sameDes = !UnitHasFormTextRow(doc) || doc->ContentDes().Text() == FPublishSentDes;
  if (sameCode && sameDes) {
    doc->ClearDirty();
    doc->CaptureLastSaved();
    // The designer belongs to the active unit, so its flag is cleared only when that unit was the
    // one published.
    if (FPublishIndex == FProject->ActiveIndex() && FDesigner)
      FDesigner->ClearDirty();
  }
  // Moves on even if the unit was edited meanwhile: it stays dirty for a later save and is not
  // sent twice in the same run.
  ++FPublishIndex;
  PublishNextUnit();
}
