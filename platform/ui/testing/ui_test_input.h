// Input for UI tests, delivered as Qt delivers it from a real window.
#pragma once

#include "platform/ui/form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace uitest {

// A left click at `pt` of the form's window, to the top-most widget under that point.
inline void ClickAt(TForm& form, QPoint pt) {
  QWidget* w = form.Peer()->childAt(pt);
  if (!w) w = form.Peer();
  const QPointF local = w->mapFrom(form.Peer(), QPointF(pt));
  const QPointF global = form.Peer()->mapToGlobal(QPointF(pt));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// A mouse event at a point of `over`, sent to the form's window when its turn comes in the
// event loop (a drag started by one runs inside it and takes the ones queued after it). A
// move carries no button; `held` says whether the left button is down.
inline void PostMouse(TForm& form, QEvent::Type type, TControl* over, QPointF local, bool held) {
  const QPointF global = over->LocalToScreen(local);
  QWindow* window = form.Peer()->windowHandle();
  if (!window) return;
  QTimer::singleShot(0, window, [window, type, global, held] {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = held ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons();
    QMouseEvent e(type, window->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &e);
  });
}

// Runs everything posted to the form so far; false when it did not come to an end.
inline bool PlayPosted(TForm& form) {
  auto done = std::make_shared<bool>(false);  // the mark may come after this returns
  QTimer::singleShot(0, form.Peer(), [done] { *done = true; });
  for (int i = 0; i < 100 && !*done; ++i) QApplication::processEvents();
  return *done;
}

}  // namespace uitest
