// The loading overlay itself: nesting, the scrim swallowing clicks, the language of its text, and
// following the active form.
#include "ide/cloud/busyservice.h"
#include "ide/model/appcontext.h"
#include "platform/ui/animation.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/uiclock.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends the click to whichever child widget lies at the point, or to the form's own widget if none
// does, without first asking what covers the point. That lets a test click where the overlay is.
void ClickAt(TForm& form, QPoint pt)
{
  QWidget* w = form.Peer()->childAt(pt);
  if (!w)
    w = form.Peer();
  const QPointF local = w->mapFrom(form.Peer(), QPointF(pt));
  const QPointF global = form.Peer()->mapToGlobal(QPointF(pt));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Gives each test a 600 x 400 form with one button that counts its clicks. The busy service is
// shared by the whole program, so each test must leave it detached.
class BusyOverlayTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FData.isValid());
    qputenv("QUORVEL_DATA_DIR", FData.path().toUtf8());
    AppContext().SetLanguage(QStringLiteral("en"));
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetClientWidth(600);
    FForm->SetClientHeight(400);
    // The form owns the button; the fixture keeps a plain pointer that is valid only while the
    // form lives.
    FButton = new TButton(FForm.get());
    FButton->SetParent(FForm.get());
    FButton->SetBounds(20, 20, 120, 40);
    FButton->OnClick = TNotifyEvent::Make(this, [](void* d, TObject*) { ++static_cast<BusyOverlayTest*>(d)->FClicks; });
    FForm->Show();
  }
  void TearDown() override
  {
    // Runs before the fixture's members are destroyed, so the service lets go of the form while it
    // still exists, and the count returns to 0.
    AppBusyService().Detach();
    AppContext().SetLanguage(QStringLiteral("en"));
    qunsetenv("QUORVEL_DATA_DIR");
  }

  QTemporaryDir FData;
  // Declared before the form, so it is destroyed after it and the form's animations keep their
  // clock to the end.
  TUIClockScope FClock;
  std::unique_ptr<TForm> FForm;
  TButton* FButton = nullptr;
  int FClicks = 0;
};

TEST_F(BusyOverlayTest, WaitsNestAndTheScrimSwallowsClicks)
{
  TAppBusyService& busy = AppBusyService();
  busy.Attach(FForm.get());
  ASSERT_NE(busy.Host(), nullptr);
  EXPECT_EQ(busy.Host()->Parent(), FForm.get());
  EXPECT_FALSE(busy.Showing());

  busy.BeginWait();
  busy.BeginWait();
  // Two begins and one end leave a count of 1, so the overlay must still be up.
  busy.EndWait();
  EXPECT_TRUE(busy.Showing());
  EXPECT_EQ(busy.WaitCount(), 1);
  EXPECT_TRUE(busy.SpinAnimation()->Running());
  EXPECT_EQ(busy.Label()->Text(), QStringLiteral("Loading…"));
  // The card is centred: (600 - 168) / 2 = 216 and (400 - 124) / 2 = 138. The spinner is centred
  // across it, 216 + (168 - 36) / 2 = 282, and starts 26 below its top.
  EXPECT_EQ(busy.Card()->AbsoluteRect(), QRectF(216, 138, 168, 124));
  EXPECT_EQ(busy.Spinner()->AbsoluteRect(), QRectF(282, 164, 36, 36));
  // The point lies inside the button, which spans 20 to 140 across and 20 to 60 down, so only the
  // overlay can keep the click from it.
  ClickAt(*FForm, QPoint(60, 40));
  EXPECT_EQ(FClicks, 0);

  busy.EndWait();
  EXPECT_FALSE(busy.Showing());
  EXPECT_FALSE(busy.SpinAnimation()->Enabled());
  busy.EndWait();  // unmatched: the count stays at 0
  EXPECT_EQ(busy.WaitCount(), 0);
  ClickAt(*FForm, QPoint(60, 40));
  EXPECT_EQ(FClicks, 1);
}

TEST_F(BusyOverlayTest, TheSpinnerTurnsAndTheTextFollowsTheLanguage)
{
  TAppBusyService& busy = AppBusyService();
  busy.Attach(FForm.get());
  busy.BeginWait();
  const float before = busy.Spinner()->RotationAngle();
  // Moves the test's clock by hand, so the angle changes without real waiting.
  FClock.Clock().Advance(0.2);
  EXPECT_GT(busy.Spinner()->RotationAngle(), before);
  busy.EndWait();

  // Changed while the overlay is hidden; the next wait must show the new text.
  AppContext().SetLanguage(QStringLiteral("tr"));
  busy.BeginWait();
  EXPECT_EQ(busy.Label()->Text(), QStringLiteral("Yükleniyor…"));
  EXPECT_EQ(busy.Spinner()->RotationAngle(), 0);  // restarted from 0
  busy.EndWait();
}

TEST_F(BusyOverlayTest, FollowsTheActiveFormAndReattachKeepsTheControls)
{
  TAppBusyService& busy = AppBusyService();
  busy.Attach(FForm.get());
  TLayout* first = busy.Host();
  busy.Attach(FForm.get());
  EXPECT_EQ(busy.Host(), first);  // same form: the same controls

  busy.BeginWait();
  TForm other(nullptr);
  other.SetClientWidth(300);
  other.SetClientHeight(200);
  other.Show();  // now the active form
  // The second wait is what moves the overlay to the form that is active now.
  busy.BeginWait();
  ASSERT_NE(busy.Host(), nullptr);
  EXPECT_EQ(busy.Host()->Parent(), &other);
  EXPECT_EQ(busy.WaitCount(), 2);  // the count moved with it
  EXPECT_TRUE(busy.Showing());
  for (int i = 0; i < FForm->ChildrenCount(); ++i)
    EXPECT_NE(FForm->Children(i)->ClassName(), QStringLiteral("TLayout"));  // the shell shows none
  // Both waits are ended while the second form still exists, since it is destroyed when the test
  // returns.
  busy.EndWait();
  busy.EndWait();
}

TEST_F(BusyOverlayTest, AFreedFormTakesTheOverlayWithItAndDetachIsSafe)
{
  TAppBusyService& busy = AppBusyService();
  busy.Attach(FForm.get());
  busy.BeginWait();
  FForm.reset();
  // The controls went with their form, but the count belongs to the service and stays until Detach
  // clears it.
  EXPECT_EQ(busy.Host(), nullptr);
  EXPECT_EQ(busy.WaitCount(), 1);
  busy.Detach();
  EXPECT_EQ(busy.WaitCount(), 0);
}

}  // namespace
