#pragma once
// Building forms for the wrapper tests the way the creation methods do: owned by the form,
// named, parented, and input as Qt events to the peers.

#include "platform/ui/form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace native_test {

template <class T>
T* Add(TForm& form, TFmxObject* parent, const QString& name) {
  auto* c = new T(&form);
  c->SetName(name);
  c->SetParent(parent);
  return c;
}

inline void Key(QWidget* w, Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &e);
}

// A left click at a point of the control (own coordinates).
inline void Click(TControl* c, QPointF local) {
  QWidget* w = c->Peer();
  const QPointF at = local - c->ExtentRect().topLeft();
  QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &up);
}

inline void Click(TControl* c) { Click(c, QPointF(c->Width() / 2, c->Height() / 2)); }

}  // namespace native_test
