// Toasts on the stepped clock: one card at a time, colours, icons, sizes, timings, clicks,
// the click-through host, and all of it inside a modal form.
#include "components/forms/toasts.h"
#include "runtime/core/blocking_wait.h"
#include "platform/component/weakref.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
// The queue and the current card are process-wide, so the fixture clears them before and after
// each test. The clock is created with the fixture, before the form, and released last, so it
// outlives both form and cards.
struct Toasts : ::testing::Test {
  std::unique_ptr<TUIClockScope> clock = std::make_unique<TUIClockScope>();
  TForm* form = nullptr;
  int backClicks = 0;
  void SetUp() override {
    TQvToast::ResetForTesting();
    TQvFormNavigation::ClearForTesting();
    form = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
    auto* back = dynamic_cast<TControl*>(form->FindComponent(QStringLiteral("BtnGoBack")));
    // Replaces the button's handler with a counter, so a click that reaches it is counted and does
    // nothing else.
    back->OnClick = TNotifyEvent::Make(&backClicks, [](void* d, TObject*) { ++*static_cast<int*>(d); });
    TQvFormServices::ShowScriptForm(form);
  }
  // The reset comes first and frees the card without scheduling a successor. The form is freed
  // next, and the pump then runs what is still waiting while the clock exists.
  void TearDown() override {
    TQvToast::ResetForTesting();
    if (form) TObject::Free(form);
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
    clock.reset();
  }
  // Takes two pumps because closing takes two deferred steps: a finished fade queues the freeing
  // of the card, and the card's destructor in turn queues ShowNext.
  void Run(double seconds) {
    (*clock)->Advance(seconds);
    MainQueue::CheckSynchronize(0);
    MainQueue::CheckSynchronize(0);
  }
  static TQvToastCard* Card() { return TQvToast::CurrentCard(); }
  // Finds the icon by its left edge: it sits at 12, while title and message start at 16 or 48.
  // Gives an empty string when the card has no icon.
  static QString IconOf(TQvToastCard* c) {
    for (TControl* k : c->ChildControls())
      if (auto* t = dynamic_cast<TText*>(k); t && t->Position()->X() == 12) return t->Text();
    return QString();
  }
  // Takes a point in the form's client area and sends press and release straight to the child
  // widget there, or to the form's own widget when there is no child. The position is mapped to
  // that widget, since mouse events carry local coordinates.
  void ClickAt(QPoint pt) {
    QWidget* w = form->Peer()->childAt(pt);
    if (!w) w = form->Peer();
    const QPointF local = w->mapFrom(form->Peer(), QPointF(pt));
    const QPointF global = form->Peer()->mapToGlobal(QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
};
}  // namespace

TEST_F(Toasts, ThreeToastsFollowOneAnotherWithTheirLooksAndTimings) {
  TQvToast::Show(QStringLiteral("one"));
  TQvToast::Show(QStringLiteral("two"), QString(), QStringLiteral("success"));
  TQvToast::Show(QStringLiteral("three"), QStringLiteral(R"({"title":"T","durationMs":1500,"position":"top"})"),
                 QStringLiteral("error"));
  TQvToastCard* first = Card();
  ASSERT_TRUE(first);
  // The first toast went up at once, so only two wait.
  EXPECT_EQ(TQvToast::QueuedCount(), 2);
  EXPECT_EQ(first->Owner()->Name(), QStringLiteral("QvToastHost"));
  EXPECT_EQ(first->Fill()->Color(), 0xFF1E293Bu);
  EXPECT_EQ(IconOf(first), QString());
  // The fade takes 0.22 s, so after 0.05 s the card is still partly transparent and on its way.
  Run(0.05);
  EXPECT_GT(first->Opacity(), 0);
  EXPECT_LT(first->Opacity(), 1);
  EXPECT_GT(first->Position()->Y(), 684);  // sliding up from 24 below
  Run(0.2);
  EXPECT_FLOAT_EQ(first->Opacity(), 1);
  // A host width of 707 less 32 exceeds the maximum, so the card is 440 wide and starts at (707 -
  // 440) / 2 = 133.5. Without a title it is 64 high.
  EXPECT_EQ(first->AbsoluteRect(), QRectF(133.5, 684, 440, 64));
  Run(2.5);  // 2.75 s in
  EXPECT_FALSE(first->Closing());
  Run(0.1);  // 2.85 s: the timer closed it
  EXPECT_TRUE(first->Closing());
  // A fading card still counts as the current one, which keeps the next from showing too early.
  EXPECT_EQ(Card(), first);
  Run(0.25);  // faded out, freed, next shown
  TQvToastCard* second = Card();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Entry().Text, QStringLiteral("two"));
  EXPECT_EQ(second->Fill()->Color(), 0xFF10B981u);
  EXPECT_EQ(IconOf(second), QString(QChar(0x2713)));
  Run(0.3);
  second->Click();  // a click closes it early
  EXPECT_TRUE(second->Closing());
  Run(0.25);
  TQvToastCard* third = Card();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Fill()->Color(), 0xFFEF4444u);
  EXPECT_EQ(IconOf(third), QString(QChar(0x2715)));
  Run(0.25);
  // At the top the card rests at the edge inset of 12, and the title makes it 84 high.
  EXPECT_EQ(third->AbsoluteRect(), QRectF(133.5, 12, 440, 84));
  // 0.25 + 1.2 = 1.45 s, just short of the 1500 ms asked for; the next step goes past it.
  Run(1.2);
  EXPECT_FALSE(third->Closing());
  Run(0.1);
  EXPECT_TRUE(third->Closing());
  Run(0.25);
  EXPECT_EQ(Card(), nullptr);
  EXPECT_EQ(TQvToast::QueuedCount(), 0);
}

TEST_F(Toasts, AClickOutsideTheCardReachesTheBackButtonBelow) {
  TQvToast::Show(QStringLiteral("m"), QStringLiteral(R"({"position":"top"})"));
  // Longer than the 0.22 s slide, so the card rests at 12 to 76 from the top when the clicks come.
  Run(0.3);
  ASSERT_TRUE(Card());
  // Left of the card, which starts at 133.5, but still inside the host layer covering the form.
  ClickAt({26, 26});
  EXPECT_EQ(backClicks, 1);
  EXPECT_FALSE(Card()->Closing());
  ClickAt({350, 50});  // on the card
  EXPECT_EQ(backClicks, 1);
  EXPECT_TRUE(Card()->Closing());
}

TEST_F(Toasts, PressCallsTheRoutineAndANotDismissibleCardStays) {
  QStringList called;
  // Records the routine names in place of running a script.
  GCallRoutineHook.Install(this, [&](const QString& r) { called << r; });
  TQvToast::Show(QStringLiteral(R"({"message":"m","dismissible":false,"onPress":"OnToast"})"));
  ASSERT_TRUE(Card());
  EXPECT_EQ(Card()->Entry().Text, QStringLiteral("m"));
  Card()->Click();
  Card()->Click();
  // The card did not close on the first click, so the second calls the routine again.
  EXPECT_EQ(called, (QStringList{"OnToast", "OnToast"}));
  EXPECT_FALSE(Card()->Closing());
  Run(10);  // no duration: stays
  ASSERT_TRUE(Card());
  // "dismissible" only stops clicks from closing the card; Dismiss closes it regardless.
  TQvToast::Dismiss();
  Run(0.25);
  EXPECT_EQ(Card(), nullptr);
}

TEST_F(Toasts, ANarrowParentGivesTheMinimumWidthCentred) {
  form->SetClientWidth(100);
  TQvToast::Show(QStringLiteral("m"));
  ASSERT_TRUE(Card());
  // 100 - 32 = 68 is raised to the minimum of 160. Centring then gives (100 - 160) / 2 = -30, so
  // the card sticks out on both sides.
  EXPECT_EQ(Card()->Width(), 160);
  EXPECT_EQ(Card()->Position()->X(), -30);
}

// Freeing the form destroys the card, whose destructor queues ShowNext. The other form is shown
// before the pump, so that deferred call finds a form to use.
TEST_F(Toasts, ACardGoesWithItsFormAndTheNextShowsOnTheNextForm) {
  TQvToast::Show(QStringLiteral("a"));
  TQvToast::Show(QStringLiteral("b"));
  TForm* other = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  TObject::Free(form);
  // Keeps TearDown from freeing the form a second time.
  form = nullptr;
  TQvFormServices::ShowScriptForm(other);
  MainQueue::CheckSynchronize(0);
  ASSERT_TRUE(Card());
  EXPECT_EQ(Card()->Entry().Text, QStringLiteral("b"));
  // The card belongs to the host and the host to the form, hence two steps up.
  EXPECT_EQ(Card()->Owner()->Owner(), other);
  TQvToast::ResetForTesting();
  TObject::Free(other);
}

TEST_F(Toasts, TheDeferredStepsRunInsideAModalForm) {
  TForm* modal = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  // Weak, because the form may already be gone when the modal call returns or when a queued step
  // runs.
  TWeakRef<TForm> ref(modal);
  TQvToastCard* firstCard = nullptr;
  QString secondText;
  int tries = 0;
  std::function<void()> poll;
  // Queues itself again until the second toast is up. It refers to locals of this test, which stay
  // alive while the modal call below runs. After 100 tries it ends the form with mrCancel, so a
  // failure cannot hang the test.
  poll = [&] {
    TForm* m = ref.Get();
    if (!m) return;
    if (Card() && Card()->Entry().Text == QLatin1String("y")) {
      secondText = Card()->Entry().Text;
      m->SetModalResult(mrOk);
    } else if (++tries < 100) {
      (*clock)->Advance(0.1);
      MainQueue::ForceQueue(poll);
    } else {
      m->SetModalResult(mrCancel);
    }
  };
  // Queued before the modal call so that it runs inside the modal loop, when the modal form is
  // already the active one and gets the card.
  MainQueue::ForceQueue([&] {
    TQvToast::Show(QStringLiteral("x"), QStringLiteral(R"({"durationMs":200})"));
    TQvToast::Show(QStringLiteral("y"));
    firstCard = Card();
    EXPECT_TRUE(firstCard && firstCard->Owner()->Owner() == ref.Get());
    MainQueue::ForceQueue(poll);
  });
  EXPECT_EQ(TQvFormServices::ShowScriptFormModal(modal), mrOk);
  EXPECT_EQ(secondText, QStringLiteral("y"));
  TQvToast::ResetForTesting();
  if (TForm* m = ref.Get()) TObject::Free(m);
}

// The condition itself moves the clock by 0.05 per turn. The first toast needs its 100 ms and then
// a 0.22 s fade, and the wait has to run the deferred free and ShowNext for the second to appear.
TEST_F(Toasts, TheDeferredStepsRunInsideABlockingWait) {
  TQvToast::Show(QStringLiteral("first"), QStringLiteral(R"({"durationMs":100})"));
  TQvToast::Show(QStringLiteral("second"));
  int turns = 0;
  const bool done = QvBlockingWait(
      [&] {
        (*clock)->Advance(0.05);
        ++turns;
        return Card() && Card()->Entry().Text == QLatin1String("second");
      },
      5000);
  EXPECT_TRUE(done) << turns;
  TWeakRef<TForm> ref(form);
  TQvFormServices::HideScriptForm(form);  // the close-free is deferred as well
  QvBlockingWait([&] { return !ref.Get(); }, 5000);
  EXPECT_FALSE(ref.Get());
  // The form has been freed by the deferred close, so TearDown must not touch it.
  form = nullptr;
}

TEST_F(Toasts, ClicksThroughAndOnTheCardWorkInsideAModalForm) {
  TForm* modal = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  TWeakRef<TForm> ref(modal);
  int modalBack = 0;
  auto* back = dynamic_cast<TControl*>(modal->FindComponent(QStringLiteral("BtnGoBack")));
  back->OnClick = TNotifyEvent::Make(&modalBack, [](void* d, TObject*) { ++*static_cast<int*>(d); });
  // Does what ClickAt does, but on the modal form and not the fixture's.
  const auto clickOn = [&](QPoint pt) {
    TForm* m = ref.Get();
    QWidget* w = m->Peer()->childAt(pt);
    if (!w) w = m->Peer();
    const QPointF local = w->mapFrom(m->Peer(), QPointF(pt));
    const QPointF global = m->Peer()->mapToGlobal(QPointF(pt));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  };
  // Each step runs from the main queue inside the modal loop, after the clock moved on.
  std::vector<std::function<void()>> steps = {
      [&] {
        TQvToast::Show(QStringLiteral("a"), QStringLiteral(R"({"position":"top"})"));
        TQvToast::Show(QStringLiteral("b"));
      },
      [&] {
        ASSERT_TRUE(Card());
        EXPECT_EQ(Card()->Owner()->Owner(), ref.Get());
        clickOn({26, 26});  // beside the card: the modal form's back button
        EXPECT_EQ(modalBack, 1);
        EXPECT_FALSE(Card()->Closing());
        clickOn({350, 50});  // on the card: it closes
        EXPECT_TRUE(Card()->Closing());
      },
      [&] {},
      [&] {
        ASSERT_TRUE(Card());
        EXPECT_EQ(Card()->Entry().Text, QStringLiteral("b"));
      },
  };
  size_t next = 0;
  std::function<void()> run;
  run = [&] {
    TForm* m = ref.Get();
    if (!m) return;
    // A failed ASSERT only leaves the step it is in, so the failure is checked here; otherwise the
    // modal loop would go on with the later steps.
    if (next == steps.size() || ::testing::Test::HasFatalFailure()) {
      m->SetModalResult(mrOk);
      return;
    }
    // The 0.3 s after each step outlast a slide or fade of 0.22 s. The empty third step only gives
    // the queue another turn to free the first card and show the second.
    steps[next++]();
    (*clock)->Advance(0.3);
    MainQueue::ForceQueue(run);
  };
  MainQueue::ForceQueue(run);
  EXPECT_EQ(TQvFormServices::ShowScriptFormModal(modal), mrOk);
  // Shows that no step was skipped by an early end of the form.
  EXPECT_EQ(next, steps.size());
  TQvToast::ResetForTesting();
  if (TForm* m = ref.Get()) TObject::Free(m);
}
