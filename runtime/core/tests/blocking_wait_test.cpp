// Blocking waits: user input aimed at script forms is dropped (not deferred) while queued work
// goes on; a shown script form reveals the controls it owns, which then paint in place.
#include "engine/vm/halt_request.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "runtime/core/blocking_wait.h"
#include "runtime/core/lifecycle_form.h"
#include "runtime/core/tests/test_support.h"
#include "scriptapi/forms/form_navigation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <thread>

namespace {

struct Clicks {
  int Count = 0;
  static void OnClick(void* data, TObject*) { ++static_cast<Clicks*>(data)->Count; }
};

class TRedBox : public TControl {
public:
  using TControl::TControl;
  void Paint(QPainter& p) override { p.fillRect(0, 0, int(Width()), int(Height()), Qt::red); }
};

void PostClick(QWidget* w) {
  const QPointF at(5, 5);
  QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                                             Qt::LeftButton, Qt::NoModifier));
  QApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                                             Qt::NoButton, Qt::NoModifier));
}

} // namespace

TEST(BlockingWait, DropsClicksOnScriptFormsButRunsQueuedWork) {
  auto* form = new TQvLifecycleScriptForm();
  form->SetBounds(0, 0, 100, 100);
  form->Show();
  Clicks clicks;
  form->OnClick = TNotifyEvent::Make(&clicks, &Clicks::OnClick);
  bool queuedRan = false;
  EXPECT_TRUE(QvBlockingWait(
      [&] {
        static bool posted = false;
        if (!posted) {
          posted = true;
          PostClick(form->Peer());
          MainQueue::ForceQueue([&] { queuedRan = true; });
          return false;
        }
        return queuedRan;
      },
      5000));
  EXPECT_FALSE(TQvBlockingWaitScope::Active());
  // Nothing was kept for later either.
  QApplication::processEvents();
  EXPECT_EQ(clicks.Count, 0);
  // Outside a wait the same click arrives.
  PostClick(form->Peer());
  QApplication::processEvents();
  EXPECT_EQ(clicks.Count, 1);
  TQvFormNavigation::ClearForTesting();
  TObject::Free(form);
}

TEST(BlockingWait, TimesOut) { EXPECT_FALSE(QvBlockingWait([] { return false; }, 30)); }

TEST(BlockingWait, StopRequestFromAnotherThreadEndsEveryWait) {
  struct Reset {
    ~Reset() { QvClearStopRequest(); }
  } reset;
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QvRequestStop();
  });
  QElapsedTimer timer;
  timer.start();
  // No limit and never done: only the stop request ends it, with the failure result.
  EXPECT_FALSE(QvBlockingWait([] { return false; }));
  EXPECT_LT(timer.elapsed(), 2000);
  stopper.join();
  EXPECT_FALSE(TQvBlockingWaitScope::Active());
  // The request stays: a new wait ends at once, even one that would be done.
  EXPECT_TRUE(QvStopRequested());
  EXPECT_TRUE(wsHaltRequested());
  EXPECT_FALSE(QvBlockingWait([] { return true; }));
  QvClearStopRequest();
  EXPECT_FALSE(wsHaltRequested());
  EXPECT_TRUE(QvBlockingWait([] { return true; }));
}

TEST(LifecycleForm, ShowRevealsOwnedControlsThatPaintInPlace) {
  auto* form = new TQvLifecycleScriptForm();
  form->SetBounds(0, 0, 120, 120);
  auto* box = new TRedBox(form);  // owned, no parent, hidden and transparent
  box->SetBounds(40, 40, 30, 30);
  box->SetVisible(false);
  box->SetOpacity(0);
  form->Show();
  EXPECT_EQ(box->Parent(), form);
  EXPECT_TRUE(box->Visible());
  EXPECT_EQ(box->Opacity(), 1);
  EXPECT_EQ(TQvFormNavigation::Stack().value(0), form);
  QApplication::processEvents();
  const QImage shot = form->Peer()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(55, 55)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(10, 10)), QColor(Qt::red));
  TQvFormNavigation::ClearForTesting();
  TObject::Free(form);
}
