/*
 * Builds one toast and carries it from creation to removal. The constructor lays out the card at
 * opacity 0 and, for a positive duration, starts a timer; the service then adds the item to its
 * list and fades it in. The timer or a click on the mark calls Close, which starts the fade-out
 * and leaves the deletion to TAppToastService::RemoveItem. FService links back to the service,
 * which nulls it before it deletes an item itself.
 */
#pragma once
// One toast of the toast service: a layout holding the coloured card, the message and the close
// mark, with its timer. Tag is 1 once it is closing.

#include "ide/cloud/feedback/toastservice.h"
#include "platform/ui/animation.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"

namespace toastdetail {
constexpr float kToastHeight = 52;
constexpr float kToastGap = 8;
constexpr float kFadeIn = 0.18f;
constexpr float kFadeOut = 0.15f;
// Must stay longer than the fade-out: kFadeOut is 0.15 s, or 150 ms, which leaves 30 ms before the
// item is deleted.
constexpr int kRemoveDelayMs = 180;

// The animation is owned by the control it fades, so it is freed with it. Starting from the
// current value means a toast closed at opacity 0.4 fades from 0.4 instead of jumping to 1 first.
inline void Fade(TControl* AControl, float ATo, float ADuration)
{
  auto* a = new TFloatAnimation(AControl);
  a->SetParent(AControl);
  a->SetPropertyName(QStringLiteral("Opacity"));
  a->SetStartFromCurrent(true);
  a->SetStopValue(ATo);
  a->SetDuration(ADuration);
  a->SetEnabled(true);
  a->Start();
}
}  // namespace toastdetail

class TToastItem : public TLayout {
public:
  // Owned by the stack: our controls outlive a parent that does not own them.
  TToastItem(TComponent* AOwner, TAppToastService* AService, const QString& AMessage, TAppToastKind AKind,
             int ADurationMs)
      : TLayout(AOwner), FService(AService), FKind(AKind), FMessage(AMessage)
  {
    const TAppToastColors colors = AppToastColors(AKind);
    SetAlign(TAlignLayout::Top);
    SetHeight(toastdetail::kToastHeight);
    Margins()->SetBottom(toastdetail::kToastGap);
    SetHitTest(true);
    SetOpacity(0);

    FRect = new TRectangle(this);
    FRect->SetParent(this);
    FRect->SetAlign(TAlignLayout::Client);
    FRect->Fill()->SetKind(TBrushKind::Solid);
    FRect->Fill()->SetColor(colors.Fill);
    FRect->Stroke()->SetKind(TBrushKind::Solid);
    FRect->Stroke()->SetColor(colors.Stroke);
    FRect->Stroke()->SetThickness(1);
    FRect->SetXRadius(10);
    FRect->SetYRadius(10);
    FRect->SetHitTest(false);

    FLabel = new TLabel(this);
    FLabel->SetParent(FRect);
    FLabel->SetAlign(TAlignLayout::Client);
    FLabel->Margins()->SetAll(14, 8, 36, 8);
    // With no styled settings left, the size and colour set below apply instead of those of the
    // style.
    FLabel->SetStyledSettings(TStyledSettings{});
    FLabel->TextSettings()->Font()->SetSize(13);
    FLabel->TextSettings()->SetFontColor(colors.Text);
    FLabel->TextSettings()->SetWordWrap(true);
    FLabel->TextSettings()->SetVertAlign(TTextAlign::Center);
    FLabel->SetText(AMessage);
    FLabel->SetHitTest(false);

    FClose = new TLabel(this);
    FClose->SetParent(FRect);
    FClose->SetAlign(TAlignLayout::Right);
    FClose->SetWidth(32);
    FClose->Margins()->SetRight(4);
    FClose->SetStyledSettings(TStyledSettings{});
    FClose->TextSettings()->Font()->SetSize(16);
    FClose->TextSettings()->SetFontColor(colors.Text);
    FClose->TextSettings()->SetHorzAlign(TTextAlign::Center);
    FClose->TextSettings()->SetVertAlign(TTextAlign::Center);
    FClose->SetText(QStringLiteral("x"));
    FClose->SetHitTest(true);
    FClose->SetCursor(crHandPoint);
    FClose->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TToastItem*>(d)->Close(); });

    // A duration of 0 creates no timer: FTimer stays null and the toast waits for a click or for
    // the service to remove it.
    if (ADurationMs > 0) {
      FTimer = new TTimer(this);
      FTimer->SetEnabled(false);
      FTimer->SetInterval(quint32(ADurationMs));
      FTimer->OnTimer = TNotifyEvent::Make(this, [](void* d, TObject*) { static_cast<TToastItem*>(d)->Close(); });
      FTimer->SetEnabled(true);
    }
  }
  ~TToastItem() override
  {
    // The timer is owned by this item and is still alive here; it goes in the base destructor, so
    // its handler is cut off first.
    if (FTimer) {
      FTimer->SetEnabled(false);
      FTimer->OnTimer = TNotifyEvent();
    }
    // Reached with a service only when the owner frees the toast, as when the form goes.
    if (FService)
      FService->FItems.removeOne(this);
  }

  void Close()
  {
    // A second click, or a click after the timer fired, must not restart the removal delay.
    if (Tag() == 1)
      return;
    SetTag(1);
    if (FTimer) {
      FTimer->SetEnabled(false);
      // The display timer is reused for the removal delay, with a new handler and interval.
      FTimer->OnTimer = TNotifyEvent::Make(this, [](void* d, TObject*) {
        auto* self = static_cast<TToastItem*>(d);
        self->FTimer->SetEnabled(false);
        if (self->FService)
          self->FService->RemoveItem(self);
      });
      FTimer->SetInterval(toastdetail::kRemoveDelayMs);
    }
    toastdetail::Fade(this, 0, toastdetail::kFadeOut);
    if (FTimer)
      FTimer->SetEnabled(true);
    else if (FService)
      FService->RemoveItem(this);
  }

  TAppToastService* FService;
  TAppToastKind FKind;
  QString FMessage;
  TRectangle* FRect = nullptr;
  TLabel* FLabel = nullptr;
  TLabel* FClose = nullptr;
  TTimer* FTimer = nullptr;
};

