/*
 * Colours controls from a theme and keeps them coloured when their look is applied again. The
 * Paint functions for edits, memos, lists, trees and buttons install OnStyleApplied and run it
 * once at once; it picks the routine for the control's type, and that routine fills a backdrop
 * found through FillHost. Buttons also keep their primary flag and mouse state packed in TagFloat:
 * the mouse handlers rewrite that tag, recolour from it and animate the scale. The handlers hold a
 * bare theme pointer, so they ask TIDETheme::IsAlive before using it.
 */
#include "ide/workbench/kit/themepaint.h"

#include "platform/ui/animation.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>

namespace {

// The backdrop rectangle. Placed over a push button's own face it also draws the caption,
// so that the button shows its text above the themed fill.
class TIDEFillRect : public TRectangle {
public:
  explicit TIDEFillRect(TComponent* AOwner) : TRectangle(AOwner) {}
  void Paint(QPainter& painter) override {
    TRectangle::Paint(painter);
    // The parent is a button only when the rectangle was placed on the button itself. Inside a
    // look's part the parent is that part, so no caption is drawn here.
    auto* btn = dynamic_cast<TCustomButton*>(Parent());
    if (!btn || btn->Text().isEmpty()) return;
    painter.save();
    painter.setFont(btn->Font()->ToQFont());
    painter.setPen(ToQColor(btn->FontColor()));
    QRectF r = LocalRect().adjusted(4, 0, -4, 0);
    // An icon at the left takes its room from the caption; a centred one hides it.
    for (TControl* c : btn->ChildControls()) {
      if (c == this || !c->Visible()) continue;
      // The early return needs its own restore, because the painter was saved above and every save
      // must be matched.
      if (c->Align() == TAlignLayout::Center && c->Tag() == 0x535647) {
        painter.restore();
        return;
      }
      // The caption starts after the right edge of the widest-reaching left icon. With an icon at
      // X 8, width 16 and right margin 4, the left edge moves from 4 to 28, and the text is
      // centred in what remains.
      if (c->Align() == TAlignLayout::Left)
        r.setLeft(std::max(r.left(), double(c->Position()->X() + c->Width() + c->Margins()->Right())));
    }
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, btn->Text());
    painter.restore();
  }
};

// Returns "background" when the look has it and falls back to "content". Null means either that
// the control is not styled or that its look has neither part.
TFmxObject* LookPart(TControl* AControl) {
  auto* styled = dynamic_cast<TStyledControl*>(AControl);
  if (!styled) return nullptr;
  TFmxObject* res = styled->FindStyleResource(QStringLiteral("background"));
  if (!res) res = styled->FindStyleResource(QStringLiteral("content"));
  return res;
}

// A shape that holds a brush: its fill is set directly.
TShape* AsBrushHolder(TFmxObject* AObject) {
  // Rectangles are turned away here so that they go through FindFillRect, whose callers also set
  // the stroke.
  auto* shape = dynamic_cast<TShape*>(AObject);
  return shape && !dynamic_cast<TRectangle*>(AObject) ? shape : nullptr;
}

// Looks only at direct children and ignores case in the name. Finding the rectangle made earlier
// is what keeps repeated painting from adding a second one.
TRectangle* FindNamedFill(TFmxObject* AHost) {
  for (int i = 0; i < AHost->ChildrenCount(); ++i)
    if (auto* r = dynamic_cast<TRectangle*>(AHost->Children(i));
        r && r->StyleName().compare(kIDEFillStyleName, Qt::CaseInsensitive) == 0)
      return r;
  return nullptr;
}

TRectangle* CreateFill(TFmxObject* AHost) {
  auto* r = new TIDEFillRect(AHost);
  r->SetStyleName(kIDEFillStyleName);
  // Mouse events must reach the control underneath, not the backdrop.
  r->SetHitTest(false);
  SetInternalChild(r);
  r->Stroke()->SetKind(TBrushKind::None);
  // The backdrop goes in first and is sent to the back, so that the host's other children are
  // drawn over it.
  if (auto* c = dynamic_cast<TControl*>(AHost)) c->InsertObject(0, r);
  else r->SetParent(AHost);
  r->SetAlign(TAlignLayout::Contents);
  r->SendToBack();
  return r;
}

// The host of the backdrop: the look's part, or, for a push button whose look has none,
// the button itself. Null when the control keeps its platform background.
TFmxObject* FillHost(TControl* AControl) {
  if (TFmxObject* part = LookPart(AControl)) return part;
  if (dynamic_cast<TCustomButton*>(AControl)) return AControl;
  return nullptr;
}

// Base is the background role of text entry widgets, while Window is the one that auto-fill paints
// with, so both get the same colour.
void ColorNativeEditor(QWidget* AEditor, TAlphaColor ABackground, TAlphaColor AText) {
  if (!AEditor) return;
  QPalette p = AEditor->palette();
  p.setColor(QPalette::Base, ToQColor(ABackground));
  p.setColor(QPalette::Window, ToQColor(ABackground));
  p.setColor(QPalette::Text, ToQColor(AText));
  AEditor->setPalette(p);
  AEditor->setAutoFillBackground(true);
}

void ApplyMemo(TIDETheme* T, TMemo* M) {
  QPlainTextEdit* e = M->TextEdit();
  QFont f = e->font();
  f.setPointSizeF(13);
  e->setFont(f);
  // When the look has a backdrop, that carries the colour and the editor widget above it is made
  // fully transparent, or it would cover the fill. Without a backdrop the widget itself takes the
  // background colour.
  if (!StyledBackgroundFill(M, T->EditorBackground())) ColorNativeEditor(e, T->EditorBackground(), T->MemoText());
  else ColorNativeEditor(e, 0x00000000, T->MemoText());
}

void ApplyEdit(TIDETheme* T, TEdit* E) {
  E->SetFontColor(T->Text());
  if (!StyledBackgroundFill(E, T->PanelAlt())) ColorNativeEditor(E->LineEdit(), T->PanelAlt(), T->Text());
}

void ApplyListBox(TIDETheme* T, TListBox* L) {
  StyledBackgroundFill(L, T->PanelAlt());
  // Reaches the items present now. Items added later are not covered until the look is applied
  // again or PaintListBox is called.
  for (int i = 0; i < L->Count(); ++i) SetControlTextColor(L->ListItems(i), T->Text());
}

// The one style-applied handler of every control the theme paints.
void OnStyleApplied(void* data, TObject* sender) {
  auto* T = static_cast<TIDETheme*>(data);
  // The event may fire after the theme is gone, since the control keeps only a raw pointer to it.
  if (!TIDETheme::IsAlive(T)) return;
  if (auto* m = dynamic_cast<TMemo*>(sender)) ApplyMemo(T, m);
  else if (auto* e = dynamic_cast<TEdit*>(sender)) ApplyEdit(T, e);
  else if (auto* l = dynamic_cast<TListBox*>(sender)) ApplyListBox(T, l);
  else if (auto* t = dynamic_cast<TTreeView*>(sender)) StyledBackgroundFill(t, T->PanelAlt());
  else if (auto* b = dynamic_cast<TCustomButton*>(sender)) ApplyButtonStateColors(T, b);
}

// Takes the style-applied event and applies the look once.
void TakeStyleEvent(TIDETheme* T, TStyledControl* C) {
  // The handler is set before the first run, so later applications of the look repaint the control
  // as well. It replaces whatever handler was in this event.
  C->OnApplyStyleLookup = TNotifyEvent::Make(T, &OnStyleApplied);
  OnStyleApplied(T, C);
  C->Repaint();
}

// Shared end of the four mouse handlers: stores the state and recolours the button, then scales
// it. The casts of the sender in those handlers rely on PaintButton being what installs them, on a
// TCustomButton.
void SetState(TIDETheme* T, TCustomButton* B, int AState, float AScale) {
  if (!TIDETheme::IsAlive(T)) return;
  ApplyToolButtonState(T, B, AState == bsHover, AState == bsPressed);
  AnimateButtonScale(B, AScale);
}

void OnEnter(void* data, TObject* sender) {
  SetState(static_cast<TIDETheme*>(data), static_cast<TCustomButton*>(sender), bsHover, kButtonHoverScale);
}
void OnLeave(void* data, TObject* sender) {
  SetState(static_cast<TIDETheme*>(data), static_cast<TCustomButton*>(sender), bsNormal, 1.0f);
}
void OnDown(void* data, TObject* sender, TMouseButton button, TShiftState, float, float) {
  if (button != mbLeft) return;
  SetState(static_cast<TIDETheme*>(data), static_cast<TCustomButton*>(sender), bsPressed, kButtonPressScale);
}
// A release over the button returns it to hover and one outside to normal. On a button 80 wide, x
// = 79.5 counts as inside and x = 80 as outside.
void OnUp(void* data, TObject* sender, TMouseButton, TShiftState, float x, float y) {
  auto* b = static_cast<TCustomButton*>(sender);
  // Inside as a rectangle holds a point: the right and bottom edges lie outside.
  const bool hot = x >= 0 && y >= 0 && x < b->Width() && y < b->Height();
  SetState(static_cast<TIDETheme*>(data), b, hot ? bsHover : bsNormal, hot ? kButtonHoverScale : 1.0f);
}

}  // namespace

// A primary pressed button gives 1.2 and a plain hovered one 0.1. The clamp keeps the state part
// at 0.2 or less, so it can't spill into the primary flag.
double ButtonStateTag(bool APrimary, int AState) {
  return (APrimary ? 1.0 : 0.0) + std::clamp(AState, 0, 2) * 0.1;
}

// The small addition lets a tag that rounding left just under 1 still count as primary; 0.2 stays
// well below and does not.
bool ButtonTagIsPrimary(double ATag) { return std::trunc(ATag + 0.001) > 0; }

int ButtonTagState(double ATag) {
  const double a = std::fabs(ATag);
  const double frac = a - std::trunc(a);
  // The limits lie halfway between the stored steps 0, 0.1 and 0.2, so rounding in the tag does no
  // harm: 1.1 leaves about 0.1 and gives 1, and 1.2 leaves about 0.2 and gives 2.
  return frac >= 0.15 ? 2 : frac >= 0.05 ? 1 : 0;
}

TRectangle* FindFillRect(TControl* AControl, bool ACreate) {
  if (!AControl) return nullptr;
  TFmxObject* host = FillHost(AControl);
  if (!host) return nullptr;
  if (auto* r = dynamic_cast<TRectangle*>(host)) return r;
  // Null is returned even with ACreate set when the part is a shape other than a rectangle.
  // Callers must then colour that shape's own brush, as StyledBackgroundFill does.
  if (AsBrushHolder(host)) return nullptr;
  if (TRectangle* r = FindNamedFill(host)) return r;
  return ACreate ? CreateFill(host) : nullptr;
}

bool StyledBackgroundFill(TControl* AControl, TAlphaColor AColor) {
  if (!AControl) return false;
  TFmxObject* host = FillHost(AControl);
  if (!host) return false;
  if (TShape* holder = AsBrushHolder(host)) {
    holder->Fill()->SetKind(TBrushKind::Solid);
    holder->Fill()->SetColor(AColor);
    return true;
  }
  // Can't be null here: the host exists and is no brush holder, so a missing rectangle is created.
  TRectangle* r = FindFillRect(AControl, true);
  r->Fill()->SetKind(TBrushKind::Solid);
  r->Fill()->SetColor(AColor);
  r->Stroke()->SetKind(TBrushKind::None);
  return true;
}

void SetControlTextColor(TTextControl* AControl, TAlphaColor AColor) {
  if (!AControl) return;
  TStyledSettings s = AControl->StyledSettings();
  // The settings are written back only when one of the two flags is still set, so repeated calls
  // change just the colour.
  if (s.Contains(TStyledSetting::FontColor) || s.Contains(TStyledSetting::Other)) {
    s.Exclude(TStyledSetting::FontColor);
    s.Exclude(TStyledSetting::Other);
    AControl->SetStyledSettings(s);
  }
  AControl->SetFontColor(AColor);
}

void PaintForm(TIDETheme* ATheme, TControl* AForm) {
  auto* form = dynamic_cast<TForm*>(AForm);
  if (!ATheme || !form) return;
  form->Fill()->SetKind(TBrushKind::Solid);
  form->Fill()->SetColor(ATheme->Background());
  form->Repaint();
}

void PaintRect(TIDETheme* ATheme, TRectangle* ARect, TAlphaColor AColor, bool ABorder) {
  if (!ATheme || !ARect) return;
  ARect->Fill()->SetKind(TBrushKind::Solid);
  ARect->Fill()->SetColor(AColor);
  if (ABorder) {
    ARect->Stroke()->SetKind(TBrushKind::Solid);
    ARect->Stroke()->SetColor(ATheme->Border());
    ARect->Stroke()->SetThickness(1);
  } else {
    ARect->Stroke()->SetKind(TBrushKind::None);
  }
}

void PaintLabel(TIDETheme* ATheme, TLabel* ALabel, bool AMuted) {
  if (!ATheme || !ALabel) return;
  SetControlTextColor(ALabel, AMuted ? ATheme->TextMuted() : ATheme->Text());
}

void PaintMemo(TIDETheme* ATheme, TMemo* AMemo) {
  if (!ATheme || !AMemo) return;
  TakeStyleEvent(ATheme, AMemo);
}

void PaintEdit(TIDETheme* ATheme, TEdit* AEdit) {
  if (!ATheme || !AEdit) return;
  TakeStyleEvent(ATheme, AEdit);
}

void PaintListBox(TIDETheme* ATheme, TListBox* AList) {
  if (!ATheme || !AList) return;
  TakeStyleEvent(ATheme, AList);
}

void PaintTreeView(TIDETheme* ATheme, TTreeView* ATree) {
  if (!ATheme || !ATree) return;
  TakeStyleEvent(ATheme, ATree);
}

TIDEButtonColors ButtonColors(const TIDETheme& T, bool APrimary, int AState) {
  if (APrimary) {
    // Fill and stroke share one colour on a primary button, so its border does not stand out. A
    // state other than hover or pressed takes the normal colours, here and in the switch below.
    const TAlphaColor c = AState == bsPressed ? TIDETheme::kPressedAccent : AState == bsHover ? T.AccentHover() : T.Accent();
    return {c, c, TIDETheme::kWhite};
  }
  switch (AState) {
    case bsHover: return {T.HoverFill(), T.Accent(), T.Text()};
    case bsPressed: return {T.NeutralPressedFill(), T.Accent(), T.Text()};
    default: return {T.Panel(), T.Border(), T.Text()};
  }
}

void ApplyButtonStateColors(TIDETheme* ATheme, TCustomButton* ABtn) {
  if (!ATheme || !ABtn) return;
  // The tag is the only source of the state, so it must be up to date before this runs. That lets
  // a newly applied look come back in the button's current state.
  const double tag = ABtn->TagFloat();
  const TIDEButtonColors c = ButtonColors(*ATheme, ButtonTagIsPrimary(tag), ButtonTagState(tag));
  SetControlTextColor(ABtn, c.Text);
  TFmxObject* host = FillHost(ABtn);
  TRectangle* fill = FindFillRect(ABtn, true);
  // No rectangle means that the look's part is another kind of shape. It takes the fill colour
  // only, without border or rounded corners.
  if (!fill) {
    StyledBackgroundFill(ABtn, c.Fill);
    return;
  }
  // Every other rectangle of the look shows nothing.
  if (host && host != fill)
    for (int i = 0; i < host->ChildrenCount(); ++i)
      if (auto* r = dynamic_cast<TRectangle*>(host->Children(i)); r && r != fill) {
        r->Fill()->SetKind(TBrushKind::None);
        r->Stroke()->SetKind(TBrushKind::None);
      }
  fill->Fill()->SetKind(TBrushKind::Solid);
  fill->Fill()->SetColor(c.Fill);
  fill->Stroke()->SetKind(TBrushKind::Solid);
  fill->Stroke()->SetColor(c.Stroke);
  fill->Stroke()->SetThickness(1);
  fill->SetXRadius(kButtonRadius);
  fill->SetYRadius(kButtonRadius);
  fill->SetCorners(AllCorners());
  fill->Repaint();
}

void PaintButton(TIDETheme* ATheme, TCustomButton* ABtn, bool APrimary) {
  if (!ATheme || !ABtn) return;
  // Must come before TakeStyleEvent, which colours the button from this tag. Painting again
  // therefore also resets a hovered or pressed button to normal.
  ABtn->SetTagFloat(ButtonStateTag(APrimary, bsNormal));
  ABtn->OnMouseEnter = TNotifyEvent::Make(ATheme, &OnEnter);
  ABtn->OnMouseLeave = TNotifyEvent::Make(ATheme, &OnLeave);
  static_cast<TMethod&>(ABtn->OnMouseDown) =
      TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(ATheme, &OnDown);
  static_cast<TMethod&>(ABtn->OnMouseUp) = TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(ATheme, &OnUp);
  ABtn->SetCursor(crHandPoint);
  TakeStyleEvent(ATheme, ABtn);
}

void PaintToolButton(TIDETheme* ATheme, TCustomButton* ABtn, bool APrimary) { PaintButton(ATheme, ABtn, APrimary); }

void ApplyToolButtonState(TIDETheme* ATheme, TCustomButton* ABtn, bool AHot, bool ADown) {
  if (!ATheme || !ABtn) return;
  // Pressed wins over hover when both are given. The primary flag is read back from the old tag,
  // so a state change never alters it.
  const int state = ADown ? bsPressed : AHot ? bsHover : bsNormal;
  ABtn->SetTagFloat(ButtonStateTag(ButtonTagIsPrimary(ABtn->TagFloat()), state));
  ApplyButtonStateColors(ATheme, ABtn);
}

namespace {
// Finds the animation by its property path among the control's children, so each axis gets its own
// and a later call reuses it.
TFloatAnimation* AxisAnimation(TControl* C, const QString& APath) {
  for (int i = 0; i < C->ChildrenCount(); ++i)
    if (auto* a = dynamic_cast<TFloatAnimation*>(C->Children(i)); a && a->PropertyName() == APath) return a;
  auto* a = new TFloatAnimation(C);
  SetInternalChild(a);
  a->SetPropertyName(APath);
  a->SetParent(C);
  return a;
}

}  // namespace

// One animation per axis, reused: stopped where it is, then run to the target.
void AnimateButtonScale(TControl* C, float ATarget) {
  // The control must not be null. A size of exactly 56 by 30 still scales; being smaller in either
  // direction leaves the scale untouched.
  if (C->Width() < kButtonMinScaleWidth || C->Height() < kButtonMinScaleHeight) return;
  for (const QString& path : {QStringLiteral("Scale.X"), QStringLiteral("Scale.Y")}) {
    TFloatAnimation* a = AxisAnimation(C, path);
    // Stopping in place and starting from the current value avoids a jump. A press that comes
    // while the hover run has reached 1.02 goes from 1.02 to 0.96, not from 1.04.
    a->StopAtCurrent();
    a->SetStartFromCurrent(true);
    a->SetStopValue(ATarget);
    a->SetDuration(kButtonScaleDuration);
    a->SetInterpolation(TInterpolationType::Linear);
    a->SetAnimationType(TAnimationType::In);
    a->Start();
  }
}
