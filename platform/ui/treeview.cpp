/*
 * Shows nested text items as scrollable rows and turns mouse, wheel and key input into selection,
 * expansion, checking and scrolling. No row list is stored: VisibleItems walks the open items
 * afresh, and painting, hit testing and scrolling work out positions from a row's index,
 * FItemHeight and FViewportY. Items hold just their text and flags and find their tree by climbing
 * the parents. Most changes reach the tree through ItemsChanged, which drops a selection that has
 * left the tree and clamps the scroll offset; checking goes through ItemChecked, and a dying item
 * calls ItemDestroying so that FSelected does not dangle.
 */
#include "platform/ui/treeview.h"

#include "platform/ui/graphics/canvas.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
constexpr TAlphaColor kBackground = 0xFFFFFFFF, kSelection = 0xFFDCE6FF, kText = 0xFF0F172A, kExpander = 0xFF64748B,
                      kBorder = 0xFFCBD5E1, kCheckFill = 0xFF4C6FFF;
// Paint and MouseDown both use this size plus a gap of 4 for the check box column, so the two must
// change together.
constexpr float kCheckSize = 14;
constexpr int kWheelRows = 3;

// Items of `parent` (a tree or an item) in child order.
QList<TTreeViewItem*> ChildItems(const TFmxObject* parent) {
  // Children of other kinds are skipped, so an item's index can differ from its child index. The
  // list is a snapshot built on each call.
  QList<TTreeViewItem*> out;
  for (int i = 0; i < parent->ChildrenCount(); ++i)
    if (auto* it = dynamic_cast<TTreeViewItem*>(parent->Children(i))) out.append(it);
  return out;
}

// Visits in the order A, A1, A2, B when A holds A1 and A2. A visit that returns false ends the
// whole walk, not just the branch.
void Walk(const TFmxObject* parent, bool onlyExpanded, const std::function<bool(TTreeViewItem*)>& visit) {
  // Iterative depth first, so deep trees do not exhaust the stack.
  QList<TTreeViewItem*> stack = ChildItems(parent);
  // The stack is popped from the end, so siblings go in reversed for the first one to come out
  // first.
  std::reverse(stack.begin(), stack.end());
  while (!stack.isEmpty()) {
    TTreeViewItem* it = stack.takeLast();
    if (!visit(it)) return;
    // Tested after the visit: a closed item is still reported itself, only its descendants are
    // left out.
    if (onlyExpanded && !it->IsExpanded()) continue;
    // The children are read after the visit, so a visit must not free the item it is given.
    QList<TTreeViewItem*> kids = ChildItems(it);
    for (qsizetype i = kids.size() - 1; i >= 0; --i) stack.append(kids[i]);
  }
}

// Falls back to the component itself, so a new item has an owner even when its creator has none.
TComponent* OwnerFor(TComponent* c) { return c->Owner() ? c->Owner() : c; }
}  // namespace

// ---- items ----

TTreeViewItem::TTreeViewItem(TComponent* AOwner) : TFmxObject(AOwner) {}

// Lets the tree forget a selection that points here; without this FSelected would be left pointing
// at freed memory.
TTreeViewItem::~TTreeViewItem() {
  if (TTreeView* t = TreeView()) t->ItemDestroying(this);
}

// Climbs through item parents only. Any other kind of object in between ends the search with null,
// so an item nested in a foreign control belongs to no tree.
TTreeView* TTreeViewItem::TreeView() const {
  for (TFmxObject* p = Parent(); p; p = p->Parent()) {
    if (auto* t = dynamic_cast<TTreeView*>(p)) return t;
    if (!dynamic_cast<TTreeViewItem*>(p)) return nullptr;
  }
  return nullptr;
}

// Counts the items above: 0 at the top, 2 for a grandchild. Paint and MouseDown multiply this by
// kIndent to place the row's content.
int TTreeViewItem::Level() const {
  int level = 0;
  for (TTreeViewItem* p = ParentItem(); p; p = p->ParentItem()) ++level;
  return level;
}

void TTreeViewItem::SetText(const QString& v) {
  if (v == FText) return;
  FText = v;
  Changed();
}

void TTreeViewItem::SetIsExpanded(bool v) {
  if (v == FIsExpanded) return;
  FIsExpanded = v;
  Changed();
}

// Goes to ItemChecked rather than Changed, since a check mark alters neither the rows nor the
// selection. Outside a tree the flag changes without an event.
void TTreeViewItem::SetIsChecked(bool v) {
  if (v == FIsChecked) return;
  FIsChecked = v;
  if (TTreeView* t = TreeView()) t->ItemChecked(this);
}

bool TTreeViewItem::IsSelected() const {
  TTreeView* t = TreeView();
  return t && t->Selected() == this;
}

// Clearing an item that is not the selected one leaves the tree's selection alone, and outside a
// tree the call does nothing.
void TTreeViewItem::SetIsSelected(bool v) {
  TTreeView* t = TreeView();
  if (!t) return;
  if (v) t->SetSelected(this);
  else if (t->Selected() == this) t->SetSelected(nullptr);
}

int TTreeViewItem::Count() const { return int(ChildItems(this).size()); }

TTreeViewItem* TTreeViewItem::ItemByIndex(int index) const {
  const QList<TTreeViewItem*> items = ChildItems(this);
  return index >= 0 && index < items.size() ? items[index] : nullptr;
}

TTreeViewItem* TTreeViewItem::Items(int index) const {
  TTreeViewItem* it = ItemByIndex(index);
  if (!it) ListIndexError(index);
  return it;
}

TTreeViewItem* TTreeViewItem::AddItem(const QString& text) {
  auto* it = new TTreeViewItem(OwnerFor(this));
  // The text is set before the parent, while the item has no tree to notify, so the tree first
  // meets the item with its text in place.
  it->SetText(text);
  it->SetParent(this);
  return it;
}

// The base runs first here and in the hooks below, so the tree re-examines its rows and selection
// after the base has done its part.
void TTreeViewItem::DoAddObject(TFmxObject* child) {
  TFmxObject::DoAddObject(child);
  Changed();
}

void TTreeViewItem::DoRemoveObject(TFmxObject* child) {
  TFmxObject::DoRemoveObject(child);
  Changed();
}

void TTreeViewItem::ChildrenOrderChanged() {
  TFmxObject::ChildrenOrderChanged();
  Changed();
}

void TTreeViewItem::ParentChanged() {
  TFmxObject::ParentChanged();
  Changed();
}

// Without a tree nothing happens, so a branch can be built detached and attached later.
void TTreeViewItem::Changed() {
  if (TTreeView* t = TreeView()) t->ItemsChanged();
}

// The published defaults repeat the initial field values in the header; change both together.
QV_CLASS(TTreeViewItem, TFmxObject)
  .Factory(ComponentFactory<TTreeViewItem>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTreeViewItem(AOwner); }).Params({"AOwner"})
  .Property("Text", &TTreeViewItem::Text, &TTreeViewItem::SetText).Published().Default("")
  .Property("IsExpanded", &TTreeViewItem::IsExpanded, &TTreeViewItem::SetIsExpanded).Published().Default(false)
  .Property("IsChecked", &TTreeViewItem::IsChecked, &TTreeViewItem::SetIsChecked).Published().Default(false)
  .Property("IsSelected", &TTreeViewItem::IsSelected, &TTreeViewItem::SetIsSelected)
  .Property("Count", &TTreeViewItem::Count)
  .Property("Level", &TTreeViewItem::Level)
  .Property("ParentItem", &TTreeViewItem::ParentItem)
  .Property("TreeView", &TTreeViewItem::TreeView)
  .IndexedProperty("Items", &TTreeViewItem::Items).Params({"Index"})
  .Method("ItemByIndex", &TTreeViewItem::ItemByIndex).Params({"Idx"})
  .Method("AddItem", &TTreeViewItem::AddItem).Params({"AText"})
QV_END_CLASS

// ---- tree ----

TTreeView::TTreeView(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 120, 160);
  Size()->SetPlatformDefault(true);
  SetCanFocus(true);
  SetClipChildren(true);
}

// Once the flag is set, ItemsChanged and ItemDestroying return at once, so items going away with
// the tree cause no OnChange or repaint on a half-destroyed object.
TTreeView::~TTreeView() {
  FDestroying = true;
  FSelected = nullptr;
}

int TTreeView::Count() const { return int(ChildItems(this).size()); }

TTreeViewItem* TTreeView::ItemByIndex(int index) const {
  const QList<TTreeViewItem*> items = ChildItems(this);
  return index >= 0 && index < items.size() ? items[index] : nullptr;
}

TTreeViewItem* TTreeView::Items(int index) const {
  TTreeViewItem* it = ItemByIndex(index);
  if (!it) ListIndexError(index);
  return it;
}

int TTreeView::GlobalCount() const {
  int n = 0;
  Walk(this, false, [&](TTreeViewItem*) {
    ++n;
    return true;
  });
  return n;
}

// Counts closed branches too, so the index is not a row number. With A holding A1 and A2, followed
// by B, index 2 gives A2 even while A is closed.
TTreeViewItem* TTreeView::ItemByGlobalIndex(int index) const {
  if (index < 0) return nullptr;
  TTreeViewItem* found = nullptr;
  int n = 0;
  Walk(this, false, [&](TTreeViewItem* it) {
    if (n++ == index) {
      found = it;
      return false;
    }
    return true;
  });
  return found;
}

TTreeViewItem* TTreeView::ItemByText(const QString& text) const {
  TTreeViewItem* found = nullptr;
  Walk(this, false, [&](TTreeViewItem* it) {
    if (it->Text() == text) {
      found = it;
      return false;
    }
    return true;
  });
  return found;
}

TTreeViewItem* TTreeView::AddItem(const QString& text) {
  auto* it = new TTreeViewItem(OwnerFor(this));
  it->SetText(text);
  it->SetParent(this);
  return it;
}

// Collects the items before freeing them, because Walk reads an item's children after visiting it.
// The selection is cleared first, so OnChange comes before the first item is freed.
void TTreeView::Clear() {
  QList<TTreeViewItem*> all;
  Walk(this, false, [&](TTreeViewItem* it) {
    all.append(it);
    return true;
  });
  SetSelected(nullptr);
  // Deepest first, so no item is left without its parent on the way.
  for (qsizetype i = all.size() - 1; i >= 0; --i) TObject::Free(all[i]);
}

// Climbs the parents as TreeView does, but looks for this very tree. It reads the item's parent,
// so the item must still be alive.
bool TTreeView::Contains(const TTreeViewItem* item) const {
  if (!item) return false;
  for (const TFmxObject* p = item->Parent(); p; p = p->Parent()) {
    if (p == this) return true;
    if (!dynamic_cast<const TTreeViewItem*>(p)) return false;
  }
  return false;
}

// An item under a closed parent can be selected: Contains ignores expansion, and ScrollToItem then
// finds no row and leaves the view where it is.
void TTreeView::SetSelected(TTreeViewItem* item) {
  if (item && !Contains(item)) return;
  if (item == FSelected) return;
  FSelected = item;
  if (item) ScrollToItem(item);
  Repaint();
  // Fired last, so a handler already sees the new selection and scroll position.
  OnChange.Invoke(this);
}

// Walks closed branches as well. Each item that really changes triggers its own ItemsChanged,
// which recounts the visible rows.
void TTreeView::ExpandAll() {
  Walk(this, false, [](TTreeViewItem* it) {
    it->SetIsExpanded(true);
    return true;
  });
}

// The selection stays as it is, even when its row disappears; KeyDown copes with a selected item
// that has no row.
void TTreeView::CollapseAll() {
  Walk(this, false, [](TTreeViewItem* it) {
    it->SetIsExpanded(false);
    return true;
  });
}

void TTreeView::SetItemHeight(float v) {
  // Written as a negation so that NaN also becomes 1. Row lookups divide by this height, so it
  // must never be zero.
  if (!(v >= 1)) v = 1;
  if (v == FItemHeight) return;
  FItemHeight = v;
  ItemsChanged();
}

void TTreeView::SetShowCheckboxes(bool v) {
  if (v == FShowCheckboxes) return;
  FShowCheckboxes = v;
  Repaint();
}

QList<TTreeViewItem*> TTreeView::VisibleItems() const {
  QList<TTreeViewItem*> out;
  Walk(this, true, [&](TTreeViewItem* it) {
    out.append(it);
    return true;
  });
  return out;
}

// With rows of 24 and an offset of 30, a point at y 20 gives 50 / 24, hence row 2. The right and
// bottom edges count as outside.
TTreeViewItem* TTreeView::ItemAt(QPointF p) const {
  if (p.x() < 0 || p.x() >= Width() || p.y() < 0 || p.y() >= Height()) return nullptr;
  const int row = int(std::floor((p.y() + FViewportY) / FItemHeight));
  const QList<TTreeViewItem*> rows = VisibleItems();
  return row >= 0 && row < rows.size() ? rows[row] : nullptr;
}

QRectF TTreeView::ItemRect(TTreeViewItem* item) const {
  const qsizetype row = VisibleItems().indexOf(item);
  if (row < 0) return QRectF();
  return QRectF(0, row * FItemHeight - FViewportY, Width(), FItemHeight);
}

// Ten rows of 24 in a view 160 high allow offsets from 0 to 80. When the rows all fit, the maximum
// is held at 0, which also keeps the bounds valid for std::clamp.
void TTreeView::ClampViewport() {
  const float maxY = std::max(0.0f, float(VisibleItems().size()) * FItemHeight - Height());
  FViewportY = std::clamp(FViewportY, 0.0f, maxY);
}

// Compares after clamping, so pushing against either end does not repaint.
void TTreeView::SetViewportY(float v) {
  const float old = FViewportY;
  FViewportY = v;
  ClampViewport();
  if (old != FViewportY) Repaint();
}

// Scrolls just far enough: in a view 160 high at offset 0, row 9 of height 24 ends at 240, so the
// offset becomes 80.
void TTreeView::ScrollToItem(TTreeViewItem* item) {
  const qsizetype row = VisibleItems().indexOf(item);
  if (row < 0) return;
  const float top = row * FItemHeight;
  if (top < FViewportY) SetViewportY(top);
  else if (top + FItemHeight > FViewportY + Height()) SetViewportY(top + FItemHeight - Height());
}

// Closing or removing items can shorten the list, so the offset is clamped again on each change.
void TTreeView::ItemsChanged() {
  if (FDestroying) return;
  // A selection that left the tree (its item or a parent moved out) is dropped.
  if (FSelected && !Contains(FSelected)) {
    FSelected = nullptr;
    OnChange.Invoke(this);
  }
  ClampViewport();
  Repaint();
}

void TTreeView::ItemDestroying(TTreeViewItem* item) {
  if (FDestroying) return;
  if (FSelected == item) {
    FSelected = nullptr;
    OnChange.Invoke(this);
  }
}

void TTreeView::ItemChecked(TTreeViewItem* item) {
  Repaint();
  OnChangeCheck.Invoke(item);
}

void TTreeView::Paint(QPainter& painter) {
  TControl::Paint(painter);
  const QRectF all = LocalRect();
  painter.save();
  painter.setClipRect(all);
  painter.fillRect(all, ToQColor(kBackground));
  const QFont font = TFont().ToQFont();
  painter.setFont(font);
  const QFontMetricsF fm(font);
  const QList<TTreeViewItem*> rows = VisibleItems();
  // At offset 30 with rows of 24 and a height of 160, first is 1 and last is 8. The extra row
  // covers one cut off at the bottom when the top row is cut off too.
  const int first = std::max(0, int(FViewportY / FItemHeight));
  const int last = std::min<int>(int(rows.size()) - 1, first + int(Height() / FItemHeight) + 1);
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (int r = first; r <= last; ++r) {
    TTreeViewItem* it = rows[r];
    const QRectF row(0, r * FItemHeight - FViewportY, Width(), FItemHeight);
    if (it == FSelected) painter.fillRect(row, ToQColor(kSelection));
    float x = it->Level() * kIndent;
    if (it->Count() > 0) {
      // A triangle pointing right (closed) or down (open).
      const QPointF c(x + kIndent / 2, row.center().y());
      QPainterPath tri;
      if (it->IsExpanded()) {
        tri.moveTo(c + QPointF(-4, -2));
        tri.lineTo(c + QPointF(4, -2));
        tri.lineTo(c + QPointF(0, 3));
      } else {
        tri.moveTo(c + QPointF(-2, -4));
        tri.lineTo(c + QPointF(3, 0));
        tri.lineTo(c + QPointF(-2, 4));
      }
      tri.closeSubpath();
      painter.fillPath(tri, ToQColor(kExpander));
    }
    // Added with or without a triangle, so the text of siblings lines up.
    x += kIndent;
    if (FShowCheckboxes) {
      const QRectF box(x + 0.5, row.center().y() - kCheckSize / 2 + 0.5, kCheckSize - 1, kCheckSize - 1);
      painter.setPen(QPen(ToQColor(it->IsChecked() ? kCheckFill : kBorder), 1));
      painter.setBrush(ToQColor(it->IsChecked() ? kCheckFill : kBackground));
      painter.drawRoundedRect(box, 2, 2);
      x += kCheckSize + 4;
    }
    painter.setPen(ToQColor(kText));
    const float w = std::max(0.0f, Width() - x - 2);
    // drawText takes the baseline, so the ascent is added to the top of the vertically centred
    // line.
    painter.drawText(QPointF(x + 2, row.top() + (FItemHeight - fm.height()) / 2 + fm.ascent()),
                     fm.elidedText(it->Text(), Qt::ElideRight, w));
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(ToQColor(kBorder), 1));
  painter.setBrush(Qt::NoBrush);
  // Drawn after the rows so their fills cannot cover it; the half-pixel inset keeps the one-pixel
  // line inside the control.
  painter.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
  painter.restore();
}

void TTreeView::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  if (b != TMouseButton::mbLeft) return;
  TTreeViewItem* it = ItemAt(QPointF(x, y));
  if (!it) return;
  if (CanFocus()) SetFocus();
  const float indent = it->Level() * kIndent;
  // Mirrors Paint's columns: at level 2 the expander spans x 32 to 48 and the check box 48 to 66.
  // On an item without children a click in the expander column falls through and selects.
  if (x >= indent && x < indent + kIndent && it->Count() > 0) {
    it->SetIsExpanded(!it->IsExpanded());
    return;
  }
  if (FShowCheckboxes && x >= indent + kIndent && x < indent + kIndent + kCheckSize + 4) {
    it->SetIsChecked(!it->IsChecked());
    return;
  }
  SetSelected(it);
}

void TTreeView::DblClick() {
  TStyledControl::DblClick();
  if (FSelected && FSelected->Count() > 0) FSelected->SetIsExpanded(!FSelected->IsExpanded());
}

// One notch of 120 with rows of 24 moves the offset by 72, upwards for a positive delta. The
// result is false when the view could not move, so the caller can tell the wheel was not used.
bool TTreeView::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  const float before = FViewportY;
  SetViewportY(FViewportY - float(delta) / 120.0f * kWheelRows * FItemHeight);
  return FViewportY != before;
}

void TTreeView::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  // A zero key was already consumed during the base call.
  if (key == 0) return;
  const QList<TTreeViewItem*> rows = VisibleItems();
  if (rows.isEmpty()) return;
  // This is -1 with no selection or a hidden one; Up and Down then both land on the first row.
  const qsizetype at = FSelected ? rows.indexOf(FSelected) : -1;
  switch (key) {
    case VirtualKeys::vkUp: SetSelected(rows[std::max<qsizetype>(0, at - 1)]); break;
    case VirtualKeys::vkDown: SetSelected(rows[std::min<qsizetype>(rows.size() - 1, at + 1)]); break;
    case VirtualKeys::vkHome: SetSelected(rows.first()); break;
    case VirtualKeys::vkEnd: SetSelected(rows.last()); break;
    case VirtualKeys::vkRight:
      if (!FSelected) SetSelected(rows.first());
      else if (FSelected->Count() > 0 && !FSelected->IsExpanded()) FSelected->SetIsExpanded(true);
      else if (FSelected->Count() > 0) SetSelected(FSelected->Items(0));
      break;
    case VirtualKeys::vkLeft:
      if (!FSelected) SetSelected(rows.first());
      else if (FSelected->Count() > 0 && FSelected->IsExpanded()) FSelected->SetIsExpanded(false);
      else if (FSelected->ParentItem()) SetSelected(FSelected->ParentItem());
      break;
    case VirtualKeys::vkSpace:
      if (FShowCheckboxes && FSelected) FSelected->SetIsChecked(!FSelected->IsChecked());
      else return;
      break;
    default: return;
  }
  // Marks the key as consumed. Unhandled keys, and Space without check boxes or a selection,
  // return earlier and keep their value.
  key = 0;
}

void TTreeView::DoAddObject(TFmxObject* child) {
  TStyledControl::DoAddObject(child);
  if (dynamic_cast<TTreeViewItem*>(child)) ItemsChanged();
}

void TTreeView::DoRemoveObject(TFmxObject* child) {
  TStyledControl::DoRemoveObject(child);
  if (dynamic_cast<TTreeViewItem*>(child)) ItemsChanged();
}

void TTreeView::ChildrenOrderChanged() {
  TStyledControl::ChildrenOrderChanged();
  ItemsChanged();
}

// A taller view lowers the largest offset: ten rows of 24 allow 80 at height 160 but only 40 at
// height 200.
void TTreeView::Resize() {
  TStyledControl::Resize();
  ClampViewport();
}

// The true defaults of CanFocus and ClipChildren match what the constructor sets, and ItemHeight
// shares its constant with the field; keep them in step.
QV_CLASS(TTreeView, TStyledControl)
  .Factory(ComponentFactory<TTreeView>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTreeView(AOwner); }).Params({"AOwner"})
  .Property("ItemHeight", &TTreeView::ItemHeight, &TTreeView::SetItemHeight).Published().Default(double(TTreeView::kDefaultItemHeight))
  .Property("ShowCheckboxes", &TTreeView::ShowCheckboxes, &TTreeView::SetShowCheckboxes).Published().Default(false)
  .Property("CanFocus", &TTreeView::CanFocus, &TTreeView::SetCanFocus).Published().Default(true)
  .Property("ClipChildren", &TTreeView::ClipChildren, &TTreeView::SetClipChildren).Published().Default(true)
  .Property("OnChange", &TTreeView::OnChange, &TTreeView::OnChange).Published()
  .Property("OnChangeCheck", &TTreeView::OnChangeCheck, &TTreeView::OnChangeCheck).Published()
  .Property("Selected", &TTreeView::Selected, &TTreeView::SetSelected)
  .Property("Count", &TTreeView::Count)
  .Property("GlobalCount", &TTreeView::GlobalCount)
  .Property("ViewportY", &TTreeView::ViewportY, &TTreeView::SetViewportY)
  .IndexedProperty("Items", &TTreeView::Items).Params({"Index"})
  .Method("ItemByIndex", &TTreeView::ItemByIndex).Params({"Idx"})
  .Method("ItemByGlobalIndex", &TTreeView::ItemByGlobalIndex).Params({"Idx"})
  .Method("ItemByText", &TTreeView::ItemByText).Params({"AText"})
  .Method("AddItem", &TTreeView::AddItem).Params({"AText"})
  .Method("Clear", &TTreeView::Clear)
  .Method("ExpandAll", &TTreeView::ExpandAll)
  .Method("CollapseAll", &TTreeView::CollapseAll)
QV_END_CLASS
