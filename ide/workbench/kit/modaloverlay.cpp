/*
 * Builds a modal card from nested controls and turns it on and off by visibility alone, so one
 * instance can be shown many times. The backdrop and the centred layout are siblings under the
 * frame; the card fills that layout, and the title and button bar sit inside its padded content
 * area. A backdrop click and HandleEscape both end in HideModal, which tells the host through
 * OnHidden. Derived overlays add their buttons with AddBarButton and may override HandleEnter.
 */
#include "ide/workbench/kit/modaloverlay.h"

#include "ide/workbench/kit/kitchrome.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"

TIDEModalOverlay::TIDEModalOverlay(TComponent* AOwner, float AWidth, float AHeight) : TFrame(AOwner) {
  SetAlign(TAlignLayout::Contents);
  SetVisible(false);

  RectOverlay = new TRectangle(this);
  RectOverlay->SetParent(this);
  RectOverlay->SetAlign(TAlignLayout::Contents);
  RectOverlay->Fill()->SetKind(TBrushKind::Solid);
  RectOverlay->Fill()->SetColor(kOverlayDimColor);
  RectOverlay->Stroke()->SetKind(TBrushKind::None);
  // HideHandler is static, so the overlay travels with the event as its data pointer.
  RectOverlay->OnClick = TNotifyEvent::Make(this, &HideHandler);

  LytCenter = new TLayout(this);
  LytCenter->SetParent(this);
  LytCenter->SetAlign(TAlignLayout::Center);
  LytCenter->SetHitTest(true);
  LytCenter->SetBounds(0, 0, AWidth, AHeight);

  RectCard = new TRectangle(this);
  RectCard->SetParent(LytCenter);
  RectCard->SetAlign(TAlignLayout::Contents);
  RectCard->Fill()->SetKind(TBrushKind::Solid);
  RectCard->Fill()->SetColor(0xFFFFFFFF);
  RectCard->Stroke()->SetKind(TBrushKind::Solid);
  RectCard->Stroke()->SetColor(kOverlayCardStroke);
  RectCard->SetXRadius(kOverlayCardRadius);
  RectCard->SetYRadius(kOverlayCardRadius);
  // The card takes hits itself; a click on it must not reach the backdrop, which would close the
  // overlay.
  RectCard->SetHitTest(true);
  RectCard->SetClipChildren(true);

  LytContent = new TLayout(this);
  LytContent->SetParent(RectCard);
  LytContent->SetAlign(TAlignLayout::Client);
  LytContent->Padding()->SetAll(kOverlayPadding, kOverlayPadding, kOverlayPadding, kOverlayPadding);
  LytContent->SetClipChildren(true);

  LblTitle = new TLabel(this);
  LblTitle->SetParent(LytContent);
  LblTitle->SetAlign(TAlignLayout::Top);
  LblTitle->SetHeight(28);
  LblTitle->Margins()->SetBottom(12);
  LblTitle->SetStyledSettings(TStyledSettings{});
  LblTitle->Font()->SetSize(18);
  LblTitle->Font()->SetStyle(TFontStyles{fsBold});
  LblTitle->SetFontColor(kOverlayTitleColor);

  LytButtons = new TLayout(this);
  LytButtons->SetParent(LytContent);
  LytButtons->SetAlign(TAlignLayout::Bottom);
  LytButtons->SetHeight(40);
}

void TIDEModalOverlay::HideHandler(void* data, TObject*) { static_cast<TIDEModalOverlay*>(data)->HideModal(); }

void TIDEModalOverlay::SetCardSize(float AWidth, float AHeight) {
  // The present position is passed back unchanged, since SetBounds wants all four values and
  // centring is the job of the Center alignment.
  LytCenter->SetBounds(LytCenter->Position()->X(), LytCenter->Position()->Y(), AWidth, AHeight);
}

void TIDEModalOverlay::ShowOnTop() {
  SetVisible(true);
  BringToFront();
  // An overlay without a parent control skips the realign.
  if (TControl* p = ParentControl()) p->Realign();
}

void TIDEModalOverlay::HideModal() {
  if (!Visible()) return;
  // Hidden before the event fires, so a handler sees Visible() as false, and a HideModal call from
  // inside it returns at once instead of firing again.
  SetVisible(false);
  OnHidden.Invoke(this);
}

bool TIDEModalOverlay::HandleEscape() {
  // False tells the host that Esc was not used here and may go elsewhere.
  if (!Visible()) return false;
  HideModal();
  return true;
}

TKitButton* TIDEModalOverlay::AddBarButton(float AWidth) {
  // The overlay owns the button, so callers must not delete it.
  auto* b = new TKitButton(this);
  b->SetParent(LytButtons);
  b->SetAlign(TAlignLayout::Right);
  b->SetWidth(AWidth);
  b->SetHeight(40);
  KitPrepareButton(b);
  return b;
}
