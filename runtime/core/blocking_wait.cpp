/*
 * Pumps messages on the UI thread until a condition holds, while input to script forms is
 * swallowed. The scope counts its nesting in gDepth, and the outermost one installs and removes
 * the event filter; QvBlockingWait opens a scope and alternates its exit checks with single turns.
 * The depth and the filter are plain variables, so scopes belong on one thread, while the stop
 * flag is atomic because other threads may set it.
 */
#include "runtime/core/blocking_wait.h"

#include "engine/forms/script_form.h"
#include "engine/vm/halt_request.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/controlpeer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <atomic>

namespace {

bool IsUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

bool BelongsToScriptForm(QObject* receiver) {
  auto* w = qobject_cast<QWidget*>(receiver);
  if (!w) return false;
  // The receiver may be a child control, so the test is made on its top-level window. Objects that
  // are not widgets pass the filter.
  auto* peer = dynamic_cast<TControlPeer*>(w->window());
  return peer && dynamic_cast<TScriptForm*>(peer->Control()) != nullptr;
}

class InputFilter : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (IsUserInput(event->type()) && BelongsToScriptForm(receiver)) {
      // An ignored close event tells Qt to keep the window open; returning true alone would leave
      // it accepted.
      event->ignore();
      return true;
    }
    return false;
  }
};

int gDepth = 0;
InputFilter* gFilter = nullptr;
std::atomic<bool> gStopRequested{false};

} // namespace

TQvBlockingWaitScope::TQvBlockingWaitScope() {
  if (gDepth++ == 0 && qApp) {
    gFilter = new InputFilter;
    qApp->installEventFilter(gFilter);
  }
}

TQvBlockingWaitScope::~TQvBlockingWaitScope() {
  if (--gDepth == 0 && gFilter) {
    if (qApp) qApp->removeEventFilter(gFilter);
    delete gFilter;
    gFilter = nullptr;
  }
}

bool TQvBlockingWaitScope::Active() { return gDepth > 0; }

void QvBlockingWaitTurn() {
  MainQueue::CheckSynchronize(0);
  if (QCoreApplication::instance()) Application()->HandleMessage();
  else MainQueue::CheckSynchronize(10);
}

bool QvBlockingWait(const std::function<bool()>& done, int timeoutMs) {
  TQvBlockingWaitScope scope;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    // A stop wins even over a condition that already holds. The condition is tested before the
    // time limit, so a result that arrived in the last turn still counts, and a limit of 0 tests
    // it once without pumping.
    if (QvStopRequested()) return false;
    if (done && done()) return true;
    if (!QCoreApplication::instance() || Application()->Terminated()) return false;
    if (timeoutMs >= 0 && timer.elapsed() >= timeoutMs) return false;
    QvBlockingWaitTurn();
  }
}

void QvRequestStop() noexcept {
  gStopRequested.store(true, std::memory_order_release);
  wsRequestHalt();
}

bool QvStopRequested() noexcept { return gStopRequested.load(std::memory_order_acquire); }

void QvClearStopRequest() noexcept {
  gStopRequested.store(false, std::memory_order_release);
  wsClearHaltRequest();
}
