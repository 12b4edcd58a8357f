/*
 * Lays out, paints and handles a strip of tabs, and builds a page control on top of it that shows
 * one container per tab. Changes to tabs or options mark the layout dirty; Relayout rebuilds the
 * rectangles on the next query or paint, and hit testing and painting read those. Selecting goes
 * through SetTabIndex, which fires OnChange; the page control listens to it to show the matching
 * page. Pages and tabs are paired by position, so the page control adds and removes both together.
 * FVersion counts structural changes so that a close handler's own edits can be noticed.
 */
#include "platform/kit/kittabs.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/menus.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr float kCloseSize = 14;  // the close button's square
constexpr float kCloseGap = 6;    // between the caption and the close button
}  // namespace

// ---- the option objects ----

void TKitTabSetTabSize::Assign(const TPersistent* source) {
  // A null or foreign source fails the cast and goes to the base class. The fields are copied
  // directly, so the four values cause one Changed call instead of four.
  auto* s = dynamic_cast<const TKitTabSetTabSize*>(source);
  if (!s) return TPersistent::Assign(source);
  FMode = s->FMode;
  FFixedSize = s->FFixedSize;
  FMinSize = s->FMinSize;
  FMaxSize = s->FMaxSize;
  Changed();
}

QV_CLASS(TKitTabSetTabSize, TPersistent)
  .Property("Mode", &TKitTabSetTabSize::Mode, &TKitTabSetTabSize::SetMode).Published().Default(int(tsmAutoSize))
  .Property("FixedSize", &TKitTabSetTabSize::FixedSize, &TKitTabSetTabSize::SetFixedSize).Published().Default(120.0)
  .Property("MinSize", &TKitTabSetTabSize::MinSize, &TKitTabSetTabSize::SetMinSize).Published().Default(40.0)
  .Property("MaxSize", &TKitTabSetTabSize::MaxSize, &TKitTabSetTabSize::SetMaxSize).Published().Default(300.0)
QV_END_CLASS

void TKitTabSetLayout::Assign(const TPersistent* source) {
  auto* s = dynamic_cast<const TKitTabSetLayout*>(source);
  if (!s) return TPersistent::Assign(source);
  FPosition = s->FPosition;
  FMultiLine = s->FMultiLine;
  Changed();
}

QV_CLASS(TKitTabSetLayout, TPersistent)
  .Property("Position", &TKitTabSetLayout::Position, &TKitTabSetLayout::SetPosition).Published().Default(int(tlpTop))
  .Property("MultiLine", &TKitTabSetLayout::MultiLine, &TKitTabSetLayout::SetMultiLine).Published().Default(int(tlmNone))
QV_END_CLASS

// ---- TKitTabSetTab ----

void TKitTabSetTab::SetCaption(const QString& v) {
  FCaption = v;
  // A tab without an owner only stores the value; the tab set clears the owner when it is
  // destroyed.
  if (FOwner) FOwner->Changed();
}
void TKitTabSetTab::SetShowCloseButton(bool v) {
  FShowClose = v;
  if (FOwner) FOwner->Changed();
}
void TKitTabSetTab::SetVisible(bool v) {
  FVisible = v;
  if (FOwner) FOwner->Changed();
}
// The position is searched for on each call, not stored, so inserting and moving tabs needs no
// renumbering. A tab without an owner gives -1.
qint32 TKitTabSetTab::Index() const {
  if (!FOwner) return -1;
  for (qint32 i = 0; i < FOwner->TabCount(); ++i)
    if (FOwner->FTabs[size_t(i)].get() == this) return i;
  return -1;
}

QV_CLASS(TKitTabSetTab, TPersistent)
  .Property("Caption", &TKitTabSetTab::Caption, &TKitTabSetTab::SetCaption).Published().Default("")
  .Property("Tag", &TKitTabSetTab::Tag, &TKitTabSetTab::SetTag).Published().Default(0)
  .Property("ShowCloseButton", &TKitTabSetTab::ShowCloseButton, &TKitTabSetTab::SetShowCloseButton).Published().Default(false)
  .Property("Visible", &TKitTabSetTab::Visible, &TKitTabSetTab::SetVisible).Published().Default(true)
  .Property("Index", &TKitTabSetTab::Index)
QV_END_CLASS

// ---- TKitTabSet ----

TKitTabSet::TKitTabSet(TComponent* AOwner)
    : TStyledControl(AOwner), FTabSize(std::make_unique<TKitTabSetTabSize>()), FLayout(std::make_unique<TKitTabSetLayout>()) {
  SetBounds(0, 0, 400, 32);
  SetCanFocus(true);
  // Changes inside the option objects reach Changed too, so the layout is rebuilt before it is
  // next used.
  FTabSize->OnChanged = [this] { Changed(); };
  FLayout->OnChanged = [this] { Changed(); };
}

TKitTabSet::~TKitTabSet() {
  // The callbacks capture this and are cut first. The tabs lose their owner so that a setter run
  // during teardown would not call back into the dying set.
  FTabSize->OnChanged = nullptr;
  FLayout->OnChanged = nullptr;
  for (auto& t : FTabs) t->FOwner = nullptr;
}

TKitTabSetTab* TKitTabSet::Tabs(qint32 index) const {
  if (index < 0 || index >= TabCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FTabs[size_t(index)].get();
}

TKitTabSetTab* TKitTabSet::AddTab(const QString& caption) { return InsertTab(TabCount(), caption); }

TKitTabSetTab* TKitTabSet::InsertTab(qint32 index, const QString& caption) {
  // Any index is accepted: one below 0 inserts first, one beyond the end appends.
  index = std::clamp(index, 0, TabCount());
  auto tab = std::make_unique<TKitTabSetTab>(this);
  tab->FCaption = caption;
  tab->FShowClose = FNewTabsClose;
  TKitTabSetTab* raw = tab.get();
  FTabs.insert(FTabs.begin() + index, std::move(tab));
  ++FVersion;
  // Keeps the same tab active: inserting at 1 with tab 2 active makes it 3, and no OnChange fires.
  // With no active tab, -1 stays -1, so a first tab is not selected by itself.
  if (FTabIndex >= index) ++FTabIndex;
  Changed();
  return raw;
}

void TKitTabSet::DeleteTab(qint32 index) {
  // Called for its range check alone: a bad index throws before anything has changed.
  Tabs(index);
  FTabs.erase(FTabs.begin() + index);
  ++FVersion;
  // These hold positions, which may name other tabs after the erase, so the mouse state starts
  // afresh.
  FHover = FPressedTab = FPressedClose = FHoverClose = -1;
  // With 3 tabs and the last one active, min(2, 1) gives 1. With the first active the number stays
  // 0 but names the next tab, so OnChange fires although the value is equal. Removing the only tab
  // gives -1.
  if (FTabIndex == index) {
    // The neighbour takes over, as a closed document's tab gives way to the next.
    FTabIndex = std::min(index, TabCount() - 1);
    Changed();
    OnChange.Invoke(this);
    return;
  }
  // A tab before the active one went: the index follows the same tab, without an event.
  if (FTabIndex > index) --FTabIndex;
  Changed();
}

void TKitTabSet::ClearTabs() {
  // Read before the reset, so that OnChange fires only when there was an active tab to lose.
  const bool had = FTabIndex >= 0;
  FTabs.clear();
  ++FVersion;
  FTabIndex = FHover = FPressedTab = FPressedClose = FHoverClose = -1;
  Changed();
  if (had) OnChange.Invoke(this);
}

void TKitTabSet::MoveTab(qint32 from, qint32 to) {
  Tabs(from);
  Tabs(to);
  if (from == to) return;
  // The active tab is remembered by pointer: the unique_ptr moves, but the tab object keeps its
  // address, so Index can find it afterwards. No OnChange fires, as the same tab stays active.
  TKitTabSetTab* active = FTabIndex >= 0 ? FTabs[size_t(FTabIndex)].get() : nullptr;
  auto t = std::move(FTabs[size_t(from)]);
  FTabs.erase(FTabs.begin() + from);
  // The target is the final position, counted after the removal: moving 0 to 2 in A B C D gives B
  // C A D.
  FTabs.insert(FTabs.begin() + to, std::move(t));
  ++FVersion;
  if (active) FTabIndex = active->Index();
  Changed();
}

qint32 TKitTabSet::IndexOfTag(qint64 tag) const {
  for (qint32 i = 0; i < TabCount(); ++i)
    if (FTabs[size_t(i)]->FTag == tag) return i;
  return -1;
}

void TKitTabSet::SetTabIndex(qint32 v) {
  if (v < -1 || v >= TabCount()) v = -1;
  if (v == FTabIndex) return;
  FTabIndex = v;
  // The other layouts do not depend on which tab is active, so for them a repaint is enough.
  if (FLayout->MultiLine() == tlmEnabledActiveTab) FDirty = true;  // the active row comes last
  Repaint();
  OnChange.Invoke(this);
}

// The way in for clicks, keys, the wheel, the list menu and the insert button. OnSelect comes
// after OnChange and is fired only here, which lets handlers tell a user's choice from one made in
// code. Choosing the active tab again fires neither.
void TKitTabSet::UserSelect(qint32 index) {
  if (index == FTabIndex) return;
  SetTabIndex(index);
  OnSelect.Invoke(this);
}

void TKitTabSet::Changed() {
  // During an update the layout is only marked and EndUpdate calls this again to paint. Rectangle
  // queries made in between still rebuild the layout on demand.
  FDirty = true;
  if (!IsUpdating()) Repaint();
}

void TKitTabSet::SetColour(int slot, TAlphaColor v) {
  FColors[slot] = v;
  Repaint();
}

void TKitTabSet::BeginUpdate() { TStyledControl::BeginUpdate(); }

void TKitTabSet::EndUpdate() {
  TStyledControl::EndUpdate();
  if (!IsUpdating()) Changed();
}

void TKitTabSet::Resize() {
  TStyledControl::Resize();
  FDirty = true;
}

QFont TKitTabSet::TabFont() const {
  QFont f;
  f.setFamily(TFont::DefaultFamily());
  f.setPointSizeF(FFontSize);
  return f;
}

float TKitTabSet::NaturalWidth(qint32 index) const {
  const TKitTabSetTab* t = FTabs[size_t(index)].get();
  // The close button's room is counted on inactive tabs even in tcmActiveTab mode, so widths do
  // not jump when the active tab changes. A caption 50 wide with text spacing 8 gives 50 + 16 =
  // 66, and with the button 66 + 6 + 14 = 86.
  const bool close = t->FShowClose && FCloseMode != tcmNone;
  const float text = float(std::ceil(QFontMetricsF(TabFont()).horizontalAdvance(t->FCaption)));
  return text + 2 * FTextSpacing + (close ? kCloseGap + kCloseSize : 0);
}

void TKitTabSet::Relayout() const {
  // Cheap to call before each use of the rectangles: it returns unless something marked the layout
  // dirty. The size test makes sure there is one rectangle per tab.
  if (!FDirty && FRects.size() == FTabs.size()) return;
  // Hidden tabs keep these empty rectangles, which TabAtPoint does not hit and Paint skips.
  FRects.assign(FTabs.size(), QRectF());
  FInsertRect = FListRect = QRectF();
  const bool vertical = FLayout->Position() == tlpLeft || FLayout->Position() == tlpRight;
  // The strip's size across the tabs. The top margin counts in horizontal strips only.
  const float thick = vertical ? Width() : Height() - FTopMargin;
  const bool insert = FInsertMode == timButton, list = FShowTabList;
  // The list button takes the strip's end; the insert button needs room after the tabs.
  float extent = vertical ? Height() : Width();
  if (list) {
    FListRect = vertical ? QRectF(0, extent - kStripButtonSize, thick, kStripButtonSize)
                         : QRectF(extent - kStripButtonSize, FTopMargin, kStripButtonSize, thick);
    extent = std::max(0.0f, extent - kStripButtonSize - FSpacing);
  }
  // Room for the insert button is held back before the tabs are placed, so it can still follow
  // them when they fill the strip.
  const float tabRoom = std::max(0.0f, extent - (insert ? kStripButtonSize + FSpacing : 0));
  std::vector<float> sizes(FTabs.size(), 0);
  float total = 0;
  int shown = 0;
  for (qint32 i = 0; i < TabCount(); ++i) {
    if (!FTabs[size_t(i)]->FVisible) continue;
    float w = NaturalWidth(i);
    switch (FTabSize->Mode()) {
      case tsmAutoSize:
      // Raising the upper limit to MinSize keeps clamp's bounds in order when MaxSize is the
      // smaller one; MinSize then wins.
      case tsmAutoTabSize: w = std::clamp(w, FTabSize->MinSize(), std::max(FTabSize->MinSize(), FTabSize->MaxSize())); break;
      case tsmFixedSize:
      case tsmFixedSizeAutoShrink: w = FTabSize->FixedSize(); break;
    }
    sizes[size_t(i)] = w;
    total += w;
    ++shown;
  }
  // The distance added after each tab. It is negative when the overlap is larger: spacing 2 and
  // overlap 10 give -8, so each tab starts 8 inside the one before.
  const float step = FSpacing - FOverlap;
  // Lines of tabs: one, or as many as the multi-line layout needs. A horizontal strip wraps
  // into rows sharing its height, a vertical one into columns sharing its width.
  std::vector<std::vector<qint32>> lines(1);
  const bool multi = FLayout->MultiLine() != tlmNone;
  float x = 0;
  for (qint32 i = 0; i < TabCount(); ++i) {
    if (!FTabs[size_t(i)]->FVisible) continue;
    // A line breaks only when it already holds a tab, so a tab wider than the room gets a line of
    // its own and no line stays empty. With room 250, step 0 and three tabs of 100, the third
    // would reach 300 and starts the second line.
    if (multi && !lines.back().empty() && x + sizes[size_t(i)] > tabRoom) {
      lines.emplace_back();
      x = 0;
    }
    lines.back().push_back(i);
    x += sizes[size_t(i)] + step;
  }
  if (multi && FLayout->MultiLine() == tlmEnabledActiveTab && lines.size() > 1)
    for (size_t r = 0; r + 1 < lines.size(); ++r)
      if (std::find(lines[r].begin(), lines[r].end(), FTabIndex) != lines[r].end()) {
        std::rotate(lines.begin() + qptrdiff(r), lines.begin() + qptrdiff(r) + 1, lines.end());
        break;
      }
  const float gaps = shown > 1 ? (shown - 1) * step : 0;
  float shrink = 1;
  // Only a single line shrinks. Five tabs of 120 with step 2 in a room of 400 have gaps of 8, so
  // the factor is (400 - 8) / 600 = 0.653; each tab becomes 78.4 and the whole fits 400 exactly.
  // The gaps keep their size; if they alone exceed the room, the factor is 0.
  if (!multi && FTabSize->Mode() == tsmFixedSizeAutoShrink && total + gaps > tabRoom && total > 0)
    shrink = std::max(0.0f, (tabRoom - gaps) / total);
  const size_t count = lines.size();
  const float lineThick = count > 1 ? thick / float(count) : thick;
  // The last line lies nearest the pages: at the bottom of a top strip, the right of a left
  // one, and mirrored for bottom and right strips.
  const bool mirrored = FLayout->Position() == tlpBottom || FLayout->Position() == tlpRight;
  // The lines share the thickness: 60 for three lines gives 20 each. Normally they start at 0, 20
  // and 40; mirrored, the first starts at 40 and the last at 0.
  auto lineStart = [&](size_t r) { return float(mirrored ? count - 1 - r : r) * lineThick; };
  // Declared outside the loop because the insert button needs its final value, the end of the last
  // line. With no visible tab that is 0.
  float at = 0;
  for (size_t r = 0; r < count; ++r) {
    at = 0;
    const float across = lineStart(r);
    for (qint32 i : lines[r]) {
      const float w = sizes[size_t(i)] * shrink;
      FRects[size_t(i)] = vertical ? QRectF(across, at, lineThick, w) : QRectF(at, FTopMargin + across, w, lineThick);
      at += w + step;
    }
  }
  if (insert) {
    // Right after the last tab, or at the end of the tabs' room when they fill it.
    const float pos = std::min(at, tabRoom);
    const float across = lineStart(count - 1);
    FInsertRect = vertical ? QRectF(across, pos, lineThick, kStripButtonSize)
                           : QRectF(pos, FTopMargin + across, kStripButtonSize, lineThick);
  }
  FDirty = false;
}

QRectF TKitTabSet::InsertButtonRect() const {
  Relayout();
  return FInsertRect;
}

QRectF TKitTabSet::TabListButtonRect() const {
  Relayout();
  return FListRect;
}

// Asks OnBeforeInsertTab first, which can change the caption or refuse. InsertHook, when set, does
// the adding in place of AddTab and returns the new tab's index; the page control uses it to make
// a page along with the tab. The result is -1 when nothing was added.
qint32 TKitTabSet::InsertTabByButton() {
  QString caption = QStringLiteral("Tab %1").arg(TabCount() + 1);
  bool canInsert = true;
  OnBeforeInsertTab.Invoke(this, caption, canInsert);
  if (!canInsert) return -1;
  qint32 index = -1;
  if (InsertHook) {
    index = InsertHook(caption);
  } else {
    AddTab(caption);
    index = TabCount() - 1;
  }
  // The hook's answer is checked because the selection and the event below need a real tab.
  if (index < 0 || index >= TabCount()) return -1;
  UserSelect(index);
  OnAfterInsertTab.Invoke(this, index);
  return index;
}

TPopupMenu* TKitTabSet::TabListMenu() {
  // Made on first use and owned by the tab set, then kept; ShowTabList refills it at each opening.
  if (!FListMenu) FListMenu = new TPopupMenu(this);
  return FListMenu;
}

void TKitTabSet::ShowTabList() {
  // The old items are freed until none is left, which relies on a freed item leaving its menu.
  TPopupMenu* menu = TabListMenu();
  while (menu->ItemsCount() > 0) TObject::Free(menu->Items(0));
  for (qint32 i = 0; i < TabCount(); ++i) {
    if (!FTabs[size_t(i)]->FVisible) continue;
    auto* item = new TMenuItem(menu);
    item->SetParent(menu);
    item->SetText(FTabs[size_t(i)]->FCaption);
    // The item carries the tab's position. Hidden tabs get no item, so the item's own place in the
    // menu would not name the right tab.
    item->SetTag(i);
    item->SetIsChecked(i == FTabIndex);
    item->OnClick = TNotifyEvent::Make(this, [](void* d, TObject* sender) {
      auto* set = static_cast<TKitTabSet*>(d);
      const qint32 index = qint32(static_cast<TMenuItem*>(sender)->Tag());
      // The click comes after the menu was built, so the position is checked against the current
      // number of tabs.
      if (index >= 0 && index < set->TabCount()) set->UserSelect(index);
    });
  }
  const QPointF screen = LocalToScreen(TabListButtonRect().bottomLeft());
  menu->Popup(float(screen.x()), float(screen.y()));
}

QRectF TKitTabSet::TabRect(qint32 index) const {
  if (index < 0 || index >= TabCount()) return {};
  Relayout();
  return FRects[size_t(index)];
}

QRectF TKitTabSet::CloseButtonRect(qint32 index) const {
  if (index < 0 || index >= TabCount()) return {};
  const TKitTabSetTab* t = FTabs[size_t(index)].get();
  // In tcmActiveTab mode the active tab alone has a button. An empty rectangle means no button,
  // and both painting and clicks rely on that.
  if (!t->FShowClose || FCloseMode == tcmNone || (FCloseMode == tcmActiveTab && index != FTabIndex)) return {};
  const QRectF r = TabRect(index);
  if (r.isEmpty()) return {};
  // A vertical tab's caption reads upwards on a left strip and downwards on a right one; the
  // button ends it (at the top or the bottom).
  if (FLayout->Position() == tlpLeft)
    return QRectF(r.center().x() - kCloseSize / 2, r.top() + FTextSpacing, kCloseSize, kCloseSize);
  if (FLayout->Position() == tlpRight)
    return QRectF(r.center().x() - kCloseSize / 2, r.bottom() - FTextSpacing - kCloseSize, kCloseSize, kCloseSize);
  // On a horizontal strip, a tab at 0, 0 of 120 by 32 with text spacing 8 gets its button at x =
  // 120 - 8 - 14 = 98 and y = 16 - 7 = 9.
  return QRectF(r.right() - FTextSpacing - kCloseSize, r.center().y() - kCloseSize / 2, kCloseSize, kCloseSize);
}

qint32 TKitTabSet::TabAtPoint(float x, float y) const {
  Relayout();
  for (qint32 i = 0; i < TabCount(); ++i)
    if (FRects[size_t(i)].contains(QPointF(x, y))) return i;
  return -1;
}

// The colour slots are: 0 strip; 1 to 4 fills for plain, active, hover and pressed; 5 and 6 text
// for plain and active; 7 the active outline; 8 and 9 the close button under the mouse and
// pressed; 10 and 11 outlines, 12 and 13 text, each for hover and pressed. A zero fill or outline
// draws nothing, and a zero in 12 or 13 keeps the plain text colour.
void TKitTabSet::Paint(QPainter& painter) {
  Relayout();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (FColors[0]) painter.fillRect(LocalRect(), ToQColor(FColors[0]));
  painter.setFont(TabFont());
  const float radius = FShape == tsRound ? FRounding : 0;
  const bool vertical = FLayout->Position() == tlpLeft || FLayout->Position() == tlpRight;
  for (qint32 i = 0; i < TabCount(); ++i) {
    const QRectF r = FRects[size_t(i)];
    // Skips instead of stopping the loop: with several lines, a tab later in the list can lie
    // further left or higher up.
    if (r.isEmpty() || r.left() > Width() || r.top() > Height()) continue;
    const bool active = i == FTabIndex;
    TAlphaColor fill = active ? FColors[2] : FColors[1];
    TAlphaColor stroke = active ? FColors[7] : 0;
    TAlphaColor textColor = active ? FColors[6] : FColors[5];
    // The active tab keeps its own look under the mouse. For the others, pressed wins over hover.
    if (!active && (i == FPressedTab || i == FHover)) {
      const bool pressed = i == FPressedTab;
      fill = FColors[pressed ? 4 : 3];
      stroke = FColors[pressed ? 11 : 10];
      if (FColors[pressed ? 13 : 12]) textColor = FColors[pressed ? 13 : 12];
    }
    QPainterPath path;
    // Inset by half a pixel so that the outline, 1 wide, falls on whole pixels and stays inside
    // the tab.
    path.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (fill) painter.fillPath(path, ToQColor(fill));
    if (stroke) painter.strokePath(path, QPen(ToQColor(stroke), 1));
    const QRectF close = CloseButtonRect(i);
    painter.setPen(ToQColor(textColor));
    if (vertical) {
      // The caption runs along the tab: upwards on a left strip, downwards on a right one.
      QRectF along = r.adjusted(0, FTextSpacing, 0, -FTextSpacing);
      // The caption gives up the end that holds the button, so its text is cut short before the
      // cross.
      if (!close.isEmpty()) {
        if (FLayout->Position() == tlpLeft) along.setTop(close.bottom() + kCloseGap);
        else along.setBottom(close.top() - kCloseGap);
      }
      // A tab too short for its margins and button gets no caption.
      if (along.height() > 0) {
        const QString caption =
            QFontMetricsF(painter.font()).elidedText(FTabs[size_t(i)]->FCaption, Qt::ElideRight, along.height());
        // The origin moves to the middle of the caption area and turns, so the text is drawn in a
        // rectangle centred on 0, 0 with the sides swapped: an area 40 wide and 104 high becomes
        // -52, -20, 104, 40. The restore keeps the turn away from the next tab.
        painter.save();
        painter.translate(along.center());
        painter.rotate(FLayout->Position() == tlpLeft ? -90 : 90);
        const float length = float(along.height()), across = float(along.width());
        painter.drawText(QRectF(-length / 2, -across / 2, length, across), Qt::AlignVCenter | Qt::AlignLeft, caption);
        painter.restore();
      }
    } else {
      QRectF text = r.adjusted(FTextSpacing, 0, -FTextSpacing, 0);
      // The caption ends before the button and is elided to the width that is left.
      if (!close.isEmpty()) text.setRight(close.left() - kCloseGap);
      const QString caption = QFontMetricsF(painter.font()).elidedText(FTabs[size_t(i)]->FCaption, Qt::ElideRight, text.width());
      painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, caption);
    }
    if (!close.isEmpty()) {
      if (i == FPressedClose) painter.fillPath([&] { QPainterPath p; p.addRoundedRect(close, 3, 3); return p; }(), ToQColor(FColors[9]));
      else if (i == FHoverClose) painter.fillPath([&] { QPainterPath p; p.addRoundedRect(close, 3, 3); return p; }(), ToQColor(FColors[8]));
      const QRectF x = close.adjusted(4, 4, -4, -4);
      painter.setPen(QPen(ToQColor(i == FHoverClose || i == FPressedClose ? 0xFFFFFFFF : (active ? FColors[6] : FColors[5])), 1.4));
      painter.drawLine(x.topLeft(), x.bottomRight());
      painter.drawLine(x.topRight(), x.bottomLeft());
    }
  }
  // The strip's own buttons: a plus and a chevron in the tab text colour, filled like a tab
  // under the mouse or pressed.
  auto button = [&](const QRectF& r, bool hover, bool pressed, bool plus) {
    // A button that is switched off has an empty rectangle, so the two calls below need no test of
    // their own.
    if (r.isEmpty()) return;
    const QRectF box = r.adjusted(2, 2, -2, -2);
    if (pressed || hover) {
      QPainterPath path;
      path.addRoundedRect(box, radius, radius);
      painter.fillPath(path, ToQColor(FColors[pressed ? 4 : 3]));
      if (const TAlphaColor stroke = FColors[pressed ? 11 : 10]) painter.strokePath(path, QPen(ToQColor(stroke), 1));
    }
    painter.setPen(QPen(ToQColor(FColors[5]), 1.6));
    const QPointF c = box.center();
    if (plus) {
      painter.drawLine(c + QPointF(-5, 0), c + QPointF(5, 0));
      painter.drawLine(c + QPointF(0, -5), c + QPointF(0, 5));
    } else {
      painter.drawLine(c + QPointF(-4, -2), c + QPointF(0, 2));
      painter.drawLine(c + QPointF(0, 2), c + QPointF(4, -2));
    }
  };
  button(FInsertRect, FHoverInsert, FPressedInsert, true);
  button(FListRect, FHoverList, FPressedList, false);
}

void TKitTabSet::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  if (b != mbLeft) return;
  // The strip's own buttons are tested before the tabs, and a press on one of them leaves the
  // selection alone.
  FPressedInsert = InsertButtonRect().contains(QPointF(x, y));
  FPressedList = TabListButtonRect().contains(QPointF(x, y));
  if (FPressedInsert || FPressedList) {
    Repaint();
    return;
  }
  const qint32 i = TabAtPoint(x, y);
  // A press on a close button only arms it and does not select the tab; closing waits for the
  // release in MouseUp. Elsewhere on a tab the selection happens at once, on the press.
  FPressedClose = i >= 0 && CloseButtonRect(i).contains(QPointF(x, y)) ? i : -1;
  FPressedTab = FPressedClose >= 0 ? -1 : i;
  if (FPressedTab >= 0) UserSelect(FPressedTab);
  Repaint();
}

void TKitTabSet::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  const qint32 i = TabAtPoint(x, y);
  const qint32 close = i >= 0 && CloseButtonRect(i).contains(QPointF(x, y)) ? i : -1;
  // Reordering happens during the drag: the pressed tab moves to the place under the mouse, and
  // FPressedTab follows it so that the next move starts from there. A press on a close button
  // leaves FPressedTab at -1 and so drags nothing.
  if (FAllowReorder && FPressedTab >= 0 && s.Contains(ssLeft) && i >= 0 && i != FPressedTab) {
    MoveTab(FPressedTab, i);
    FPressedTab = i;
  }
  const bool hoverInsert = InsertButtonRect().contains(QPointF(x, y)), hoverList = TabListButtonRect().contains(QPointF(x, y));
  // Repaints only when what lies under the mouse has changed, since moves arrive often.
  if (i != FHover || close != FHoverClose || hoverInsert != FHoverInsert || hoverList != FHoverList) {
    FHover = i;
    FHoverClose = close;
    FHoverInsert = hoverInsert;
    FHoverList = hoverList;
    Repaint();
  }
}

void TKitTabSet::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  // The flags are copied and cleared before acting, because inserting runs handlers and the list
  // opens a menu, and neither should find the button still pressed. A release outside the button
  // does nothing more.
  const bool insert = FPressedInsert, list = FPressedList;
  FPressedInsert = FPressedList = false;
  if (insert || list) {
    Repaint();
    if (b != mbLeft) return;
    if (insert && InsertButtonRect().contains(QPointF(x, y))) InsertTabByButton();
    else if (list && TabListButtonRect().contains(QPointF(x, y))) ShowTabList();
    return;
  }
  const qint32 pressedClose = FPressedClose;
  FPressedClose = FPressedTab = -1;
  Repaint();
  // Counts as a click only when the left button is released over the close button it was pressed
  // on; moving off it cancels.
  if (b != mbLeft || pressedClose < 0 || !CloseButtonRect(pressedClose).contains(QPointF(x, y))) return;
  TKitTabCloseAction action = FCloseAction;
  // Taken before the handler runs. If the handler deletes tab 1 itself, the former tab 2 is now 1,
  // and another DeleteTab(1) would remove the wrong one; the changed version prevents that. The
  // handler can also keep the tab by changing action.
  const quint64 version = FVersion;
  OnTabClose.Invoke(this, pressedClose, action);
  // A handler that changed the tabs itself has taken charge: the index may name another tab.
  if (action == tcaClose && version == FVersion) DeleteTab(pressedClose);
}

void TKitTabSet::DoMouseLeave() {
  TStyledControl::DoMouseLeave();
  // Only the hover state goes. The pressed state stays, so a drag or an armed button carries on
  // when the mouse returns.
  FHover = FHoverClose = -1;
  FHoverInsert = FHoverList = false;
  Repaint();
}

bool TKitTabSet::MouseWheel(TShiftState shift, qint32 delta) {
  // A turn already handled by the base class changes no tab.
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  if (!FSelectByWheel || TabCount() == 0) return false;
  // A negative delta goes to the next tab, and hidden tabs are passed over. When no visible tab is
  // left in that direction the selection stays, yet the turn counts as handled.
  qint32 i = FTabIndex + (delta < 0 ? 1 : -1);
  while (i >= 0 && i < TabCount() && !FTabs[size_t(i)]->FVisible) i += delta < 0 ? 1 : -1;
  if (i >= 0 && i < TabCount()) UserSelect(i);
  return true;
}

void TKitTabSet::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  if (!FKeyboardEditing || TabCount() == 0) return;
  // Arrows of both axes work whatever the strip's position. They are consumed even at the ends,
  // where the selection stays; other keys are left as they are.
  qint32 step = 0;
  if (key == VirtualKeys::vkRight || key == VirtualKeys::vkDown) step = 1;
  else if (key == VirtualKeys::vkLeft || key == VirtualKeys::vkUp) step = -1;
  if (!step) return;
  qint32 i = FTabIndex + step;
  while (i >= 0 && i < TabCount() && !FTabs[size_t(i)]->FVisible) i += step;
  if (i >= 0 && i < TabCount()) UserSelect(i);
  key = 0;
}

QV_CLASS(TKitTabSet, TStyledControl)
  .Factory(ComponentFactory<TKitTabSet>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitTabSet(AOwner); }).Params({"AOwner"})
  .Property("TabCount", &TKitTabSet::TabCount)
  .IndexedProperty("Tabs", &TKitTabSet::Tabs).Params({"Index"})
  .Property("TabIndex", &TKitTabSet::TabIndex, &TKitTabSet::SetTabIndex).Published().Default(-1)
  .Property("TabSize", &TKitTabSet::TabSize, &TKitTabSet::SetTabSize).Published()
  .Property("Layout", &TKitTabSet::Layout, &TKitTabSet::SetLayout).Published()
  .Property("CloseAction", &TKitTabSet::CloseAction, &TKitTabSet::SetCloseAction).Published().Default(int(tcaClose))
  .Property("InsertMode", &TKitTabSet::InsertMode, &TKitTabSet::SetInsertMode).Published().Default(int(timNone))
  .Property("CloseMode", &TKitTabSet::CloseMode, &TKitTabSet::SetCloseMode).Published().Default(int(tcmTabs))
  .Property("NewTabsShowCloseButton", &TKitTabSet::NewTabsShowCloseButton, &TKitTabSet::SetNewTabsShowCloseButton).Published().Default(false)
  .Property("ShowTabListButton", &TKitTabSet::ShowTabListButton, &TKitTabSet::SetShowTabListButton).Published().Default(false)
  .Property("KeyboardEditing", &TKitTabSet::KeyboardEditing, &TKitTabSet::SetKeyboardEditing).Published().Default(true)
  .Property("AllowReorder", &TKitTabSet::AllowReorder, &TKitTabSet::SetAllowReorder).Published().Default(false)
  .Property("SelectByWheel", &TKitTabSet::SelectByWheel, &TKitTabSet::SetSelectByWheel).Published().Default(false)
  .Property("TabShape", &TKitTabSet::TabShape, &TKitTabSet::SetTabShape).Published().Default(int(tsRect))
  .Property("Rounding", &TKitTabSet::Rounding, &TKitTabSet::SetRounding).Published().Default(0.0)
  .Property("Slope", &TKitTabSet::Slope, &TKitTabSet::SetSlope).Published().Default(0.0)
  .Property("Overlap", &TKitTabSet::Overlap, &TKitTabSet::SetOverlap).Published().Default(0.0)
  .Property("Spacing", &TKitTabSet::Spacing, &TKitTabSet::SetSpacing).Published().Default(0.0)
  .Property("TextSpacing", &TKitTabSet::TextSpacing, &TKitTabSet::SetTextSpacing).Published().Default(8.0)
  .Property("TabTopMargin", &TKitTabSet::TabTopMargin, &TKitTabSet::SetTabTopMargin).Published().Default(0.0)
  .Property("FontSize", &TKitTabSet::FontSize, &TKitTabSet::SetFontSize).Published().Default(12.0)
  .Property("FillColor", &TKitTabSet::FillColor, &TKitTabSet::SetFillColor).As("TAlphaColor").Published().Default(0)
  .Property("TabFillColor", &TKitTabSet::TabFillColor, &TKitTabSet::SetTabFillColor).As("TAlphaColor").Published().Default(qint64(0xFFFFFFFF))
  .Property("ActiveTabFillColor", &TKitTabSet::ActiveTabFillColor, &TKitTabSet::SetActiveTabFillColor).As("TAlphaColor").Published().Default(qint64(0xFFE9EDF2))
  .Property("HoverTabFillColor", &TKitTabSet::HoverTabFillColor, &TKitTabSet::SetHoverTabFillColor).As("TAlphaColor").Published().Default(qint64(0xFFEFF6FC))
  .Property("PressedTabFillColor", &TKitTabSet::PressedTabFillColor, &TKitTabSet::SetPressedTabFillColor).As("TAlphaColor").Published().Default(qint64(0xFFB8D7F4))
  .Property("TabTextColor", &TKitTabSet::TabTextColor, &TKitTabSet::SetTabTextColor).As("TAlphaColor").Published().Default(qint64(0xFF64748B))
  .Property("ActiveTabTextColor", &TKitTabSet::ActiveTabTextColor, &TKitTabSet::SetActiveTabTextColor).As("TAlphaColor").Published().Default(qint64(0xFF141A24))
  .Property("ActiveTabStrokeColor", &TKitTabSet::ActiveTabStrokeColor, &TKitTabSet::SetActiveTabStrokeColor).As("TAlphaColor").Published().Default(qint64(0xFF1F61B0))
  .Property("CloseHoverFillColor", &TKitTabSet::CloseHoverFillColor, &TKitTabSet::SetCloseHoverFillColor).As("TAlphaColor").Published().Default(qint64(0xFF1A4E8F))
  .Property("ClosePressedFillColor", &TKitTabSet::ClosePressedFillColor, &TKitTabSet::SetClosePressedFillColor).As("TAlphaColor").Published().Default(qint64(0xFF194376))
  .Property("HoverTabStrokeColor", &TKitTabSet::HoverTabStrokeColor, &TKitTabSet::SetHoverTabStrokeColor).As("TAlphaColor").Published().Default(0)
  .Property("PressedTabStrokeColor", &TKitTabSet::PressedTabStrokeColor, &TKitTabSet::SetPressedTabStrokeColor).As("TAlphaColor").Published().Default(0)
  .Property("HoverTabTextColor", &TKitTabSet::HoverTabTextColor, &TKitTabSet::SetHoverTabTextColor).As("TAlphaColor").Published().Default(0)
  .Property("PressedTabTextColor", &TKitTabSet::PressedTabTextColor, &TKitTabSet::SetPressedTabTextColor).As("TAlphaColor").Published().Default(0)
  .Property("OnSelect", &TKitTabSet::OnSelect, &TKitTabSet::OnSelect).Published()
  .Property("OnChange", &TKitTabSet::OnChange, &TKitTabSet::OnChange).Published()
  .Property("OnTabClose", &TKitTabSet::OnTabClose, &TKitTabSet::OnTabClose).Published()
  .Property("OnBeforeInsertTab", &TKitTabSet::OnBeforeInsertTab, &TKitTabSet::OnBeforeInsertTab).Published()
  .Property("OnAfterInsertTab", &TKitTabSet::OnAfterInsertTab, &TKitTabSet::OnAfterInsertTab).Published()
  .Method("InsertTabByButton", &TKitTabSet::InsertTabByButton)
  .Method("ShowTabList", &TKitTabSet::ShowTabList)
  .Method("AddTab", &TKitTabSet::AddTab).Params({"ACaption"})
  .Method("InsertTab", &TKitTabSet::InsertTab).Params({"AIndex", "ACaption"})
  .Method("DeleteTab", &TKitTabSet::DeleteTab).Params({"AIndex"})
  .Method("ClearTabs", &TKitTabSet::ClearTabs)
  .Method("MoveTab", &TKitTabSet::MoveTab).Params({"AFrom", "ATo"})
  .Method("IndexOfTag", &TKitTabSet::IndexOfTag).Params({"ATag"})
  .Method("TabAtPoint", &TKitTabSet::TabAtPoint).Params({"X", "Y"})
  .Method("BeginUpdate", &TKitTabSet::BeginUpdate)
  .Method("EndUpdate", &TKitTabSet::EndUpdate)
QV_END_CLASS

// ---- TKitPageWheelBlocker ----

void TKitPageWheelBlocker::MouseWheel(TObject*, TShiftState, qint32, bool& handled) { handled = true; }

// The event holds a plain pointer to this blocker, so the blocker must outlive the controls it is
// given to. Shared provides such an object.
TMouseWheelEvent TKitPageWheelBlocker::Event() {
  TMouseWheelEvent e;
  static_cast<TMethod&>(e) = TEventOf<TObject*, TShiftState, qint32, bool&>::Make(
      this, [](void* d, TObject* sender, TShiftState shift, qint32 delta, bool& handled) {
        static_cast<TKitPageWheelBlocker*>(d)->MouseWheel(sender, shift, delta, handled);
      });
  return e;
}

TKitPageWheelBlocker* TKitPageWheelBlocker::Shared() {
  // One static object without an owner serves all page controls, since its handler only marks the
  // wheel as handled and uses nothing of the control.
  static TKitPageWheelBlocker blocker;
  return &blocker;
}

QV_CLASS(TKitPageWheelBlocker, TComponent)
  .Factory(ComponentFactory<TKitPageWheelBlocker>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitPageWheelBlocker(AOwner); }).Params({"AOwner"})
QV_END_CLASS

// ---- TKitPageControlContainer ----

TKitPageControlContainer::TKitPageControlContainer(TComponent* AOwner) : TControl(AOwner) { SetClipChildren(true); }

TKitPageControlContainer::~TKitPageControlContainer() {
  // Freed elsewhere: the page goes with it.
  if (TKitPageControl* pc = FPageControl) {
    // Cleared first so that no other path handles this container a second time. ContainerGone only
    // compares the pointer and drops it from the list before ShowActive runs, so the dying
    // container is not touched there.
    FPageControl = nullptr;
    RemoveFreeNotification(pc);
    pc->ContainerGone(this);
  }
}

void TKitPageControlContainer::SetText(const QString& v) {
  FText = v;
  // The container's place in FContainers gives its tab, whose caption follows the text. Without a
  // page control the text is just kept, and becomes the caption when the container joins one.
  if (FPageControl) {
    for (qint32 i = 0; i < FPageControl->PageCount(); ++i)
      if (FPageControl->FContainers[size_t(i)] == this) FPageControl->FTabs->Tabs(i)->SetCaption(v);
  }
}

QV_CLASS(TKitPageControlContainer, TControl)
  .Factory(ComponentFactory<TKitPageControlContainer>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitPageControlContainer(AOwner); }).Params({"AOwner"})
  .Property("Text", &TKitPageControlContainer::Text, &TKitPageControlContainer::SetText).Published().Default("")
  .Property("PageControl", &TKitPageControlContainer::PageControl)
QV_END_CLASS

// ---- TKitPageControlPages ----

qint32 TKitPageControlPages::Count() const { return FOwner ? FOwner->PageCount() : 0; }
TKitPageControlContainer* TKitPageControlPages::Items(qint32 index) const {
  // Without an owner the list acts as empty: Count gives 0, each index throws, Delete and Clear do
  // nothing, and Add throws because there is nowhere to put a page.
  if (!FOwner) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FOwner->Container(index);
}
TKitPageControlContainer* TKitPageControlPages::Add(const QString& text) {
  if (!FOwner) throw EInvalidOperation(QStringLiteral("The pages belong to no page control"));
  return FOwner->AddContainer(text);
}
void TKitPageControlPages::Delete(qint32 index) {
  if (FOwner) FOwner->DeletePage(index);
}
void TKitPageControlPages::Clear() {
  if (FOwner) FOwner->ClearPages();
}

QV_CLASS(TKitPageControlPages, TPersistent)
  .Property("Count", &TKitPageControlPages::Count)
  .IndexedProperty("Items", &TKitPageControlPages::Items).Params({"Index"})
  .Method("Add", &TKitPageControlPages::Add).Params({"AText"})
  .Method("Delete", &TKitPageControlPages::Delete).Params({"AIndex"})
  .Method("Clear", &TKitPageControlPages::Clear)
QV_END_CLASS

// ---- TKitPageControl ----

TKitPageControl::TKitPageControl(TComponent* AOwner)
    : TStyledControl(AOwner), FPages(std::make_unique<TKitPageControlPages>(this)),
      FContainerClass(TKitPageControlContainer::StaticClass()) {
  SetBounds(0, 0, 400, 300);
  FTabs = new TKitTabSet(this);
  SetInternalChild(FTabs);
  FTabs->SetParent(this);
  FTabs->SetAlign(TAlignLayout::Top);
  FTabs->SetHeight(FTabHeight);
  // The page control registers tcmNone as its CloseMode default while the tab set's own is
  // tcmTabs, so it has to be set here.
  FTabs->SetCloseMode(tcmNone);
  FTabs->OnChange = TNotifyEvent::Make(this, [](void* d, TObject*) {
    auto* pc = static_cast<TKitPageControl*>(d);
    // The page is switched before the event, so a handler finds the new page showing.
    pc->ShowActive();
    pc->OnChange.Invoke(pc);
  });
  // The insert button adds a page; the page control's own events see it.
  FTabs->InsertHook = [this](const QString& caption) {
    // AddContainer appends, so the new page is the last one; the tab set then selects that index.
    AddContainer(caption);
    return PageCount() - 1;
  };
  static_cast<TMethod&>(FTabs->OnBeforeInsertTab) = TEventOf<TObject*, QString&, bool&>::Make(
      this, [](void* d, TObject*, QString& caption, bool& can) {
        auto* pc = static_cast<TKitPageControl*>(d);
        pc->OnBeforeInsertTab.Invoke(pc, caption, can);
      });
  static_cast<TMethod&>(FTabs->OnAfterInsertTab) =
      TEventOf<TObject*, qint32>::Make(this, [](void* d, TObject*, qint32 index) {
        auto* pc = static_cast<TKitPageControl*>(d);
        pc->OnAfterInsertTab.Invoke(pc, index);
      });
  // The page control decides about closing: the tab goes with its page, or not at all.
  static_cast<TMethod&>(FTabs->OnTabClose) = TEventOf<TObject*, qint32, TKitTabCloseAction&>::Make(
      this, [](void* d, TObject*, qint32 index, TKitTabCloseAction& action) {
        auto* pc = static_cast<TKitPageControl*>(d);
        // The page control's handler decides on a copy. The tab set is told tcaNone whatever the
        // answer, because DeletePage removes the tab together with its page and a second removal
        // there would hit the neighbour. If the handler changed the tabs itself, nothing more is
        // deleted.
        TKitTabCloseAction mine = pc->FTabs->CloseAction();
        const quint64 version = pc->FTabs->StructureVersion();
        pc->OnTabClose.Invoke(pc, index, mine);
        action = tcaNone;
        if (mine == tcaClose && version == pc->FTabs->StructureVersion()) pc->DeletePage(index);
      });
}

TKitPageControl::~TKitPageControl() {
  // The containers are not freed here. Their link back is cut so that their destructors, if they
  // run later, do not call ContainerGone on a page control that no longer exists.
  for (TKitPageControlContainer* c : FContainers) {
    c->FPageControl = nullptr;
    c->RemoveFreeNotification(this);
  }
}

TKitPageControlContainer* TKitPageControl::Container(qint32 index) const {
  if (index < 0 || index >= PageCount()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FContainers[size_t(index)];
}

void TKitPageControl::SetContainerClass(const TClassInfo* v) {
  // Null brings back the standard class. A class that is no container, or has no factory to create
  // it with, is refused, and the former one stays in use.
  if (!v) v = TKitPageControlContainer::StaticClass();
  if (!v->InheritsFrom(TKitPageControlContainer::StaticClass()) || !v->HasFactory())
    throw EInvalidOperation(QStringLiteral("%1 is no page container class").arg(v->Name()));
  FContainerClass = v;
}

void TKitPageControl::SetFillColor(TAlphaColor v) {
  if (FFillColor == v) return;
  FFillColor = v;
  Repaint();
}

void TKitPageControl::SetStrokeColor(TAlphaColor v) {
  if (FStrokeColor == v) return;
  FStrokeColor = v;
  Repaint();
}

void TKitPageControl::Paint(QPainter& painter) {
  // Zero in either colour leaves that part unpainted.
  if (FFillColor) painter.fillRect(LocalRect(), ToQColor(FFillColor));
  if (FStrokeColor) {
    painter.setPen(QPen(ToQColor(FStrokeColor), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

TKitPageControlContainer* TKitPageControl::AddContainer(const QString& text) {
  // The new page is owned by whatever owns the page control, or by the page control itself when it
  // has no owner.
  TObject* made = FContainerClass->CreateInstance(Owner() ? Owner() : this);
  auto* c = dynamic_cast<TKitPageControlContainer*>(made);
  if (!c) {
    TObject::Free(made);
    throw EInvalidOperation(QStringLiteral("%1 is no page container class").arg(FContainerClass->Name()));
  }
  // The text is set in the field because there is no tab to update yet. FPageControl must be set
  // before SetParent, so that DoAddObject sees the page as joined and does not add it a second
  // time.
  c->FText = text;
  c->FPageControl = this;
  c->FreeNotification(this);
  // The page enters the list before its tab is selected: that fires OnChange, and ShowActive can
  // only show a page it finds there.
  FContainers.push_back(c);
  c->SetParent(this);
  c->SetAlign(TAlignLayout::Client);
  FTabs->AddTab(text);
  if (FTabs->TabIndex() < 0) FTabs->SetTabIndex(0);  // fires OnChange: the first page shows
  else ShowActive();
  return c;
}

void TKitPageControl::DoAddObject(TFmxObject* child) {
  TStyledControl::DoAddObject(child);
  // A container read from form text joins as a page.
  auto* c = dynamic_cast<TKitPageControlContainer*>(child);
  if (!c || c->FPageControl == this) return;
  c->FPageControl = this;
  c->FreeNotification(this);
  FContainers.push_back(c);
  c->SetAlign(TAlignLayout::Client);
  // The text may still be unread at this point; when it is set later, SetText passes it on to the
  // tab.
  FTabs->AddTab(c->FText);
  if (FTabs->TabIndex() < 0) FTabs->SetTabIndex(0);
  else ShowActive();
}

void TKitPageControl::DoRemoveObject(TFmxObject* child) {
  // A container taken away (freed or moved elsewhere) takes its tab with it.
  if (auto* c = dynamic_cast<TKitPageControlContainer*>(child); c && c->FPageControl == this) {
    // Clearing the link first leaves this as the only path that runs, since the container's
    // destructor and Notification both test it.
    c->FPageControl = nullptr;
    c->RemoveFreeNotification(this);
    ContainerGone(c);
  }
  TStyledControl::DoRemoveObject(child);
}

void TKitPageControl::ContainerGone(TKitPageControlContainer* c) {
  for (qint32 i = 0; i < PageCount(); ++i) {
    if (FContainers[size_t(i)] != c) continue;
    // The page leaves the list before its tab goes, because DeleteTab may fire OnChange and
    // ShowActive should then find pages and tabs matching. The ShowActive below covers removals
    // that leave the active tab in place and so fire nothing.
    FContainers.erase(FContainers.begin() + i);
    FTabs->DeleteTab(i);
    ShowActive();
    return;
  }
}

void TKitPageControl::Notification(TComponent* AComponent, TOperation operation) {
  TStyledControl::Notification(AComponent, operation);
  if (operation == opRemove)
    if (auto* c = dynamic_cast<TKitPageControlContainer*>(AComponent); c && c->FPageControl == this) {
      c->FPageControl = nullptr;
      ContainerGone(c);
    }
}

void TKitPageControl::DeletePage(qint32 index) {
  // Throws on a bad index. The links are cut before the free, so neither the container's
  // destructor nor DoRemoveObject reports the page again. DeleteTab may fire OnChange while the
  // page object still exists but is out of the list; only then is it freed.
  TKitPageControlContainer* c = Container(index);
  c->RemoveFreeNotification(this);
  c->FPageControl = nullptr;
  FContainers.erase(FContainers.begin() + index);
  FTabs->DeleteTab(index);
  TObject::Free(c);
  ShowActive();
}

void TKitPageControl::ClearPages() {
  // Pages go from the end. With 3 pages and the first active, only the last step changes the
  // active tab, so OnChange fires once, at -1; with the third active it fires at 1, 0 and -1.
  BeginUpdate();
  while (PageCount() > 0) DeletePage(PageCount() - 1);
  EndUpdate();
}

void TKitPageControl::SetActivePageIndex(qint32 v) {
  if (ComponentState().Contains(csLoading)) {
    // The pages come after the index in form text: it waits for them.
    FPendingActive = v;
    return;
  }
  if (v >= 0 && v < PageCount() && !PageVisible(v)) return;  // a hidden page cannot show
  // An index out of range becomes -1 in SetTabIndex, and then no page shows.
  FTabs->SetTabIndex(v);
}

TKitPageControlContainer* TKitPageControl::ActiveContainer() const {
  const qint32 i = ActivePageIndex();
  // The index is checked against the list, so one without a page gives null.
  return i >= 0 && i < PageCount() ? FContainers[size_t(i)] : nullptr;
}

bool TKitPageControl::PageVisible(qint32 index) const { return FTabs->Tabs(index)->Visible(); }

void TKitPageControl::SetPageVisible(qint32 index, bool v) {
  FTabs->Tabs(index)->SetVisible(v);
  // Hiding the active page hands over to the first visible page from the start, not to the
  // neighbour: with 4 visible pages, hiding page 2 activates page 0. With none left the index
  // becomes -1. Making a page visible does not activate it.
  if (!v && ActivePageIndex() == index) {
    qint32 next = -1;
    for (qint32 i = 0; i < PageCount() && next < 0; ++i)
      if (i != index && PageVisible(i)) next = i;
    FTabs->SetTabIndex(next);
  }
  ShowActive();
}

void TKitPageControl::SetTabHeight(float v) {
  FTabHeight = std::max(0.0f, v);
  FTabs->SetHeight(FTabHeight);
}

void TKitPageControl::SetBlockWheel(bool v) {
  FBlockWheel = v;
  // Replaces the wheel handler the tab strip had; switching the block off leaves it with none.
  FTabs->OnMouseWheel = v ? TKitPageWheelBlocker::Shared()->Event() : TMouseWheelEvent{};
}

void TKitPageControl::ShowActive() {
  // Shows the page at the active index and hides the rest; at -1 all are hidden. Adding or
  // removing a page calls this too, because that may fire no OnChange.
  const qint32 active = ActivePageIndex();
  for (qint32 i = 0; i < PageCount(); ++i) FContainers[size_t(i)]->SetVisible(i == active);
}

void TKitPageControl::BeginUpdate() { TStyledControl::BeginUpdate(); }

void TKitPageControl::EndUpdate() {
  TStyledControl::EndUpdate();
  if (!IsUpdating()) ShowActive();
}

void TKitPageControl::Loaded() {
  // The base call comes first: while csLoading is set, SetActivePageIndex would only put the index
  // aside again.
  TStyledControl::Loaded();
  // -2 means that no index was read, as -1 is a real value, no active page. It is reset before the
  // setter runs, so the index is applied once.
  if (FPendingActive != -2) {
    const qint32 v = FPendingActive;
    FPendingActive = -2;
    SetActivePageIndex(v);
  }
  ShowActive();
}

// A page can be reached in two ways, through Containers here and through the Items of Pages, which
// forwards to the same range-checked Container.
QV_CLASS(TKitPageControl, TStyledControl)
  .Factory(ComponentFactory<TKitPageControl>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitPageControl(AOwner); }).Params({"AOwner"})
  .Property("Pages", &TKitPageControl::Pages)
  .Property("PageCount", &TKitPageControl::PageCount)
  .Property("ActivePageIndex", &TKitPageControl::ActivePageIndex, &TKitPageControl::SetActivePageIndex).Published().Default(-1)
  .Property("ActiveContainer", &TKitPageControl::ActiveContainer)
  .Property("TabSet", &TKitPageControl::TabSet)
  .Property("TabHeight", &TKitPageControl::TabHeight, &TKitPageControl::SetTabHeight).Published().Default(32.0)
  .Property("BlockWheel", &TKitPageControl::BlockWheel, &TKitPageControl::SetBlockWheel).Published().Default(false)
  .Property("TabTopMargin", &TKitPageControl::TabTopMargin, &TKitPageControl::SetTabTopMargin).Published().Default(0.0)
  .Property("CloseMode", &TKitPageControl::CloseMode, &TKitPageControl::SetCloseMode).Published().Default(int(tcmNone))
  .Property("InsertMode", &TKitPageControl::InsertMode, &TKitPageControl::SetInsertMode).Published().Default(int(timNone))
  .Property("ShowTabListButton", &TKitPageControl::ShowTabListButton, &TKitPageControl::SetShowTabListButton).Published().Default(false)
  .Property("KeyboardEditing", &TKitPageControl::KeyboardEditing, &TKitPageControl::SetKeyboardEditing).Published().Default(true)
  .Property("AllowReorder", &TKitPageControl::AllowReorder, &TKitPageControl::SetAllowReorder).Published().Default(false)
  .Property("SelectByWheel", &TKitPageControl::SelectByWheel, &TKitPageControl::SetSelectByWheel).Published().Default(false)
  .Property("Spacing", &TKitPageControl::Spacing, &TKitPageControl::SetSpacing).Published().Default(0.0)
  .Property("TabShape", &TKitPageControl::TabShape, &TKitPageControl::SetTabShape).Published().Default(int(tsRect))
  .Property("Rounding", &TKitPageControl::Rounding, &TKitPageControl::SetRounding).Published().Default(0.0)
  .Property("OnChange", &TKitPageControl::OnChange, &TKitPageControl::OnChange).Published()
  .Property("OnTabClose", &TKitPageControl::OnTabClose, &TKitPageControl::OnTabClose).Published()
  .IndexedProperty("Containers", &TKitPageControl::Container).Params({"Index"})
  .Method("AddContainer", &TKitPageControl::AddContainer).Params({"AText"})
  .Method("DeletePage", &TKitPageControl::DeletePage).Params({"AIndex"})
  .Method("ClearPages", &TKitPageControl::ClearPages)
  .Method("PageVisible", &TKitPageControl::PageVisible).Params({"AIndex"})
  .Method("SetPageVisible", &TKitPageControl::SetPageVisible).Params({"AIndex", "AVisible"})
QV_END_CLASS
