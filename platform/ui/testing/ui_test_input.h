// Input for UI tests, delivered as Qt delivers it from a real window.
#pragma once

#include "platform/ui/form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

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

}  // namespace uitest
