// Automatic drag and the drag's enter and leave: mouse events go to the form's window (which
// finds the widget under the pointer and lets the pressed one hold it, as for real input),
// queued ahead, since the move that starts a drag returns only once the drag has ended.
#include "platform/typeinfo/rtti.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"
#include "platform/ui/shapes.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// What the controls heard, in order ("enter target", "over target", ...).
struct TDragLog {
  QStringList Events;
  bool Accept = true;
  bool OverSawDragOver = false;
  TControl* FreeOnEnter = nullptr;

  static QString Name(TObject* o) { return static_cast<TComponent*>(o)->Name(); }
  static void Enter(void* d, TObject* sender, TObject* source, TPointF) {
    auto* log = static_cast<TDragLog*>(d);
    log->Events << QStringLiteral("enter ") + Name(sender);
    EXPECT_EQ(InternalDrag::Source(), source);
    if (log->FreeOnEnter && sender != log->FreeOnEnter) {
      TControl* victim = log->FreeOnEnter;
      log->FreeOnEnter = nullptr;
      delete victim;
    }
  }
  static void Over(void* d, TObject* sender, TObject*, TPointF, bool& accept) {
    auto* log = static_cast<TDragLog*>(d);
    log->Events << QStringLiteral("over ") + Name(sender);
    log->OverSawDragOver = static_cast<TControl*>(sender)->IsDragOver();
    accept = log->Accept;
  }
  static void Drop(void* d, TObject* sender, TObject* source, TPointF) {
    static_cast<TDragLog*>(d)->Events << QStringLiteral("drop ") + Name(source) + QStringLiteral(" on ") + Name(sender);
  }
  static void Leave(void* d, TObject* sender) { static_cast<TDragLog*>(d)->Events << QStringLiteral("leave ") + Name(sender); }
  static void End(void* d, TObject* sender) { static_cast<TDragLog*>(d)->Events << QStringLiteral("end ") + Name(sender); }
  static void Click(void* d, TObject* sender) { static_cast<TDragLog*>(d)->Events << QStringLiteral("click ") + Name(sender); }

  void Watch(TControl* c) {
    static_cast<TMethod&>(c->OnDragEnter) = TEventOf<TObject*, TObject*, TPointF>::Make(this, &Enter);
    static_cast<TMethod&>(c->OnDragOver) = TEventOf<TObject*, TObject*, TPointF, bool&>::Make(this, &Over);
    static_cast<TMethod&>(c->OnDragDrop) = TEventOf<TObject*, TObject*, TPointF>::Make(this, &Drop);
    c->OnDragLeave = TNotifyEvent::Make(this, &Leave);
    c->OnDragEnd = TNotifyEvent::Make(this, &End);
    c->OnClick = TNotifyEvent::Make(this, &Click);
  }
  // The log without the repeated "over" lines of one stay.
  QStringList Steps() const {
    QStringList out;
    for (const QString& e : Events)
      if (out.isEmpty() || out.last() != e) out << e;
    return out;
  }
};

// A source that keeps its own press state, as buttons and thumbs do.
struct TPressRect : TRectangle {
  using TRectangle::TRectangle;
  int Ups = 0, Taken = 0;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override {
    ++Ups;
    TRectangle::MouseUp(b, s, x, y);
  }
  void PressTakenByDrag() override {
    ++Taken;
    TRectangle::PressTakenByDrag();
  }
};

struct AutoDragTest : ::testing::Test {
  TForm form;
  TPressRect* source = nullptr;
  TRectangle* target = nullptr;
  TRectangle* other = nullptr;
  TDragLog log;

  void SetUp() override {
    form.SetName(QStringLiteral("Form1"));
    form.SetClientWidth(400);
    form.SetClientHeight(300);
    form.Show();
    source = new TPressRect(&form);
    Place(source, QStringLiteral("Source"), 10, 10);
    target = Make(QStringLiteral("Target"), 200, 100);
    other = Make(QStringLiteral("Other"), 10, 200);
    source->SetDragMode(dmAutomatic);
    for (TControl* c : {static_cast<TControl*>(&form), static_cast<TControl*>(source), static_cast<TControl*>(target),
                        static_cast<TControl*>(other)})
      log.Watch(c);
  }
  TRectangle* Make(const QString& name, float x, float y) { return Place(new TRectangle(&form), name, x, y); }
  TRectangle* Place(TRectangle* r, const QString& name, float x, float y) {
    r->SetName(name);
    r->SetParent(&form);
    r->SetBounds(x, y, 80, 60);
    return r;
  }
  // A mouse event at a point of `over` (the left button held until the release).
  void Post(QEvent::Type type, TControl* over, QPointF local) {
    ASSERT_NE(form.Peer()->windowHandle(), nullptr);
    uitest::PostMouse(form, type, over, local, type != QEvent::MouseButtonRelease);
  }
  // A move without a button held (after the release).
  void PostHover(TControl* over, QPointF local) { uitest::PostMouse(form, QEvent::MouseMove, over, local, false); }
  void PostEscape() {
    QWidget* peer = form.Peer();
    QTimer::singleShot(0, peer, [peer] {
      QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(peer, &e);
    });
  }
  // Runs everything posted so far (a drag started by it runs to its end inside).
  void Play() {
    ASSERT_TRUE(uitest::PlayPosted(form));
    EXPECT_EQ(InternalDrag::Source(), nullptr);
  }
  // Press on the source and move far enough to start its drag.
  void StartDrag() {
    Post(QEvent::MouseButtonPress, source, QPointF(20, 20));
    Post(QEvent::MouseMove, source, QPointF(22, 21));  // within the drag distance: nothing yet
    Post(QEvent::MouseMove, source, QPointF(45, 40));
  }
};

}  // namespace

TEST_F(AutoDragTest, APressMovedAwayDragsTheControlOntoATargetThatAccepts) {
  StartDrag();
  Post(QEvent::MouseMove, target, QPointF(20, 20));
  Post(QEvent::MouseMove, target, QPointF(30, 25));
  Post(QEvent::MouseButtonRelease, target, QPointF(30, 25));
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"enter Target", "over Target", "drop Source on Target", "leave Target", "end Source"}));
  EXPECT_TRUE(log.OverSawDragOver);
  EXPECT_FALSE(target->IsDragOver());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(source->Taken, 1);  // the press ended with the drag, without a MouseUp
  EXPECT_EQ(source->Ups, 0);

  // The press is over: a plain click afterwards clicks once, and nothing drags.
  log.Events.clear();
  Post(QEvent::MouseButtonPress, source, QPointF(20, 20));
  Post(QEvent::MouseButtonRelease, source, QPointF(21, 20));
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"click Source"}));
}

TEST_F(AutoDragTest, APressWithoutAMoveClicksAndManualControlsNeverDrag) {
  Post(QEvent::MouseButtonPress, source, QPointF(20, 20));
  Post(QEvent::MouseMove, source, QPointF(23, 22));
  Post(QEvent::MouseButtonRelease, source, QPointF(23, 22));
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"click Source"}));

  // Neither a control being designed (the designer drags its own way) nor a manual one drags.
  for (int round = 0; round < 2; ++round) {
    log.Events.clear();
    if (round == 0) source->SetDesigning(true, false);
    else source->SetDesigning(false, false), source->SetDragMode(dmManual);
    Post(QEvent::MouseButtonPress, source, QPointF(20, 20));
    Post(QEvent::MouseMove, source, QPointF(60, 50));
    Post(QEvent::MouseButtonRelease, source, QPointF(60, 50));
    Play();
    EXPECT_EQ(log.Steps(), QStringList({"click Source"})) << round;
  }
}

TEST_F(AutoDragTest, LeavingOneControlComesBeforeEnteringTheNextAndEscapeLeavesTheLast) {
  log.Accept = false;
  StartDrag();
  Post(QEvent::MouseMove, target, QPointF(20, 20));
  Post(QEvent::MouseMove, other, QPointF(20, 20));
  Post(QEvent::MouseMove, other, QPointF(30, 20));
  Post(QEvent::MouseMove, &form, QPointF(300, 20));  // the form's own free area
  PostEscape();
  Post(QEvent::MouseButtonRelease, &form, QPointF(300, 20));
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"enter Target", "over Target", "leave Target", "enter Other", "over Other",
                                      "leave Other", "enter Form1", "over Form1", "leave Form1", "end Source"}));
  for (TControl* c : {static_cast<TControl*>(&form), static_cast<TControl*>(target), static_cast<TControl*>(other)})
    EXPECT_FALSE(c->IsDragOver());

  // Refused: let go over a control that said no ends it there without a drop.
  log.Events.clear();
  StartDrag();
  Post(QEvent::MouseMove, target, QPointF(20, 20));
  Post(QEvent::MouseButtonRelease, target, QPointF(20, 20));
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"enter Target", "over Target", "leave Target", "end Source"}));
}

TEST_F(AutoDragTest, CodeStartsTheDragFromAPressAndAFreedSourceEndsItCleanly) {
  // BeginAutoDrag from the press handler: no move needed, and no click after.
  source->SetDragMode(dmManual);
  struct TStarter {
    static void Down(void*, TObject* sender, TMouseButton, TShiftState, float, float) {
      static_cast<TControl*>(sender)->BeginAutoDrag();
    }
  };
  static_cast<TMethod&>(source->OnMouseDown) =
      TEventOf<TObject*, TMouseButton, TShiftState, float, float>::Make(this, &TStarter::Down);
  Post(QEvent::MouseButtonPress, source, QPointF(20, 20));
  Post(QEvent::MouseMove, target, QPointF(10, 10));
  Post(QEvent::MouseButtonRelease, target, QPointF(10, 10));
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"enter Target", "over Target", "drop Source on Target", "leave Target", "end Source"}));

  // The target frees the source as the pointer comes over it: the drag ends without a drop,
  // the target hears the drag leave, and the pointer's later events go nowhere freed.
  log.Events.clear();
  source->OnMouseDown = TMouseEvent();
  source->SetDragMode(dmAutomatic);
  log.FreeOnEnter = source;
  StartDrag();
  Post(QEvent::MouseMove, target, QPointF(20, 20));
  Post(QEvent::MouseMove, target, QPointF(25, 20));
  Post(QEvent::MouseButtonRelease, target, QPointF(25, 20));
  PostHover(&form, QPointF(30, 30));  // where the source was
  Play();
  EXPECT_EQ(log.Steps(), QStringList({"enter Target", "leave Target"}));
  EXPECT_FALSE(target->IsDragOver());
}

TEST(AutoDragFormText, DragModeAndTheDragEventsAreStoredAndRegistered) {
  const QString text = QStringLiteral(
      "object Form1: TForm\r\n"
      "  object Rect1: TRectangle\r\n"
      "    DragMode = dmAutomatic\r\n"
      "  end\r\n"
      "end\r\n");
  TForm form;
  TFormText ft;
  ft.Read(text, &form);
  EXPECT_TRUE(ft.Errors.isEmpty()) << ft.Errors.join(u'\n').toStdString();
  auto* rect = dynamic_cast<TRectangle*>(form.FindComponent(QStringLiteral("Rect1")));
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->DragMode(), dmAutomatic);
  EXPECT_TRUE(ft.Write(&form).contains(QStringLiteral("    DragMode = dmAutomatic\r\n")));
  rect->SetDragMode(dmManual);
  EXPECT_FALSE(ft.Write(&form).contains(QStringLiteral("DragMode")));  // the default is left out

  const struct {
    const char* Name;
    const char* Type;
  } events[] = {{"OnDragEnter", "TDragEnterEvent"}, {"OnDragOver", "TDragOverEvent"}, {"OnDragDrop", "TDragDropEvent"},
                {"OnDragLeave", "TNotifyEvent"},    {"OnDragEnd", "TNotifyEvent"}};
  for (const auto& e : events) {
    const TPropertyInfo* info = GetPropInfo(rect, QLatin1String(e.Name));
    ASSERT_NE(info, nullptr) << e.Name;
    EXPECT_EQ(info->Type->Name(), QLatin1String(e.Type)) << e.Name;
    EXPECT_EQ(info->Visibility, TMemberVisibility::mvPublished) << e.Name;
  }
  EXPECT_EQ(GetPropInfo(rect, QStringLiteral("DragMode"))->Visibility, TMemberVisibility::mvPublished);
}
