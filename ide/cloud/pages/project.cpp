/*
 * Lists the selected firm's projects as cards that can be searched, filtered, sorted, opened,
 * created, renamed and deleted. LoadProjects fetches the list into FAllProjects; RebuildCards
 * derives the shown FProjects from it and matches cards to them, reusing cached ones and leaving
 * those far below the view to later turns of the main loop. The selection is held as a GUID, not a
 * pointer, so it outlives each reload. Requests run between SetBusy(true) and SetBusy(false), and
 * a change on the server is followed by a fresh load. ActivatePage must run first, as it resets
 * the state and creates the dialogs.
 */
#include "ide/cloud/pages/project.h"

#include "ide/cloud/apifirm.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/cardgrid.h"
#include "ide/cloud/pages/cardstyle.h"
#include "ide/cloud/pages/editentity.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/pages/paintlog.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/workbench/kit/icons.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"

#include <QElapsedTimer>
#include <QSet>
#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>

using namespace pagekit;

namespace {
void WithIcon(TKitButton* ABtn, const QString& AIcon, TAlphaColor AColor)
{
  SetButtonIcon(ABtn, AIcon, AColor, TAlignLayout::Left);
}

// The tag carries the project kind that BtnKindClick and StyleKindButtons read back. AX only ranks
// the left-aligned buttons; their final place comes from the widths and margins.
TKitButton* KindButton(TLayout* AParent, TComponent* AOwner, const char* AName, float AWidth, qint64 ATag, float AX)
{
  TKitButton* b = Add<TKitButton>(AParent, AOwner, AName);
  b->SetAlign(TAlignLayout::Left);
  b->SetWidth(AWidth);
  b->Margins()->SetRight(8);
  b->SetTag(ATag);
  b->Position()->SetX(AX);
  return b;
}

// The position of an entry is its meaning: CurrentSort casts the chosen index straight to
// TProjectCardSort, so this order and that enum have to change together.
constexpr const char* kSortTexts[] = {
    "Default|Varsayılan",        "Name A-Z|Ad A-Z",           "Created (newest)|Oluşturma (yeni)",
    "Created (oldest)|Oluşturma (eski)", "Updated (newest)|Güncelleme (yeni)", "Updated (oldest)|Güncelleme (eski)",
    "Disk (largest)|Disk (büyük)", "Traffic (largest)|Trafik (büyük)", "Code (largest)|Kod (büyük)"};
}  // namespace

TFrameProject::TFrameProject(TComponent* AOwner) : TFrame(AOwner)
{
  SetAlign(TAlignLayout::Client);
  const TListPageTop top = BuildListPageTop(this);
  RectBg = top.RectBg;
  LytPage = top.LytPage;
  LytHeader = top.LytHeader;
  BtnBack = top.BtnBack;
  LblTitle = top.LblTitle;

  LblSubtitle = PlainLabel(LytPage, this, "LblSubtitle", 13, kListSubtitle);
  LblSubtitle->SetAlign(TAlignLayout::Top);
  LblSubtitle->SetHeight(22);
  LblSubtitle->Margins()->SetBottom(14);
  // The Y values of the top-aligned rows (41, 100, 200, 300) only fix their order; heights and
  // margins decide where they end up.
  LblSubtitle->Position()->SetY(41);

  LytToolbar = Add<TLayout>(LytPage, this, "LytToolbar");
  LytToolbar->SetAlign(TAlignLayout::Top);
  LytToolbar->SetHeight(40);
  LytToolbar->Margins()->SetBottom(8);
  LytToolbar->Position()->SetY(100);
  BtnNew = Add<TKitButton>(LytToolbar, this, "BtnNew");
  BtnNew->SetAlign(TAlignLayout::Right);
  BtnNew->SetWidth(120);
  CboSort = Add<TComboBox>(LytToolbar, this, "CboSort");
  CboSort->SetAlign(TAlignLayout::Right);
  CboSort->SetWidth(200);
  CboSort->Margins()->SetRight(10);
  CboSort->Position()->SetX(0);
  EdtSearch = Add<TEdit>(LytToolbar, this, "EdtSearch");
  EdtSearch->SetAlign(TAlignLayout::Client);
  EdtSearch->Margins()->SetRight(10);
  EdtSearch->OnChangeTracking =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->EdtSearchChangeTracking(); });
  CboSort->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->CboSortChange(); });

  LytKind = Add<TLayout>(LytPage, this, "LytKind");
  LytKind->SetAlign(TAlignLayout::Top);
  LytKind->SetHeight(32);
  LytKind->Margins()->SetBottom(12);
  LytKind->Position()->SetY(200);
  BtnKindAll = KindButton(LytKind, this, "BtnKindAll", 72, pckAll, 0);
  BtnKindCloud = KindButton(LytKind, this, "BtnKindCloud", 88, pckCloud, 100);
  BtnKindStandard = KindButton(LytKind, this, "BtnKindStandard", 100, pckStandard, 200);
  BtnKindJs = KindButton(LytKind, this, "BtnKindJs", 56, pckJavaScript, 300);
  for (TKitButton* b : {BtnKindAll, BtnKindCloud, BtnKindStandard, BtnKindJs})
    b->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameProject*>(d)->BtnKindClick(s); });

  const TSectionLine section = AddSectionLine(LytPage, this, 300);
  LytSection = section.LytSection;
  LblSection = section.LblSection;
  RectCount = section.RectCount;
  LblCount = section.LblCount;
  // The selection strip stays hidden; its Edit and Delete keep their handlers.
  LytSelection = Add<TLayout>(LytSection, this, "LytSelection");
  LytSelection->SetAlign(TAlignLayout::Right);
  LytSelection->SetWidth(220);
  LytSelection->SetVisible(false);
  BtnEdit = Add<TKitButton>(LytSelection, this, "BtnEdit");
  BtnEdit->SetAlign(TAlignLayout::Left);
  BtnEdit->SetWidth(100);
  BtnDelete = Add<TKitButton>(LytSelection, this, "BtnDelete");
  BtnDelete->SetAlign(TAlignLayout::Right);
  BtnDelete->SetWidth(100);

  const TListPageFooter footer = AddListPageFooter(LytPage, this, "BtnOpen");
  LytFooter = footer.LytFooter;
  BtnOpen = footer.BtnMain;
  LblError = footer.LblError;

  const TCardGrid grid = AddCardGrid(LytPage, this, kItemWidth, kItemHeight, TNotifyEvent::Make(this, [](void* d, TObject*) {
    static_cast<TFrameProject*>(d)->ScrCardsResized();
  }));
  ScrCards = grid.ScrCards;
  LytCards = grid.LytCards;
  LblEmpty = grid.LblEmpty;

  BtnBack->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->BtnBackClick(); });
  BtnNew->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->BtnNewClick(); });
  BtnEdit->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->BtnEditClick(); });
  BtnDelete->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->BtnDeleteClick(); });
  BtnOpen->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->BtnOpenClick(); });
}

// Replies still under way hold only a weak token of FGuard, so they find it expired and do not
// touch the deleted page.
TFrameProject::~TFrameProject()
{
  delete FEditDlg;
  FEditDlg = nullptr;
  delete FConfirmDlg;
  FConfirmDlg = nullptr;
}

QString TFrameProject::SelectedFirmGuid() const
{
  return AppContext().SelectedFirm().GUID;
}

// Runs on each activation and can be repeated: it sets texts and styles anew but leaves the list,
// the selection and the chosen sort alone. It also clears the error line, so an error has to be
// shown after it.
void TFrameProject::ApplyStrings()
{
  BtnBack->SetText(Tr(QStringLiteral("Back|Geri")));
  StylePageButton(BtnBack, false);
  WithIcon(BtnBack, QStringLiteral("chevrons-left"), kCardText);
  LblTitle->SetText(Tr(QStringLiteral("Projects|Projeler")));
  const QString firm = SelectedFirmGuid().isEmpty() ? QString() : AppContext().SelectedFirm().Name;
  LblSubtitle->SetText(!SelectedFirmGuid().isEmpty() ? firm
                                                     : Tr(QStringLiteral("Manage and open projects|Projeleri yönetin ve açın")));
  EdtSearch->SetTextPrompt(Tr(QStringLiteral("Search projects...|Proje ara...")));
  LblSection->SetText(Tr(QStringLiteral("Your projects|Projeleriniz")));
  BtnNew->SetText(Tr(QStringLiteral("New project|Yeni proje")));
  StylePageButton(BtnNew, true);
  WithIcon(BtnNew, QStringLiteral("plus"), TAlphaColors::White);
  BtnEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
  StylePageButton(BtnEdit, false);
  WithIcon(BtnEdit, QStringLiteral("pen"), kCardText);
  BtnDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
  StylePageButton(BtnDelete, false);
  WithIcon(BtnDelete, QStringLiteral("trash"), kCardText);
  BtnOpen->SetText(Tr(QStringLiteral("Open|Aç")));
  StylePageButton(BtnOpen, true);
  WithIcon(BtnOpen, QStringLiteral("folder-open"), TAlphaColors::White);
  BtnKindAll->SetText(Tr(QStringLiteral("All|Tümü")));
  BtnKindCloud->SetText(Tr(QStringLiteral("Cloud|Bulut")));
  BtnKindStandard->SetText(Tr(QStringLiteral("Standard|Standart")));
  BtnKindJs->SetText(QStringLiteral("JS"));
  StyleKindButtons();
  LblEmpty->SetText(Tr(QStringLiteral("No projects found.|Proje bulunamadı.")));
  FillSortItems();
  // The cards outlive a call of this method, so their action buttons are styled again here along
  // with the page's own.
  for (TControl* card : LytCards->ChildControls())
    if (auto* b = dynamic_cast<TKitButton*>(FindTagged(card, kTagAction)))
      StyleGearButton(b);
  // The menu is made on its first use, so its items can still be null.
  if (FMiEdit)
    FMiEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
  if (FMiDelete)
    FMiDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
  RefreshCardTexts();
  ShowError(QString());
  UpdateActionButtons();
  UpdateCount();
}

void TFrameProject::StyleKindButtons()
{
  for (TKitButton* b : {BtnKindAll, BtnKindCloud, BtnKindStandard, BtnKindJs})
    StylePageButton(b, b->Tag() == FKind);
}

// Refills the box in the current language and keeps the chosen position. With nothing chosen yet
// the index is -1 and becomes 0, the default sort. The flag makes CboSortChange ignore the changes
// made here, which would otherwise rebuild the cards.
void TFrameProject::FillSortItems()
{
  int index = CboSort->ItemIndex();
  FIsFillingSort = true;
  CboSort->Items()->Clear();
  for (const char* t : kSortTexts)
    CboSort->Items()->Add(Tr(QString::fromUtf8(t)));
  if (index < 0 || index >= CboSort->Count())
    index = 0;
  CboSort->SetItemIndex(index);
  FIsFillingSort = false;
}

// An empty choice (-1) counts as 0, the first sort.
TProjectCardSort TFrameProject::CurrentSort() const
{
  return TProjectCardSort(std::max(0, int(CboSort->ItemIndex())));
}

// Starts the page afresh: search, sort, kind, selection and both lists are reset before loading,
// so nothing of the firm shown earlier can be acted on. The card cache stays; RebuildCards drops
// the entries that no longer match.
void TFrameProject::ActivatePage()
{
  ShowError(QString());
  EdtSearch->SetText(QString());
  FIsFillingSort = true;
  CboSort->SetItemIndex(CboSort->Count() > 0 ? 0 : -1);
  FIsFillingSort = false;
  FKind = pckAll;
  FSelectedGUID.clear();
  FAllProjects.clear();
  FProjects.clear();
  ++FRevealGen;  // what a rebuild still had to show or make is dropped
  FPendingReveal.clear();
  LblEmpty->SetVisible(false);
  EnsureDialogs();
  // Has to come before LoadProjects, because it clears the error line, where LoadProjects may
  // report that no firm is selected.
  ApplyStrings();
  LoadProjects();
}

// Creates each dialog once and keeps it for later use. The methods that open a dialog call this
// first, so they need not rely on ActivatePage having run.
void TFrameProject::EnsureDialogs()
{
  if (!FEditDlg) {
    FEditDlg = MakeOverlay<TFrameEditEntity>(this, QStringLiteral("EditDlg"));
    FEditDlg->FOnConfirmed =
        TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->HandleEditConfirmed(); });
  }
  if (!FConfirmDlg) {
    FConfirmDlg = MakeOverlay<TFrameConfirmModal>(this, QStringLiteral("ConfirmDlg"));
    FConfirmDlg->OnConfirmed =
        TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->HandleDeleteConfirmed(); });
  }
}

// The confirmation is asked before the edit dialog, and only a visible one gets the key. False
// means that no dialog was open and the caller may handle Escape itself.
bool TFrameProject::HandleEscape()
{
  if (FConfirmDlg && FConfirmDlg->Visible())
    return FConfirmDlg->HandleEscape();
  if (FEditDlg && FEditDlg->Visible())
    return FEditDlg->HandleEscape();
  return false;
}

// Fetches the list of the selected firm. Without a firm it empties the cards instead of sending a
// request, and then shows the reason. Callers set FSelectedGUID beforehand when a certain project
// should be selected once the list arrives.
void TFrameProject::LoadProjects()
{
  const QString firm = SelectedFirmGuid();
  if (firm.isEmpty()) {
    FAllProjects.clear();
    RebuildCards();
    ShowError(Tr(QStringLiteral("Please select a firm first.|Lütfen önce bir firma seçin.")));
    return;
  }
  ShowError(QString());
  SetBusy(true);
  // The callbacks capture this, so they test the token before touching any member; the page may be
  // gone when the reply comes.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Project().ListByFirm(
      firm,
      [this, alive](TObject*, const QList<TAppProject>& AProjects) {
        if (alive.expired())
          return;
        ShowProjects(AProjects);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e);
      });
}

void TFrameProject::ShowProjects(const QList<TAppProject>& AProjects)
{
  FAllProjects = AProjects;
  // Must come before the rebuild: UpdateActionButtons and UpdateEmptyState read the flag, and
  // would still see the page as busy.
  SetBusy(false);
  RebuildCards();
}

// Locks the controls that would start another request or rebuild while one runs. The empty message
// is hidden at the start and not brought back at the end; that is left to the next RebuildCards.
void TFrameProject::SetBusy(bool AValue)
{
  // Set first, since UpdateActionButtons derives the enabled states from it.
  FIsBusy = AValue;
  UpdateActionButtons();
  EdtSearch->SetEnabled(!AValue);
  CboSort->SetEnabled(!AValue);
  for (TKitButton* b : {BtnKindAll, BtnKindCloud, BtnKindStandard, BtnKindJs})
    b->SetEnabled(!AValue);
  if (AValue)
    LblEmpty->SetVisible(false);
}

void TFrameProject::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

// Brings the cards in line with the lists, search text, kind and sort. It filters and sorts into
// FProjects, settles the selection, drops outdated cards, reuses or makes those near the view, and
// queues the rest for RevealPendingCards. It makes no request, so it can run after any change of
// filter or sort. Pointers from FindProject are invalid afterwards, as FProjects is replaced.
void TFrameProject::RebuildCards()
{
  if (FIsReloading)
    return;
  // Holds FIsReloading until the method returns by any path, so that events raised by the changes
  // below cannot start a second rebuild inside this one.
  const TFlagScope reloading(FIsReloading);
  // A reveal already queued carries the old number and returns without doing anything. Its indexes
  // refer to the previous FProjects and must not be used on the new one.
  ++FRevealGen;
  FPendingReveal.clear();

  FProjects = FilterProjectsByKind(FilterProjectsByText(FAllProjects, EdtSearch->Text()), FKind);
  SortProjects(FProjects, CurrentSort());
  // A selection still in the list is kept. Otherwise the first project that is not a JavaScript
  // one is taken; if there is none the GUID stays empty and Open is disabled.
  if (!FindProject(FSelectedGUID)) {
    FSelectedGUID.clear();
    for (const TAppProject& p : FProjects)
      if (!IsJavaScriptProject(p)) {
        FSelectedGUID = p.GUID;
        break;
      }
  }
  // The maxima are those of the filtered list, so they can change with every search. That is why
  // cached cards are also given them again below.
  const qint64 maxDisk = MaxDiskBytes(FProjects);
  const qint64 maxTraffic = MaxTrafficBytes(FProjects);
  const QString language = AppContext().Language();
  // Cards of projects that are gone, changed or made in another language go; so do the cards
  // made for a repeated GUID, which are never kept.
  QHash<QString, const TAppProject*> all;
  // The pointers lead into FAllProjects, which must not change while this map is in use.
  // Upper-case keys match those of the card cache, so GUIDs differing only in case are the same
  // project.
  for (const TAppProject& p : FAllProjects)
    all.insert(p.GUID.toUpper(), &p);
  QSet<TControl*> cached;
  for (auto it = FCardCache.begin(); it != FCardCache.end();) {
    const TAppProject* p = all.value(it.key());
    if (!p || it->Language != language || !SameCardData(*p, it->Project)) {
      // The card is deleted before its entry is erased, so the cache never keeps a pointer to a
      // deleted card.
      delete it->Card;
      it = FCardCache.erase(it);
    } else {
      cached.insert(it->Card);
      ++it;
    }
  }
  const QList<TControl*> children = LytCards->ChildControls();  // a copy: deleting changes the list
  for (TControl* c : children)
    if (!cached.contains(c))
      delete c;
  // The cards down to a screen below the view are made or reused now, in the list's order; the
  // rest of the list follows in later turns of the loop. A card that is not in the list hides.
  FRevealMaxDisk = maxDisk;
  FRevealMaxTraffic = maxTraffic;
  LayoutCards();  // the grid's height for the whole list
  // Splits the list into head and tail. With 30 projects and 21 shown at once, indexes 0 to 20 are
  // made now and 21 to 29 go to the tail. A short list has no tail.
  const int now = std::min(CardsShownAtOnce(), int(FProjects.size()));
  QSet<TControl*> used;
  QList<TControl*> head, wanted;
  QList<TPendingCard> tail;
  bool tailMakes = false;
  for (int i = 0; i < FProjects.size(); ++i) {
    const TAppProject& p = FProjects[i];
    auto it = FCardCache.find(p.GUID.toUpper());
    // A card can stand for one list entry only. For the GUIDs A, B, A the first A takes the cached
    // card; the last finds it in use, so it gets a card of its own, which the next rebuild
    // deletes.
    TControl* card = it != FCardCache.end() && !used.contains(it->Card) ? it->Card : nullptr;
    if (card)
      ReuseProjectCard(card, p, SameText(p.GUID, FSelectedGUID), maxDisk, maxTraffic);
    else if (i < now)
      card = MakeCachedCard(p, maxDisk, maxTraffic);
    if (i < now) {
      head << card;
    } else {
      // A null card means that it still has to be made; the index tells for which project.
      tail << TPendingCard{card, i};
      tailMakes |= card == nullptr;
    }
    if (card) {
      used.insert(card);
      wanted << card;
    }
  }
  // The grid places cards in child order, so these lists hold the present order of the cards in
  // use, to be compared with the wanted one.
  QList<TControl*> stacked, stackedHead;
  const QSet<TControl*> headSet(head.begin(), head.end());
  for (TControl* c : LytCards->ChildControls()) {
    if (!used.contains(c)) {
      c->SetVisible(false);
      continue;
    }
    stacked << c;
    if (headSet.contains(c))
      stackedHead << c;
  }
  // Tells RevealPendingCards whether tail cards must also be moved to the end. When all cards
  // exist the order is settled here, and showing them is enough.
  FRevealMoves = tailMakes;
  if (!tailMakes) {
    // Everything exists: restacked only when the order differs (filtering keeps the order of
    // what stays, so typing moves nothing); the hidden cards of the tail show later.
    if (stacked != wanted)
      for (TControl* c : wanted)
        c->BringToFront();
    for (TControl* c : head)
      c->SetVisible(true);
    // Tail cards that are visible already stay so; only the hidden ones wait their turn.
    for (const TPendingCard& t : tail)
      if (!t.Card->Visible())
        FPendingReveal << t;
  } else {
    // Cards still to be made join at the end: the tail is moved behind the head in its order as
    // it comes, made cards appended.
    if (stackedHead != head)
      for (TControl* c : head)
        c->BringToFront();
    for (TControl* c : head)
      c->SetVisible(true);
    // Hidden until their turn, so that they do not appear ahead of cards that are still to be made
    // before them.
    for (const TPendingCard& t : tail)
      if (t.Card)
        t.Card->SetVisible(false);
    FPendingReveal = tail;
  }
  // One placement of the grid (an update bracket would revisit every control of every card).
  LytCards->Realign();
  if (!FPendingReveal.isEmpty())
    QueueReveal(FRevealGen);
  UpdateActionButtons();
  UpdateCount();
  UpdateEmptyState();
  // Armed after the cards are placed, so the paint it logs shows the rebuilt head.
  ArmPaintLog(this, QStringLiteral("apProject"), QStringLiteral("cards"));
}

// Sized for the whole of FProjects and not for the cards made so far, so the scroll range does not
// grow while the tail comes in.
void TFrameProject::LayoutCards() { LayoutCardGrid(LytCards, ScrCards, kItemWidth, kItemHeight, int(FProjects.size())); }

// Counts the cards from the top of the list to one view height below the visible part, plus a
// spare row. Were the items 200 high, a view of 600 scrolled to 0 would give ceil(1200 / 200) + 1
// = 7 rows, and three columns would make 21 cards. Scrolling down raises the count, since the rows
// above are included.
int TFrameProject::CardsShownAtOnce() const
{
  const float width = LytCards->Width() >= 100 ? LytCards->Width() : ScrCards->Width();
  const float height = ScrCards->Height();
  // Before the page has a size nothing can be counted, so all cards are made at once.
  if (width <= 0 || height <= 0)
    return std::numeric_limits<int>::max();
  const int columns = std::max(1, int(width / kItemWidth));
  const int rows = int(std::ceil((ScrCards->ViewportPosition().Y + 2 * height) / kItemHeight)) + 1;
  return std::max(kShownAtOnceMin, rows * columns);
}

// Makes a card for the project and records it with the data and language it was made from, which
// RebuildCards later compares to decide whether it can still be used.
TControl* TFrameProject::MakeCachedCard(const TAppProject& AProject, qint64 AMaxDisk, qint64 AMaxTraffic)
{
  TControl* card = CreateProjectCard(AProject, SameText(AProject.GUID, FSelectedGUID), AMaxDisk, AMaxTraffic);
  const QString key = AProject.GUID.toUpper();
  if (!FCardCache.contains(key))  // a repeated GUID's second card is never kept
    FCardCache.insert(key, TCachedCard{card, AProject, AppContext().Language()});
  return card;
}

// Puts the next slice of work on the main queue, which lets input and painting happen in between.
// The generation goes along so that the slice can tell whether it is out of date.
void TFrameProject::QueueReveal(int AGeneration)
{
  const std::weak_ptr<void> alive = FGuard.Token();
  MainQueue::ForceQueue([this, alive, AGeneration] {
    if (!alive.expired())
      RevealPendingCards(AGeneration);
  });
}

// Works through the pending cards for a limited time, then places the grid and queues itself again
// if some are left. The time is checked between cards, so one slow card can overrun the slice. The
// maxima saved by RebuildCards give late cards the same scale as the first ones.
void TFrameProject::RevealPendingCards(int AGeneration)
{
  if (AGeneration != FRevealGen)
    return;
  QElapsedTimer slice;
  slice.start();
  while (!FPendingReveal.isEmpty() && slice.elapsed() < kRevealSliceMs) {
    TPendingCard t = FPendingReveal.takeFirst();
    if (!t.Card) {
      if (t.Index < 0 || t.Index >= FProjects.size())
        continue;
      MakeCachedCard(FProjects[t.Index], FRevealMaxDisk, FRevealMaxTraffic);
      continue;
    }
    // Moves the card behind those already shown or made, so the tail keeps the list's order even
    // where existing and new cards alternate.
    if (FRevealMoves)
      t.Card->BringToFront();
    t.Card->SetVisible(true);
  }
  LytCards->Realign();
  if (!FPendingReveal.isEmpty())
    QueueReveal(AGeneration);
}

// Only the placement depends on the size, so no card is made or reused. During a load or a rebuild
// it does nothing, as RebuildCards lays the grid out itself.
void TFrameProject::ScrCardsResized()
{
  if (!FIsBusy && !FIsReloading)
    LayoutCards();
}

// Derives the button states from the busy flag, the firm and the selection, so it has to run after
// a change to one of these. A JavaScript project never enables Edit, Delete or Open, since it
// opens in the web IDE.
void TFrameProject::UpdateActionButtons()
{
  const TAppProject* selected = FindProject(FSelectedGUID);
  const bool canAct = !FIsBusy && !FSelectedGUID.isEmpty() && selected && !IsJavaScriptProject(*selected);
  BtnNew->SetEnabled(!FIsBusy && !SelectedFirmGuid().isEmpty());
  BtnEdit->SetVisible(false);
  BtnDelete->SetVisible(false);
  BtnEdit->SetEnabled(canAct);
  BtnDelete->SetEnabled(canAct);
  BtnOpen->SetEnabled(canAct);
  StylePageButton(BtnNew, true);
  StylePageButton(BtnOpen, true);
}

void TFrameProject::UpdateCount() { ShowCardCount(LblCount, RectCount, int(FProjects.size())); }

// Tells an empty firm from an empty search result: it passes on separately whether the full list
// and the filtered list are empty, with a message for each case.
void TFrameProject::UpdateEmptyState()
{
  ShowEmptyState(LblEmpty, FIsBusy, FAllProjects.isEmpty(), FProjects.isEmpty(),
                 Tr(QStringLiteral("No projects found.|Proje bulunamadı.")),
                 Tr(QStringLiteral("No projects match your search.|Aramanızla eşleşen proje yok.")));
}

void TFrameProject::CboSortChange()
{
  // Ignores the changes that FillSortItems and ActivatePage make themselves.
  if (FIsFillingSort || FIsBusy || FIsReloading)
    return;
  RebuildCards();
}

void TFrameProject::BtnKindClick(TObject* ASender)
{
  auto* b = dynamic_cast<TKitButton*>(ASender);
  if (FIsBusy || FIsReloading || !b)
    return;
  const auto kind = TProjectCardKind(b->Tag());
  // A click on the current kind changes nothing and saves a rebuild.
  if (kind == FKind)
    return;
  FKind = kind;
  StyleKindButtons();
  RebuildCards();
}

void TFrameProject::NoticeWebIDE()
{
  AppToastService().Info(Tr(QStringLiteral("This project opens in Quorvel Web IDE.|Bu proje Quorvel Web IDE'de açılır.")));
}

// Visits every card, hidden ones included, so that the earlier selection loses its mark. A card
// whose project is not in the filtered list, or is a JavaScript one, is never marked.
void TFrameProject::RefreshCardSelection()
{
  for (TControl* c : LytCards->ChildControls()) {
    const TAppProject* p = FindProject(c->TagString());
    ApplyCardSelection(c, p && !IsJavaScriptProject(*p) && SameText(c->TagString(), FSelectedGUID));
  }
  UpdateActionButtons();
}

// The card carries its project's GUID in TagString. A JavaScript project is answered with a notice
// and leaves the previous selection as it was.
void TFrameProject::SelectCard(TObject* ASender)
{
  auto* c = dynamic_cast<TControl*>(ASender);
  if (!c)
    return;
  const TAppProject* p = FindProject(c->TagString());
  if (!p)
    return;
  if (IsJavaScriptProject(*p)) {
    NoticeWebIDE();
    return;
  }
  FSelectedGUID = c->TagString();
  RefreshCardSelection();
  ShowError(QString());
}

void TFrameProject::OpenCard(TObject* ASender)
{
  auto* c = dynamic_cast<TControl*>(ASender);
  const TAppProject* p = c ? FindProject(c->TagString()) : nullptr;
  // Stops here because SelectCard does not select such a project; going on to BtnOpenClick would
  // open the one selected before.
  if (p && IsJavaScriptProject(*p)) {
    SelectCard(ASender);
    return;
  }
  SelectCard(ASender);
  BtnOpenClick();
}

void TFrameProject::ShowCardMenu(TObject* ASender)
{
  if (FIsBusy)
    return;
  SelectCard(ASender);
  // The menu and its items are made on first use, owned by the page and reused afterwards. The
  // captions are set on each call, so they follow the language.
  if (!FCardMenu) {
    FCardMenu = new TPopupMenu(this);
    FCardMenu->SetName(QStringLiteral("CardMenu"));
    FMiEdit = new TMenuItem(this);
    FMiEdit->SetName(QStringLiteral("MiEdit"));
    FMiEdit->SetParent(FCardMenu);
    FMiEdit->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->EditSelected(); });
    FMiDelete = new TMenuItem(this);
    FMiDelete->SetName(QStringLiteral("MiDelete"));
    FMiDelete->SetParent(FCardMenu);
    FMiDelete->OnClick =
        TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameProject*>(d)->BtnDeleteClick(); });
  }
  FMiEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
  FMiDelete->SetText(Tr(QStringLiteral("Delete|Sil")));
  PopupBelow(FCardMenu, ASender);
}

// Shared by the menu item and BtnEditClick. The dialog is given the name and GUID, and
// HandleEditConfirmed reads them back from it, so a later change of selection does not alter which
// project is edited.
void TFrameProject::EditSelected()
{
  const TAppProject* p = FindProject(FSelectedGUID);
  if (!p || FIsBusy)
    return;
  EnsureDialogs();
  ShowError(QString());
  FEditDlg->ShowEdit(Tr(QStringLiteral("Edit project|Projeyi düzenle")), p->Name, p->GUID, 0);
}

// Needs a firm, because HandleEditConfirmed creates the project under the selected one.
void TFrameProject::BtnNewClick()
{
  if (FIsBusy)
    return;
  if (SelectedFirmGuid().isEmpty()) {
    ShowError(Tr(QStringLiteral("Please select a firm first.|Lütfen önce bir firma seçin.")));
    return;
  }
  EnsureDialogs();
  ShowError(QString());
  FEditDlg->ShowCreate(Tr(QStringLiteral("New project|Yeni proje")), 0);
}

void TFrameProject::BtnEditClick()
{
  if (FIsBusy)
    return;
  if (!FindProject(FSelectedGUID)) {
    ShowError(Tr(QStringLiteral("Please select a project.|Lütfen bir proje seçin.")));
    return;
  }
  EditSelected();
}

// Serves both uses of the dialog: IsCreate chooses between adding a project and renaming one. In
// both cases success sets the selection first and then reloads, so RebuildCards finds the project
// selected if it passes the filter.
void TFrameProject::HandleEditConfirmed()
{
  const QString firm = SelectedFirmGuid();
  if (firm.isEmpty() || !FEditDlg)
    return;
  const std::weak_ptr<void> alive = FGuard.Token();
  auto fail = [this, alive](TObject*, const TQuorvelApiError& e) {
    if (!alive.expired())
      Failed(e);
  };
  SetBusy(true);
  if (FEditDlg->IsCreate()) {
    QuorvelApiClient().Project().AddNewProject(
        firm, FEditDlg->EntityName(),
        [this, alive](TObject*, const TAppProject& AProject) {
          if (alive.expired())
            return;
          SetBusy(false);
          // A reply without a GUID leaves the earlier selection in place.
          if (!AProject.GUID.isEmpty())
            FSelectedGUID = AProject.GUID;
          LoadProjects();
        },
        fail);
  } else {
    // Copied now because the reply arrives later, when the dialog may already hold another
    // project.
    const QString guid = FEditDlg->EntityGUID();
    QuorvelApiClient().Project().UpdateProject(
        firm, guid, FEditDlg->EntityName(),
        [this, alive, guid](TObject*, const TQuorvelProjectMessageResult&) {
          if (alive.expired())
            return;
          SetBusy(false);
          FSelectedGUID = guid;
          LoadProjects();
        },
        fail, QString(), 0);
  }
}

void TFrameProject::BtnDeleteClick()
{
  if (FIsBusy)
    return;
  const TAppProject* p = FindProject(FSelectedGUID);
  if (!p) {
    ShowError(Tr(QStringLiteral("Please select a project.|Lütfen bir proje seçin.")));
    return;
  }
  EnsureDialogs();
  ShowError(QString());
  // The confirmation deletes the project it asked about, whatever happens under it meanwhile.
  FDeleteGUID = p->GUID;
  FConfirmDlg->ShowAsk(Tr(QStringLiteral("Delete project|Projeyi sil")),
                       Tr(QStringLiteral("Delete this project?|Bu projeyi silmek istiyor musunuz?")) +
                           QStringLiteral("\r\n") + p->Name);
  FConfirmDlg->BtnConfirm->SetText(Tr(QStringLiteral("Delete|Sil")));
  FConfirmDlg->BtnCancel->SetText(Tr(QStringLiteral("Cancel|İptal")));
}

// Takes the GUID that BtnDeleteClick stored and clears it at once, so a second confirmation finds
// nothing to delete.
void TFrameProject::HandleDeleteConfirmed()
{
  const QString firm = SelectedFirmGuid();
  const QString guid = FDeleteGUID;
  FDeleteGUID.clear();
  if (firm.isEmpty() || guid.isEmpty())
    return;
  SetBusy(true);
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Project().DeleteProject(
      firm, guid,
      [this, alive, guid](TObject*, const TQuorvelProjectMessageResult&) {
        if (alive.expired())
          return;
        SetBusy(false);
        // The application context may still hold the deleted project as the selected one, so it is
        // cleared there too.
        if (AppContext().HasProject() && SameText(AppContext().SelectedProject().GUID, guid))
          AppContext().ClearProject();
        // With no selection left, the rebuild after the load picks the first project that can be
        // opened here.
        FSelectedGUID.clear();
        LoadProjects();
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e);
      });
}

void TFrameProject::BtnOpenClick()
{
  if (FIsBusy)
    return;
  const TAppProject* p = FindProject(FSelectedGUID);
  if (!p) {
    ShowError(Tr(QStringLiteral("Please select a project.|Lütfen bir proje seçin.")));
    return;
  }
  if (IsJavaScriptProject(*p)) {
    NoticeWebIDE();
    return;
  }
  // Must come before the event, so that its handler finds the project in the application context.
  AppContext().SelectProject(*p);
  ShowError(QString());
  FOnOpenIDE.Invoke(this);
}

// The firm is cleared before leaving, so the firm page opens with none selected.
void TFrameProject::BtnBackClick()
{
  AppContext().ClearFirm();
  GoTo(apFirm);
}

// Searches the filtered list only, ignoring case, so a project hidden by the search or the kind
// counts as not found. The pointer leads into FProjects and holds only until the next rebuild or
// reset; keep the GUID for anything that outlasts the call.
const TAppProject* TFrameProject::FindProject(const QString& AGuid) const
{
  if (AGuid.isEmpty())
    return nullptr;
  for (const TAppProject& p : FProjects)
    if (SameText(p.GUID, AGuid))
      return &p;
  return nullptr;
}

TControl* TFrameProject::CardOf(const QString& AGuid) const { return pagekit::CardOf(LytCards, AGuid); }

// Common end of the failed requests. The page is unlocked first, then the error is reported; the
// cards and the selection stay as they were, so the user can try again.
void TFrameProject::Failed(const TQuorvelApiError& AError)
{
  SetBusy(false);
  ReportApiError(LblError, AError);
}

// Without a handler the request to change page is dropped.
void TFrameProject::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
