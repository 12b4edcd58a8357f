/*
 * Gives the controls built on it a common look from one owned settings object: fill, border,
 * corner radius, shadow and an error state. A settings change raises OnChange, which runs
 * ApplySettings; that writes the look, lets a derived class style its content through
 * ApplyContentSettings, and ends with UpdateErrorState. Colour animations go through
 * AnimateColorTo, which first halts an earlier one on the same property. Free helpers apply fonts
 * and work out the size a control will have once a pending layout update is over.
 */
#include "components/pro/pro_control.h"

#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/animation.h"
#include "platform/ui/effect.h"
#include "platform/ui/form.h"

#include <algorithm>

// Picks the nearest named weight by upper bounds, so values between the names are accepted too:
// 360 gives SemiLight, 400 Regular, 600 Semibold, and anything above 850 Black.
TFontWeight MapFontWeight(qint32 w) {
  if (w <= 150) return TFontWeight::Thin;
  if (w <= 250) return TFontWeight::UltraLight;
  if (w <= 325) return TFontWeight::Light;
  if (w <= 375) return TFontWeight::SemiLight;
  if (w <= 450) return TFontWeight::Regular;
  if (w <= 550) return TFontWeight::Medium;
  if (w <= 650) return TFontWeight::Semibold;
  if (w <= 750) return TFontWeight::Bold;
  if (w <= 850) return TFontWeight::UltraBold;
  return TFontWeight::Black;
}

// The weight has two readings. Exactly 1 adds bold to the style, a number above 1 goes through
// MapFontWeight, so 700 gives Bold, and 0 or less leaves the style as it is. The style is a local
// copy, so the settings are not changed.
void ApplyFontSettings(TFont* font, const TQvProSettings* s) {
  if (!font || !s) return;
  font->SetFamily(s->FontName());
  font->SetSize(s->FontSize());
  TFontStyles style = s->FontStyle();
  if (s->FontWeight() == 1) style.Include(fsBold);
  font->SetStyle(style);
  if (s->FontWeight() > 1) font->SetWeight(MapFontWeight(s->FontWeight()));
}

// Halts the running animations of one property among the target's children, leaving the value
// where it stands so that a following animation can start from there.
void StopPropertyAnimations(TFmxObject* target, const QString& path) {
  if (!target) return;
  for (int i = 0; i < target->ChildrenCount(); ++i) {
    auto* a = dynamic_cast<TAnimation*>(target->Children(i));
    if (!a || !a->Running() || a->PropertyName() != path) continue;
    a->StopAtCurrent();
    TWeakRef<TAnimation> ref(a);
    // Freeing at once would change the child list during the walk, so it waits for the UI queue.
    // The weak reference covers an animation freed by someone else in the meantime.
    MainQueue::ForceQueue([ref] {
      if (TAnimation* x = ref.Get()) TObject::Free(x);
    });
  }
}

// ---- TQvProVisualControl ----

TQvProVisualControl::TQvProVisualControl(TComponent* AOwner) : TQvProVisualControl(AOwner, new TQvProSettings) {}

// Takes ownership of the settings, which must be non-null, made with new and not shared, as the
// destructor deletes them. Virtual calls made from here stop at this class, so a derived
// constructor has to call ApplySettings again once its parts are ready.
TQvProVisualControl::TQvProVisualControl(TComponent* AOwner, TQvProSettings* settings) : TRectangle(AOwner) {
  Fill()->SetKind(TBrushKind::None);
  Stroke()->SetKind(TBrushKind::None);
  Stroke()->SetThickness(0);
  FSettings = settings;
  FShadow = new TShadowEffect(this);
  FShadow->SetParent(this);
  FSettings->OnChange = TNotifyEvent::Make(this, &TQvProVisualControl::SettingsChanged);
  ApplySettings();
}

TQvProVisualControl::~TQvProVisualControl() {
  // Unhooked before the delete, so the settings can no longer call into a control that is being
  // destroyed.
  FSettings->OnChange = TNotifyEvent();
  delete FSettings;
  FSettings = nullptr;
}

void TQvProVisualControl::SettingsChanged(void* self, TObject*) {
  static_cast<TQvProVisualControl*>(self)->ApplySettings();
}

// Copies the values and keeps the own object, so ProSettings() goes on returning the same pointer
// and the caller still owns the one passed in.
void TQvProVisualControl::SetqvProSettings(TQvProSettings* s) {
  if (!s || s == FSettings) return;
  FSettings->Assign(s);
}

// The caption needs both this flag and a text, so HasError and ErrorText may be set in either
// order.
void TQvProVisualControl::SetHasError(bool v) {
  if (v == FHasError) return;
  FHasError = v;
  UpdateErrorState();
}

void TQvProVisualControl::SetErrorText(const QString& v) {
  if (v == FErrorText) return;
  FErrorText = v;
  UpdateErrorState();
}

float TQvProVisualControl::GetLeft() const { return Position()->X(); }
float TQvProVisualControl::GetTop() const { return Position()->Y(); }
void TQvProVisualControl::SetLeft(float v) { Position()->SetX(v); }
void TQvProVisualControl::SetTop(float v) { Position()->SetY(v); }

void TQvProVisualControl::qvSetPosition(qint32 PosLeft, qint32 PosTop) {
  SetLeft(float(PosLeft));
  SetTop(float(PosTop));
}

namespace {

// Alignments whose width comes from the parent. Left and Right are absent because such controls
// keep their own width; FillsHeight mirrors this for Top and Bottom.
bool FillsWidth(TAlignLayout a) {
  switch (a) {
    case TAlignLayout::Top: case TAlignLayout::Bottom: case TAlignLayout::MostTop: case TAlignLayout::MostBottom:
    case TAlignLayout::Client: case TAlignLayout::Contents: return true;
    default: return false;
  }
}

bool FillsHeight(TAlignLayout a) {
  switch (a) {
    case TAlignLayout::Left: case TAlignLayout::Right: case TAlignLayout::MostLeft: case TAlignLayout::MostRight:
    case TAlignLayout::Client: case TAlignLayout::Contents: return true;
    default: return false;
  }
}

// The size the layout gives `c` along one axis once its parent's update is over.
float LaidOutExtent(const TControl* c, bool horizontal) {
  const bool fills = horizontal ? FillsWidth(c->Align()) : FillsHeight(c->Align());
  const float stored = horizontal ? c->Width() : c->Height();
  // The stored size is used outside an update, without a parent, for a form, and along an axis the
  // alignment does not fill.
  if (!c->IsUpdating() || !c->Parent() || !fills || dynamic_cast<const TForm*>(c)) return stored;
  float parentExtent = 0;
  float padding = 0;
  if (auto* p = dynamic_cast<const TControl*>(c->Parent())) {
    // The parent may be waiting for its layout too, so its size is worked out the same way. A
    // parent that is not a TControl counts as 0.
    parentExtent = LaidOutExtent(p, horizontal);
    padding = horizontal ? p->Padding()->Left() + p->Padding()->Right() : p->Padding()->Top() + p->Padding()->Bottom();
  }
  const float margins =
      horizontal ? c->Margins()->Left() + c->Margins()->Right() : c->Margins()->Top() + c->Margins()->Bottom();
  // A parent 300 wide with padding 10 + 10 and margins 5 + 5 gives 300 - 20 - 10 = 270; a negative
  // result becomes 0.
  return std::max(0.0f, parentExtent - padding - margins);
}

}  // namespace

float TQvProVisualControl::AlignedWidth() const { return LaidOutExtent(this, true); }
float TQvProVisualControl::AlignedHeight() const { return LaidOutExtent(this, false); }

void TQvProVisualControl::ApplySettings() {
  const TQvProSettings* s = FSettings;
  if (s->IsTransparent() || !s->IsFill()) {
    Fill()->SetKind(TBrushKind::None);
  } else {
    Fill()->SetKind(TBrushKind::Solid);
    Fill()->SetColor(s->BackgroundColor());
  }
  if (s->BorderWidth() <= 0) {
    Stroke()->SetKind(TBrushKind::None);
  } else {
    Stroke()->SetKind(TBrushKind::Solid);
    Stroke()->SetColor(s->BorderColor());
    Stroke()->SetThickness(float(s->BorderWidth()));
  }
  // A round shape takes the larger of its two values, so 8 and 12 give 12 for both radii;
  // otherwise CornerRadius is used. Negative values become 0.
  float r = s->IsRound() ? float(std::max(s->RoundWidth(), s->RoundHeight())) : s->CornerRadius();
  if (r < 0) r = 0;
  SetXRadius(r);
  SetYRadius(r);
  // A disabled control gets no shadow, whatever the settings say.
  FShadow->SetEnabled(s->ShadowEnabled() && Enabled());
  FShadow->SetShadowColor(s->ShadowColor());
  FShadow->SetOpacity(s->ShadowOpacity());
  FShadow->SetSoftness(s->ShadowSoftness());
  FShadow->SetDistance(s->ShadowDistance());
  FShadow->SetDirection(90);
  ApplyContentSettings();
  // Comes after the border has been written with the settings' colour, so that an error colour can
  // replace it.
  UpdateErrorState();
  Repaint();
}

void TQvProVisualControl::AnimateColorTo(const QString& path, TShape* target, TAlphaColor color) {
  if (!target) return;
  // Without this, an earlier animation would keep writing the same property alongside the new one.
  // With animations turned off the new one gets a duration of 0.
  StopPropertyAnimations(target, path);
  TAnimator::AnimateColor(target, path, color, FAnimationsEnabled ? kQvProColorAnimationSeconds : 0.0f,
                          TAnimationType::In, TInterpolationType::Linear);
}

void TQvProVisualControl::UpdateErrorState() {
  if (FHasError)
    AnimateColorTo(QStringLiteral("Stroke.Color"), this, kQvProErrorColor);
  else if (FSettings->BorderWidth() > 0)
    AnimateColorTo(QStringLiteral("Stroke.Color"), this, FSettings->BorderColor());
  if (FHasError && !FErrorText.isEmpty()) {
    // The caption is built at the first error that has a text, then hidden and shown again instead
    // of being freed.
    if (!FErrorCaption) {
      FErrorCaption = new TText(this);
      FErrorCaption->SetParent(this);
      FErrorCaption->SetAlign(TAlignLayout::None);
      FErrorCaption->SetHitTest(false);
      FErrorCaption->SetAutoSize(false);
      FErrorCaption->SetHeight(14);
      TTextSettings* ts = FErrorCaption->TextSettings();
      ts->Font()->SetSize(10.5f);
      ts->SetFontColor(kQvProErrorColor);
      ts->SetHorzAlign(TTextAlign::Leading);
      ts->SetVertAlign(TTextAlign::Leading);
    }
    FErrorCaption->SetText(FErrorText);
    // Sits just below the control, outside its bounds: at 200 by 40 it starts at 2, 41 and is 196
    // wide, so it takes up 15 units beneath.
    FErrorCaption->SetBounds(2, Height() + 1, Width() - 4, 14);
    FErrorCaption->SetVisible(true);
  } else if (FErrorCaption) {
    FErrorCaption->SetVisible(false);
  }
}

// Keeps the shadow as the last child, so it does not take an index between the others: with two
// children and the shadow at 2, a third child ends up at 2 and the shadow at 3. Adding the shadow
// itself is left alone.
void TQvProVisualControl::DoAddObject(TFmxObject* child) {
  TRectangle::DoAddObject(child);
  if (FShadow && child != FShadow && FShadow->Parent() == this && FShadow->Index() != ChildrenCount() - 1)
    FShadow->SetIndex(ChildrenCount() - 1);
}

// ---- reflection ----

QV_CLASS(TQvProVisualControl, TRectangle)
  .Factory(ComponentFactory<TQvProVisualControl>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvProVisualControl(AOwner); }).Params({"AOwner"})
  .Property("ProSettings", &TQvProVisualControl::ProSettings, &TQvProVisualControl::SetqvProSettings).Published()
  .Property("qvProSettings", &TQvProVisualControl::ProSettings, &TQvProVisualControl::SetqvProSettings).Published().Stored(false)
  .Property("qvTagInt", &TQvProVisualControl::qvTagInt, &TQvProVisualControl::SetqvTagInt).Published().Default(0)
  .Property("qvTagStr", &TQvProVisualControl::qvTagStr, &TQvProVisualControl::SetqvTagStr).Published().Default("")
  .Property("AnimationsEnabled", &TQvProVisualControl::AnimationsEnabled, &TQvProVisualControl::SetAnimationsEnabled).Published().Default(true)
  .Property("HasError", &TQvProVisualControl::HasError, &TQvProVisualControl::SetHasError).Published().Default(false)
  .Property("ErrorText", &TQvProVisualControl::ErrorText, &TQvProVisualControl::SetErrorText).Published().Default("")
  .Property("Left", &TQvProVisualControl::GetLeft, &TQvProVisualControl::SetLeft).Published().Stored(false)
  .Property("Top", &TQvProVisualControl::GetTop, &TQvProVisualControl::SetTop).Published().Stored(false)
  .Property("Width", &TQvProVisualControl::AlignedWidth, &TControl::SetWidth).Stored(false)
  .Property("Height", &TQvProVisualControl::AlignedHeight, &TControl::SetHeight).Stored(false)
  .Method("qvSetPosition", &TQvProVisualControl::qvSetPosition).Params({"PosLeft", "PosTop"})
  .Method("SetqvProSettings", &TQvProVisualControl::SetqvProSettings).Params({"AProSettings"})
  .Method("ApplySettings", &TQvProVisualControl::ApplySettings)
  .Method("GetLeft", &TQvProVisualControl::GetLeft)
  .Method("GetTop", &TQvProVisualControl::GetTop)
  .Method("SetLeft", &TQvProVisualControl::SetLeft).Params({"Value"})
  .Method("SetTop", &TQvProVisualControl::SetTop).Params({"Value"})
QV_END_CLASS
