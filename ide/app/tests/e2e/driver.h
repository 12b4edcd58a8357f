#pragma once
// Drives the whole program in-process: QuorvelIDEMain runs with its own loop, and the driver acts
// from inside it. Steps run in order; each waits (on a timer of the UI thread) until its condition
// holds, then acts. A step that does not come true in time fails the run, which then ends the
// program; so does the last step. Input goes through the window system's events to the control
// peers of platform/ui, as a user's would.
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QObject;
class QTimer;
class QWidget;
class TControl;
class TEdit;
class TForm;

class TE2EDriver {
public:
  using TCondition = std::function<bool()>;
  using TAction = std::function<void()>;

  // Waits for ACondition (at most ATimeoutMs), then runs AAction.
  TE2EDriver& Then(const QString& AName, TCondition ACondition, TAction AAction = {}, int ATimeoutMs = 20000);
  // Starts the steps on the UI thread (call from the program's start hook); the step timer belongs
  // to AOwner (the shell's window), so it goes with the program however the loop ends.
  void Start(QObject* AOwner);

  bool Finished() const { return FFinished; }
  // The steps that timed out, and what a step raised.
  const QStringList& Failures() const { return FFailures; }
  QStringList Done() const { return FDone; }

  // True when a click at the control's centre reaches it (or a child of it): shown, enabled, and
  // no overlay (busy layer, toast, modal card) above it.
  static bool Reachable(TControl* AControl);
  // Input, through the controls' peers.
  static void TypeText(TEdit* AEdit, const QString& AText);
  static void PressKey(QWidget* ATarget, int AKey, const QString& AText = QString(), int AModifiers = 0);
  static void ClickAt(TControl* AControl);
  // A click at a point of AControl's own coordinates.
  static void ClickAtPoint(TControl* AControl, QPointF ALocal);
  // The right button pressed and released there (context menus).
  static void RightClickAtPoint(TControl* AControl, QPointF ALocal);
  static void DoubleClickAt(TControl* AControl);

private:
  struct TStep {
    QString Name;
    TCondition Condition;
    TAction Action;
    int TimeoutMs = 0;
  };
  void Tick();
  void Finish();

  std::vector<TStep> FSteps;
  size_t FNext = 0;
  qint64 FStepStarted = 0;
  QTimer* FTimer = nullptr;
  bool FFinished = false;
  QStringList FFailures;
  QStringList FDone;
};
