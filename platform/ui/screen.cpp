/*
 * Answers questions about the primary screen and keeps track of the program's forms. Screen values
 * are read from Qt on each call, so they follow changes of the display. Forms are held in two
 * lists, one in order of adding and one in order of last showing, and ActiveForm draws on both.
 */
#include "platform/ui/screen.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

TSizeF TScreen::Size() const {
  QScreen* s = QGuiApplication::primaryScreen();
  // Without a primary screen the result is a default size; Scale falls back to 1.
  return s ? TSizeF(float(s->geometry().width()), float(s->geometry().height())) : TSizeF();
}

TRectF TScreen::WorkAreaRect() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? TRectF::FromQt(QRectF(s->availableGeometry())) : TRectF();
}

float TScreen::Scale() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? float(s->devicePixelRatio()) : 1.0f;
}

TPointF TScreen::MousePos() const { return TPointF::FromQt(QPointF(QCursor::pos())); }

TForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FForms.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FForms[index];
}

TForm* TScreen::ActiveForm() const {
  // A form whose window is active wins. When none is, for instance while another program has the
  // focus, the visible form shown last is taken.
  for (TForm* f : FForms)
    if (f->Visible() && f->Peer()->isActiveWindow()) return f;
  for (qsizetype i = FShownOrder.size() - 1; i >= 0; --i)
    if (FShownOrder[i]->Visible()) return FShownOrder[i];
  return nullptr;
}

void TScreen::AddForm(TForm* form) {
  if (!FForms.contains(form)) FForms.append(form);
}

void TScreen::RemoveForm(TForm* form) {
  // Both lists must drop the form, or ActiveForm could return a removed one.
  FForms.removeAll(form);
  FShownOrder.removeAll(form);
}

void TScreen::FormShown(TForm* form) {
  // Removing first keeps each form in the list once: showing A, B and A again leaves B, A.
  FShownOrder.removeAll(form);
  FShownOrder.append(form);
}

// Each property has only a getter, so all of them are read-only here.
QV_CLASS(TScreen, TComponent)
  .Property("FormCount", &TScreen::FormCount)
  .IndexedProperty("Forms", &TScreen::Forms).Params({"Index"})
  .Property("ActiveForm", &TScreen::ActiveForm)
  .Property("WorkAreaRect", &TScreen::WorkAreaRect)
  .Property("Size", &TScreen::Size)
  .Property("Scale", &TScreen::Scale)
  .Property("MousePos", &TScreen::MousePos)
QV_END_CLASS
