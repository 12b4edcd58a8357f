/*
 * Copies theme colours into the pack's controls and runs the hover and press look of its buttons.
 * The colours are copies, so a changed theme shows after the painters run again. A button keeps
 * its primary flag and its state together in TagFloat; PaintButton writes the first value and
 * binds the mouse handlers with the theme as their data. Each handled mouse event then goes
 * through SetKitState, which rewrites the tag, recolours the button from it and animates its
 * scale.
 */
#include "ide/workbench/kit/kitpaint.h"

#include "ide/workbench/kit/themepaint.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/kit/kittreeview.h"
#include "platform/ui/animation.h"
#include "platform/ui/formtext.h"

namespace {

void PaintLayout(TKitGridLayout* ALayout, TAlphaColor AFill, TAlphaColor AFont, TAlphaColor ALines) {
  ALayout->Fill()->SetColor(AFill);
  ALayout->Font()->SetColor(AFont);
  ALayout->Stroke()->SetColor(ALines);
}

// The tab looks shared by the page control and the tab set.
void PaintTabs(TIDETheme* T, TKitTabSet* S) {
  S->BeginUpdate();
  S->SetFillColor(T->PanelAlt());
  S->SetTabFillColor(T->Panel());
  // The active tab has the same PanelAlt as the strip behind it, so it blends in and is told apart
  // by its Accent stroke and stronger text.
  S->SetActiveTabFillColor(T->PanelAlt());
  S->SetTabTextColor(T->TextMuted());
  S->SetActiveTabTextColor(T->Text());
  // The shape values match those in KitStyleTabSet and must stay equal to them. A page control
  // gets them from here alone, as its preset sets none.
  S->SetTabShape(tsRound);
  S->SetRounding(6);
  S->SetSlope(0);
  S->SetOverlap(0);
  S->SetTextSpacing(8);
  S->SetSpacing(4);
  S->SetActiveTabStrokeColor(T->Accent());
  S->SetHoverTabFillColor(T->HoverFill());
  S->SetPressedTabFillColor(T->NeutralPressedFill());
  S->SetHoverTabStrokeColor(T->Accent());
  S->SetPressedTabStrokeColor(T->Accent());
  S->SetHoverTabTextColor(T->Text());
  S->SetPressedTabTextColor(T->Text());
  S->SetCloseHoverFillColor(T->AccentHover());
  S->SetClosePressedFillColor(TIDETheme::kPressedAccent);
  S->EndUpdate();
}

// Every state slot of the button gets its colours, so the button's own state picks them.
void ApplyKitButtonColors(TIDETheme* T, TKitButton* B) {
  // The tag is the sole source for primary and state, so it must be written before this runs.
  const bool primary = ButtonTagIsPrimary(B->TagFloat());
  const TIDEButtonColors n = ButtonColors(*T, primary, bsNormal);
  const TIDEButtonColors h = ButtonColors(*T, primary, bsHover);
  const TIDEButtonColors p = ButtonColors(*T, primary, bsPressed);
  B->SetFillColor(n.Fill);
  B->SetFillColorHover(h.Fill);
  B->SetFillColorPressed(p.Fill);
  B->SetStrokeColor(n.Stroke);
  B->SetStrokeColorHover(h.Stroke);
  B->SetStrokeColorPressed(p.Stroke);
  B->SetCornerRadius(kButtonRadius);
  B->SetStrokeThickness(1);
  // A setting left in StyledSettings is taken from the style, so the font colour has to be
  // excluded for the theme's colour to show.
  TStyledSettings s = B->StyledSettings();
  s.Exclude(TStyledSetting::FontColor);
  s.Exclude(TStyledSetting::Other);
  B->SetStyledSettings(s);
  // The normal text colour serves every state; hover and press change just the fill and the
  // stroke.
  B->SetFontColor(n.Text);
  B->SetAllFontColors(n.Text);
  // The state is set again from the tag, which keeps the button's own state in step with it:
  // pressed, hover, and normal for anything else.
  const int state = ButtonTagState(B->TagFloat());
  B->SetState(state == bsPressed ? TKitButtonState::Pressed : state == bsHover ? TKitButtonState::Hover
                                                                                : TKitButtonState::Normal);
}

void SetKitState(TIDETheme* T, TKitButton* B, int AState, float AScale) {
  // The handlers hold a bare theme pointer and a button may outlive its theme. The check comes
  // before any use of the pointer, and with the theme gone the event does nothing.
  if (!TIDETheme::IsAlive(T)) return;
  ApplyKitButtonState(T, B, AState == bsHover, AState == bsPressed);
  AnimateButtonScale(B, AScale);
}

void OnKitEnter(void* data, TObject* sender) {
  // The casts are unchecked: data must be the theme and the sender a TKitButton, which holds as
  // long as PaintButton alone binds these handlers.
  SetKitState(static_cast<TIDETheme*>(data), static_cast<TKitButton*>(sender), bsHover, kButtonHoverScale);
}
void OnKitLeave(void* data, TObject* sender) {
  SetKitState(static_cast<TIDETheme*>(data), static_cast<TKitButton*>(sender), bsNormal, 1.0f);
}
void OnKitDown(void* data, TObject* sender, TMouseButton button, TShiftState, float, float) {
  // A press with another button leaves the look as it was.
  if (button != mbLeft) return;
  SetKitState(static_cast<TIDETheme*>(data), static_cast<TKitButton*>(sender), bsPressed, kButtonPressScale);
}
// The pointer may have left the button before the release, so its position picks the next look. On
// a 100 x 30 button a release at (99, 29) gives hover and its scale, while one at (100, 29) gives
// normal at scale 1.
void OnKitUp(void* data, TObject* sender, TMouseButton, TShiftState, float x, float y) {
  auto* b = static_cast<TKitButton*>(sender);
  // Inside as a rectangle holds a point: the right and bottom edges lie outside.
  const bool hot = x >= 0 && y >= 0 && x < b->Width() && y < b->Height();
  SetKitState(static_cast<TIDETheme*>(data), b, hot ? bsHover : bsNormal, hot ? kButtonHoverScale : 1.0f);
}

}  // namespace

void PaintKitControl(TIDETheme* ATheme, TControl* ACtrl) {
  if (!ATheme || !ACtrl) return;
  if (auto* l = dynamic_cast<TKitListBox*>(ACtrl)) {
    l->SetFillColor(ATheme->PanelAlt());
    l->SetStrokeColor(ATheme->Border());
  } else if (auto* t = dynamic_cast<TKitTreeView*>(ACtrl)) {
    t->SetFillColor(ATheme->PanelAlt());
    t->SetStrokeColor(ATheme->Border());
  } else if (auto* g = dynamic_cast<TKitGrid*>(ACtrl)) {
    g->Appearance()->Fill()->SetColor(ATheme->PanelAlt());
    g->Appearance()->Stroke()->SetColor(ATheme->Border());
  } else if (auto* p = dynamic_cast<TKitPageControl*>(ACtrl)) {
    p->SetFillColor(ATheme->PanelAlt());
    p->SetStrokeColor(ATheme->Border());
    // The tab strip is a control of its own inside the page control, so it needs its fill
    // separately.
    p->TabSet()->SetFillColor(ATheme->PanelAlt());
  } else if (auto* s = dynamic_cast<TKitTabSet*>(ACtrl)) {
    s->SetFillColor(ATheme->PanelAlt());
  } else if (auto* b = dynamic_cast<TKitButton*>(ACtrl)) {
    // These are flat colours for the normal state; the full button look comes from PaintButton.
    b->SetFillColor(ATheme->PanelAlt());
    b->SetStrokeColor(ATheme->Border());
  }
}

void PaintKitListBox(TIDETheme* ATheme, TKitListBox* AList) {
  if (!ATheme || !AList) return;
  AList->BeginUpdate();
  PaintKitControl(ATheme, AList);
  AList->SetItemFillColor(ATheme->PanelAlt());
  // Colour 0 has zero alpha, so items are drawn without an outline.
  AList->SetItemStrokeColor(0);
  AList->SetItemFontColor(ATheme->Text());
  AList->SetSelectedFillColor(ATheme->Accent());
  AList->SetSelectedFontColor(TIDETheme::kWhite);
  AList->EndUpdate();
}

void PaintKitTreeView(TIDETheme* ATheme, TKitTreeView* ATree) {
  if (!ATheme || !ATree) return;
  ATree->BeginUpdate();
  PaintKitControl(ATheme, ATree);
  ATree->SetNodeFillColor(ATheme->PanelAlt());
  ATree->SetNodeFontColor(ATheme->Text());
  ATree->SetSelectedFillColor(ATheme->Accent());
  ATree->SetSelectedFontColor(TIDETheme::kWhite);
  ATree->SetHeaderFillColor(ATheme->Panel());
  ATree->EndUpdate();
}

void PaintKitGrid(TIDETheme* ATheme, TKitGrid* AGrid) {
  if (!ATheme || !AGrid) return;
  AGrid->BeginUpdate();
  PaintKitControl(ATheme, AGrid);
  TKitGridAppearance* a = AGrid->Appearance();
  // The cell lines are strokes of the kind's Border; the fixed rows and columns are headers,
  // in the Panel the kind gives column headers.
  PaintLayout(a->NormalLayout(), ATheme->PanelAlt(), ATheme->Text(), ATheme->Border());
  PaintLayout(a->SelectedLayout(), ATheme->Accent(), TIDETheme::kWhite, ATheme->Border());
  PaintLayout(a->FocusedLayout(), ATheme->Accent(), TIDETheme::kWhite, ATheme->Border());
  PaintLayout(a->FixedLayout(), ATheme->Panel(), ATheme->Text(), ATheme->Border());
  // Just the lines are set for this layout; its fill and font stay as they were.
  a->FixedSelectedLayout()->Stroke()->SetColor(ATheme->Border());
  AGrid->EndUpdate();
}

// The text in Text, on the backdrop of a themed edit (PanelAlt): the pack's edit draws on the
// native editor, whose own white would leave the dark kind's light text unreadable.
void PaintKitEdit(TIDETheme* ATheme, TKitEdit* AEdit) {
  if (!ATheme || !AEdit) return;
  PaintEdit(ATheme, AEdit);
  // The text colour is set last, so it holds whatever PaintEdit has set before.
  AEdit->SetTextColor(ATheme->Text());
}

void PaintKitPageControl(TIDETheme* ATheme, TKitPageControl* ATabs) {
  if (!ATheme || !ATabs) return;
  PaintKitControl(ATheme, ATabs);
  // PaintTabs works on the inner tab set, which gives pages and plain tab sets the same tabs.
  PaintTabs(ATheme, ATabs->TabSet());
}

void PaintKitTabSet(TIDETheme* ATheme, TKitTabSet* ATabs) {
  if (!ATheme || !ATabs) return;
  PaintKitControl(ATheme, ATabs);
  PaintTabs(ATheme, ATabs);
}

void PaintButton(TIDETheme* ATheme, TKitButton* ABtn, bool APrimary) {
  if (!ATheme || !ABtn) return;
  // The tag goes first because the colours below are read from it. Painting a button under the
  // pointer shows it as normal until the next mouse event.
  ABtn->SetTagFloat(ButtonStateTag(APrimary, bsNormal));
  // These assignments replace the handlers the button had for entering, leaving, pressing and
  // releasing.
  ABtn->OnMouseEnter = TNotifyEvent::Make(ATheme, &OnKitEnter);
  ABtn->OnMouseLeave = TNotifyEvent::Make(ATheme, &OnKitLeave);
  // Assigning through TMethod copies the bare handler and data without comparing event types, so
  // the parameter list given here must be kept equal to the event's by hand.
  static_cast<TMethod&>(ABtn->OnMouseDown) =
      TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(ATheme, &OnKitDown);
  static_cast<TMethod&>(ABtn->OnMouseUp) =
      TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(ATheme, &OnKitUp);
  ABtn->SetCursor(crHandPoint);
  ABtn->SetDisableFocusEffect(true);
  ApplyKitButtonColors(ATheme, ABtn);
}

void ApplyKitButtonState(TIDETheme* ATheme, TKitButton* ABtn, bool AHot, bool ADown) {
  if (!ATheme || !ABtn) return;
  // Down wins over hot, so a button that is both shows as pressed.
  const int state = ADown ? bsPressed : AHot ? bsHover : bsNormal;
  // The primary flag is read from the old tag before the new one replaces it. The scale is not
  // touched here; SetKitState animates it.
  ABtn->SetTagFloat(ButtonStateTag(ButtonTagIsPrimary(ABtn->TagFloat()), state));
  ApplyKitButtonColors(ATheme, ABtn);
}
