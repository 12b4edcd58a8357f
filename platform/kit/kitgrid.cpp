/*
 * Draws and edits a grid whose cost follows what is stored in it, not its row count. Cells live in
 * a hash map keyed by column and row, and row and column sizes are stored only where they differ
 * from a default, so positions are computed from the exceptions. An active filter adds a sorted
 * list of shown rows, rebuilt on demand after a change has marked it dirty. Most setters end in
 * Changed(), which refreshes stretching, scroll limits and the editor's place, then repaints.
 * Mouse and keys turn points into cells and go through SelectCell, BeginEdit and SortByColumn,
 * whose checks also hold for calls from outside.
 */
#include "platform/kit/kitgrid.h"

#include "platform/os/shellopen.h"
#include "platform/ui/edits.h"
#include "platform/ui/formtext.h"
#include "platform/ui/menus.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainterPath>
#include <QSet>
#include <QPainter>

#include <algorithm>
#include <cmath>

QV_RECORD(TKitGridCellRecRange)
  .Field("StartCol", &TKitGridCellRecRange::StartCol)
  .Field("StartRow", &TKitGridCellRecRange::StartRow)
  .Field("EndCol", &TKitGridCellRecRange::EndCol)
  .Field("EndRow", &TKitGridCellRecRange::EndRow)
QV_END_RECORD

namespace {
constexpr float kMinStretchWidth = 20;
// The gap on each side of a cell's text. PaintCell insets by it and AutoSizeColumns adds it twice,
// so the two have to use the same value for a fitted text to show without an ellipsis.
constexpr float kCellPadding = 4;
// How far a press may move on either axis before it counts as a drag, which scrolls and no longer
// clicks a cell.
constexpr float kTouchThreshold = 4;

// Where a position falls in a run of equal sizes with a few exceptions: the index whose
// span holds `pos` (may be past `count` - 1; the caller clamps).
qint32 IndexAt(const std::map<qint32, float>& exceptions, float size, float pos) {
  // With size 10 and index 2 set to 30, position 45 passes the run 0 to 20 and falls in the
  // exception 20 to 50, giving 2. Position 65 goes on from index 3 at 50 and gives 3 + floor(15 /
  // 10) = 4. The divisions rely on the default sizes being at least 1, which their setters ensure.
  // An exception of size 0 holds no position and is stepped over.
  qint32 index = 0;
  double at = 0;
  for (const auto& [i, s] : exceptions) {
    const double run = double(i - index) * size;
    if (pos < at + run) return index + qint32(std::floor((pos - at) / size));
    at += run;
    if (pos < at + s) return i;
    at += s;
    index = i + 1;
  }
  return index + qint32(std::floor((pos - at) / size));
}

// The start of `index` in such a run.
double StartOf(const std::map<qint32, float>& exceptions, float size, qint32 index) {
  // Starts as if all sizes were the default and corrects by each exception before the index. With
  // size 10 and index 2 set to 30, index 4 starts at 40 + (30 - 10) = 60. The loop can stop early
  // because the map is ordered by index.
  double at = double(index) * size;
  for (auto it = exceptions.begin(); it != exceptions.end() && it->first < index; ++it) at += it->second - size;
  return at;
}

Qt::Alignment QtAlign(TKitGraphicsTextAlign h, TKitGraphicsTextAlign v) {
  Qt::Alignment a;
  a |= h == gtaCenter ? Qt::AlignHCenter : h == gtaTrailing ? Qt::AlignRight : Qt::AlignLeft;
  a |= v == gtaCenter ? Qt::AlignVCenter : v == gtaTrailing ? Qt::AlignBottom : Qt::AlignTop;
  return a;
}
}  // namespace

// The grid's cell editor: Return stores, Escape cancels, leaving stores.
class TKitGridEditor : public TEdit {
public:
  explicit TKitGridEditor(TKitGrid* grid) : TEdit(grid), FGrid(grid) {}
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override {
    // Both keys are cleared before the edit ends, so nothing that looks at them afterwards acts on
    // the same press again.
    if (key == VirtualKeys::vkReturn || key == VirtualKeys::vkEscape) {
      const bool accept = key == VirtualKeys::vkReturn;
      key = 0;
      keyChar = QChar();
      FGrid->EndEdit(accept);
      return;
    }
    TEdit::KeyDown(key, keyChar, shift);
  }
  void DoExit() override {
    TEdit::DoExit();
    // EndEdit marks the edit as over before it hides the editor and moves the focus. The exit that
    // this causes therefore finds no edit running; without the test, a value cancelled with Escape
    // could be stored here.
    if (FGrid->IsEditing()) FGrid->EndEdit(true);
  }

private:
  TKitGrid* FGrid;
};

// True when the cell holds nothing but defaults, which is when Prune removes it from the map. A
// member added to Cell has to be tested here too, or a cell that sets only that member is thrown
// away right after it is stored.
bool TKitGrid::Cell::Empty() const {
  return Text.isEmpty() && FontName.isEmpty() && !Fill && !FontColor && FontSize == 0 && FontStyle == 0 &&
         HAlign == gtaLeading && VAlign == gtaCenter;
}

TKitGrid::TKitGrid(TComponent* AOwner)
    : TStyledControl(AOwner), FOptions(std::make_unique<TKitGridOptions>()), FAppearance(std::make_unique<TKitGridAppearance>()) {
  SetBounds(0, 0, 320, 200);
  SetCanFocus(true);
  SetClipChildren(true);
  // Options can alter sizes and scrolling, so they ask for the geometry pass; an appearance change
  // needs only a repaint.
  FOptions->OnChanged = [this] { Changed(true); };
  FAppearance->OnChanged = [this] { Changed(); };
}

TKitGrid::~TKitGrid() {
  // No edit counts as running from here on, so an editor that loses the focus during teardown does
  // not store into a grid that is going away. The callbacks are cut for the same reason: they call
  // Changed() on this object.
  FEditCol = FEditRow = -1;
  FOptions->OnChanged = nullptr;
  FAppearance->OnChanged = nullptr;
}

// The order of the geometry steps matters: stretching sets a column width, the scroll limits
// depend on the content width, and the editor's place depends on the scroll position. Inside
// BeginUpdate and EndUpdate only the dirty mark is set, and the rest is left to EndUpdate.
void TKitGrid::Changed(bool geometry) {
  FShownDirty = true;  // a filter looks at the cells again
  if (IsUpdating()) return;
  if (geometry) {
    StretchColumns();
    ClampScroll();
    PlaceEditor();
  }
  Repaint();
}

void TKitGrid::BeginUpdate() { TStyledControl::BeginUpdate(); }

void TKitGrid::EndUpdate() {
  TStyledControl::EndUpdate();
  // With nested updates only the outermost end gets here. What changed in between is not recorded,
  // so the full geometry pass runs.
  if (!IsUpdating()) Changed(true);
}

// ---- sizes ----

// A grid that shrinks forgets what lay beyond its new edge: the cells, their looks and the
// sizes of the columns or rows that went, so growing again shows them empty and default.
void TKitGrid::DropBeyond(qint32 cols, qint32 rows) {
  // The setters call this while the old counts still stand, so the edited cell is still within the
  // grid as its edit is dropped without storing.
  if (IsEditing() && (FEditCol >= cols || FEditRow >= rows)) EndEdit(false);
  for (auto it = FCells.begin(); it != FCells.end();) {
    // The key holds the row in its upper 32 bits and the column in its lower 32.
    const qint32 col = qint32(quint32(it->first)), row = qint32(quint32(it->first >> 32));
    if (col >= cols || row >= rows) it = FCells.erase(it);
    else ++it;
  }
  // The size maps are ordered by index, so one range erase from the first index past the new edge
  // takes them all.
  FColWidths.erase(FColWidths.lower_bound(cols), FColWidths.end());
  FRowHeights.erase(FRowHeights.lower_bound(rows), FRowHeights.end());
  if (FFocusCol >= cols || FFocusRow >= rows) FFocusCol = FFocusRow = -1;
  // A selection that reaches past the edge is dropped whole, not cut down. A row selection over
  // columns 1 to 4 is gone when the grid shrinks to 3 columns.
  if (FSelection.EndCol >= cols || FSelection.EndRow >= rows) FSelection = {};
  if (FClickCol >= cols || FClickRow >= rows) FClickCol = FClickRow = -1;
  if (FFilterCol >= cols) {
    FFilterCol = -1;
    FFilterValue.clear();
  }
}

// A negative count is ignored and one above the maximum is cut to it. When the grid shrinks, the
// contents beyond the edge go first and the count changes after that.
void TKitGrid::SetColumnCount(qint32 v) {
  if (v < 0) return;
  v = std::min(v, kMaxColumns);
  if (v == FColCount) return;
  if (v < FColCount) DropBeyond(v, FRowCount);
  FColCount = v;
  Changed(true);
}

void TKitGrid::SetRowCount(qint32 v) {
  if (v < 0) return;
  v = std::min(v, kMaxRows);
  if (v == FRowCount) return;
  if (v < FRowCount) DropBeyond(FColCount, v);
  FRowCount = v;
  Changed(true);
}

void TKitGrid::SetFixedRows(qint32 v) {
  // The fixed count may be larger than the number of rows; FixedHeight takes the smaller of the
  // two.
  FFixedRows = std::max(0, v);
  Changed(true);
}

void TKitGrid::SetFixedColumns(qint32 v) {
  FFixedCols = std::max(0, v);
  Changed(true);
}

void TKitGrid::SetDefaultRowHeight(float v) {
  // Must stay above zero: IndexAt divides by it, and so does the page step in KeyDown.
  FDefaultRowHeight = std::max(1.0f, v);
  Changed(true);
}

void TKitGrid::SetDefaultColumnWidth(float v) {
  FDefaultColWidth = std::max(1.0f, v);
  Changed(true);
}

float TKitGrid::ColumnWidths(qint32 col) const {
  if (col < 0 || col >= FColCount) return 0;
  const auto it = FColWidths.find(col);
  return it == FColWidths.end() ? FDefaultColWidth : it->second;
}

void TKitGrid::SetColumnWidths(qint32 col, float v) {
  if (col < 0 || col >= FColCount) return;
  // Unlike the default, a single width may be 0, which leaves the column without any area. The
  // width is stored even when it equals the default, so a later change of the default does not
  // reach this column.
  FColWidths[col] = std::max(0.0f, v);
  Changed(true);
}

float TKitGrid::RowHeights(qint32 row) const {
  if (row < 0 || row >= FRowCount) return 0;
  const auto it = FRowHeights.find(row);
  return it == FRowHeights.end() ? FDefaultRowHeight : it->second;
}

void TKitGrid::SetRowHeights(qint32 row, float v) {
  if (row < 0 || row >= FRowCount) return;
  FRowHeights[row] = std::max(0.0f, v);
  Changed(true);
}

// ---- cells ----

const TKitGrid::Cell* TKitGrid::Find(qint32 col, qint32 row) const {
  // Null both for a place outside the grid and for a cell with nothing stored; the getters then
  // return the default.
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return nullptr;
  const auto it = FCells.find(Key(col, row));
  return it == FCells.end() ? nullptr : &it->second;
}

// Creates the cell when it is missing, so each setter calls Prune afterwards to take it out again
// if it ended up with defaults only. The pointer must not be used after that call, since the cell
// may be gone.
TKitGrid::Cell* TKitGrid::Edit(qint32 col, qint32 row) {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return nullptr;
  return &FCells[Key(col, row)];
}

void TKitGrid::Prune(qint32 col, qint32 row) {
  const auto it = FCells.find(Key(col, row));
  if (it != FCells.end() && it->second.Empty()) FCells.erase(it);
}

// Makes the getter and setter of one Cell member. Reading outside the grid gives the default and
// writing there does nothing. Setting a colour to 0 on a cell without other content creates the
// cell, finds it empty and erases it, so resetting leaves no entry behind.
#define QV_CELL_ACCESS(Name, Type, Member, Default)                   \
  Type TKitGrid::Name(qint32 col, qint32 row) const {                 \
    const Cell* c = Find(col, row);                                   \
    return c ? Type(c->Member) : Type(Default);                       \
  }                                                                   \
  void TKitGrid::Set##Name(qint32 col, qint32 row, Type v) {          \
    Cell* c = Edit(col, row);                                         \
    if (!c) return;                                                   \
    c->Member = v;                                                    \
    Prune(col, row);                                                  \
    Changed();                                                        \
  }

QV_CELL_ACCESS(HorzAlignments, TKitGraphicsTextAlign, HAlign, gtaLeading)
QV_CELL_ACCESS(VertAlignments, TKitGraphicsTextAlign, VAlign, gtaCenter)
QV_CELL_ACCESS(FontSizes, float, FontSize, 0)
QV_CELL_ACCESS(Colors, TAlphaColor, Fill, 0)
QV_CELL_ACCESS(FontColors, TAlphaColor, FontColor, 0)
#undef QV_CELL_ACCESS

QString TKitGrid::Cells(qint32 col, qint32 row) const {
  const Cell* c = Find(col, row);
  return c ? c->Text : QString();
}

void TKitGrid::SetCells(qint32 col, qint32 row, const QString& v) {
  Cell* c = Edit(col, row);
  if (!c) return;
  c->Text = v;
  Prune(col, row);
  Changed();
}

QString TKitGrid::FontNames(qint32 col, qint32 row) const {
  const Cell* c = Find(col, row);
  return c ? c->FontName : QString();
}

void TKitGrid::SetFontNames(qint32 col, qint32 row, const QString& v) {
  Cell* c = Edit(col, row);
  if (!c) return;
  c->FontName = v;
  Prune(col, row);
  Changed();
}

TFontStyles TKitGrid::FontStyles(qint32 col, qint32 row) const {
  const Cell* c = Find(col, row);
  return c ? TFontStyles::FromMask(c->FontStyle) : TFontStyles{};
}

void TKitGrid::SetFontStyles(qint32 col, qint32 row, TFontStyles v) {
  Cell* c = Edit(col, row);
  if (!c) return;
  c->FontStyle = v.Mask();
  Prune(col, row);
  Changed();
}

void TKitGrid::ClearCells() {
  FCells.clear();
  Changed();
}

// The cells are hashed by column and row together, so a row cannot be looked up by itself and the
// stored cells are all visited. The row's height stays as it is.
void TKitGrid::ClearRow(qint32 row) {
  for (auto it = FCells.begin(); it != FCells.end();) {
    if (qint32(it->first >> 32) == row) it = FCells.erase(it);
    else ++it;
  }
  Changed();
}

// ---- selection ----

void TKitGrid::SetSelection(const TKitGridCellRecRange& v) {
  // Setting the same range again neither repaints nor fires the event. On a real change the event
  // comes last, when the new range can already be read.
  if (v == FSelection) return;
  FSelection = v;
  Repaint();
  OnSelectionChanged.Invoke(this);
}

void TKitGrid::ClearSelection() {
  // The focus goes first, so a handler of the selection event already sees no focused cell.
  FFocusCol = FFocusRow = -1;
  SetSelection({});
}

// Selects a scrolling cell if the mode and the OnSelectCell handler allow it. Focus and selection
// change only after all the checks, so a result of false leaves both as they were. In the row and
// column modes the range spans the scrolling part of that line, while the focus stays on the
// single cell.
bool TKitGrid::SelectCell(qint32 col, qint32 row) {
  if (col < FFixedCols || row < FFixedRows || col >= FColCount || row >= FRowCount || !RowShown(row)) return false;
  const TKitGridSelectionMode mode = FOptions->Selection()->Mode();
  if (mode == smNone) return false;
  bool can = true;
  OnSelectCell.Invoke(this, col, row, can);
  if (!can) return false;
  FFocusCol = col;
  FFocusRow = row;
  TKitGridCellRecRange r{col, row, col, row};
  if (mode == smSingleRow) r = {FFixedCols, row, FColCount - 1, row};
  else if (mode == smSingleColumn) r = {col, FFixedRows, col, FRowCount - 1};
  // In row mode, moving from one cell to another of the same row gives an equal range, and
  // SetSelection returns early. The focused cell is painted differently, so the repaint has to be
  // asked for here.
  if (r == FSelection) Repaint();
  SetSelection(r);
  return true;
}

// ---- geometry ----

float TKitGrid::RowTop(qint32 row) const {
  // Under a filter a row's top is looked up among the shown rows, and a hidden row gets the top of
  // the next shown one. With one fixed row, all heights 24 and rows 3 and 7 shown, the stored tops
  // are 0, 24 and 48. Row 5 then starts at 24 + 24 = 48, and RowTop(RowCount) gives 24 + 48 = 72,
  // the content height, thanks to the extra last entry.
  if (FFilterCol < 0 || row <= FFixedRows) return float(StartOf(FRowHeights, FDefaultRowHeight, row));
  EnsureShown();
  const size_t i = size_t(std::lower_bound(FShownRows.begin(), FShownRows.end(), row) - FShownRows.begin());
  return float(StartOf(FRowHeights, FDefaultRowHeight, FFixedRows) + FShownTops[i]);
}
float TKitGrid::ColumnLeft(qint32 col) const { return float(StartOf(FColWidths, FDefaultColWidth, col)); }
float TKitGrid::FixedHeight() const { return RowTop(std::min(FFixedRows, FRowCount)); }
float TKitGrid::FixedWidth() const { return ColumnLeft(std::min(FFixedCols, FColCount)); }
float TKitGrid::ContentWidth() const { return ColumnLeft(FColCount); }
float TKitGrid::ContentHeight() const { return RowTop(FRowCount); }

qint32 TKitGrid::RowAtContentY(float y) const {
  // Takes a position in the content: the fixed rows first, then the others as if not scrolled.
  // Outside the rows the result is -1.
  if (y < 0 || FRowCount == 0) return -1;
  if (FFilterCol >= 0 && y >= FixedHeight()) {
    EnsureShown();
    const double at = y - FixedHeight();
    // The last shown row starting at or before `at`, if `at` lies inside it.
    const size_t i = size_t(std::upper_bound(FShownTops.begin(), FShownTops.end(), at) - FShownTops.begin());
    // The last entry of FShownTops is the end of the list, not a row. With tops 0, 24 and 48 for
    // two rows, position 50 gives i = 3, past both rows.
    if (i == 0 || i > FShownRows.size()) return -1;
    const qint32 row = FShownRows[i - 1];
    return at < FShownTops[i - 1] + RowHeights(row) ? row : -1;
  }
  const qint32 r = IndexAt(FRowHeights, FDefaultRowHeight, y);
  return r < FRowCount ? r : -1;
}

qint32 TKitGrid::ColAtContentX(float x) const {
  if (x < 0 || FColCount == 0) return -1;
  const qint32 c = IndexAt(FColWidths, FDefaultColWidth, x);
  return c < FColCount ? c : -1;
}

QRectF TKitGrid::CellRect(qint32 col, qint32 row) const {
  if (col < 0 || row < 0 || col >= FColCount || row >= FRowCount) return {};
  // Only the scrolling part moves with the scroll position; fixed cells stay where they are. A row
  // hidden by the filter gets a height of 0.
  const float x = ColumnLeft(col) - (col >= FFixedCols ? FScrollX : 0);
  const float y = RowTop(row) - (row >= FFixedRows ? FScrollY : 0);
  return QRectF(x, y, ColumnWidths(col), RowShown(row) ? RowHeights(row) : 0);
}

bool TKitGrid::CellAtPoint(float x, float y, qint32& col, qint32& row) const {
  col = row = -1;
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
  const float fw = FixedWidth(), fh = FixedHeight();
  // A point over the fixed part is already a content position, and beyond it the scroll offset is
  // added. With a fixed width of 64, columns of 64 and a scroll of 100, x = 30 is column 0, while
  // x = 70 becomes 170 and is column 2.
  col = ColAtContentX(x < fw ? x : x + FScrollX);
  row = RowAtContentY(y < fh ? y : y + FScrollY);
  if (col < 0 || row < 0) {
    col = row = -1;
    return false;
  }
  return true;
}

qint32 TKitGrid::TopRow() const {
  const qint32 r = RowAtContentY(FixedHeight() + FScrollY);
  // When no row lies under the fixed part, as in a grid without scrolling rows, the nearest valid
  // index is returned, and 0 for an empty grid.
  return r < 0 ? std::min(FFixedRows, std::max(0, FRowCount - 1)) : r;
}

void TKitGrid::SetTopRow(qint32 row) {
  // The upper limit is raised to FFixedRows where needed, because std::clamp requires the lower
  // limit not to exceed the upper one. Near the end the row may not reach the top, since ScrollTo
  // limits the position.
  row = std::clamp(row, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  ScrollTo(FScrollX, RowTop(row) - FixedHeight());
}

qint32 TKitGrid::LeftCol() const {
  const qint32 c = ColAtContentX(FixedWidth() + FScrollX);
  return c < 0 ? std::min(FFixedCols, std::max(0, FColCount - 1)) : c;
}

void TKitGrid::SetLeftCol(qint32 col) {
  col = std::clamp(col, FFixedCols, std::max(FFixedCols, FColCount - 1));
  ScrollTo(ColumnLeft(col) - FixedWidth(), FScrollY);
}

void TKitGrid::ClampScroll() {
  const float maxX = std::max(0.0f, ContentWidth() - Width());
  const float maxY = std::max(0.0f, ContentHeight() - Height());
  float x = std::clamp(FScrollX, 0.0f, maxX), y = std::clamp(FScrollY, 0.0f, maxY);
  // With rows of 24 and one fixed row, y = 30 looks up content position 54, which is row 2, and
  // moves back to 48 - 24 = 24. The largest offset is left unrounded, or the end of the last row
  // could not be scrolled into view.
  if (!FOptions->Scrolling()->PixelScrolling() && y > 0 && y < maxY) {
    // Whole rows: the top row starts right under the fixed rows.
    const qint32 r = RowAtContentY(FixedHeight() + y);
    if (r >= 0) y = std::min(maxY, RowTop(r) - FixedHeight());
  }
  FScrollX = x;
  FScrollY = y;
}

void TKitGrid::ScrollTo(float x, float y) {
  const float ox = FScrollX, oy = FScrollY;
  FScrollX = x;
  FScrollY = y;
  ClampScroll();
  // Compared after clamping, so a request beyond the limits that moves nothing causes no repaint
  // and no event.
  if (FScrollX == ox && FScrollY == oy) return;
  PlaceEditor();
  Repaint();
  OnTopLeftChanged.Invoke(this);
}

void TKitGrid::ScrollToCell(qint32 col, qint32 row) {
  float x = FScrollX, y = FScrollY;
  if (row >= FFixedRows && row < FRowCount) {
    // Moves no further than needed: a cell above the view goes right under the fixed rows, and one
    // below it ends at the bottom edge. RowTop(row + 1) is the bottom of the row, and in content
    // positions it includes the fixed rows.
    const float top = RowTop(row) - FixedHeight(), bottom = RowTop(row + 1);
    if (top < y) y = top;
    else if (bottom - y > Height()) y = bottom - Height();
  }
  if (col >= FFixedCols && col < FColCount) {
    const float left = ColumnLeft(col) - FixedWidth(), right = ColumnLeft(col + 1);
    if (left < x) x = left;
    else if (right - x > Width()) x = right - Width();
  }
  if (!FOptions->Scrolling()->PixelScrolling() && y != FScrollY) {
    // Rounds up to a whole row so the cell shows entirely.
    const qint32 r = RowAtContentY(FixedHeight() + y);
    // ClampScroll rounds down to a whole row, which would push the wanted row out again. With
    // height 200, rows of 24 and one fixed row, row 10 ends at 264 and needs y = 64. Rounded down
    // to 48 it would end at 216, outside the view; rounded up to 72 it ends at 192.
    if (r >= 0 && RowTop(r) - FixedHeight() < y) y = RowTop(r + 1) - FixedHeight();
  }
  ScrollTo(x, y);
}

void TKitGrid::AutoSizeColumns(bool accurate, qint32 padding) {
  std::vector<float> widths(size_t(FColCount), 0);
  // Without `accurate` only the fixed rows and a limited number of rows after them are measured,
  // so a text further down may turn out wider than its column.
  const qint32 lastRow = accurate ? FRowCount : std::min(FRowCount, FFixedRows + kAutoSizeSampleRows);
  QFont base;
  base.setFamily(TFont::DefaultFamily());
  base.setPointSizeF(FAppearance->NormalLayout()->Font()->Size());
  const QFontMetricsF fm(base);
  // Takes the cheaper walk: over the stored cells, or over every place in the measured rows. Ten
  // stored cells in 1000 rows of 5 columns mean 10 steps instead of 5000 lookups. The product is
  // taken in 64 bits because rows times columns can exceed 32.
  if (qint64(FCells.size()) < qint64(lastRow) * FColCount) {
    for (const auto& [key, cell] : FCells) {
      const qint32 row = qint32(key >> 32), col = qint32(key & 0xFFFFFFFF);
      if (row >= lastRow || col >= FColCount || cell.Text.isEmpty()) continue;
      widths[size_t(col)] = std::max(widths[size_t(col)], float(fm.horizontalAdvance(cell.Text)));
    }
  } else {
    for (qint32 r = 0; r < lastRow; ++r)
      for (qint32 c = 0; c < FColCount; ++c)
        if (const Cell* cell = Find(c, r); cell && !cell->Text.isEmpty())
          widths[size_t(c)] = std::max(widths[size_t(c)], float(fm.horizontalAdvance(cell->Text)));
  }
  // Each column gets a stored width, the empty ones included. A text 41.3 wide with a padding of
  // 10 gives 42 + 8 + 10 = 60, and a negative padding counts as 0.
  for (qint32 c = 0; c < FColCount; ++c) FColWidths[c] = std::ceil(widths[size_t(c)]) + 2 * kCellPadding + std::max(0, padding);
  Changed(true);
}

// Gives one column the width the others leave over. With a grid width of 400 and four other
// columns of 64 it gets 400 - 256 = 144; with a width of 260 only 4 would remain, so the minimum
// of 20 applies. A stretch column outside the grid means the last column.
void TKitGrid::StretchColumns() {
  if (!FOptions->Columns()->Stretch() || FColCount == 0) return;
  qint32 col = FOptions->Columns()->StretchColumn();
  if (col < 0 || col >= FColCount) col = FColCount - 1;
  float others = 0;
  for (qint32 c = 0; c < FColCount; ++c)
    if (c != col) others += ColumnWidths(c);
  // Written straight into the map. SetColumnWidths would call Changed(true), which calls this
  // method again, without end.
  FColWidths[col] = std::max(kMinStretchWidth, Width() - others);
}

void TKitGrid::Resize() {
  TStyledControl::Resize();
  // The width decides the stretched column, and both dimensions decide the scroll limits.
  Changed(true);
}

// ---- editing ----

TEdit* TKitGrid::Editor() const { return IsEditing() ? FEditor : nullptr; }

// Opens the editor over a scrolling cell; fixed cells and places outside the grid are refused. An
// edit already running is stored first. One editor is created on first use and then moved from
// cell to cell.
bool TKitGrid::BeginEdit(qint32 col, qint32 row) {
  if (!FOptions->Editing()->Enabled() || col < FFixedCols || row < FFixedRows || col >= FColCount || row >= FRowCount) return false;
  if (IsEditing()) EndEdit(true);
  if (!FEditor) {
    FEditor = new TKitGridEditor(this);
    SetInternalChild(FEditor);
    FEditor->SetParent(this);
  }
  // The cell is noted before scrolling, because PlaceEditor reads it and does nothing while no
  // edit is running.
  FEditCol = col;
  FEditRow = row;
  ScrollToCell(col, row);
  // ScrollTo places the editor only when the position really moves, so a cell that was already in
  // view needs this call.
  PlaceEditor();
  FEditor->SetText(Cells(col, row));
  FEditor->SetVisible(true);
  FEditor->SetFocus();
  FEditor->SelectAll();
  return true;
}

void TKitGrid::EndEdit(bool accept) {
  if (!IsEditing()) return;
  const qint32 col = FEditCol, row = FEditRow;
  // Marks the edit as over before anything else. Hiding the editor or moving the focus can lead
  // back here through the editor's DoExit, and that second call then returns at the top.
  FEditCol = FEditRow = -1;
  QString value = FEditor->Text();
  FEditor->SetVisible(false);
  // An unchanged text stores nothing and fires no event. Otherwise the handler may alter the value
  // or refuse it through `ok`; after a refusal the editor is closed all the same and the cell
  // keeps its old text.
  if (accept && value != Cells(col, row)) {
    bool ok = true;
    OnCellEdit.Invoke(this, col, row, value, ok);
    if (ok) SetCells(col, row, value);
  }
  if (CanFocusNow()) SetFocus();
}

void TKitGrid::PlaceEditor() {
  if (!IsEditing() || !FEditor) return;
  const QRectF r = CellRect(FEditCol, FEditRow);
  FEditor->SetBounds(float(r.left()), float(r.top()), float(r.width()), float(r.height()));
}

// ---- URL cells ----

bool TKitGrid::IsUrlText(const QString& text) {
  const QString t = text.trimmed();
  if (!t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && !t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return false;
  for (QChar c : t)
    if (c.isSpace()) return false;
  return t.size() > 8;
}

// ---- filtering ----

namespace {
// <0, 0, >0 as a sorts before, with or after b (ascending).
int CompareKeys(const QString& a, const QString& b) {
  bool na = false, nb = false;
  const double da = a.trimmed().toDouble(&na), db = b.trimmed().toDouble(&nb);
  if (na && nb) return da < db ? -1 : da > db ? 1 : 0;
  return a.compare(b, Qt::CaseInsensitive);
}
}  // namespace

// Rebuilds the two cached lists that the filtered geometry reads, if a change has marked them
// dirty. A row is shown when its text in the filter column equals the value exactly, case
// included. Fixed rows are not listed.
void TKitGrid::EnsureShown() const {
  if (!FShownDirty) return;
  FShownDirty = false;
  FShownRows.clear();
  FShownTops.clear();
  if (FFilterCol < 0) return;
  // The matching rows come from the stored cells: the cost follows them, not the row count.
  for (const auto& [key, cell] : FCells)
    if (qint32(quint32(key)) == FFilterCol && cell.Text == FFilterValue) {
      const qint32 row = qint32(quint32(key >> 32));
      if (row >= FFixedRows && row < FRowCount) FShownRows.push_back(row);
    }
  // A hash map has no useful order, and the binary searches in RowTop, RowShown and the two row
  // finders need a sorted list.
  std::sort(FShownRows.begin(), FShownRows.end());
  // Tops count from the end of the fixed rows, with the total height as one extra entry. Two shown
  // rows of 24 and 30 give 0, 24 and 54.
  double at = 0;
  FShownTops.reserve(FShownRows.size() + 1);
  for (qint32 row : FShownRows) {
    FShownTops.push_back(at);
    at += RowHeights(row);
  }
  FShownTops.push_back(at);
}

bool TKitGrid::RowShown(qint32 row) const {
  if (FFilterCol < 0 || row < FFixedRows) return true;
  EnsureShown();
  return std::binary_search(FShownRows.begin(), FShownRows.end(), row);
}

// The first shown row at or after `row`. With rows 3 and 7 shown, 4 gives 7, while 8 gives
// RowCount, meaning there is none. Without a filter the row comes back unchanged, even when it is
// out of range, so callers test the result.
qint32 TKitGrid::NextShownRow(qint32 row) const {
  if (FFilterCol < 0 || row < FFixedRows) return row;
  EnsureShown();
  const auto it = std::lower_bound(FShownRows.begin(), FShownRows.end(), row);
  return it == FShownRows.end() ? FRowCount : *it;
}

// The counterpart going up: with rows 3 and 7 shown, 6 gives 3 and 2 gives -1 for none.
qint32 TKitGrid::PrevShownRow(qint32 row) const {
  if (FFilterCol < 0 || row < FFixedRows) return row;
  EnsureShown();
  const auto it = std::upper_bound(FShownRows.begin(), FShownRows.end(), row);
  return it == FShownRows.begin() ? -1 : *(it - 1);
}

void TKitGrid::SetFilter(qint32 col, const QString& value) {
  if (col < 0 || col >= FColCount) return;
  if (IsEditing()) EndEdit(false);
  FFilterCol = col;
  FFilterValue = value;
  // Set by hand because RowShown is asked just below, before Changed() would set it; the old list
  // would answer for the previous filter.
  FShownDirty = true;
  // A selection the filter hides goes.
  if (FSelection.StartRow >= FFixedRows && !RowShown(FSelection.StartRow)) FSelection = {};
  if (FFocusRow >= FFixedRows && !RowShown(FFocusRow)) FFocusCol = FFocusRow = -1;
  // The old offset belonged to another set of rows, so the filtered list starts at its top.
  FScrollY = 0;
  Changed(true);
  OnFilterChanged.Invoke(this);
}

void TKitGrid::ClearFilter() {
  if (FFilterCol < 0) return;
  FFilterCol = -1;
  FFilterValue.clear();
  FShownDirty = true;
  Changed(true);
  OnFilterChanged.Invoke(this);
}

QStringList TKitGrid::ColumnValues(qint32 col) const {
  QStringList values;
  if (col < 0 || col >= FColCount) return values;
  QSet<QString> seen;
  for (const auto& [key, cell] : FCells) {
    if (qint32(quint32(key)) != col || qint32(quint32(key >> 32)) < FFixedRows || cell.Text.isEmpty()) continue;
    // Once the limit is reached no new value gets in. The cells come in hash order, so the values
    // kept are not necessarily the smallest ones.
    if (seen.size() >= kMaxFilterValues && !seen.contains(cell.Text)) continue;
    seen.insert(cell.Text);
  }
  values = QStringList(seen.begin(), seen.end());
  std::sort(values.begin(), values.end(), [](const QString& a, const QString& b) {
    const int r = CompareKeys(a, b);
    // Values such as "a" and "A", or "1" and "1.0", compare as equal. The plain comparison decides
    // between them, so the list does not depend on the order of the set.
    return r != 0 ? r < 0 : a < b;
  });
  return values;
}

// The button sits in the lowest fixed row, and painting and clicking both use this rectangle. A
// header cell of 64 x 24 at the origin gets a size of 18, from x = 43 to 61 and y = 3 to 21. Cells
// too small for a button return an empty rectangle.
QRectF TKitGrid::FilterButtonRect(qint32 col) const {
  if (!FOptions->Filtering()->DropDown() || FFixedRows == 0 || col < FFixedCols || col >= FColCount) return {};
  const QRectF cell = CellRect(col, FFixedRows - 1);
  if (cell.width() < 24 || cell.height() < 8) return {};
  const float size = std::min(18.0f, float(cell.height()) - 4);
  return QRectF(cell.right() - size - 3, cell.center().y() - size / 2, size, size);
}

TPopupMenu* TKitGrid::FilterMenu() {
  if (!FFilterMenu) FFilterMenu = new TPopupMenu(this);
  return FFilterMenu;
}

void TKitGrid::ShowFilterDropDown(qint32 col) {
  if (col < 0 || col >= FColCount) return;
  TPopupMenu* menu = FilterMenu();
  while (menu->ItemsCount() > 0) TObject::Free(menu->Items(0));
  auto add = [&](const QString& text, bool all) {
    auto* item = new TMenuItem(menu);
    item->SetParent(menu);
    item->SetText(text);
    // The click handlers capture nothing, so the item itself carries what SetFilter needs: the
    // column in its tag and the value in its text.
    item->SetTag(col);
    // The entry for all values is checked when this column is not the one filtering, even if
    // another column is.
    item->SetIsChecked(all ? FFilterCol != col : FFilterCol == col && FFilterValue == text);
    item->OnClick = TNotifyEvent::Make(this, all ? [](void* d, TObject*) { static_cast<TKitGrid*>(d)->ClearFilter(); }
                                                 : [](void* d, TObject* sender) {
                                                     auto* item = static_cast<TMenuItem*>(sender);
                                                     static_cast<TKitGrid*>(d)->SetFilter(qint32(item->Tag()), item->Text());
                                                   });
  };
  add(QStringLiteral("(All)"), true);
  for (const QString& v : ColumnValues(col)) add(v, false);
  const QRectF r = FilterButtonRect(col);
  const QPointF screen = LocalToScreen(r.isEmpty() ? CellRect(col, std::max(0, FFixedRows - 1)).bottomLeft() : r.bottomLeft());
  menu->Popup(float(screen.x()), float(screen.y()));
}

// ---- sorting ----

void TKitGrid::SortByColumn(qint32 col, bool ascending) {
  // Sorts the scrolling rows in three groups: rows with text in this column, in order, then other
  // rows with content, then the empty rows. Take one fixed row, "b" in row 2, "a" in row 4 and
  // only other content in row 5. Ascending, 4 goes to 1, 2 to 2 and 5 to 3. The empty rows 1, 3
  // and 6 go to 4, 5 and 6.
  if (col < 0 || col >= FColCount || FRowCount - FFixedRows < 1) return;
  if (IsEditing()) EndEdit(false);
  // The rows that hold something; the empty rows between them only move to make room, so
  // a sparse grid sorts in the time of its stored cells, not of its row count.
  std::vector<qint32> content;
  for (const auto& [key, cell] : FCells) {
    const qint32 row = qint32(quint32(key >> 32));
    if (row >= FFixedRows) content.push_back(row);
  }
  std::sort(content.begin(), content.end());
  content.erase(std::unique(content.begin(), content.end()), content.end());
  std::vector<std::pair<qint32, QString>> keyed;
  std::vector<qint32> unkeyed;
  for (qint32 row : content) {
    const Cell* c = Find(col, row);
    if (c && !c->Text.isEmpty()) keyed.emplace_back(row, c->Text);
    else unkeyed.push_back(row);
  }
  // Rows with equal keys keep their order in both directions, since descending tests r > 0 instead
  // of turning the ascending result round.
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    const int r = CompareKeys(a.second, b.second);
    return ascending ? r < 0 : r > 0;
  });
  std::unordered_map<qint32, qint32> moved;  // content row -> its new row
  qint32 next = FFixedRows;
  for (const auto& k : keyed) moved[k.first] = next++;
  for (qint32 row : unkeyed) moved[row] = next++;
  // An empty row keeps its place among the empty rows, after all the content rows.
  auto newRow = [&](qint32 row) -> qint32 {
    if (row < FFixedRows) return row;
    if (const auto it = moved.find(row); it != moved.end()) return it->second;
    // The number of content rows above this one. Taking it away leaves the row's place among the
    // empty rows; row 3 with one content row above it is the second of them.
    const qint32 before = qint32(std::lower_bound(content.begin(), content.end(), row) - content.begin());
    return FFixedRows + qint32(content.size()) + (row - FFixedRows - before);
  };
  std::unordered_map<quint64, Cell> cells;
  cells.reserve(FCells.size());
  // No two rows get the same new row, so no cell finds its key taken. The cells are moved out of
  // the old map, which is replaced right after.
  for (auto& [key, cell] : FCells) cells.emplace(Key(qint32(quint32(key)), newRow(qint32(quint32(key >> 32)))), std::move(cell));
  FCells = std::move(cells);
  std::map<qint32, float> heights;
  // A row's own height travels with it, as do the focus and a one-row selection below. A selection
  // over several rows is dropped, because its rows may no longer be neighbours.
  for (const auto& [row, h] : FRowHeights) heights[newRow(row)] = h;
  FRowHeights = std::move(heights);
  if (FFocusRow >= 0) FFocusRow = newRow(FFocusRow);
  if (FSelection.StartRow >= 0 && FSelection.StartRow == FSelection.EndRow)
    FSelection.StartRow = FSelection.EndRow = newRow(FSelection.StartRow);
  else if (FSelection.StartRow >= 0)
    FSelection = {};
  // The pressed cell may now hold another row's content, so DblClick finds no cell until the next
  // press.
  FClickCol = FClickRow = -1;
  FSortCol = col;
  FSortAscending = ascending;
  Changed(true);
  OnSorted.Invoke(this);
}

// ---- scroll bars ----

void TKitGrid::UpdateBars() const {
  const float fw = FixedWidth(), fh = FixedHeight();
  const bool wantV = FOptions->ScrollBars()->ShowVertical(), wantH = FOptions->ScrollBars()->ShowHorizontal();
  // Half a pixel of slack keeps rounding in the summed sizes from counting as an overflow. Whether
  // one bar is shown only shortens the track of the other, so that they do not cross in the
  // corner.
  const bool vShown = wantV && ContentHeight() > Height() + 0.5f;
  const bool hShown = wantH && ContentWidth() > Width() + 0.5f;
  const float t = TKitScrollBar::kThickness;
  FVBar.Vertical = true;
  FVBar.Track = wantV ? QRectF(Width() - t, fh, t, std::max(0.0f, Height() - fh - (hShown ? t : 0))) : QRectF();
  // Content and view both leave out the fixed part. With a height of 200, 24 of it fixed, and 500
  // of content, this gives 476 and 176; their difference of 300 is also the largest scroll offset.
  FVBar.Content = ContentHeight() - fh;
  FVBar.View = Height() - fh;
  FVBar.Offset = FScrollY;
  FHBar.Vertical = false;
  FHBar.Track = wantH ? QRectF(fw, Height() - t, std::max(0.0f, Width() - fw - (vShown ? t : 0)), t) : QRectF();
  FHBar.Content = ContentWidth() - fw;
  FHBar.View = Width() - fw;
  FHBar.Offset = FScrollX;
}

// ---- painting ----

const TKitGridLayout* TKitGrid::LayoutFor(qint32 col, qint32 row) const {
  const bool fixed = col < FFixedCols || row < FFixedRows;
  if (fixed) {
    // A header cell is lit when its column lies in the selection, and a fixed cell at the left
    // when its row does.
    const bool lit = (row < FFixedRows && FSelection.StartCol >= 0 && col >= FSelection.StartCol && col <= FSelection.EndCol &&
                      col >= FFixedCols) ||
                     (col < FFixedCols && FSelection.StartRow >= 0 && row >= FSelection.StartRow && row <= FSelection.EndRow &&
                      row >= FFixedRows);
    return lit && FOptions->Selection()->Mode() != smNone ? FAppearance->FixedSelectedLayout() : FAppearance->FixedLayout();
  }
  // The focus comes before the selection, so the focused cell stands out within a selected row.
  // Bands count from the first scrolling row: with one fixed row, rows 2, 4 and 6 are banded.
  if (col == FFocusCol && row == FFocusRow) return FAppearance->FocusedLayout();
  if (FSelection.Contains(col, row)) return FAppearance->SelectedLayout();
  if (FOptions->Bands()->Enabled() && ((row - FFixedRows) & 1)) return FAppearance->BandLayout();
  return FAppearance->NormalLayout();
}

void TKitGrid::PaintCell(QPainter& painter, qint32 col, qint32 row, const QRectF& r) {
  ++FPaintedCells;
  const TKitGridLayout* layout = LayoutFor(col, row);
  const Cell* cell = Find(col, row);
  const bool lit = layout == FAppearance->FocusedLayout() || layout == FAppearance->SelectedLayout();
  // A cell's own colours give way to the selection's.
  TAlphaColor fill = cell && cell->Fill && !lit ? cell->Fill : layout->Fill()->Color();
  TAlphaColor font = cell && cell->FontColor && !lit ? cell->FontColor : layout->Font()->Color();
  // A web address shows as a link (Options.URL.Display), in its own colour when it has one.
  const bool link = cell && !lit && FOptions->URL()->Display() && IsUrlText(cell->Text);
  if (link && !cell->FontColor) font = kUrlColor;
  // The handler is asked last and can replace the colours chosen so far, those of a selected cell
  // included.
  OnGetCellLayout.Invoke(this, col, row, fill, font);
  if (fill) painter.fillRect(r, ToQColor(fill));
  // Only the right and bottom edges are drawn, since the left and top lines come from the
  // neighbouring cells. The half pixel puts a line of width 1 on the middle of a pixel.
  if (const TAlphaColor stroke = layout->Stroke()->Color()) {
    painter.setPen(QPen(ToQColor(stroke), 1));
    painter.drawLine(QPointF(r.right() - 0.5, r.top()), QPointF(r.right() - 0.5, r.bottom()));
    painter.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
  }
  if (row == FFixedRows - 1 && FOptions->Filtering()->DropDown()) {
    // The filter button: a chevron, filled in the font colour while this column filters.
    const QRectF b = FilterButtonRect(col);
    if (!b.isEmpty()) {
      painter.save();
      painter.setRenderHint(QPainter::Antialiasing, true);
      painter.setPen(QPen(ToQColor(font), 1));
      // The mask keeps the colour and cuts the alpha: 0xFF141A24 becomes 0x40141A24, a pale fill
      // behind the chevron.
      if (col == FFilterCol) painter.fillRect(b.adjusted(1, 1, -1, -1), ToQColor(font & 0x40FFFFFF));
      const QPointF c = b.center();
      painter.drawLine(c + QPointF(-4, -2), c + QPointF(0, 2));
      painter.drawLine(c + QPointF(0, 2), c + QPointF(4, -2));
      painter.restore();
    }
  }
  if (row == FFixedRows - 1 && col == FSortCol && FOptions->Sorting()->Mode() != gsmNone) {
    // The sort mark: a small triangle at the right of the header cell, up when ascending.
    const float cx = float(r.right()) - 10, cy = float(r.center().y());
    QPainterPath mark;
    mark.moveTo(cx - 4, FSortAscending ? cy + 2 : cy - 2);
    mark.lineTo(cx + 4, FSortAscending ? cy + 2 : cy - 2);
    mark.lineTo(cx, FSortAscending ? cy - 3 : cy + 3);
    mark.closeSubpath();
    painter.fillPath(mark, ToQColor(font));
  }
  // Leaves only now, so a header without text still gets its filter button and sort mark.
  if (!cell || cell->Text.isEmpty()) return;
  QFont f;
  const QString name = !cell->FontName.isEmpty() ? cell->FontName : layout->Font()->Name();
  f.setFamily(name.isEmpty() ? TFont::DefaultFamily() : name);
  f.setPointSizeF(cell->FontSize > 0 ? cell->FontSize : layout->Font()->Size());
  // The two style sets are joined: a cell can add bold to its layout's font but cannot take it
  // away.
  const TFontStyles styles = TFontStyles::FromMask(cell->FontStyle | layout->Font()->Style().Mask());
  f.setBold(styles.Contains(fsBold));
  f.setItalic(styles.Contains(fsItalic));
  f.setUnderline(link || styles.Contains(fsUnderline));
  f.setStrikeOut(styles.Contains(fsStrikeOut));
  painter.setFont(f);
  painter.setPen(ToQColor(font));
  const QRectF textRect = r.adjusted(kCellPadding, 0, -kCellPadding, 0);
  const QString shown = QFontMetricsF(f).elidedText(cell->Text, Qt::ElideRight, textRect.width());
  painter.drawText(textRect, QtAlign(cell->HAlign, cell->VAlign) | Qt::TextSingleLine, shown);
}

void TKitGrid::Paint(QPainter& painter) {
  FPaintedCells = 0;
  if (const TAlphaColor fill = FAppearance->Fill()->Color()) painter.fillRect(LocalRect(), ToQColor(fill));
  const float fw = std::min(FixedWidth(), Width()), fh = std::min(FixedHeight(), Height());
  // The visible ranges of scrolling rows and columns: found from the scroll position, not by
  // walking the grid.
  const qint32 firstRow = std::max(FFixedRows, RowAtContentY(fh + FScrollY));
  const qint32 firstCol = std::max(FFixedCols, ColAtContentX(fw + FScrollX));
  auto rowsFrom = [&](qint32 from, float limit, bool scrolled, auto&& each) {
    // Jumps from shown row to shown row and stops at the first one that starts past the limit, so
    // rows below the view cost nothing.
    for (qint32 r = NextShownRow(from); r >= 0 && r < FRowCount; r = NextShownRow(r + 1)) {
      const float top = RowTop(r) - (scrolled ? FScrollY : 0);
      if (top >= limit) break;
      each(r, top);
    }
  };
  auto colsFrom = [&](qint32 from, float limit, bool scrolled, auto&& each) {
    for (qint32 c = from; c >= 0 && c < FColCount; ++c) {
      const float left = ColumnLeft(c) - (scrolled ? FScrollX : 0);
      if (left >= limit) break;
      each(c, left);
    }
  };
  // Paints one of the four areas. The clip keeps a partly scrolled row or column from drawing over
  // the fixed cells. The end indices stop a fixed block from running on into scrolling cells when
  // its last fixed row or column is narrower than the clip.
  auto paintBlock = [&](QRectF clip, qint32 r0, bool rowsScrolled, qint32 rowEnd, qint32 c0, bool colsScrolled, qint32 colEnd) {
    if (clip.isEmpty()) return;
    painter.save();
    painter.setClipRect(clip);
    rowsFrom(r0, float(clip.bottom()), rowsScrolled, [&](qint32 r, float top) {
      if (r >= rowEnd) return;
      colsFrom(c0, float(clip.right()), colsScrolled, [&](qint32 c, float left) {
        if (c >= colEnd) return;
        PaintCell(painter, c, r, QRectF(left, top, ColumnWidths(c), RowHeights(r)));
      });
    });
    painter.restore();
  };
  // The body scrolls both ways, the header only sideways, the fixed columns only up and down, and
  // the corner not at all.
  if (firstRow >= FFixedRows && firstCol >= FFixedCols && firstRow < FRowCount && firstCol < FColCount)
    paintBlock(QRectF(fw, fh, Width() - fw, Height() - fh), firstRow, true, FRowCount, firstCol, true, FColCount);
  if (FFixedRows > 0 && firstCol >= 0)
    paintBlock(QRectF(fw, 0, Width() - fw, fh), 0, false, FFixedRows, firstCol, true, FColCount);
  if (FFixedCols > 0 && firstRow >= 0)
    paintBlock(QRectF(0, fh, fw, Height() - fh), firstRow, true, FRowCount, 0, false, FFixedCols);
  if (FFixedRows > 0 && FFixedCols > 0) paintBlock(QRectF(0, 0, fw, fh), 0, false, FFixedRows, 0, false, FFixedCols);
  // The bars are fitted to the current sizes and drawn after the cells, so they lie on top, and
  // the frame goes over both.
  UpdateBars();
  FVBar.Paint(painter, 0x8064748B, 0);
  FHBar.Paint(painter, 0x8064748B, 0);
  if (const TAlphaColor stroke = FAppearance->Stroke()->Color()) {
    painter.setPen(QPen(ToQColor(stroke), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

// ---- mouse and keys ----

qint32 TKitGrid::SizingColumnAt(float x, float y) const {
  if (!FOptions->Mouse()->ColumnSizing() || y >= FixedHeight() || FFixedRows == 0) return -1;
  const float margin = std::max(1.0f, FOptions->Mouse()->SizingMargin());
  for (qint32 c = 0; c < FColCount; ++c) {
    const QRectF r = CellRect(c, 0);
    if (r.left() > x + margin) break;
    // The right edge can be grabbed a little to either side: a margin of 4 gives 2 + 0.5 pixels.
    // Only a point in the fixed rows gets this far.
    if (std::abs(float(r.right()) - x) <= margin / 2 + 0.5f) return c;
  }
  return -1;
}

qint32 TKitGrid::SizingRowAt(float x, float y) const {
  if (!FOptions->Mouse()->RowSizing() || x >= FixedWidth() || FFixedCols == 0) return -1;
  const float margin = std::max(1.0f, FOptions->Mouse()->SizingMargin());
  // Only the rows near the point: found from the position, not by walking the grid.
  const float fh = FixedHeight();
  const float contentY = y < fh ? y : y + FScrollY;
  const qint32 near = RowAtContentY(std::max(0.0f, contentY - margin));
  for (qint32 r = std::max(0, near); r >= 0 && r < FRowCount; ++r) {
    const QRectF rect = CellRect(0, r);
    if (rect.top() > y + margin) break;
    if (std::abs(float(rect.bottom()) - y) <= margin / 2 + 0.5f) return r;
  }
  return -1;
}

void TKitGrid::MouseDown(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseDown(b, s, x, y);
  // Forgotten at the start, so a press on a scroll bar or a sizing edge leaves no cell for MouseUp
  // or DblClick to act on. The press is offered to the bars first, then to the column edges, the
  // row edges and last the cells.
  FClickCol = FClickRow = -1;
  if (b != mbLeft) return;
  // The sizes or the scroll position may have changed since the last paint, and the bars must be
  // hit where they belong now.
  UpdateBars();
  for (TKitScrollBar* bar : {&FVBar, &FHBar}) {
    float offset = 0;
    if (!bar->Press(x, y, offset)) continue;
    // A press can scroll without starting a drag; the pointer then stays null and later moves
    // leave the bar alone.
    FBarDrag = bar->Dragging() ? bar : nullptr;
    if (bar->Vertical) ScrollTo(FScrollX, offset);
    else ScrollTo(offset, FScrollY);
    return;
  }
  FSizingCol = SizingColumnAt(x, y);
  if (FSizingCol >= 0) {
    FSizingStartX = x;
    FSizingStartWidth = ColumnWidths(FSizingCol);
    return;
  }
  FSizingRow = SizingRowAt(x, y);
  if (FSizingRow >= 0) {
    FSizingStartY = y;
    FSizingStartHeight = RowHeights(FSizingRow);
    return;
  }
  FTouchDragging = false;
  FTouchStart = QPointF(x, y);
  FTouchScrollStart = QPointF(FScrollX, FScrollY);
  qint32 col, row;
  if (!CellAtPoint(x, y, col, row)) return;
  FClickCol = col;
  FClickRow = row;
  // With touch scrolling the press may still turn into a drag, so the selection waits for MouseUp.
  if (!FOptions->Mouse()->TouchScrolling()) SelectCell(col, row);
}

void TKitGrid::MouseMove(TShiftState s, float x, float y) {
  TStyledControl::MouseMove(s, x, y);
  if (FBarDrag && s.Contains(ssLeft)) {
    const float offset = FBarDrag->Drag(x, y);
    if (FBarDrag->Vertical) ScrollTo(FScrollX, offset);
    else ScrollTo(offset, FScrollY);
    return;
  }
  if (FSizingCol >= 0 && s.Contains(ssLeft)) {
    // Reckoned from the width and position at the press, so the steps of the drag do not add up
    // errors. The lower limit of 4 leaves an edge to grab again: 64 wide, pressed at 100 and
    // dragged to 20 would be -16 and becomes 4.
    SetColumnWidths(FSizingCol, std::max(4.0f, FSizingStartWidth + x - FSizingStartX));
    return;
  }
  if (FSizingRow >= 0 && s.Contains(ssLeft)) {
    SetRowHeights(FSizingRow, std::max(4.0f, FSizingStartHeight + y - FSizingStartY));
    return;
  }
  SetCursor(SizingColumnAt(x, y) >= 0 ? crHSplit : SizingRowAt(x, y) >= 0 ? crVSplit : crDefault);
  if (FOptions->Mouse()->TouchScrolling() && s.Contains(ssLeft)) {
    const QPointF d = QPointF(x, y) - FTouchStart;
    // Once the threshold is passed the drag goes on, even if the pointer comes back to where it
    // started.
    if (!FTouchDragging && (std::abs(d.x()) > kTouchThreshold || std::abs(d.y()) > kTouchThreshold)) FTouchDragging = true;
    // The content follows the pointer: moving down by 30 from a scroll position of 100 leads to
    // 70.
    if (FTouchDragging) ScrollTo(float(FTouchScrollStart.x() - d.x()), float(FTouchScrollStart.y() - d.y()));
  }
}

void TKitGrid::MouseUp(TMouseButton b, TShiftState s, float x, float y) {
  TStyledControl::MouseUp(b, s, x, y);
  if (FBarDrag) {
    FBarDrag->Release();
    FBarDrag = nullptr;
    return;
  }
  if (FSizingCol >= 0 || FSizingRow >= 0) {
    FSizingCol = FSizingRow = -1;
    return;
  }
  if (b != mbLeft || FTouchDragging) {
    FTouchDragging = false;
    return;
  }
  qint32 col, row;
  // A click counts only when it is released over the cell where it was pressed.
  if (!CellAtPoint(x, y, col, row) || col != FClickCol || row != FClickRow) return;
  if (FOptions->Mouse()->TouchScrolling()) SelectCell(col, row);
  OnCellClick.Invoke(this, col, row);
  // Options.URL.Open: a click on a web address hands it to the desktop's opener, which takes
  // only web, mail and phone addresses.
  if (FOptions->URL()->Open() && row >= FFixedRows && col >= FFixedCols)
    if (const Cell* c = Find(col, row); c && IsUrlText(c->Text)) ShellOpen::Open(c->Text.trimmed());
  if (FOptions->Filtering()->DropDown() && row == FFixedRows - 1 && FilterButtonRect(col).contains(QPointF(x, y))) {
    ShowFilterDropDown(col);
    // Leaves here so that a click on the filter button does not also sort the column.
    return;
  }
  // The limits are tested again because the OnCellClick handler above can have changed the grid. A
  // click on the column sorted last turns its direction round, and another column starts
  // ascending.
  if (FOptions->Sorting()->Mode() == gsmSingleColumn && row < FFixedRows && col >= FFixedCols && col < FColCount &&
      row < FRowCount)
    SortByColumn(col, FSortCol == col ? !FSortAscending : true);
}

void TKitGrid::DblClick() {
  TStyledControl::DblClick();
  if (FClickCol < 0 || FClickRow < 0) return;
  // Copied because the event handler can change the grid and with it the remembered cell.
  // BeginEdit checks the place again and refuses fixed cells.
  const qint32 col = FClickCol, row = FClickRow;
  OnCellDblClick.Invoke(this, col, row);
  BeginEdit(col, row);
}

bool TKitGrid::MouseWheel(TShiftState shift, qint32 delta) {
  if (TStyledControl::MouseWheel(shift, delta)) return true;
  // One notch of 120 moves three default rows: a delta of -120 with rows of 24 scrolls 72 down.
  // Whole-row mode moves the top row by three whatever the size of the delta.
  const float step = -delta / 120.0f * 3 * FDefaultRowHeight;
  const float ox = FScrollX, oy = FScrollY;
  if (shift.Contains(ssShift) || shift.Contains(ssHorizontal)) ScrollTo(FScrollX + step, FScrollY);
  else if (FOptions->Scrolling()->PixelScrolling()) ScrollTo(FScrollX, FScrollY + step);
  else SetTopRow(TopRow() + (delta < 0 ? 3 : -3));
  // False when the grid is already at its limit, which tells the caller that the wheel did nothing
  // here.
  return ox != FScrollX || oy != FScrollY;
}

void TKitGrid::KeyDown(quint16& key, QChar& keyChar, TShiftState shift) {
  TStyledControl::KeyDown(key, keyChar, shift);
  qint32 col = std::max(FFocusCol, FFixedCols), row = std::max(FFocusRow, FFixedRows);
  // Without a focused cell the start lies one row above the first scrolling row, so the first
  // press of Down selects that row and does not skip it.
  if (FFocusRow < 0) row = FFixedRows - 1;
  // Counts whole rows of the default height: (200 - 24) / 24 gives 7. At least 1, so the page keys
  // still move in a very low grid.
  const qint32 page = std::max(1, qint32((Height() - FixedHeight()) / FDefaultRowHeight));
  switch (key) {
    case VirtualKeys::vkDown: row = NextShownRow(row + 1) < FRowCount ? NextShownRow(row + 1) : row; break;
    case VirtualKeys::vkUp: row = PrevShownRow(row - 1) >= FFixedRows ? PrevShownRow(row - 1) : row; break;
    case VirtualKeys::vkRight: ++col; break;
    case VirtualKeys::vkLeft: --col; break;
    case VirtualKeys::vkNext: row += page; break;
    case VirtualKeys::vkPrior: row -= page; break;
    case VirtualKeys::vkF1 + 1:  // F2
    case VirtualKeys::vkReturn:
      // The key is used up only when an edit really opens; otherwise it stays for others to
      // handle.
      if (FFocusCol >= 0 && FFocusRow >= 0 && BeginEdit(FFocusCol, FFocusRow)) key = 0;
      return;
    default: return;
  }
  key = 0;
  row = std::clamp(row, FFixedRows, FRowCount - 1);
  col = std::clamp(col, FFixedCols, FColCount - 1);
  // A page step can land on a row hidden by the filter. The next shown row is taken, or the last
  // one before it. If the filter shows no row at all the result is -1, which the test below turns
  // away.
  if (!RowShown(row)) row = NextShownRow(row) < FRowCount ? NextShownRow(row) : PrevShownRow(row);
  if (row >= FFixedRows && SelectCell(col, row)) ScrollToCell(col, row);
}

QV_CLASS(TKitGrid, TStyledControl)
  .Factory(ComponentFactory<TKitGrid>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitGrid(AOwner); }).Params({"AOwner"})
  .Property("ColumnCount", &TKitGrid::ColumnCount, &TKitGrid::SetColumnCount).Published().Default(5)
  .Property("RowCount", &TKitGrid::RowCount, &TKitGrid::SetRowCount).Published().Default(5)
  .Property("FixedRows", &TKitGrid::FixedRows, &TKitGrid::SetFixedRows).Published().Default(1)
  .Property("FixedColumns", &TKitGrid::FixedColumns, &TKitGrid::SetFixedColumns).Published().Default(1)
  .Property("DefaultRowHeight", &TKitGrid::DefaultRowHeight, &TKitGrid::SetDefaultRowHeight).Published().Default(24.0)
  .Property("DefaultColumnWidth", &TKitGrid::DefaultColumnWidth, &TKitGrid::SetDefaultColumnWidth).Published().Default(64.0)
  .Property("Options", &TKitGrid::Options, &TKitGrid::SetOptions).Published()
  .Property("Appearance", &TKitGrid::Appearance, &TKitGrid::SetAppearance).Published()
  .Property("Selection", &TKitGrid::Selection, &TKitGrid::SetSelection)
  .Property("FocusedCol", &TKitGrid::FocusedCol)
  .Property("FocusedRow", &TKitGrid::FocusedRow)
  .Property("TopRow", &TKitGrid::TopRow, &TKitGrid::SetTopRow)
  .Property("LeftCol", &TKitGrid::LeftCol, &TKitGrid::SetLeftCol)
  .Property("CanFocus", &TKitGrid::CanFocus, &TKitGrid::SetCanFocus).Published().Default(true)
  .IndexedProperty("Cells", &TKitGrid::Cells, &TKitGrid::SetCells).Params({"ACol", "ARow"})
  .IndexedProperty("ColumnWidths", &TKitGrid::ColumnWidths, &TKitGrid::SetColumnWidths).Params({"ACol"})
  .IndexedProperty("RowHeights", &TKitGrid::RowHeights, &TKitGrid::SetRowHeights).Params({"ARow"})
  .IndexedProperty("HorzAlignments", &TKitGrid::HorzAlignments, &TKitGrid::SetHorzAlignments).Params({"ACol", "ARow"})
  .IndexedProperty("VertAlignments", &TKitGrid::VertAlignments, &TKitGrid::SetVertAlignments).Params({"ACol", "ARow"})
  .IndexedProperty("FontSizes", &TKitGrid::FontSizes, &TKitGrid::SetFontSizes).Params({"ACol", "ARow"})
  .IndexedProperty("FontStyles", &TKitGrid::FontStyles, &TKitGrid::SetFontStyles).Params({"ACol", "ARow"})
  .IndexedProperty("FontNames", &TKitGrid::FontNames, &TKitGrid::SetFontNames).Params({"ACol", "ARow"})
  .Method("SortByColumn", &TKitGrid::SortByColumn).Params({"ACol", "AAscending"})
  .Method("SetFilter", &TKitGrid::SetFilter).Params({"ACol", "AValue"})
  .Method("ClearFilter", &TKitGrid::ClearFilter)
  .Property("FilterActive", &TKitGrid::FilterActive)
  .Property("OnFilterChanged", &TKitGrid::OnFilterChanged, &TKitGrid::OnFilterChanged).Published()
  .Property("SortColumn", &TKitGrid::SortColumn)
  .Property("OnSorted", &TKitGrid::OnSorted, &TKitGrid::OnSorted).Published()
  .IndexedProperty("Colors", &TKitGrid::Colors, &TKitGrid::SetColors).Params({"ACol", "ARow"})
  .IndexedProperty("FontColors", &TKitGrid::FontColors, &TKitGrid::SetFontColors).Params({"ACol", "ARow"})
  .Property("OnCellClick", &TKitGrid::OnCellClick, &TKitGrid::OnCellClick).Published()
  .Property("OnCellDblClick", &TKitGrid::OnCellDblClick, &TKitGrid::OnCellDblClick).Published()
  .Property("OnSelectCell", &TKitGrid::OnSelectCell, &TKitGrid::OnSelectCell).Published()
  .Property("OnGetCellLayout", &TKitGrid::OnGetCellLayout, &TKitGrid::OnGetCellLayout).Published()
  .Property("OnCellEdit", &TKitGrid::OnCellEdit, &TKitGrid::OnCellEdit).Published()
  .Property("IsEditing", &TKitGrid::IsEditing)
  .Method("BeginEdit", &TKitGrid::BeginEdit).Params({"ACol", "ARow"})
  .Method("EndEdit", &TKitGrid::EndEdit).Params({"AAccept"})
  .Property("OnSelectionChanged", &TKitGrid::OnSelectionChanged, &TKitGrid::OnSelectionChanged).Published()
  .Property("OnTopLeftChanged", &TKitGrid::OnTopLeftChanged, &TKitGrid::OnTopLeftChanged).Published()
  .Method("ClearSelection", &TKitGrid::ClearSelection)
  .Method("SelectCell", &TKitGrid::SelectCell).Params({"ACol", "ARow"})
  .Method("ClearCells", &TKitGrid::ClearCells)
  .Method("ClearRow", &TKitGrid::ClearRow).Params({"ARow"})
  .Method("ScrollToCell", &TKitGrid::ScrollToCell).Params({"ACol", "ARow"})
  .Method("AutoSizeColumns", &TKitGrid::AutoSizeColumns).Params({"AAccurate", "APadding"})
  .Method("StretchColumns", &TKitGrid::StretchColumns)
  .Method("BeginUpdate", &TKitGrid::BeginUpdate)
  .Method("EndUpdate", &TKitGrid::EndUpdate)
QV_END_CLASS
