// The internal drag: the control under the pointer is asked, takes the drop when it accepted,
// and the source hears the end; Escape, a refusal or a freed source end it without a drop.
// The pointer's moves and release reach the source's peer (which holds the pointer while the
// button is down) from the event queue once the drag runs, one after the other.
#include "platform/ui/dragdrop.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
struct TDropScript {
  bool Accept = true;
  int Overs = 0, Drops = 0, Ends = 0;
  TObject* DroppedSource = nullptr;
  TObject* DroppedOn = nullptr;
  TPointF DropPoint;
  bool SawRunning = false;
  static void Over(void* d, TObject* sender, TObject* source, TPointF, bool& accept) {
    auto* s = static_cast<TDropScript*>(d);
    ++s->Overs;
    s->SawRunning = InternalDrag::Source() == source && InternalDrag::Target() == sender;
    accept = s->Accept;
  }
  static void Drop(void* d, TObject* sender, TObject* source, TPointF p) {
    auto* s = static_cast<TDropScript*>(d);
    ++s->Drops;
    s->DroppedSource = source;
    s->DroppedOn = sender;
    s->DropPoint = p;
  }
  static void End(void* d, TObject*) { ++static_cast<TDropScript*>(d)->Ends; }
  void Attach(TControl* target, TControl* source) {
    static_cast<TMethod&>(target->OnDragOver) = TEventOf<TObject*, TObject*, TPointF, bool&>::Make(this, &Over);
    static_cast<TMethod&>(target->OnDragDrop) = TEventOf<TObject*, TObject*, TPointF>::Make(this, &Drop);
    source->OnDragEnd = TNotifyEvent::Make(this, &End);
  }
};

// Queued, and each event made when it is sent (events made ahead share their pointer state).
void PostMouse(TControl* receiver, QEvent::Type type, TControl* over, QPointF local) {
  const QPointF global = over->LocalToScreen(local);
  QWidget* peer = receiver->Peer();
  QTimer::singleShot(0, peer, [peer, type, global] {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, peer->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  });
}

void PostEscape(TControl* receiver) {
  QWidget* peer = receiver->Peer();
  QTimer::singleShot(0, peer, [peer] {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(peer, &e);
  });
}

struct InternalDragTest : ::testing::Test {
  TForm form;
  TRectangle* source = nullptr;
  TRectangle* target = nullptr;
  TRectangle* other = nullptr;
  TDropScript script;
  void SetUp() override {
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    form.Show();
    source = Make(10, 10);
    target = Make(200, 100);
    other = Make(10, 200);
    script.Attach(target, source);
  }
  TRectangle* Make(float x, float y) {
    auto* r = new TRectangle(&form);
    r->SetParent(&form);
    r->SetBounds(x, y, 80, 60);
    return r;
  }
};
}  // namespace

TEST_F(InternalDragTest, ADropOnAControlThatAcceptsReachesItAtItsOwnPoint) {
  PostMouse(source, QEvent::MouseMove, source, QPointF(50, 30));  // still over the source itself
  PostMouse(source, QEvent::MouseMove, target, QPointF(20, 20));
  PostMouse(source, QEvent::MouseMove, target, QPointF(30, 25));
  PostMouse(source, QEvent::MouseButtonRelease, target, QPointF(30, 25));
  QImage image(20, 10, QImage::Format_ARGB32);
  image.fill(Qt::red);
  EXPECT_TRUE(InternalDrag::Run(source, image));
  EXPECT_GE(script.Overs, 2);
  EXPECT_TRUE(script.SawRunning);
  EXPECT_EQ(script.Drops, 1);
  EXPECT_EQ(script.DroppedSource, source);
  EXPECT_EQ(script.DroppedOn, target);
  EXPECT_NEAR(script.DropPoint.X, 30, 1);
  EXPECT_NEAR(script.DropPoint.Y, 25, 1);
  EXPECT_EQ(script.Ends, 1);
  EXPECT_EQ(InternalDrag::Source(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(InternalDragTest, RefusedElsewhereOrCancelledItEndsWithoutADrop) {
  script.Accept = false;
  PostMouse(source, QEvent::MouseMove, target, QPointF(20, 20));
  PostMouse(source, QEvent::MouseButtonRelease, target, QPointF(20, 20));
  EXPECT_FALSE(InternalDrag::Run(source));
  EXPECT_EQ(script.Drops, 0);
  EXPECT_EQ(script.Ends, 1);

  // Accepted over the target, but let go over a control that does not answer.
  script.Accept = true;
  PostMouse(source, QEvent::MouseMove, target, QPointF(20, 20));
  PostMouse(source, QEvent::MouseButtonRelease, other, QPointF(20, 20));
  EXPECT_FALSE(InternalDrag::Run(source));
  EXPECT_EQ(script.Drops, 0);

  // Escape: the release after it is an ordinary one again.
  PostMouse(source, QEvent::MouseMove, target, QPointF(20, 20));
  PostEscape(source);
  PostMouse(source, QEvent::MouseButtonRelease, target, QPointF(20, 20));
  EXPECT_FALSE(InternalDrag::Run(source));
  EXPECT_EQ(script.Drops, 0);
  EXPECT_EQ(script.Ends, 3);
  QApplication::processEvents();  // the release after Escape: no drag runs, nothing drops
  EXPECT_EQ(script.Drops, 0);
}

TEST_F(InternalDragTest, ASourceFreedMeanwhileOrASecondDragEndsCleanly) {
  EXPECT_THROW(InternalDrag::Run(nullptr), EInvalidOperation);
  struct TFreer {
    TRectangle* Victim;
    static void Over(void* d, TObject*, TObject*, TPointF, bool& accept) {
      auto* f = static_cast<TFreer*>(d);
      EXPECT_THROW(InternalDrag::Run(f->Victim), EInvalidOperation);  // one drag at a time
      delete f->Victim;
      accept = true;
    }
  } freer{source};
  static_cast<TMethod&>(target->OnDragOver) = TEventOf<TObject*, TObject*, TPointF, bool&>::Make(&freer, &TFreer::Over);
  PostMouse(source, QEvent::MouseMove, target, QPointF(20, 20));
  PostMouse(source, QEvent::MouseButtonRelease, target, QPointF(20, 20));
  EXPECT_FALSE(InternalDrag::Run(source));
  EXPECT_EQ(script.Drops, 0);
  EXPECT_EQ(script.Ends, 0);  // the source is gone: nobody to tell
  QApplication::processEvents();
}
