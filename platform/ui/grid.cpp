/*
 * Implements a table control that paints its own cells and handles selection, scrolling, in-place
 * editing and column resizing. Columns are child objects that hold width, header and cell texts; a
 * change to one reaches the grid through ColumnsChanged, which corrects the selected column,
 * limits the scroll position, moves the editor and repaints. FViewportX and FViewportY hold the
 * scroll position, and ClampViewport must run after whatever alters the content or view size,
 * since it also brings the scroll bars up to date. CellRect and CellAt convert between cells and
 * pixels in opposite directions and have to stay in agreement, because painting, editing and mouse
 * input depend on them.
 */
#include "platform/ui/grid.h"

#include "platform/ui/edits.h"
#include "platform/ui/formtext.h"
#include "platform/ui/graphics/canvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor kBackground = 0xFFFFFFFF, kHeaderFill = 0xFFF1F5F9, kLines = 0xFFE2E8F0,
                      kSelection = 0xFFDCE6FF, kText = 0xFF0F172A, kAlternate = 0xFFF8FAFC, kBorder = 0xFFCBD5E1;
constexpr float kCellPadding = 4;
constexpr int kWheelRows = 3;
}  // namespace

// Used both as the initial value of FOptions and as the registered default of the Options
// property, so the two stay equal.
TGridOptions DefaultGridOptions() {
  return TGridOptions{TGridOption::Editing,  TGridOption::ColumnResize, TGridOption::ColumnMove,
                      TGridOption::ColLines, TGridOption::RowLines,     TGridOption::Tabs,
                      TGridOption::Header,   TGridOption::HeaderClick,  TGridOption::AutoDisplacement};
}

// ---- columns ----

TColumn::TColumn(TComponent* AOwner) : TFmxObject(AOwner) {}

// Looked up from the parent at each call, so there is no stored grid pointer to keep up to date
// when the column moves.
TGrid* TColumn::Grid() const { return dynamic_cast<TGrid*>(Parent()); }

// Hidden columns count too, so the index stays the same when a column's visibility changes.
int TColumn::ColumnIndex() const {
  TGrid* g = Grid();
  if (!g) return -1;
  for (int i = 0; i < g->ColumnCount(); ++i)
    if (g->Columns(i) == this) return i;
  return -1;
}

void TColumn::SetHeader(const QString& v) {
  if (v == FHeader) return;
  FHeader = v;
  Changed();
}

void TColumn::SetWidth(float v) {
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(v > 0)) v = 0;
  if (v == FWidth) return;
  FWidth = v;
  Changed();
}

void TColumn::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  Changed();
}

void TColumn::SetCellText(int row, const QString& v) {
  if (row < 0) return;
  if (row >= FCells.size()) {
    // A missing row already reads as empty, so storing an empty text there would only lengthen the
    // list.
    if (v.isEmpty()) return;
    // Rows are filled up to the one written: a text for row 5 in an empty column makes six
    // entries, the first five empty. The grid's RowCount is not consulted.
    FCells.resize(row + 1);
  }
  FCells[row] = v;
  // A cell's text moves nothing (columns, viewport, editor): repainting is all it needs.
  if (TGrid* g = Grid()) g->Repaint();
}

void TColumn::ParentChanged() { Changed(); }

// Does nothing outside a grid, so a column can be set up before it gets its parent.
void TColumn::Changed() {
  if (TGrid* g = Grid()) g->ColumnsChanged();
}

// The defaults given here repeat the initial values of the fields; change both together. Index has
// no setter, because the place follows from the order of the grid's children.
QV_CLASS(TColumn, TFmxObject)
  .Factory(ComponentFactory<TColumn>())
  .Constructor("Create", [](TComponent* AOwner) { return new TColumn(AOwner); }).Params({"AOwner"})
  .Property("Header", &TColumn::Header, &TColumn::SetHeader).Published().Default("")
  .Property("Width", &TColumn::Width, &TColumn::SetWidth).Published().Default(double(TColumn::kDefaultWidth))
  .Property("Visible", &TColumn::Visible, &TColumn::SetVisible).Published().Default(true)
  .Property("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly).Published().Default(false)
  .Property("Index", &TColumn::ColumnIndex)
QV_END_CLASS

QV_CLASS(TStringColumn, TColumn)
  .Factory(ComponentFactory<TStringColumn>())
  .Constructor("Create", [](TComponent* AOwner) { return new TStringColumn(AOwner); }).Params({"AOwner"})
QV_END_CLASS

// ---- grid ----

TGrid::TGrid(TComponent* AOwner) : TStyledControl(AOwner) {
  SetBounds(0, 0, 200, 300);
  Size()->SetPlatformDefault(true);
  SetCanFocus(true);
  SetClipChildren(true);
  for (TOrientation o : {TOrientation::Vertical, TOrientation::Horizontal}) {
    auto* bar = new TScrollBar(this);
    bar->SetStyleName(o == TOrientation::Vertical ? QStringLiteral("vscrollbar") : QStringLiteral("hscrollbar"));
    bar->SetOrientation(o);
    bar->SetVisible(false);
    bar->OnChange = TNotifyEvent::Make(this, &TGrid::BarChanged);
    SetInternalChild(bar);
    bar->SetParent(this);
    (o == TOrientation::Vertical ? FVBar : FHBar) = bar;
  }
  // UpdateScrollBars returns early while either bar pointer is null, so this is the first call
  // that can lay them out.
  UpdateScrollBars();
}

void TGrid::SetDefaultDrawing(bool v) {
  FDefaultDrawing = v;
  Repaint();
}

void TGrid::SetShowScrollBars(bool v) {
  if (v == FShowScrollBars) return;
  FShowScrollBars = v;
  // Bars beside the cells give their room back (or take it): the scroll range follows.
  ClampViewport();
  // Must follow ClampViewport, since the editor's place is computed from the scroll position.
  PlaceEditor();
  Repaint();
}

void TGrid::SetAutoHide(bool v) {
  if (v == FAutoHide) return;
  FAutoHide = v;
  ClampViewport();
  PlaceEditor();
  Repaint();
}

float TGrid::ViewWidth() const {
  const bool beside = !FAutoHide && FShowScrollBars;
  return std::max(0.0f, Width() - (beside ? TCustomScrollBox::kScrollBarSize : 0));
}

// The header's share is limited to the grid's own height, so a grid 10 high with a 24 high header
// has a view of 0. At the initial height of 300, with auto-hiding bars, the view is 276.
float TGrid::ViewHeight() const {
  const bool beside = !FAutoHide && FShowScrollBars;
  return std::max(0.0f, Height() - std::min(Height(), HeaderHeight()) - (beside ? TCustomScrollBox::kScrollBarSize : 0));
}

void TGrid::UpdateScrollBars() {
  // FSyncingBars stops re-entry while the bars are being set. During destruction the bars, which
  // the grid owns, may already be gone, so they are left alone.
  if (!FVBar || !FHBar || FSyncingBars || ComponentState().Contains(csDestroying)) return;
  FSyncingBars = true;
  const float w = Width(), h = Height(), top = std::min(h, HeaderHeight());
  const float view = std::max(0.0f, h - top), viewH = ViewHeight(), viewW = ViewWidth();
  // The ranges are the furthest scroll offsets, not the content sizes: 100 rows of 21 in a view of
  // 276 give 2100 - 276 = 1824.
  const float rangeY = std::max(0.0f, FRowCount * FRowHeight - viewH), rangeX = std::max(0.0f, ContentWidth() - viewW);
  const bool showV = FShowScrollBars && (rangeY > 0 || !FAutoHide);
  const bool showH = FShowScrollBars && (rangeX > 0 || !FAutoHide);
  const float s = TCustomScrollBox::kScrollBarSize;
  FVBar->SetOpaqueTrack(!FAutoHide);
  FHBar->SetOpaqueTrack(!FAutoHide);
  // The range is set before the value, so that a bar which limits its value to its range is given
  // the new range first.
  FVBar->SetMax(rangeY);
  FVBar->SetViewportSize(viewH);
  FVBar->SetSmallChange(FRowHeight);
  FVBar->SetValue(FViewportY);
  // When both bars show, each is shortened by the other's thickness so that they do not overlap in
  // the bottom right corner.
  FVBar->SetBounds(std::max(0.0f, w - s), top, std::min(s, w), std::max(0.0f, view - (showH ? s : 0)));
  FVBar->SetVisible(showV);
  FHBar->SetMax(rangeX);
  FHBar->SetViewportSize(viewW);
  FHBar->SetSmallChange(TColumn::kDefaultWidth / 2);
  FHBar->SetValue(FViewportX);
  FHBar->SetBounds(0, std::max(top, h - s), std::max(0.0f, w - (showV ? s : 0)), std::min(s, view));
  FHBar->SetVisible(showH);
  FSyncingBars = false;
}

void TGrid::BarChanged(void* self, TObject* sender) {
  auto* grid = static_cast<TGrid*>(self);
  // The change came from UpdateScrollBars itself, which is copying the grid's position to the
  // bars; passing it back would scroll the grid from a half-updated state.
  if (grid->FSyncingBars) return;
  const float v = static_cast<TScrollBar*>(sender)->Value();
  if (sender == grid->FVBar)
    grid->SetViewportY(v);
  else
    grid->SetViewportX(v);
}

void TGrid::SetRowCount(int v) {
  if (v < 0 || v == FRowCount) return;
  FRowCount = v;
  // The selection moves to the last remaining row without asking OnSelectCell: with row 9
  // selected, cutting the grid to 4 rows selects row 3. With no rows left both row and column
  // become -1.
  if (FRow >= FRowCount) {
    FRow = FRowCount - 1;
    if (FRow < 0) FCol = -1;
    OnSelChanged.Invoke(this);
  }
  ClampViewport();
  PlaceEditor();
  Repaint();
}

void TGrid::SetRowHeight(float v) {
  // Catches NaN as well as small values. The height must stay above zero because TopRow,
  // VisibleRows and CellAt divide by it.
  if (!(v >= 1)) v = 1;
  if (v == FRowHeight) return;
  FRowHeight = v;
  ClampViewport();
  Repaint();
}

void TGrid::SetOptions(TGridOptions v) {
  if (v == FOptions) return;
  FOptions = v;
  // The Header option adds or removes the header's height above the rows, which changes the view
  // height and with it the scroll limit.
  ClampViewport();
  Repaint();
}

// Children that are not columns, such as the scroll bars and the editor, are skipped, so they
// never shift a column's number.
int TGrid::ColumnCount() const {
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (dynamic_cast<TColumn*>(Children(i))) ++n;
  return n;
}

TColumn* TGrid::ColumnByIndex(int index) const {
  if (index < 0) return nullptr;
  int n = 0;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* c = dynamic_cast<TColumn*>(Children(i))) {
      if (n == index) return c;
      ++n;
    }
  return nullptr;
}

// For an index the caller knows to be in range; code whose index may be out of date uses
// ColumnByIndex and tests for null.
TColumn* TGrid::Columns(int index) const {
  TColumn* c = ColumnByIndex(index);
  if (!c) ListIndexError(index);
  return c;
}

TColumn* TGrid::AddColumn(const QString& header, const TClassInfo* cls) {
  if (!cls) cls = TStringColumn::StaticClass();
  // Checked before creation, so no object of a wrong class is made and then lost when the cast
  // gives null.
  if (!cls->InheritsFrom(TColumn::StaticClass()))
    throw EInvalidCast(QStringLiteral("%1 is not a column class").arg(cls->ClassName()));
  // Owned like the grid (so form text stores it), or by the grid when it has no owner.
  auto* c = dynamic_cast<TColumn*>(cls->CreateInstance(Owner() ? Owner() : static_cast<TComponent*>(this)));
  // Set while the column has no parent, so Changed finds no grid and the header causes no refresh
  // of its own.
  c->SetHeader(header);
  c->SetParent(this);
  return c;
}

bool TGrid::SelectCell(int col, int row) {
  if (col < 0 || row < 0 || col >= ColumnCount() || row >= FRowCount) return false;
  // Selecting the current cell again succeeds at once, without asking the handler, scrolling or
  // raising OnSelChanged.
  if (col == FCol && row == FRow) return true;
  bool canSelect = true;
  // The handler receives canSelect by reference and refuses the cell by clearing it; nothing has
  // been changed at this point.
  OnSelectCell.Invoke(this, col, row, canSelect);
  if (!canSelect) return false;
  FCol = col;
  FRow = row;
  ScrollToRow(row);
  Repaint();
  // Raised last, so a handler already sees the new selection and scroll position.
  OnSelChanged.Invoke(this);
  return true;
}

int TGrid::VisibleRows() const {
  // Rounded down to leave out a row that is cut off: 276 / 21 is 13.1, so 13 rows.
  return std::max(0, int(std::floor(ViewHeight() / FRowHeight)));
}

float TGrid::ContentWidth() const {
  float w = 0;
  for (int i = 0; i < ColumnCount(); ++i)
    if (Columns(i)->Visible()) w += Columns(i)->Width();
  return w;
}

// Limits both scroll offsets to the content that reaches past the view, or to 0 when everything
// fits. The lower bound on the limits also keeps std::clamp valid, since it needs a maximum no
// smaller than its minimum.
void TGrid::ClampViewport() {
  const float maxY = std::max(0.0f, FRowCount * FRowHeight - ViewHeight());
  const float maxX = std::max(0.0f, ContentWidth() - ViewWidth());
  FViewportY = std::clamp(FViewportY, 0.0f, maxY);
  FViewportX = std::clamp(FViewportX, 0.0f, maxX);
  UpdateScrollBars();
}

// Stores the requested value first and lets ClampViewport correct it. Comparing afterwards means
// that scrolling further at either end causes no repaint.
void TGrid::SetViewportY(float v) {
  const float old = FViewportY;
  FViewportY = v;
  ClampViewport();
  if (FViewportY != old) {
    PlaceEditor();
    Repaint();
  }
}

void TGrid::SetViewportX(float v) {
  const float old = FViewportX;
  FViewportX = v;
  ClampViewport();
  if (FViewportX != old) {
    PlaceEditor();
    Repaint();
  }
}

void TGrid::ScrollToRow(int row) {
  if (row < 0 || row >= FRowCount) return;
  // Scrolls by the least amount: a row above the view goes to its top, a row below to its bottom.
  // In a view of 276, row 20 spans 420 to 441, so the offset becomes 441 - 276 = 165.
  const float top = row * FRowHeight, view = ViewHeight();
  if (top < FViewportY) SetViewportY(top);
  else if (top + FRowHeight > FViewportY + view) SetViewportY(top + FRowHeight - view);
}

QRectF TGrid::CellRect(int col, int row) const {
  TColumn* c = ColumnByIndex(col);
  if (!c || !c->Visible() || row < 0 || row >= FRowCount) return QRectF();
  // Starts left of the grid by the scrolled amount and adds the visible columns before this one.
  // Vertically, row 2 of an unscrolled grid starts at 24 + 2 * 21 = 66.
  float x = -FViewportX;
  for (int i = 0; i < col; ++i)
    if (Columns(i)->Visible()) x += Columns(i)->Width();
  return QRectF(x, HeaderHeight() + row * FRowHeight - FViewportY, c->Width(), FRowHeight);
}

bool TGrid::CellAt(QPointF p, int& col, int& row) const {
  col = row = -1;
  if (p.y() < HeaderHeight() || p.x() < 0 || p.x() >= Width() || p.y() >= Height()) return false;
  // Undoes the offsets applied in CellRect: unscrolled, a y of 70 gives (70 - 24) / 21 = 2.19, so
  // row 2.
  const int r = int(std::floor((p.y() - HeaderHeight() + FViewportY) / FRowHeight));
  if (r < 0 || r >= FRowCount) return false;
  float x = -FViewportX;
  for (int i = 0; i < ColumnCount(); ++i) {
    TColumn* c = Columns(i);
    if (!c->Visible()) continue;
    // The right edge is excluded, so a point on the border of two columns belongs only to the
    // right one.
    if (p.x() >= x && p.x() < x + c->Width()) {
      col = i;
      row = r;
      return true;
    }
    x += c->Width();
  }
  return false;
}

QString TGrid::CellText(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColumnCount() || row >= FRowCount) return QString();
  // An assigned handler replaces the column's stored text entirely, even when it leaves the value
  // unset.
  if (OnGetValue.Assigned()) {
    Variant v;
    OnGetValue.Invoke(const_cast<TGrid*>(this), col, row, v);
    return VarToStr(v);
  }
  return Columns(col)->CellText(row);
}

void TGrid::DrawCellText(QPainter& painter, const QFont& font, const QRectF& cell, const QString& text) const {
  if (text.isEmpty()) return;
  const TRectF textRect = TRectF::FromQt(cell.adjusted(kCellPadding, 0, -kCellPadding, 0));
  const TTextLayoutResult lay =
      LayoutText(font, textRect, text, false, TTextAlign::Leading, TTextAlign::Center, TTextTrimming::Character);
  painter.setPen(ToQColor(kText));
  const QFontMetricsF fm(font);
  painter.save();
  // Intersecting keeps the clip set by Paint, so text in a partly visible cell cannot run outside
  // the grid.
  painter.setClipRect(cell, Qt::IntersectClip);
  for (int i = 0; i < lay.Lines.size(); ++i)
    painter.drawText(QPointF(lay.LineRects[i].Left, lay.LineRects[i].Top + fm.ascent()), lay.Lines[i]);
  painter.restore();
}

// Works from back to front: row backgrounds, cells, grid lines, header and border. Later steps
// cover earlier ones, so their order matters.
void TGrid::Paint(QPainter& painter) {
  TControl::Paint(painter);
  const QRectF all = LocalRect();
  painter.save();
  painter.setClipRect(all);
  painter.fillRect(all, ToQColor(kBackground));
  QFont font = TFont().ToQFont();
  painter.setFont(font);
  const float header = HeaderHeight();
  const int first = TopRow();
  // One row beyond the whole rows covers those cut off at both ends: scrolled by 20, a view of 276
  // reaches to 296 and touches rows 0 to 14, with 13 as the whole-row count. With no rows last is
  // -1 and the loops do not run.
  const int last = std::min(FRowCount - 1, first + VisibleRows() + 1);
  const bool rowSelect = FOptions.Contains(TGridOption::RowSelect);
  for (int r = first; r <= last; ++r) {
    const float y = header + r * FRowHeight - FViewportY;
    const QRectF rowRect(0, y, Width(), FRowHeight);
    if (FOptions.Contains(TGridOption::AlternatingRowBackground) && r % 2 == 1)
      painter.fillRect(rowRect, ToQColor(kAlternate));
    // Filled after the alternate colour, so the selection shows on odd rows too.
    if (r == FRow && rowSelect) painter.fillRect(rowRect, ToQColor(kSelection));
    for (int c = 0; c < ColumnCount(); ++c) {
      const QRectF cell = CellRect(c, r);
      // Hidden columns give an empty rectangle. Skipping before CellText also spares OnGetValue
      // calls for cells scrolled out sideways.
      if (cell.isEmpty() || cell.right() < 0 || cell.left() > Width()) continue;
      if (r == FRow && c == FCol && !rowSelect) painter.fillRect(cell, ToQColor(kSelection));
      const QString text = CellText(c, r);
      if (OnDrawColumnCell) {
        TGridDrawStates state;
        if (r == FRow && (rowSelect || c == FCol)) state.Include(TGridDrawState::Selected);
        if (r == FRow && c == FCol && IsFocused()) state.Include(TGridDrawState::Focused);
        if (r == FRow && rowSelect) state.Include(TGridDrawState::RowSelected);
        if (FDefaultDrawing) DrawCellText(painter, font, cell, text);
        // Saved around the hook so that a pen, font or clip it changes does not carry over to the
        // next cell.
        painter.save();
        painter.setClipRect(cell, Qt::IntersectClip);
        {
          // The inner block ends the canvas's life before the painter's state is restored.
          TCanvas canvas(&painter, Width(), Height());
          OnDrawColumnCell(canvas, Columns(c), TRectF::FromQt(cell), r, text, state);
        }
        painter.restore();
        continue;
      }
      if (FDefaultDrawing) DrawCellText(painter, font, cell, text);
    }
  }
  // Lines: between rows and after each visible column.
  painter.setPen(QPen(ToQColor(kLines), 1));
  if (FOptions.Contains(TGridOption::RowLines))
    for (int r = first; r <= last; ++r) {
      // A pen of width 1 is centred on its coordinate, so the half pixel puts the line on the
      // row's last pixel: for row 0, at 24 + 21 - 0.5 = 44.5.
      const float y = header + (r + 1) * FRowHeight - FViewportY - 0.5f;
      painter.drawLine(QPointF(0, y), QPointF(std::min<float>(Width(), ContentWidth() - FViewportX), y));
    }
  if (FOptions.Contains(TGridOption::ColLines)) {
    float x = -FViewportX;
    const float bottom = std::min<float>(Height(), header + FRowCount * FRowHeight - FViewportY);
    for (int c = 0; c < ColumnCount(); ++c) {
      if (!Columns(c)->Visible()) continue;
      x += Columns(c)->Width();
      painter.drawLine(QPointF(x - 0.5f, header), QPointF(x - 0.5f, bottom));
    }
  }
  if (header > 0) {
    // Painted after the rows because the top row, when partly scrolled, extends up under the
    // header.
    painter.fillRect(QRectF(0, 0, Width(), header), ToQColor(kHeaderFill));
    // The headers follow the horizontal scroll position only, which keeps them above their columns
    // while the rows move beneath.
    float x = -FViewportX;
    for (int c = 0; c < ColumnCount(); ++c) {
      TColumn* col = Columns(c);
      if (!col->Visible()) continue;
      const QRectF cell(x, 0, col->Width(), header);
      painter.setPen(ToQColor(kText));
      painter.drawText(cell.adjusted(kCellPadding, 0, -kCellPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetricsF(font).elidedText(col->Header(), Qt::ElideRight, std::max(0.0f, col->Width() - 2 * kCellPadding)));
      painter.setPen(QPen(ToQColor(kLines), 1));
      painter.drawLine(QPointF(x + col->Width() - 0.5f, 0), QPointF(x + col->Width() - 0.5f, header));
      x += col->Width();
    }
    painter.drawLine(QPointF(0, header - 0.5f), QPointF(Width(), header - 0.5f));
  }
  painter.setPen(QPen(ToQColor(kBorder), 1));
  painter.setBrush(Qt::NoBrush);
  // Inset by half a pixel so that the whole width of the border lies inside the clip.
  painter.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
  painter.restore();
}

// ---- editing and column sizing ----

namespace {
constexpr float kResizeMargin = 4;
// Relies on the function keys having consecutive codes.
constexpr quint16 kKeyF2 = VirtualKeys::vkF1 + 1;
}  // namespace

class TGridCellEditor : public TEdit {
public:
  explicit TGridCellEditor(TGrid* grid) : TEdit(grid), FGrid(grid) {}
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override {
    if (key == VirtualKeys::vkReturn || key == VirtualKeys::vkEscape) {
      const bool accept = key == VirtualKeys::vkReturn;
      // The key is cleared so that nothing after this handler acts on it as well, such as the grid
      // opening the editor again on Return.
      key = 0;
      keyChar = QChar();
      FGrid->EndEdit(accept);
      return;
    }
    TEdit::KeyDown(key, keyChar, shift);
  }
  void DoExit() override {
    TEdit::DoExit();
    // EndEdit marks the edit as finished before it hides the editor and moves the focus. If that
    // raises this exit, the test fails and text cancelled with Escape is not stored.
    if (FGrid->IsEditing()) FGrid->EndEdit(true);
  }

private:
  TGrid* FGrid;
};

TControl* TGrid::Editor() const { return IsEditing() ? FEditor : nullptr; }

bool TGrid::BeginEdit(int col, int row) {
  TColumn* c = ColumnByIndex(col);
  if (!c || row < 0 || row >= FRowCount || FReadOnly || c->ReadOnly() || !FOptions.Contains(TGridOption::Editing)) return false;
  // There is one editor for the whole grid, so an edit still open is stored before the editor
  // moves to another cell.
  if (IsEditing()) EndEdit(true);
  if (!FEditor) {
    FEditor = new TGridCellEditor(this);
    SetInternalChild(FEditor);
    FEditor->SetParent(this);
  }
  FEditCol = col;
  FEditRow = row;
  // Scrolling comes first, so the editor is placed at the cell's final position.
  ScrollToRow(row);
  PlaceEditor();
  FEditor->SetText(CellText(col, row));
  FEditor->SetVisible(true);
  FEditor->SetFocus();
  FEditor->SelectAll();
  return true;
}

void TGrid::EndEdit(bool accept) {
  if (!IsEditing()) return;
  const int col = FEditCol, row = FEditRow;
  // Cleared before the editor is hidden and loses focus, because DoExit checks IsEditing and would
  // otherwise end the edit a second time.
  FEditCol = FEditRow = -1;
  FEditor->SetVisible(false);
  if (accept)
    if (TColumn* c = ColumnByIndex(col)) c->SetCellText(row, FEditor->Text());
  if (CanFocusNow()) SetFocus();
  Repaint();
}

// Called after scrolling and column changes so that the open editor stays over its cell. It does
// nothing when no edit is open.
void TGrid::PlaceEditor() {
  if (!IsEditing() || !FEditor) return;
  const QRectF r = CellRect(FEditCol, FEditRow);
  FEditor->SetBounds(float(r.left()), float(r.top()), float(r.width()), float(r.height()));
}

int TGrid::ColumnResizeAt(float x, float y) const {
  if (!FOptions.Contains(TGridOption::ColumnResize) || y < 0 || y >= HeaderHeight()) return -1;
  for (int c = 0; c < ColumnCount(); ++c) {
    const QRectF r = CellRect(c, 0);
    if (r.isEmpty()) continue;
    // The edge can be gripped from both sides: one at 64 answers from 60 to 68. Where two edges
    // lie close together, the first column in order wins.
    if (std::abs(float(r.right()) - x) <= kResizeMargin) return c;
  }
  return -1;
}

void TGrid::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  if (FSizingCol >= 0 && s.Contains(ssLeft)) {
    // Measured from where the press began rather than from the last move, so no error builds up:
    // width 64 pressed at 62 and dragged to 100 gives 102. The minimum of 8 keeps the column from
    // being dragged away to nothing.
    if (TColumn* c = ColumnByIndex(FSizingCol)) c->SetWidth(std::max(8.0f, FSizingStartWidth + x - FSizingStartX));
    return;
  }
  SetCursor(ColumnResizeAt(x, y) >= 0 ? crHSplit : crDefault);
}

void TGrid::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  FPressCol = FPressRow = -1;
  // Tested before the cells, so a press on a column edge starts sizing and neither selects nor
  // clicks.
  FSizingCol = b == TMouseButton::mbLeft ? ColumnResizeAt(x, y) : -1;
  if (FSizingCol >= 0) {
    FSizingStartX = x;
    FSizingStartWidth = Columns(FSizingCol)->Width();
    return;
  }
  int col, row;
  if (b != TMouseButton::mbLeft || !CellAt(QPointF(x, y), col, row)) return;
  if (CanFocus()) SetFocus();
  SelectCell(col, row);
  // Recorded even when OnSelectCell refused the selection, so such a cell still reports its click.
  FPressCol = col;
  FPressRow = row;
}

void TGrid::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  if (FSizingCol >= 0) {
    FSizingCol = -1;
    return;
  }
  int col, row;
  // A click needs press and release on the same cell; releasing over another cell reports nothing.
  const bool same = CellAt(QPointF(x, y), col, row) && col == FPressCol && row == FPressRow;
  FPressCol = FPressRow = -1;
  if (b == TMouseButton::mbLeft && same) OnCellClick.Invoke(this, Columns(col), row);
}

void TGrid::PressTakenByDrag() {
  TStyledControl::PressTakenByDrag();
  FPressCol = FPressRow = FSizingCol = -1;
}

void TGrid::DblClick() {
  TStyledControl::DblClick();
  if (FCol < 0 || FRow < 0) return;
  // Copied because the handler may change the selection; the editor still opens on the cell that
  // was double-clicked.
  const int col = FCol, row = FRow;
  OnCellDblClick.Invoke(this, Columns(col), row);
  BeginEdit(col, row);
}

bool TGrid::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  // A delta of 120 is one wheel notch: 3 rows of 21 move the view by 63. The step is subtracted,
  // so a positive delta scrolls towards the top.
  const float step = float(delta) / 120.0f * kWheelRows * FRowHeight;
  if (shift.Contains(ssShift)) {
    const float before = FViewportX;
    SetViewportX(FViewportX - step);
    // Reports whether the view really moved, so a wheel turn at the limit counts as not handled.
    return FViewportX != before;
  }
  const float before = FViewportY;
  SetViewportY(FViewportY - step);
  return FViewportY != before;
}

void TGrid::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  // The inherited handler may have used up the key, which it shows by setting it to 0.
  if (key == 0 || FRowCount == 0 || ColumnCount() == 0) return;
  const int col = FCol < 0 ? 0 : FCol, row = FRow;
  if ((key == kKeyF2 || key == VirtualKeys::vkReturn) && row >= 0) {
    // If the cell cannot be edited the key stays set, so others can still act on it.
    if (BeginEdit(col, row)) key = 0;
    return;
  }
  int newCol = col, newRow = row;
  switch (key) {
    case VirtualKeys::vkUp: newRow = std::max(0, row - 1); break;
    case VirtualKeys::vkDown: newRow = std::min(FRowCount - 1, row + 1); break;
    case VirtualKeys::vkLeft: newCol = std::max(0, col - 1); break;
    case VirtualKeys::vkRight: newCol = std::min(ColumnCount() - 1, col + 1); break;
    // A page is at least one row, so the key still moves the selection in a view lower than a
    // single row.
    case VirtualKeys::vkPrior: newRow = std::max(0, row - std::max(1, VisibleRows())); break;
    case VirtualKeys::vkNext: newRow = std::min(FRowCount - 1, row + std::max(1, VisibleRows())); break;
    case VirtualKeys::vkHome: newRow = 0; break;
    case VirtualKeys::vkEnd: newRow = FRowCount - 1; break;
    default: return;
  }
  // Left and Right keep the row at -1 when nothing is selected, so they start on row 0. Down gets
  // there by itself, from -1 + 1.
  if (newRow < 0) newRow = 0;
  SelectCell(newCol, newRow);
  // Navigation keys are used up even when the selection is already at the edge or the move was
  // refused.
  key = 0;
}

void TGrid::ColumnsChanged() {
  // When the last columns go, the selection moves to the new last one: column 3 of four becomes 2
  // after a removal. With no columns left the row is cleared too.
  if (FCol >= ColumnCount()) {
    FCol = ColumnCount() - 1;
    if (FCol < 0) FRow = -1;
  }
  ClampViewport();
  PlaceEditor();
  Repaint();
}

void TGrid::DoAddObject(TFmxObject* child) {
  TStyledControl::DoAddObject(child);
  if (dynamic_cast<TColumn*>(child)) ColumnsChanged();
}

void TGrid::DoRemoveObject(TFmxObject* child) {
  // The inherited call comes first, so that ColumnsChanged counts the columns without the removed
  // one.
  TStyledControl::DoRemoveObject(child);
  if (dynamic_cast<TColumn*>(child)) ColumnsChanged();
}

// The selection is kept as an index, so after a reorder it stays at its position and does not
// follow the column that was there.
void TGrid::ChildrenOrderChanged() {
  TStyledControl::ChildrenOrderChanged();
  ColumnsChanged();
}

void TGrid::Resize() {
  TStyledControl::Resize();
  // Also lays out the scroll bars anew, since ClampViewport ends by updating them.
  ClampViewport();
}

// The defaults must match the initial fields and what the constructor sets, such as CanFocus.
// AddColumn is offered here with a header only, so callers by this route get a TStringColumn.
QV_CLASS(TGrid, TStyledControl)
  .Factory(ComponentFactory<TGrid>())
  .Constructor("Create", [](TComponent* AOwner) { return new TGrid(AOwner); }).Params({"AOwner"})
  .Property("RowCount", &TGrid::RowCount, &TGrid::SetRowCount).Published().Default(0)
  .Property("RowHeight", &TGrid::RowHeight, &TGrid::SetRowHeight).Published().Default(double(TGrid::kDefaultRowHeight))
  .Property("Options", &TGrid::Options, &TGrid::SetOptions).Published().Default(qint64(DefaultGridOptions().Mask()))
  .Property("ReadOnly", &TGrid::ReadOnly, &TGrid::SetReadOnly).Published().Default(false)
  .Property("ShowScrollBars", &TGrid::ShowScrollBars, &TGrid::SetShowScrollBars).Published().Default(true)
  .Property("AutoHide", &TGrid::AutoHide, &TGrid::SetAutoHide).Published().Default(true)
  .Property("DefaultDrawing", &TGrid::DefaultDrawing, &TGrid::SetDefaultDrawing).Published().Default(true)
  .Property("CanFocus", &TGrid::CanFocus, &TGrid::SetCanFocus).Published().Default(true)
  .Property("ClipChildren", &TGrid::ClipChildren, &TGrid::SetClipChildren).Published().Default(true)
  .Property("OnCellClick", &TGrid::OnCellClick, &TGrid::OnCellClick).Published()
  .Property("OnCellDblClick", &TGrid::OnCellDblClick, &TGrid::OnCellDblClick).Published()
  .Property("OnSelectCell", &TGrid::OnSelectCell, &TGrid::OnSelectCell).Published()
  .Property("OnSelChanged", &TGrid::OnSelChanged, &TGrid::OnSelChanged).Published()
  .Property("OnGetValue", &TGrid::OnGetValue, &TGrid::OnGetValue).Published()
  .Property("ColumnCount", &TGrid::ColumnCount)
  .Property("Selected", &TGrid::Selected, &TGrid::SetSelected)
  .Property("Row", &TGrid::Row, &TGrid::SetRow)
  .Property("Col", &TGrid::Col, &TGrid::SetCol)
  .Property("ViewportX", &TGrid::ViewportX, &TGrid::SetViewportX)
  .Property("ViewportY", &TGrid::ViewportY, &TGrid::SetViewportY)
  .Property("VScrollBar", &TGrid::VScrollBar)
  .Property("HScrollBar", &TGrid::HScrollBar)
  .Property("TopRow", &TGrid::TopRow)
  .Property("VisibleRows", &TGrid::VisibleRows)
  .IndexedProperty("Columns", &TGrid::Columns).Params({"Index"})
  .Method("ColumnByIndex", &TGrid::ColumnByIndex).Params({"Idx"})
  .Method("SelectCell", &TGrid::SelectCell).Params({"ACol", "ARow"})
  .Method("ScrollToRow", &TGrid::ScrollToRow).Params({"ARow"})
  .Method("BeginEdit", &TGrid::BeginEdit).Params({"ACol", "ARow"})
  .Method("EndEdit", &TGrid::EndEdit).Params({"AAccept"})
  .Property("IsEditing", &TGrid::IsEditing)
  .Method("AddColumn", [](TGrid& g, const QString& header) { return g.AddColumn(header); }).Params({"AHeader"})
QV_END_CLASS

// ---- string grid ----

TStringGrid::TStringGrid(TComponent* AOwner) : TGrid(AOwner) {}

// Reads the stored text directly, so unlike CellText it ignores an assigned OnGetValue.
QString TStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= ColumnCount() || row >= RowCount()) return QString();
  return Columns(col)->CellText(row);
}

void TStringGrid::SetCells(int col, int row, const QString& v) {
  // Looked up without raising an error, unlike Columns, because a wrong column is to be ignored
  // here.
  TColumn* c = ColumnByIndex(col);
  if (!c || row < 0) return;
  c->SetCellText(row, v);
}

QV_CLASS(TStringGrid, TGrid)
  .Factory(ComponentFactory<TStringGrid>())
  .Constructor("Create", [](TComponent* AOwner) { return new TStringGrid(AOwner); }).Params({"AOwner"})
  .IndexedProperty("Cells", &TStringGrid::Cells, &TStringGrid::SetCells).Params({"ACol", "ARow"})
QV_END_CLASS
