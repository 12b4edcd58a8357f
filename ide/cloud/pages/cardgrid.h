#pragma once
// What the firm and project pages share: the page's frame (backdrop, header with Back and title,
// section line with a count badge, footer with the main button and error line), the scrolling
// grid of cards with its empty-state label, the cards' selection look and the gear menu.
#include "platform/ui/graphics/alphacolor.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/uitypes.h"

class TComponent;
class TFmxObject;
class TGridLayout;
class TKitButton;
class TPopupMenu;
class TRectangle;
class TVertScrollBox;
struct TQuorvelApiError;

namespace pagekit {

inline constexpr TAlphaColor kListPageBg = 0xFFF4F6F8;
inline constexpr TAlphaColor kListSubtitle = 0xFF64748B;
inline constexpr TAlphaColor kCountFill = 0xFFEFF6FC;
inline constexpr TAlphaColor kListError = 0xFFC74D4D;

// A label with its own font size and colour, no styled settings.
TLabel* PlainLabel(TFmxObject* AParent, TComponent* AOwner, const char* AName, float ASize, TAlphaColor AColor);
// Puts a 16-pixel icon on the button; the centred form hides the button's text (the gear).
void SetButtonIcon(TKitButton* ABtn, const QString& AIcon, TAlphaColor AColor, TAlignLayout AAlign);
void StyleGearButton(TKitButton* ABtn);

// Backdrop and padded page, then the header row: Back on the left, the title filling the rest.
struct TListPageTop {
  TRectangle* RectBg = nullptr;
  TLayout* LytPage = nullptr;
  TLayout* LytHeader = nullptr;
  TKitButton* BtnBack = nullptr;
  TLabel* LblTitle = nullptr;
};
TListPageTop BuildListPageTop(TControl* APage);

// The section line at the given stacking position: its caption and the round count badge.
struct TSectionLine {
  TLayout* LytSection = nullptr;
  TLabel* LblSection = nullptr;
  TRectangle* RectCount = nullptr;
  TLabel* LblCount = nullptr;
};
TSectionLine AddSectionLine(TLayout* APage, TComponent* AOwner, float AY);

// The footer with its right-hand main button, and the hidden error line above it.
struct TListPageFooter {
  TLayout* LytFooter = nullptr;
  TKitButton* BtnMain = nullptr;
  TLabel* LblError = nullptr;
};
TListPageFooter AddListPageFooter(TLayout* APage, TComponent* AOwner, const char* AButtonName);

// The scroll box filling the page, its horizontal grid of fixed-size cards and the hidden
// empty-state label.
struct TCardGrid {
  TVertScrollBox* ScrCards = nullptr;
  TGridLayout* LytCards = nullptr;
  TLabel* LblEmpty = nullptr;
};
TCardGrid AddCardGrid(TLayout* APage, TComponent* AOwner, float AItemWidth, float AItemHeight,
                      const TNotifyEvent& AOnResized);

// The cards on show (a page may keep hidden cards to show them again).
int VisibleCardCount(TGridLayout* ACards);
// The grid's height for as many rows as its cards on show (or ACount cards) need at the current width.
void LayoutCardGrid(TGridLayout* ACards, TVertScrollBox* AScroll, float AItemWidth, float AItemHeight, int ACount = -1);
void DeleteCards(TGridLayout* ACards);
// The card on show whose tag string is the GUID (compared without case), or null.
TControl* CardOf(TGridLayout* ACards, const QString& AGuid);
// The first control with the tag in a depth-first search of the card (the card itself first).
TControl* FindTagged(TControl* ACard, qint64 ATag);
// The body's stroke and the badge's dot and check for a selected or unselected card.
void ApplyCardSelection(TControl* ACard, bool ASelected, qint64 ABodyTag, qint64 ABadgeTag);
// The badge shows how many cards the grid shows.
void ShowCardCount(TLabel* ACount, TRectangle* ABadge, TGridLayout* ACards);
void ShowCardCount(TLabel* ACount, TRectangle* ABadge, int ACountValue);
// Hidden while busy; otherwise the text for no items at all or for no match, or hidden.
void ShowEmptyState(TLabel* AEmpty, bool ABusy, bool ANoItems, bool ANoMatch, const QString& ANoItemsText,
                    const QString& ANoMatchText);
// The menu opens under the control that asked for it.
void PopupBelow(TPopupMenu* AMenu, TObject* ASender);
// The failed call's message on the error line and as an error toast.
void ReportApiError(TLabel* AErrorLine, const TQuorvelApiError& AError);

// A hidden overlay frame covering the page, made on first use.
template <class T>
T* MakeOverlay(TControl* APage, const QString& AName)
{
  auto* f = new T(nullptr);
  f->SetName(AName);
  f->SetParent(APage);
  f->SetAlign(TAlignLayout::Contents);
  f->SetVisible(false);
  return f;
}

// Sets a flag for a scope and clears it on leaving, however the scope is left.
struct TFlagScope {
  bool& Flag;
  explicit TFlagScope(bool& AFlag) : Flag(AFlag) { Flag = true; }
  ~TFlagScope() { Flag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

}  // namespace pagekit
