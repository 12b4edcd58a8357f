/*
 * Builds the shared parts of the card list pages and keeps the grid's height, the count badge and
 * the empty text in step with the cards. The builders return plain structs of pointers to the
 * controls they made under the page. Cards are found by the GUID in their tag string and their
 * parts by number tags, so whoever makes a card must set both. Visibility is the state the
 * functions share: hidden cards are neither counted nor found, so LayoutCardGrid and ShowCardCount
 * have to be called again after cards are added, deleted, shown or hidden.
 */
#include "ide/cloud/pages/cardgrid.h"

#include "ide/cloud/apitypes.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/pages/cardstyle.h"
#include "ide/cloud/pages/pageframe.h"
#include "ide/workbench/kit/icons.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/containers.h"
#include "platform/ui/menus.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"

#include <algorithm>

namespace pagekit {

TLabel* PlainLabel(TFmxObject* AParent, TComponent* AOwner, const char* AName, float ASize, TAlphaColor AColor)
{
  TLabel* l = Add<TLabel>(AParent, AOwner, AName);
  // With styled settings left on, the style's own font size and colour would win over the two set
  // below.
  l->SetStyledSettings(TStyledSettings{});
  l->TextSettings()->Font()->SetSize(ASize);
  l->TextSettings()->SetFontColor(AColor);
  return l;
}

void SetButtonIcon(TKitButton* ABtn, const QString& AIcon, TAlphaColor AColor, TAlignLayout AAlign)
{
  SetControlIcon(ABtn, AIcon, 16, AColor, AAlign);
  ABtn->SetIcon(reinterpret_cast<TControl*>(GetControlIcon(ABtn)));
  if (AAlign == TAlignLayout::Center)
    ABtn->SetTextVisible(false);
}

void StyleGearButton(TKitButton* ABtn)
{
  StylePageButton(ABtn, false);
  SetButtonIcon(ABtn, QStringLiteral("gear"), kCardText, TAlignLayout::Center);
}

TListPageTop BuildListPageTop(TControl* APage)
{
  TListPageTop t;
  t.RectBg = Add<TRectangle>(APage, APage, "RectBg");
  t.RectBg->SetAlign(TAlignLayout::Contents);
  t.RectBg->Fill()->SetKind(TBrushKind::Solid);
  t.RectBg->Fill()->SetColor(kListPageBg);
  t.RectBg->Stroke()->SetKind(TBrushKind::None);
  // The backdrop is only painted; it must not take the mouse.
  t.RectBg->SetHitTest(false);

  t.LytPage = Add<TLayout>(APage, APage, "LytPage");
  t.LytPage->SetAlign(TAlignLayout::Client);
  t.LytPage->Padding()->SetAll(40, 20, 40, 24);

  t.LytHeader = Add<TLayout>(t.LytPage, APage, "LytHeader");
  t.LytHeader->SetAlign(TAlignLayout::Top);
  t.LytHeader->SetHeight(40);
  t.BtnBack = Add<TKitButton>(t.LytHeader, APage, "BtnBack");
  t.BtnBack->SetAlign(TAlignLayout::Left);
  t.BtnBack->SetWidth(100);
  t.LblTitle = PlainLabel(t.LytHeader, APage, "LblTitle", 22, kCardText);
  t.LblTitle->SetAlign(TAlignLayout::Client);
  t.LblTitle->Margins()->SetLeft(16);
  return t;
}

TSectionLine AddSectionLine(TLayout* APage, TComponent* AOwner, float AY)
{
  TSectionLine s;
  s.LytSection = Add<TLayout>(APage, AOwner, "LytSection");
  s.LytSection->SetAlign(TAlignLayout::Top);
  s.LytSection->SetHeight(28);
  s.LytSection->Position()->SetY(AY);
  s.LblSection = PlainLabel(s.LytSection, AOwner, "LblSection", 15, kCardText);
  s.LblSection->SetAlign(TAlignLayout::Left);
  s.LblSection->SetWordWrap(false);
  s.LblSection->SetAutoSize(true);
  s.RectCount = Add<TRectangle>(s.LytSection, AOwner, "RectCount");
  s.RectCount->SetAlign(TAlignLayout::Left);
  // Left-aligned controls line up in order of their X, so a large X keeps the badge to the right
  // of the caption; the alignment then sets its real place.
  s.RectCount->Position()->SetX(1000);
  s.RectCount->SetWidth(28);
  s.RectCount->Margins()->SetLeft(8);
  s.RectCount->Margins()->SetTop(3);
  s.RectCount->Margins()->SetBottom(3);
  s.RectCount->Fill()->SetKind(TBrushKind::Solid);
  s.RectCount->Fill()->SetColor(kCountFill);
  s.RectCount->Stroke()->SetKind(TBrushKind::None);
  // The line is 28 high and the margins take 3 + 3, which leaves 22; a radius of 11 is half of
  // that and makes the ends round.
  s.RectCount->SetXRadius(11);
  s.RectCount->SetYRadius(11);
  s.LblCount = PlainLabel(s.RectCount, AOwner, "LblCount", 12, kSelectedStroke);
  s.LblCount->SetAlign(TAlignLayout::Client);
  s.LblCount->TextSettings()->SetHorzAlign(TTextAlign::Center);
  return s;
}

TListPageFooter AddListPageFooter(TLayout* APage, TComponent* AOwner, const char* AButtonName)
{
  TListPageFooter f;
  f.LytFooter = Add<TLayout>(APage, AOwner, "LytFooter");
  f.LytFooter->SetAlign(TAlignLayout::Bottom);
  f.LytFooter->SetHeight(44);
  f.BtnMain = Add<TKitButton>(f.LytFooter, AOwner, AButtonName);
  f.BtnMain->SetAlign(TAlignLayout::Right);
  f.BtnMain->SetWidth(140);

  f.LblError = PlainLabel(APage, AOwner, "LblError", 12, kListError);
  f.LblError->SetAlign(TAlignLayout::Bottom);
  f.LblError->SetHeight(22);
  f.LblError->SetVisible(false);
  return f;
}

TCardGrid AddCardGrid(TLayout* APage, TComponent* AOwner, float AItemWidth, float AItemHeight,
                      const TNotifyEvent& AOnResized)
{
  TCardGrid g;
  g.ScrCards = Add<TVertScrollBox>(APage, AOwner, "ScrCards");
  g.ScrCards->SetAlign(TAlignLayout::Client);
  // The number of columns depends on the width, so the page needs this event to lay out the grid
  // again.
  g.ScrCards->OnResized = AOnResized;
  g.LytCards = Add<TGridLayout>(g.ScrCards, AOwner, "LytCards");
  g.LytCards->SetAlign(TAlignLayout::Top);
  g.LytCards->SetOrientation(TOrientation::Horizontal);
  g.LytCards->SetItemWidth(AItemWidth);
  g.LytCards->SetItemHeight(AItemHeight);
  // The height of an empty grid, the same as LayoutCardGrid gives for no cards; it stands until
  // that function is called.
  g.LytCards->SetHeight(1);
  // The cards sit inside their cells: the grid clips them, so a card shown, hidden or moved never
  // makes the grid measure the extents of all the others.
  g.LytCards->SetClipChildren(true);
  // A child of the scroll box and not of the grid: it takes up no cell, is not counted as a card
  // and survives DeleteCards.
  g.LblEmpty = PlainLabel(g.ScrCards, AOwner, "LblEmpty", 15, kListSubtitle);
  g.LblEmpty->SetAlign(TAlignLayout::Center);
  g.LblEmpty->SetWidth(420);
  g.LblEmpty->SetHeight(40);
  g.LblEmpty->TextSettings()->SetHorzAlign(TTextAlign::Center);
  g.LblEmpty->SetVisible(false);
  return g;
}

// A negative ACount means "count the visible cards", while 0 is taken as a real count and gives
// the height 1. AItemWidth must be above zero, as the width is divided by it.
void LayoutCardGrid(TGridLayout* ACards, TVertScrollBox* AScroll, float AItemWidth, float AItemHeight, int ACount)
{
  float width = ACards->Width();
  // A grid this narrow is taken as not laid out yet, and the scroll box's width is used in its
  // place.
  if (width < 100)
    width = AScroll->Width();
  const int columns = std::max(1, int(width / AItemWidth));
  const int count = ACount >= 0 ? ACount : VisibleCardCount(ACards);
  // Rounds up to whole rows. A width of 1000 with cards 300 wide gives 3 columns; 7 cards then
  // need (7 + 3 - 1) / 3 = 3 rows, and with cards 150 high the grid becomes 450 high.
  const int rows = (count + columns - 1) / columns;
  ACards->SetItemWidth(AItemWidth);
  ACards->SetItemHeight(AItemHeight);
  ACards->SetHeight(count == 0 ? 1 : rows * AItemHeight);
}

void DeleteCards(TGridLayout* ACards)
{
  // The loop runs over its own copy, because deleting a control takes it out of its parent's list.
  // Hidden cards go too, so pointers kept to any card are dead afterwards.
  const QList<TControl*> old = ACards->ChildControls();
  for (TControl* c : old)
    delete c;
}

int VisibleCardCount(TGridLayout* ACards)
{
  int n = 0;
  for (TControl* c : ACards->ChildControls())
    n += c->Visible() ? 1 : 0;
  return n;
}

TControl* CardOf(TGridLayout* ACards, const QString& AGuid)
{
  for (TControl* c : ACards->ChildControls())
    if (c->Visible() && SameText(c->TagString(), AGuid))
      return c;
  return nullptr;
}

// Takes null and returns null, so the result of CardOf can be passed on unchecked. Search for
// non-zero tags: controls without a tag of their own carry 0 and would match first.
TControl* FindTagged(TControl* ACard, qint64 ATag)
{
  if (!ACard)
    return nullptr;
  if (ACard->Tag() == ATag)
    return ACard;
  for (TControl* c : ACard->ChildControls())
    if (TControl* found = FindTagged(c, ATag))
      return found;
  return nullptr;
}

void ApplyCardSelection(TControl* ACard, bool ASelected, qint64 ABodyTag, qint64 ABadgeTag)
{
  if (auto* body = dynamic_cast<TRectangle*>(FindTagged(ACard, ABodyTag))) {
    body->Stroke()->SetColor(ASelected ? kSelectedStroke : kCardBorder);
    body->Stroke()->SetThickness(ASelected ? 2 : 1);
  }
  if (TControl* badge = FindTagged(ACard, ABadgeTag)) {
    for (TControl* p : badge->ChildControls()) {
      // Only direct children of the badge are handled. The circle stays visible and changes from
      // white with a thin border to the selection colour without one; any other child, such as the
      // check, is shown just while the card is selected.
      if (auto* dot = dynamic_cast<TCircle*>(p)) {
        dot->Fill()->SetKind(TBrushKind::Solid);
        dot->Fill()->SetColor(ASelected ? kSelectedStroke : TAlphaColors::White);
        dot->Stroke()->SetKind(ASelected ? TBrushKind::None : TBrushKind::Solid);
        dot->Stroke()->SetColor(kCardBorder);
        dot->Stroke()->SetThickness(1.5f);
      } else {
        p->SetVisible(ASelected);
      }
    }
  }
}

void ShowCardCount(TLabel* ACount, TRectangle* ABadge, TGridLayout* ACards)
{
  ShowCardCount(ACount, ABadge, VisibleCardCount(ACards));
}

void ShowCardCount(TLabel* ACount, TRectangle* ABadge, int ACountValue)
{
  const QString text = QString::number(ACountValue);
  ACount->SetText(text);
  // One digit fits the narrow badge: 9 gives a width of 28, while 10 and 100 both give 36.
  ABadge->SetWidth(text.size() > 1 ? 36 : 28);
}

void ShowEmptyState(TLabel* AEmpty, bool ABusy, bool ANoItems, bool ANoMatch, const QString& ANoItemsText,
                    const QString& ANoMatchText)
{
  // The order of the tests decides. While busy the list is not settled, so no text is shown; and a
  // page with no items has no match either, so the no-items text has to be tried first.
  if (ABusy) {
    AEmpty->SetVisible(false);
  } else if (ANoItems) {
    AEmpty->SetText(ANoItemsText);
    AEmpty->SetVisible(true);
  } else if (ANoMatch) {
    AEmpty->SetText(ANoMatchText);
    AEmpty->SetVisible(true);
  } else {
    AEmpty->SetVisible(false);
  }
}

void PopupBelow(TPopupMenu* AMenu, TObject* ASender)
{
  auto* c = dynamic_cast<TControl*>(ASender);
  // The point is the control's lower left corner in screen coordinates. A sender that is null or
  // not a control opens the menu at 0, 0.
  const QPointF at = c ? c->LocalToScreen(QPointF(0, c->Height())) : QPointF();
  AMenu->Popup(float(at.x()), float(at.y()));
}

void ReportApiError(TLabel* AErrorLine, const TQuorvelApiError& AError)
{
  const QString text = AError.UserMessage();
  ShowErrorLine(AErrorLine, text);
  AppToastService().Error(text);
}

}  // namespace pagekit
