// The pack's grid: ColumnCount x RowCount cells, FixedRows on top and FixedColumns at the
// left that never scroll, a default row height and column width with per-row and per-column
// exceptions, and per-cell text and looks (alignment, font size, style and name, fill and
// font colour).
//
// Cells and their looks are stored sparsely (only cells that were set cost memory) and only
// the visible cells paint, so a grid of a million rows with one cell set costs one cell.
// Row and column positions come from the defaults plus the few exceptions, never from a
// table the size of the grid.
//
// Selection (Selection, a cell range) follows Options.Selection.Mode: one cell or one whole
// row. A click selects (OnSelectCell may refuse) and fires OnCellClick; a double click fires
// OnCellDblClick. Scrolling is by pixels or, without Options.Scrolling.PixelScrolling, by
// whole rows; CellRect gives a cell's rectangle in the grid's own coordinates.
#pragma once

#include "platform/kit/kitgridoptions.h"
#include "platform/kit/kitscrollbar.h"
#include "platform/ui/edits.h"
#include "platform/ui/stdctrls.h"

#include <map>
#include <memory>
#include <unordered_map>

enum TKitGraphicsTextAlign { gtaCenter, gtaLeading, gtaTrailing };
QV_ENUM(TKitGraphicsTextAlign, "gtaCenter", "gtaLeading", "gtaTrailing")

struct TKitGridCellRecRange {
  qint32 StartCol = -1, StartRow = -1, EndCol = -1, EndRow = -1;
  bool operator==(const TKitGridCellRecRange&) const = default;
  bool Contains(qint32 col, qint32 row) const {
    return col >= StartCol && col <= EndCol && row >= StartRow && row <= EndRow;
  }
};
QV_DECLARE_RECORD(TKitGridCellRecRange)

// procedure(Sender: TObject; ACol, ARow: Integer)
struct TKitGridCellEvent : TEventOf<TObject*, qint32, qint32> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitGridCellEvent")); }
};
// procedure(Sender: TObject; ACol, ARow: Integer; var CanSelect: Boolean)
struct TKitGridSelectCellEvent : TEventOf<TObject*, qint32, qint32, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitGridSelectCellEvent")); }
};
// procedure(Sender: TObject; ACol, ARow: Integer; var FillColor, FontColor: TAlphaColor):
// called for each cell as it paints, with the colours it would get; may change them.
struct TKitGridCellLayoutEvent : TEventOf<TObject*, qint32, qint32, TAlphaColor&, TAlphaColor&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitGridCellLayoutEvent")); }
};

// procedure(Sender: TObject; ACol, ARow: Integer; var Value: string; var Accept: Boolean):
// an edited cell's new text before it is stored; Accept false keeps the old text.
struct TKitGridCellEditEvent : TEventOf<TObject*, qint32, qint32, QString&, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TKitGridCellEditEvent")); }
};

class TKitGridEditor;
class TPopupMenu;

class TKitGrid : public TStyledControl {
  QV_OBJECT(TKitGrid)
  explicit TKitGrid(TComponent* AOwner = nullptr);
  ~TKitGrid() override;

  // Limits of the grid's size.
  static constexpr qint32 kMaxColumns = 10000;
  static constexpr qint32 kMaxRows = 50000000;

  qint32 ColumnCount() const { return FColCount; }
  // Negative values are ignored; counts above the limits are cut to them. A smaller count
  // drops the cells, looks and sizes beyond the new edge.
  void SetColumnCount(qint32 v);
  qint32 RowCount() const { return FRowCount; }
  void SetRowCount(qint32 v);
  qint32 FixedRows() const { return FFixedRows; }
  void SetFixedRows(qint32 v);
  qint32 FixedColumns() const { return FFixedCols; }
  void SetFixedColumns(qint32 v);
  float DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(float v);
  float DefaultColumnWidth() const { return FDefaultColWidth; }
  void SetDefaultColumnWidth(float v);
  // 0 outside the grid; setting outside does nothing.
  float ColumnWidths(qint32 col) const;
  void SetColumnWidths(qint32 col, float v);
  float RowHeights(qint32 row) const;
  void SetRowHeights(qint32 row, float v);

  // ---- cells (defaults outside the grid) ----
  QString Cells(qint32 col, qint32 row) const;
  void SetCells(qint32 col, qint32 row, const QString& v);
  TKitGraphicsTextAlign HorzAlignments(qint32 col, qint32 row) const;
  void SetHorzAlignments(qint32 col, qint32 row, TKitGraphicsTextAlign v);
  TKitGraphicsTextAlign VertAlignments(qint32 col, qint32 row) const;
  void SetVertAlignments(qint32 col, qint32 row, TKitGraphicsTextAlign v);
  // 0: the layout's size.
  float FontSizes(qint32 col, qint32 row) const;
  void SetFontSizes(qint32 col, qint32 row, float v);
  TFontStyles FontStyles(qint32 col, qint32 row) const;
  void SetFontStyles(qint32 col, qint32 row, TFontStyles v);
  QString FontNames(qint32 col, qint32 row) const;
  void SetFontNames(qint32 col, qint32 row, const QString& v);
  // 0: the layout's colour.
  TAlphaColor Colors(qint32 col, qint32 row) const;
  void SetColors(qint32 col, qint32 row, TAlphaColor v);
  TAlphaColor FontColors(qint32 col, qint32 row) const;
  void SetFontColors(qint32 col, qint32 row, TAlphaColor v);
  // How many cells hold something (text or a look).
  qint32 StoredCellCount() const { return qint32(FCells.size()); }
  // Removes every cell's text and look (sizes and counts stay).
  void ClearCells();
  void ClearRow(qint32 row);

  // ---- options and looks ----
  TKitGridOptions* Options() const { return FOptions.get(); }
  void SetOptions(TKitGridOptions* v) { FOptions->Assign(v); }
  TKitGridAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(TKitGridAppearance* v) { FAppearance->Assign(v); }

  // ---- selection and focus ----
  TKitGridCellRecRange Selection() const { return FSelection; }
  void SetSelection(const TKitGridCellRecRange& v);
  void ClearSelection();
  qint32 FocusedCol() const { return FFocusCol; }
  qint32 FocusedRow() const { return FFocusRow; }
  // Selects a cell as a click does (OnSelectCell asked; no OnCellClick). False when refused
  // or outside the scrolling cells.
  bool SelectCell(qint32 col, qint32 row);

  // ---- geometry and scrolling ----
  // The cell's rectangle in own coordinates, as it shows now (scrolled; fixed cells stay).
  QRectF CellRect(qint32 col, qint32 row) const;
  // The cell under a point of own coordinates; false outside the cells.
  bool CellAtPoint(float x, float y, qint32& col, qint32& row) const;
  // The first scrolling row and column shown.
  qint32 TopRow() const;
  void SetTopRow(qint32 row);
  qint32 LeftCol() const;
  void SetLeftCol(qint32 col);
  float ScrollX() const { return FScrollX; }
  float ScrollY() const { return FScrollY; }
  void ScrollTo(float x, float y);
  // Scrolls the least that shows the whole cell.
  void ScrollToCell(qint32 col, qint32 row);
  float ContentWidth() const;
  float ContentHeight() const;
  // The top of a row and the left of a column in content coordinates (unscrolled).
  float RowTop(qint32 row) const;
  float ColumnLeft(qint32 col) const;
  // Sizes the columns to their texts plus `padding`: all rows when accurate, else the
  // fixed rows and the first kAutoSizeSampleRows.
  void AutoSizeColumns(bool accurate = false, qint32 padding = 8);
  static constexpr qint32 kAutoSizeSampleRows = 200;
  // ---- URL cells: a text that is one http or https address shows as a link in kUrlColor
  // (Options.URL.Display) and a click on it opens it (Options.URL.Open) ----
  static bool IsUrlText(const QString& text);
  static constexpr TAlphaColor kUrlColor = 0xFF1F61B0;

  // ---- sorting (Options.Sorting.Mode gsmSingleColumn: a click on a fixed-row cell sorts by
  // its column, a second click the other way) ----
  // Sorts the scrolling rows by the texts of `col`: numbers by value when both texts are
  // numbers, other texts ignoring case; equal keys keep their order and rows without a text
  // in the column follow the others in their order, in both directions. Cells, looks, row
  // heights, the focused cell and a one-row selection move with their rows.
  void SortByColumn(qint32 col, bool ascending = true);
  // ---- filtering (Options.Filtering.DropDown: a button in each header cell of the last
  // fixed row opens the column's values; choosing one filters, "(All)" clears) ----
  // Shows only the scrolling rows whose text in `col` is `value` (the others keep their
  // cells and indexes, they are only not shown); a later change of the cells refilters.
  void SetFilter(qint32 col, const QString& value);
  void ClearFilter();
  bool FilterActive() const { return FFilterCol >= 0; }
  qint32 FilterColumn() const { return FFilterCol; }
  QString FilterValue() const { return FFilterValue; }
  // False for a scrolling row the filter hides.
  bool RowShown(qint32 row) const;
  // The distinct texts of a column's scrolling rows, sorted as the sort compares them, at
  // most kMaxFilterValues.
  QStringList ColumnValues(qint32 col) const;
  static constexpr qint32 kMaxFilterValues = 500;
  // The drop-down button of a header cell (empty without Options.Filtering.DropDown).
  QRectF FilterButtonRect(qint32 col) const;
  // Opens the values of a column under its header cell's button.
  void ShowFilterDropDown(qint32 col);
  TPopupMenu* FilterMenu();
  // After the filter changed.
  TNotifyEvent OnFilterChanged;

  // The column of the last sort (-1 none) and its direction.
  qint32 SortColumn() const { return FSortCol; }
  bool SortAscending() const { return FSortAscending; }
  // Gives the stretch column the width the others leave (Options.Columns.Stretch).
  void StretchColumns();
  // How many cells the last paint drew (for tests and benchmarks).
  qint32 LastPaintedCellCount() const { return FPaintedCells; }
  // The scroll bars as they are now (shown when the content is larger than the view and
  // Options.ScrollBars allows).
  const TKitScrollBar& VertScrollBar() const { UpdateBars(); return FVBar; }
  const TKitScrollBar& HorzScrollBar() const { UpdateBars(); return FHBar; }

  // ---- editing (Options.Editing.Enabled): a double click, F2 or Return on a cell ----
  // Opens the editor on a scrolling cell; false when editing is off or the cell is fixed.
  bool BeginEdit(qint32 col, qint32 row);
  // Closes the editor, storing its text when `accept` (OnCellEdit may refuse).
  void EndEdit(bool accept);
  bool IsEditing() const { return FEditCol >= 0; }
  // The editor while editing (a one-line edit over the cell), else null.
  TEdit* Editor() const;

  void BeginUpdate() override;
  void EndUpdate() override;
  void Paint(QPainter& painter) override;
  void Resize() override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

  TKitGridCellEvent OnCellClick, OnCellDblClick;
  TKitGridSelectCellEvent OnSelectCell;
  TKitGridCellLayoutEvent OnGetCellLayout;
  TKitGridCellEditEvent OnCellEdit;
  TNotifyEvent OnSelectionChanged, OnTopLeftChanged;
  // After a sort (by a header click or in code).
  TNotifyEvent OnSorted;

private:
  struct Cell {
    QString Text, FontName;
    TAlphaColor Fill = 0, FontColor = 0;
    float FontSize = 0;
    quint32 FontStyle = 0;
    TKitGraphicsTextAlign HAlign = gtaLeading, VAlign = gtaCenter;
    bool Empty() const;
  };
  static quint64 Key(qint32 col, qint32 row) { return (quint64(quint32(row)) << 32) | quint32(col); }
  const Cell* Find(qint32 col, qint32 row) const;
  Cell* Edit(qint32 col, qint32 row);  // null outside the grid
  void Prune(qint32 col, qint32 row);
  void DropBeyond(qint32 cols, qint32 rows);
  void Changed(bool geometry = false);
  float FixedWidth() const;
  float FixedHeight() const;
  qint32 RowAtContentY(float y) const;
  qint32 ColAtContentX(float x) const;
  void ClampScroll();
  const TKitGridLayout* LayoutFor(qint32 col, qint32 row) const;
  void PaintCell(QPainter& painter, qint32 col, qint32 row, const QRectF& r);
  qint32 SizingColumnAt(float x, float y) const;
  // The row whose bottom edge a point of the fixed columns is on (Options.Mouse.RowSizing,
  // within SizingMargin), or -1.
  qint32 SizingRowAt(float x, float y) const;
  void UpdateBars() const;
  mutable TKitScrollBar FVBar, FHBar;
  void PlaceEditor();
  TKitGridEditor* FEditor = nullptr;
  qint32 FEditCol = -1, FEditRow = -1;
  TKitScrollBar* FBarDrag = nullptr;

  qint32 FColCount = 5, FRowCount = 5, FFixedRows = 1, FFixedCols = 1;
  float FDefaultRowHeight = 24, FDefaultColWidth = 64;
  std::map<qint32, float> FColWidths, FRowHeights;  // the exceptions only
  std::unordered_map<quint64, Cell> FCells;
  std::unique_ptr<TKitGridOptions> FOptions;
  std::unique_ptr<TKitGridAppearance> FAppearance;
  TKitGridCellRecRange FSelection;
  qint32 FFocusCol = -1, FFocusRow = -1;
  float FScrollX = 0, FScrollY = 0;
  qint32 FPaintedCells = 0;
  // Mouse state: the column being sized, the drag-scroll origin.
  qint32 FSizingCol = -1;
  float FSizingStartX = 0, FSizingStartWidth = 0;
  void EnsureShown() const;
  qint32 NextShownRow(qint32 row) const;  // row itself when shown, else the next shown (or RowCount)
  qint32 PrevShownRow(qint32 row) const;  // row itself when shown, else the one before (or -1)
  qint32 FFilterCol = -1;
  QString FFilterValue;
  mutable bool FShownDirty = true;
  mutable std::vector<qint32> FShownRows;  // the shown scrolling rows, in order
  mutable std::vector<double> FShownTops;  // FShownTops[i]: the shown rows' height before row i
  TPopupMenu* FFilterMenu = nullptr;
  qint32 FSortCol = -1;
  bool FSortAscending = true;
  qint32 FSizingRow = -1;
  float FSizingStartY = 0, FSizingStartHeight = 0;
  bool FTouchDragging = false;
  QPointF FTouchStart, FTouchScrollStart;
  qint32 FClickCol = -1, FClickRow = -1;
};
