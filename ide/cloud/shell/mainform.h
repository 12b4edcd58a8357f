#pragma once
// The shell form: a fixed top bar (brand, breadcrumbs, help menu, language switch, avatar menu)
// above the host in which the page navigator shows one page. It owns the start-up (restoring a
// remembered sign-in), the reaction to an expired session, the sign-out question, window.json
// and the keys valid on every page (Ctrl+/, Enter and Esc for overlays).
#include "ide/cloud/apiparam.h"
#include "ide/cloud/shell/windowstate.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <memory>

class TAppNavigator;
class TFrameConfirmModal;
class TIDEDocument;
class TQuorvelIDE;
class TKitButton;
class TPopup;
class TRectangle;
struct TQuorvelApiError;

// Ctrl+/ (key 191 or 47, or the typed "/"), without Shift or Alt.
bool IsShortcutHelpKey(quint16 AKey, QChar AKeyChar, TShiftState AShift);

class TFrmMain : public TForm {
public:
  explicit TFrmMain(TComponent* AOwner = nullptr);
  ~TFrmMain() override;

  static constexpr float kTopBarHeight = 56;

  void FrmMainCreate();
  void FrmMainDestroy();
  void FrmMainResize();
  void FrmMainKeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift);

  void ApplyStrings();
  void UpdateLanguageButton();
  void BtnLanguageClick();
  void RefreshAuthChrome();
  void UpdateAvatar();
  void RefreshBreadcrumbs();
  // Sets a crumb's text and its width: the text's width in the label's font + 8 (8 per
  // character when the label is in no form), at least AMin (also for an empty text), at most AMax.
  static void FitCrumbLabel(TLabel* ALabel, const QString& AText, float AMin, float AMax);
  void LblCrumbFirmsClick();
  void LblCrumbFirmClick();
  void LblCrumbProjectClick();
  void RectAvatarBtnClick();
  void RectHelpBtnClick();
  void BtnMenuProfileClick();
  void BtnMenuLogoutClick();
  void BtnMenuShortcutsClick();
  void BtnMenuAboutClick();

  void RestoreSession();
  void FetchMemberProfile();
  void AskSignOut();
  void HandleSignOutConfirmed();
  void HandleUnauthorized();
  // Project opening (projectopen.cpp): the selected project's units listed, a missing main unit
  // created, then the IDE entered with the units as the project JSON.
  void LoadProjectAndOpenIDE();
  static bool HasMainUnit(const QList<TQuorvelParamItem>& AUnits);
  void CreateMainUnit(const QList<TQuorvelParamItem>& AUnits);
  void OpenProjectWithParams(const QList<TQuorvelParamItem>& AUnits);
  // Starts the IDE engine on the unit records (a JSON array), shows the IDE form and binds it.
  void OpenIDEWithJSON(const QString& AJson);
  void CancelPendingLoad();
  // Ends whatever the engine is doing and frees it; the IDE form stays, unbound.
  void ShutdownIDEEngine();
  const QString& LastOpenedJson() const { return FLastOpenedJson; }
  TQuorvelIDE* QvIDE() const { return FQvIDE; }

  // Unit saving (projectopen.cpp): one document at a time, its code record, then for a form
  // unit its form-text record. A record that was never stored is inserted and its new GUID kept.
  void SaveUnitToApi(int AIndex);
  void RefreshWorkspaceAfterDelete(int AIndex);
  static QString NewGuidString();
  void HandlePublishRequest();
  void ResetSaveState();
  bool SaveBusy() const { return FSaveBusy; }
  int SaveIndex() const { return FSaveIndex; }
  static QString UnitModuleName(const TIDEDocument* ADoc);
  static QString UnitParamName(const TIDEDocument* ADoc, const QString& AModule);
  static QString UnitKindName(const TIDEDocument* ADoc);

  void LoadWindowState();
  void ApplyWindowState();
  void CaptureWindowBounds();
  void SaveWindowState();

  TAppNavigator* Navigator() const { return FNavigator.get(); }
  TFrameConfirmModal* ConfirmModal() const { return FConfirmModal; }
  const TWindowBounds& WindowBounds() const { return FWin; }
  bool HasSavedWindow() const { return FHasSavedWindow; }
  bool WindowReady() const { return FWindowReady; }
  bool Restoring() const { return FRestoring; }

  TLayout* LytTopBar = nullptr;
  TRectangle* RectTopBar = nullptr;
  TLabel* LblTopBrand = nullptr;
  TLayout* LytBreadcrumbs = nullptr;
  TLabel* LblCrumbFirms = nullptr;
  TLabel* LblCrumbSep1 = nullptr;
  TLabel* LblCrumbFirm = nullptr;
  TLabel* LblCrumbSep2 = nullptr;
  TLabel* LblCrumbProject = nullptr;
  TLayout* LytHelp = nullptr;
  TRectangle* RectHelpBtn = nullptr;
  TLabel* LblHelpGlyph = nullptr;
  TPopup* PopupHelp = nullptr;
  TKitButton* BtnMenuShortcuts = nullptr;
  TKitButton* BtnMenuAbout = nullptr;
  TKitButton* BtnLanguage = nullptr;
  TKitButton* BtnApiDebug = nullptr;
  TLayout* LytAvatar = nullptr;
  TRectangle* RectAvatarBtn = nullptr;
  TLabel* LblAvatarInitials = nullptr;
  TPopup* PopupAvatar = nullptr;
  TLabel* LblMenuUserName = nullptr;
  TKitButton* BtnMenuProfile = nullptr;
  TKitButton* BtnMenuLogout = nullptr;
  TLayout* LytHost = nullptr;

private:
  void BuildTopBar();
  void StyleShellButtons();
  void HideApiDebugButton();
  void ReorderCrumbs();
  void HandleSessionRestoreFailure(const TQuorvelApiError& AError);
  void SendUnitCode(int AIndex);
  void SendFormText(int AIndex);
  void SendSaveRow(const QString& AModule, const QString& AName, const QString& AKind, const QString& AGuid,
                   const QString& AText, QString TIDEDocument::*AGuidField);
  void HandleUnitSaveStep();
  void HandleUnitSaveFailed(const TQuorvelApiError& AError);
  void FinishUnitSave();
  TIDEDocument* SaveDocument() const;
  void ForgetSessionInMemory();

  // A menu button's press that closed its menu (the popup closes on any press outside it): the
  // click of that press is skipped.
  struct TPopupToggle {
    bool JustClosed = false;
    bool Skip = false;
    void Press() { Skip = JustClosed; }
    bool TakeSkip() { const bool s = Skip; Skip = false; return s; }
  };
  void MenuClosed(TPopupToggle& AToggle);
  TPopupToggle FHelpToggle, FAvatarToggle;
  std::unique_ptr<TAppNavigator> FNavigator;
  TFrameConfirmModal* FConfirmModal = nullptr;
  int FProfileGen = 0, FProfileTicket = 0;
  int FLoadGen = 0, FLoadTicket = 0;
  QList<TQuorvelParamItem> FPendingOpenParams;
  TQuorvelIDE* FQvIDE = nullptr;
  bool FSaveBusy = false;
  bool FSaveNeedsDfm = false;
  int FSaveIndex = -1;
  int FSaveGen = 0;
  QString FLastOpenedJson;
  bool FProfileBusy = false;
  bool FRestoring = false;
  bool FRestoreSignedOut = false;
  bool FWindowReady = false;
  bool FHasSavedWindow = false;
  bool FDestroyed = false;
  TWindowBounds FWin;
  TWeakGuard FGuard;
};
