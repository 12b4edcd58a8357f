#pragma once
// The project page: the selected firm's projects as a grid of cards with a search box, a kind
// filter and nine sort orders; create, rename, delete and open. JavaScript projects are listed but
// answer every action with a notice that they open in the web IDE. Opening hands the project to
// the shell through FOnOpenIDE.
#include "ide/model/applib.h"
#include "ide/model/apptypes.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

#include <QHash>
#include <QList>

class TComboBox;
class TEdit;
class TFrameConfirmModal;
class TFrameEditEntity;
class TGridLayout;
class TKitButton;
class TMenuItem;
class TPopupMenu;
class TRectangle;
class TVertScrollBox;
struct TQuorvelApiError;

class TFrameProject : public TFrame {
public:
  explicit TFrameProject(TComponent* AOwner = nullptr);
  ~TFrameProject() override;

  static constexpr float kItemWidth = 396, kItemHeight = 216;
  // Integer tags of a card's parts.
  enum : qint64 {
    kTagBody = 1, kTagBadge = 2, kTagAction = 4, kTagUnits = 5, kTagCreated = 6, kTagUpdated = 7, kTagDiskBox = 8,
    kTagDiskCaption = 9, kTagDiskValue = 10, kTagDiskBar = 11, kTagTrafficCaption = 12, kTagTrafficValue = 13,
    kTagTrafficBar = 14, kTagTrafficBox = 17, kTagMembers = 18, kTagDisabledHost = 20
  };

  void ApplyStrings();
  void ActivatePage();
  bool HandleEscape();
  void SetBusy(bool AValue);
  bool IsBusy() const { return FIsBusy; }
  void ShowError(const QString& AText);

  void ScrCardsResized();
  void EdtSearchChangeTracking() { RebuildCards(); }
  void CboSortChange();
  void BtnKindClick(TObject* ASender);
  void BtnNewClick();
  void BtnEditClick();
  void BtnDeleteClick();
  void BtnOpenClick();
  void BtnBackClick();

  void LoadProjects();
  // The success step of a load: the list kept, busy cleared, the cards rebuilt.
  void ShowProjects(const QList<TAppProject>& AProjects);
  void RebuildCards();
  void SelectCard(TObject* ASender);
  void OpenCard(TObject* ASender);
  void ShowCardMenu(TObject* ASender);
  void HandleEditConfirmed();
  void HandleDeleteConfirmed();

  // Card building (projectcard.cpp).
  TControl* CreateProjectCard(const TAppProject& AProject, bool ASelected, qint64 AMaxDisk, qint64 AMaxTraffic);
  // A card made earlier for the same record shown again: its selection and its bars (relative to
  // the largest project on show) brought up to date.
  void ReuseProjectCard(TControl* ACard, const TAppProject& AProject, bool ASelected, qint64 AMaxDisk, qint64 AMaxTraffic);
  // The cards of the list that are shown at once: those down to one viewport below the visible
  // part of the grid (all of them before the page has a size).
  int CardsShownAtOnce() const;
  // Makes or shows the next cards of a rebuild whose cards below the view follow in later loop
  // turns (for at most kRevealSliceMs per turn).
  void RevealPendingCards(int AGeneration);
  bool RevealPending() const { return !FPendingReveal.isEmpty(); }
  static constexpr int kShownAtOnceMin = 24;
  static constexpr qint64 kRevealSliceMs = 30;
  // True when two records give the same card.
  static bool SameCardData(const TAppProject& A, const TAppProject& B);
  void RefreshCardTexts();
  static void SetUsageBar(TControl* ABar, float AFraction);
  static void FitChipWidth(TControl* AChip);
  // The first control with the tag in a depth-first search of the card (the card itself first).
  static TControl* FindTagged(TControl* ACard, qint64 ATag);

  const QList<TAppProject>& AllProjects() const { return FAllProjects; }
  const QList<TAppProject>& Projects() const { return FProjects; }
  const QString& SelectedGUID() const { return FSelectedGUID; }
  TProjectCardKind Kind() const { return FKind; }
  TFrameEditEntity* EditDialog() const { return FEditDlg; }
  TFrameConfirmModal* ConfirmDialog() const { return FConfirmDlg; }
  TPopupMenu* CardMenu() const { return FCardMenu; }
  TControl* CardOf(const QString& AGuid) const;

  TRectangle* RectBg = nullptr;
  TLayout* LytPage = nullptr;
  TLayout* LytHeader = nullptr;
  TKitButton* BtnBack = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSubtitle = nullptr;
  TLayout* LytToolbar = nullptr;
  TEdit* EdtSearch = nullptr;
  TComboBox* CboSort = nullptr;
  TKitButton* BtnNew = nullptr;
  TLayout* LytKind = nullptr;
  TKitButton* BtnKindAll = nullptr;
  TKitButton* BtnKindCloud = nullptr;
  TKitButton* BtnKindStandard = nullptr;
  TKitButton* BtnKindJs = nullptr;
  TLayout* LytSection = nullptr;
  TLabel* LblSection = nullptr;
  TRectangle* RectCount = nullptr;
  TLabel* LblCount = nullptr;
  TLayout* LytSelection = nullptr;
  TKitButton* BtnEdit = nullptr;
  TKitButton* BtnDelete = nullptr;
  TLayout* LytFooter = nullptr;
  TKitButton* BtnOpen = nullptr;
  TLabel* LblError = nullptr;
  TVertScrollBox* ScrCards = nullptr;
  TGridLayout* LytCards = nullptr;
  TLabel* LblEmpty = nullptr;

  TAppPageEvent FOnGoTo;
  TNotifyEvent FOnOpenIDE;

private:
  void EnsureDialogs();
  void FillSortItems();
  TProjectCardSort CurrentSort() const;
  void StyleKindButtons();
  void ApplyCardSelection(TControl* ACard, bool ASelected);
  void RefreshCardSelection();
  void LayoutCards();
  void UpdateActionButtons();
  void UpdateCount();
  void UpdateEmptyState();
  void EditSelected();
  const TAppProject* FindProject(const QString& AGuid) const;
  QString SelectedFirmGuid() const;
  void Failed(const TQuorvelApiError& AError);
  void GoTo(TAppPage APage);
  void NoticeWebIDE();

  QList<TAppProject> FAllProjects, FProjects;
  // The cards by GUID (upper case): each with the record and the language it was made from. A
  // card whose project is filtered out stays, hidden, so typing in the search box only shows and
  // hides cards; a card whose record or language changed is made again.
  struct TCachedCard {
    TControl* Card = nullptr;
    TAppProject Project;
    QString Language;
  };
  QHash<QString, TCachedCard> FCardCache;
  // A card of the list still to come: to be shown (or moved behind the ones before it), or made
  // (no card yet) from FProjects[Index].
  struct TPendingCard {
    TControl* Card = nullptr;
    int Index = -1;
  };
  TControl* MakeCachedCard(const TAppProject& AProject, qint64 AMaxDisk, qint64 AMaxTraffic);
  void QueueReveal(int AGeneration);
  QList<TPendingCard> FPendingReveal;
  bool FRevealMoves = false;  // the tail is restacked as it comes (cards of it were still to be made)
  qint64 FRevealMaxDisk = 0, FRevealMaxTraffic = 0;
  int FRevealGen = 0;
  QString FSelectedGUID;
  QString FDeleteGUID;  // the project the open confirmation asks about
  bool FIsBusy = false;
  bool FIsReloading = false;
  bool FIsFillingSort = false;
  TProjectCardKind FKind = pckAll;
  TFrameEditEntity* FEditDlg = nullptr;
  TFrameConfirmModal* FConfirmDlg = nullptr;
  TPopupMenu* FCardMenu = nullptr;
  TMenuItem* FMiEdit = nullptr;
  TMenuItem* FMiDelete = nullptr;
  TWeakGuard FGuard;
};
