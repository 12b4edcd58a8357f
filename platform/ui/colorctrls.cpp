/*
 * Three painted controls for picking values: a colour panel, a box that drops such a panel down,
 * and an angle dial. Each turns mouse positions into its value, stores it, repaints and fires
 * OnChange only after the new state is in place. The panel holds the colour twice, as the packed
 * value and as hue, saturation, value and alpha, and both must be updated together. The combo box
 * and its panel report to each other, and the equality tests in their setters end that exchange.
 */
#include "platform/ui/colorctrls.h"

#include "platform/ui/form.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr TAlphaColor kBorder = 0xFFCBD5E1, kKnob = 0xFFF8FAFC, kPointer = 0xFF4C6FFF, kText = 0xFF0F172A;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Draws the backdrop that shows through translucent colours, in squares of 4 units: square (0, 0)
// stays white, (1, 0) is grey. The clip cuts the last row and column when the size is no multiple
// of 4.
void Checkers(QPainter& p, const QRectF& r) {
  p.save();
  p.setClipRect(r);
  p.fillRect(r, Qt::white);
  const int s = 4;
  for (int y = 0; y * s < r.height(); ++y)
    for (int x = 0; x * s < r.width(); ++x)
      if ((x + y) % 2) p.fillRect(QRectF(r.left() + x * s, r.top() + y * s, s, s), QColor(0xCC, 0xCC, 0xCC));
  p.restore();
}
}  // namespace

// ---- colour panel ----

TColorPanel::TColorPanel(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 150, 150);
  // Follows SetBounds because storing a different size in TControlSize clears the flag.
  Size()->SetPlatformDefault(true);
}

TAlphaColor TColorPanel::Color() const { return FColor; }

void TColorPanel::SetColor(TAlphaColor c) {
  // Alpha is forced before the comparison, so with UseAlpha off 0x00FF0000 and 0xFFFF0000 count as
  // the same colour.
  if (!FUseAlpha) c |= 0xFF000000;
  if (c == FColor) return;
  FColor = c;  // kept exactly: the conversion to hue and back may round
  const THSV hsv = RGBtoHSV(c);
  // Greys keep the hue the panel shows.
  if (hsv.S > 0 && hsv.V > 0) FHue = hsv.H;
  // Saturation and value are taken even for a grey: 0xFF808080 moves the marker to the left edge
  // while the hue line stays put.
  FSat = hsv.S;
  FVal = hsv.V;
  FAlpha = quint8(c >> 24);
  Changed();
}

void TColorPanel::SetUseAlpha(bool v) {
  if (v == FUseAlpha) return;
  FUseAlpha = v;
  if (!v) {
    // The packed colour and the separate alpha are both made opaque, or the alpha line and Color
    // would disagree.
    FAlpha = 0xFF;
    FColor |= 0xFF000000;
  }
  Changed();
}

QRectF TColorPanel::SquareRect() const {
  const float w = std::max(0.0f, Width() - kBar - kGap);
  // The square gives up height for the alpha strip only while alpha is in use; the clamp keeps a
  // very small panel from yielding a negative size.
  const float h = std::max(0.0f, Height() - (FUseAlpha ? kBar + kGap : 0));
  return QRectF(0, 0, w, h);
}

QRectF TColorPanel::HueRect() const {
  const QRectF sq = SquareRect();
  return QRectF(std::max(0.0f, Width() - kBar), 0, kBar, sq.height());
}

QRectF TColorPanel::AlphaRect() const {
  // An empty rectangle contains no point and paints nothing, so callers need no separate test of
  // UseAlpha.
  if (!FUseAlpha) return QRectF();
  return QRectF(0, std::max(0.0f, Height() - kBar), SquareRect().width(), kBar);
}

void TColorPanel::Changed() {
  Repaint();
  OnChange.Invoke(this);
}

void TColorPanel::Track(float x, float y) {
  const TAlphaColor before = Color();
  // The hue is compared as well as the colour: with saturation 0 every hue gives the same grey,
  // yet the panel must still repaint.
  const double oldHue = FHue;
  switch (FTracking) {
    case Part::Square: {
      const QRectF r = SquareRect();
      if (r.width() <= 0 || r.height() <= 0) return;
      // Positions outside are pinned to the edge. In a square 100 wide and 100 high, (130, 25)
      // gives saturation 1 and value 0.75.
      FSat = Clamp01((x - r.left()) / r.width());
      FVal = 1 - Clamp01((y - r.top()) / r.height());
      break;
    }
    case Part::Hue: {
      const QRectF r = HueRect();
      if (r.height() <= 0) return;
      FHue = Clamp01((y - r.top()) / r.height());
      break;
    }
    case Part::Alpha: {
      const QRectF r = AlphaRect();
      if (r.width() <= 0) return;
      // The middle of the strip gives 127.5, which rounds to 128.
      FAlpha = quint8(std::lround(Clamp01((x - r.left()) / r.width()) * 255));
      break;
    }
    case Part::None: return;
  }
  // The parts just set are kept and only the packed colour is derived from them. Going through
  // SetColor would convert back and could shift the marker by rounding.
  FColor = HSVtoRGB(FHue, FSat, FVal, FUseAlpha ? FAlpha : 0xFF);
  if (FColor != before || FHue != oldHue) Changed();
}

void TColorPanel::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  if (b != TMouseButton::mbLeft) return;
  const QPointF p(x, y);
  // The part is chosen at the press and kept until release, so a drag that leaves the square goes
  // on moving the square's marker. A press in a gap selects nothing and Track returns at once.
  if (SquareRect().contains(p)) FTracking = Part::Square;
  else if (HueRect().contains(p)) FTracking = Part::Hue;
  else if (AlphaRect().contains(p)) FTracking = Part::Alpha;
  else FTracking = Part::None;
  Track(x, y);
}

void TColorPanel::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  if (FTracking != Part::None) Track(x, y);
}

void TColorPanel::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  // The release position is applied first, since Track does nothing once the part is None.
  if (FTracking != Part::None) Track(x, y);
  FTracking = Part::None;
}

void TColorPanel::Paint(QPainter& painter) {
  TStyledControl::Paint(painter);
  painter.save();
  const QRectF sq = SquareRect();
  if (sq.width() > 0 && sq.height() > 0) {
    // The pure hue is overlaid with white fading out to the right, then with black growing
    // downwards. That leaves white at the top left, the hue at the top right and black along the
    // bottom.
    painter.fillRect(sq, ToQColor(HSVtoRGB(FHue, 1, 1)));
    QLinearGradient white(sq.topLeft(), sq.topRight());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(sq, white);
    QLinearGradient black(sq.topLeft(), sq.bottomLeft());
    black.setColorAt(0, QColor(0, 0, 0, 0));
    black.setColorAt(1, Qt::black);
    painter.fillRect(sq, black);
    // The inverse of the mapping in Track: value 0.75 lies a quarter of the way down.
    const QPointF at(sq.left() + FSat * sq.width(), sq.top() + (1 - FVal) * sq.height());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // Black on the bright half and white on the dark half keeps the marker visible.
    painter.setPen(QPen(FVal > 0.5 ? Qt::black : Qt::white, 1.5));
    painter.drawEllipse(at, 4, 4);
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  const QRectF hue = HueRect();
  if (hue.height() > 0) {
    QLinearGradient g(hue.topLeft(), hue.bottomLeft());
    // Between sixths of the hue circle the RGB channels change linearly, so seven stops reproduce
    // the whole range.
    for (int i = 0; i <= 6; ++i) g.setColorAt(i / 6.0, ToQColor(HSVtoRGB(i / 6.0, 1, 1)));
    painter.fillRect(hue, g);
    const float y = float(hue.top() + FHue * hue.height());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(hue.left(), y), QPointF(hue.right(), y));
  }
  const QRectF alpha = AlphaRect();
  if (!alpha.isEmpty()) {
    Checkers(painter, alpha);
    const TAlphaColor opaque = HSVtoRGB(FHue, FSat, FVal);
    QLinearGradient g(alpha.topLeft(), alpha.topRight());
    // Same red, green and blue with alpha 0, so only the opacity varies along the strip.
    g.setColorAt(0, ToQColor(opaque & 0x00FFFFFF));
    g.setColorAt(1, ToQColor(opaque));
    painter.fillRect(alpha, g);
    const float x = float(alpha.left() + FAlpha / 255.0 * alpha.width());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(x, alpha.top()), QPointF(x, alpha.bottom()));
  }
  painter.restore();
}

QV_CLASS(TColorPanel, TStyledControl)
  .Factory(ComponentFactory<TColorPanel>())
  .Constructor("Create", [](TComponent* AOwner) { return new TColorPanel(AOwner); }).Params({"AOwner"})
  .Property("Color", &TColorPanel::Color, &TColorPanel::SetColor).Published().As("TAlphaColor").Default(qint64(0xFFFFFFFF))
  .Property("UseAlpha", &TColorPanel::UseAlpha, &TColorPanel::SetUseAlpha).Published().Default(true)
  .Property("OnChange", &TColorPanel::OnChange, &TColorPanel::OnChange).Published()
QV_END_CLASS

// ---- combo colour box ----

TComboColorBox::TComboColorBox(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 60, 22);
  Size()->SetPlatformDefault(true);
  SetCanFocus(true);
  SetCursor(crHandPoint);
}

TComboColorBox::~TComboColorBox() {
  // The panel sits on the host while its event points at this box. The event is cleared before the
  // panel is taken off, so nothing can call into a half-destroyed box.
  if (FPanel) {
    FPanel->OnChange = TNotifyEvent();
    FPanel->SetParent(nullptr);
  }
}

void TComboColorBox::SetColor(TAlphaColor c) {
  if (!FUseAlpha) c |= 0xFF000000;
  if (c == FColor) return;
  FColor = c;
  // The panel's OnChange comes back into SetColor through PanelChanged; FColor already holds the
  // new colour, so that inner call returns at once.
  if (FPanel) FPanel->SetColor(c);
  Repaint();
  OnChange.Invoke(this);
}

void TComboColorBox::SetUseAlpha(bool v) {
  if (v == FUseAlpha) return;
  FUseAlpha = v;
  if (FPanel) FPanel->SetUseAlpha(v);
  // With a panel present, its own change has already made the colour opaque through PanelChanged,
  // so this call finds nothing to do and OnChange fires once. Without a panel this line does the
  // work.
  if (!v) SetColor(FColor | 0xFF000000);
}

void TComboColorBox::PanelChanged(void* data, TObject*) {
  auto* self = static_cast<TComboColorBox*>(data);
  if (self->FPanel) self->SetColor(self->FPanel->Color());
}

void TComboColorBox::DropDown(bool show) {
  if (!show) {
    // Hidden, not freed; the next drop-down shows the same panel again.
    if (FPanel) FPanel->SetVisible(false);
    return;
  }
  TFmxObject* host = ParentForm();
  if (!host) host = Parent();
  if (!host) return;
  if (!FPanel) {
    // Owned by the box (so it is never written as a control of the form), shown on the form.
    FPanel = new TColorPanel(this);
    FPanel->SetUseAlpha(FUseAlpha);
    FPanel->SetColor(FColor);
    // Connected after the alpha setting and colour are filled in, so creating the panel raises no
    // event of the box.
    FPanel->OnChange = TNotifyEvent::Make(this, &TComboColorBox::PanelChanged);
  }
  auto* hostControl = dynamic_cast<TControl*>(host);
  // The box's position is relative to its parent. When the panel goes on a different control, the
  // box's lower left corner is converted through absolute coordinates instead.
  QPointF at(Position()->X(), Position()->Y() + Height());
  if (hostControl && host != Parent()) at = hostControl->AbsoluteToLocal(LocalToAbsolute(QPointF(0, Height())));
  FPanel->SetParent(host);
  // The extra 20 units of height make room for the alpha strip.
  FPanel->SetBounds(float(at.x()), float(at.y()), 160, FUseAlpha ? 180 : 160);
  FPanel->SetVisible(true);
  FPanel->BringToFront();
}

void TComboColorBox::Click() {
  TStyledControl::Click();
  if (Enabled()) DropDown(!IsDropped());
}

void TComboColorBox::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  // The inherited handler has already run on the same key variable, so a key it set to 0 matches
  // nothing here. Setting it to 0 below marks the key as used in turn.
  if (key == VirtualKeys::vkReturn || key == VirtualKeys::vkSpace || (key == VirtualKeys::vkDown && shift.Contains(ssAlt))) {
    DropDown(!IsDropped());
    key = 0;
  } else if (key == VirtualKeys::vkEscape && IsDropped()) {
    DropDown(false);
    key = 0;
  }
}

void TComboColorBox::Notification(TComponent* AComponent, TOperation operation) {
  TStyledControl::Notification(AComponent, operation);
  // Covers a panel freed before the box: the pointer is dropped and the next DropDown creates a
  // new one.
  if (operation == opRemove && AComponent == FPanel) FPanel = nullptr;
}

void TComboColorBox::Paint(QPainter& painter) {
  TStyledControl::Paint(painter);
  // The half-unit inset centres the 1-wide border on whole pixels.
  const QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
  painter.save();
  painter.setPen(QPen(ToQColor(kBorder), 1));
  painter.setBrush(ToQColor(0xFFFFFFFF));
  painter.drawRect(r);
  // The 16 units left free on the right hold the arrow.
  const QRectF swatch = LocalRect().adjusted(4, 4, -16, -4);
  if (swatch.width() > 0 && swatch.height() > 0) {
    Checkers(painter, swatch);
    painter.fillRect(swatch, ToQColor(FColor));
  }
  // The drop-down arrow.
  const QPointF c(Width() - 8, Height() / 2);
  QPainterPath tri;
  tri.moveTo(c + QPointF(-3.5, -1.5));
  tri.lineTo(c + QPointF(3.5, -1.5));
  tri.lineTo(c + QPointF(0, 2.5));
  tri.closeSubpath();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(tri, ToQColor(kText));
  painter.restore();
}

QV_CLASS(TComboColorBox, TStyledControl)
  .Factory(ComponentFactory<TComboColorBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TComboColorBox(AOwner); }).Params({"AOwner"})
  .Property("Color", &TComboColorBox::Color, &TComboColorBox::SetColor).Published().As("TAlphaColor").Default(qint64(0xFFFFFFFF))
  .Property("UseAlpha", &TComboColorBox::UseAlpha, &TComboColorBox::SetUseAlpha).Published().Default(true)
  .Property("CanFocus", &TComboColorBox::CanFocus, &TComboColorBox::SetCanFocus).Published().Default(true)
  .Property("OnChange", &TComboColorBox::OnChange, &TComboColorBox::OnChange).Published()
  .Property("IsDropped", &TComboColorBox::IsDropped)
  .Method("DropDown", &TComboColorBox::DropDown).Params({"AShow"})
QV_END_CLASS

// ---- arc dial ----

TArcDial::TArcDial(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 50, 50);
  Size()->SetPlatformDefault(true);
  SetCanFocus(true);
}

void TArcDial::SetValue(double v) {
  if (!std::isfinite(v)) return;
  // Snapping comes before wrapping, so rounding cannot leave the range: with a frequency of 45,
  // -170 snaps to -180 and then becomes 180.
  if (FFrequency > 0) v = std::round(v / FFrequency) * FFrequency;
  // The remainder lies strictly between -360 and 360, so one shift is enough to reach the range
  // above -180 up to 180: 270 becomes -90.
  v = std::fmod(v, 360.0);
  if (v > 180) v -= 360;
  if (v <= -180) v += 360;
  if (v == FValue) return;
  FValue = v;
  Repaint();
  OnChange.Invoke(this);
}

void TArcDial::SetFrequency(double v) {
  // Written as a negation so that NaN becomes 0 too, which means no snapping.
  if (!(v > 0)) v = 0;
  FFrequency = v;
  // The current value is snapped to the new step, which may fire OnChange.
  if (v > 0) SetValue(FValue);
}

void TArcDial::SetShowValue(bool v) {
  FShowValue = v;
  Repaint();
}

double TArcDial::AngleAt(float x, float y) const {
  // Screen y grows downwards, so dy is flipped: 0 points right, 90 up, and angles grow
  // anticlockwise. The exact centre has no direction and keeps the current value.
  const double dx = x - Width() / 2.0, dy = Height() / 2.0 - y;
  if (dx == 0 && dy == 0) return FValue;
  return std::atan2(dy, dx) * 180 / std::numbers::pi;
}

void TArcDial::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  if (b != TMouseButton::mbLeft) return;
  FDragging = true;
  SetValue(AngleAt(x, y));
}

void TArcDial::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  if (FDragging) SetValue(AngleAt(x, y));
}

void TArcDial::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  if (FDragging) SetValue(AngleAt(x, y));
  FDragging = false;
}

bool TArcDial::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  const double step = FFrequency > 0 ? FFrequency : 1;
  // A delta of 120 is one wheel notch: with a frequency of 15, a delta of 240 adds 30 degrees;
  // without a frequency a notch adds 1.
  SetValue(FValue + double(delta) / 120.0 * step);
  return true;
}

void TArcDial::Paint(QPainter& painter) {
  TStyledControl::Paint(painter);
  // The 2 units taken off leave room for the rim's pen inside the control.
  const float d = std::min(Width(), Height()) - 2;
  if (d <= 0) return;
  const QPointF c(Width() / 2.0, Height() / 2.0);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(ToQColor(kBorder), 1));
  painter.setBrush(ToQColor(kKnob));
  painter.drawEllipse(c, d / 2, d / 2);
  const double a = FValue * std::numbers::pi / 180;
  // The sine is subtracted because y grows downwards, matching AngleAt; the pointer ends 3 units
  // short of the rim.
  const QPointF tip(c.x() + std::cos(a) * (d / 2 - 3), c.y() - std::sin(a) * (d / 2 - 3));
  painter.setPen(QPen(ToQColor(kPointer), 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(c, tip);
  if (FShowValue) {
    painter.setPen(ToQColor(kText));
    painter.setFont(TFont().ToQFont());
    painter.drawText(LocalRect(), Qt::AlignCenter, QString::number(std::lround(FValue)) + QChar(0x00B0));
  }
  painter.restore();
}

QV_CLASS(TArcDial, TStyledControl)
  .Factory(ComponentFactory<TArcDial>())
  .Constructor("Create", [](TComponent* AOwner) { return new TArcDial(AOwner); }).Params({"AOwner"})
  .Property("Value", &TArcDial::Value, &TArcDial::SetValue).Published().Default(0.0)
  .Property("Frequency", &TArcDial::Frequency, &TArcDial::SetFrequency).Published().Default(0.0)
  .Property("ShowValue", &TArcDial::ShowValue, &TArcDial::SetShowValue).Published().Default(false)
  .Property("CanFocus", &TArcDial::CanFocus, &TArcDial::SetCanFocus).Published().Default(true)
  .Property("OnChange", &TArcDial::OnChange, &TArcDial::OnChange).Published()
QV_END_CLASS
