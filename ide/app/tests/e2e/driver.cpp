/*
 * Runs a list of named steps from a 15 ms timer on the UI thread and turns clicks and keys into Qt
 * events for the widgets under the controls. Then() queues the steps, Start() sets the timer
 * going, and each tick looks at the current step only, running its action once its condition
 * holds. A timeout, a caught exception or the end of the list leads to Finish(), which stops the
 * timer and terminates the application, so success and failure differ only in the recorded
 * failures.
 */
#include "driver.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/controlpeer.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace {
qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

// The peer widget under a point of AControl (its centre by default) and the point in the
// widget's coordinates.
QWidget* TargetOf(TControl* AControl, QPointF& APoint, const QPointF* ALocal = nullptr)
{
  TForm* form = AControl->ParentForm();
  QWidget* root = form ? form->Peer() : AControl->Peer();
  const QPoint centre =
      (ALocal ? AControl->LocalToAbsolute(*ALocal) : AControl->AbsoluteRect().center()).toPoint();
  // childAt gives null where no child widget covers the point; the root widget then takes the
  // event itself.
  QWidget* target = root->childAt(centre);
  if (!target)
    target = root;
  APoint = QPointF(target->mapFrom(root, centre));
  return target;
}

void SendMouse(QWidget* ATarget, QEvent::Type AType, QPointF APoint, Qt::MouseButton AButton = Qt::LeftButton)
{
  // Qt reports the buttons still held after the event, so a release of the only button carries
  // none.
  const Qt::MouseButtons buttons = AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(AButton);
  QMouseEvent e(AType, APoint, ATarget->mapToGlobal(APoint), AButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(ATarget, &e);
}
}  // namespace

TE2EDriver& TE2EDriver::Then(const QString& AName, TCondition ACondition, TAction AAction, int ATimeoutMs)
{
  FSteps.push_back({AName, std::move(ACondition), std::move(AAction), ATimeoutMs});
  return *this;
}

void TE2EDriver::Start(QObject* AOwner)
{
  FTimer = new QTimer(AOwner);
  FTimer->setInterval(15);
  QObject::connect(FTimer, &QTimer::timeout, [this] { Tick(); });
  // The first step's time runs from here, not from when it was added.
  FStepStarted = Now();
  FTimer->start();
}

void TE2EDriver::Tick()
{
  if (FFinished)
    return;
  if (FNext >= FSteps.size()) {
    Finish();
    return;
  }
  // No step may be added while the steps run: push_back can move the vector's elements, and this
  // reference is used again after the action.
  TStep& step = FSteps[FNext];
  bool ready = false;
  try {
    ready = !step.Condition || step.Condition();
  } catch (const std::exception& e) {
    FFailures << step.Name + QStringLiteral(": ") + QString::fromUtf8(e.what());
    Finish();
    return;
  }
  if (!ready) {
    // Checked only after the condition has failed, so a step that comes true late still passes if
    // no tick saw it overdue.
    if (Now() - FStepStarted > step.TimeoutMs) {
      FFailures << step.Name + QStringLiteral(": timed out");
      Finish();
    }
    return;
  }
  // Counted as done before the action runs, so a step whose action raises is in both lists. The
  // next step's time includes this action's duration.
  ++FNext;
  FStepStarted = Now();
  FDone << step.Name;
  if (step.Action) {
    try {
      step.Action();
    } catch (const Exception& e) {
      FFailures << step.Name + QStringLiteral(": ") + e.Message();
      Finish();
    } catch (const std::exception& e) {
      FFailures << step.Name + QStringLiteral(": ") + QString::fromUtf8(e.what());
      Finish();
    }
  }
}

void TE2EDriver::Finish()
{
  if (FFinished)
    return;
  FFinished = true;
  FTimer->stop();
  // Finish() is reached from the timer's own timeout signal, so the timer must not be deleted
  // before that call has returned.
  FTimer->deleteLater();
  FTimer = nullptr;
  Application()->Terminate();
}

void TE2EDriver::TypeText(TEdit* AEdit, const QString& AText)
{
  AEdit->SetFocus();
  // Key code 0 with the character as text: the line edit inserts by the text.
  for (QChar c : AText) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(AEdit->LineEdit(), &press);
  }
}

void TE2EDriver::PressKey(QWidget* ATarget, int AKey, const QString& AText, int AModifiers)
{
  QKeyEvent press(QEvent::KeyPress, AKey, Qt::KeyboardModifiers(AModifiers), AText);
  QApplication::sendEvent(ATarget, &press);
  QKeyEvent release(QEvent::KeyRelease, AKey, Qt::KeyboardModifiers(AModifiers), AText);
  QApplication::sendEvent(ATarget, &release);
}

bool TE2EDriver::Reachable(TControl* AControl)
{
  if (!AControl || !AControl->Visible() || !AControl->Enabled())
    return false;
  TForm* form = AControl->ParentForm();
  if (!form)
    return false;
  // What a click there reaches: the topmost control that takes the mouse (as the peers route it).
  for (TControl* c = form->ObjectAtPoint(AControl->AbsoluteRect().center()); c; c = c->ParentControl())
    if (c == AControl)
      return true;
  return false;
}

void TE2EDriver::ClickAt(TControl* AControl)
{
  QPointF p;
  QWidget* target = TargetOf(AControl, p);
  SendMouse(target, QEvent::MouseButtonPress, p);
  SendMouse(target, QEvent::MouseButtonRelease, p);
}

void TE2EDriver::ClickAtPoint(TControl* AControl, QPointF ALocal)
{
  QPointF p;
  QWidget* target = TargetOf(AControl, p, &ALocal);
  SendMouse(target, QEvent::MouseButtonPress, p);
  SendMouse(target, QEvent::MouseButtonRelease, p);
}

void TE2EDriver::RightClickAtPoint(TControl* AControl, QPointF ALocal)
{
  QPointF p;
  QWidget* target = TargetOf(AControl, p, &ALocal);
  SendMouse(target, QEvent::MouseButtonPress, p, Qt::RightButton);
  SendMouse(target, QEvent::MouseButtonRelease, p, Qt::RightButton);
}

void TE2EDriver::DoubleClickAt(TControl* AControl)
{
  QPointF p;
  QWidget* target = TargetOf(AControl, p);
  SendMouse(target, QEvent::MouseButtonPress, p);
  SendMouse(target, QEvent::MouseButtonRelease, p);
  // Qt delivers the second press of a double-click as MouseButtonDblClick, after a full first
  // click.
  SendMouse(target, QEvent::MouseButtonDblClick, p);
  SendMouse(target, QEvent::MouseButtonRelease, p);
}
