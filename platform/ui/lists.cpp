/*
 * Implements two scrolling row controls and exposes their properties to the class registry. In the
 * list box each row is a child control that finds its list through its parents and reports joins,
 * departures, clicks and selection to it; the list keeps the row order and the selected index. The
 * list view has no child rows: its items are plain data, and Paint lays out the appearance objects
 * for each visible item, taking text, picture and visibility from drawables created on demand.
 * Rows on screen are the filtered items, while ItemIndex counts in the full item list, so clicks
 * are mapped from one to the other.
 */
#include "platform/ui/lists.h"

#include "platform/objtext/objidents.h"
#include "platform/ui/edits.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/canvas.h"

#include <QPainter>
#include <QScopedValueRollback>

#include <algorithm>

namespace {
constexpr TAlphaColor kSelection = 0xFFCCE4F7, kRowLine = 0xFFE5E7EB;
constexpr TAlphaColor kPullBand = 0xFFF3F4F6, kEditFrame = 0xFF9CA3AF, kEditChecked = 0xFF1F61B0;
}

// ---- TListBoxItemData ----

TListBoxItemData::TListBoxItemData(TListBoxItem* item) : FItem(item), FBitmap(std::make_unique<TBitmap>()) {
  // The bitmap reports its own edits here, so changing the picture in place repaints the row
  // without going through SetBitmap. FItem is null for data created without an item, hence the
  // test.
  FBitmap->OnChange = [this] {
    if (FItem) FItem->Repaint();
  };
}

TListBoxItemData::~TListBoxItemData() = default;

// The text is not stored here but read from and written to the item. Data without an item
// therefore reads as an empty text and drops any text set on it.
QString TListBoxItemData::Text() const { return FItem ? FItem->Text() : QString(); }

void TListBoxItemData::SetText(const QString& v) {
  if (FItem) FItem->SetText(v);
}

void TListBoxItemData::SetDetail(const QString& v) {
  if (v == FDetail) return;
  FDetail = v;
  if (FItem) FItem->Repaint();
}

// Copies picture, detail and text from data of the same type. Each step goes through a setter or
// the bitmap's Assign, so the row learns of the change; a source of another type, or null, is left
// to the base class.
void TListBoxItemData::Assign(const TPersistent* source) {
  if (auto* d = dynamic_cast<const TListBoxItemData*>(source)) {
    FBitmap->Assign(d->Bitmap());
    SetDetail(d->Detail());
    SetText(d->Text());
    return;
  }
  TPersistent::Assign(source);
}

// ---- TListBoxItem ----

TListBoxItem::TListBoxItem(TComponent* AOwner)
    : TTextControl(AOwner), FItemData(std::make_unique<TListBoxItemData>(this)) {
  // The platform default flag set here is what ItemAdded tests when it decides whether the row
  // takes the list's ItemHeight.
  SetBounds(0, 0, 100, 19);
  Size()->SetPlatformDefault(true);
  SetAlign(TAlignLayout::Top);
}

// Leaves the list before the base destructor runs, so the list holds no pointer to a dead row.
// TListBox::Clear depends on this to shrink its list of rows.
TListBoxItem::~TListBoxItem() {
  if (FList) FList->ItemRemoved(this);
  FList = nullptr;
}

// Moves the row between lists when its parent changes. If the nearest list is still the same one
// nothing happens, so the row keeps its index and the selection stays as it is.
void TListBoxItem::ParentChanged() {
  TTextControl::ParentChanged();
  TListBox* now = ListBox();
  if (now == FList) return;
  if (FList) FList->ItemRemoved(this);
  FList = now;
  if (FList) FList->ItemAdded(this);
}

// Walks up all ancestors instead of looking at the direct parent, because rows sit inside the
// list's scroll content. Returns null for a row outside a list box.
TListBox* TListBoxItem::ListBox() const {
  for (TFmxObject* p = Parent(); p; p = p->Parent())
    if (auto* l = dynamic_cast<TListBox*>(p)) return l;
  return nullptr;
}

void TListBoxItem::SetIsSelected(bool v) {
  if (v == FIsSelected) return;
  FIsSelected = v;
  Repaint();
  // Selecting a row makes the list update its index and deselect the other rows. FIsSelected is
  // already set at this point, so the list's pass over the rows skips this one. While the list
  // loads, the index is left to TListBox::Loaded.
  if (v && FList && !FList->IsLoading()) FList->Select(this);
}

void TListBoxItem::SetIsChecked(bool v) {
  FIsChecked = v;
  Repaint();
}

QRectF TListBoxItem::ImageRect() const {
  const TBitmap* b = FItemData->Bitmap();
  // A height of 4 or less leaves no room after the margins, and an empty bitmap would make the
  // scale divide by zero.
  if (b->IsEmpty() || Height() <= 4) return QRectF();
  // Fits a square of the item's height less 2 on each side, keeping the aspect ratio.
  const double side = Height() - 4;
  // The smaller ratio wins so that both sides fit. With a height of 19 the square is 15; a 30 x 20
  // bitmap gets the scale min(0.5, 0.75) = 0.5, is drawn 15 x 10, and lands at x 4, y 4.5.
  const double scale = std::min(side / b->Width(), side / b->Height());
  const double w = b->Width() * scale, h = b->Height() * scale;
  return QRectF(4 + (side - w) / 2, 2 + (side - h) / 2, w, h);
}

// Works from the outside in: the image takes space at the left, the detail at the right, and the
// item's own text gets what remains of textRect.
void TListBoxItem::Paint(QPainter& painter) {
  if (FIsSelected) painter.fillRect(LocalRect(), ToQColor(kSelection));
  QRectF textRect = LocalRect().adjusted(4, 0, -4, 0);
  const QRectF image = ImageRect();
  if (!image.isEmpty()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(image, FItemData->Bitmap()->Image());
    // The text starts after the whole square, not after the scaled picture, so texts line up in
    // rows of equal height whatever the picture's shape. At height 19 that is 4 + 15 + 4 = 23.
    textRect.setLeft(4 + (Height() - 4) + 4);
  }
  const QString detail = FItemData->Detail();
  if (!detail.isEmpty()) {
    QFont font = Font()->ToQFont();
    painter.setFont(font);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    const QFontMetricsF fm(font);
    // The detail gets at most half of the space left and is elided beyond that. In a row 100 wide
    // without an image the space is 92, so the detail is cut at 46.
    const double w = std::min(fm.horizontalAdvance(detail), textRect.width() / 2);
    const QRectF detailRect(textRect.right() - w, 0, w, Height());
    painter.drawText(detailRect, Qt::AlignVCenter | Qt::AlignRight, fm.elidedText(detail, Qt::ElideRight, w));
    textRect.setRight(detailRect.left() - 4);
  }
  PaintText(painter, textRect);
}

void TListBoxItem::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TTextControl::MouseDown(b, s, x, y);
  if (b == mbLeft)
    if (TListBox* l = ListBox()) l->ItemClicked(this);
}

// ---- TListBox ----

TListBox::TListBox(TComponent* AOwner) : TVertScrollBox(AOwner), FItems(std::make_unique<TStringList>()) {
  SetCanFocus(true);
  // Each reported change of the lines rebuilds the rows made from them. The destructor clears this
  // callback because it captures the list.
  FItems->OnChange = [this](TStringList&) { StringsChanged(); };
}

// Cuts the links in both directions before the members go away. A row destroyed later finds FList
// null and does not call ItemRemoved on a list that is already being torn down.
TListBox::~TListBox() {
  FItems->OnChange = nullptr;
  for (TListBoxItem* i : FItemsList) i->FList = nullptr;
  FItemsList.clear();
}

TListBoxItem* TListBox::ListItems(int index) const {
  if (index < 0 || index >= FItemsList.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItemsList[index];
}

// Appends in the order in which rows join, and that order is what ItemIndex counts. A row already
// present is ignored, so it cannot appear twice.
void TListBox::ItemAdded(TListBoxItem* item) {
  if (FItemsList.contains(item)) return;
  FItemsList.append(item);
  if (item->Size()->PlatformDefault()) item->SetHeight(FItemHeight);
}

// Keeps FItemIndex on the same row. With index 3 selected, removing row 1 makes it 2 without an
// event, since the selected row is unchanged; removing row 3 itself makes it -1 and fires
// OnChange. A row that is not in the list is ignored.
void TListBox::ItemRemoved(TListBoxItem* item) {
  const qsizetype i = FItemsList.indexOf(item);
  if (i < 0) return;
  FItemsList.removeAt(i);
  if (i == FItemIndex) {
    FItemIndex = -1;
    OnChange.Invoke(this);
  } else if (i < FItemIndex) {
    --FItemIndex;
  }
}

void TListBox::SetItemIndex(qint32 v) {
  // During loading the rows may not exist yet, so the value is stored without a range check and
  // Loaded settles it later.
  if (IsLoading()) {
    FItemIndex = v;
    return;
  }
  // An index out of range means no selection, not an error. An unchanged index returns before any
  // event fires.
  if (v < -1 || v >= Count()) v = -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  for (int i = 0; i < Count(); ++i) {
    TListBoxItem* it = FItemsList[i];
    if (it->IsSelected() != (i == v)) {
      // Setting a row's selected state calls back into Select; the guard makes that call return at
      // once. It is restored before OnChange, so a handler can select another row.
      QScopedValueRollback<bool> guard(FSyncing, true);
      it->SetIsSelected(i == v);
    }
  }
  OnChange.Invoke(this);
}

void TListBox::SetItemHeight(float v) {
  // The lower bound of 1 keeps rows from getting a zero or negative height.
  FItemHeight = std::max(1.0f, v);
  for (TListBoxItem* it : FItemsList) it->SetHeight(FItemHeight);
}

// Entry point for a row that was selected through its own property. A row not in the list gives
// index -1, which clears the selection.
void TListBox::Select(TListBoxItem* item) {
  if (FSyncing) return;
  SetItemIndex(int(FItemsList.indexOf(item)));
}

// OnChange comes first, and only if the index moves; OnItemClick follows on each click, also on
// the row that is already selected.
void TListBox::ItemClicked(TListBoxItem* item) {
  SetItemIndex(int(FItemsList.indexOf(item)));
  OnItemClick.Invoke(this, item);
}

// Removes the rows added as objects as well as those made from lines. The guard keeps
// StringsChanged from running while the lines are cleared. The loop that follows ends because each
// freed row takes itself out of FItemsList through ItemRemoved, which also fires OnChange when the
// selected row goes.
void TListBox::Clear() {
  QScopedValueRollback<bool> guard(FSyncing, true);
  FItems->Clear();
  while (!FItemsList.isEmpty()) TObject::Free(FItemsList.last());
  FItemIndex = -1;
}

// Rebuilds the rows of the lines from scratch and leaves rows added as objects alone. New rows are
// appended after those, so with two object rows the first line has index 2. If the selected row
// came from a line, freeing it resets ItemIndex to -1 and fires OnChange.
void TListBox::StringsChanged() {
  if (FSyncing) return;
  // Items from lines are the list's own: made here, never written as objects.
  BeginUpdate();
  // Iterates over a copy, because freeing a row makes ItemRemoved change FItemsList during the
  // loop.
  for (TListBoxItem* it : QList<TListBoxItem*>(FItemsList))
    if (IsInternalChild(it)) TObject::Free(it);
  for (int i = 0; i < FItems->Count(); ++i) {
    auto* it = new TListBoxItem(this);
    SetInternalChild(it);
    it->SetText(FItems->Strings(i));
    // Into the scroll content, where an internal child is not put by itself: the rows
    // scroll like items added as objects.
    it->SetParent(Content());
  }
  EndUpdate();
}

// Applies the index stored while loading, now that the rows can be counted; one out of range
// becomes -1. FItemIndex is set before the row is selected, so the row's call back into
// SetItemIndex finds no change and loading fires no OnChange from here.
void TListBox::Loaded() {
  TVertScrollBox::Loaded();
  const qint32 index = FItemIndex;
  FItemIndex = -1;
  if (index >= 0 && index < Count()) {
    FItemIndex = index;
    FItemsList[index]->SetIsSelected(true);
  }
}

// The base class sees the key first. Setting the key to 0 marks it as used; at either end of the
// list it is left untouched. With nothing selected, Down goes from -1 to the first row.
void TListBox::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TVertScrollBox::KeyDown(key, keyChar, shift);
  if (key == VirtualKeys::vkDown && FItemIndex + 1 < Count()) SetItemIndex(FItemIndex + 1), key = 0;
  else if (key == VirtualKeys::vkUp && FItemIndex > 0) SetItemIndex(FItemIndex - 1), key = 0;
}

// ---- TListViewItem ----

TListViewItem::~TListViewItem() { qDeleteAll(FDrawables); }

void TListViewItem::SetText(const QString& v) {
  FText = v;
  if (FOwner) FOwner->ItemChanged();
}

// Position in the full list, not among the filtered rows, found by a linear search. An item
// without an owner gives -1.
qint32 TListViewItem::Index() const { return FOwner ? qint32(FOwner->FItems.indexOf(const_cast<TListViewItem*>(this))) : -1; }

// Names are stored in upper case, so lookups ignore case. The value goes in before FindDrawable,
// which may create the drawable from FData; one that exists already gets the new text from
// SetText. Data under a name the appearance lacks is kept but has no drawable.
void TListViewItem::SetData(const QString& name, const Variant& v) {
  FData.insert(name.toUpper(), v);
  if (TListItemDrawable* d = FindDrawable(name)) d->SetText(VarToStr(v));
  if (FOwner) FOwner->ItemChanged();
}

TListItemDrawable::TListItemDrawable() : FBitmap(std::make_unique<TBitmap>()) {
  FBitmap->OnChange = [this] {
    if (OnChanged) OnChanged();
  };
}

// Detaches the callback first, so the bitmap cannot call into a drawable that is being destroyed.
TListItemDrawable::~TListItemDrawable() { FBitmap->OnChange = nullptr; }

void TListItemDrawable::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  if (OnChanged) OnChanged();
}

// Creates drawables on first use and caches them under the upper-case name; the item owns them.
// The pointer stays valid until AppearanceChanged or the end of the item. An item without an owner
// can return only what is cached already.
TListItemDrawable* TListViewItem::FindDrawable(const QString& name) {
  const QString key = name.toUpper();
  if (auto it = FDrawables.constFind(key); it != FDrawables.constEnd()) return it.value();
  if (!FOwner) return nullptr;
  for (const TAppearanceObject& o : FOwner->FAppearance)
    if (o.Name.toUpper() == key) {
      auto* d = new TListItemDrawable;
      d->Name = o.Name;
      d->SetVisible(o.Visible);
      d->SetText(FData.contains(key) ? VarToStr(FData.value(key)) : o.DefaultText);
      // Connected last, so setting up the drawable requests no repaint. That matters because Paint
      // itself calls FindDrawable.
      d->OnChanged = [this] {
        if (FOwner) FOwner->ItemChanged();
      };
      FDrawables.insert(key, d);
      return d;
    }
  return nullptr;
}

// ---- TTextObjectAppearance ----

TTextObjectAppearance::TTextObjectAppearance(TListView* owner, const QString& name) : FOwner(owner), FName(name) {
  FDetached.Name = name;
  // The fallback settings start hidden, so an appearance without this object reports it as not
  // visible.
  FDetached.Visible = false;
}

// Compares addresses: Target returns FDetached itself exactly when no object of the name was
// found.
bool TTextObjectAppearance::InAppearance() const { return &Target() != &FDetached; }

const TAppearanceObject& TTextObjectAppearance::Target() const {
  return const_cast<TTextObjectAppearance*>(this)->Target();
}

// Searches by name on each call instead of keeping a pointer, since callers may replace or resize
// the appearance list at any time. The reference is good only until that list changes next.
TAppearanceObject& TTextObjectAppearance::Target() {
  for (TAppearanceObject& o : FOwner->AppearanceObjects())
    if (o.Name.compare(FName, Qt::CaseInsensitive) == 0) return o;
  return FDetached;
}

// Size, colour and alignment are read from the appearance at each paint, so a repaint is enough
// for them. Visibility is copied into each drawable when it is created and must be pushed to the
// rows. Settings held in FDetached affect no row, so nothing is repainted.
void TTextObjectAppearance::Changed(bool visibility) {
  if (!InAppearance()) return;
  // The rows' drawables stay (scripts may hold them); only their visibility follows.
  if (visibility)
    for (int i = 0; i < FOwner->ItemCount(); ++i)
      if (TListItemDrawable* d = FOwner->Item(i)->FindDrawable(FName)) d->SetVisible(Target().Visible);
  FOwner->Repaint();
}

void TTextObjectAppearance::SetVisible(bool v) {
  Target().Visible = v;
  Changed(true);
}

void TTextObjectAppearance::SetWidth(float v) {
  Target().Width = v;
  Changed(false);
}

void TTextObjectAppearance::SetHeight(float v) {
  Target().Height = v;
  Changed(false);
}

void TTextObjectAppearance::SetTextColor(TAlphaColor v) {
  Target().TextColor = v;
  Changed(false);
}

void TTextObjectAppearance::SetWordWrap(bool v) {
  Target().WordWrap = v;
  Changed(false);
}

void TTextObjectAppearance::SetTextAlign(TTextAlign v) {
  Target().TextAlign = v;
  Changed(false);
}

// ---- TListView ----

TTextObjectAppearance* TListView::TextObject() {
  // Created on first request. It refers back to the list, which owns it, and holds no copy of the
  // settings.
  if (!FTextObject) FTextObject = std::make_unique<TTextObjectAppearance>(this, QStringLiteral("Text"));
  return FTextObject.get();
}

TTextObjectAppearance* TListView::DetailObject() {
  if (!FDetailObject) FDetailObject = std::make_unique<TTextObjectAppearance>(this, QStringLiteral("Detail"));
  return FDetailObject.get();
}

TListView::TListView(TComponent* AOwner) : TStyledControl(AOwner) {
  SetCanFocus(true);
  SetClipChildren(true);
  SetBounds(0, 0, 200, 200);
  Size()->SetPlatformDefault(true);
  // The plain appearance: the text and, under it, the detail.
  TAppearanceObject text;
  text.Name = QStringLiteral("Text");
  // A width of 0 means the rest of the row, as ObjectRect resolves it. In the default row of 44
  // the text covers 2 to 24 and the detail 22 to 44.
  text.Width = 0;
  text.Height = 22;
  text.PlaceY = 2;
  TAppearanceObject detail = text;
  detail.Name = QStringLiteral("Detail");
  detail.PlaceY = 22;
  detail.TextColor = 0xFF6B7280;
  FAppearance = {text, detail};
}

TListView::~TListView() {
  // Clears the back pointers first, so nothing an item or its drawables do while being deleted
  // reaches the list.
  for (TListViewItem* i : FItems) i->FOwner = nullptr;
  qDeleteAll(FItems);
}

TListViewItem* TListView::Item(int index) const {
  if (index < 0 || index >= FItems.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItems[index];
}

TListViewItem* TListView::AddItem() {
  auto* it = new TListViewItem(this);
  FItems.append(it);
  Repaint();
  return it;
}

// Item throws on a bad index before anything has changed. As in the list box, deleting an earlier
// row shifts ItemIndex down without an event, and deleting the selected one resets it and fires
// OnChange.
void TListView::DeleteItem(int index) {
  TListViewItem* it = Item(index);
  FItems.removeAt(index);
  it->FOwner = nullptr;
  delete it;
  if (index == FItemIndex) FItemIndex = -1, OnChange.Invoke(this);
  else if (index < FItemIndex) --FItemIndex;
  Repaint();
}

void TListView::ItemGone(TListViewItem* item) { FItems.removeAll(item); }

// OnChange fires once, and only if something was selected; the handler then sees an empty list
// with the scroll already at 0.
void TListView::ClearItems() {
  for (TListViewItem* i : FItems) i->FOwner = nullptr;
  qDeleteAll(FItems);
  FItems.clear();
  FScroll = 0;
  if (FItemIndex != -1) FItemIndex = -1, OnChange.Invoke(this);
  Repaint();
}

void TListView::SetItemIndex(qint32 v) {
  // The index counts all items, so an item hidden by the search can be selected too.
  if (v < -1 || v >= ItemCount()) v = -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  Repaint();
  OnChange.Invoke(this);
}

void TListView::SetItemHeight(float v) {
  // The lower bound of 1 also protects MouseUp, which divides by this height.
  FItemHeight = std::max(1.0f, v);
  Repaint();
}

void TListView::SetSearchVisible(bool v) {
  if (v == FSearchVisible) return;
  FSearchVisible = v;
  if (v) {
    FSearchBox = new TSearchBox(this);
    SetInternalChild(FSearchBox);
    FSearchBox->SetAlign(TAlignLayout::Top);
    FSearchBox->SetParent(this);
    // A new search text changes which rows are shown, so the list goes back to the top instead of
    // keeping an offset that belonged to the previous rows.
    FSearchBox->OnChangeTracking = TNotifyEvent::Make(this, [](void* self, TObject*) {
      auto* lv = static_cast<TListView*>(self);
      lv->FScroll = 0;
      lv->Repaint();
    });
  } else {
    TObject::Free(FSearchBox);
    // VisibleItems and ListTop treat null as no search box, so the pointer must not outlive the
    // freed control.
    FSearchBox = nullptr;
  }
  Repaint();
}

void TListView::SetEditMode(bool v) {
  if (v == FEditMode) return;
  FEditMode = v;
  Repaint();
}

void TListView::SetPullToRefresh(bool v) {
  FPullToRefresh = v;
  // Switching the feature off in the middle of a pull puts the rows back at once.
  if (!v && FPull > 0) {
    FPull = 0;
    Repaint();
  }
}

// Call this after changing AppearanceObjects: the cached drawables hold the old names, visibility
// and default texts. They are deleted, so earlier results of FindDrawable become invalid. The
// items' data stays and fills the new drawables.
void TListView::AppearanceChanged() {
  for (TListViewItem* i : FItems) {
    qDeleteAll(i->FDrawables);
    i->FDrawables.clear();
  }
  Repaint();
}

void TListView::BeginUpdate() { TStyledControl::BeginUpdate(); }
void TListView::EndUpdate() { TStyledControl::EndUpdate(); }

// Matches the trimmed search text anywhere in the item's Text, ignoring case; the detail and other
// data are not searched. A position in the result is a row on screen and differs from ItemIndex
// while a filter is active.
QList<TListViewItem*> TListView::VisibleItems() const {
  const QString filter = FSearchBox ? FSearchBox->Text().trimmed() : QString();
  if (filter.isEmpty()) return FItems;
  QList<TListViewItem*> out;
  for (TListViewItem* i : FItems)
    if (i->Text().contains(filter, Qt::CaseInsensitive)) out << i;
  return out;
}

float TListView::ListTop() const { return FSearchBox ? FSearchBox->Height() : 0; }

void TListView::SetScrollOffset(float v) {
  const float content = float(VisibleItems().size()) * FItemHeight, view = Height() - ListTop();
  // Ten rows of 44 make 440; in a view of 200 the offset ends at 240. Three rows make 132 and fit,
  // and the inner max then gives 0, because clamp needs an upper bound not below the lower one.
  FScroll = std::clamp(v, 0.0f, std::max(0.0f, content - view));
  Repaint();
}

// Trailing objects measure their place from the right or bottom edge. In a row 200 wide, an object
// 24 wide with PlaceX 8 starts at 8, or at 168 when trailing. A width of 0 fills the row less
// PlaceX; a height of 0 takes the full row height.
QRectF TListView::ObjectRect(const TAppearanceObject& o, const QRectF& row) const {
  const float w = o.Width > 0 ? o.Width : float(row.width()) - o.PlaceX;
  const float h = o.Height > 0 ? o.Height : float(row.height());
  const float x = o.AlignTrailing ? float(row.right()) - o.PlaceX - w : float(row.left()) + o.PlaceX;
  const float y = o.VertTrailing ? float(row.bottom()) - o.PlaceY - h : float(row.top()) + o.PlaceY;
  return QRectF(x, y, w, h);
}

void TListView::Paint(QPainter& painter) {
  painter.fillRect(LocalRect(), Qt::white);
  const QList<TListViewItem*> items = VisibleItems();
  const float top = ListTop();
  painter.save();
  // Scrolled rows can start above the list's top, and the clip keeps them from painting over the
  // search box.
  painter.setClipRect(QRectF(0, top, Width(), Height() - top), Qt::IntersectClip);
  TCanvas canvas(&painter, Width(), Height());
  if (FPull > 0) {  // the pulled band over the first row: an arrow, turned once far enough
    const QRectF band(0, top, Width(), FPull);
    painter.fillRect(band, ToQColor(kPullBand));
    const bool armed = FPull >= kPullThreshold;
    canvas.Font()->SetSize(12);
    canvas.Font()->SetStyle(TFontStyles{});
    canvas.Fill()->SetColor(0xFF6B7280);
    canvas.FillText(TRectF::FromQt(band), armed ? QStringLiteral("\u2191") : QStringLiteral("\u2193"), false, 1,
                    TFillTextFlags{}, TTextAlign::Center, TTextAlign::Center);
  }
  for (int i = 0; i < items.size(); ++i) {
    const QRectF full(0, top + FPull + i * FItemHeight - FScroll, Width(), FItemHeight);
    // Rows fully outside the view are skipped, which also saves creating their drawables. With the
    // offset at 100 and no search box, row 1 spans -56 to -12 and is skipped; row 2 spans -12 to
    // 32 and is drawn.
    if (full.bottom() < top || full.top() > Height()) continue;
    TListViewItem* it = items[i];
    if (it == Selected()) painter.fillRect(full, ToQColor(kSelection));
    painter.fillRect(QRectF(0, full.bottom() - 1, Width(), 1), ToQColor(kRowLine));
    QRectF row = full;
    if (FEditMode) {  // the row's check box, its objects to the right of it
      const QRectF box(kEditGlyphWidth / 2 - 8, full.center().y() - 8, 16, 16);
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(ToQColor(it->Checked() ? kEditChecked : kEditFrame), 1.5));
      painter.setBrush(it->Checked() ? QBrush(ToQColor(kEditChecked)) : QBrush(Qt::NoBrush));
      painter.drawEllipse(box);
      if (it->Checked()) {
        painter.setPen(QPen(Qt::white, 2));
        const QPointF c = box.center();
        painter.drawPolyline(QPolygonF{c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)});
      }
      painter.restore();
      // Moves the left edge only, so leading objects shift by 32 and those with a width of 0
      // shrink, while trailing ones stay where they are.
      row.setLeft(kEditGlyphWidth);
    }
    for (const TAppearanceObject& o : FAppearance) {
      QString text;
      bool visible = o.Visible;
      const TBitmap* picture = nullptr;
      // The drawable overrides the appearance's visibility, so one row can hide an object that
      // other rows show.
      if (TListItemDrawable* d = it->FindDrawable(o.Name)) {
        text = d->Text();
        visible = d->Visible();
        picture = d->Bitmap();
      }
      if (o.ObjectKind == TAppearanceObject::Image) {
        if (visible && picture && !picture->IsEmpty()) {
          painter.setRenderHint(QPainter::SmoothPixmapTransform);
          painter.drawImage(ObjectRect(o, row), picture->Image());
        }
        continue;
      }
      // Data set under the name wins; without it the item's own Text replaces the drawable's
      // default text. The next line does the same for Detail.
      if (o.Name == QLatin1String("Text") && !it->HasData(o.Name)) text = it->Text();
      if (o.Name == QLatin1String("Detail") && !it->HasData(o.Name)) text = it->Detail();
      if (!visible) continue;
      // An accessory is drawn as a check mark whatever text its drawable holds.
      if (o.ObjectKind == TAppearanceObject::Accessory) text = QStringLiteral("\u2713");
      if (text.isEmpty()) continue;
      canvas.Font()->SetSize(o.FontSize > 0 ? o.FontSize : 12);
      canvas.Font()->SetStyle(o.Bold ? TFontStyles{fsBold} : TFontStyles{});
      canvas.Fill()->SetColor(o.TextColor);
      canvas.FillText(TRectF::FromQt(ObjectRect(o, row).adjusted(4, 0, -4, 0)), text, o.WordWrap, 1, TFillTextFlags{},
                      o.TextAlign, TTextAlign::Center);
    }
  }
  painter.restore();
}

void TListView::ClickItem(TListViewItem* item) {
  if (!item) return;
  if (FEditMode) {
    item->SetChecked(!item->Checked());
    Repaint();
  }
  // Uses the item's index in the full list, because its row number differs when the search hides
  // items. OnChange therefore comes before the hook and OnItemClick.
  SetItemIndex(item->Index());
  if (BeforeItemClick) BeforeItemClick(item);
  OnItemClick.Invoke(this, item);
}

void TListView::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  // Only a left press below the search box can start a pull.
  FPressing = b == mbLeft && y >= ListTop();
  FPulled = false;
  FPressY = y;
}

void TListView::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  // Pulling works only at the top of the list; with any scroll offset the drag is ignored here.
  if (!FPressing || !FPullToRefresh || FScroll > 0) return;
  const float pull = std::clamp(y - FPressY, 0.0f, kPullMax);
  // FPulled stays set until the release. Pulling to 70 and going back to 2 therefore ends in
  // neither a refresh nor a click.
  if (pull >= 4) FPulled = true;  // a drag: no click on release
  if (pull == FPull) return;
  FPull = pull;
  Repaint();
}

void TListView::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  const bool pressed = FPressing, pulled = FPulled;
  const float pull = FPull;
  // The state is copied and reset before any event fires, so handlers find the list at rest with
  // its rows back in place.
  FPressing = FPulled = false;
  if (b != mbLeft) return;
  if (pull > 0) {
    FPull = 0;
    Repaint();
  }
  if (pulled) {
    if (pressed && pull >= kPullThreshold) OnPullRefresh.Invoke(this);
    return;
  }
  if (y < ListTop()) return;
  // Inverts the row placement in Paint. With the top at 30, an offset of 20 and rows of 44, y =
  // 150 gives 140 / 44, which is row 3. Space below the last row clicks nothing.
  const int row = int((y - ListTop() + FScroll) / FItemHeight);
  const QList<TListViewItem*> items = VisibleItems();
  if (row >= 0 && row < items.size()) ClickItem(items[row]);
}

void TListView::PressTakenByDrag() {
  TStyledControl::PressTakenByDrag();
  FPressing = FPulled = false;
  if (FPull > 0) {
    FPull = 0;
    Repaint();
  }
}

bool TListView::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  const float before = FScroll;
  // A delta of 120 scrolls by one row, and a positive delta moves towards the top.
  SetScrollOffset(FScroll - delta / 120.0f * FItemHeight);
  // Reports the wheel as used only if the offset really moved, so at either end of the list it
  // counts as unhandled.
  return before != FScroll;
}

// ---- registration ----

QV_CLASS(TListBoxItemData, TPersistent)
  .Property("Bitmap", &TListBoxItemData::Bitmap, &TListBoxItemData::SetBitmap).Published()
  .Property("Detail", &TListBoxItemData::Detail, &TListBoxItemData::SetDetail).Published().Default(QString())
  .Property("Text", &TListBoxItemData::Text, &TListBoxItemData::SetText)
QV_END_CLASS

QV_CLASS(TListBoxItem, TTextControl)
  .Factory(ComponentFactory<TListBoxItem>())
  .Constructor("Create", [](TComponent* AOwner) { return new TListBoxItem(AOwner); }).Params({"AOwner"})
  .Property("Align", &TListBoxItem::Align, &TListBoxItem::SetAlign).Published().Default(int(TAlignLayout::Top))
  .Property("IsSelected", &TListBoxItem::IsSelected, &TListBoxItem::SetIsSelected).Published().Default(false)
  .Property("IsChecked", &TListBoxItem::IsChecked, &TListBoxItem::SetIsChecked).Published().Default(false)
  .Property("ItemData", &TListBoxItem::ItemData, &TListBoxItem::SetItemData).Published()
QV_END_CLASS

QV_CLASS(TListBox, TVertScrollBox)
  .Factory(ComponentFactory<TListBox>())
  .Constructor("Create", [](TComponent* AOwner) { return new TListBox(AOwner); }).Params({"AOwner"})
  .Property("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex).Published().Default(-1)
  .Property("ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).Published().Default(19.0)
  .Property("Count", &TListBox::Count)
  .Property("Selected", &TListBox::Selected)
  .IndexedProperty("ListItems", &TListBox::ListItems).Params({"Index"})
  .Property("OnChange", &TListBox::OnChange, &TListBox::OnChange).Published()
  .Property("OnItemClick", &TListBox::OnItemClick, &TListBox::OnItemClick).Published()
  .Method("Clear", &TListBox::Clear)
QV_END_CLASS

QV_CLASS(TListItemDrawable, TPersistent)
  .Property("Text", &TListItemDrawable::Text, &TListItemDrawable::SetText)
  .Property("Visible", &TListItemDrawable::Visible, &TListItemDrawable::SetVisible)
  .Property("Bitmap", &TListItemDrawable::Bitmap, &TListItemDrawable::SetBitmap)
QV_END_CLASS

QV_CLASS(TTextObjectAppearance, TPersistent)
  .Property("Name", &TTextObjectAppearance::Name)
  .Property("Visible", &TTextObjectAppearance::Visible, &TTextObjectAppearance::SetVisible)
  .Property("Width", &TTextObjectAppearance::Width, &TTextObjectAppearance::SetWidth)
  .Property("Height", &TTextObjectAppearance::Height, &TTextObjectAppearance::SetHeight)
  .Property("TextColor", &TTextObjectAppearance::TextColor, &TTextObjectAppearance::SetTextColor).As("TAlphaColor")
  .Property("WordWrap", &TTextObjectAppearance::WordWrap, &TTextObjectAppearance::SetWordWrap)
  .Property("TextAlign", &TTextObjectAppearance::TextAlign, &TTextObjectAppearance::SetTextAlign)
QV_END_CLASS

QV_CLASS(TListViewItem, TObject)
  .Property("Text", &TListViewItem::Text, &TListViewItem::SetText)
  .Property("Detail", &TListViewItem::Detail, &TListViewItem::SetDetail)
  .Property("Checked", &TListViewItem::Checked, &TListViewItem::SetChecked)
  .Property("Index", &TListViewItem::Index)
  .Method("FindDrawable", &TListViewItem::FindDrawable).Params({"AName"})
QV_END_CLASS

QV_CLASS(TListView, TStyledControl)
  .Factory(ComponentFactory<TListView>())
  .Constructor("Create", [](TComponent* AOwner) { return new TListView(AOwner); }).Params({"AOwner"})
  .Property("ItemIndex", &TListView::ItemIndex, &TListView::SetItemIndex).Published().Default(-1)
  .Property("ItemHeight", &TListView::ItemHeight, &TListView::SetItemHeight).Published().Default(44.0)
  .Property("SearchVisible", &TListView::SearchVisible, &TListView::SetSearchVisible).Published().Default(false)
  .Property("PullToRefresh", &TListView::PullToRefresh, &TListView::SetPullToRefresh).Published().Default(false)
  .Property("EditMode", &TListView::EditMode, &TListView::SetEditMode).Published().Default(false)
  .Property("ItemCount", &TListView::ItemCount)
  .Property("Selected", &TListView::Selected)
  .IndexedProperty("Items", &TListView::Item).Params({"Index"})
  .Property("OnChange", &TListView::OnChange, &TListView::OnChange).Published()
  .Property("OnItemClick", &TListView::OnItemClick, &TListView::OnItemClick).Published()
  .Property("OnPullRefresh", &TListView::OnPullRefresh, &TListView::OnPullRefresh).Published()
  .Method("AddItem", &TListView::AddItem)
  .Method("DeleteItem", &TListView::DeleteItem).Params({"AIndex"})
  .Method("ClearItems", &TListView::ClearItems)
QV_END_CLASS

namespace {
QStringList ToList(const TStringList& l) {
  QStringList out;
  for (int i = 0; i < l.Count(); ++i) out << l.Strings(i);
  return out;
}

// The initializer runs for its side effect: it registers Items.Strings, through which the lines
// are read and written as a list. The getter returns false when there are no lines.
[[maybe_unused]] const bool gListBoxLines = [] {
  RegisterObjListProperty(TListBox::StaticClass(),
                          {QStringLiteral("Items.Strings"),
                           [](const TObject* o, QStringList& items) {
                             items = ToList(*static_cast<const TListBox*>(o)->Items());
                             return !items.isEmpty();
                           },
                           [](TObject* o, const QStringList& items) {
                             TStringList* l = static_cast<TListBox*>(o)->Items();
                             // Groups the clearing and the adding into one update of the lines,
                             // whose changes drive the rebuild in StringsChanged.
                             l->BeginUpdate();
                             l->Clear();
                             l->AddStrings(items);
                             l->EndUpdate();
                           }});
  return true;
}();
}  // namespace
