// The tree view: nodes, selection events, columns, and drops by a real mouse drag through
// the control's widget (refused drops change nothing).
#include "kit_test_support.h"
#include "platform/kit/kittreeview.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace {
// Answers the tree's question before a drop and notes who was dragged where. It refuses until a
// test sets `allow`. The node pointers belong to the tree, so they may be read only while those
// nodes exist.
struct DropLog {
  bool allow = false;
  int asked = 0;
  TKitTreeNode *source = nullptr, *dest = nullptr;
  static void Ask(void* d, TObject*, TKitTreeNode* s, TKitTreeNode* t, bool& can) {
    auto* l = static_cast<DropLog*>(d);
    ++l->asked;
    l->source = s;
    l->dest = t;
    can = l->allow;
  }
};
// Keeps nulls as well: losing the selection is reported as an event with no node.
struct SelectLog {
  QList<TKitTreeNode*> nodes;
  static void Hit(void* d, TObject*, TKitTreeNode* n) { static_cast<SelectLog*>(d)->nodes << n; }
};

// Delivers a real Qt event and returns once it has been handled. Moves also name the left button
// as their cause; what tells a drag from a release is `buttons`, the buttons still held.
void Mouse(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButtons buttons) {
  QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Presses on `from`, moves in steps and releases on `to` (own coordinates of the tree).
void Drag(TKitTreeView* tree, QPointF from, QPointF to) {
  QWidget* w = tree->Peer();
  // Callers give the control's coordinates while the widget starts at the corner of ExtentRect, so
  // this origin is taken off each point.
  const QPointF origin = tree->ExtentRect().topLeft();
  Mouse(w, QEvent::MouseButtonPress, from - origin, Qt::LeftButton);
  // Five even steps, the last exactly on `to`: from x 100 to 140 they are 108, 116, 124, 132 and
  // 140.
  for (int i = 1; i <= 5; ++i) Mouse(w, QEvent::MouseMove, from + (to - from) * (i / 5.0) - origin, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, to - origin, Qt::NoButton);
}

// The tree as a list, depth first, with one dash for each level: "A", "-A1", "-A2", "B", "C".
// Collapsed children are listed too, so it compares structure and not what is visible.
QStringList Shape(TKitTreeView* t) {
  QStringList out;
  // A std::function, since the lambda has to call itself by name.
  std::function<void(TKitTreeNode*, int)> walk = [&](TKitTreeNode* n, int depth) {
    out << QString(depth, QLatin1Char('-')) + n->Text();
    for (int i = 0; i < n->Count(); ++i) walk(n->Items(i), depth + 1);
  };
  for (int i = 0; i < t->NodeCount(); ++i) walk(t->Nodes(i), 0);
  return out;
}

// Gives five nodes in five visible rows, as A is expanded: A, A1, A2, B, C. The form is shown
// because Drag works through the control's widget, and moving by drag is switched on for the drop
// tests.
TKitTreeView* MakeTree(TForm& form) {
  form.SetBounds(0, 0, 300, 300);
  form.Show();
  auto* t = new TKitTreeView(&form);
  t->SetParent(&form);
  t->SetBounds(10, 10, 250, 240);
  TKitTreeNode* a = t->AddNode(nullptr, QStringLiteral("A"));
  t->AddNode(a, QStringLiteral("A1"));
  t->AddNode(a, QStringLiteral("A2"));
  t->AddNode(nullptr, QStringLiteral("B"));
  t->AddNode(nullptr, QStringLiteral("C"));
  a->Expand();
  t->SetDragDropMode(TKitDragDropMode::ddmMove);
  return t;
}
}  // namespace

TEST(KitTreeView, NodesExpandAndSelectWithEvents) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  EXPECT_EQ(t->TotalNodeCount(), 5);
  SelectLog log;
  t->OnAfterSelectNode = MakeEvent<TKitTreeNodeEvent>(&log, &SelectLog::Hit);
  TKitTreeNode* a2 = t->Nodes(0)->Items(1);
  // Rows are 24 px high, so y 53 is 5 px into the third row: A, A1, then A2.
  EXPECT_EQ(t->NodeAtPoint(50, 2 * 24 + 5), a2);
  t->MouseDown(mbLeft, {}, 50, 2 * 24 + 5);
  EXPECT_EQ(t->SelectedNode(), a2);
  EXPECT_EQ(t->FocusedNode(), a2);
  t->Nodes(0)->Collapse();
  // With A collapsed its children take no rows, and B moves up to the second.
  EXPECT_EQ(t->NodeAtPoint(50, 1 * 24 + 5)->Text(), QStringLiteral("B"));
  EXPECT_TRUE(t->NodeRect(a2).isEmpty());
  t->DeleteNode(t->Nodes(0));  // the selected node goes with its parent
  EXPECT_EQ(t->SelectedNode(), nullptr);
  // Exactly two events: the click, then the loss of the selection. By now a2 is freed, so the
  // pointer is compared and never followed.
  EXPECT_EQ(log.nodes, (QList<TKitTreeNode*>{a2, nullptr}));
  EXPECT_THROW(t->Nodes(5), EListError);
}

TEST(KitTreeView, ColumnsStretchAndHeaderRowsMoveTheNodes) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  t->AddColumn(QStringLiteral("Name"))->SetWidth(100);
  t->AddColumn(QStringLiteral("Value"))->SetWidth(150);
  EXPECT_FLOAT_EQ(t->ColumnWidthShown(0) + t->ColumnWidthShown(1), 250);
  t->SetWidth(500);
  // Doubling the width from 250 to 500 doubles each column: 150 becomes 300. Had the last column
  // taken all the new room, it would be 400.
  EXPECT_FLOAT_EQ(t->ColumnWidthShown(1), 300);
  t->SetHeaderTopSize(20);
  EXPECT_EQ(t->NodeAtPoint(50, 10), nullptr);
  EXPECT_EQ(t->NodeAtPoint(50, 20 + 5)->Text(), QStringLiteral("A"));
}

// The header row: a click on a caption reports its column (and selects no node); a real
// drag on an edge sizes the column, stretched or not; a node drag still needs the rows.
TEST(KitTreeView, HeaderClickAndColumnSizingByARealDrag) {
  struct Log {
    QList<qint32> Clicked, Resized;
    static void Click(void* d, TObject*, qint32 c) { static_cast<Log*>(d)->Clicked << c; }
    static void Resize(void* d, TObject*, qint32 c) { static_cast<Log*>(d)->Resized << c; }
  } log;
  TForm form;
  TKitTreeView* t = MakeTree(form);
  t->AddColumn(QStringLiteral("Name"))->SetWidth(100);
  t->AddColumn(QStringLiteral("Value"))->SetWidth(150);
  t->SetHeaderTopSize(24);
  static_cast<TMethod&>(t->OnHeaderClick) = TEventOf<TObject*, qint32>::Make(&log, &Log::Click);
  static_cast<TMethod&>(t->OnColumnResized) = TEventOf<TObject*, qint32>::Make(&log, &Log::Resize);
  EXPECT_EQ(t->HeaderColumnAt(50, 12), 0);
  EXPECT_EQ(t->HeaderColumnAt(200, 12), 1);
  EXPECT_EQ(t->HeaderColumnAt(50, 30), -1);  // a row, not the header
  EXPECT_EQ(t->SizingColumnAt(100, 12), 0);
  EXPECT_EQ(t->SizingColumnAt(249, 12), -1);  // stretched: the last edge is the control's
  // Start and end are the same point, so the moves cover no distance and the whole counts as a
  // click.
  Drag(t, QPointF(200, 12), QPointF(200, 12));
  EXPECT_EQ(log.Clicked, QList<qint32>{1});
  EXPECT_EQ(t->SelectedNode(), nullptr);
  // Stretched: the edge moves 40 px, the pair keeps 250 together.
  Drag(t, QPointF(100, 12), QPointF(140, 12));
  EXPECT_NEAR(t->ColumnWidthShown(0), 140, 0.5);
  EXPECT_NEAR(t->ColumnWidthShown(1), 110, 0.5);
  EXPECT_EQ(log.Resized, QList<qint32>{0});
  EXPECT_EQ(log.Clicked, QList<qint32>{1});  // sizing is no click
  // Never below the least width, whichever way it is dragged.
  Drag(t, QPointF(140, 12), QPointF(245, 12));
  // Following the mouse to 245 would leave the second column only 5 of the 250 px.
  EXPECT_NEAR(t->ColumnWidthShown(1), TKitTreeView::kMinColumnWidth, 0.5);
  // Fixed columns: only the dragged column changes.
  t->SetStretchColumns(false);
  t->Columns(0)->SetWidth(100);
  t->Columns(1)->SetWidth(100);
  // Unstretched, the last column's own edge at 100 + 100 = 200 can be dragged. Pulling it 30 px to
  // the left leaves 70.
  Drag(t, QPointF(200, 12), QPointF(170, 12));
  EXPECT_NEAR(t->Columns(1)->Width(), 70, 0.5);
  EXPECT_NEAR(t->Columns(0)->Width(), 100, 0.5);
  t->SetColumnSizing(false);
  EXPECT_EQ(t->SizingColumnAt(100, 12), -1);
}

// A node put under its own child would be cut off from the roots, so MoveNode returns false. An
// allowed move appends: C comes after A2.
TEST(KitTreeView, MoveRefusesTheNodesOwnSubtree) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  TKitTreeNode* a = t->Nodes(0);
  EXPECT_FALSE(t->MoveNode(a, a->Items(0)));
  EXPECT_TRUE(t->MoveNode(t->Nodes(2), a));
  EXPECT_EQ(Shape(t), (QStringList{"A", "-A1", "-A2", "-C", "B"}));
}

TEST(KitTreeView, RefusedDropByARealDragLeavesTheTreeUnchanged) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  DropLog log;
  t->OnBeforeDropNode = MakeEvent<TKitTreeDropNodeEvent>(&log, &DropLog::Ask);
  const QStringList before = Shape(t);
  const QPointF c = t->NodeRect(t->Nodes(2)).center(), b = t->NodeRect(t->Nodes(1)).center();
  Drag(t, QPointF(60, c.y()), QPointF(60, b.y()));
  // Asked once for the whole drag, not for each of the five moves.
  EXPECT_EQ(log.asked, 1);
  EXPECT_EQ(log.source->Text(), QStringLiteral("C"));
  EXPECT_EQ(log.dest->Text(), QStringLiteral("B"));
  EXPECT_EQ(Shape(t), before);
  log.allow = true;
  // The old points still hold, because the refused drop moved no row.
  Drag(t, QPointF(60, c.y()), QPointF(60, b.y()));
  EXPECT_EQ(log.asked, 2);
  EXPECT_EQ(Shape(t), (QStringList{"A", "-A1", "-A2", "B", "-C"}));
}

TEST(KitTreeView, NoDragModeNoDrop) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  t->SetDragDropMode(TKitDragDropMode::ddmNone);
  DropLog log;
  // The handler would allow the drop, so only the drag mode can be what stops it.
  log.allow = true;
  t->OnBeforeDropNode = MakeEvent<TKitTreeDropNodeEvent>(&log, &DropLog::Ask);
  const QStringList before = Shape(t);
  Drag(t, t->NodeRect(t->Nodes(2)).center(), t->NodeRect(t->Nodes(1)).center());
  EXPECT_EQ(log.asked, 0);
  EXPECT_EQ(Shape(t), before);
}

TEST(KitTreeView, SelectedNodePaintsTheAccent) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  t->SetSelectedNode(t->Nodes(1));
  const QImage img = t->MakeScreenshot();
  const QRectF r = t->NodeRect(t->Nodes(1));
  // x 240 is near the right edge of the 250 px control, well past the one-letter caption, so the
  // pixel shows the row's fill.
  EXPECT_TRUE(NearColor(PixelAt(img, 240, int(r.center().y())), 0xFF1F61B0));
  EXPECT_FALSE(NearColor(PixelAt(img, 240, int(t->NodeRect(t->Nodes(2)).center().y())), 0xFF1F61B0));
}

TEST(KitTreeView, ScrollBarShowsForManyNodesAndPages) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  t->BeginUpdate();
  // With the five nodes of MakeTree that makes 45 rows of 24 px, 1080 px in a control 240 high.
  for (int i = 0; i < 40; ++i) t->AddNode(nullptr, QStringLiteral("N%1").arg(i));
  t->EndUpdate();
  ASSERT_TRUE(t->ScrollBar().Shown());
  const QRectF thumb = t->ScrollBar().Thumb();
  // Pressed in the bar 2 px above the control's bottom, below the thumb, which still stands at the
  // top. That scrolls by one page, the control's height, and must not select the row beside it.
  t->MouseDown(mbLeft, {}, float(thumb.center().x()), float(t->Height()) - 2);
  t->MouseUp(mbLeft, {}, float(thumb.center().x()), float(t->Height()) - 2);
  EXPECT_FLOAT_EQ(t->ScrollOffset(), t->Height());
  EXPECT_EQ(t->SelectedNode(), nullptr);
}

// The node is freed while MouseDown is still running. A tree that kept it as the start of a drag
// would use a dead pointer in the move that follows.
TEST(KitTreeView, AHandlerFreeingThePressedNodeStartsNoDrag) {
  TForm form;
  TKitTreeView* t = MakeTree(form);
  struct Deleter {
    TKitTreeView* tree;
    static void Hit(void* d, TObject*, TKitTreeNode* n) {
      // Deleting the selected node raises the event again with no node; the check ends that second
      // round.
      if (n) static_cast<Deleter*>(d)->tree->DeleteNode(n);
    }
  } deleter{t};
  t->OnAfterSelectNode = MakeEvent<TKitTreeNodeEvent>(&deleter, &Deleter::Hit);
  const QRectF c = t->NodeRect(t->Nodes(2));
  t->MouseDown(mbLeft, {}, 60, float(c.center().y()));
  t->MouseMove(TShiftState{ssLeft}, 60, float(c.center().y()) - 30);
  t->MouseUp(mbLeft, {}, 60, float(c.center().y()) - 30);
  EXPECT_EQ(Shape(t), (QStringList{"A", "-A1", "-A2", "B"}));
}
