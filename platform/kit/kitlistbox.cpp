/*
 * A scrolling list whose rows are small HTML documents, with an optional header, one selected
 * item, reordering by drag and storage in form text. The outer control owns the items, the
 * selection, the scroll offset and the colours, while the inner tree paints the rows and turns
 * mouse and keys into calls on the list. Changes to the items' text, number or order end in
 * ItemsChanged, which marks the row tops stale; Relayout computes them again when painting, hit
 * testing or scrolling asks. ItemAtPoint takes the list's coordinates, but ItemRect answers in the
 * tree's.
 */
#include "platform/kit/kitlistbox.h"

#include "platform/kit/kitformtext.h"
#include "platform/objtext/objidents.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/font.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr float kItemPadding = 6;     // above and below a text-high item, and at the left
// The least height of a measured row, and the unit of a wheel step.
constexpr float kDefaultItemHeight = 24;
// How far above or below the pressed row the pointer must go before a drag begins.
constexpr float kDragThreshold = 4;
}  // namespace

// ---- TKitListBoxItem ----

void TKitListBoxItem::SetText(const QString& v) {
  if (v == FText) return;
  KitHtml::Sanitize(v);  // the length limit, before anything changes
  FText = v;
  // Document compares this with the width it is asked for, so the changed value makes it lay out
  // the new text.
  FDocWidth = -2;
  // The list is null while InsertItem is still preparing the item.
  if (FList) FList->ItemsChanged();
}

void TKitListBoxItem::SetEnabled(bool v) {
  FEnabled = v;
  // A repaint is enough: the state changes the text colour, not the row's height.
  if (FList) FList->Repaint();
}

// The position is searched for and not stored, so inserting and moving have no index to keep up to
// date in the items. The cost grows with the length of the list.
qint32 TKitListBoxItem::Index() const {
  if (!FList) return -1;
  for (qint32 i = 0; i < FList->Count(); ++i)
    if (FList->FItems[size_t(i)].get() == this) return i;
  return -1;
}

// Keeps one laid-out document per item and rebuilds it when the width, colour or font differs from
// the last request. The colour counts because SetMarkup writes it into the style sheet, so
// selecting an item lays it out again. The item keeps ownership of the returned pointer.
TKitHtmlDocument* TKitListBoxItem::Document(const QFont& font, QColor color, qreal width) {
  if (!FDoc) FDoc = std::make_unique<TKitHtmlDocument>();
  if (FDocWidth != width || FDocColor != color || FDoc->defaultFont() != font) {
    FDoc->SetMarkup(FText, font, color, width);
    FDocWidth = width;
    FDocColor = color;
  }
  return FDoc.get();
}

QV_CLASS(TKitListBoxItem, TPersistent)
  .Property("Text", &TKitListBoxItem::Text, &TKitListBoxItem::SetText).Published().Default("")
  .Property("Tag", &TKitListBoxItem::Tag, &TKitListBoxItem::SetTag).Published().Default(0)
  .Property("DataString", &TKitListBoxItem::DataString, &TKitListBoxItem::SetDataString).Published().Default("")
  .Property("Enabled", &TKitListBoxItem::Enabled, &TKitListBoxItem::SetEnabled).Published().Default(true)
  .Property("Index", &TKitListBoxItem::Index)
QV_END_CLASS

// ---- TKitListBoxTree ----

TKitListBoxTree::TKitListBoxTree(TKitListBox* list) : TControl(list), FList(list) {
  SetCanFocus(true);
  SetClipChildren(true);
}

// Refreshes the bar's geometry from the list at each call, so go through this before a press or a
// paint instead of reading FBar directly. The state of a running drag is not touched here.
const TKitScrollBar& TKitListBoxTree::ScrollBar() const {
  FBar.Vertical = true;
  FBar.Track = QRectF(Width() - TKitScrollBar::kThickness, 0, TKitScrollBar::kThickness, Height());
  FBar.Content = FList ? FList->ContentHeight() : 0;
  FBar.View = Height();
  FBar.Offset = FList ? FList->ScrollOffset() : 0;
  return FBar;
}

void TKitListBoxTree::Paint(QPainter& painter) {
  if (!FList) return;
  FList->Relayout();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QFont font = FList->ItemFont();
  for (qint32 i = 0; i < FList->Count(); ++i) {
    const QRectF r = FList->ItemRect(i);
    // Rows run from top to bottom: those above the view are skipped, and the first one below it
    // ends the loop, so hidden rows are not laid out for painting.
    if (r.bottom() < 0) continue;
    if (r.top() > Height()) break;
    TKitListBoxItem* item = FList->FItems[size_t(i)].get();
    const bool selected = i == FList->FItemIndex;
    const TAlphaColor fill = selected ? FList->SelectedFillColor() : FList->ItemFillColor();
    // Colour 0 means no fill, and the list's own background stays visible.
    if (fill) painter.fillRect(r, ToQColor(fill));
    if (!selected && FList->ItemStrokeColor()) {
      painter.setPen(ToQColor(FList->ItemStrokeColor()));
      painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
    TAlphaColor text = selected ? FList->SelectedFontColor() : FList->ItemFontColor();
    // The grey of a disabled item replaces the selected colour too.
    if (!item->Enabled()) text = 0xFF9A9A9A;
    TKitHtmlDocument* doc = item->Document(font, ToQColor(text), r.width() - 2 * kItemPadding);
    // Centres the text: a 16-high document in a 24-high row starts 4 lower. One taller than a
    // fixed row would give a negative shift, so it starts at the row's top and the clip cuts its
    // end.
    const float top = float(r.top() + std::max(0.0, (r.height() - doc->size().height()) / 2));
    doc->Draw(painter, QPointF(r.left() + kItemPadding, top), r, ToQColor(text));
  }
  if (FList->ShowFocus() && !FList->DisableFocusEffect() && IsFocused() && FList->FItemIndex >= 0) {
    // Dotted in the selected text's colour just inside the item, so it shows on the selection.
    painter.setPen(QPen(ToQColor(FList->SelectedFontColor()), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(FList->ItemRect(FList->FItemIndex).adjusted(1.5, 1.5, -1.5, -1.5));
  }
  // Painted last, so the bar lies over the rows.
  ScrollBar().Paint(painter, 0x8064748B, 0);
}

void TKitListBoxTree::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TControl::MouseDown(b, s, x, y);
  // Cleared first, so that a press taken by the scroll bar leaves no item for the release to
  // click.
  FPressed = -1;
  if (!FList) return;
  float offset = 0;
  if (b == mbLeft && const_cast<TKitScrollBar&>(ScrollBar()).Press(x, y, offset)) {
    // The bar may take a press without starting a drag. The new offset is applied either way.
    FBarDragging = FBar.Dragging();
    FList->SetScrollOffset(offset);
    return;
  }
  // The point is in the tree's coordinates and ItemAtPoint wants the list's, so the tree's top is
  // added: under a 24-high header, y = 10 becomes 34.
  FPressed = FList->ItemAtPoint(x, y + Position()->Y());
  FDragging = false;
  // A disabled item is remembered as pressed but not selected.
  if (b == mbLeft && FPressed >= 0 && FList->FItems[size_t(FPressed)]->Enabled()) FList->SetItemIndex(FPressed);
}

void TKitListBoxTree::MouseMove(TShiftState s, float x, float y) {
  TControl::MouseMove(s, x, y);
  if (FList && FBarDragging && s.Contains(ssLeft)) {
    FList->SetScrollOffset(FBar.Drag(x, y));
    return;
  }
  if (!FList || FPressed < 0 || !s.Contains(ssLeft)) return;
  // Either of the two properties is enough to allow the move.
  const bool canMove = FList->AllowReorder() || FList->DragDropMode() == TKitDragDropMode::ddmMove;
  if (!canMove) return;
  const QRectF r = FList->ItemRect(FPressed);
  // Movement sideways does not count. For a row from 24 to 48 the drag starts below 20 or above
  // 52, and it stays a drag even if the pointer comes back.
  if (!FDragging && (y < r.top() - kDragThreshold || y > r.bottom() + kDragThreshold)) FDragging = true;
}

void TKitListBoxTree::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TControl::MouseUp(b, s, x, y);
  // The end of a bar drag is handled before anything else, so it can neither click nor move an
  // item.
  if (FBarDragging) {
    FBarDragging = false;
    FBar.Release();
    return;
  }
  if (!FList) return;
  const qint32 at = FList->ItemAtPoint(x, y + Position()->Y());
  if (FPressed >= FList->Count()) FPressed = -1;  // a handler removed items meanwhile
  if (FDragging && FPressed >= 0) {
    // A drop off the rows goes to the first place when it is above the tree, otherwise to the
    // last.
    const qint32 to = at >= 0 ? at : (y < 0 ? 0 : FList->Count() - 1);
    FDragging = false;
    // A drop on the row it came from changes nothing and fires no event, not even a click.
    if (to != FPressed) {
      FList->MoveItem(FPressed, to);
      // Fired after the move, so the handler sees the new order.
      FList->OnReorder.Invoke(FList);
    }
  } else if (b == mbLeft && at >= 0 && at == FPressed && FList->FItems[size_t(at)]->Enabled()) {
    // A click needs the press and the release on the same enabled item.
    FList->OnItemClick.Invoke(FList, at);
  }
  FPressed = -1;
}

void TKitListBoxTree::DblClick() {
  TControl::DblClick();
  // The event carries the selected index; there is no hit test here.
  if (FList && FList->FItemIndex >= 0) FList->OnItemDblClick.Invoke(FList, FList->FItemIndex);
}

bool TKitListBoxTree::MouseWheel(TShiftState shift, qint32 delta) {
  if (TControl::MouseWheel(shift, delta)) return true;
  if (!FList) return false;
  const float before = FList->ScrollOffset();
  // One notch is a delta of 120 and moves three default rows, 72 units. A negative delta raises
  // the offset, which scrolls down.
  FList->SetScrollOffset(before - delta / 120.0f * 3 * kDefaultItemHeight);
  // SetScrollOffset clamps, so at either end the offset stays the same and the wheel is reported
  // as unused.
  return FList->ScrollOffset() != before;
}

void TKitListBoxTree::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TControl::KeyDown(key, keyChar, shift);
  if (!FList || FList->Count() == 0) return;
  // With nothing selected this is -1, so Down gives 0, and Up gives max(-2, 0), which is 0 too.
  qint32 i = FList->FItemIndex;
  if (key == VirtualKeys::vkDown) i = std::min(i + 1, FList->Count() - 1);
  else if (key == VirtualKeys::vkUp) i = std::max(i - 1, 0);
  else if (key == VirtualKeys::vkHome) i = 0;
  else if (key == VirtualKeys::vkEnd) i = FList->Count() - 1;
  else return;
  // Zero marks the key as used; keys not listed above return earlier and keep their value.
  key = 0;
  FList->SetItemIndex(i);
  // A handler of OnChange may have removed items by now; ScrollToItem checks the index itself.
  FList->ScrollToItem(i);
}

QV_CLASS(TKitListBoxTree, TControl)
QV_END_CLASS

// ---- TKitListBox ----

TKitListBox::TKitListBox(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 200, 200);
  SetClipChildren(true);
  FTree = new TKitListBoxTree(this);
  SetInternalChild(FTree);
  FTree->SetParent(this);
  // The tree fills what the padding leaves free, and Resize sets the top padding to make room for
  // the header.
  FTree->SetAlign(TAlignLayout::Client);
}

TKitListBox::~TKitListBox() {
  // The items are destroyed after this body, so they must not reach back into a list that is half
  // gone.
  for (auto& it : FItems) it->FList = nullptr;
}

TKitListBoxItem* TKitListBox::Items(qint32 index) const {
  if (index < 0 || index >= Count()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  // The list keeps ownership. The pointer survives inserts and moves, since just the owning
  // pointers change places, but not the removal of its item.
  return FItems[size_t(index)].get();
}

TKitListBoxItem* TKitListBox::AddItem(const QString& text) { return InsertItem(Count(), text); }

TKitListBoxItem* TKitListBox::InsertItem(qint32 index, const QString& text) {
  // The index is clamped, not refused: in a list of three, 99 appends and -5 inserts at the front.
  index = std::clamp(index, 0, Count());
  auto item = std::make_unique<TKitListBoxItem>(nullptr);
  // Set before the item knows its list: text over the limit raises while the list is untouched,
  // and the setter does not start a layout too early.
  item->SetText(text);
  item->FList = this;
  TKitListBoxItem* raw = item.get();
  FItems.insert(FItems.begin() + index, std::move(item));
  // Keeps the same item selected: with 2 selected, an insert at 1 makes it 3. OnChange stays quiet
  // because the selection itself is the same.
  if (FItemIndex >= index) ++FItemIndex;
  ItemsChanged();
  return raw;
}

void TKitListBox::Delete(qint32 index) {
  Items(index);  // the bounds check
  FItems.erase(FItems.begin() + index);
  if (FItemIndex == index) {
    // Deleting the selected item leaves nothing selected; no neighbour takes over.
    FItemIndex = -1;
    OnChange.Invoke(this);
  } else if (FItemIndex > index) {
    // The selected item moved up one place, so its index follows without an event.
    --FItemIndex;
  }
  ItemsChanged();
}

void TKitListBox::Clear() {
  FItems.clear();
  // Remembered before the reset, so OnChange fires only if something was selected, and only once
  // the list is consistent again.
  const bool had = FItemIndex >= 0;
  FItemIndex = -1;
  FScroll = 0;
  ItemsChanged();
  if (had) OnChange.Invoke(this);
}

void TKitListBox::MoveItem(qint32 from, qint32 to) {
  // Both lookups are bounds checks and raise before anything moves.
  Items(from);
  Items(to);
  if (from == to) return;
  // Held by pointer, because the move can shift the selected item's index even when another item
  // is the one moved.
  TKitListBoxItem* selected = Selected();
  auto item = std::move(FItems[size_t(from)]);
  FItems.erase(FItems.begin() + from);
  // The target is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B
  // C D, then gives B C A D.
  FItems.insert(FItems.begin() + to, std::move(item));
  if (selected) FItemIndex = selected->Index();
  ItemsChanged();
}

qint32 TKitListBox::IndexOfTag(qint64 tag) const {
  // Tags need not be unique; the first match wins.
  for (qint32 i = 0; i < Count(); ++i)
    if (FItems[size_t(i)]->Tag() == tag) return i;
  return -1;
}

void TKitListBox::SetItemIndex(qint32 v) {
  // In form text the index comes before the items: it waits for them.
  if (ComponentState().Contains(csLoading)) {
    FLoadedIndex = v;
    return;
  }
  // An index out of range clears the selection instead of raising.
  if (v < -1 || v >= Count()) v = -1;
  // OnChange reports real changes only, so setting the same index again is silent.
  if (v == FItemIndex) return;
  FItemIndex = v;
  FTree->Repaint();
  OnChange.Invoke(this);
}

void TKitListBox::Loaded() {
  // The inherited call has to end the loading state first, or SetItemIndex would merely store the
  // value again.
  TStyledControl::Loaded();
  // Here -2 means that no index is waiting; -1 cannot serve, since it is a valid index for no
  // selection.
  if (FLoadedIndex == -2) return;
  const qint32 v = FLoadedIndex;
  FLoadedIndex = -2;
  SetItemIndex(v);
}

void TKitListBox::SetFixedItemHeight(float v) {
  // Zero turns the fixed height off, and rows are measured from their text; negative values become
  // zero.
  FFixedItemHeight = std::max(0.0f, v);
  ItemsChanged();
}

void TKitListBox::SetShowHeader(bool v) {
  FShowHeader = v;
  // Resize sets the padding that makes or removes the room for the header.
  Resize();
  Repaint();
}

void TKitListBox::SetHeaderText(const QString& v) {
  FHeaderText = v;
  Repaint();
}

void TKitListBox::SetHeaderHeight(float v) {
  FHeaderHeight = std::max(0.0f, v);
  Resize();
}

void TKitListBox::SetDisableFocusEffect(bool v) {
  FNoFocusEffect = v;
  FTree->Repaint();
}

void TKitListBox::SetShowFocus(bool v) {
  FShowFocus = v;
  FTree->Repaint();
}

void TKitListBox::SetFontSize(float v) {
  FFontSize = std::clamp(v, 1.0f, 200.0f);
  ItemsChanged();
}

void TKitListBox::SetColour(int slot, TAlphaColor v) {
  // The slot is not checked, so callers must pass a valid index. Some slots are painted by the
  // list and others by the tree, hence both repaints; heights do not depend on colours, so the
  // layout stays.
  FColors[slot] = v;
  Repaint();
  FTree->Repaint();
}

// Measuring and painting both take their font from here, so the measured heights fit what is
// drawn.
QFont TKitListBox::ItemFont() const {
  QFont f;
  f.setFamily(TFont::DefaultFamily());
  f.setPointSizeF(FFontSize);
  return f;
}

void TKitListBox::ItemsChanged() {
  FLayoutDirty = true;
  // Inside BeginUpdate and EndUpdate only the mark is set, so adding many items costs one layout
  // at the end.
  if (IsUpdating()) return;
  // Setting the offset to itself clamps it again, because the content may have become shorter. It
  // repaints only when the offset changes, hence the repaint below.
  SetScrollOffset(FScroll);
  FTree->Repaint();
}

void TKitListBox::BeginUpdate() { TStyledControl::BeginUpdate(); }

void TKitListBox::EndUpdate() {
  TStyledControl::EndUpdate();
  // With nested updates, only the outermost end brings the list up to date.
  if (!IsUpdating()) ItemsChanged();
}

float TKitListBox::ItemHeightOf(qint32 index) const {
  if (FFixedItemHeight > 0) return FFixedItemHeight;
  TKitListBoxItem* item = FItems[size_t(index)].get();
  // The text width is the control's less the padding on both sides. The floor of 1 keeps a very
  // narrow list from passing a negative width, which would mean no wrapping at all.
  const TKitHtmlDocument* doc = item->Document(ItemFont(), ToQColor(FColors[4]), std::max(1.0f, Width() - 2 * kItemPadding));
  // A document 15.2 high is rounded up to 16 and gives a row of 28; one of 10 would give 22 and is
  // raised to 24.
  return std::max(kDefaultItemHeight, float(std::ceil(doc->size().height())) + 2 * kItemPadding);
}

// FTops holds one entry more than there are items: row i runs from entry i to entry i + 1, and the
// last is the total height. Three rows of 24 give 0, 24, 48, 72, and an empty list gives a single
// 0, so ContentHeight can always read the back.
void TKitListBox::Relayout() const {
  // The size test catches items added or removed before the mark is set, as when Delete fires
  // OnChange ahead of ItemsChanged.
  if (!FLayoutDirty && FTops.size() == FItems.size() + 1) return;
  FTops.resize(FItems.size() + 1);
  float y = 0;
  for (qint32 i = 0; i < Count(); ++i) {
    FTops[size_t(i)] = y;
    y += ItemHeightOf(i);
  }
  FTops[FItems.size()] = y;
  FLayoutDirty = false;
}

float TKitListBox::ContentHeight() const {
  Relayout();
  return FTops.back();
}

QRectF TKitListBox::ItemRect(qint32 index) const {
  if (index < 0 || index >= Count()) return {};
  Relayout();
  // Scrolling is applied here and not stored in the tops, so it needs no new layout. A top of 48
  // at offset 30 gives 18; rows scrolled out above get negative values.
  const float top = FTops[size_t(index)] - FScroll;
  return QRectF(0, top, FTree->Width(), FTops[size_t(index) + 1] - FTops[size_t(index)]);
}

qint32 TKitListBox::ItemAtPoint(float x, float y) const {
  const float ty = y - FTree->Position()->Y() + FScroll;
  // The last test keeps the header out. With a 24-high header and an offset of 50, y = 10 would
  // otherwise become 36 and hit a hidden row.
  if (x < 0 || x >= Width() || ty < 0 || y < FTree->Position()->Y()) return -1;
  Relayout();
  // Finds the first top beyond the point; the row before it is the one hit. With tops 0, 24, 48,
  // 72, a point at 24 finds 48 and gives row 1, so an edge belongs to the row below it. Past the
  // end the result equals Count and is turned into -1.
  const auto it = std::upper_bound(FTops.begin(), FTops.end(), ty);
  const qint32 i = qint32(it - FTops.begin()) - 1;
  return i >= 0 && i < Count() ? i : -1;
}

void TKitListBox::SetScrollOffset(float v) {
  // Content of 720 in a view of 200 scrolls to 520 at most; content shorter than the view stays at
  // 0.
  const float maxScroll = std::max(0.0f, ContentHeight() - FTree->Height());
  v = std::clamp(v, 0.0f, maxScroll);
  if (v == FScroll) return;
  FScroll = v;
  FTree->Repaint();
}

void TKitListBox::ScrollToItem(qint32 index) {
  if (index < 0 || index >= Count()) return;
  const QRectF r = ItemRect(index);
  // Scrolls no further than needed: a row above the view is brought to its top edge, one below to
  // its bottom edge. With a view of 200 and a row ending at 240, the offset grows by 40.
  if (r.top() < 0) SetScrollOffset(FScroll + float(r.top()));
  else if (r.bottom() > FTree->Height()) SetScrollOffset(FScroll + float(r.bottom()) - FTree->Height());
}

void TKitListBox::Resize() {
  TStyledControl::Resize();
  Padding()->SetTop(FShowHeader ? FHeaderHeight : 0);
  // Measured rows wrap to the width and must be measured again; fixed ones do not depend on it.
  if (FFixedItemHeight <= 0) FLayoutDirty = true;
}

void TKitListBox::Paint(QPainter& painter) {
  // Slot 0 is the background and slot 1 the border, and 0 as a colour leaves either out. The
  // header is filled from slot 7 and written in slot 4, the colour ItemHeightOf also measures
  // with.
  if (FColors[0]) painter.fillRect(LocalRect(), ToQColor(FColors[0]));
  if (FShowHeader && FHeaderHeight > 0) {
    const QRectF h(0, 0, Width(), FHeaderHeight);
    painter.fillRect(h, ToQColor(FColors[7]));
    painter.setPen(ToQColor(FColors[4]));
    painter.drawText(h.adjusted(kItemPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, FHeaderText);
  }
  if (FColors[1]) {
    painter.setPen(QPen(ToQColor(FColors[1]), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-unit inset keeps the one-wide line inside the control.
    painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

bool TKitListBox::HeaderAtPoint(float x, float y) const {
  // The lower edge is excluded, so with a height of 24 a point at y = 24 belongs to the rows.
  return FShowHeader && FHeaderHeight > 0 && x >= 0 && x < Width() && y >= 0 && y < FHeaderHeight;
}

void TKitListBox::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  FHeaderPressed = b == mbLeft && HeaderAtPoint(x, y);
}

void TKitListBox::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  // As with items, a click needs both the press and the release on the header.
  const bool click = FHeaderPressed && b == mbLeft && HeaderAtPoint(x, y);
  // Cleared before the event, so the handler finds no press pending.
  FHeaderPressed = false;
  if (click) OnHeaderClick.Invoke(this);
}

// The items themselves are not published here; the registration below stores them in form text.
QV_CLASS(TKitListBox, TStyledControl)
  .Factory(ComponentFactory<TKitListBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitListBox(AOwner); }).Params({"AOwner"})
  .Property("Count", &TKitListBox::Count)
  .IndexedProperty("Items", &TKitListBox::Items).Params({"Index"})
  .Property("ItemIndex", &TKitListBox::ItemIndex, &TKitListBox::SetItemIndex).Published().Default(-1)
  .Property("Selected", &TKitListBox::Selected)
  .Property("FixedItemHeight", &TKitListBox::FixedItemHeight, &TKitListBox::SetFixedItemHeight).Published().Default(0.0)
  .Property("ShowHeader", &TKitListBox::ShowHeader, &TKitListBox::SetShowHeader).Published().Default(false)
  .Property("HeaderText", &TKitListBox::HeaderText, &TKitListBox::SetHeaderText).Published().Default("")
  .Property("HeaderHeight", &TKitListBox::HeaderHeight, &TKitListBox::SetHeaderHeight).Published().Default(24.0)
  .Property("AllowReorder", &TKitListBox::AllowReorder, &TKitListBox::SetAllowReorder).Published().Default(false)
  .Property("DragDropMode", &TKitListBox::DragDropMode, &TKitListBox::SetDragDropMode).Published().Default(0)
  .Property("ShowFocus", &TKitListBox::ShowFocus, &TKitListBox::SetShowFocus).Published().Default(true)
  .Property("DisableFocusEffect", &TKitListBox::DisableFocusEffect, &TKitListBox::SetDisableFocusEffect).Published().Default(false)
  .Property("FontSize", &TKitListBox::FontSize, &TKitListBox::SetFontSize).Published().Default(12.0)
  .Property("FillColor", &TKitListBox::FillColor, &TKitListBox::SetFillColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("StrokeColor", &TKitListBox::StrokeColor, &TKitListBox::SetStrokeColor).As("TAlphaColor").Published().Default(qint64(0xFFD4DBE4))
  .Property("ItemFillColor", &TKitListBox::ItemFillColor, &TKitListBox::SetItemFillColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("ItemStrokeColor", &TKitListBox::ItemStrokeColor, &TKitListBox::SetItemStrokeColor).As("TAlphaColor").Published().Default(0)
  .Property("ItemFontColor", &TKitListBox::ItemFontColor, &TKitListBox::SetItemFontColor).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("SelectedFillColor", &TKitListBox::SelectedFillColor, &TKitListBox::SetSelectedFillColor).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("SelectedFontColor", &TKitListBox::SelectedFontColor, &TKitListBox::SetSelectedFontColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("HeaderFillColor", &TKitListBox::HeaderFillColor, &TKitListBox::SetHeaderFillColor).As("TAlphaColor").Published().Default(qint64(0xFFF4F6F8))
  .Property("TreeView", &TKitListBox::TreeView)
  .Property("OnChange", &TKitListBox::OnChange, &TKitListBox::OnChange).Published()
  .Property("OnItemClick", &TKitListBox::OnItemClick, &TKitListBox::OnItemClick).Published()
  .Property("OnItemDblClick", &TKitListBox::OnItemDblClick, &TKitListBox::OnItemDblClick).Published()
  .Property("OnReorder", &TKitListBox::OnReorder, &TKitListBox::OnReorder).Published()
  .Property("OnHeaderClick", &TKitListBox::OnHeaderClick, &TKitListBox::OnHeaderClick).Published()
  .Method("HeaderAtPoint", &TKitListBox::HeaderAtPoint).Params({"X", "Y"})
  .Method("AddItem", &TKitListBox::AddItem).Params({"AText"})
  .Method("InsertItem", &TKitListBox::InsertItem).Params({"AIndex", "AText"})
  .Method("Delete", &TKitListBox::Delete).Params({"AIndex"})
  .Method("Clear", &TKitListBox::Clear)
  .Method("MoveItem", &TKitListBox::MoveItem).Params({"AFrom", "ATo"})
  .Method("IndexOfTag", &TKitListBox::IndexOfTag).Params({"ATag"})
  .Method("ItemAtPoint", &TKitListBox::ItemAtPoint).Params({"X", "Y"})
  .Method("ScrollToItem", &TKitListBox::ScrollToItem).Params({"AIndex"})
  .Method("BeginUpdate", &TKitListBox::BeginUpdate)
  .Method("EndUpdate", &TKitListBox::EndUpdate)
QV_END_CLASS

namespace {
// "Items = < item Text = '...' Tag = 1 DataString = '...' Enabled = False end >": the items
// in order, each with what differs from a new item.
[[maybe_unused]] const bool gItemsRegistered = [] {
  // Runs once during static initialisation; the constant exists just to make that happen. The
  // first function turns the list into a form-text value, the second fills the list from one.
  RegisterObjDefinedProperty(
      TKitListBox::StaticClass(),
      {QStringLiteral("Items"),
       [](const TObject* o, TObjValue& v) {
         auto* list = static_cast<const TKitListBox*>(o);
         // An empty list has nothing to write.
         if (list->Count() == 0) return false;
         v = KitFormText::Collection();
         for (qint32 i = 0; i < list->Count(); ++i) {
           const TKitListBoxItem* it = list->Items(i);
           // Values equal to a new item's are left out. The reader starts each item from the same
           // defaults, so a round trip restores them.
           std::vector<TObjProperty> props;
           if (!it->Text().isEmpty()) props.push_back({QStringLiteral("Text"), TObjValue::String(it->Text()), 0});
           if (it->Tag()) props.push_back({QStringLiteral("Tag"), TObjValue::Integer(it->Tag()), 0});
           if (!it->DataString().isEmpty())
             props.push_back({QStringLiteral("DataString"), TObjValue::String(it->DataString()), 0});
           if (!it->Enabled()) props.push_back({QStringLiteral("Enabled"), KitFormText::Boolean(false), 0});
           v.CollectionItems.push_back(std::move(props));
         }
         return true;
       },
       [](TObject* o, const TObjValue& v) {
         auto* list = static_cast<TKitListBox*>(o);
         const auto& items = KitFormText::Items(v, "Items");
         // Every value is checked before the list changes: a bad line keeps the list as it was.
         struct Item {
           QString Text, Data;
           qint64 Tag = 0;
           bool Enabled = true;
         };
         std::vector<Item> read;
         for (const auto& props : items) {
           Item it;
           // Property names match in any letter case, a repeated one overwrites the earlier value,
           // and an unknown one raises while the list is still unchanged.
           for (const TObjProperty& p : props) {
             if (p.Name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) it.Text = KitFormText::String(p.Value, "Text");
             else if (p.Name.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0) it.Tag = KitFormText::Integer(p.Value, "Tag");
             else if (p.Name.compare(QLatin1String("DataString"), Qt::CaseInsensitive) == 0)
               it.Data = KitFormText::String(p.Value, "DataString");
             else if (p.Name.compare(QLatin1String("Enabled"), Qt::CaseInsensitive) == 0)
               it.Enabled = KitFormText::Boolean(p.Value, "Enabled");
             else throw EConvertError(QStringLiteral("Unknown item property %1").arg(p.Name));
           }
           KitHtml::Sanitize(it.Text);  // the markup limit, before anything changes
           read.push_back(std::move(it));
         }
         // The texts passed the length limit above, so AddItem does not raise for it between here
         // and EndUpdate, which would leave the update open.
         list->BeginUpdate();
         // This also drops the selection. An index read from the same form waits in FLoadedIndex
         // and is applied by Loaded once the items are there.
         list->Clear();
         for (const Item& it : read) {
           TKitListBoxItem* item = list->AddItem(it.Text);
           item->SetTag(it.Tag);
           item->SetDataString(it.Data);
           item->SetEnabled(it.Enabled);
         }
         list->EndUpdate();
       }});
  return true;
}();
}  // namespace
