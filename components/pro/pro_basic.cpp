/*
 * Copies what a settings object holds into child text and image parts, and for the button also
 * derives fill, border and font colours from its enabled, selected, pressed and hover state. The
 * constructors create the parts before settings are applied, since the content methods return
 * early while parts are absent. Mouse handlers and SetSelected record the new state and then call
 * UpdateButtonState, which works out the look from scratch. The panel has no such parts and
 * measures its children instead.
 */
#include "components/pro/pro_basic.h"

#include "components/pro/pro_picture.h"
#include "platform/ui/animation.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/cursor.h"
#include "platform/ui/stdctrls.h"

#include <QImage>

namespace {

bool StacksOnTop(TAlignLayout a) { return a == TAlignLayout::Top || a == TAlignLayout::MostTop; }

// Height plus vertical margins of the visible child controls of `parent` with alignment `align`
// (Top or MostTop when `align` is None), stopping before `stop` when given.
float StackHeight(const TFmxObject* parent, const TControl* stop, bool anyTop, TAlignLayout align) {
  float sum = 0;
  for (int i = 0; i < parent->ChildrenCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(parent->Children(i));
    if (!c) continue;
    // Tested before visibility because FitAndRestack passes a panel that is still hidden; the
    // other way round it would be skipped and the siblings after it added to the sum.
    if (c == stop) break;
    if (!c->Visible()) continue;
    if (anyTop ? !StacksOnTop(c->Align()) : c->Align() != align) continue;
    sum += c->Height() + c->Margins()->Top() + c->Margins()->Bottom();
  }
  return sum;
}

}  // namespace

// ---- TQvProPanel ----

TQvProPanel::TQvProPanel(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  TControl::SetWidth(200);
  SetClipChildren(false);
}

// Calls StackHeight twice: over the panel's own Top and MostTop children for the height, then over
// the earlier siblings that share its alignment for the position.
void TQvProPanel::FitAndRestack() {
  const float t = StackHeight(this, nullptr, true, TAlignLayout::None);
  // Grows but never shrinks: content of 120 raises a panel of 80 to 120, while content of 50
  // leaves it at 80.
  if (t > Height()) TControl::SetHeight(t);
  if (dynamic_cast<TControl*>(Parent()) && StacksOnTop(Align())) {
    const float y = StackHeight(Parent(), this, false, Align());
    // With earlier siblings taking up 80 and a top margin of 5, the panel goes to Y 85.
    Position()->SetY(y + Margins()->Top());
  }
}

void TQvProPanel::SetVisible(bool Value) {
  // Fitting comes first, so the height and place are set before the panel appears. Setting true on
  // a visible panel measures nothing.
  if (Value && !Visible()) FitAndRestack();
  TControl::SetVisible(Value);
}

// ---- TQvProLabel ----

TQvProLabel::TQvProLabel(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  SetBounds(Position()->X(), Position()->Y(), 200, 25);
  SetHitTest(false);
  FCaption = new TText(this);
  FCaption->SetParent(this);
  FCaption->SetAlign(TAlignLayout::Client);
  FCaption->SetHitTest(false);
  FCaption->SetPrefixStyle(NoPrefix);
  FPartsReady = true;
  ProSettings()->SetFontHorzAlign(faCenter);
  ApplySettings();
}

void TQvProLabel::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  if (FCaption) FCaption->SetText(v);
}

void TQvProLabel::ApplyContentSettings() {
  if (!FCaption) return;
  const TQvProSettings* s = ProSettings();
  const TAlignLayout a = Align();
  // The label's own alignment decides, not the caption's: a label aligned Top or Client keeps
  // auto-size off even when the setting is on.
  FCaption->SetAutoSize(s->AutoSize() && (a == TAlignLayout::None || a == TAlignLayout::Center ||
                                          a == TAlignLayout::VertCenter || a == TAlignLayout::HorzCenter));
  TTextSettings* ts = FCaption->TextSettings();
  ts->SetFontColor(s->FontColor());
  ApplyFontSettings(ts->Font(), s);
  ts->SetWordWrap(s->WordWrap());
  ts->SetHorzAlign(QvFontAlignToTextAlign(s->FontHorzAlign()));
  ts->SetVertAlign(QvFontAlignToTextAlign(s->FontVertAlign()));
}

// ---- TQvProButton ----

TQvProButton::TQvProButton(TComponent* AOwner) : TQvProVisualControl(AOwner, new TQvProButtonSettings) {
  SetHitTest(true);
  SetCursor(crHandPoint);
  SetBounds(Position()->X(), Position()->Y(), 100, 30);
  // Picture and caption both fill the button, and the picture is added first so that the text lies
  // over it. Hit testing is off on both, so the mouse reaches the button, whose handlers track
  // hover and press.
  FImage = new TImage(this);
  FImage->SetParent(this);
  FImage->SetAlign(TAlignLayout::Client);
  FImage->SetHitTest(false);
  FImage->SetWrapMode(TImageWrapMode::Fit);
  FCaption = new TText(this);
  FCaption->SetParent(this);
  FCaption->SetAlign(TAlignLayout::Client);
  FCaption->SetHitTest(false);
  FCaption->SetPrefixStyle(NoPrefix);
  FPartsReady = true;
  TQvProSettings* s = ProSettings();
  s->BeginUpdate();
  s->SetIsFill(false);
  s->SetIsTransparent(true);
  s->SetFontColor(0xFF000000);
  s->EndUpdate();
}

// The cast relies on the constructor handing the base a TQvProButtonSettings.
TQvProButtonSettings* TQvProButton::ButtonSettings() const { return static_cast<TQvProButtonSettings*>(ProSettings()); }

void TQvProButton::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  if (FCaption) FCaption->SetText(v);
}

void TQvProButton::SetSelected(bool v) {
  if (v == FSelected) return;
  FSelected = v;
  UpdateButtonState();
}

TTextSettings* TQvProButton::qvTextSettings() const { return FCaption ? FCaption->TextSettings() : nullptr; }

void TQvProButton::SetQvTextSettings(TTextSettings* v) {
  if (v && FCaption) FCaption->TextSettings()->Assign(v);
}

void TQvProButton::qvSetImage(const QString& source) {
  // Forgetting both names gets past the two early returns in ApplyContentSettings. The direct call
  // below means that loading does not depend on the setting having changed.
  FLoadedPictureSource.clear();
  FFailedPictureSource.clear();
  ProSettings()->SetPictureSource(source);
  ApplyContentSettings();
}

void TQvProButton::ApplySettings() {
  TQvProVisualControl::ApplySettings();
  // Runs after the base and the content settings, so the font colour of a selected button replaces
  // the normal one set there.
  UpdateButtonState();
}

void TQvProButton::ApplyContentSettings() {
  if (!FPartsReady) return;
  const TQvProSettings* s = ProSettings();
  TTextSettings* ts = FCaption->TextSettings();
  ts->SetFontColor(s->FontColor());
  ApplyFontSettings(ts->Font(), s);
  ts->SetWordWrap(s->WordWrap());
  // Button text is centred both ways whatever the alignment settings say; the label follows them.
  ts->SetHorzAlign(TTextAlign::Center);
  ts->SetVertAlign(TTextAlign::Center);
  const QString source = s->PictureSource().trimmed();
  // An empty source removes the picture and forgets both names, so naming the same source again
  // later loads it anew.
  if (source.isEmpty()) {
    FImage->Bitmap()->SetImage(QImage());
    FLoadedPictureSource.clear();
    FFailedPictureSource.clear();
    FImage->Repaint();
    return;
  }
  // Settings are applied for many reasons besides a new picture, so a source already loaded is not
  // read again. This comparison ignores case, while the one for a failed source is exact: after
  // "a.png" fails, "A.png" is still tried.
  if (source.compare(FLoadedPictureSource, Qt::CaseInsensitive) == 0) return;
  if (!FFailedPictureSource.isEmpty() && source == FFailedPictureSource) return;
  if (LoadBitmapFromSource(source, FPictureSourcePath, FImage->Bitmap())) {
    FLoadedPictureSource = source;
    FFailedPictureSource.clear();
    FImage->Repaint();
  } else {
    FFailedPictureSource = source;
  }
}

void TQvProButton::UpdateButtonState() {
  if (!FPartsReady) return;
  const TQvProButtonSettings* s = ButtonSettings();
  // A fill needs IsFill on and IsTransparent off. The constructor sets the opposite of both, so a
  // new button shows no background until its settings change.
  const bool solid = !(s->IsTransparent() || !s->IsFill());
  Fill()->SetKind(solid ? TBrushKind::Solid : TBrushKind::None);
  Stroke()->SetColor(s->BorderColor());
  Stroke()->SetThickness(float(s->BorderWidth()));
  TTextSettings* ts = FCaption->TextSettings();
  TAlphaColor c;
  // Disabled wins over selected, and selected over the normal look. Within the last two, pressed
  // is asked before hover, since the mouse is normally over a button while pressing it.
  if (!Enabled()) {
    c = s->DisabledColor();
  } else if (FSelected) {
    c = FMousePressed ? s->SelectedPressedColor() : FMouseOver ? s->SelectedHoverColor() : s->SelectedColor();
    ts->SetFontColor(s->SelectedFontColor());
    // A selected border width of 0 keeps the normal border set above.
    if (s->SelectedBorderWidth() > 0) {
      Stroke()->SetColor(s->SelectedBorderColor());
      Stroke()->SetThickness(float(s->SelectedBorderWidth()));
    }
  } else {
    // Colour 0 counts as not set and falls through: a pressed button with PressedColor 0 takes
    // HoverColor if the mouse is over it and that is set, else BackgroundColor. The selected
    // colours are used as they are.
    if (FMousePressed && s->PressedColor() != 0)
      c = s->PressedColor();
    else if (FMouseOver && s->HoverColor() != 0)
      c = s->HoverColor();
    else
      c = s->BackgroundColor();
    ts->SetFontColor(s->FontColor());
    if (s->BorderWidth() > 0) Stroke()->SetColor(s->BorderColor());
  }
  if (solid) AnimateColorTo(QStringLiteral("Fill.Color"), this, c);
  Repaint();
}

void TQvProButton::AnimateScale(float to, float seconds) {
  if (!AnimationsEnabled()) return;
  // Stops a running scale first; otherwise a quick click would leave the shrinking and the growing
  // animation driving the same property.
  StopPropertyAnimations(this, QStringLiteral("Scale.X"));
  StopPropertyAnimations(this, QStringLiteral("Scale.Y"));
  TAnimator::AnimateFloat(this, QStringLiteral("Scale.X"), to, seconds);
  TAnimator::AnimateFloat(this, QStringLiteral("Scale.Y"), to, seconds);
}

void TQvProButton::DoMouseEnter() {
  TQvProVisualControl::DoMouseEnter();
  FMouseOver = true;
  UpdateButtonState();
}

void TQvProButton::DoMouseLeave() {
  TQvProVisualControl::DoMouseLeave();
  FMouseOver = false;
  // Leaving also ends the press, so the button does not keep its pressed colour and scale once the
  // mouse is elsewhere.
  FMousePressed = false;
  UpdateButtonState();
  AnimateScale(1, 0.1f);
}

void TQvProButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
  TQvProVisualControl::MouseDown(button, shift, x, y);
  if (!Enabled() || button != mbLeft) return;
  FMousePressed = true;
  UpdateButtonState();
  // A button of 100 by 30 shrinks to 98.5 by 29.55 while held; release or leaving brings it back
  // to 1.
  AnimateScale(0.985f, 0.06f);
}

void TQvProButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
  TQvProVisualControl::MouseUp(button, shift, x, y);
  // Enabled is not asked here, unlike in MouseDown, so a button disabled during the press still
  // drops its pressed state and returns to full size.
  if (button != mbLeft) return;
  FMousePressed = false;
  UpdateButtonState();
  AnimateScale(1, 0.1f);
}

// ---- reflection ----

QV_CLASS(TQvProPanel, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProPanel>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProPanel(AOwner); }).Params({"AOwner"})
  .Property("Visible", &TQvProPanel::Visible, &TQvProPanel::SetVisible).Published().Default(true)
QV_END_CLASS

QV_CLASS(TQvProLabel, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProLabel>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProLabel(AOwner); }).Params({"AOwner"})
  .Property("Text", &TQvProLabel::Text, &TQvProLabel::SetText).Published().Default("")
  .Property("Caption", &TQvProLabel::Text, &TQvProLabel::SetText).Published().Stored(false)
  .Property("KxFocusControl", &TQvProLabel::KxFocusControl, &TQvProLabel::SetKxFocusControl).Published()
  .Property("Properties", [](TQvProLabel& l) { return l.ProSettings(); }, nullptr).Published().Stored(false)
QV_END_CLASS

QV_CLASS(TQvProButton, TQvProVisualControl)
  .Factory(ComponentFactory<TQvProButton>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProButton(AOwner); }).Params({"AOwner"})
  .Property("Text", &TQvProButton::Text, &TQvProButton::SetText).Published().Default("")
  .Property("Caption", &TQvProButton::Text, &TQvProButton::SetText).Published().Stored(false)
  .Property("Selected", &TQvProButton::Selected, &TQvProButton::SetSelected).Published().Default(false)
  .Property("ProSettings", &TQvProButton::ButtonSettings, &TQvProButton::SetButtonSettings).Published()
  .Property("qvProSettings", &TQvProButton::ButtonSettings, &TQvProButton::SetButtonSettings).Published().Stored(false)
  .Property("qvTextSettings", &TQvProButton::qvTextSettings, &TQvProButton::SetQvTextSettings).Published().Stored(false)
  .Property("PictureSourcePath", &TQvProButton::PictureSourcePath, &TQvProButton::SetPictureSourcePath).Published().Default("")
  .Method("qvSetImage", &TQvProButton::qvSetImage).Params({"ASource"})
  .Method("SetQvTextSettings", &TQvProButton::SetQvTextSettings).Params({"Value"})
QV_END_CLASS
