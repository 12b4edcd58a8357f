/*
 * Loads the member's firms, shows them as cards and makes the chosen one the firm in use.
 * ActivatePage resets the page and calls LoadFirms; the reply goes through ShowFirms into
 * FAllFirms, and RebuildCards filters that into FFirms, the list behind the cards and FindFirm.
 * The selection is held as a GUID, and the clickable card parts carry their firm's GUID in
 * TagString, so the handlers need only the sender. A confirmed rename is sent to the service and
 * followed by a full reload. FIsBusy covers requests, FIsReloading covers a rebuild.
 */
#include "ide/cloud/pages/firm.h"

#include "ide/cloud/apifirm.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/cardgrid.h"
#include "ide/cloud/pages/cardstyle.h"
#include "ide/cloud/pages/editentity.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/cloud/pages/paintlog.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/workbench/kit/icons.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/containers.h"
#include "platform/ui/edits.h"
#include "platform/ui/menus.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"

#include <cmath>

using namespace pagekit;

namespace {
void TextAndIcon(TKitButton* ABtn, const QString& AIcon) { SetButtonIcon(ABtn, AIcon, kCardText, TAlignLayout::Left); }

// Walks the subtree depth first and passes on a match before looking inside it. The dynamic_cast
// also accepts classes derived from T.
template <class T>
void ForEachChild(TControl* AParent, const std::function<void(T*)>& AProc)
{
  for (TControl* c : AParent->ChildControls()) {
    if (auto* t = dynamic_cast<T*>(c))
      AProc(t);
    ForEachChild<T>(c, AProc);
  }
}
}  // namespace

TFrameFirm::TFrameFirm(TComponent* AOwner) : TFrame(AOwner)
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
  LblSubtitle->SetHeight(24);
  LblSubtitle->Position()->SetY(41);

  EdtSearch = Add<TEdit>(LytPage, this, "EdtSearch");
  EdtSearch->SetAlign(TAlignLayout::Top);
  EdtSearch->SetHeight(40);
  EdtSearch->Margins()->SetBottom(16);
  EdtSearch->Position()->SetY(66);
  EdtSearch->OnChangeTracking =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->EdtSearchChangeTracking(); });

  const TSectionLine section = AddSectionLine(LytPage, this, 200);
  LytSection = section.LytSection;
  LblSection = section.LblSection;
  RectCount = section.RectCount;
  LblCount = section.LblCount;
  RectCount->SetHeight(22);
  BtnNew = Add<TKitButton>(LytSection, this, "BtnNew");
  BtnNew->SetAlign(TAlignLayout::Right);
  BtnNew->SetWidth(90);
  BtnNew->SetVisible(false);
  BtnEdit = Add<TKitButton>(LytSection, this, "BtnEdit");
  BtnEdit->SetAlign(TAlignLayout::Right);
  BtnEdit->SetWidth(100);
  BtnEdit->SetVisible(false);

  const TListPageFooter footer = AddListPageFooter(LytPage, this, "BtnContinue");
  LytFooter = footer.LytFooter;
  BtnContinue = footer.BtnMain;
  LblError = footer.LblError;

  const TCardGrid grid = AddCardGrid(LytPage, this, kItemWidth, kItemHeight, TNotifyEvent::Make(this, [](void* d, TObject*) {
    static_cast<TFrameFirm*>(d)->ScrCardsResized();
  }));
  ScrCards = grid.ScrCards;
  LytCards = grid.LytCards;
  LblEmpty = grid.LblEmpty;

  BtnBack->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->BtnBackClick(); });
  BtnNew->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->BtnNewClick(); });
  BtnEdit->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->BtnEditClick(); });
  BtnContinue->OnClick =
      TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->BtnContinueClick(); });
}

// The page deletes the name editor itself; deleting null is harmless when the editor was never
// created.
TFrameFirm::~TFrameFirm()
{
  delete FEditDlg;
  FEditDlg = nullptr;
}

// Can run again while cards are on show: the texts are set anew, the gear buttons restyled and the
// menu item updated if the menu exists. It also clears the error line, so a message that must stay
// has to be shown afterwards.
void TFrameFirm::ApplyStrings()
{
  BtnBack->SetText(Tr(QStringLiteral("Back|Geri")));
  StylePageButton(BtnBack, false);
  TextAndIcon(BtnBack, QStringLiteral("chevrons-left"));
  LblTitle->SetText(Tr(QStringLiteral("Select firm|Firma seç")));
  LblSubtitle->SetText(Tr(QStringLiteral("Choose the firm you want to work with|Çalışmak istediğiniz firmayı seçin")));
  EdtSearch->SetTextPrompt(Tr(QStringLiteral("Search firms...|Firma ara...")));
  LblSection->SetText(Tr(QStringLiteral("Your firms|Firmalarınız")));
  BtnNew->SetText(Tr(QStringLiteral("New|Yeni")));
  StylePageButton(BtnNew, false);
  TextAndIcon(BtnNew, QStringLiteral("plus"));
  BtnEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
  StylePageButton(BtnEdit, false);
  TextAndIcon(BtnEdit, QStringLiteral("pen"));
  BtnContinue->SetText(Tr(QStringLiteral("Continue|Devam")));
  StylePageButton(BtnContinue, true);
  LblEmpty->SetText(Tr(QStringLiteral("No firms found for your account.|Hesabınıza bağlı firma bulunamadı.")));
  StyleCardActions();
  if (FMiEdit)
    FMiEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
  ShowError(QString());
  UpdateActionButtons();
  UpdateCount();
}

void TFrameFirm::StyleCardActions()
{
  ForEachChild<TKitButton>(LytCards, [](TKitButton* b) {
    if (b->Tag() != kTagAction)
      return;
    StyleGearButton(b);
  });
}

void TFrameFirm::ActivatePage()
{
  ShowError(QString());
  // Emptying the search text can run RebuildCards on the previous visit's firms, which picks the
  // first firm when none is selected. The selection and both lists are therefore cleared after it,
  // not before.
  EdtSearch->SetText(QString());
  FSelectedGUID.clear();
  FAllFirms.clear();
  FFirms.clear();
  LblEmpty->SetVisible(false);
  EnsureEditDialog();
  ApplyStrings();
  LoadFirms();
}

// Creates the editor on first need and reuses it afterwards, so its confirm handler is wired once.
// Both ActivatePage and EditSelected call this, and neither depends on the other having run.
void TFrameFirm::EnsureEditDialog()
{
  if (FEditDlg)
    return;
  FEditDlg = MakeOverlay<TFrameEditEntity>(this, QStringLiteral("EditDlg"));
  FEditDlg->FOnConfirmed = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->HandleEditConfirmed(); });
}

// Returns true only if the editor exists, is visible and takes the key itself; otherwise the
// caller learns that the page did nothing with it.
bool TFrameFirm::HandleEscape() { return FEditDlg && FEditDlg->Visible() && FEditDlg->HandleEscape(); }

void TFrameFirm::LoadFirms()
{
  ShowError(QString());
  SetBusy(true);
  // The callbacks capture a raw this and may run after the page is gone, so they test the token
  // before touching a member.
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Firm().List(
      [this, alive](TObject*, const QList<TAppFirm>& AFirms) {
        if (alive.expired())
          return;
        ShowFirms(AFirms);
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e);
      });
}

void TFrameFirm::ShowFirms(const QList<TAppFirm>& AFirms)
{
  // Busy must end before the rebuild, because UpdateActionButtons and UpdateEmptyState read
  // FIsBusy and would otherwise treat the list as still loading.
  FAllFirms = AFirms;
  SetBusy(false);
  RebuildCards();
}

// A plain flag, not a counter: the first SetBusy(false) ends the busy state however many times it
// was set. The search box is locked meanwhile, so typing can't rebuild the cards during a request.
void TFrameFirm::SetBusy(bool AValue)
{
  FIsBusy = AValue;
  EdtSearch->SetEnabled(!AValue);
  UpdateActionButtons();
  if (AValue)
    LblEmpty->SetVisible(false);
}

void TFrameFirm::ShowError(const QString& AText) { ShowErrorLine(LblError, AText); }

void TFrameFirm::RebuildCards()
{
  // A call that arrives during a rebuild is dropped, not queued. The flag also keeps
  // ScrCardsResized from laying out a half-built grid.
  if (FIsReloading)
    return;
  const TFlagScope reloading(FIsReloading);

  FFirms = FilterFirmsByText(FAllFirms, EdtSearch->Text());
  // FindFirm searches FFirms, so the filter has to run first. A selection that is filtered out
  // moves to the first visible firm: with B selected and a search that leaves A and C, A becomes
  // selected and stays so when the search is cleared. With no match the GUID becomes empty, which
  // disables Continue.
  if (!FindFirm(FSelectedGUID))
    FSelectedGUID = FFirms.isEmpty() ? QString() : FFirms.first().GUID;
  DeleteCards(LytCards);
  for (const TAppFirm& f : FFirms)
    CreateFirmCard(f, SameText(f.GUID, FSelectedGUID));
  // Layout and count work on the cards in LytCards, so they follow the creation loop.
  LayoutCards();
  UpdateActionButtons();
  UpdateCount();
  UpdateEmptyState();
  ArmPaintLog(this, QStringLiteral("apFirm"), QStringLiteral("cards"));
}

// Builds one card as a host for the grid cell, with the body and the round selection badge as its
// children. The parts are owned by the host, so they go when the host is deleted. Body, badge and
// gear carry the GUID because SelectCard reads it from whichever of them was clicked; the host's
// copy serves RefreshCardSelection.
void TFrameFirm::CreateFirmCard(const TAppFirm& AFirm, bool ASelected)
{
  // Colours and icon come from the GUID, not the name, so a renamed firm keeps its look.
  const quint32 h = CardHash(AFirm.GUID);
  const TCardColors colors = CardColors(h);
  auto* host = new TLayout(LytCards);
  host->SetParent(LytCards);
  host->SetHitTest(false);
  host->SetTagString(AFirm.GUID);

  auto* body = new TRectangle(host);
  body->SetParent(host);
  body->SetAlign(TAlignLayout::Client);
  // The gap between cards is made inside the cell: a cell of 356 by 148 leaves a visible body of
  // 340 by 132.
  body->Margins()->SetRight(16);
  body->Margins()->SetBottom(16);
  body->SetTag(kTagBody);
  body->SetTagString(AFirm.GUID);
  body->SetXRadius(16);
  body->SetYRadius(16);
  body->Fill()->SetKind(TBrushKind::Solid);
  body->Fill()->SetColor(TAlphaColors::White);
  body->Stroke()->SetKind(TBrushKind::Solid);
  body->SetHitTest(true);
  body->SetCursor(crHandPoint);
  body->Padding()->SetAll(16, 14, 12, 14);
  body->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameFirm*>(d)->SelectCard(s); });
  body->OnDblClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameFirm*>(d)->OpenCard(s); });

  auto* right = new TLayout(host);
  right->SetParent(body);
  right->SetAlign(TAlignLayout::Right);
  right->SetWidth(36);
  // This column takes hits itself and has no click handler here, so a near miss beside the gear
  // doesn't count as a click on the body.
  right->SetHitTest(true);
  right->SetTagString(AFirm.GUID);
  auto* action = new TKitButton(host);
  action->SetParent(right);
  action->SetAlign(TAlignLayout::Top);
  action->SetHeight(32);
  action->SetText(QString());
  action->SetHint(Tr(QStringLiteral("More|Diğer")));
  action->SetShowHint(true);
  action->SetTag(kTagAction);
  action->SetTagString(AFirm.GUID);
  action->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* s) { static_cast<TFrameFirm*>(d)->ShowCardMenu(s); });
  StyleGearButton(action);

  auto* left = new TLayout(host);
  left->SetParent(body);
  left->SetAlign(TAlignLayout::Left);
  left->SetWidth(96);
  left->Margins()->SetRight(12);
  // The icon column, its circle and the title refuse hits, so that clicks on them reach the body,
  // which holds the handlers.
  left->SetHitTest(false);
  auto* circle = new TCircle(host);
  circle->SetParent(left);
  circle->SetAlign(TAlignLayout::Center);
  circle->SetWidth(88);
  circle->SetHeight(88);
  circle->Stroke()->SetKind(TBrushKind::None);
  circle->Fill()->SetKind(TBrushKind::Solid);
  circle->Fill()->SetColor(colors.Light);
  circle->SetHitTest(false);
  SetControlIcon(circle, FirmIconName(h), 42, colors.Accent, TAlignLayout::Center);

  // The title takes the width the side columns leave. In a 340 wide body, padding of 16 and 12
  // leaves 312; less 36 on the right and 96 + 12 on the left, 168 remain, hence the wrapping and
  // trimming.
  auto* title = new TLabel(host);
  title->SetParent(body);
  title->SetAlign(TAlignLayout::Client);
  title->SetStyledSettings(TStyledSettings{TStyledSetting::Family});
  title->TextSettings()->Font()->SetSize(16);
  title->TextSettings()->Font()->SetStyle(TFontStyles{fsBold});
  title->TextSettings()->SetFontColor(kCardText);
  title->TextSettings()->SetHorzAlign(TTextAlign::Leading);
  title->TextSettings()->SetVertAlign(TTextAlign::Center);
  title->SetWordWrap(true);
  title->TextSettings()->SetTrimming(TTextTrimming::Character);
  title->SetText(AFirm.Name);
  title->SetHitTest(false);

  // The badge sits on the host and covers the body's corner, so it would swallow clicks there. It
  // borrows the body's two handlers, which must already be assigned at this point.
  auto* badge = new TLayout(host);
  badge->SetParent(host);
  badge->SetTag(kTagBadge);
  badge->SetTagString(AFirm.GUID);
  badge->SetBounds(10, 10, 24, 24);
  badge->SetHitTest(true);
  badge->SetCursor(crHandPoint);
  badge->OnClick = body->OnClick;
  badge->OnDblClick = body->OnDblClick;
  auto* dot = new TCircle(host);
  dot->SetParent(badge);
  dot->SetAlign(TAlignLayout::Client);
  dot->Stroke()->SetThickness(1.5f);
  dot->SetHitTest(false);
  auto* check = new TLayout(host);
  check->SetParent(badge);
  check->SetAlign(TAlignLayout::Client);
  check->SetHitTest(false);
  SetControlIcon(check, QStringLiteral("check"), 12, TAlphaColors::White, TAlignLayout::Center);
  check->SetName(QStringLiteral("Check"));
  badge->BringToFront();

  // Comes last because the helper is given the tags of body and badge, and both must exist by
  // then.
  ApplyCardSelection(host, ASelected);
}

void TFrameFirm::ApplyCardSelection(TControl* ACard, bool ASelected)
{
  pagekit::ApplyCardSelection(ACard, ASelected, kTagBody, kTagBadge);
}

// Restyles the existing cards instead of rebuilding them. It runs inside a card's own click, and a
// rebuild would delete the control that is still handling it.
void TFrameFirm::RefreshCardSelection()
{
  for (TControl* c : LytCards->ChildControls())
    ApplyCardSelection(c, SameText(c->TagString(), FSelectedGUID));
  UpdateActionButtons();
}

void TFrameFirm::LayoutCards() { LayoutCardGrid(LytCards, ScrCards, kItemWidth, kItemHeight); }

// Resizes are skipped during a request or a rebuild; RebuildCards does its own layout at the end.
void TFrameFirm::ScrCardsResized()
{
  if (!FIsBusy && !FIsReloading)
    LayoutCards();
}

// New and Edit stay hidden here whatever the state, and renaming is reached through the card menu.
// Continue needs only a non-empty GUID, so BtnContinueClick looks the firm up again before using
// it.
void TFrameFirm::UpdateActionButtons()
{
  BtnNew->SetVisible(false);
  BtnNew->SetEnabled(false);
  BtnEdit->SetVisible(false);
  BtnEdit->SetEnabled(!FIsBusy && FindFirm(FSelectedGUID));
  BtnContinue->SetEnabled(!FIsBusy && !FSelectedGUID.isEmpty());
  StylePageButton(BtnContinue, true);
}

void TFrameFirm::UpdateCount() { ShowCardCount(LblCount, RectCount, LytCards); }

void TFrameFirm::UpdateEmptyState()
{
  // The two flags tell the cases apart: an account without firms gives true and true, while three
  // firms of which none match the search give false and true.
  ShowEmptyState(LblEmpty, FIsBusy, FAllFirms.isEmpty(), FFirms.isEmpty(),
                 Tr(QStringLiteral("No firms found for your account.|Hesabınıza bağlı firma bulunamadı.")),
                 Tr(QStringLiteral("No firms match your search.|Aramanızla eşleşen firma yok.")));
}

// Has no busy check, unlike OpenCard and ShowCardMenu, so the selection can change while a request
// is running.
void TFrameFirm::SelectCard(TObject* ASender)
{
  auto* c = dynamic_cast<TControl*>(ASender);
  if (!c)
    return;
  FSelectedGUID = c->TagString();
  RefreshCardSelection();
  ShowError(QString());
}

void TFrameFirm::OpenCard(TObject* ASender)
{
  if (FIsBusy)
    return;
  // Continue works on FSelectedGUID, not on the sender, so the double-clicked card has to be
  // selected first.
  SelectCard(ASender);
  BtnContinueClick();
}

void TFrameFirm::ShowCardMenu(TObject* ASender)
{
  if (FIsBusy)
    return;
  // The menu item edits the selected firm and knows nothing of the card it was opened from, so the
  // selection must move before the menu appears.
  SelectCard(ASender);
  if (!FCardMenu) {
    FCardMenu = new TPopupMenu(this);
    FCardMenu->SetName(QStringLiteral("CardMenu"));
    FMiEdit = new TMenuItem(this);
    FMiEdit->SetName(QStringLiteral("MiEdit"));
    FMiEdit->SetParent(FCardMenu);
    FMiEdit->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TFrameFirm*>(d)->EditSelected(false); });
  }
  FMiEdit->SetText(Tr(QStringLiteral("Edit|Düzenle")));
  PopupBelow(FCardMenu, ASender);
}

void TFrameFirm::BtnEditClick() { EditSelected(true); }

// AReportMissing decides whether a missing selection is reported: the Edit button asks for a
// message, the menu item returns quietly.
void TFrameFirm::EditSelected(bool AReportMissing)
{
  const TAppFirm* firm = FindFirm(FSelectedGUID);
  if (!firm) {
    if (AReportMissing)
      ShowError(Tr(QStringLiteral("Please select a firm.|Lütfen bir firma seçin.")));
    return;
  }
  EnsureEditDialog();
  ShowError(QString());
  // firm points into FFirms, so nothing before this call may rebuild the cards.
  FEditDlg->ShowEdit(Tr(QStringLiteral("Edit firm|Firmayı düzenle")), firm->Name, firm->GUID, kMaxNameLength);
}

void TFrameFirm::HandleEditConfirmed()
{
  // This page only renames, so a confirmation in create mode is ignored.
  if (!FEditDlg || FEditDlg->IsCreate())
    return;
  const QString name = FEditDlg->EntityName();
  // A name of exactly 50 passes and 51 is refused. QString::size counts UTF-16 units, so a
  // character outside the basic plane counts as two.
  if (name.size() > kMaxNameLength) {
    ShowError(Format(Tr(QStringLiteral("Firm name cannot exceed %d characters.|Firma adı en fazla %d karakter olabilir.")),
                     {kMaxNameLength}));
    return;
  }
  // Copied, because the reply needs the GUID of the firm that was sent, even if the editor has
  // since been opened for another.
  const QString guid = FEditDlg->EntityGUID();
  SetBusy(true);
  const std::weak_ptr<void> alive = FGuard.Token();
  QuorvelApiClient().Firm().UpdateFirm(
      guid, name,
      [this, alive, guid](TObject*, const TQuorvelFirmMessageResult&) {
        if (alive.expired())
          return;
        SetBusy(false);
        // Another card may have been clicked while the request ran, so the selection is put back
        // before the reload. RebuildCards then keeps it, unless the new name no longer matches the
        // search text.
        FSelectedGUID = guid;
        LoadFirms();  // the whole list again; the renamed firm stays selected
      },
      [this, alive](TObject*, const TQuorvelApiError& e) {
        if (!alive.expired())
          Failed(e);
      });
}

void TFrameFirm::BtnContinueClick()
{
  if (FIsBusy)
    return;
  const TAppFirm* firm = FindFirm(FSelectedGUID);
  if (!firm) {
    ShowError(Tr(QStringLiteral("Please select a firm.|Lütfen bir firma seçin.")));
    return;
  }
  // The firm is handed to the context before the page change, so the project page can already find
  // it there.
  AppContext().SelectFirm(*firm);
  ShowError(QString());
  GoTo(apProject);
}

void TFrameFirm::BtnBackClick() { FOnBack.Invoke(this); }

// Searches only the filtered list; an empty GUID matches nothing. The pointer is valid only until
// FFirms is next assigned, so use it at once and don't keep it across a rebuild.
const TAppFirm* TFrameFirm::FindFirm(const QString& AGuid) const
{
  if (AGuid.isEmpty())
    return nullptr;
  for (const TAppFirm& f : FFirms)
    if (SameText(f.GUID, AGuid))
      return &f;
  return nullptr;
}

TControl* TFrameFirm::CardOf(const QString& AGuid) const { return pagekit::CardOf(LytCards, AGuid); }

// Shared by the load and the rename. The lists and the selection are left as they were, so the
// page can be used again at once.
void TFrameFirm::Failed(const TQuorvelApiError& AError)
{
  SetBusy(false);
  ReportApiError(LblError, AError);
}

void TFrameFirm::GoTo(TAppPage APage)
{
  if (FOnGoTo)
    FOnGoTo(this, APage);
}
