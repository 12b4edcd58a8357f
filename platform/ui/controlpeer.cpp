#include "platform/ui/controlpeer.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Runs a forward to the control; an exception raised there goes to the application's
// exception handler here, so it never unwinds through Qt's own frames.
template <class F>
void Forward(TControl* control, F f) {
  if (!control) return;
  try {
    f(control);
  } catch (...) {
    Application()->HandleException(control, std::current_exception());
  }
}

TMouseButton Button(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

TShiftState Shift(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}
}  // namespace

quint32 TControlPeer::ShiftBits(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  return Shift(mods, buttons).Mask();
}

quint16 TControlPeer::VirtualKey(int k) {
  using namespace VirtualKeys;
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return quint16(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return quint16(vkF1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return vkBack;
    case Qt::Key_Tab: return vkTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vkReturn;
    case Qt::Key_Shift: return vkShift;
    case Qt::Key_Control: return vkControl;
    case Qt::Key_Alt: return vkMenu;
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_PageUp: return vkPrior;
    case Qt::Key_PageDown: return vkNext;
    case Qt::Key_End: return vkEnd;
    case Qt::Key_Home: return vkHome;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_Insert: return vkInsert;
    case Qt::Key_Delete: return vkDelete;
    default: return 0;
  }
}

void TControlPeer::paintEvent(QPaintEvent*) {
  Forward(FControl, [this](TControl* c) {
    QPainter painter(this);
    c->Paint(painter);
  });
}

void TControlPeer::mousePressEvent(QMouseEvent* e) {
  e->accept();
  Forward(FControl, [e](TControl* c) {
    c->MouseDown(Button(e->button()), Shift(e->modifiers(), e->buttons()), float(e->position().x()), float(e->position().y()));
  });
}

void TControlPeer::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  Forward(FControl, [e](TControl* c) {
    c->MouseUp(Button(e->button()), Shift(e->modifiers(), e->buttons()), float(e->position().x()), float(e->position().y()));
  });
}

void TControlPeer::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  Forward(FControl, [e](TControl* c) {
    c->MouseMove(Shift(e->modifiers(), e->buttons()), float(e->position().x()), float(e->position().y()));
  });
}

void TControlPeer::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
  Forward(FControl, [](TControl* c) { c->DblClick(); });
}

namespace {
// Key events: the control gets a virtual-key code and the character; zeroing both consumes
// the key, anything else lets it go on to the parent.
template <class M>
void ForwardKey(TControl* control, QKeyEvent* e, M method) {
  quint16 key = TControlPeer::VirtualKey(e->key());
  QChar ch = e->text().isEmpty() ? QChar(0) : e->text().at(0);
  Forward(control, [&](TControl* c) { (c->*method)(key, ch, Shift(e->modifiers(), Qt::NoButton)); });
  e->setAccepted(key == 0 && ch.isNull());
}
}  // namespace

void TControlPeer::keyPressEvent(QKeyEvent* e) { ForwardKey(FControl, e, &TControl::KeyDown); }
void TControlPeer::keyReleaseEvent(QKeyEvent* e) { ForwardKey(FControl, e, &TControl::KeyUp); }

void TControlPeer::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  Forward(FControl, [](TControl* c) { c->DoEnter(); });
}

void TControlPeer::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  Forward(FControl, [](TControl* c) { c->DoExit(); });
}

void TControlPeer::enterEvent(QEnterEvent*) {
  Forward(FControl, [](TControl* c) { c->DoMouseEnter(); });
}

void TControlPeer::leaveEvent(QEvent*) {
  Forward(FControl, [](TControl* c) { c->DoMouseLeave(); });
}

void TControlPeer::resizeEvent(QResizeEvent*) {
  Forward(FControl, [this](TControl* c) { c->PeerGeometryChanged(geometry()); });
}

void TControlPeer::moveEvent(QMoveEvent*) {
  Forward(FControl, [this](TControl* c) { c->PeerGeometryChanged(geometry()); });
}
