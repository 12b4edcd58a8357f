// Colour and dial controls, painted: a colour panel (a saturation-brightness square, a hue
// bar and an alpha bar), a combo colour box (a swatch button that drops a colour panel), and
// an arc dial (a knob turned by dragging or the wheel).
#pragma once

#include "platform/ui/stdctrls.h"

// Picks a colour: the square sets saturation (left to right) and brightness (bottom to top),
// the hue bar on the right sets the hue (top 0 to bottom 1), the alpha bar below sets the
// alpha when UseAlpha. Color reads and sets the whole colour; OnChange after each change.
class TColorPanel : public TStyledControl {
  QV_OBJECT(TColorPanel)
  explicit TColorPanel(TComponent* AOwner = nullptr);
  static constexpr float kBar = 16, kGap = 4;

  TAlphaColor Color() const;
  void SetColor(TAlphaColor c);
  bool UseAlpha() const { return FUseAlpha; }
  void SetUseAlpha(bool v);
  double Hue() const { return FHue; }
  double Saturation() const { return FSat; }
  double Brightness() const { return FVal; }
  quint8 Alpha() const { return FAlpha; }

  // The parts, in own coordinates.
  QRectF SquareRect() const;
  QRectF HueRect() const;
  QRectF AlphaRect() const;

  TNotifyEvent OnChange;

  QString DefaultStyleLookupName() const override { return QStringLiteral("colorpanelstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;

private:
  enum class Part { None, Square, Hue, Alpha };
  void Track(float x, float y);
  void Changed();
  // The colour exactly as set or picked; the hue, saturation and value the parts show.
  TAlphaColor FColor = 0xFFFFFFFF;
  double FHue = 0, FSat = 0, FVal = 1;
  quint8 FAlpha = 0xFF;
  bool FUseAlpha = true;
  Part FTracking = Part::None;
};

// A swatch of its colour; a click drops a colour panel below it (inside the form, closed by
// a click on the swatch again or DropDown(false)). Color follows the panel; OnChange.
class TComboColorBox : public TStyledControl {
  QV_OBJECT(TComboColorBox)
  explicit TComboColorBox(TComponent* AOwner = nullptr);
  ~TComboColorBox() override;
  TAlphaColor Color() const { return FColor; }
  void SetColor(TAlphaColor c);
  bool UseAlpha() const { return FUseAlpha; }
  void SetUseAlpha(bool v);
  // Shows or hides the panel (parented to the form, or to the box's parent without one).
  void DropDown(bool show);
  bool IsDropped() const { return FPanel && FPanel->Visible() && FPanel->Parent(); }
  TColorPanel* Panel() const { return FPanel; }

  TNotifyEvent OnChange;

  QString DefaultStyleLookupName() const override { return QStringLiteral("combocolorboxstyle"); }
  void Paint(QPainter& painter) override;
  void Click() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  static void PanelChanged(void* data, TObject* sender);
  TAlphaColor FColor = 0xFFFFFFFF;
  bool FUseAlpha = true;
  TColorPanel* FPanel = nullptr;
};

// A knob: Value is the angle in degrees (0 points right, counter-clockwise positive), kept in
// -180 .. 180; Frequency snaps it to multiples when > 0. Dragging turns it to the pointer's
// angle around the centre; the wheel turns it by Frequency (or 1) a notch. OnChange.
class TArcDial : public TStyledControl {
  QV_OBJECT(TArcDial)
  explicit TArcDial(TComponent* AOwner = nullptr);
  double Value() const { return FValue; }
  void SetValue(double v);
  double Frequency() const { return FFrequency; }
  void SetFrequency(double v);  // negative becomes 0
  bool ShowValue() const { return FShowValue; }
  void SetShowValue(bool v);
  // The angle in degrees of a point of own coordinates around the centre.
  double AngleAt(float x, float y) const;

  TNotifyEvent OnChange;

  QString DefaultStyleLookupName() const override { return QStringLiteral("arcdialstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;

private:
  double FValue = 0, FFrequency = 0;
  bool FShowValue = false, FDragging = false;
};
