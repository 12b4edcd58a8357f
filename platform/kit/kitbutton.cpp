/*
 * Implements a push button and a waiting indicator, both drawn with QPainter. Mouse handlers move
 * the button between normal, hover and pressed, and each change repaints it with the current fill,
 * stroke and font colours. The indicator subscribes to TUIClock while active; a tick reaches
 * Frame, which turns elapsed time into a dot number that Paint uses to fade the ring. Setters
 * finish with Repaint where the look changes. The class blocks register both controls' properties
 * under the names used by streaming and scripts.
 */
#include "platform/kit/kitbutton.h"

#include "platform/ui/animation.h"
#include "platform/component/weakref.h"
#include "platform/ui/graphics/uiclock.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// ---- TKitButton ----

TKitButton::TKitButton(TComponent* AOwner) : TTextControl(AOwner) {
  SetBounds(0, 0, 80, 30);
  SetCanFocus(false);
  SetCursor(crHandPoint);
  RotationCenter()->SetX(0.5f);
  RotationCenter()->SetY(0.5f);
  TextSettings()->SetHorzAlign(TTextAlign::Center);
  SetStyledSettings(TStyledSettings{});
}

void TKitButton::SetTextVisible(bool v) {
  if (v == FTextVisible) return;
  FTextVisible = v;
  Repaint();
}

// The button does not free the icon it replaces: that one only loses its notification link and
// keeps its parent. Null clears the icon.
void TKitButton::SetIcon(TControl* v) {
  if (v == FIcon) return;
  if (FIcon) FIcon->RemoveFreeNotification(this);
  FIcon = v;
  if (FIcon) {
    FIcon->FreeNotification(this);
    if (FIcon->Parent() != this) FIcon->SetParent(this);
    // With hit testing off, the mouse over the icon still acts on the button, so hover and pressed
    // states keep working.
    FIcon->SetHitTest(false);
  }
  Repaint();
}

void TKitButton::Notification(TComponent* AComponent, TOperation operation) {
  TTextControl::Notification(AComponent, operation);
  // Paint reads FIcon, so the pointer must be cleared when the icon is removed; the free
  // notification requested in SetIcon brings the call here.
  if (operation == opRemove && AComponent == FIcon) FIcon = nullptr;
}

void TKitButton::SetCornerRadius(float v) {
  // A negative radius counts as 0, which gives square corners.
  FCornerRadius = std::max(0.0f, v);
  Repaint();
}

void TKitButton::SetStrokeThickness(float v) {
  FStrokeThickness = std::max(0.0f, v);
  Repaint();
}

// The slot is written in place, so callers must pass the colour field itself and not a copy.
void TKitButton::SetColour(TAlphaColor& slot, TAlphaColor v) {
  if (slot == v) return;
  slot = v;
  Repaint();
}

void TKitButton::SetAllFontColors(TAlphaColor v) {
  FFont[0] = FFont[1] = FFont[2] = v;
  Repaint();
}

void TKitButton::SetState(TKitButtonState v) {
  if (v == FState) return;
  FState = v;
  Repaint();
}

void TKitButton::AnimateScale(float target) {
  // A button under the minimum in either direction is not scaled at all, and animations already
  // running on it are left alone.
  if (Width() < kMinScaleWidth || Height() < kMinScaleHeight) return;
  // Running scale animations are stopped first so that two never drive the same property. They
  // stop at the value reached, which lets the new one continue without a jump. Counting down keeps
  // the index valid if stopping removes the child.
  for (int i = ChildrenCount() - 1; i >= 0; --i) {
    auto* a = dynamic_cast<TFloatAnimation*>(Children(i));
    if (a && a->Running() && (a->PropertyName() == QLatin1String("Scale.X") || a->PropertyName() == QLatin1String("Scale.Y")))
      a->StopAtCurrent();
  }
  // Both axes get the same target and duration, which keeps the proportions during the animation.
  TAnimator::AnimateFloat(this, QStringLiteral("Scale.X"), target, 0.1f);
  TAnimator::AnimateFloat(this, QStringLiteral("Scale.Y"), target, 0.1f);
}

void TKitButton::Paint(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  const TAlphaColor stroke = CurrentStroke();
  // A pen is centred on its path, so the path moves in by half the thickness to keep the line
  // inside the control. At thickness 2 it moves in by 1 and the line covers 0 to 2. Without a
  // stroke the fill reaches the edge.
  const float inset = stroke && FStrokeThickness > 0 ? FStrokeThickness / 2 : 0;
  const QRectF r = LocalRect().adjusted(inset, inset, -inset, -inset);
  QPainterPath path;
  path.addRoundedRect(r, FCornerRadius, FCornerRadius);
  if (CurrentFill()) painter.fillPath(path, ToQColor(CurrentFill()));
  if (stroke && FStrokeThickness > 0) painter.strokePath(path, QPen(ToQColor(stroke), FStrokeThickness));
  if (FTextVisible && !Text().isEmpty()) {
    QRectF textRect = LocalRect();
    // Text beside a left-aligned icon starts after it.
    if (FIcon && FIcon->Visible() && FIcon->Align() == TAlignLayout::Left)
      textRect.setLeft(FIcon->BoundsRect().right() + FIcon->Margins()->Right());
    PaintText(painter, textRect, AbsoluteEnabled() ? CurrentFontColor() : 0);
  }
}

void TKitButton::DoMouseEnter() {
  TTextControl::DoMouseEnter();
  SetState(TKitButtonState::Hover);
}

void TKitButton::DoMouseLeave() {
  TTextControl::DoMouseLeave();
  // Leaving ends the pressed look too, even if the mouse button is still held.
  SetState(TKitButtonState::Normal);
}

void TKitButton::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TTextControl::MouseDown(b, s, x, y);
  if (b == mbLeft) SetState(TKitButtonState::Pressed);
}

void TKitButton::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TTextControl::MouseUp(b, s, x, y);
  // The release position decides the next state, whichever mouse button it was. The right and
  // bottom edges are outside: on a button 80 wide, x = 80 gives Normal.
  const bool hot = x >= 0 && y >= 0 && x < Width() && y < Height();
  SetState(hot ? TKitButtonState::Hover : TKitButtonState::Normal);
}

// The defaults of CanFocus and Cursor repeat what the constructor sets, so change them together.
QV_CLASS(TKitButton, TTextControl)
  .Factory(ComponentFactory<TKitButton>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitButton(AOwner); }).Params({"AOwner"})
  .Property("TextVisible", &TKitButton::TextVisible, &TKitButton::SetTextVisible).Published().Default(true)
  .Property("DisableFocusEffect", &TKitButton::DisableFocusEffect, &TKitButton::SetDisableFocusEffect).Published().Default(false)
  .Property("Icon", &TKitButton::Icon, &TKitButton::SetIcon)
  .Property("CornerRadius", &TKitButton::CornerRadius, &TKitButton::SetCornerRadius).Published().Default(6.0)
  .Property("StrokeThickness", &TKitButton::StrokeThickness, &TKitButton::SetStrokeThickness).Published().Default(1.0)
  .Property("FillColor", &TKitButton::FillColor, &TKitButton::SetFillColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("FillColorHover", &TKitButton::FillColorHover, &TKitButton::SetFillColorHover).As("TAlphaColor").Published().Default(qint64(0xFFEFF6FC))
  .Property("FillColorPressed", &TKitButton::FillColorPressed, &TKitButton::SetFillColorPressed).As("TAlphaColor").Published().Default(qint64(0xFFB8D7F4))
  .Property("StrokeColor", &TKitButton::StrokeColor, &TKitButton::SetStrokeColor).As("TAlphaColor").Published().Default(qint64(0xFFD4DBE4))
  .Property("StrokeColorHover", &TKitButton::StrokeColorHover, &TKitButton::SetStrokeColorHover).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("StrokeColorPressed", &TKitButton::StrokeColorPressed, &TKitButton::SetStrokeColorPressed).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("FontColorNormal", &TKitButton::FontColorNormal, &TKitButton::SetFontColorNormal).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("FontColorHover", &TKitButton::FontColorHover, &TKitButton::SetFontColorHover).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("FontColorPressed", &TKitButton::FontColorPressed, &TKitButton::SetFontColorPressed).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("State", &TKitButton::State, &TKitButton::SetState)
  .Property("CanFocus", &TKitButton::CanFocus, &TKitButton::SetCanFocus).Published().Default(false)
  .Property("Cursor", &TKitButton::Cursor, &TKitButton::SetCursor).Published().Default(qint64(crHandPoint))
  .Method("SetAllFontColors", &TKitButton::SetAllFontColors).Params({"AColor"})
  .Method("AnimateScale", &TKitButton::AnimateScale).Params({"ATarget"})
QV_END_CLASS

// ---- TKitWaitingIndicator ----

TKitWaitingIndicator::TKitWaitingIndicator(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 48, 48);
  SetHitTest(false);
}

// The clock outlives the indicator, so its callback is withdrawn here.
TKitWaitingIndicator::~TKitWaitingIndicator() { TUIClock::Unsubscribe(FSubscription); }

void TKitWaitingIndicator::SetActive(bool v) {
  if (v == FActive) return;
  FActive = v;
  // Either change drops the old subscription and returns the phase to 0, so a restart begins at
  // the top dot. Setting the current value again returns earlier and does not restart the turn.
  TUIClock::Unsubscribe(FSubscription);
  FSubscription = 0;
  FPhase = 0;
  if (FActive) {
    FStartedAt = TUIClock::Current().Now();
    // The callback holds a weak reference instead of this, so a tick after destruction finds null
    // and does nothing.
    TWeakRef<TKitWaitingIndicator> self(this);
    FSubscription = TUIClock::Subscribe([self](double now) {
      if (TKitWaitingIndicator* w = self.Get()) w->Frame(now);
    });
  }
  Repaint();
}

void TKitWaitingIndicator::SetColor(TAlphaColor v) {
  FColor = v;
  Repaint();
}

// The lower bound keeps the ring turning forwards; 0 would freeze it and a negative speed would
// reverse it.
void TKitWaitingIndicator::SetSpeed(float v) { FSpeed = std::max(0.05f, v); }

void TKitWaitingIndicator::Frame(double now) {
  // Turns are counted from the start time, so changing the speed while active can make the phase
  // jump.
  const double turns = (now - FStartedAt) * FSpeed;
  // Only the fraction of a turn matters: with 8 dots, 2.3 turns leave 0.3, and 0.3 * 8 = 2.4 gives
  // phase 2. The final modulo covers a fraction that rounds up to 1.
  const int phase = int(std::floor((turns - std::floor(turns)) * kDots)) % kDots;
  // Ticks within the same phase cost no repaint.
  if (phase == FPhase) return;
  FPhase = phase;
  Repaint();
}

void TKitWaitingIndicator::Paint(QPainter& painter) {
  if (!FActive) return;
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPointF c = LocalRect().center();
  const double side = std::min(Width(), Height());
  const double dot = side / 8;
  // The ring is one dot radius short of the edge, so the dots fit exactly: a side of 48 gives dots
  // of radius 6 on a ring of 18, reaching 24.
  const double radius = side / 2 - dot;
  for (int i = 0; i < kDots; ++i) {
    // The dot at the phase is full; the others fade behind it.
    const int behind = (FPhase - i + kDots) % kDots;
    QColor col = ToQColor(FColor);
    // With 8 dots and phase 2, dot 2 keeps the full alpha, dot 1 gets 7/8 and dot 3, seven behind,
    // gets 1/8. The colour's own alpha is scaled, not replaced.
    col.setAlphaF(col.alphaF() * (1.0 - behind / double(kDots)));
    // Subtracting a quarter turn puts dot 0 at the top, and since y grows downwards the numbers
    // run clockwise.
    const double a = 2 * M_PI * i / kDots - M_PI / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(col);
    painter.drawEllipse(QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a)), dot, dot);
  }
}

// Phase has no setter because Frame derives it from the clock.
QV_CLASS(TKitWaitingIndicator, TStyledControl)
  .Factory(ComponentFactory<TKitWaitingIndicator>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitWaitingIndicator(AOwner); }).Params({"AOwner"})
  .Property("Active", &TKitWaitingIndicator::Active, &TKitWaitingIndicator::SetActive).Published().Default(false)
  .Property("Color", &TKitWaitingIndicator::Color, &TKitWaitingIndicator::SetColor).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("Speed", &TKitWaitingIndicator::Speed, &TKitWaitingIndicator::SetSpeed).Published().Default(1.0)
  .Property("HitTest", &TKitWaitingIndicator::HitTest, &TKitWaitingIndicator::SetHitTest).Published().Default(false)
  .Property("Phase", &TKitWaitingIndicator::Phase)
QV_END_CLASS
