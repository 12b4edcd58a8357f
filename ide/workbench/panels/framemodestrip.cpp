/*
 * Shows buttons that act as one choice of view and reports the user's pick. A click runs SetMode,
 * which stores the mode, presses the matching button and repaints, and then raises OnModeChange; a
 * call to SetMode from code takes the same path without the event. Colours depend on ApplyTheme,
 * and until it has supplied a theme Paint does nothing.
 */
#include "ide/workbench/panels/framemodestrip.h"

#include "ide/model/applib.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/themepaint.h"
#include "platform/ui/shapes.h"

namespace {

TSpeedButton* ModeButton(TFrameModeStrip* AOwner, TFmxObject* AParent, const char* AName, TAlignLayout AAlign,
                         TIDEViewMode AMode)
{
  auto* b = new TSpeedButton(AOwner);
  b->SetName(QString::fromLatin1(AName));
  b->SetParent(AParent);
  b->SetAlign(AAlign);
  b->SetStaysPressed(true);
  // The mode travels in the tag, which lets one click handler serve every button.
  b->SetTag(AMode);
  b->OnClick = TNotifyEvent::Make(AOwner, [](void* AData, TObject* ASender) {
    auto* strip = static_cast<TFrameModeStrip*>(AData);
    const auto* button = dynamic_cast<const TSpeedButton*>(ASender);
    if (!button)
      return;
    // The mode is set before the event, so a listener that reads Mode() sees the new one. Clicking
    // the active button presses it again and still raises the event.
    strip->SetMode(TIDEViewMode(button->Tag()));
    if (strip->OnModeChange)
      strip->OnModeChange(strip, strip->Mode());
  });
  return b;
}

} // namespace

TFrameModeStrip::TFrameModeStrip(TComponent* AOwner) : TFrame(AOwner)
{
  SetBounds(0, 0, 164, 36);
  RectBg = new TRectangle(this);
  RectBg->SetName(QStringLiteral("RectBg"));
  RectBg->SetParent(this);
  RectBg->SetAlign(TAlignLayout::Contents);
  RectBg->SetXRadius(8);
  RectBg->SetYRadius(8);
  RectBg->Fill()->SetKind(TBrushKind::Solid);
  RectBg->Fill()->SetColor(0xFFFFFFFF);
  RectBg->Stroke()->SetColor(0xFFD4DBE4);
  RectBg->SetHitTest(false);
  RootLayout = new TLayout(this);
  RootLayout->SetParent(this);
  RootLayout->SetAlign(TAlignLayout::Client);
  RootLayout->Padding()->SetLeft(4);
  RootLayout->Padding()->SetTop(4);
  RootLayout->Padding()->SetRight(4);
  RootLayout->Padding()->SetBottom(4);
  BtnCode = ModeButton(this, RootLayout, "BtnCode", TAlignLayout::Left, vmCode);
  BtnCode->SetWidth(76);
  BtnCode->Margins()->SetRight(2);
  BtnDfm = ModeButton(this, RootLayout, "BtnDfm", TAlignLayout::Right, vmDesignCode);
  // Hidden and without width, it takes no room from the other two; SetMode still accepts its mode.
  BtnDfm->SetWidth(0);
  BtnDfm->SetVisible(false);
  // Takes what is left: 164 less 8 of padding, 78 for BtnCode with its margin and its own margin
  // of 2 gives 76, the same as BtnCode.
  BtnDesign = ModeButton(this, RootLayout, "BtnDesign", TAlignLayout::Client, vmDesign);
  BtnDesign->Margins()->SetLeft(2);
  BtnCode->SetText(QStringLiteral("Code"));
  BtnDesign->SetText(QStringLiteral("Design"));
  BtnDfm->SetText(QStringLiteral("Design Code"));
  SetMode(vmCode);
}

// Every button is set, not just the new one, so a button that toggled itself on a click is brought
// back in line.
void TFrameModeStrip::SetMode(TIDEViewMode AMode)
{
  FMode = AMode;
  BtnCode->SetIsPressed(AMode == vmCode);
  BtnDesign->SetIsPressed(AMode == vmDesign);
  BtnDfm->SetIsPressed(AMode == vmDesignCode);
  Paint();
}

void TFrameModeStrip::ApplyStrings()
{
  BtnCode->SetText(Tr(QStringLiteral("Code|Kod")));
  BtnDesign->SetText(Tr(QStringLiteral("Design|Tasarım")));
  BtnDfm->SetText(Tr(QStringLiteral("Design Code|Tasarım Kodu")));
  BtnDfm->SetVisible(false);
  BtnDfm->SetWidth(0);
  // Keeps the place the parent gave the strip and restores its fixed size, whatever the length of
  // the translated captions.
  SetBounds(Position()->X(), Position()->Y(), 164, 36);
}

void TFrameModeStrip::ApplyTheme(TIDETheme* ATheme)
{
  FTheme = ATheme;
  if (!ATheme)
    return;
  RectBg->Fill()->SetColor(ATheme->Panel());
  RectBg->Stroke()->SetColor(ATheme->Border());
  Paint();
}

void TFrameModeStrip::Paint()
{
  if (!FTheme)
    return;
  PaintButton(FTheme, BtnCode, FMode == vmCode);
  PaintButton(FTheme, BtnDesign, FMode == vmDesign);
  if (BtnDfm->Visible())
    PaintButton(FTheme, BtnDfm, FMode == vmDesignCode);
}
