// Opening the selected project: its stored units listed, the main unit created when missing,
// then the IDE engine started on the units and the IDE form bound to it. Saving one unit back:
// its code record, then for a form unit its form-text record; at most one save is in flight.
#include "ide/cloud/apiparam.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/cloud/shell/mainform.h"
#include "ide/cloud/shell/navigator.h"
#include "ide/model/appcontext.h"
#include "ide/model/apiconfig.h"
#include "ide/model/applib.h"
#include "ide/model/applog.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/theme.h"
#include "ide/model/workspacedir.h"
#include "ide/cloud/shell/ideformlink.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"

namespace {
const QString kMainName = QStringLiteral("MAIN");
const QString kMainKind = QStringLiteral("WyxCode");
// The text stored for a newly created main unit: an empty block, with CR LF between its lines.
const QString kMainText = QStringLiteral("begin\r\nend.");

QString SelectedFirmGuid() { return AppContext().SelectedFirm().GUID; }
QString SelectedProjectGuid() { return AppContext().HasProject() ? AppContext().SelectedProject().GUID : QString(); }
const QString kFormDesignKind = QStringLiteral("WyxFormDesign");
const QString kDefaultProjectName = QStringLiteral("Quorvel Project");

QString ProjectName() { return AppContext().HasProject() ? AppContext().SelectedProject().Name : kDefaultProjectName; }
QString ProjectTitle() { return AppContext().HasProject() ? AppContext().SelectedProject().Title : QString(); }

// The form text as stored: each line ended by CR LF.
QString FormTextForUpload(const TIDEDocument* ADoc) { return ADoc->ContentDes().Text(); }
}  // namespace

// Decides whether the project can open as it is. Records marked deleted do not count. The module
// name settles it; the unit name is consulted only when the module is blank. A blank module with
// the name " main " counts, since trimming and ignoring case gives MAIN, while the same name under
// another module does not.
bool TFrmMain::HasMainUnit(const QList<TQuorvelParamItem>& AUnits)
{
  for (const TQuorvelParamItem& u : AUnits) {
    if (u.RecDeleted == 1)
      continue;
    const QString module = u.ModuleName.trimmed();
    if (module.compare(kModuleMain, Qt::CaseInsensitive) == 0)
      return true;
    if (module.isEmpty() && u.ParamName.trimmed().compare(kMainName, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

void TFrmMain::CancelPendingLoad()
{
  // Replies compare their ticket with this counter. A load started with ticket 3 finds 4 after a
  // cancel and does nothing; the request itself is not aborted.
  ++FLoadGen;
  FPendingOpenParams.clear();
}

void TFrmMain::LoadProjectAndOpenIDE()
{
  const QString firm = SelectedFirmGuid();
  const QString project = SelectedProjectGuid();
  if (firm.isEmpty() || project.isEmpty()) {
    AppToastService().Warning(Tr(QStringLiteral("Select a firm and project first.|Önce firma ve proje seçin.")));
    return;
  }
  AppToastService().Info(Tr(QStringLiteral("Loading project…|Proje yükleniyor…")));
  // A new load takes a new number, so when the user opens another project before the first list
  // arrives, only the later reply is used.
  FLoadTicket = ++FLoadGen;
  const int ticket = FLoadTicket;
  // The replies capture this form by pointer, and the form may be gone when they arrive. The token
  // expires with FGuard, so it has to be tested before any member, FLoadGen included, is read.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Param().ListProjectScripts(
      firm, project,
      [this, alive, ticket](TObject*, const QList<TQuorvelParamItem>& AUnits) {
        if (alive.expired() || ticket != FLoadGen)
          return;
        if (HasMainUnit(AUnits))
          OpenProjectWithParams(AUnits);
        else
          CreateMainUnit(AUnits);
      },
      [this, alive, ticket](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired() && ticket == FLoadGen)
          AppToastService().Error(e.UserMessage());
      });
}

void TFrmMain::CreateMainUnit(const QList<TQuorvelParamItem>& AUnits)
{
  FPendingOpenParams = AUnits;
  AppToastService().Info(Tr(QStringLiteral("Creating MAIN…|MAIN oluşturuluyor…")));
  // The counter is read, not raised: creating the main unit belongs to the load already under way,
  // and one cancel stops either phase.
  const int ticket = FLoadGen;
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Param().InsertUnit(
      SelectedFirmGuid(), SelectedProjectGuid(), kModuleMain, kMainName, kMainKind, kMainText,
      [this, alive, ticket](TObject*, const TQuorvelParamInsertResult& AResult) {
        if (alive.expired() || ticket != FLoadGen)
          return;
        // The new record is built from the values just sent plus the GUID from the reply, which
        // saves listing the units a second time.
        TQuorvelParamItem main;
        main.ParamGuid = AResult.ParamGuid;
        main.ModuleName = kModuleMain;
        main.ParamName = kMainName;
        main.ValueStr = kMainKind;
        main.ValueText = kMainText;
        FPendingOpenParams.append(main);
        if (!AResult.Message.isEmpty())
          AppToastService().Success(AResult.Message);
        // Moved to a local list first, because opening the project runs CancelPendingLoad, which
        // clears the member.
        const QList<TQuorvelParamItem> units = std::move(FPendingOpenParams);
        FPendingOpenParams.clear();
        OpenProjectWithParams(units);
      },
      [this, alive, ticket](TObject*, const TQuorvelApiError& e) {
        if (alive.expired() || ticket != FLoadGen)
          return;
        AppToastService().Error(e.UserMessage());
        const QList<TQuorvelParamItem> units = std::move(FPendingOpenParams);
        FPendingOpenParams.clear();
        OpenProjectWithParams(units);  // opens without a main unit all the same
      });
}

void TFrmMain::OpenProjectWithParams(const QList<TQuorvelParamItem>& AUnits)
{
  QString text = TQuorvelApiParam::ParamsToJsonArray(AUnits);
  // The engine is given an empty JSON array rather than blank text when there are no units.
  if (text.trimmed().isEmpty())
    text = QStringLiteral("[]");
  OpenIDEWithJSON(text);
}

// Replaces the running engine with a new one. The order matters: the old engine is ended and
// unbound, the IDE form is shown, the new engine is configured and loaded, and only then is the
// form bound to it. Throws EInvalidOperation without a navigator or an IDE form; by then the old
// engine is already gone.
void TFrmMain::OpenIDEWithJSON(const QString& AJson)
{
  ShutdownIDEEngine();
  if (!FNavigator)
    throw EInvalidOperation(QStringLiteral("Navigator is not available"));
  FLastOpenedJson = AJson;
  FNavigator->EnterIDE();
  // EnterIDE returns quietly when no IDE form could be made, so its result is checked here.
  TIDEFormLink* form = FNavigator->HasIDEForm() ? FNavigator->IDEForm() : nullptr;
  if (!form)
    throw EInvalidOperation(QStringLiteral("IDE form is not available"));
  TQuorvelIDE::LanguageSet(AppContext().Language());
  FQvIDE = new TQuorvelIDE(this);
  // The engine's save request comes back to this form, which owns the upload. The handlers use
  // this form unguarded, as the engine is deleted in ShutdownIDEEngine.
  FQvIDE->SetOnSave([this](int AIndex) { SaveUnitToApi(AIndex); });
  FQvIDE->SetOnDelete([this](int AIndex) { RefreshWorkspaceAfterDelete(AIndex); });
  FQvIDE->SetDoGetGuid([](const QString&, const QString&) { return NewGuidString(); });
  FQvIDE->SetScripterEnabled(true);
  const QString firm = SelectedFirmGuid();
  const QString project = SelectedProjectGuid();
  if (TIDEScripterService* scripter = FQvIDE->Scripter()) {
    scripter->SetFirmGuid(firm);
    scripter->SetProjectGuid(project);
    scripter->SetProjectName(ProjectName());
  }
  // Theme, tab size and font size are set before the units are loaded and the form is bound, so
  // the editor starts with the user's settings.
  FQvIDE->SetDarkMode(SettingsDarkTheme());
  FQvIDE->Theme()->SetTabSize(SettingsTabSize());
  FQvIDE->Theme()->SetEditorFontSize(SettingsEditorFontSize());
  FQvIDE->IDE(AJson);
  // The form works on the engine's own objects from here on, which is why ShutdownIDEEngine
  // detaches it before deleting the engine.
  form->Bind(FQvIDE->Project(), FQvIDE->Catalog(), FQvIDE->Commands(), FQvIDE->Scripter(), FQvIDE->Theme());
  // Without both a firm and a project there is no workspace folder, and version control is
  // configured with an empty path.
  const QString workspace = firm.isEmpty() || project.isEmpty() ? QString() : ProjectWorkspaceDir(firm, project);
  static_cast<TMethod&>(form->FOnPublishToQuorvel) = TEventOf<TObject*, QString>::Make(
      this, [](void* d, TObject*, QString) { static_cast<TFrmMain*>(d)->HandlePublishRequest(); });
  form->ConfigureVersionControl(workspace, ProjectName(), ProjectTitle());
  RefreshBreadcrumbs();
}

// Usable with or without an engine. Both counters are raised first so that late replies cannot
// touch the next project, then the engine is halted, the form is detached, and an engine still
// running is terminated before it is deleted. Errors from halting and terminating are only logged,
// so they do not stop the rest.
void TFrmMain::ShutdownIDEEngine()
{
  ResetSaveState();
  CancelPendingLoad();
  if (FQvIDE) {
    try {
      FQvIDE->HaltIfNeeded();
    } catch (const Exception& e) {
      LogWarn(QStringLiteral("IDE halt: ") + e.Message());
    } catch (const std::exception& e) {
      LogWarn(QStringLiteral("IDE halt: ") + QString::fromUtf8(e.what()));
    }
  }
  if (FNavigator)
    FNavigator->DetachIDE();
  if (FQvIDE) {
    if (FQvIDE->IsRunning()) {
      try {
        FQvIDE->Terminate();
      } catch (const Exception& e) {
        LogWarn(QStringLiteral("IDE terminate: ") + e.Message());
      } catch (const std::exception& e) {
        LogWarn(QStringLiteral("IDE terminate: ") + QString::fromUtf8(e.what()));
      }
    }
    TQuorvelIDE* engine = FQvIDE;
    // Cleared before the delete, so code called back during destruction finds no engine instead of
    // a half-destroyed one.
    FQvIDE = nullptr;
    delete engine;
  }
}

void TFrmMain::ResetSaveState()
{
  FSaveBusy = false;
  FSaveNeedsDfm = false;
  FSaveIndex = -1;
  ++FSaveGen;  // a late reply of the save before does nothing
}

QString TFrmMain::UnitModuleName(const TIDEDocument* ADoc)
{
  const QString module = ADoc->ModName.trimmed();
  if (!module.isEmpty())
    return module;
  // A unit without a module belongs to the main module when it is named MAIN, in any case, and
  // otherwise to the ordinary unit module.
  return ADoc->Name.trimmed().compare(kMainName, Qt::CaseInsensitive) == 0 ? kModuleMain : kUnitModule;
}

QString TFrmMain::UnitParamName(const TIDEDocument* ADoc, const QString& AModule)
{
  const QString name = ADoc->Name.trimmed();
  // Only the main unit gets a substitute for a blank name; for other modules the blank name is
  // returned as it is.
  if (name.isEmpty() && AModule.compare(kModuleMain, Qt::CaseInsensitive) == 0)
    return kMainName;
  return name;
}

QString TFrmMain::UnitKindName(const TIDEDocument* ADoc)
{
  const QString kind = ADoc->ValStr.trimmed();
  // A kind text already on the document wins over the one derived from its Kind, so a stored kind
  // is sent back unchanged.
  return kind.isEmpty() ? UnitKindTypeName(ADoc->Kind) : kind;
}

QString TFrmMain::NewGuidString() { return GUIDToString(CreateGUID(), true); }

// Looks the document up again by index on each call. Null when the engine or its project is gone
// or the index no longer fits: with 3 units, 0 to 2 are valid, and the idle value -1 is not.
TIDEDocument* TFrmMain::SaveDocument() const
{
  if (!FQvIDE || !FQvIDE->Project() || FSaveIndex < 0 || FSaveIndex >= FQvIDE->Project()->Count())
    return nullptr;
  return FQvIDE->Project()->GetDocument(FSaveIndex);
}

// Entry point of a save. A request that comes while another save is under way is dropped, not
// queued; save-all continues through HandlePersistSuccess once the running save has ended.
void TFrmMain::SaveUnitToApi(int AIndex)
{
  if (!FQvIDE || FSaveBusy || !FQvIDE->Project() || AIndex < 0 || AIndex >= FQvIDE->Project()->Count())
    return;
  if (SelectedFirmGuid().isEmpty() || SelectedProjectGuid().isEmpty()) {
    // Nothing can be stored without a firm and project: the unit stays dirty.
    AppToastService().Warning(Tr(QStringLiteral("Select a firm and project first.|Önce firma ve proje seçin.")));
    if (FNavigator && FNavigator->HasIDEForm()) {
      // The form is released and a save-all is stopped, since no reply will come to continue it.
      FNavigator->IDEForm()->SetPersistBusy(false);
      FNavigator->IDEForm()->CancelSaveAll();
    }
    return;
  }
  SendUnitCode(AIndex);
}

void TFrmMain::SendUnitCode(int AIndex)
{
  const TIDEDocument* doc = FQvIDE->Project()->GetDocument(AIndex);
  const QString module = UnitModuleName(doc);
  // The save's state is set before the row is sent: SendSaveRow takes FSaveGen as its ticket, and
  // the reply reads FSaveIndex and FSaveNeedsDfm.
  FSaveBusy = true;
  FSaveIndex = AIndex;
  FSaveNeedsDfm = doc->Kind == ukForm;
  ++FSaveGen;
  if (TIDEFormLink* form = FNavigator ? FNavigator->IDEForm() : nullptr)
    form->SetPersistBusy(true);
  // The last argument names the document field that receives the GUID if this row has to be
  // inserted. The form text uses GuidDes in the same way.
  SendSaveRow(module, UnitParamName(doc, module), UnitKindName(doc), doc->GuidCod.trimmed(), CodeForUpload(doc),
              &TIDEDocument::GuidCod);
}

// Second row of a form unit: a unit named Form1 is stored as Form1.dfm in the same module.
// FSaveGen is not raised, because both rows are one save and a reset must silence either reply.
void TFrmMain::SendFormText(int AIndex)
{
  const TIDEDocument* doc = FQvIDE->Project()->GetDocument(AIndex);
  SendSaveRow(UnitModuleName(doc), doc->Name.trimmed() + QStringLiteral(".dfm"), kFormDesignKind,
              doc->GuidDes.trimmed(), FormTextForUpload(doc), &TIDEDocument::GuidDes);
}

// One row of the save under way: updated, or inserted when never stored (its new GUID kept in
// AGuidField of the document). A reply to an earlier save does nothing.
void TFrmMain::SendSaveRow(const QString& AModule, const QString& AName, const QString& AKind, const QString& AGuid,
                           const QString& AText, QString TIDEDocument::*AGuidField)
{
  const int ticket = FSaveGen;
  const std::weak_ptr<void> alive = FGuard.Token();
  auto failed = [this, alive, ticket](TObject*, const TQuorvelApiError& e) {
    if (!alive.expired() && ticket == FSaveGen)
      HandleUnitSaveFailed(e);
  };
  // A blank GUID means the record was never stored.
  if (AGuid.isEmpty()) {
    QuorvelApiClient().Param().InsertUnit(
        SelectedFirmGuid(), SelectedProjectGuid(), AModule, AName, AKind, AText,
        [this, alive, ticket, AGuidField](TObject*, const TQuorvelParamInsertResult& AResult) {
          if (alive.expired() || ticket != FSaveGen)
            return;
          // The document is fetched again instead of keeping a pointer over the request, as the
          // project may have changed meanwhile. With the GUID kept, the next save updates this
          // record instead of inserting a second one.
          if (TIDEDocument* d = SaveDocument())
            d->*AGuidField = AResult.ParamGuid;
          HandleUnitSaveStep();
        },
        failed);
    return;
  }
  QuorvelApiClient().Param().UpdateUnit(
      SelectedFirmGuid(), SelectedProjectGuid(), AModule, AName, AKind, AGuid, AText,
      [this, alive, ticket](TObject*, const TQuorvelParamInsertResult&) {
        if (!alive.expired() && ticket == FSaveGen)
          HandleUnitSaveStep();
      },
      failed);
}

// Runs after each stored row and picks the next step. For a form unit the first reply finds
// FSaveNeedsDfm set, clears it and sends the form text, and the second reply finishes. For other
// units the first reply finishes.
void TFrmMain::HandleUnitSaveStep()
{
  if (!FSaveBusy || !FQvIDE)
    return;
  // The document has gone while its row was being sent: the save ends without reporting success.
  if (!SaveDocument()) {
    ResetSaveState();
    if (FNavigator && FNavigator->HasIDEForm()) {
      FNavigator->IDEForm()->SetPersistBusy(false);
      FNavigator->IDEForm()->CancelSaveAll();
    }
    return;
  }
  if (FSaveNeedsDfm) {
    FSaveNeedsDfm = false;
    SendFormText(FSaveIndex);
    return;
  }
  FinishUnitSave();
}

void TFrmMain::FinishUnitSave()
{
  // Copied because ResetSaveState sets the index to -1. The reset has to come before
  // HandlePersistSuccess: while FSaveBusy is set, SaveUnitToApi would refuse the next unit of a
  // save-all.
  const int index = FSaveIndex;
  ResetSaveState();
  TIDEFormLink* form = FNavigator ? FNavigator->IDEForm() : nullptr;
  if (!form)
    return;
  form->SetPersistBusy(false);
  form->HandlePersistSuccess(index);  // during save-all this may start the next save at once
  form->TrySaveToGitWorkspace();
}

// Ends the save at the first failed row and stops a save-all. If the form text fails, the code
// record is already stored and its GUID kept, so a retry updates that record; the form is not told
// of a success.
void TFrmMain::HandleUnitSaveFailed(const TQuorvelApiError& AError)
{
  if (!FSaveBusy)
    return;
  ResetSaveState();
  if (FNavigator && FNavigator->HasIDEForm()) {
    FNavigator->IDEForm()->SetPersistBusy(false);
    FNavigator->IDEForm()->CancelSaveAll();
  }
  AppToastService().Error(AError.UserMessage());
}

// The index is not needed: the workspace is saved as a whole after a unit was deleted.
void TFrmMain::RefreshWorkspaceAfterDelete(int)
{
  if (FQvIDE && FNavigator && FNavigator->HasIDEForm())
    FNavigator->IDEForm()->TrySaveToGitWorkspace();
}

// The publishing itself is run by the IDE form. HasIDEForm is asked first because IDEForm would
// make a missing form.
void TFrmMain::HandlePublishRequest()
{
  if (FNavigator && FNavigator->HasIDEForm())
    FNavigator->IDEForm()->StartPublishToApi();
}
