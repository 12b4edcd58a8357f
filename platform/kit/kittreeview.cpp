/*
 * Implements a tree view whose nodes are owned through unique_ptr lists, FRoots at the top and
 * FChildren below, with plain pointers for selection, focus and drag. Changes to the structure or
 * to expansion go through NodesChanged, which marks the flat row list stale and re-clamps the
 * scroll; Shown rebuilds that list on demand, and painting, hit tests, scrolling and keys work
 * from it. A dying node reports to NodeGone so the plain pointers never outlive it. Mouse handling
 * is a small state machine: MouseDown picks one of scroll bar, column sizing, header click,
 * expander or node, and MouseMove and MouseUp continue it. The last part writes columns and nodes
 * to form text and reads them back.
 */
#include "platform/kit/kittreeview.h"

#include "platform/kit/kitformtext.h"
#include "platform/objtext/objidents.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/graphics/font.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace {
// Distance in pixels, on either axis, that the mouse must exceed before a press on a node becomes
// a drag; a move of exactly 4 is still a click.
constexpr float kDragThreshold = 4;
// Side of the square expander box; both the painting and the hit test take it through
// ExpanderRect.
constexpr float kExpanderSize = 9;
// Gap kept at the sides of cell and header texts. The first column's cells start at the node's
// indent instead of this on their left.
constexpr float kTextPadding = 4;
}  // namespace

// ---- TKitTreeNode ----

TKitTreeNode::~TKitTreeNode() {
  // Children go first, so the tree never holds a pointer into a freed subtree.
  FChildren.clear();
  // Runs for each node of a freed subtree, deepest first. Nodes built without a tree have nobody
  // to tell.
  if (FTree) FTree->NodeGone(this);
}

// A node stores only as many texts as were set, so a column beyond them reads as empty instead of
// failing.
QString TKitTreeNode::Texts(qint32 column) const { return column >= 0 && column < FTexts.size() ? FTexts[column] : QString(); }

void TKitTreeNode::SetTexts(qint32 column, const QString& v) {
  // Columns outside 0 to 255 are ignored silently; the upper limit matters because the loop below
  // pads the list up to the column asked for. Setting column 3 on a node with one text stores
  // four, two of them empty.
  if (column < 0 || column > 255) return;
  while (FTexts.size() <= column) FTexts << QString();
  FTexts[column] = v;
  if (FTree) FTree->Repaint();
}

// The flag is kept for leaves too, so children added later to an expanded leaf show at once. An
// unchanged value returns early and saves rebuilding the row list.
void TKitTreeNode::SetExpanded(bool v) {
  if (v == FExpanded) return;
  FExpanded = v;
  if (FTree) FTree->NodesChanged();
}

TKitTreeNode* TKitTreeNode::Items(qint32 index) const {
  if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FChildren[size_t(index)].get();
}

TKitTreeNode* TKitTreeNode::AddChild(const QString& text) {
  // In a tree the node must be made by AddNode, which gives it its FTree and refreshes the rows.
  // Without a tree the child is only linked to its parent and has no FTree either.
  if (FTree) return FTree->AddNode(this, text);
  auto n = std::make_unique<TKitTreeNode>(nullptr);
  n->FParent = this;
  n->SetText(text);
  FChildren.push_back(std::move(n));
  return FChildren.back().get();
}

qint32 TKitTreeNode::Index() const {
  // Siblings live in the parent's list, or in the tree's roots when there is no parent. A node
  // with neither searches its own children, where it can't be found, and so gets -1.
  const auto& list = FParent ? FParent->FChildren : FTree ? FTree->FRoots : FChildren;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return qint32(i);
  return -1;
}

// Counted by walking up the parents, 0 for a root. Nothing is cached, so MoveNode needs no update
// of levels in the moved subtree.
qint32 TKitTreeNode::Level() const {
  qint32 l = 0;
  for (const TKitTreeNode* p = FParent; p; p = p->FParent) ++l;
  return l;
}

// The walk starts at the node itself, so a node counts as part of its own subtree. MoveNode relies
// on this to refuse a move onto itself as well as into a descendant.
bool TKitTreeNode::IsInSubtreeOf(const TKitTreeNode* node) const {
  for (const TKitTreeNode* p = this; p; p = p->FParent)
    if (p == node) return true;
  return false;
}

// ParentNode, Count, Items, Index and Level are registered with getters only; scripts change the
// structure through AddChild here or through the tree's methods.
QV_CLASS(TKitTreeNode, TPersistent)
  .Property("Text", &TKitTreeNode::Text, &TKitTreeNode::SetText)
  .IndexedProperty("Texts", &TKitTreeNode::Texts, &TKitTreeNode::SetTexts).Params({"AColumn"})
  .Property("Data", &TKitTreeNode::Data, &TKitTreeNode::SetData)
  .Property("Expanded", &TKitTreeNode::Expanded, &TKitTreeNode::SetExpanded)
  .Property("ParentNode", &TKitTreeNode::ParentNode)
  .Property("Count", &TKitTreeNode::Count)
  .IndexedProperty("Items", &TKitTreeNode::Items).Params({"Index"})
  .Property("Index", &TKitTreeNode::Index)
  .Property("Level", &TKitTreeNode::Level)
  .Method("Expand", &TKitTreeNode::Expand)
  .Method("Collapse", &TKitTreeNode::Collapse)
  .Method("AddChild", &TKitTreeNode::AddChild).Params({"AText"})
QV_END_CLASS

QV_CLASS(TKitTreeColumn, TPersistent)
  .Property("Caption", &TKitTreeColumn::Caption, &TKitTreeColumn::SetCaption).Published().Default("")
  .Property("Width", &TKitTreeColumn::Width, &TKitTreeColumn::SetWidth).Published().Default(120.0)
QV_END_CLASS

// ---- TKitTreeView ----

TKitTreeView::TKitTreeView(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 200, 240);
  // The arrow keys handled in KeyDown need the control to be able to take the focus.
  SetCanFocus(true);
  SetClipChildren(true);
}

TKitTreeView::~TKitTreeView() {
  // The roots are freed here, while the tree's members still exist, because each dying node calls
  // NodeGone. FClearing makes those calls return at once, so no selection event fires from a tree
  // being destroyed.
  FClearing = true;
  FSelected = FFocused = FDragNode = nullptr;
  FRoots.clear();
}

// Slots as Paint uses them: 0 background, 1 outline, 2 and 3 row fill and text, 4 and 5 the same
// for the selected row, 6 header bands, 7 tree lines.
void TKitTreeView::SetColour(int slot, TAlphaColor v) {
  FColors[slot] = v;
  Repaint();
}

// To be called after anything that alters which rows show or how much room they have. Inside
// BeginUpdate only the stale flag is set, and the outermost EndUpdate calls this again for the
// rest.
void TKitTreeView::NodesChanged() {
  FShownDirty = true;
  if (!IsUpdating()) {
    // Setting the same offset again looks idle but clamps it to the new content: when rows vanish,
    // the view moves back up instead of staying past the end.
    SetScrollOffset(FScroll);
    Repaint();
  }
}

void TKitTreeView::NodeGone(TKitTreeNode* node) {
  // Clear and the destructor have already nulled selection, focus and drag, and Clear fires its
  // own single event once the tree is empty.
  if (FClearing) return;
  const bool wasSelected = FSelected == node;
  if (FSelected == node) FSelected = nullptr;
  if (FFocused == node) FFocused = nullptr;
  // The -1 pointer is a mark that equals no real node. Null would not do, because a null FDropDest
  // already means a drop at root level, and MouseUp must tell that from a target that was freed.
  if (FDropSource == node) FDropSource = reinterpret_cast<TKitTreeNode*>(-1);
  if (FDropDest == node) FDropDest = reinterpret_cast<TKitTreeNode*>(-1);
  if (FDragNode == node) {
    FDragNode = nullptr;
    FDragging = false;
  }
  FShownDirty = true;
  // Fired last, when the pointers to the dying node are gone and the rows are marked stale, so a
  // handler that looks at the tree finds no trace of it there.
  if (wasSelected) OnAfterSelectNode.Invoke(this, nullptr);
}

TKitTreeNode* TKitTreeView::Nodes(qint32 index) const {
  if (index < 0 || index >= NodeCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FRoots[size_t(index)].get();
}

// A null parent makes a root. The node goes to the end of its list, and a collapsed parent stays
// collapsed, so the new node may not show yet.
TKitTreeNode* TKitTreeView::AddNode(TKitTreeNode* parent, const QString& text) {
  auto n = std::make_unique<TKitTreeNode>(this);
  n->FTexts << text;
  n->FParent = parent;
  auto& list = parent ? parent->FChildren : FRoots;
  list.push_back(std::move(n));
  NodesChanged();
  return list.back().get();
}

void TKitTreeView::DeleteNode(TKitTreeNode* node) {
  if (!node || node->FTree != this) return;
  auto& list = node->FParent ? node->FParent->FChildren : FRoots;
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == node; });
  if (it == list.end()) return;
  // Taken out of the list before it is destroyed: destroying it can fire OnAfterSelectNode through
  // NodeGone, and the handler should find a list that no longer holds the node.
  std::unique_ptr<TKitTreeNode> gone = std::move(*it);
  list.erase(it);
  gone.reset();
  // NodeGone only marks the rows stale; the scroll clamp and the repaint happen here, once for the
  // whole subtree.
  NodesChanged();
}

void TKitTreeView::Clear() {
  // Remembered now because the pointer is nulled below; it decides whether the one selection event
  // is due after the tree is empty.
  const bool had = FSelected;
  FClearing = true;
  FSelected = FFocused = FDragNode = nullptr;
  FDragging = false;
  FRoots.clear();
  FClearing = false;
  FScroll = 0;
  NodesChanged();
  if (had) OnAfterSelectNode.Invoke(this, nullptr);
}

// Moves the node with its whole subtree to the end of newParent's children, or of the roots when
// null. It returns false and changes nothing for a node or parent of another tree and for a target
// inside the node's own subtree, which would cut a loop off from the roots.
bool TKitTreeView::MoveNode(TKitTreeNode* node, TKitTreeNode* newParent) {
  if (!node || node->FTree != this || (newParent && (newParent->FTree != this || newParent->IsInSubtreeOf(node)))) return false;
  auto& from = node->FParent ? node->FParent->FChildren : FRoots;
  const auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == node; });
  if (it == from.end()) return false;
  // Only the ownership moves. The node keeps its address and NodeGone isn't called, so selection
  // and focus survive the move.
  std::unique_ptr<TKitTreeNode> moving = std::move(*it);
  from.erase(it);
  moving->FParent = newParent;
  (newParent ? newParent->FChildren : FRoots).push_back(std::move(moving));
  // Opens the new parent so the moved node shows beneath it; ancestors further up keep their
  // state.
  if (newParent) newParent->FExpanded = true;
  NodesChanged();
  return true;
}

void TKitTreeView::FullExpand() {
  std::function<void(std::vector<std::unique_ptr<TKitTreeNode>>&)> walk = [&](auto& list) {
    for (auto& n : list) {
      // Writes the flag directly instead of through SetExpanded, which would refresh the view for
      // every node; one NodesChanged follows the walk.
      n->FExpanded = true;
      walk(n->FChildren);
    }
  };
  walk(FRoots);
  NodesChanged();
}

// Every level is collapsed, not just the roots, so reopening a root shows only its direct
// children. The selection stays even when its row is now hidden.
void TKitTreeView::FullCollapse() {
  std::function<void(std::vector<std::unique_ptr<TKitTreeNode>>&)> walk = [&](auto& list) {
    for (auto& n : list) {
      n->FExpanded = false;
      walk(n->FChildren);
    }
  };
  walk(FRoots);
  NodesChanged();
}

qint32 TKitTreeView::TotalNodeCount() const {
  std::function<qint32(const std::vector<std::unique_ptr<TKitTreeNode>>&)> count = [&](const auto& list) {
    qint32 n = 0;
    // One for the node plus its whole subtree, collapsed parts included. This differs from the
    // size of Shown, which holds visible rows only.
    for (const auto& c : list) n += 1 + count(c->FChildren);
    return n;
  };
  return count(FRoots);
}

// Null clears the selection but leaves the focus where it was. Selecting the node already selected
// fires nothing; otherwise the event comes last, after the state is set.
void TKitTreeView::SetSelectedNode(TKitTreeNode* v) {
  if (v && v->FTree != this) return;
  if (v == FSelected) return;
  FSelected = v;
  if (v) FFocused = v;
  Repaint();
  OnAfterSelectNode.Invoke(this, v);
}

// Moves the point the arrow keys start from without selecting anything, so no event fires.
void TKitTreeView::SetFocusedNode(TKitTreeNode* v) {
  if (v && v->FTree != this) return;
  FFocused = v;
  Repaint();
}

TKitTreeColumn* TKitTreeView::Columns(qint32 index) const {
  if (index < 0 || index >= ColumnCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FColumns[size_t(index)].get();
}

TKitTreeColumn* TKitTreeView::AddColumn(const QString& caption) {
  FColumns.push_back(std::make_unique<TKitTreeColumn>());
  FColumns.back()->SetCaption(caption);
  Repaint();
  return FColumns.back().get();
}

void TKitTreeView::ClearColumns() {
  FColumns.clear();
  Repaint();
}

void TKitTreeView::SetStretchColumns(bool v) {
  FStretch = v;
  Repaint();
}
void TKitTreeView::SetHeaderTopSize(float v) {
  FHeaderTop = std::max(0.0f, v);
  // The header bands take room from the rows, so a new size needs the scroll clamped again, not
  // just a repaint.
  NodesChanged();
}
void TKitTreeView::SetHeaderBottomSize(float v) {
  FHeaderBottom = std::max(0.0f, v);
  NodesChanged();
}
void TKitTreeView::SetShowNodeLines(bool v) {
  FShowLines = v;
  Repaint();
}
void TKitTreeView::SetNodeHeight(float v) {
  FNodeHeight = std::max(1.0f, v);
  NodesChanged();
}
void TKitTreeView::SetIndent(float v) {
  FIndent = std::max(0.0f, v);
  Repaint();
}

// The visible rows in order, parent before children, skipping whatever lies under a collapsed
// node. A node's position here is its row number. The result refers to the cached vector, which is
// refilled after a change, so positions taken before one must not be kept.
const std::vector<TKitTreeNode*>& TKitTreeView::Shown() const {
  if (!FShownDirty) return FShown;
  FShown.clear();
  std::function<void(const std::vector<std::unique_ptr<TKitTreeNode>>&)> walk = [&](const auto& list) {
    for (const auto& n : list) {
      FShown.push_back(n.get());
      if (n->FExpanded) walk(n->FChildren);
    }
  };
  walk(FRoots);
  FShownDirty = false;
  return FShown;
}

// The width a column has on screen. Without columns, column 0 fills the control. With stretching,
// stored widths act as proportions: 120 and 40 in a control 200 wide give 150 and 50. If they add
// up to 0 the width is shared equally.
float TKitTreeView::ColumnWidthShown(qint32 column) const {
  if (FColumns.empty()) return column == 0 ? Width() : 0;
  if (column < 0 || column >= ColumnCount()) return 0;
  if (!FStretch) return FColumns[size_t(column)]->Width();
  float total = 0;
  for (const auto& c : FColumns) total += c->Width();
  return total > 0 ? Width() * FColumns[size_t(column)]->Width() / total : Width() / ColumnCount();
}

float TKitTreeView::ColumnLeft(qint32 column) const {
  float x = 0;
  for (qint32 c = 0; c < column; ++c) x += ColumnWidthShown(c);
  return x;
}

qint32 TKitTreeView::HeaderColumnAt(float x, float y) const {
  if (FHeaderTop <= 0 || y < 0 || y >= FHeaderTop || x < 0 || x >= Width()) return -1;
  // With no columns defined the header still counts as one column, number 0, across the full
  // width.
  const qint32 n = std::max<qint32>(1, ColumnCount());
  for (qint32 c = 0; c < n; ++c)
    if (x < ColumnLeft(c) + ColumnWidthShown(c)) return c;
  return -1;
}

qint32 TKitTreeView::SizingColumnAt(float x, float y) const {
  if (!FColumnSizing || FHeaderTop <= 0 || y < 0 || y >= FHeaderTop || FColumns.empty()) return -1;
  // When stretched, the last column's right edge is the control's own edge and can't be dragged,
  // so the search stops one earlier. With a single stretched column nothing is found.
  const qint32 last = FStretch ? ColumnCount() - 2 : ColumnCount() - 1;
  for (qint32 c = 0; c <= last; ++c)
    if (std::abs(x - (ColumnLeft(c) + ColumnWidthShown(c))) <= kColumnSizingMargin) return c;
  return -1;
}

// Gives an empty rectangle for null and for a node hidden by a collapsed ancestor. Row 3 with
// height 24 and scroll 30 starts 72 - 30 = 42 below RowsTop. A row scrolled out of view still gets
// its true place, which ScrollToNode needs.
QRectF TKitTreeView::NodeRect(const TKitTreeNode* node) const {
  const auto& shown = Shown();
  const auto it = std::find(shown.begin(), shown.end(), node);
  if (it == shown.end()) return {};
  return QRectF(0, RowsTop() + float(it - shown.begin()) * FNodeHeight - FScroll, Width(), FNodeHeight);
}

TKitTreeNode* TKitTreeView::NodeAtPoint(float x, float y) const {
  if (x < 0 || x >= Width() || y < RowsTop() || y >= Height() - FHeaderBottom) return nullptr;
  // The inverse of NodeRect: 50 below RowsTop with scroll 30 and row height 24 gives 80 / 24, cut
  // down to row 3.
  const qint64 i = qint64((y - RowsTop() + FScroll) / FNodeHeight);
  const auto& shown = Shown();
  return i >= 0 && i < qint64(shown.size()) ? shown[size_t(i)] : nullptr;
}

QRectF TKitTreeView::ExpanderRect(const TKitTreeNode* node, const QRectF& row) const {
  // Centres the box in the indent step of the node's level: with an indent of 16 at level 1 that
  // is 16 + 3.5 + 2 = 21.5.
  const float x = node->Level() * FIndent + (FIndent - kExpanderSize) / 2 + 2;
  return QRectF(x, row.center().y() - kExpanderSize / 2, kExpanderSize, kExpanderSize);
}

void TKitTreeView::SetScrollOffset(float v) {
  const float rows = float(Shown().size()) * FNodeHeight;
  const float room = Height() - FHeaderTop - FHeaderBottom;
  // The inner max keeps the upper bound at 0 when the rows fit, which pins the scroll to the top.
  // 20 rows of 24 in a room of 240 allow offsets from 0 to 240.
  v = std::clamp(v, 0.0f, std::max(0.0f, rows - room));
  if (v == FScroll) return;
  FScroll = v;
  Repaint();
}

// Scrolls by the least amount that brings the row in: to the top edge if it starts above, to the
// bottom edge if it ends below, not at all if it is fully visible.
void TKitTreeView::ScrollToNode(const TKitTreeNode* node) {
  const QRectF r = NodeRect(node);
  if (r.isEmpty()) return;
  if (r.top() < RowsTop()) SetScrollOffset(FScroll - float(RowsTop() - r.top()));
  else if (r.bottom() > Height() - FHeaderBottom) SetScrollOffset(FScroll + float(r.bottom() - (Height() - FHeaderBottom)));
}

// Brings FBar's geometry up to date on every call and leaves its press state alone, so it can be
// called in the middle of a drag.
const TKitScrollBar& TKitTreeView::ScrollBar() const {
  FBar.Vertical = true;
  const float room = std::max(0.0f, Height() - FHeaderTop - FHeaderBottom);
  FBar.Track = QRectF(Width() - TKitScrollBar::kThickness, FHeaderTop, TKitScrollBar::kThickness, room);
  FBar.Content = float(Shown().size()) * FNodeHeight;
  FBar.View = room;
  FBar.Offset = FScroll;
  return FBar;
}

void TKitTreeView::BeginUpdate() { TStyledControl::BeginUpdate(); }

void TKitTreeView::EndUpdate() {
  TStyledControl::EndUpdate();
  if (!IsUpdating()) NodesChanged();
}

void TKitTreeView::Paint(QPainter& painter) {
  if (FColors[0]) painter.fillRect(LocalRect(), ToQColor(FColors[0]));
  QFont f;
  f.setFamily(TFont::DefaultFamily());
  f.setPointSizeF(12);
  painter.setFont(f);
  const QFontMetricsF fm(f);
  const auto& shown = Shown();
  const float bottom = Height() - FHeaderBottom;
  painter.save();
  // Keeps partly scrolled rows out of the two header bands.
  painter.setClipRect(QRectF(0, RowsTop(), Width(), std::max(0.0f, bottom - RowsTop())));
  // Starts at the row that covers the top edge: scroll 30 with height 24 gives row 1, drawn 6
  // above RowsTop. The loop ends at the first row below the view, so long trees cost no more
  // painting.
  const qint64 first = qint64(FScroll / FNodeHeight);
  const qint32 columns = std::max<qint32>(1, ColumnCount());
  for (qint64 i = std::max<qint64>(0, first); i < qint64(shown.size()); ++i) {
    const float top = RowsTop() + float(i) * FNodeHeight - FScroll;
    if (top >= bottom) break;
    TKitTreeNode* n = shown[size_t(i)];
    const QRectF row(0, top, Width(), FNodeHeight);
    const bool selected = n == FSelected;
    const TAlphaColor fill = selected ? FColors[4] : FColors[2];
    if (fill) painter.fillRect(row, ToQColor(fill));
    const float indent = (n->Level() + 1) * FIndent + 2;
    if (FShowLines && FColors[7]) {
      painter.setPen(QPen(ToQColor(FColors[7]), 1, Qt::DotLine));
      const float lx = n->Level() * FIndent + FIndent / 2 + 2;
      // For the last child of a parent the vertical line stops at half height, which makes a
      // corner instead of running on to a sibling that isn't there.
      painter.drawLine(QPointF(lx, top), QPointF(lx, top + (n->FParent && n->Index() + 1 == n->FParent->Count() ? FNodeHeight / 2 : FNodeHeight)));
      painter.drawLine(QPointF(lx, top + FNodeHeight / 2), QPointF(indent - 2, top + FNodeHeight / 2));
    }
    if (n->Count() > 0) {
      const QRectF e = ExpanderRect(n, row);
      painter.setPen(QPen(ToQColor(selected ? FColors[5] : FColors[3]), 1));
      // The box is filled with the row's colour, or the background where the row has none, to
      // cover the tree lines behind it.
      painter.setBrush(ToQColor(fill ? fill : FColors[0]));
      painter.drawRect(e);
      painter.drawLine(QPointF(e.left() + 2, e.center().y()), QPointF(e.right() - 2, e.center().y()));
      // The horizontal stroke alone is a minus for an open node; this one turns it into a plus for
      // a closed node.
      if (!n->FExpanded) painter.drawLine(QPointF(e.center().x(), e.top() + 2), QPointF(e.center().x(), e.bottom() - 2));
    }
    painter.setPen(ToQColor(selected ? FColors[5] : FColors[3]));
    for (qint32 c = 0; c < columns; ++c) {
      const float left = ColumnLeft(c) + (c == 0 ? indent : kTextPadding);
      const float right = ColumnLeft(c) + ColumnWidthShown(c) - kTextPadding;
      if (right <= left) continue;
      const QString text = fm.elidedText(n->Texts(c), Qt::ElideRight, right - left);
      painter.drawText(QRectF(left, top, right - left, FNodeHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  }
  // The clip must go before the bar and the header bands are painted, since those bands lie
  // outside the rows' area.
  painter.restore();
  ScrollBar().Paint(painter, 0x8064748B, 0);
  if (FHeaderTop > 0) {
    painter.fillRect(QRectF(0, 0, Width(), FHeaderTop), ToQColor(FColors[6]));
    painter.setPen(ToQColor(FColors[3]));
    for (qint32 c = 0; c < ColumnCount(); ++c)
      painter.drawText(QRectF(ColumnLeft(c) + kTextPadding, 0, ColumnWidthShown(c) - 2 * kTextPadding, FHeaderTop),
                       Qt::AlignLeft | Qt::AlignVCenter, FColumns[size_t(c)]->Caption());
  }
  if (FHeaderBottom > 0) painter.fillRect(QRectF(0, bottom, Width(), FHeaderBottom), ToQColor(FColors[6]));
  if (FColors[1]) {
    painter.setPen(QPen(ToQColor(FColors[1]), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void TKitTreeView::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  FDragging = false;
  FDragNode = nullptr;
  float offset = 0;
  // The bar is asked first because it lies over the right end of the rows; otherwise a press on it
  // would select the node beneath.
  if (b == mbLeft && const_cast<TKitScrollBar&>(ScrollBar()).Press(x, y, offset)) {
    FBarDragging = FBar.Dragging();
    SetScrollOffset(offset);
    return;
  }
  FSizingCol = FHeaderPressed = -1;
  if (b == mbLeft && y >= 0 && y < FHeaderTop) {
    // An edge within reach wins over the header click, so a press close to it starts sizing and
    // never leads to OnHeaderClick.
    FSizingCol = SizingColumnAt(x, y);
    if (FSizingCol >= 0) {
      // Shown widths: with stretched columns the edge moves between this column and the next.
      FSizingStartX = x;
      FSizingStartWidth = ColumnWidthShown(FSizingCol);
      FSizingNextWidth = FStretch ? ColumnWidthShown(FSizingCol + 1) : 0;
    } else {
      FHeaderPressed = HeaderColumnAt(x, y);
    }
    return;
  }
  TKitTreeNode* n = NodeAtPoint(x, y);
  if (!n) return;
  // The box reacts 2 pixels beyond each side, which makes a target of 13 by 13. A press here only
  // toggles the node; it neither selects nor starts a drag.
  if (b == mbLeft && n->Count() > 0 && ExpanderRect(n, NodeRect(n)).adjusted(-2, -2, 2, 2).contains(QPointF(x, y))) {
    n->SetExpanded(!n->Expanded());
    return;
  }
  // Set before the selection event: a handler that frees the node clears it again.
  if (b == mbLeft) {
    FDragNode = n;
    FPressAt = QPointF(x, y);
  }
  // Reached with the other mouse buttons too, so a right press selects the node under it.
  SetSelectedNode(n);
}

void TKitTreeView::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  if (FBarDragging && s.Contains(ssLeft)) {
    SetScrollOffset(FBar.Drag(x, y));
    return;
  }
  if (FSizingCol >= 0 && s.Contains(ssLeft)) {
    const float dx = x - FSizingStartX;
    if (FStretch) {
      // The pair keeps its sum, so the columns still fill the width; every column is stored
      // at its shown width, which keeps the proportions the drag made.
      const float pair = FSizingStartWidth + FSizingNextWidth;
      // The inner max keeps the bounds in order when the pair is narrower than two minimum widths.
      // Starting from 100 and 60, a move of 20 gives 120 and 40 unless the minimum steps in.
      const float w = std::clamp(FSizingStartWidth + dx, kMinColumnWidth, std::max(kMinColumnWidth, pair - kMinColumnWidth));
      // All shown widths are collected before any is stored, because with stretching each one
      // depends on the stored widths of all columns.
      std::vector<float> shown;
      for (qint32 c = 0; c < ColumnCount(); ++c) shown.push_back(ColumnWidthShown(c));
      shown[size_t(FSizingCol)] = w;
      shown[size_t(FSizingCol) + 1] = pair - w;
      for (qint32 c = 0; c < ColumnCount(); ++c) FColumns[size_t(c)]->SetWidth(shown[size_t(c)]);
    } else {
      FColumns[size_t(FSizingCol)]->SetWidth(std::max(kMinColumnWidth, FSizingStartWidth + dx));
    }
    Repaint();
    return;
  }
  if (y >= 0 && y < FHeaderTop) SetCursor(SizingColumnAt(x, y) >= 0 ? crHSplit : crDefault);
  else if (FHeaderTop > 0 && Cursor() == crHSplit) SetCursor(crDefault);
  if (!FDragNode || FDragMode != TKitDragDropMode::ddmMove || !s.Contains(ssLeft)) return;
  if (!FDragging && (std::abs(x - FPressAt.x()) > kDragThreshold || std::abs(y - FPressAt.y()) > kDragThreshold)) FDragging = true;
}

void TKitTreeView::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  if (FBarDragging) {
    FBarDragging = false;
    FBar.Release();
    return;
  }
  if (FSizingCol >= 0) {
    // The state is cleared before the event, so the handler runs with no sizing under way. A press
    // on the edge that changed no width fires nothing.
    const qint32 col = FSizingCol;
    FSizingCol = -1;
    if (ColumnWidthShown(col) != FSizingStartWidth) OnColumnResized.Invoke(this, col);
    return;
  }
  if (FHeaderPressed >= 0) {
    const qint32 col = FHeaderPressed;
    FHeaderPressed = -1;
    // A click needs the release over the same column as the press; sliding off it cancels the
    // click.
    if (b == mbLeft && HeaderColumnAt(x, y) == col) OnHeaderClick.Invoke(this, col);
    return;
  }
  TKitTreeNode* source = FDragNode;
  const bool dragging = FDragging;
  // The drag ends here whatever follows, so a handler that pumps messages or moves the mouse finds
  // no drag in progress.
  FDragNode = nullptr;
  FDragging = false;
  if (!dragging || !source || b != mbLeft) return;
  TKitTreeNode* dest = NodeAtPoint(x, y);
  // Dropping onto itself or a descendant is ignored before any event. A null dest, from a release
  // that hits no row, goes on and makes the node a root.
  if (dest == source || (dest && dest->IsInSubtreeOf(source))) return;
  bool canDrop = true;
  // While the handler runs, NodeGone overwrites these if DeleteNode frees one of the two nodes;
  // the local copies alone could not show that.
  FDropSource = source;
  FDropDest = dest;
  OnBeforeDropNode.Invoke(this, source, dest, canDrop);
  // The handler may have freed either node: drop only what is still in the tree.
  const bool alive = FDropSource == source && FDropDest == dest;
  FDropSource = FDropDest = nullptr;
  if (!canDrop || !alive) return;
  // MoveNode checks the pair again, since the handler may have rearranged the tree; OnNodeMoved
  // fires only when the move took place.
  if (MoveNode(source, dest)) OnNodeMoved.Invoke(this, source);
}

bool TKitTreeView::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  const float before = FScroll;
  // One wheel notch is 120 and scrolls three rows, 72 pixels at a row height of 24. At either end
  // nothing moves and the result is false, leaving the turn unhandled.
  SetScrollOffset(FScroll - delta / 120.0f * 3 * FNodeHeight);
  return FScroll != before;
}

void TKitTreeView::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  const auto& shown = Shown();
  if (shown.empty()) return;
  // Keys start from the focused node, or the selected one when nothing has the focus. If that node
  // is hidden or there is none, i is -1 and both Up and Down go to the first row.
  const auto it = std::find(shown.begin(), shown.end(), FFocused ? FFocused : FSelected);
  qint64 i = it == shown.end() ? -1 : qint64(it - shown.begin());
  TKitTreeNode* cur = i >= 0 ? shown[size_t(i)] : nullptr;
  switch (key) {
    case VirtualKeys::vkDown: i = std::min<qint64>(i + 1, qint64(shown.size()) - 1); break;
    case VirtualKeys::vkUp: i = std::max<qint64>(i - 1, 0); break;
    case VirtualKeys::vkRight:
      if (cur && cur->Count() > 0) cur->Expand();
      // A zero key marks the press as used. Left and Right are used up even when there is nothing
      // to open or close.
      key = 0;
      return;
    case VirtualKeys::vkLeft:
      if (cur && cur->Expanded()) cur->Collapse();
      else if (cur && cur->ParentNode()) SetSelectedNode(cur->ParentNode());
      key = 0;
      return;
    default: return;
  }
  key = 0;
  SetSelectedNode(Shown()[size_t(i)]);
  // Takes FSelected again instead of the row chosen above, since the selection handler may have
  // changed it or deleted the node. Null is harmless, as NodeRect gives it an empty rectangle.
  ScrollToNode(FSelected);
}

// Nodes, columns and their counts aren't published here; form text gets them through the two
// defined properties registered at the end.
QV_CLASS(TKitTreeView, TStyledControl)
  .Factory(ComponentFactory<TKitTreeView>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitTreeView(AOwner); }).Params({"AOwner"})
  .Property("NodeCount", &TKitTreeView::NodeCount)
  .IndexedProperty("Nodes", &TKitTreeView::Nodes).Params({"Index"})
  .Property("SelectedNode", &TKitTreeView::SelectedNode, &TKitTreeView::SetSelectedNode)
  .Property("FocusedNode", &TKitTreeView::FocusedNode, &TKitTreeView::SetFocusedNode)
  .Property("ColumnCount", &TKitTreeView::ColumnCount)
  .IndexedProperty("Columns", &TKitTreeView::Columns).Params({"Index"})
  .Property("StretchColumns", &TKitTreeView::StretchColumns, &TKitTreeView::SetStretchColumns).Published().Default(true)
  .Property("HeaderTopSize", &TKitTreeView::HeaderTopSize, &TKitTreeView::SetHeaderTopSize).Published().Default(0.0)
  .Property("ColumnSizing", &TKitTreeView::ColumnSizing, &TKitTreeView::SetColumnSizing).Published().Default(true)
  .Property("OnHeaderClick", &TKitTreeView::OnHeaderClick, &TKitTreeView::OnHeaderClick).Published()
  .Property("OnColumnResized", &TKitTreeView::OnColumnResized, &TKitTreeView::OnColumnResized).Published()
  .Method("HeaderColumnAt", &TKitTreeView::HeaderColumnAt).Params({"X", "Y"})
  .Property("HeaderBottomSize", &TKitTreeView::HeaderBottomSize, &TKitTreeView::SetHeaderBottomSize).Published().Default(0.0)
  .Property("ShowNodeLines", &TKitTreeView::ShowNodeLines, &TKitTreeView::SetShowNodeLines).Published().Default(true)
  .Property("NodeHeight", &TKitTreeView::NodeHeight, &TKitTreeView::SetNodeHeight).Published().Default(24.0)
  .Property("Indent", &TKitTreeView::Indent, &TKitTreeView::SetIndent).Published().Default(16.0)
  .Property("DragDropMode", &TKitTreeView::DragDropMode, &TKitTreeView::SetDragDropMode).Published().Default(0)
  .Property("FillColor", &TKitTreeView::FillColor, &TKitTreeView::SetFillColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("StrokeColor", &TKitTreeView::StrokeColor, &TKitTreeView::SetStrokeColor).As("TAlphaColor").Published().Default(qint64(0xFFD4DBE4))
  .Property("NodeFillColor", &TKitTreeView::NodeFillColor, &TKitTreeView::SetNodeFillColor).As("TAlphaColor").Published().Default(0)
  .Property("NodeFontColor", &TKitTreeView::NodeFontColor, &TKitTreeView::SetNodeFontColor).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("SelectedFillColor", &TKitTreeView::SelectedFillColor, &TKitTreeView::SetSelectedFillColor).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("SelectedFontColor", &TKitTreeView::SelectedFontColor, &TKitTreeView::SetSelectedFontColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("HeaderFillColor", &TKitTreeView::HeaderFillColor, &TKitTreeView::SetHeaderFillColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("LineColor", &TKitTreeView::LineColor, &TKitTreeView::SetLineColor).As("TAlphaColor").Published().Default(qint64(0xFFB0B8C4))
  .Property("OnAfterSelectNode", &TKitTreeView::OnAfterSelectNode, &TKitTreeView::OnAfterSelectNode).Published()
  .Property("OnBeforeDropNode", &TKitTreeView::OnBeforeDropNode, &TKitTreeView::OnBeforeDropNode).Published()
  .Property("OnNodeMoved", &TKitTreeView::OnNodeMoved, &TKitTreeView::OnNodeMoved).Published()
  .Method("AddNode", &TKitTreeView::AddNode).Params({"AParent", "AText"})
  .Method("DeleteNode", &TKitTreeView::DeleteNode).Params({"ANode"})
  .Method("Clear", &TKitTreeView::Clear)
  .Method("MoveNode", &TKitTreeView::MoveNode).Params({"ANode", "ANewParent"})
  .Method("FullExpand", &TKitTreeView::FullExpand)
  .Method("FullCollapse", &TKitTreeView::FullCollapse)
  .Method("AddColumn", &TKitTreeView::AddColumn).Params({"ACaption"})
  .Method("ClearColumns", &TKitTreeView::ClearColumns)
  .Method("NodeAtPoint", &TKitTreeView::NodeAtPoint).Params({"X", "Y"})
  .Method("ScrollToNode", &TKitTreeView::ScrollToNode).Params({"ANode"})
  .Method("BeginUpdate", &TKitTreeView::BeginUpdate)
  .Method("EndUpdate", &TKitTreeView::EndUpdate)
QV_END_CLASS

namespace {
// A node as form text holds it: "item Text = 'a' Expanded = True Nodes = < ... > end", or
// "Texts = ( 'a' 'b' )" for a node with texts in more than one column.
std::vector<TObjProperty> NodeToItem(const TKitTreeNode* n) {
  std::vector<TObjProperty> props;
  // Trailing empty texts are dropped but the first is kept: 'a', '', 'b', '' becomes a list of
  // three, while 'a', '' becomes plain Text = 'a'. Empty texts in between stay, because position
  // decides the column.
  QStringList texts = n->AllTexts();
  while (texts.size() > 1 && texts.last().isEmpty()) texts.removeLast();
  if (texts.size() > 1) {
    TObjValue list;
    list.Kind = TObjValueKind::List;
    for (const QString& t : texts) list.Items.push_back(TObjValue::String(t));
    props.push_back({QStringLiteral("Texts"), list, 0});
  } else if (!texts.value(0).isEmpty()) {
    props.push_back({QStringLiteral("Text"), TObjValue::String(texts.value(0)), 0});
  }
  // Written only when true; ReadNode starts at false, so leaving it out reads back the same.
  if (n->Expanded()) props.push_back({QStringLiteral("Expanded"), KitFormText::Boolean(true), 0});
  if (n->Count() > 0) {
    TObjValue children = KitFormText::Collection();
    for (qint32 i = 0; i < n->Count(); ++i) children.CollectionItems.push_back(NodeToItem(n->Items(i)));
    props.push_back({QStringLiteral("Nodes"), std::move(children), 0});
  }
  return props;
}

// A node as read, before it touches any tree. The whole text is turned into these first, so an
// error thrown on the way leaves the existing nodes as they were.
struct ReadNode {
  QStringList Texts;
  bool Expanded = false;
  std::vector<ReadNode> Children;
};

// The parser bounds the nesting, so the walk is bounded too.
void ItemsToNodes(const std::vector<std::vector<TObjProperty>>& AItems, std::vector<ReadNode>& AOut, int ADepth) {
  for (const auto& props : AItems) {
    ReadNode n;
    for (const TObjProperty& p : props) {
      if (p.Name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        // Makes slot 0 exist before it is assigned. Text replaces only the first column and Texts
        // the whole list, so if an item has both, the later one decides the first text.
        if (n.Texts.isEmpty()) n.Texts << QString();
        n.Texts[0] = KitFormText::String(p.Value, "Text");
      } else if (p.Name.compare(QLatin1String("Texts"), Qt::CaseInsensitive) == 0) {
        if (p.Value.Kind != TObjValueKind::List) throw EConvertError(QStringLiteral("Texts needs a list of texts"));
        n.Texts.clear();
        for (const TObjValue& t : p.Value.Items) n.Texts << KitFormText::String(t, "Texts");
      } else if (p.Name.compare(QLatin1String("Expanded"), Qt::CaseInsensitive) == 0) {
        n.Expanded = KitFormText::Boolean(p.Value, "Expanded");
      } else if (p.Name.compare(QLatin1String("Nodes"), Qt::CaseInsensitive) == 0) {
        ItemsToNodes(KitFormText::Items(p.Value, "Nodes"), n.Children, ADepth + 1);
      } else {
        throw EConvertError(QStringLiteral("Unknown node property %1").arg(p.Name));
      }
    }
    AOut.push_back(std::move(n));
  }
}

void AddRead(TKitTreeView* ATree, TKitTreeNode* AParent, const std::vector<ReadNode>& ANodes) {
  for (const ReadNode& r : ANodes) {
    TKitTreeNode* n = ATree->AddNode(AParent, r.Texts.value(0));
    // The first text went in with AddNode; the rest are set by column number.
    for (qint32 c = 1; c < r.Texts.size(); ++c) n->SetTexts(c, r.Texts[c]);
    AddRead(ATree, n, r.Children);
    // Set after the children are in. The callers' BeginUpdate keeps these calls from laying out
    // the view node by node.
    n->SetExpanded(r.Expanded);
  }
}

// "Columns = < item Caption = 'Name' Width = 120 end >" and the nodes, in order.
[[maybe_unused]] const bool gTreeRegistered = [] {
  // The first function writes and returns false when there is nothing to store; the second reads.
  // Both pairs are registered once, when the static below is initialised.
  RegisterObjDefinedProperty(
      TKitTreeView::StaticClass(),
      {QStringLiteral("Columns"),
       [](const TObject* o, TObjValue& v) {
         auto* tree = static_cast<const TKitTreeView*>(o);
         if (tree->ColumnCount() == 0) return false;
         v = KitFormText::Collection();
         for (qint32 i = 0; i < tree->ColumnCount(); ++i) {
           const TKitTreeColumn* c = tree->Columns(i);
           std::vector<TObjProperty> props;
           if (!c->Caption().isEmpty()) props.push_back({QStringLiteral("Caption"), TObjValue::String(c->Caption()), 0});
           // The width is left out when it equals that of a fresh column; the reader starts from
           // the same value, so the two must keep using one source.
           if (c->Width() != TKitTreeColumn().Width()) props.push_back({QStringLiteral("Width"), TObjValue::Float(c->Width(), true), 0});
           v.CollectionItems.push_back(std::move(props));
         }
         return true;
       },
       [](TObject* o, const TObjValue& v) {
         auto* tree = static_cast<TKitTreeView*>(o);
         // Everything is parsed before the old columns are cleared, so a bad property raises
         // EConvertError with the columns still in place.
         std::vector<std::pair<QString, float>> read;
         for (const auto& props : KitFormText::Items(v, "Columns")) {
           std::pair<QString, float> c{QString(), TKitTreeColumn().Width()};
           for (const TObjProperty& p : props) {
             if (p.Name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) c.first = KitFormText::String(p.Value, "Caption");
             else if (p.Name.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
               c.second = float(KitFormText::Number(p.Value, "Width"));
             else throw EConvertError(QStringLiteral("Unknown column property %1").arg(p.Name));
           }
           read.push_back(c);
         }
         tree->BeginUpdate();
         tree->ClearColumns();
         for (const auto& c : read) tree->AddColumn(c.first)->SetWidth(c.second);
         // The widths are set on the columns after AddColumn's own repaint request; ending the
         // update refreshes the view with the final ones.
         tree->EndUpdate();
       }});
  RegisterObjDefinedProperty(TKitTreeView::StaticClass(),
                             {QStringLiteral("Nodes"),
                              [](const TObject* o, TObjValue& v) {
                                auto* tree = static_cast<const TKitTreeView*>(o);
                                if (tree->NodeCount() == 0) return false;
                                v = KitFormText::Collection();
                                for (qint32 i = 0; i < tree->NodeCount(); ++i) v.CollectionItems.push_back(NodeToItem(tree->Nodes(i)));
                                return true;
                              },
                              [](TObject* o, const TObjValue& v) {
                                auto* tree = static_cast<TKitTreeView*>(o);
                                std::vector<ReadNode> read;
                                ItemsToNodes(KitFormText::Items(v, "Nodes"), read, 1);
                                tree->BeginUpdate();
                                // Reading replaces the present nodes. If one was selected, Clear
                                // fires OnAfterSelectNode with null before the new nodes are
                                // added.
                                tree->Clear();
                                AddRead(tree, nullptr, read);
                                tree->EndUpdate();
                              }});
  return true;
}();
}  // namespace
