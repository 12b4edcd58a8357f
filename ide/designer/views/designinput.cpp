/*
 * Turns the mouse, wheel, key and drag events that Qt sends to widgets in the design canvas into
 * calls on the design frame, so that controls on the form are edited instead of operated. A filter
 * on the application sorts the events and maps the pointer to canvas coordinates; TargetAt then
 * picks what lies there and ToLocal converts the point for it. A left press stores its target in
 * the frame, and moves go to that target until the left release clears it. Drags share one source
 * pointer, set only while RunDesignDrag runs, and drag events without it are refused.
 */
#include "ide/designer/views/designinput.h"

#include "ide/designer/designer.h"
#include "ide/designer/views/framedesigner.h"
#include "platform/ui/control.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/menus.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>

namespace {

// Not owned, and non-null only during RunDesignDrag. The drag stays inside the process, so the
// object is handed over by this pointer and not through the mime data.
TObject* gDragSource = nullptr;

// Blocks until the drag ends: exec runs its own event loop, and the filter below receives the drag
// events from it. A source that is no control or has no widget starts no drag.
void DefaultDragRunner(TObject* ASource, const QImage& AImage) {
  auto* ctrl = dynamic_cast<TControl*>(ASource);
  QWidget* peer = ctrl ? ctrl->Peer() : nullptr;
  if (!peer) return;
  auto* drag = new QDrag(peer);
  auto* mime = new QMimeData;
  // The payload is empty because only the format name matters, as the mark by which the filter
  // knows a design drag.
  mime->setData(QString::fromLatin1(kDesignDragMime), QByteArray());
  drag->setMimeData(mime);
  if (!AImage.isNull()) drag->setPixmap(QPixmap::fromImage(AImage));
  drag->exec(Qt::CopyAction);
}

// Returned by reference so that SetDesignDragRunner can replace the stored runner.
TDesignDragRunner& Runner() {
  static TDesignDragRunner runner = DefaultDragRunner;
  return runner;
}

TShiftState ShiftOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  return TShiftState::FromMask(TControlPeer::ShiftBits(mods, buttons));
}

TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // Buttons not listed, such as side buttons, count as left.
    default: return mbLeft;
  }
}

}  // namespace

TObject* DesignDragSource() {
  return gDragSource;
}

void RunDesignDrag(TObject* ASource, const QImage& AImage) {
  // Clears the source on every way out, also when the runner throws.
  struct TReset {
    ~TReset() { gDragSource = nullptr; }
  } reset;
  gDragSource = ASource;
  // Works on a copy, so a runner replaced in the middle of a drag lives until it returns.
  TDesignDragRunner runner = Runner();
  if (runner) runner(ASource, AImage);
}

// Returns the previous runner so that the caller can put it back. An empty argument restores the
// default and does not switch dragging off.
TDesignDragRunner SetDesignDragRunner(TDesignDragRunner ARunner) {
  TDesignDragRunner old = Runner();
  Runner() = ARunner ? std::move(ARunner) : TDesignDragRunner(DefaultDragRunner);
  return old;
}

TDesignInputRouter::TDesignInputRouter(TFrameDesigner* AFrame) : FFrame(AFrame) {
  // Installed on the application, so controls added to the form later are covered without
  // registering each one. It also means the filter must reject unrelated events quickly.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TDesignInputRouter::~TDesignInputRouter() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

// True for the canvas and everything inside it. Objects that are not widgets fail the cast and
// count as outside.
bool TDesignInputRouter::InCanvas(QObject* AObj) const {
  auto* w = qobject_cast<QWidget*>(AObj);
  QWidget* canvas = FFrame->FLytCanvas ? FFrame->FLytCanvas->Peer() : nullptr;
  return w && canvas && (w == canvas || canvas->isAncestorOf(w));
}

// The surface itself is excluded, so only widgets of controls placed on the form match and the
// surface keeps its own keys and focus.
bool TDesignInputRouter::InDesignControls(QObject* AObj) const {
  auto* w = qobject_cast<QWidget*>(AObj);
  TIDEDesigner* d = FFrame->FDesigner;
  QWidget* surface = d && d->Surface() ? d->Surface()->Peer() : nullptr;
  return w && surface && w != surface && surface->isAncestorOf(w);
}

// P is in canvas coordinates. The search goes from front to back: handles, selection frame,
// controls, surface, and the canvas when nothing else is hit. Where handles overlap on a small
// control, the highest index wins.
TObject* TDesignInputRouter::TargetAt(QPointF P) const {
  TFrameDesigner* f = FFrame;
  for (int i = 7; i >= 0; --i) {
    TRectangle* h = f->FHandles[size_t(i)];
    if (h && h->Visible() && h->HitTest() && h->BoundsRect().contains(P)) return h;
  }
  if (f->FSelFrame && f->FSelFrame->Visible() && f->FSelFrame->HitTest() && f->FSelFrame->BoundsRect().contains(P))
    return f->FSelFrame;
  TIDEDesigner* d = f->FDesigner;
  if (d && d->Surface()) {
    TLayout* s = d->Surface();
    // With the surface at (8, 8), the canvas point (20, 30) becomes (12, 22) on the surface. Both
    // edges count as inside.
    const QPointF sp = P - QPointF(s->Position()->X(), s->Position()->Y());
    if (sp.x() >= 0 && sp.y() >= 0 && sp.x() <= s->Width() && sp.y() <= s->Height()) {
      // While a class waits to be placed, existing controls are passed over and the surface takes
      // the press.
      if (f->FPendingClass.isEmpty())
        if (TControl* c = d->FindControlAt(s, sp)) return c;
      return s;
    }
  }
  return f->FLytCanvas;
}

QPointF TDesignInputRouter::ToLocal(TObject* ATarget, QPointF P) const {
  auto* c = dynamic_cast<TControl*>(ATarget);
  if (!c || c == FFrame->FLytCanvas) return P;
  // Goes through absolute coordinates, so the nesting depth of the target does not matter.
  return c->AbsoluteToLocal(FFrame->FLytCanvas->LocalToAbsolute(P));
}

void TDesignInputRouter::Press(QPointF P, TMouseButton AButton, TShiftState AShift) {
  TFrameDesigner* f = FFrame;
  TObject* target = TargetAt(P);
  const QPointF l = ToLocal(target, P);
  // A double click starts no capture, so moves after it go to whatever lies under the pointer.
  if (AButton == mbLeft && !AShift.Contains(ssDouble)) {
    f->FCaptureTarget = dynamic_cast<TControl*>(target);
    f->Watch(f->FCaptureTarget);
  }
  const float x = float(l.x()), y = float(l.y());
  // What remains for the last branch is the selection frame and the controls on the form.
  if (target == f->FLytCanvas)
    f->LytCanvasMouseDown(target, AButton, AShift, x, y);
  else if (f->FDesigner && target == f->FDesigner->Surface())
    f->SurfaceMouseDown(target, AButton, AShift, x, y);
  else if (f->HandleIndex(target) >= 0)
    f->HandleMouseDown(target, AButton, AShift, x, y);
  else
    f->ControlMouseDown(target, AButton, AShift, x, y);
}

void TDesignInputRouter::Move(QPointF P, TShiftState AShift) {
  TFrameDesigner* f = FFrame;
  // A captured target keeps receiving moves after the pointer has left it, so local coordinates
  // may be negative: for a control at x 50, canvas x 30 arrives as -20.
  TObject* target = f->FCaptureTarget ? static_cast<TObject*>(f->FCaptureTarget) : TargetAt(P);
  const QPointF l = ToLocal(target, P);
  f->DesignMouseMove(target, AShift, float(l.x()), float(l.y()));
}

void TDesignInputRouter::Release(QPointF P, TMouseButton AButton, TShiftState AShift) {
  TFrameDesigner* f = FFrame;
  TObject* target = f->FCaptureTarget ? static_cast<TObject*>(f->FCaptureTarget) : TargetAt(P);
  const QPointF l = ToLocal(target, P);
  // Cleared only after the target and the local point were taken from it. Releasing another button
  // leaves the capture in place.
  if (AButton == mbLeft) f->FCaptureTarget = nullptr;
  f->DesignMouseUp(target, AButton, AShift, float(l.x()), float(l.y()));
  // Tested after DesignMouseUp, so the menu depends on the state the release left: a drag still
  // running or a class still waiting suppresses it.
  if (AButton == mbRight && f->FPopup && f->FDesigner && f->FPendingClass.isEmpty() && !f->IsDragging()) {
    f->UpdateMenuState();
    const QPointF screen = f->FLytCanvas->LocalToScreen(P);
    f->FPopup->Popup(float(screen.x()), float(screen.y()));
  }
}

bool TDesignInputRouter::DragOverAt(QPointF P) {
  if (!gDragSource) return false;
  TObject* target = TargetAt(P);
  const QPointF l = ToLocal(target, P);
  // Stays false unless the frame accepts the point.
  bool accept = false;
  FFrame->DesignDragOver(target, gDragSource, TPointF(float(l.x()), float(l.y())), accept);
  return accept;
}

bool TDesignInputRouter::DropAt(QPointF P) {
  // The drop is judged again at its own point and does not rely on the answer to the last move.
  if (!gDragSource || !DragOverAt(P)) return false;
  TObject* target = TargetAt(P);
  const QPointF l = ToLocal(target, P);
  FFrame->DesignDragDrop(target, gDragSource, TPointF(float(l.x()), float(l.y())));
  return true;
}

// Returning true stops the event before its widget sees it; false lets it through unchanged.
bool TDesignInputRouter::eventFilter(QObject* AWatched, QEvent* AEvent) {
  TFrameDesigner* f = FFrame;
  const QEvent::Type type = AEvent->type();
  // A drag whose release happens elsewhere, or whose window loses the mouse, still ends.
  if (f->IsDragging()) {
    if (type == QEvent::ApplicationDeactivate || type == QEvent::UngrabMouse) {
      f->CaptureLost();
      return false;
    }
    if (type == QEvent::MouseButtonRelease && !InCanvas(AWatched)) {
      f->CaptureLost();
      return false;
    }
  }
  // Every event of the application passes here: only input and drag events are looked at.
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      break;
    default:
      return false;
  }
  if (!f->FDesigner || !InCanvas(AWatched)) return false;
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(AEvent);
      // The watched widget can be any nested one with its own origin, so the point is taken from
      // the screen position.
      const QPointF P = f->FLytCanvas->ScreenToLocal(me->globalPosition());
      TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (type == QEvent::MouseButtonDblClick) shift.Include(ssDouble);
        Press(P, ButtonOf(me->button()), shift);
      } else if (type == QEvent::MouseButtonRelease) {
        Release(P, ButtonOf(me->button()), shift);
      } else {
        Move(P, shift);
      }
      me->accept();
      // Swallowed, so a button on the form is selected and not clicked.
      return true;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(AEvent);
      TShiftState shift = ShiftOf(we->modifiers(), we->buttons());
      int delta = we->angleDelta().y();
      // Shift, or a wheel moved only sideways, scrolls horizontally. Shift with (0, 120) gives
      // 120; a tilt of (-120, 0) gives -120 without Shift.
      if (shift.Contains(ssShift) || (delta == 0 && we->angleDelta().x() != 0)) {
        shift.Include(ssHorizontal);
        if (delta == 0) delta = we->angleDelta().x();
      }
      f->FScrollBox->MouseWheel(shift, delta);
      return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
      if (!InDesignControls(AWatched)) return false;
      if (type == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(AEvent);
        quint16 key = TControlPeer::VirtualKey(ke->key());
        QChar ch = ke->text().isEmpty() ? QChar(0) : ke->text().at(0);
        f->DesignKeyDown(f->FDesigner->Surface(), key, ch, ShiftOf(ke->modifiers(), Qt::NoButton));
      }
      // Key releases and shortcut overrides are swallowed without action, so a control on the form
      // does not react to part of a keystroke.
      return true;
    }
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
      // Kept from placed controls so that they show no hover state, menu or focus of their own.
      return InDesignControls(AWatched);
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // One cast serves both cases, because Qt derives the enter event from the move event.
      auto* de = static_cast<QDragMoveEvent*>(AEvent);
      // Only our own drags: another application's drag has no source here.
      if (!de->source() || !gDragSource || !de->mimeData()->hasFormat(QString::fromLatin1(kDesignDragMime))) {
        de->ignore();
        return true;
      }
      // InCanvas has already proved this to be a widget. Drag positions are relative to it, so
      // they go through the screen to reach canvas coordinates.
      QWidget* w = static_cast<QWidget*>(AWatched);
      const QPointF P = f->FLytCanvas->ScreenToLocal(QPointF(w->mapToGlobal(de->position().toPoint())));
      // Our own drag is taken on entering, so that the moves follow; each move and the drop then
      // decide by the point.
      if (DragOverAt(P) || type == QEvent::DragEnter)
        de->acceptProposedAction();
      else
        de->ignore();
      return true;
    }
    case QEvent::DragLeave:
      if (InCanvas(AWatched)) f->HideDropHighlight();
      return false;
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(AEvent);
      if (!de->source() || !gDragSource || !de->mimeData()->hasFormat(QString::fromLatin1(kDesignDragMime))) {
        de->ignore();
        return true;
      }
      QWidget* w = static_cast<QWidget*>(AWatched);
      const QPointF P = f->FLytCanvas->ScreenToLocal(QPointF(w->mapToGlobal(de->position().toPoint())));
      if (DropAt(P))
        de->acceptProposedAction();
      else
        de->ignore();
      return true;
    }
    default:
      return false;
  }
}
