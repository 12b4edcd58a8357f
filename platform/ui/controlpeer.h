// The QWidget side of a control: forwards Qt's events to the control's virtual methods.
//
// Painting runs in the control's own coordinates (the peer may be larger than the control
// when children or effects reach outside it). A press the control does not take (HitTest
// false, or a point outside its own bounds) goes to the control under the point, found by
// the float hit test, and that control gets the rest of the press (moves, release). Keys
// take the form's key route; Qt's own Tab handling is bypassed.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;
class TControl;

class TControlPeer : public QWidget {
public:
  explicit TControlPeer(QWidget* parent = nullptr) : QWidget(parent) {}
  TControl* Control() const { return FControl; }
  // Set by the control when it takes the peer; cleared when the control goes.
  void SetControl(TControl* c) { FControl = c; }

  // The shift state of Qt modifiers and mouse buttons.
  static quint32 ShiftBits(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons);
  // The virtual-key code of a Qt key (0 for keys that have none).
  static quint16 VirtualKey(int qtKey);
  // Runs a key press through the control's form (or the control alone off a form). `native`
  // lets a native editor handle the key after the control's KeyDown; it says whether it did.
  // True when something on the way took the key.
  static bool RouteKeyPress(TControl* control, QKeyEvent* e, const std::function<bool()>& native = {});

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

private:
  // The control's own coordinates of a peer position.
  QPointF Local(QPointF peerPos) const;
  // True (and the event sent on) when the press belongs to another control.
  bool Redirect(QMouseEvent* e);
  void SendOn(QMouseEvent* e, QWidget* target);

  TControl* FControl = nullptr;
  QPointer<QWidget> FRedirect;  // who gets the rest of a press that was passed on
};
