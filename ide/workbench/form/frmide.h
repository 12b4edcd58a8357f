// TFrmIDE: the window of the development environment. It holds no project data of its own: the
// project model, command host, component catalogue, script service and theme belong to the IDE
// engine and are handed over by Bind. The form builds every workbench panel once, in code, on a
// small fixed layout; wires the panels' events to its handlers; decides which panels are shown
// where; and drives the unit commands, run and debug, and the keyboard and view modes.
//
// The class is written by several hands: each marked section below belongs to one part of the
// form and is implemented in its own source file (frmide.cpp and frmide_dock.cpp, frmide_units.cpp,
// frmide_run.cpp, frmide_keys.cpp).
#pragma once

#include "ide/cloud/shell/ideformlink.h"
#include "ide/model/types.h"
#include "ide/workbench/form/keymap.h"
#include "ide/workbench/form/units_rows.h"
#include "ide/workbench/panels/activitybar.h"
#include "ide/workbench/panels/docklayout.h"
#include "ide/workbench/panels/panelflags.h"
#include "ide/workspace/cloudquery.h"
#include "platform/ui/uitypes.h"

#include <QString>
#include <QStringList>

#include <memory>

class TControl;
class TFrameAlertModal;
class TFrameAssets;
class TFrameCloudQuery;
class TFrameConfirmModal;
class TFrameDebug;
class TFrameDebugSession;
class TFrameDesigner;
class TFrameEditor;
class TFrameInspector;
class TFrameModeStrip;
class TFrameOutput;
class TFramePalette;
class TFrameSnippetModal;
class TFrameStructure;
class TFrameToolbar;
class TFrameUnitTabs;
class TFrameUnits;
class TFrameVersionControl;
class TIDEActivityBar;
class TIDEComponentCatalog;
class TIDECommandHost;
class TIDEDesignSession;
class TIDEDesigner;
class TIDEDockRegionHost;
class TIDEDocument;
class TIDEDocumentController;
class TIDEDraftStore;
class TIDEProject;
class TIDERightRail;
class TIDEScripterService;
class TIDETheme;
class TKitButton;
class TLabel;
class TLayout;
class TPopup;
class TRectangle;
class TSplitter;
class TTimer;
struct TCloudQueryTable;
struct TQvDebugState;
struct TQuorvelApiError;

// Which question the confirm overlay is asking.
enum TIDEPendingConfirm { pcNone, pcBack, pcCloseTab, pcDelete, pcRestoreDrafts };

class TFrmIDE : public TIDEFormLink, public IIDEKeyHost {
public:
  explicit TFrmIDE(TComponent* AOwner);
  ~TFrmIDE() override;

  // --- construction, panels, binding; panel visibility and dock
  // The shell's contract.
  void ApplyStrings() override;
  void ActivatePage() override;
  void SyncBoundsFrom(TForm* AForm) override;
  void Detach() override;
  void Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDECommandHost* ACommands,
            TIDEScripterService* AScripter, TIDETheme* ATheme) override;
  void ConfigureVersionControl(const QString& AWorkspace, const QString& ATitle,
                               const QString& ADescription) override;
  void RefreshStrings() override;

  TIDEProject* BoundProject() const { return FProject; }
  bool IsBound() const { return FIsBound; }
  // True while bound to a project and a command host and not being destroyed: every late
  // (asynchronous) reply checks it first and is dropped when it is false.
  bool IsBoundAlive() const;
  void ReloadUI();
  void ApplyChrome();

  // Panel visibility and the dock.
  void SetPanelVisible(TIDEDockPanelId AId, bool AVisible);
  bool IsPanelShown(TIDEDockPanelId AId) const;
  TIDEDockRegion PanelRegion(TIDEDockPanelId AId) const;
  QString PanelTitle(TIDEDockPanelId AId) const;
  TControl* PanelControl(TIDEDockPanelId AId) const;
  bool IsFormUnitActive() const;
  bool UnitsViewActive() const;
  bool AssetsViewActive() const;
  bool DebugViewActive() const;
  bool VersionControlViewActive() const;
  bool DebugSessionShown() const;
  bool CloudQueryShown() const;
  bool CloudQueryActive() const;
  bool UnitsOnRight() const;
  TFrameUnits* UnitsFrameFor(TIDEDockRegion ARegion) const;
  void ActivityChange(TObject* Sender, TIDEActivityView AView);
  void DockCloseRequest(TObject* Sender, TIDEDockPanelId AId);
  void ArrangeDock();
  void SaveDockLayout();
  void UpdateDesignAvailability();
  void ShowDesignPanels();
  void UpdateActivityBar();
  void ToolbarViewClick(TObject* Sender);
  void ViewPopupCheckChange(TObject* Sender);
  void CheckCloudTables();
  void RightRailCloudClick(TObject* Sender);
  void CloudWait(TObject* Sender, TIDECloudWaitKind AKind, bool ABusy);
  void CloudSchemaReady(TObject* Sender, const TCloudQueryTable& ATable);
  void CloudQueryResult(TObject* Sender, const TCloudQueryTable& ATable);
  void WorkspaceResized(TObject* Sender);
  void PositionModeStrip();
  void LayoutEditorMargins();
  void UpdateCloudChrome();

  // Leaving and the overlays.
  void BtnBackClick(TObject* Sender);
  void FrmIDEClose(TObject* Sender, TCloseAction& Action);
  bool AnyOverlayVisible() const;
  void HideOverlays();
  void ResetOutput();
  TFrameAlertModal* EnsureAlertModal();
  TFrameSnippetModal* EnsureSnippetModal();
  TFrameConfirmModal* EnsureConfirmModal();

  // The fixed layout.
  TLayout* LytHeader = nullptr;
  TKitButton* BtnBack = nullptr;
  TLabel* LblTitle = nullptr;
  TLayout* LytRoot = nullptr;
  TRectangle* RectBg = nullptr;
  TLayout* LytToolbarHost = nullptr;
  TRectangle* RectToolbar = nullptr;
  TLayout* LytTabsHost = nullptr;
  TRectangle* RectTabs = nullptr;
  TLayout* LytOutputHost = nullptr;
  TRectangle* RectOutput = nullptr;
  TSplitter* SplitOutput = nullptr;
  TLayout* LytBody = nullptr;
  TLayout* LytStartDock = nullptr;
  TRectangle* RectLeft = nullptr;
  TLayout* LytStructureHost = nullptr;
  TSplitter* SplitStartInner = nullptr;
  TLayout* LytInspectorHost = nullptr;
  TSplitter* SplitStartDock = nullptr;
  TSplitter* SplitEndDock = nullptr;
  TLayout* LytEndDock = nullptr;
  TRectangle* RectRight = nullptr;
  TLayout* LytUnitsHost = nullptr;
  TSplitter* SplitEndInner = nullptr;
  TLayout* LytPaletteHost = nullptr;
  TLayout* LytWorkspace = nullptr;
  TRectangle* RectEditor = nullptr;
  TLayout* LytModeHost = nullptr;
  TRectangle* RectMode = nullptr;

  // Read access for the hosts and the tests.
  TFrameToolbar* Toolbar() const { return FToolbar; }
  TFrameUnitTabs* Tabs() const { return FTabs; }
  TFrameModeStrip* ModeStrip() const { return FModeStrip; }
  TFrameEditor* Editor() const { return FEditor; }
  TFrameEditor* DfmEditor() const { return FDfmEditor; }
  TFrameDesigner* DesignView() const { return FDesignView; }
  TFrameUnits* Units() const { return FUnits; }
  TFrameUnits* UnitsRight() const { return FUnitsRight; }
  TFrameAssets* Assets() const { return FAssets; }
  TFrameCloudQuery* CloudQuery() const { return FCloudQuery; }
  TFrameStructure* Structure() const { return FStructure; }
  TFrameOutput* Output() const { return FOutput; }
  TFrameDebug* Debug() const { return FDebug; }
  TFrameDebugSession* DebugSession() const { return FDebugSession; }
  TFrameInspector* Inspector() const { return FInspector; }
  TFramePalette* Palette() const { return FPalette; }
  TFrameVersionControl* VersionControl() const { return FVC; }
  TLayout* GitHost() const { return FLayGitHost; }
  TIDEDesigner* Designer() const { return FDesigner.get(); }
  TIDEDocumentController* DocController() const { return FDocController.get(); }
  TIDEDesignSession* DesignSession() const { return FDesignSession.get(); }
  TIDEDockLayout* Dock() const { return FDock.get(); }
  TIDEDockRegionHost* DockLeft() const { return FDockLeft.get(); }
  TIDEDockRegionHost* DockRight() const { return FDockRight.get(); }
  TIDEDockRegionHost* DockBottom() const { return FDockBottom.get(); }
  TIDEActivityBar* ActivityBar() const { return FActivityBar.get(); }
  TIDERightRail* RightRail() const { return FRightRail.get(); }
  TPopup* ViewPopup() const { return FViewPopup; }
  const TIDEPanelFlags& PanelFlags() const { return FPanelFlags; }
  TIDEActivityView ActivityView() const { return FActivityView; }
  bool SidebarOpen() const { return FSidebarOpen; }
  bool CloudTablesAvailable() const { return FCloudTablesAvailable; }
  TIDEViewMode ViewMode() const { return FViewMode; }
  TFrameAlertModal* AlertModal() const { return FAlertModal; }
  TFrameConfirmModal* ConfirmModal() const { return FConfirmModal; }
  TFrameSnippetModal* SnippetModal() const { return FSnippetModal; }
  TTimer* DraftTimer() const { return FDraftTimer; }
  TIDEDraftStore* DraftStore() const { return FDraftStore.get(); }

  // --- unit commands, saving and publishing
  // The shell's persist calls: it sets the save busy around the rows it writes, then reports
  // the saved document (or the failure) and asks for the Git workspace copy.
  void StartPublishToApi() override;
  void SetPersistBusy(bool ABusy) override;
  void HandlePersistSuccess(int ADocIndex) override;
  void CancelSaveAll() override;
  bool TrySaveToGitWorkspace() override;
  bool PersistBusy() const { return FPendingSaveBusy; }
  void ResetPendingState();
  void NewUnit(TObject* Sender);
  void RenameUnit(TObject* Sender, int ADocIndex);
  void DeleteUnit(TObject* Sender, int ADocIndex);
  void ConfirmDeleteUnit();
  void DeleteActiveUnit();
  void TabsTabClose(TObject* Sender, int ADocIndex);
  void ToolbarSaveClick(TObject* Sender);
  void ToolbarSaveAllClick(TObject* Sender);
  void ConfirmConfirmed(TObject* Sender);
  void ConfirmCancelled(TObject* Sender);
  void ConfirmSaveAndExit(TObject* Sender);
  // Reason 1 leave, 2 close the tab AIndex. True when the question was raised (the caller
  // stops and the answer carries on); false when nothing needs asking.
  bool ConfirmUnsavedChanges(int AReason = 1, int AIndex = -1);
  // After flushing the active view: any open document dirty.
  bool HasUnsavedChanges();
  QString DirtyUnitNames() const;
  void FlushDesignerToDocument();
  // True when a save may start; writes the active view (and a form's design) into its document.
  bool PrepareActiveForSave();
  // Ctrl+S.
  void SaveActive() { ToolbarSaveClick(this); }
  // The lowest index above AAfter whose document is dirty, open or not; -1 when none.
  int NextDirtyIndex(int AAfter) const;
  void ShowFormSnippet(const QString& AName);
  void ShowFormAccessSnippet();
  // A cloud write (new unit, rename, delete, save, publish) is running; another must wait.
  bool CloudWriteBusy() const;
  bool SaveAllActive() const { return FSaveAllActive; }
  TIDEPendingConfirm PendingConfirm() const { return FPendingConfirm; }
  int PendingCloseIndex() const { return FPendingCloseIndex; }

  // --- run, debug and drafts
  void ToolbarCompileClick(TObject* Sender);
  void ToolbarRunClick(TObject* Sender);
  void ToolbarDebugClick(TObject* Sender);
  void ToolbarContinueClick(TObject* Sender);
  void ToolbarStopClick(TObject* Sender);
  void ToolbarStepOverClick(TObject* Sender);
  void ToolbarStepIntoClick(TObject* Sender);
  // Shift+F5.
  void HaltFromKey();
  void RunProject(bool ADebug);
  // Caption, title, toolbar, debug panels, hover evaluation and the exec line from the run state.
  void UpdateRunState();
  // 2 paused, 1 running, 0 idle.
  int RunState() const;
  // The document a unit name from the runner, a message or a panel means; -1 when none.
  int FindUnitIndex(const QString& AUnitName) const;
  // The script service's callbacks.
  void ScripterLog(TIDEMessageKind AKind, const QString& AText);
  void ScripterRunnerExit();
  void ScripterDebugPaused(const TQvDebugState& AState);
  void ScripterDebugRunning();
  void ScripterDebugEvaluated(const QString& AExpression, const QString& AValue, const QString& AError);
  // An uncaught script exception in the alert overlay, once per text and run. ALine: editor line.
  void ShowScriptException(const QString& AMessage, const QString& AUnitName = QString(), int ALine = 0);
  // AKernelLine: ALine is the runner's (stored) line.
  void JumpToSource(TObject* Sender, const QString& AUnitName, int ALine, bool AKernelLine);
  void ShowDebugState();
  void OutputActivateLine(TObject* Sender, const QString& ALine);
  void RefreshBreakpointSource();
  void BreakpointsChanged(TObject* Sender);
  void DebugWatchesChanged(TObject* Sender);
  // Sender: the editor frame asking (none: no expression).
  void EditorAddWatch(TObject* Sender = nullptr);
  void EditorHoverEvaluate(const QString& AExpr) { EditorHoverEvaluate(nullptr, AExpr); }
  void EditorHoverEvaluate(TObject* Sender, const QString& AExpr);
  void DebugQueryProcess(TObject* Sender, bool& ARunning, qint64& AProcess);
  // debug.json in the project's workspace folder; empty without both GUIDs.
  QString DebugStatePath() const;
  void LoadDebugState();
  void SaveDebugState();
  void ShowProjectLastError();
  void StartDrafts();
  void StopDrafts();
  void RestartDraftTimer();
  void WriteDrafts();
  void DraftTimerTimer(TObject* Sender);
  void FrmIDEDeactivate(TObject* Sender);
  void OfferDraftRestore();
  void RestoreDrafts();
  const QString& LastShownDebugException() const { return FLastShownDebugException; }
  bool LoadingDebug() const { return FLoadingDebug; }

  // --- keys and view modes
  void ProcessKeyDown(TObject* Sender, quint16& AKey, QChar& AKeyChar, TShiftState AShift);
  void ChangeViewMode(TObject* Sender, TIDEViewMode AMode);
  void ApplyViewMode();
  void FlushActiveDocument();
  void LoadActiveDocument();
  void RefreshUnitViews();
  void ActivateUnit(TObject* Sender, int ADocIndex);
  void TabsTabChange(TObject* Sender, int ADocIndex);
  void EnsureDesignerLoaded();
  void RebuildStructure();
  void CodeEditorContentChanged();
  void DfmEditorContentChanged();
  void DfmEditorViewAsForm();
  void DesignRequestCodeView();
  void PaletteClassPicked(TObject* Sender);
  void DesignerChanged(TObject* Sender);
  void DesignerSelectionChanged(TObject* Sender);
  void DesignerDelete(TObject* Sender);
  void DesignBeforeEdit(TObject* Sender);
  void DesignUndo(TObject* Sender);
  void DesignRedo(TObject* Sender);
  void DesignerViewAsText(TObject* Sender);
  void DesignerDefaultEvent(TObject* Sender);
  void DesignerToggleCodeDesign(TObject* Sender);
  void DesignerAccess(TObject* Sender);
  void StructureSelect(TObject* Sender, TControl* AControl);
  void StructureReparent(TObject* Sender, TControl* AChild, TControl* ANewParent);
  void InspectorChanged(TObject* Sender);
  void InspectorEventCreate(TObject* Sender, const QString& AObjectName, const QString& AEventName,
                            const QString& AHandlerName);
  void ToolbarLanguageClick(TObject* Sender);
  void ShowOptions();
  void OptionsThemeChanged(TObject* Sender);
  void OptionsAutosaveChanged(TObject* Sender);
  bool DesignDeleteSelected();
  void FindInFiles();
  // AScope: 0 every unit, 1 the open ones, 2 the active one.
  void SearchInFiles(const QString& AText, bool ACaseSensitive = false, bool AWholeWords = false, int AScope = 0);
  void SearchUnits();
  // The key map's host.
  TIDEKeyState KeyState() const override;
  bool KeyEscapeToOverlays() override;
  bool KeyEnterToOverlays() override;
  bool KeyToVisibleEditor(quint16& AKey, QChar& AKeyChar, TShiftState AShift) override;
  bool KeyDeleteSelected() override;
  bool KeyInspectorEscape() override;
  void KeyToDesignSurface(quint16& AKey, QChar& AKeyChar, TShiftState AShift) override;
  void KeyCommand(TIDEKeyCommand ACommand) override;

private:
  // --- construction, panels, binding; panel visibility and dock
  class TCodeView;
  class TDfmView;
  void BuildLayout();
  void BuildPanels();
  void WirePanelEvents();
  void BindDesignControllers();
  void ApplyThemeToPanels(TIDETheme* ATheme);
  void EnsureGitHost();
  void ForwardPublish(const QString& AJSON);
  void PresentRegion(TIDEDockRegionHost* AHost, TIDEDockRegion ARegion);
  int PanelRowOrder(TIDEDockPanelId AId, TIDEDockRegion ARegion) const;
  void CaptureDockSizes();
  void KeepDocksInBody();
  void ArrangeRootAligns();
  void RefreshAssetsPanel();
  void RefreshDebugPanels();
  void BuildViewPopup();
  void SyncViewPopup();
  bool Destroying() const { return FDestroying; }

  bool FIsBound = false;
  TIDEProject* FProject = nullptr;
  TIDEComponentCatalog* FCatalog = nullptr;
  TIDECommandHost* FCommands = nullptr;
  TIDEScripterService* FScripter = nullptr;
  TIDETheme* FTheme = nullptr;
  std::unique_ptr<TIDEDesigner> FDesigner;
  std::unique_ptr<TIDEDocumentController> FDocController;
  std::unique_ptr<TIDEDesignSession> FDesignSession;
  TFrameToolbar* FToolbar = nullptr;
  TFrameUnitTabs* FTabs = nullptr;
  TFrameModeStrip* FModeStrip = nullptr;
  TFrameEditor* FEditor = nullptr;
  TFrameEditor* FDfmEditor = nullptr;
  TFrameDesigner* FDesignView = nullptr;
  TFrameUnits* FUnits = nullptr;
  TFrameUnits* FUnitsRight = nullptr;
  TFrameAssets* FAssets = nullptr;
  TFrameCloudQuery* FCloudQuery = nullptr;
  bool FCloudTablesAvailable = false;
  int FCloudGateGen = 0;
  int FCloudGateTicket = 0;
  TFrameStructure* FStructure = nullptr;
  TFrameOutput* FOutput = nullptr;
  TFrameDebug* FDebug = nullptr;
  TFrameDebugSession* FDebugSession = nullptr;
  TFrameInspector* FInspector = nullptr;
  TFramePalette* FPalette = nullptr;
  TIDEViewMode FViewMode = vmCode;
  TIDEPanelFlags FPanelFlags;
  std::unique_ptr<TIDEDockLayout> FDock;
  std::unique_ptr<TIDEDockRegionHost> FDockLeft, FDockRight, FDockBottom;
  std::unique_ptr<TIDEActivityBar> FActivityBar;
  std::unique_ptr<TIDERightRail> FRightRail;
  TIDEActivityView FActivityView = avUnits;
  bool FSidebarOpen = true;
  bool FLastWasForm = false;
  TFrameVersionControl* FVC = nullptr;
  TLayout* FLayGitHost = nullptr;
  TPopup* FViewPopup = nullptr;
  bool FViewUpdating = false;
  TFrameAlertModal* FAlertModal = nullptr;
  TFrameSnippetModal* FSnippetModal = nullptr;
  TFrameConfirmModal* FConfirmModal = nullptr;
  TTimer* FDraftTimer = nullptr;
  std::unique_ptr<TCodeView> FCodeView;
  std::unique_ptr<TDfmView> FDfmView;
  bool FDestroying = false;
  // Late replies hold this weakly; the destructor clears it first.
  std::shared_ptr<TFrmIDE*> FAlive = std::make_shared<TFrmIDE*>(this);

  // --- unit commands, saving and publishing
  QString FPendingNewUnitName;
  TIDEUnitKind FPendingNewUnitKind = ukCode;
  QString FPendingNewUnitGuidCod;
  bool FPendingNewUnitBusy = false;
  bool FPendingSaveBusy = false;
  bool FSaveAllActive = false;
  bool FExitAfterSaveAll = false;
  bool FPendingDeleteBusy = false;
  bool FPendingDeleteNeedsDfm = false;
  bool FPendingRenameBusy = false;
  bool FPendingRenameNeedsDfm = false;
  int FPendingRenameIndex = -1;
  QString FPendingRenameOldName;
  QString FPendingRenameOldCod;
  QString FPendingRenameOldDes;
  bool FPublishBusy = false;
  int FPublishIndex = 0;
  bool FPublishNeedsDfm = false;
  TIDEPendingConfirm FPendingConfirm = pcNone;
  int FPendingCloseIndex = -1;
  // Each write's replies carry the ticket it started with; a later start or a reset drops them.
  quint64 FNewUnitTicket = 0;
  quint64 FRenameTicket = 0;
  quint64 FDeleteTicket = 0;
  quint64 FPublishTicket = 0;
  QString FPublishSentCod;
  QString FPublishSentDes;
  // What the last save asked of the shell carried (index -1: none noted).
  int FSaveSentIndex = -1;
  QString FSaveSentCod;
  QString FSaveSentDes;
  void NoteSavedTexts(int AIndex);
  void SaveDocumentTracked(int AIndex);
  void NewUnitCodeRowInserted(quint64 ATicket, const QString& AFirm, const QString& AProject, const QString& ACodeGuid);
  void FinishNewUnit(const QString& ACodeGuid, const QString& ADesGuid, const QList<TUnitRow>& ARows,
                     const QString& AFirm, const QString& AProject);
  bool CreateNewUnitLocally(const QString& AName, TIDEUnitKind AKind, const QString& ACodeGuid,
                            const QString& ADesGuid);
  void RollBackNewUnitRows(quint64 ATicket, const QString& AFirm, const QString& AProject, QList<TUnitRow> ARows);
  void UpdateRenamedUnit(int AIndex);
  void SendRenameRow(quint64 ATicket, const TUnitRow& ARow, bool AFormText);
  void RenameRowWritten();
  void RenameRowFailed(const TQuorvelApiError& AError, bool AFormText);
  void RollbackRename();
  void FinishDelete(const QString& ACodeGuid, const QString& AName);
  void EndPublish();
  void PublishNextUnit();
  void SendPublishRow(const TUnitRow& ARow);
  void PublishRowWritten();
  void RebuildUnitTabs();

  // --- run, debug and drafts
  QString FLastShownDebugException;
  std::unique_ptr<TIDEDraftStore> FDraftStore;
  bool FLoadingDebug = false;
  // The project's breakpoint list as the code editor's gutter sees it (shared: the type stays
  // incomplete here).
  // The last-error request's ticket: a reply to an earlier request (or binding) is dropped.
  int FLastErrorGen = 0;
  // The debug frame shows the runner's lines as editor lines once the form has given it the map.
  bool FDebugLinesMapped = false;

  // --- keys and view modes
  TIDEOverlayFocus OverlayFocus(const TControl* AFocus) const;
  bool LoadDesignerOrShowText();
  // The designed control of that name (null when there is none).
  TControl* DesignedControl(const QString& AName) const;
  // The code, form-text and SQL memos map their keys through ProcessKeyDown before their own
  // handlers; installed once (the first ApplyViewMode of the constructor).
  void RouteMemoKeys();
  QList<class TSyntaxMemo*> RoutedMemos() const;
  bool FMemoKeysRouted = false;
  void ShowSearchResults(bool AHits);
  struct TIDEOptionsRequest* FOptionsRequest = nullptr;
};
