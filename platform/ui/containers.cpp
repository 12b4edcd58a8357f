/*
 * Containers that show, place or resize other controls: tabs, an expander, three layouts and a
 * splitter. The tab control and the expander cut their header off AlignArea, so aligned children
 * lie below it, and they switch children by visibility. The layouts do their work in DoRealigned,
 * and their setters store a value and then call Realign to run it again. The splitter holds its
 * drag state from press to release and resizes a sibling. The registrations at the end give the
 * published properties their names and defaults.
 */
#include "platform/ui/containers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// ---- tabs ----

TTabItem::TTabItem(TComponent* AOwner) : TTextControl(AOwner) {
  SetBounds(0, 0, 100, 100);
  Size()->SetPlatformDefault(true);
}

// Null without a parent or when the parent is no tab control, which IsSelected relies on.
TTabControl* TTabItem::TabControl() const { return dynamic_cast<TTabControl*>(Parent()); }

bool TTabItem::IsSelected() const {
  TTabControl* t = TabControl();
  return t && t->ActiveTab() == this;
}

TTabControl::TTabControl(TComponent* AOwner) : TStyledControl(AOwner) {
  SetCanFocus(true);
  SetBounds(0, 0, 200, 200);
  Size()->SetPlatformDefault(true);
}

// Other controls may be children too, so tab indexes count tab items only and can differ from
// child positions.
int TTabControl::TabCount() const {
  int n = 0;
  for (TControl* c : ChildControls())
    if (dynamic_cast<TTabItem*>(c)) ++n;
  return n;
}

// The counter advances for tab items alone: with children label, tab A, tab B, Tabs(1) is B. A
// negative or too large index throws.
TTabItem* TTabControl::Tabs(int index) const {
  int n = 0;
  for (TControl* c : ChildControls())
    if (auto* t = dynamic_cast<TTabItem*>(c); t && n++ == index) return t;
  throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TTabItem* TTabControl::Add(const QString& text) {
  // The new tab gets the same owner as this control, or this control itself when it has none.
  auto* t = new TTabItem(Owner() ? Owner() : this);
  t->SetText(text);
  t->SetParent(this);
  return t;
}

void TTabControl::SetTabIndex(qint32 v) {
  // The tabs may not exist yet while loading, so the index is stored unchecked and Loaded corrects
  // it.
  if (IsLoading()) {
    FTabIndex = v;
    return;
  }
  // -1 is accepted and hides all tabs, while any other value out of range selects the first tab:
  // with 3 tabs, 7 becomes 0.
  if (v < -1 || v >= TabCount()) v = TabCount() > 0 ? 0 : -1;
  if (v == FTabIndex) return;
  FTabIndex = v;
  UpdateTabs();
  // Fired after UpdateTabs, so a handler finds the new tab already visible.
  OnChange.Invoke(this);
}

// A tab that is not among the children, or null, leaves the selection as it is.
void TTabControl::SetActiveTab(TTabItem* tab) {
  for (int i = 0; i < TabCount(); ++i)
    if (Tabs(i) == tab) SetTabIndex(i);
}

QRectF TTabControl::AlignArea() const {
  QRectF r = TStyledControl::AlignArea();
  // The limit keeps the area at zero height, not negative, when the control is lower than the tab
  // strip.
  r.setTop(std::min(r.bottom(), r.top() + FTabHeight));
  return r;
}

void TTabControl::DoAddObject(TFmxObject* child) {
  TStyledControl::DoAddObject(child);
  if (auto* t = dynamic_cast<TTabItem*>(child)) {
    // Every tab fills the same area, so they overlap and UpdateTabs must leave only one of them
    // visible.
    t->SetAlign(TAlignLayout::Client);
    // The first tab added selects itself without OnChange. During loading this is left to the
    // stored index and Loaded.
    if (FTabIndex < 0 && !IsLoading()) FTabIndex = 0;
    UpdateTabs();
  }
}

void TTabControl::DoRemoveObject(TFmxObject* child) {
  TStyledControl::DoRemoveObject(child);
  // A tab being destroyed is no TTabItem any more here: check the count instead.
  (void)child;
  if (!ComponentState().Contains(csDestroying)) {
    // With index 2 and two tabs left the index becomes 1; with none left it becomes -1, the value
    // for no selection.
    if (FTabIndex >= TabCount()) FTabIndex = TabCount() - 1;
    UpdateTabs();
  }
}

void TTabControl::Loaded() {
  TStyledControl::Loaded();
  // Unlike SetTabIndex, this also replaces -1, so a loaded control that has tabs starts with one
  // selected. OnChange is not fired.
  if (FTabIndex >= TabCount() || FTabIndex < 0) FTabIndex = TabCount() > 0 ? 0 : -1;
  UpdateTabs();
}

// The one place that turns FTabIndex into visibility; call it after each change of the index or of
// the set of tabs. At -1 no tab is shown.
void TTabControl::UpdateTabs() {
  for (int i = 0; i < TabCount(); ++i) Tabs(i)->SetVisible(i == FTabIndex);
  Repaint();
}

// Tab widths depend on the control's width, so the strip is drawn anew after a realign.
void TTabControl::DoRealigned() { Repaint(); }

QRectF TTabControl::TabRect(int index) const {
  // At least 1, so that the division below holds without tabs. Tabs share the width but grow to
  // 120 at most: at width 200 one tab is 120 wide and four are 50 each.
  const int n = std::max(1, TabCount());
  const double w = std::min(120.0, double(Width()) / n);
  return QRectF(index * w, 0, w, FTabHeight);
}

void TTabControl::Paint(QPainter& painter) {
  painter.fillRect(QRectF(0, 0, Width(), FTabHeight), QColor(0xF5, 0xF5, 0xF5));
  for (int i = 0; i < TabCount(); ++i) {
    const QRectF r = TabRect(i);
    if (i == FTabIndex) {
      painter.fillRect(r, Qt::white);
      painter.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), QColor(0x1F, 0x61, 0xB0));
    }
    painter.setPen(Qt::black);
    painter.drawText(r, Qt::AlignCenter, Tabs(i)->Text());
  }
}

void TTabControl::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  // Presses below the strip belong to the content and select nothing.
  if (b != mbLeft || y >= FTabHeight) return;
  for (int i = 0; i < TabCount(); ++i)
    if (TabRect(i).contains(QPointF(x, y))) SetTabIndex(i);
}

// ---- expander ----

TExpander::TExpander(TComponent* AOwner) : TTextControl(AOwner) {
  SetBounds(0, 0, 200, 150);
  Size()->SetPlatformDefault(true);
}

QRectF TExpander::AlignArea() const {
  QRectF r = TTextControl::AlignArea();
  // As in the tab control, children start below the header and the area never gets a negative
  // height.
  r.setTop(std::min(r.bottom(), r.top() + HeaderHeight()));
  return r;
}

void TExpander::SetIsExpanded(bool v) {
  if (v == FIsExpanded) return;
  FIsExpanded = v;
  if (!v) {
    // The height must be saved before SetHeight overwrites it: an expander 150 high shrinks to its
    // header and later opens at 150 again.
    FExpandedHeight = Height();
    SetHeight(HeaderHeight());
  } else {
    // Never lower than the header, whatever height was saved.
    SetHeight(std::max(FExpandedHeight, HeaderHeight()));
  }
  for (TControl* c : ChildControls()) c->SetVisible(v);
  Repaint();
  OnExpandedChanged.Invoke(this);
}

void TExpander::Paint(QPainter& painter) {
  painter.fillRect(QRectF(0, 0, Width(), HeaderHeight()), QColor(0xF5, 0xF5, 0xF5));
  painter.setPen(Qt::black);
  // The triangle points down when expanded and right when collapsed. Its box ends at 4 + 16 = 20,
  // and the caption starts at 22 to stay clear of it.
  painter.drawText(QRectF(4, 0, 16, HeaderHeight()), Qt::AlignCenter, FIsExpanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8"));
  PaintText(painter, QRectF(22, 0, Width() - 22, HeaderHeight()));
}

void TExpander::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TTextControl::MouseDown(b, s, x, y);
  // Only a left press on the header toggles; the area below is for the children.
  if (b == mbLeft && y < HeaderHeight()) SetIsExpanded(!FIsExpanded);
}

// ---- grid, flow and scaled layouts ----

TGridLayout::TGridLayout(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 200, 200); }

// Negative sizes become 0. The comma joins both steps, so the children are laid out with the new
// value at once.
void TGridLayout::SetItemWidth(float v) { FItemWidth = std::max(0.0f, v), Realign(); }
void TGridLayout::SetItemHeight(float v) { FItemHeight = std::max(0.0f, v), Realign(); }
void TGridLayout::SetOrientation(TOrientation v) { FOrientation = v, Realign(); }

namespace {
// A child aligned to the whole area (a background, an overlay) keeps what the align pass gave
// it and takes no cell or place in a line.
bool TakesWholeArea(const TControl* c) {
  return c->Align() == TAlignLayout::Client || c->Align() == TAlignLayout::Contents;
}
}  // namespace

// Walks the children in order through cells of equal size, row by row when horizontal and column
// by column when vertical. Hidden children take no cell, so the later ones move up.
void TGridLayout::DoRealigned() {
  const QRectF area = AlignArea();
  float x = float(area.left()), y = float(area.top());
  for (TControl* c : ChildControls()) {
    if (!c->Visible() || TakesWholeArea(c)) continue;
    const TBounds& m = *c->Margins();
    // At width 200 and item width 64, cells start at 0, 64 and 128; a fourth would end at 256 and
    // wraps. The 0.01 absorbs float rounding when items fit exactly, and the second test keeps an
    // item wider than the area from wrapping at the start of a row.
    if (FOrientation == TOrientation::Horizontal && x + FItemWidth > area.right() + 0.01 && x > area.left())
      x = float(area.left()), y += FItemHeight;
    if (FOrientation == TOrientation::Vertical && y + FItemHeight > area.bottom() + 0.01 && y > area.top())
      y = float(area.top()), x += FItemWidth;
    // Margins are taken out of the cell and do not enlarge it: margins of 4 on each side of a 64
    // cell leave a child of 56.
    c->SetBounds(x + m.Left(), y + m.Top(), FItemWidth - m.Left() - m.Right(), FItemHeight - m.Top() - m.Bottom());
    if (FOrientation == TOrientation::Horizontal)
      x += FItemWidth;
    else
      y += FItemHeight;
  }
}

TFlowLayout::TFlowLayout(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 200, 200); }

void TFlowLayout::SetHorizontalGap(float v) { FHGap = v, Realign(); }
void TFlowLayout::SetVerticalGap(float v) { FVGap = v, Realign(); }

void TFlowLayout::SetJustify(TFlowJustify v) { FJustify = v, Realign(); }
void TFlowLayout::SetJustifyLastLine(TFlowJustify v) { FJustifyLastLine = v, Realign(); }
void TFlowLayout::SetFlowDirection(TFlowDirection v) { FFlowDirection = v, Realign(); }

namespace {
// The room a child takes in a line, margins included; wrapping and placing must measure alike, so
// both use this.
float OuterWidth(const TControl* c) { return c->Width() + c->Margins()->Left() + c->Margins()->Right(); }
float OuterHeight(const TControl* c) { return c->Height() + c->Margins()->Top() + c->Margins()->Bottom(); }
}  // namespace

// Places one finished line at y. The used width must hold the outer widths plus the gaps between
// them, since the free space shared out here is the rest of the area.
void TFlowLayout::PlaceLine(const QList<TControl*>& line, float y, float used, bool last) {
  if (line.isEmpty()) return;
  const QRectF area = AlignArea();
  const float free = std::max(0.0f, float(area.width()) - used);
  const TFlowJustify j = last ? FJustifyLastLine : FJustify;
  float start = 0, gap = FHGap;
  switch (j) {
    case TFlowJustify::Left: break;
    case TFlowJustify::Right: start = free; break;
    case TFlowJustify::Center: start = free / 2; break;
    case TFlowJustify::Justify:
      // Widens each gap evenly: three children of 50 in 200 with no gap leave 50 free, so 25 go
      // into each of two gaps and they start at 0, 75 and 150. A single child has no gap to divide
      // by and stays at the start.
      if (line.size() > 1) gap += free / float(line.size() - 1);
      break;
  }
  // Mirroring comes after justifying, so under right to left, Left starts at the right edge and
  // Right ends at the left one.
  const bool rtl = FFlowDirection == TFlowDirection::RightToLeft;
  float x = start;
  for (TControl* c : line) {
    const TBounds& m = *c->Margins();
    const float w = OuterWidth(c);
    // Right to left mirrors the line inside the area.
    const float left = rtl ? float(area.width()) - x - w : x;
    // Only the position changes; unlike in the grid, the children keep their own size.
    c->SetBounds(float(area.left()) + left + m.Left(), y + m.Top(), c->Width(), c->Height());
    x += w + gap;
  }
}

// Gathers children until the next one does not fit and only then places them, because justifying
// needs the total width of the line.
void TFlowLayout::DoRealigned() {
  const QRectF area = AlignArea();
  float y = float(area.top()), lineHeight = 0, used = 0;
  QList<TControl*> line;
  for (TControl* c : ChildControls()) {
    if (!c->Visible() || TakesWholeArea(c)) continue;
    const float w = OuterWidth(c);
    // With area 200 and gap 10, two children of 90 use 190; one of 20 would need 220 and starts a
    // new line. The first child of a line is accepted even if it is wider than the area.
    if (!line.isEmpty() && used + FHGap + w > area.width() + 0.01) {
      // The line has to be placed before y moves on and the totals are reset, as the call uses
      // both.
      PlaceLine(line, y, used, false);
      y += lineHeight + FVGap;
      line.clear();
      lineHeight = used = 0;
    }
    used += (line.isEmpty() ? 0 : FHGap) + w;
    line << c;
    // The tallest child, margins included, sets the distance to the next line.
    lineHeight = std::max(lineHeight, OuterHeight(c));
  }
  // The rest is always the last line, even when it is the only one, so JustifyLastLine rules it.
  // Without visible children the list is empty and the call returns at once.
  PlaceLine(line, y, used, true);
}

TScaledLayout::TScaledLayout(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 50, 50); }

// At least 1, because DoRealigned divides by it.
void TScaledLayout::SetOriginalWidth(float v) { FOriginalWidth = std::max(1.0f, v), Realign(); }
void TScaledLayout::SetOriginalHeight(float v) { FOriginalHeight = std::max(1.0f, v), Realign(); }

void TScaledLayout::DoRealigned() {
  // The children keep their designed geometry; their scale maps it onto our size.
  const float kx = Width() / FOriginalWidth, ky = Height() / FOriginalHeight;
  for (TControl* c : ChildControls()) {
    // Scaling from the top left corner keeps that corner in place; another centre would shift the
    // child as it grows.
    c->RotationCenter()->SetPoint(0, 0);
    // Width and height scale apart, so proportions can change: at twice the original width and the
    // same height, kx is 2 and ky is 1.
    c->Scale()->SetPoint(kx, ky);
    c->Position()->SetPoint(c->Position()->X(), c->Position()->Y());
  }
}

// ---- splitter ----

TSplitter::TSplitter(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 5, 100);
  Size()->SetPlatformDefault(true);
  SetAlign(TAlignLayout::Left);
  SetCursor(crHSplit);
}

// True when the splitter lies along the top or bottom, so that dragging goes up and down and
// changes a height.
bool TSplitter::Vertical() const {
  const TAlignLayout a = Align();
  return a == TAlignLayout::Top || a == TAlignLayout::Bottom || a == TAlignLayout::MostTop || a == TAlignLayout::MostBottom;
}

// The nearest visible sibling before this one with the same alignment, or null if there is none,
// in which case a press starts no drag. The cast only serves the search, as the list holds
// non-const pointers.
TControl* TSplitter::Target() const {
  TControl* p = ParentControl();
  if (!p) return nullptr;
  const QList<TControl*>& kids = p->ChildControls();
  const qsizetype me = kids.indexOf(const_cast<TSplitter*>(this));
  for (qsizetype i = me - 1; i >= 0; --i)
    if (kids[i]->Visible() && kids[i]->Align() == Align()) return kids[i];
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  TControl* t = Target();
  if (b != mbLeft || !t) return;
  FDragging = true;
  // Kept in absolute coordinates because the splitter itself moves as its target is resized, so
  // local ones would shift during the drag.
  FDownAbs = LocalToAbsolute(QPointF(x, y));
  FStartSize = Vertical() ? t->Height() : t->Width();
}

void TSplitter::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  TControl* t = FDragging ? Target() : nullptr;
  if (!t) return;
  // The distance is measured from the press, not from the last move, so after hitting the minimum
  // size the splitter meets the pointer again at the same spot on the way back.
  const QPointF d = LocalToAbsolute(QPointF(x, y)) - FDownAbs;
  const TAlignLayout a = Align();
  // At the right or bottom the target lies beyond the splitter, so moving towards it shrinks it:
  // from 100, a move of 30 to the right gives 70.
  const bool reverse = a == TAlignLayout::Right || a == TAlignLayout::Bottom || a == TAlignLayout::MostRight ||
                       a == TAlignLayout::MostBottom;
  const float delta = float(Vertical() ? d.y() : d.x()) * (reverse ? -1 : 1);
  // The target never gets smaller than FMinSize; there is no upper limit here.
  const float size = std::max(FMinSize, FStartSize + delta);
  if (Vertical())
    t->SetHeight(size);
  else
    t->SetWidth(size);
}

void TSplitter::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  FDragging = false;
  TStyledControl::MouseUp(b, s, x, y);
}

// Once another drag takes over the press, resizing must end here too, or later moves would go on
// changing the target.
void TSplitter::PressTakenByDrag() {
  TStyledControl::PressTakenByDrag();
  FDragging = false;
}

void TSplitter::Paint(QPainter& painter) { painter.fillRect(LocalRect(), QColor(0xE5, 0xE7, 0xEB)); }

// ---- registration ----

QV_CLASS(TTabItem, TTextControl)
  .Factory(ComponentFactory<TTabItem>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTabItem(AOwner); }).Params({"AOwner"})
  .Property("Align", &TTabItem::Align, &TTabItem::SetAlign).Published().Default(int(TAlignLayout::Client))
  .Property("IsSelected", &TTabItem::IsSelected)
QV_END_CLASS

QV_CLASS(TTabControl, TStyledControl)
  .Factory(ComponentFactory<TTabControl>())
  .Constructor("Create", [](TComponent* AOwner) { return new TTabControl(AOwner); }).Params({"AOwner"})
  .Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Published().Default(-1)
  .Property("TabCount", &TTabControl::TabCount)
  .Property("ActiveTab", &TTabControl::ActiveTab, &TTabControl::SetActiveTab)
  .IndexedProperty("Tabs", &TTabControl::Tabs).Params({"Index"})
  .Property("OnChange", &TTabControl::OnChange, &TTabControl::OnChange).Published()
  .Method("Add", &TTabControl::Add).Params({"AText"})
QV_END_CLASS

QV_CLASS(TExpander, TTextControl)
  .Factory(ComponentFactory<TExpander>())
  .Constructor("Create", [](TComponent* AOwner) { return new TExpander(AOwner); }).Params({"AOwner"})
  .Property("IsExpanded", &TExpander::IsExpanded, &TExpander::SetIsExpanded).Published().Default(true)
  .Property("OnExpandedChanged", &TExpander::OnExpandedChanged, &TExpander::OnExpandedChanged).Published()
QV_END_CLASS

QV_CLASS(TGridLayout, TControl)
  .Factory(ComponentFactory<TGridLayout>())
  .Constructor("Create", [](TComponent* AOwner) { return new TGridLayout(AOwner); }).Params({"AOwner"})
  .Property("ItemWidth", &TGridLayout::ItemWidth, &TGridLayout::SetItemWidth).Published().Default(64.0)
  .Property("ItemHeight", &TGridLayout::ItemHeight, &TGridLayout::SetItemHeight).Published().Default(64.0)
  .Property("Orientation", &TGridLayout::Orientation, &TGridLayout::SetOrientation).Published().Default(int(TOrientation::Horizontal))
QV_END_CLASS

QV_CLASS(TFlowLayout, TControl)
  .Factory(ComponentFactory<TFlowLayout>())
  .Constructor("Create", [](TComponent* AOwner) { return new TFlowLayout(AOwner); }).Params({"AOwner"})
  .Property("HorizontalGap", &TFlowLayout::HorizontalGap, &TFlowLayout::SetHorizontalGap).Published().Default(0.0)
  .Property("VerticalGap", &TFlowLayout::VerticalGap, &TFlowLayout::SetVerticalGap).Published().Default(0.0)
  .Property("Justify", &TFlowLayout::Justify, &TFlowLayout::SetJustify).Published().Default(int(TFlowJustify::Left))
  .Property("JustifyLastLine", &TFlowLayout::JustifyLastLine, &TFlowLayout::SetJustifyLastLine).Published().Default(int(TFlowJustify::Left))
  .Property("FlowDirection", &TFlowLayout::FlowDirection, &TFlowLayout::SetFlowDirection).Published().Default(int(TFlowDirection::LeftToRight))
QV_END_CLASS

QV_CLASS(TScaledLayout, TControl)
  .Factory(ComponentFactory<TScaledLayout>())
  .Constructor("Create", [](TComponent* AOwner) { return new TScaledLayout(AOwner); }).Params({"AOwner"})
  .Property("OriginalWidth", &TScaledLayout::OriginalWidth, &TScaledLayout::SetOriginalWidth).Published().Default(50.0)
  .Property("OriginalHeight", &TScaledLayout::OriginalHeight, &TScaledLayout::SetOriginalHeight).Published().Default(50.0)
QV_END_CLASS

QV_CLASS(TSplitter, TStyledControl)
  .Factory(ComponentFactory<TSplitter>())
  .Constructor("Create", [](TComponent* AOwner) { return new TSplitter(AOwner); }).Params({"AOwner"})
  .Property("Align", &TSplitter::Align, &TSplitter::SetAlign).Published().Default(int(TAlignLayout::Left))
  .Property("Cursor", &TSplitter::Cursor, &TSplitter::SetCursor).Published().Default(int(crHSplit)).As("TCursor")
  .Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Published().Default(20.0)
QV_END_CLASS
