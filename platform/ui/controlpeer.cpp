/*
 * Translates Qt's input, paint and geometry events into calls on the attached control, converting
 * key codes, shift state and positions on the way. The control's handlers run inside Forward. A
 * press first goes through Redirect; when another widget takes it, FRedirect remembers that
 * widget, so moves and the release follow it until the release or a new press clears it. Positions
 * pass through Local, which undoes the control's ToPeer transform, so handlers see control
 * coordinates at whatever scale the peer has. Key presses end in RouteKeyPress, which works on key
 * and character by reference and reports whether something took them.
 */
#include "platform/ui/controlpeer.h"

#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
// Runs a forward to the control; an exception raised there goes to the application's
// exception handler here, so it never unwinds through Qt's own frames.
template <class F>
void Forward(TControl* control, F f) {
  // A peer can be without a control, before SetControl or after the control has gone. The event is
  // then dropped, which is why the handlers below pass FControl unchecked.
  if (!control) return;
  try {
    f(control);
  } catch (...) {
    Application()->HandleException(control, std::current_exception());
  }
}

// Buttons other than right and middle count as left, so the result is one of three values.
TMouseButton Button(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
  }
}

// Merges held keys and held buttons into one set. Qt leaves the button just released out of
// buttons(): Ctrl with a left press gives ssCtrl and ssLeft, while the matching release gives
// ssCtrl alone.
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

// The root of the control's tree: its form, or the top-most control.
TControl* Root(TControl* c) {
  while (c->ParentControl()) c = c->ParentControl();
  return c;
}
}  // namespace

quint32 TControlPeer::ShiftBits(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  return Shift(mods, buttons).Mask();
}

// Qt's codes for letters and digits are their ASCII codes (Key_A is 65), so these pass unchanged.
// Function keys are contiguous in Qt: Key_F5 becomes vkF1 + 4. For a key that gives 0, the
// character is all a handler has to go by.
quint16 TControlPeer::VirtualKey(int k) {
  using namespace VirtualKeys;
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return quint16(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return quint16(vkF1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Backspace: return vkBack;
    // Qt reports Shift+Tab as Key_Backtab. Both give vkTab, and the direction is left to ssShift.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vkTab;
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
    case Qt::Key_Back: return vkHardwareBack;
    // From here on, a key and its shifted character on a US keyboard share one code. Qt names the
    // key after the character typed, so Shift with the semicolon key arrives as Key_Colon.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vkSemicolon;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return vkEqual;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vkComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return vkMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return vkPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return vkSlash;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vkTilde;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vkLeftBracket;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vkBackslash;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vkRightBracket;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vkQuote;
    default: return 0;
  }
}

bool TControlPeer::event(QEvent* e) {
  // Keys go through our route before Qt's Tab handling in QWidget::event can take them.
  if (e->type() == QEvent::KeyPress) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    // True only says the event was dealt with here. Whether Qt offers the key to the parent
    // widgets depends on the accepted flag that keyPressEvent sets.
    return true;
  }
  return QWidget::event(e);
}

// With a ToPeer that scales by 2 and then shifts by 10, the peer position (50, 30) becomes (20,
// 10).
QPointF TControlPeer::Local(QPointF peerPos) const {
  return FControl ? FControl->ToPeer().inverted().map(peerPos) : peerPos;
}

void TControlPeer::paintEvent(QPaintEvent* e) {
  Forward(FControl, [this, e](TControl* c) {
    if (c->IsUpdating()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The part to paint as the painter's own clip, in the peer's coordinates: the paint engine's
    // system clip is in device coordinates (the window's backing store, or the whole image when
    // a parent is rendered), so a painter that limits itself to it would miss the control.
    painter.setClipRegion(e->region());
    // Must come after the clip: setClipRegion works in the painter's current coordinates, so an
    // earlier transform would move and scale the clip as well.
    painter.setTransform(c->ToPeer());
    // The rotation centre is a fraction of the size: width 100 and X 0.5 give 50. The painter
    // applies the last call first, so points move until the centre is at the origin, turn, and
    // move back.
    if (c->RotationAngle() != 0) {
      const QPointF center(c->Width() * c->RotationCenter()->X(), c->Height() * c->RotationCenter()->Y());
      painter.translate(center);
      painter.rotate(c->RotationAngle());
      painter.translate(-center);
    }
    painter.setOpacity(c->AbsoluteOpacity());
    c->PaintWithEffects(painter);
  });
}

// Sends a copy of the event, with its position in the target's coordinates. The target must not be
// null. A widget that is no peer, such as a native editor, gets the position by plain global
// mapping.
void TControlPeer::SendOn(QMouseEvent* e, QWidget* target) {
  auto* targetPeer = dynamic_cast<TControlPeer*>(target);
  const QPointF global = e->globalPosition();
  QPointF pos = target->mapFromGlobal(global);
  if (targetPeer && targetPeer->FControl && FControl) {
    // Map through the float geometry: peers of scaled controls are not 1:1 with pixels.
    const QPointF abs = FControl->LocalToAbsolute(Local(e->position()));
    pos = targetPeer->FControl->ToPeer().map(targetPeer->FControl->AbsoluteToLocal(abs));
  }
  QMouseEvent copy(e->type(), pos, global, e->button(), e->buttons(), e->modifiers());
  QApplication::sendEvent(target, &copy);
  // Accepted whatever the target made of the copy, so Qt does not offer the same event to this
  // peer's parents too.
  e->setAccepted(true);
}

// False means this control takes the press itself. True means the caller is done: the press was
// sent on, or nothing else lies under the point and it is swallowed.
bool TControlPeer::Redirect(QMouseEvent* e) {
  if (!FControl) return false;
  const QPointF local = Local(e->position());
  if (FControl->HitTest() && FControl->PointInObject(local)) return false;
  TControl* root = Root(FControl);
  const QPointF abs = FControl->LocalToAbsolute(local);
  TControl* target = root->ObjectAtPoint(root == FControl ? local : abs);
  if (!target || target == FControl) {
    e->accept();
    return true;
  }
  // Qt keeps sending the moves and the release to the widget that got the press, which is this
  // one, so the target has to be remembered.
  FRedirect = target->Peer();
  // Native editors sit inside their peer: the widget under the point takes it.
  QWidget* w = target->Peer();
  const QPoint inPeer = target->ToPeer().map(target->AbsoluteToLocal(abs)).toPoint();
  // A child that is itself a peer is passed over, because ObjectAtPoint has already chosen among
  // the controls.
  if (QWidget* child = w->childAt(inPeer); child && !dynamic_cast<TControlPeer*>(child)) FRedirect = child;
  SendOn(e, FRedirect);
  return true;
}

void TControlPeer::mousePressEvent(QMouseEvent* e) {
  e->accept();
  // Drops a target left from an earlier press whose release never arrived here.
  FRedirect = nullptr;
  if (Redirect(e)) return;
  ::Forward(FControl, [e, this](TControl* c) {
    const QPointF p = Local(e->position());
    c->MouseDown(Button(e->button()), Shift(e->modifiers(), e->buttons()), float(p.x()), float(p.y()));
  });
}

void TControlPeer::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  if (FRedirect) {
    // The member is cleared before sending, as the target's handler may run a nested event loop in
    // which a new press sets it again.
    QPointer<QWidget> target = FRedirect;
    FRedirect = nullptr;
    SendOn(e, target);
    return;
  }
  ::Forward(FControl, [e, this](TControl* c) {
    const QPointF p = Local(e->position());
    c->MouseUp(Button(e->button()), Shift(e->modifiers(), e->buttons()), float(p.x()), float(p.y()));
  });
}

void TControlPeer::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  // If the target is freed during the drag, the QPointer turns null and the moves come to this
  // control.
  if (FRedirect) {
    SendOn(e, FRedirect);
    return;
  }
  ::Forward(FControl, [e, this](TControl* c) {
    const QPointF p = Local(e->position());
    c->MouseMove(Shift(e->modifiers(), e->buttons()), float(p.x()), float(p.y()));
  });
}

// Qt sends this event in place of the second press, so MouseDown has to be called here as well,
// marked with ssDouble and ahead of DblClick. The release that follows arrives as usual.
void TControlPeer::mouseDoubleClickEvent(QMouseEvent* e) {
  e->accept();
  FRedirect = nullptr;
  if (Redirect(e)) return;
  ::Forward(FControl, [e, this](TControl* c) {
    const QPointF p = Local(e->position());
    TShiftState s = Shift(e->modifiers(), e->buttons());
    s.Include(ssDouble);
    c->MouseDown(Button(e->button()), s, float(p.x()), float(p.y()));
    c->DblClick();
  });
}

void TControlPeer::wheelEvent(QWheelEvent* e) {
  bool handled = false;
  ::Forward(FControl, [e, &handled](TControl* c) {
    TShiftState s = Shift(e->modifiers(), e->buttons());
    const QPoint d = e->angleDelta();
    int delta = d.y();
    // A delta of (120, 0) gives 120 with ssHorizontal, and (0, -120) with Shift gives -120 with
    // ssHorizontal. Without Shift, (30, -120) stays vertical and the 30 is dropped.
    if (s.Contains(ssShift) || (d.y() == 0 && d.x() != 0)) {
      s.Include(ssHorizontal);
      if (delta == 0) delta = d.x();
    }
    handled = c->MouseWheel(s, delta);
  });
  // A wheel turn the control does not handle is left unaccepted, so Qt offers it to the parent
  // widget. An exception in the handler leaves it unhandled too.
  e->setAccepted(handled);
}

bool TControlPeer::RouteKeyPress(TControl* control, QKeyEvent* e, const std::function<bool()>& native) {
  if (!control) return false;
  quint16 key = VirtualKey(e->key());
  QChar ch = e->text().isEmpty() ? QChar(0) : e->text().at(0);
  const TShiftState shift = Shift(e->modifiers(), Qt::NoButton);
  bool taken = false;
  ::Forward(control, [&](TControl* c) {
    if (TForm* form = c->ParentForm())
      taken = form->RouteKeyDown(c, key, ch, shift, native);
    else {
      // KeyDown gets key and ch by reference and takes the key by clearing both. The native editor
      // is asked only when that did not happen.
      c->KeyDown(key, ch, shift);
      taken = key == 0 && ch.isNull();
      if (!taken && native) taken = native();
    }
  });
  return taken;
}

void TControlPeer::keyPressEvent(QKeyEvent* e) {
  const bool taken = RouteKeyPress(FControl, e);
  // On a form the route covered everything: the parent widgets must not route it again.
  e->setAccepted(taken || (FControl && FControl->ParentForm()));
}

// Releases go straight to the control, without the form's route. Clearing both values marks the
// release as taken, as with a press.
void TControlPeer::keyReleaseEvent(QKeyEvent* e) {
  quint16 key = VirtualKey(e->key());
  QChar ch = e->text().isEmpty() ? QChar(0) : e->text().at(0);
  ::Forward(FControl, [&](TControl* c) { c->KeyUp(key, ch, Shift(e->modifiers(), Qt::NoButton)); });
  e->setAccepted(key == 0 && ch.isNull());
}

void TControlPeer::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  ::Forward(FControl, [](TControl* c) { c->DoEnter(); });
}

void TControlPeer::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  ::Forward(FControl, [](TControl* c) { c->DoExit(); });
}

void TControlPeer::enterEvent(QEnterEvent*) {
  ::Forward(FControl, [](TControl* c) { c->DoMouseEnter(); });
}

void TControlPeer::leaveEvent(QEvent*) {
  ::Forward(FControl, [](TControl* c) { c->DoMouseLeave(); });
}

// Moves and resizes both report the whole rectangle, so a geometry change that does both can bring
// the same rectangle twice.
void TControlPeer::resizeEvent(QResizeEvent*) {
  ::Forward(FControl, [this](TControl* c) { c->PeerGeometryChanged(geometry()); });
}

void TControlPeer::moveEvent(QMoveEvent*) {
  ::Forward(FControl, [this](TControl* c) { c->PeerGeometryChanged(geometry()); });
}
