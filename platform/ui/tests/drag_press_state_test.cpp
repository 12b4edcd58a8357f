// Controls that keep their own press state (a button's down look, a thumb or splitter being
// dragged, a grid's pressed cell, a list's pull) end it when their press becomes an automatic
// drag: after the drop they are neither drawn pressed nor following the pointer.
#include "platform/ui/containers.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/lists.h"
#include "platform/ui/scrollbox.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/testing/ui_test_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct TDownButton : TButton {
  using TButton::TButton;
  bool Down() const { return FDown; }
};

// One control kind: how it is made on the form, where it is pressed and hovered afterwards
// (own coordinates), and its press state as text.
struct PressCase {
  const char* Name;
  std::function<TControl*(TForm&)> Make;
  QPointF Press, Hover;
  std::function<QString(TControl*)> State;
  const char* AfterDrag;  // the state expected after the drop; null: only unchanged by the hover
};

QString Num(double v) { return QString::number(v); }

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.Name; }

// A grid's pressed cell shows in the click a release over it would make.
int gCellClicks = 0;

const PressCase kCases[] = {
    {"Button",
     [](TForm& f) -> TControl* {
       auto* b = new TDownButton(&f);
       b->SetParent(&f);
       b->SetBounds(10, 10, 200, 60);
       return b;
     },
     {20, 20}, {120, 30}, [](TControl* c) { return QString(static_cast<TDownButton*>(c)->Down() ? "down" : "up"); },
     "up"},
    {"Splitter",
     [](TForm& f) -> TControl* {
       auto* left = new TRectangle(&f);
       left->SetName(QStringLiteral("Left"));
       left->SetParent(&f);
       left->SetWidth(100);
       left->SetAlign(TAlignLayout::Left);
       auto* s = new TSplitter(&f);
       s->SetParent(&f);
       s->SetWidth(40);
       return s;
     },
     {5, 30}, {35, 30},
     [](TControl* c) { return Num(static_cast<TSplitter*>(c)->Target()->Width()); }, "100"},
    {"TrackBar",
     [](TForm& f) -> TControl* {
       auto* t = new TTrackBar(&f);
       t->SetParent(&f);
       t->SetBounds(10, 10, 200, 40);
       t->SetMax(100);
       return t;
     },
     {20, 8}, {180, 8}, [](TControl* c) { return Num(static_cast<TTrackBar*>(c)->Value()); }, nullptr},
    {"ScrollBar",
     [](TForm& f) -> TControl* {
       auto* s = new TScrollBar(&f);
       s->SetParent(&f);
       s->SetBounds(10, 10, 200, 40);
       s->SetMax(100);
       s->SetViewportSize(20);
       return s;
     },
     {5, 6}, {150, 6}, [](TControl* c) { return Num(static_cast<TScrollBar*>(c)->Value()); }, "0"},
    {"Grid",
     [](TForm& f) -> TControl* {
       auto* g = new TStringGrid(&f);
       g->SetParent(&f);
       g->SetBounds(10, 10, 200, 120);
       g->AddColumn(QStringLiteral("A"));
       g->SetRowCount(4);
       gCellClicks = 0;
       static_cast<TMethod&>(g->OnCellClick) = TCellClick::Make(&gCellClicks, [](void* d, TObject*, TObject*, qint32) { ++*static_cast<int*>(d); });
       return g;
     },
     {20, TGrid::kHeaderHeight + 5}, {30, TGrid::kHeaderHeight + 30},
     [](TControl* c) -> QString {
       // A release over the pressed cell (as from a press the control never saw) clicks only a
       // press that is still held.
       c->MouseUp(mbLeft, TShiftState(), 20, TGrid::kHeaderHeight + 5);
       return QStringLiteral("clicks ") + Num(gCellClicks);
     },
     "clicks 0"},
    {"ListView",
     [](TForm& f) -> TControl* {
       auto* l = new TListView(&f);
       l->SetParent(&f);
       l->SetBounds(10, 10, 200, 200);
       l->SetPullToRefresh(true);
       for (int i = 0; i < 3; ++i) l->AddItem();
       return l;
     },
     {20, 20}, {20, 90}, [](TControl* c) -> QString { return QStringLiteral("pull ") + Num(static_cast<TListView*>(c)->PullDistance()); },
     "pull 0"},
};

struct DragPressState : ::testing::TestWithParam<PressCase> {
  TForm form;
  TRectangle* target = nullptr;
  int drops = 0;

  void SetUp() override {
    form.SetClientWidth(500);
    form.SetClientHeight(400);
    form.Show();
    target = new TRectangle(&form);
    target->SetParent(&form);
    target->SetBounds(300, 250, 80, 60);
    static_cast<TMethod&>(target->OnDragOver) = TEventOf<TObject*, TObject*, TPointF, bool&>::Make(
        this, [](void*, TObject*, TObject*, TPointF, bool& accept) { accept = true; });
    static_cast<TMethod&>(target->OnDragDrop) = TEventOf<TObject*, TObject*, TPointF>::Make(
        this, [](void* d, TObject*, TObject*, TPointF) { ++static_cast<DragPressState*>(d)->drops; });
  }
  // A mouse event at a point of `over`, sent to the window when its turn comes (a drag started
  // by one runs inside it, taking the ones queued after it).
  void Post(QEvent::Type type, TControl* over, QPointF local, bool held) {
    ASSERT_NE(form.Peer()->windowHandle(), nullptr);
    uitest::PostMouse(form, type, over, local, held);
  }
  void Play() {
    ASSERT_TRUE(uitest::PlayPosted(form));
    EXPECT_EQ(InternalDrag::Source(), nullptr);
  }
};

}  // namespace

TEST_P(DragPressState, APressThatBecameADragLeavesNoPressBehind) {
  const PressCase& c = GetParam();
  TControl* control = c.Make(form);
  control->SetDragMode(dmAutomatic);
  const QPointF near = c.Press + QPointF(0, 7);  // within the drag distance: still a press
  Post(QEvent::MouseButtonPress, control, c.Press, true);
  Post(QEvent::MouseMove, control, near, true);
  Post(QEvent::MouseMove, control, near + QPointF(25, 20), true);  // starts the drag
  Post(QEvent::MouseMove, target, QPointF(20, 20), true);
  Post(QEvent::MouseButtonRelease, target, QPointF(20, 20), false);
  Play();
  EXPECT_EQ(drops, 1);
  const QString after = c.State(control);
  if (c.AfterDrag) {
    EXPECT_EQ(after.toStdString(), c.AfterDrag);
  }

  // The pointer comes back over the control with no button held: nothing follows it.
  Post(QEvent::MouseMove, control, c.Hover, false);
  Post(QEvent::MouseMove, control, c.Hover + QPointF(5, 5), false);
  Play();
  EXPECT_EQ(c.State(control).toStdString(), after.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Controls, DragPressState, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.Name); });
