// Grids: columns of cells in rows, painted by the grid itself. Columns are children of the
// grid (not controls of their own) in child order; a string grid keeps its cell texts in its
// columns. The header row shows the column headers; the rows scroll by the wheel (three rows
// a notch) and follow the selection moved by the arrow keys. Two internal scroll bars lie over
// the cells' right and bottom edges while the rows or columns reach past the view.
#pragma once

#include "platform/ui/scrollbox.h"
#include "platform/ui/graphics/canvas.h"
#include "platform/ui/stdctrls.h"

class TGrid;

enum class TGridOption {
  AlternatingRowBackground,
  Editing,
  AlwaysShowEditor,
  ColumnResize,
  ColumnMove,
  ColLines,
  RowLines,
  RowSelect,
  AlwaysShowSelection,
  Tabs,
  Header,
  HeaderClick,
  CancelEditingByDefault,
  AutoDisplacement
};
QV_ENUM(TGridOption, "AlternatingRowBackground", "Editing", "AlwaysShowEditor", "ColumnResize", "ColumnMove", "ColLines",
        "RowLines", "RowSelect", "AlwaysShowSelection", "Tabs", "Header", "HeaderClick", "CancelEditingByDefault",
        "AutoDisplacement")
using TGridOptions = TSet<TGridOption>;
QV_SET(TGridOptions, TGridOption)
TGridOptions DefaultGridOptions();

// procedure(Sender; const ACol, ARow: Integer; var CanSelect: Boolean)
struct TSelectCellEvent : TEventOf<TObject*, qint32, qint32, bool&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TSelectCellEvent")); }
};
// procedure(Sender; const ACol, ARow: Integer; var Value: Variant): the text of a cell of a
// grid that keeps no data.
struct TGetValueEvent : TEventOf<TObject*, qint32, qint32, Variant&> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TOnGetValue")); }
};

// The state of a cell being drawn.
enum class TGridDrawState { Selected, Focused, RowSelected };
QV_ENUM(TGridDrawState, "Selected", "Focused", "RowSelected")
using TGridDrawStates = TSet<TGridDrawState>;
QV_SET(TGridDrawStates, TGridDrawState)

class TCanvas;
class TColumn;
// Draws a cell: the canvas paints in the grid's own coordinates, clipped to the cell's bounds.
using TDrawColumnCellHook =
    std::function<void(TCanvas& canvas, TColumn* column, const TRectF& bounds, int row, const QString& value,
                       TGridDrawStates state)>;

class TColumn : public TFmxObject {
  QV_OBJECT(TColumn)
  explicit TColumn(TComponent* AOwner = nullptr);
  static constexpr float kDefaultWidth = 64;

  QString Header() const { return FHeader; }
  void SetHeader(const QString& v);
  float Width() const { return FWidth; }
  void SetWidth(float v);  // negative becomes 0
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }
  // The grid this column belongs to (its parent), or null.
  TGrid* Grid() const;
  // Place among the grid's columns (-1 outside a grid).
  int ColumnIndex() const;

  // The texts kept in this column, by row.
  QString CellText(int row) const { return row >= 0 && row < FCells.size() ? FCells[row] : QString(); }
  void SetCellText(int row, const QString& v);

protected:
  void ParentChanged() override;
  void Changed();

private:
  QString FHeader;
  float FWidth = kDefaultWidth;
  bool FVisible = true, FReadOnly = false;
  QStringList FCells;
};

// The column a string grid adds by default.
class TStringColumn : public TColumn {
  QV_OBJECT(TStringColumn)
  explicit TStringColumn(TComponent* AOwner = nullptr) : TColumn(AOwner) {}
};

class TGrid : public TStyledControl {
  QV_OBJECT(TGrid)
  explicit TGrid(TComponent* AOwner = nullptr);
  static constexpr float kDefaultRowHeight = 21;
  static constexpr float kHeaderHeight = 24;

  int RowCount() const { return FRowCount; }
  void SetRowCount(int v);  // negative is ignored
  float RowHeight() const { return FRowHeight; }
  void SetRowHeight(float v);  // below 1 becomes 1
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; }

  int ColumnCount() const;
  // EListError "List index out of bounds (%d)" outside 0 .. ColumnCount-1.
  TColumn* Columns(int index) const;
  // Null outside the range.
  TColumn* ColumnByIndex(int index) const;
  // A new column of `cls` (a TColumn class; TStringColumn when null) at the end, owned by
  // the grid's owner (by the grid when it has none).
  TColumn* AddColumn(const QString& header = QString(), const TClassInfo* cls = nullptr);

  // The selected row and column (-1 for none).
  int Selected() const { return FRow; }
  void SetSelected(int row) { SelectCell(FCol < 0 && ColumnCount() > 0 ? 0 : FCol, row); }
  int Row() const { return FRow; }
  void SetRow(int row) { SetSelected(row); }
  int Col() const { return FCol; }
  void SetCol(int col) { SelectCell(col, FRow); }
  // Selects a cell when OnSelectCell allows it; out-of-range cells are refused. True when
  // the cell is selected afterwards.
  bool SelectCell(int col, int row);

  // The vertical scroll position in pixels (0 .. the rows' height beyond the view).
  float ViewportY() const { return FViewportY; }
  void SetViewportY(float v);
  float ViewportX() const { return FViewportX; }
  void SetViewportX(float v);
  int TopRow() const { return int(FViewportY / FRowHeight); }
  // The number of rows the view shows whole.
  int VisibleRows() const;
  // Scrolls so that the row is in view.
  void ScrollToRow(int row);

  // The scroll bars (internal children): with AutoHide a bar shows only while its axis has
  // more than the view holds, over the cells; without, both show (with ShowScrollBars) beside
  // the cells, which then have the grid less the bars' thickness.
  bool ShowScrollBars() const { return FShowScrollBars; }
  void SetShowScrollBars(bool v);
  bool AutoHide() const { return FAutoHide; }
  void SetAutoHide(bool v);
  TScrollBar* VScrollBar() const { return FVBar; }
  TScrollBar* HScrollBar() const { return FHBar; }

  // The cell rectangle in own coordinates (as scrolled); empty for a cell out of range.
  QRectF CellRect(int col, int row) const;
  // The cell under a point of own coordinates; false on the header or outside the cells.
  bool CellAt(QPointF p, int& col, int& row) const;
  // The text shown in a cell: OnGetValue when assigned, else the column's own text.
  virtual QString CellText(int col, int row) const;

  // Editing (the Editing option, the grid and the column not read-only): a double click,
  // F2 or Return opens a one-line editor over the cell; Return or leaving stores the text in
  // the column, Escape cancels. False when the cell cannot be edited.
  bool BeginEdit(int col, int row);
  void EndEdit(bool accept);
  bool IsEditing() const { return FEditCol >= 0; }
  // The editor while editing, else null.
  TControl* Editor() const;
  // The column whose right edge is under a header point (the ColumnResize option), or -1.
  int ColumnResizeAt(float x, float y) const;

  // Called for each cell shown, after the grid filled its background and selection and (with
  // DefaultDrawing) drew its text.
  TDrawColumnCellHook OnDrawColumnCell;
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool v);

  TCellClick OnCellClick;
  TCellClick OnCellDblClick;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnSelChanged;
  TGetValueEvent OnGetValue;

  QString DefaultStyleLookupName() const override { return QStringLiteral("gridstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  // A press that became a drag clicks no cell and resizes no column afterwards.
  void PressTakenByDrag() override;
  void MouseMove(TShiftState s, float x, float y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

  // A column came, went, moved or changed its width or header.
  void ColumnsChanged();

protected:
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  void ChildrenOrderChanged() override;
  void Resize() override;
  float HeaderHeight() const { return FOptions.Contains(TGridOption::Header) ? kHeaderHeight : 0; }
  float ContentWidth() const;
  void ClampViewport();
  // The room the cells show in below the header: the grid less the bars beside it.
  float ViewWidth() const;
  float ViewHeight() const;

private:
  int FRowCount = 0;
  float FRowHeight = kDefaultRowHeight;
  TGridOptions FOptions = DefaultGridOptions();
  bool FReadOnly = false;
  int FRow = -1, FCol = -1;
  int FPressCol = -1, FPressRow = -1;
  float FViewportX = 0, FViewportY = 0;
  // Column sizing by the header, and the cell editor.
  int FSizingCol = -1;
  float FSizingStartX = 0, FSizingStartWidth = 0;
  void PlaceEditor();
  void DrawCellText(QPainter& painter, const QFont& font, const QRectF& cell, const QString& text) const;
  void UpdateScrollBars();
  static void BarChanged(void* self, TObject* sender);
  TScrollBar* FVBar = nullptr;
  TScrollBar* FHBar = nullptr;
  bool FShowScrollBars = true, FAutoHide = true, FSyncingBars = false, FDefaultDrawing = true;
  class TGridCellEditor* FEditor = nullptr;
  int FEditCol = -1, FEditRow = -1;
};

// A grid that keeps its texts: Cells[ACol, ARow].
class TStringGrid : public TGrid {
  QV_OBJECT(TStringGrid)
  explicit TStringGrid(TComponent* AOwner = nullptr);
  // Empty for a cell out of range.
  QString Cells(int col, int row) const;
  // A negative column or row, or a column beyond the columns, is ignored; a row beyond the
  // rows is kept (shown once RowCount reaches it).
  void SetCells(int col, int row, const QString& v);
  QString DefaultStyleLookupName() const override { return QStringLiteral("stringgridstyle"); }
};
