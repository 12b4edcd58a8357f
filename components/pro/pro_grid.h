#pragma once
// The Pro grid: the UI pack's grid in the Pro look (blue-grey header, pale rows in bands), with
// a data adapter for one-off dataset snapshots, and cell, column, row, alignment, font and
// colour access with bounds suited to scripts: a getter outside the grid gives its default,
// a setter with a negative index does nothing and otherwise first grows the grid to reach the
// cell. Cells are stored sparsely by the grid, so a far cell costs one cell.

#include "components/pro/pro_control.h"
#include "platform/kit/kitgrid.h"

class TDataSet;
class TDataSource;
class TKitGridDatabaseAdapter;

class TQVProGrid : public TQvProVisualControl {
  QV_OBJECT(TQVProGrid)
  explicit TQVProGrid(TComponent* AOwner = nullptr);
  ~TQVProGrid() override;

  TKitGrid* Grid() const { return FGrid; }
  TKitGridDatabaseAdapter* DatabaseAdapter() const { return FDatabaseAdapter; }
  TDataSource* DataSource() const { return FDataSource; }

  TAlphaColor FixedLayoutFillColor() const;
  void SetFixedLayoutFillColor(TAlphaColor v);
  TAlphaColor FixedLayoutFontColor() const;
  void SetFixedLayoutFontColor(TAlphaColor v);
  TAlphaColor NormalLayoutFillColor() const;
  void SetNormalLayoutFillColor(TAlphaColor v);
  TAlphaColor NormalLayoutFontColor() const;
  void SetNormalLayoutFontColor(TAlphaColor v);
  TAlphaColor SelectedLayoutFillColor() const;
  void SetSelectedLayoutFillColor(TAlphaColor v);
  TAlphaColor SelectedLayoutFontColor() const;
  void SetSelectedLayoutFontColor(TAlphaColor v);
  TAlphaColor FocusedLayoutFillColor() const;
  void SetFocusedLayoutFillColor(TAlphaColor v);
  TAlphaColor FocusedLayoutFontColor() const;
  void SetFocusedLayoutFontColor(TAlphaColor v);
  TAlphaColor BandLayoutFillColor() const;
  void SetBandLayoutFillColor(TAlphaColor v);
  TAlphaColor BandLayoutFontColor() const;
  void SetBandLayoutFontColor(TAlphaColor v);

  qint32 FixedRows() const { return FGrid->FixedRows(); }
  void SetFixedRows(qint32 v) { FGrid->SetFixedRows(v); }
  qint32 FixedColumns() const { return FGrid->FixedColumns(); }
  void SetFixedColumns(qint32 v) { FGrid->SetFixedColumns(v); }
  qint32 ColumnCount() const { return FGrid->ColumnCount(); }
  // A negative count is ignored; shrinking drops the cells outside.
  void SetColumnCount(qint32 v);
  qint32 RowCount() const { return FGrid->RowCount(); }
  void SetRowCount(qint32 v);
  float DefaultRowHeight() const { return FGrid->DefaultRowHeight(); }
  void SetDefaultRowHeight(float v) { FGrid->SetDefaultRowHeight(v); }
  TKitGridOptions* Options() const { return FGrid->Options(); }
  TKitGridAppearance* Appearance() const { return FGrid->Appearance(); }
  TKitGridCellRecRange Selection() const { return FGrid->Selection(); }
  void SetSelection(const TKitGridCellRecRange& v) { FGrid->SetSelection(v); }

  // The last clicked cell (row -1 and column 0 before any click).
  qint32 SelectedRow() const { return FSelectedRow; }
  qint32 SelectedCol() const { return FSelectedCol; }
  qint32 UpdateDepth() const { return FUpdating; }

  void GridBeginUpdate();
  // Without a matching GridBeginUpdate it does nothing (the depth never goes below 0).
  void GridEndUpdate();
  void GridClearSelection();
  // A snapshot: the grid keeps a copy of the records; later changes of the dataset are not
  // shown. EArgumentException for a nil dataset.
  void ConnectDataSet(TDataSet* ADataSet);
  void AutoSizeColumns(bool AAccurate, qint32 APadding);

  QString GetCell(qint32 ACol, qint32 ARow) const;
  QString GetCellValue(qint32 ACol, qint32 ARow) const { return GetCell(ACol, ARow); }
  void SetCell(qint32 ACol, qint32 ARow, const QString& Value);
  float GetColumnWidth(qint32 AIndex) const;
  void SetColumnWidth(qint32 AIndex, float Value);
  float GetRowHeights(qint32 ARow) const;
  void SetRowHeights(qint32 ARow, float Value);
  TKitGraphicsTextAlign GetHorzAlignments(qint32 ACol, qint32 ARow) const;
  void SetHorzAlignments(qint32 ACol, qint32 ARow, TKitGraphicsTextAlign Value);
  TKitGraphicsTextAlign GetVertAlignments(qint32 ACol, qint32 ARow) const;
  void SetVertAlignments(qint32 ACol, qint32 ARow, TKitGraphicsTextAlign Value);
  float GetFontSizes(qint32 ACol, qint32 ARow) const;
  void SetFontSizes(qint32 ACol, qint32 ARow, float Value);
  TFontStyles GetFontStylesAt(qint32 ACol, qint32 ARow) const;
  void SetFontStylesAt(qint32 ACol, qint32 ARow, TFontStyles Value);
  QString GetFontNames(qint32 ACol, qint32 ARow) const;
  void SetFontNames(qint32 ACol, qint32 ARow, const QString& Value);
  TAlphaColor GetCellColor(qint32 ACol, qint32 ARow) const;
  void SetCellColor(qint32 ACol, qint32 ARow, TAlphaColor Value);
  TAlphaColor GetCellFontColor(qint32 ACol, qint32 ARow) const;
  void SetCellFontColor(qint32 ACol, qint32 ARow, TAlphaColor Value);

  TNotifyEvent OnCellClick, OnCellDblClick;

private:
  bool Inside(qint32 col, qint32 row) const;
  // False for a negative index; otherwise grows the grid to hold the cell.
  bool Reach(qint32 col, qint32 row);
  static void CellClicked(void* self, TObject*, qint32 col, qint32 row);
  static void CellDblClicked(void* self, TObject*, qint32 col, qint32 row);

  TKitGrid* FGrid = nullptr;
  TKitGridDatabaseAdapter* FDatabaseAdapter = nullptr;
  TDataSource* FDataSource = nullptr;
  qint32 FSelectedRow = -1;
  qint32 FSelectedCol = 0;
  qint32 FUpdating = 0;
};
