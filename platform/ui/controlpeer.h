// The QWidget side of a control: forwards Qt's events to the control's virtual methods.
#pragma once

#include <QWidget>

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

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

private:
  TControl* FControl = nullptr;
};
