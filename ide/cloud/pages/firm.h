#pragma once
// The firm chooser after sign-in: the member's firms as a grid of cards, filtered by a search
// text; one firm is selected, can be renamed in the name editor (gear menu or Edit) and leads on
// to the project page. Every showing loads the list afresh.
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

#include <QList>

class TEdit;
class TFrameEditEntity;
class TGridLayout;
class TKitButton;
class TMenuItem;
class TPopupMenu;
class TRectangle;
class TVertScrollBox;
struct TQuorvelApiError;

class TFrameFirm : public TFrame {
public:
  explicit TFrameFirm(TComponent* AOwner = nullptr);
  ~TFrameFirm() override;

  static constexpr float kItemWidth = 356, kItemHeight = 148;
  static constexpr int kMaxNameLength = 50;
  enum : qint64 { kTagBody = 1, kTagBadge = 2, kTagAction = 4 };

  void ApplyStrings();
  void ActivatePage();
  bool HandleEscape();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void ScrCardsResized();
  void EdtSearchChangeTracking() { RebuildCards(); }
  void BtnNewClick() {}
  void BtnEditClick();
  void BtnContinueClick();
  void BtnBackClick();

  void LoadFirms();
  // The success step of a load: the list kept, busy cleared, the cards rebuilt.
  void ShowFirms(const QList<TAppFirm>& AFirms);
  void RebuildCards();
  void SelectCard(TObject* ASender);
  void OpenCard(TObject* ASender);
  void ShowCardMenu(TObject* ASender);
  void HandleEditConfirmed();

  const QList<TAppFirm>& AllFirms() const { return FAllFirms; }
  const QList<TAppFirm>& Firms() const { return FFirms; }
  const QString& SelectedGUID() const { return FSelectedGUID; }
  TFrameEditEntity* EditDialog() const { return FEditDlg; }
  TPopupMenu* CardMenu() const { return FCardMenu; }
  // The card host of a firm, or null.
  TControl* CardOf(const QString& AGuid) const;

  TRectangle* RectBg = nullptr;
  TLayout* LytPage = nullptr;
  TLayout* LytHeader = nullptr;
  TKitButton* BtnBack = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSubtitle = nullptr;
  TEdit* EdtSearch = nullptr;
  TLayout* LytSection = nullptr;
  TLabel* LblSection = nullptr;
  TRectangle* RectCount = nullptr;
  TLabel* LblCount = nullptr;
  TKitButton* BtnNew = nullptr;
  TKitButton* BtnEdit = nullptr;
  TLayout* LytFooter = nullptr;
  TKitButton* BtnContinue = nullptr;
  TLabel* LblError = nullptr;
  TVertScrollBox* ScrCards = nullptr;
  TGridLayout* LytCards = nullptr;
  TLabel* LblEmpty = nullptr;

  TAppPageEvent FOnGoTo;
  TNotifyEvent FOnBack;

private:
  void EnsureEditDialog();
  void CreateFirmCard(const TAppFirm& AFirm, bool ASelected);
  void ApplyCardSelection(TControl* ACard, bool ASelected);
  void RefreshCardSelection();
  void LayoutCards();
  void UpdateActionButtons();
  void UpdateCount();
  void UpdateEmptyState();
  void StyleCardActions();
  void EditSelected(bool AReportMissing);
  const TAppFirm* FindFirm(const QString& AGuid) const;
  void Failed(const TQuorvelApiError& AError);
  void GoTo(TAppPage APage);

  QList<TAppFirm> FAllFirms, FFirms;
  QString FSelectedGUID;
  bool FIsBusy = false;
  bool FIsReloading = false;
  TFrameEditEntity* FEditDlg = nullptr;
  TPopupMenu* FCardMenu = nullptr;
  TMenuItem* FMiEdit = nullptr;
  TWeakGuard FGuard;
};
