/*
 * Moves a form's content clear of the on-screen keyboard through a state component that the form
 * owns. The component takes over the form's two keyboard events, records and publishes each
 * change, adjusts the layout and then calls the handler stored for that event. ApplyPan picks one
 * adjustment and saves the value it replaces. Undo puts that value back, and it also runs before
 * each new adjustment so that the saved values are the unpanned ones. The static functions at the
 * end find or create the component for a form.
 */
#include "scriptapi/forms/keyboard_pan.h"

#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"
#include "scriptapi/forms/form_event_state.h"

#include <algorithm>
#include <cmath>

namespace {
// Null counts as going, so the result of a cast or a weak reference can be passed straight in.
bool IsGoing(const TComponent* c) { return !c || c->ComponentState().Contains(csDestroying); }
}  // namespace

TQvKeyboardPanState::TQvKeyboardPanState(TComponent* AOwner) : TComponent(AOwner) {}

// A form already being destroyed is left alone. Otherwise the layout is restored and the stored
// handlers go back on the form, except where the event has been cleared in the meantime.
TQvKeyboardPanState::~TQvKeyboardPanState() {
  TForm* f = Form();
  if (!f || IsGoing(f)) return;
  Undo();
  if (f->OnVirtualKeyboardShown.Assigned()) f->OnVirtualKeyboardShown = FShown;
  if (f->OnVirtualKeyboardHidden.Assigned()) f->OnVirtualKeyboardHidden = FHidden;
}

TForm* TQvKeyboardPanState::Form() const { return dynamic_cast<TForm*>(Owner()); }

TQvKeyboardPanState* TQvKeyboardPanState::Of(TForm* form, bool create) {
  if (!form) return nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* s = dynamic_cast<TQvKeyboardPanState*>(form->Components(i))) return s;
  return create ? new TQvKeyboardPanState(form) : nullptr;
}

// Overwrites both events without saving what they held, so a handler that must still be heard has
// to come through SetShownHandler or SetHiddenHandler.
void TQvKeyboardPanState::Attach() {
  TForm* f = Form();
  if (!f) return;
  static_cast<TMethod&>(f->OnVirtualKeyboardShown) = TEventOf<TObject*, bool, TRectF>::Make(
      this, [](void* d, TObject*, bool, TRectF r) { static_cast<TQvKeyboardPanState*>(d)->KeyboardShown(r); });
  static_cast<TMethod&>(f->OnVirtualKeyboardHidden) = TEventOf<TObject*, bool, TRectF>::Make(
      this, [](void* d, TObject*, bool, TRectF r) { static_cast<TQvKeyboardPanState*>(d)->KeyboardHidden(r); });
}

void TQvKeyboardPanState::SetEnabled(bool v) {
  FEnabled = v;
  if (v) {
    Attach();
    if (FKeyboardVisible) ApplyPan();
  } else {
    Undo();
  }
}

void TQvKeyboardPanState::KeyboardShown(const TRectF& bounds) {
  FKeyboardVisible = true;
  FBounds = bounds;
  // Published and panned before the handler runs, so the handler sees the new keyboard values and
  // the final layout.
  TQvFormEventState::PublishVirtualKeyboard(Form(), true, bounds);
  if (FEnabled) ApplyPan();
  FShown.Invoke(Form(), true, bounds);
}

void TQvKeyboardPanState::KeyboardHidden(const TRectF& bounds) {
  FKeyboardVisible = false;
  Undo();
  TQvFormEventState::PublishVirtualKeyboard(Form(), false, bounds);
  FHidden.Invoke(Form(), false, bounds);
}

void TQvKeyboardPanState::CalcContentBounds(TObject* sender, TRectF& bounds) {
  FSavedCalc.Invoke(sender, bounds);
  if (sender == FScrollBox.Get() && FExtra > 0) bounds.Bottom += FExtra;
}

void TQvKeyboardPanState::ApplyPan() {
  TForm* form = Form();
  if (!FEnabled || !FKeyboardVisible || IsGoing(form)) return;
  TControl* focused = form->ActiveControl();
  if (!focused) return;
  TCustomScrollBox* box = nullptr;
  for (TFmxObject* p = focused->Parent(); p && p != form; p = p->Parent())
    if (auto* b = dynamic_cast<TCustomScrollBox*>(p)) {
      box = b;
      break;
    }
  // Taken in form coordinates, so undoing the old pan on the next line does not change it.
  const QPointF k = form->ScreenToLocal(QPointF(FBounds.Left, FBounds.Top));
  Undo();
  if (box && !IsGoing(box)) {
    FScrollBox = box;
    FSavedViewportY = box->ViewportPosition().Y;
    FSavedCalc = box->OnCalcContentBounds;
    static_cast<TMethod&>(box->OnCalcContentBounds) = TEventOf<TObject*, TRectF&>::Make(
        this, [](void* d, TObject* s, TRectF& r) { static_cast<TQvKeyboardPanState*>(d)->CalcContentBounds(s, r); });
    const QPointF kb = box->AbsoluteToLocal(k);
    // With a box 600 high and the keyboard top at 400 in it, visibleBottom is 384 and FExtra is
    // 216 + 24 = 240. A keyboard top at 50 would give 34, which is raised to 80.
    const float visibleBottom = std::max(kMinVisibleBottom, float(std::min(double(box->Height()), kb.y())) - kKeyboardGap);
    FExtra = std::max(0.0f, box->Height() - visibleBottom) + kExtraBelow;
    box->RealignContent();
    const float top = float(box->AbsoluteToLocal(focused->LocalToAbsolute(QPointF(0, 0))).y());
    const float bottom = float(box->AbsoluteToLocal(focused->LocalToAbsolute(QPointF(0, focused->Height()))).y());
    // A bottom edge at 450 against 384 scrolls down by 66; a top edge at -20 gives -32 and scrolls
    // up. The bottom is tested first, so it wins for a control too tall to fit.
    float delta = 0;
    if (bottom > visibleBottom)
      delta = bottom - visibleBottom;
    else if (top < kTopGap)
      delta = top - kTopGap;
    if (std::abs(delta) > 0.5f) {
      const TPointF v = box->ViewportPosition();
      box->SetViewportPosition(TPointF(v.X, std::max(0.0f, v.Y + delta)));
    }
    return;
  }
  const float overlap = form->ClientHeight() - float(k.y());
  if (overlap < 1) return;
  TControl* container = focused;
  while (container->ParentControl() && container->ParentControl() != form) container = container->ParentControl();
  // Alignment sets the position of an aligned container, so a shift would not last; the form's
  // bottom padding shrinks its room instead.
  if (container->Align() != TAlignLayout::None) {
    FSavedPadding = form->Padding()->Bottom();
    FPaddingApplied = true;
    form->Padding()->SetBottom(FSavedPadding + overlap);
    return;
  }
  float delta;
  if (TControl* parent = container->ParentControl(); parent && parent != form)
    delta = float(parent->AbsoluteToLocal(focused->LocalToAbsolute(QPointF(0, focused->Height()))).y()) + kKeyboardGap -
            float(parent->AbsoluteToLocal(k).y());
  else
    delta = float(focused->LocalToAbsolute(QPointF(0, focused->Height())).y()) + kKeyboardGap - float(k.y());
  // A focused bottom at 620 with the keyboard top at 500 gives 620 + 16 - 500 = 136, so a
  // container at Y 40 moves to -96.
  if (delta > 0.5f) {
    FShiftControl = container;
    FSavedShiftY = container->Position()->Y();
    FShiftApplied = true;
    container->Position()->SetY(FSavedShiftY - delta);
  }
}

// Can be called with nothing applied: the weak references and the two flags limit it to what
// ApplyPan changed and what still exists.
void TQvKeyboardPanState::Undo() {
  if (TCustomScrollBox* box = FScrollBox.Get(); box && !IsGoing(box)) {
    FExtra = 0;
    box->OnCalcContentBounds = FSavedCalc;
    box->SetViewportPosition(TPointF(box->ViewportPosition().X, FSavedViewportY));
    box->RealignContent();
  }
  FScrollBox.Reset();
  FSavedCalc = TOnCalcContentBoundsEvent{};
  FExtra = 0;
  if (FPaddingApplied)
    if (TForm* f = Form(); f && !IsGoing(f)) f->Padding()->SetBottom(FSavedPadding);
  if (FShiftApplied)
    if (TControl* c = FShiftControl.Get(); c && !IsGoing(c)) c->Position()->SetY(FSavedShiftY);
  FShiftControl.Reset();
  FPaddingApplied = false;
  FShiftApplied = false;
}

bool TQvKeyboardPan::GetEnabled(TForm* form) {
  TQvKeyboardPanState* s = TQvKeyboardPanState::Of(form, false);
  return s && s->Enabled();
}

void TQvKeyboardPan::SetEnabled(TForm* form, bool value) {
  if (!form) return;
  if (value)
    TQvKeyboardPanState::Of(form, true)->SetEnabled(true);
  else if (TQvKeyboardPanState* s = TQvKeyboardPanState::Of(form, false))
    s->SetEnabled(false);
}

void TQvKeyboardPan::SetShownHandler(TForm* form, const TVirtualKeyboardEvent& handler) {
  // Creates and attaches the state even while panning is off, so the handler is heard without any
  // panning.
  if (TQvKeyboardPanState* s = TQvKeyboardPanState::Of(form, true)) {
    s->SetShownHandler(handler);
    s->Attach();
  }
}

void TQvKeyboardPan::SetHiddenHandler(TForm* form, const TVirtualKeyboardEvent& handler) {
  if (TQvKeyboardPanState* s = TQvKeyboardPanState::Of(form, true)) {
    s->SetHiddenHandler(handler);
    s->Attach();
  }
}

QV_CLASS(TQvKeyboardPanState, TComponent)
QV_END_CLASS
