// The pack's painted button and its busy spinner.
//
// TKitButton draws a rounded plate in the colours of its state (normal, hover, pressed), its
// text (TextVisible hides it for icon-only buttons) and leaves the icon to a child control in
// its icon slot. It never takes the focus and shows the hand cursor. AnimateScale grows or
// shrinks it from the middle over 0.1 s when it is at least 56 x 30.
//
// TKitWaitingIndicator turns a ring of dots on the UI clock while Active; inactive it draws
// nothing and costs no frame.
#pragma once

#include "platform/ui/stdctrls.h"

enum class TKitButtonState { Normal, Hover, Pressed };
QV_ENUM(TKitButtonState, "Normal", "Hover", "Pressed")

class TKitButton : public TTextControl {
  QV_OBJECT(TKitButton)
  explicit TKitButton(TComponent* AOwner = nullptr);

  // Shows the text; false for a button that only shows its icon.
  bool TextVisible() const { return FTextVisible; }
  void SetTextVisible(bool v);
  // The control shown as the icon (a child, placed by its own Align), or null.
  TControl* Icon() const { return FIcon; }
  void SetIcon(TControl* v);
  float CornerRadius() const { return FCornerRadius; }
  void SetCornerRadius(float v);
  float StrokeThickness() const { return FStrokeThickness; }
  void SetStrokeThickness(float v);
  // The button never takes the focus, so it never shows a focus effect; the setting is kept
  // (and streamed) for the presets and forms that name it.
  bool DisableFocusEffect() const { return FNoFocusEffect; }
  void SetDisableFocusEffect(bool v) { FNoFocusEffect = v; }

  // Colours by state: fill, stroke and text. A stroke colour 0 draws no stroke.
  TAlphaColor FillColor() const { return FFill[0]; }
  void SetFillColor(TAlphaColor v) { SetColour(FFill[0], v); }
  TAlphaColor FillColorHover() const { return FFill[1]; }
  void SetFillColorHover(TAlphaColor v) { SetColour(FFill[1], v); }
  TAlphaColor FillColorPressed() const { return FFill[2]; }
  void SetFillColorPressed(TAlphaColor v) { SetColour(FFill[2], v); }
  TAlphaColor StrokeColor() const { return FStroke[0]; }
  void SetStrokeColor(TAlphaColor v) { SetColour(FStroke[0], v); }
  TAlphaColor StrokeColorHover() const { return FStroke[1]; }
  void SetStrokeColorHover(TAlphaColor v) { SetColour(FStroke[1], v); }
  TAlphaColor StrokeColorPressed() const { return FStroke[2]; }
  void SetStrokeColorPressed(TAlphaColor v) { SetColour(FStroke[2], v); }
  TAlphaColor FontColorNormal() const { return FFont[0]; }
  void SetFontColorNormal(TAlphaColor v) { SetColour(FFont[0], v); }
  TAlphaColor FontColorHover() const { return FFont[1]; }
  void SetFontColorHover(TAlphaColor v) { SetColour(FFont[1], v); }
  TAlphaColor FontColorPressed() const { return FFont[2]; }
  void SetFontColorPressed(TAlphaColor v) { SetColour(FFont[2], v); }
  // Sets the text colour of every state at once.
  void SetAllFontColors(TAlphaColor v);

  TKitButtonState State() const { return FState; }
  void SetState(TKitButtonState v);
  // The colours in use now.
  TAlphaColor CurrentFill() const { return FFill[int(FState)]; }
  TAlphaColor CurrentStroke() const { return FStroke[int(FState)]; }
  TAlphaColor CurrentFontColor() const { return FFont[int(FState)]; }

  // Scales to `target` (both axes) over 0.1 s; nothing for a button under 56 x 30.
  void AnimateScale(float target);
  static constexpr float kMinScaleWidth = 56, kMinScaleHeight = 30;

  void Paint(QPainter& painter) override;
  void DoMouseEnter() override;
  void DoMouseLeave() override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  void SetColour(TAlphaColor& slot, TAlphaColor v);
  bool FTextVisible = true;
  bool FNoFocusEffect = false;
  TControl* FIcon = nullptr;
  float FCornerRadius = 6, FStrokeThickness = 1;
  TAlphaColor FFill[3] = {0xFFFFFFFF, 0xFFEFF6FC, 0xFFB8D7F4};
  TAlphaColor FStroke[3] = {0xFFD4DBE4, 0xFF1F61B0, 0xFF1F61B0};
  TAlphaColor FFont[3] = {0xFF141A24, 0xFF141A24, 0xFF141A24};
  TKitButtonState FState = TKitButtonState::Normal;
};

class TKitWaitingIndicator : public TStyledControl {
  QV_OBJECT(TKitWaitingIndicator)
  explicit TKitWaitingIndicator(TComponent* AOwner = nullptr);
  ~TKitWaitingIndicator() override;
  bool Active() const { return FActive; }
  void SetActive(bool v);
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor v);
  // Turns per second.
  float Speed() const { return FSpeed; }
  void SetSpeed(float v);
  static constexpr int kDots = 8;
  // The dot drawn brightest now (0 .. kDots - 1).
  int Phase() const { return FPhase; }
  void Paint(QPainter& painter) override;

private:
  void Frame(double now);
  bool FActive = false;
  TAlphaColor FColor = 0xFF1F61B0;
  float FSpeed = 1;
  int FSubscription = 0;
  double FStartedAt = 0;
  int FPhase = 0;
};
