/*
 * Puts the kit's grid inside a Pro control and gives scripts bounded access to it. The constructor
 * builds the grid, a data source and an adapter, links the three and then applies the base
 * settings. Cell getters test their position with Inside and cell setters pass through Reach, so
 * reading leaves the size alone while writing may enlarge it. Clicks on the inner grid arrive at
 * static handlers, which record the cell and then raise the event with this control as sender.
 * ConnectDataSet fills the grid from a dataset, and the table at the end publishes everything to
 * forms and scripts.
 */
#include "components/pro/pro_grid.h"

#include "platform/data/dataset.h"
#include "platform/data/datasource.h"
#include "platform/kit/kitgridadapter.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/rtti.h"

namespace {

// A font colour of 0 means "leave the layout's own font colour", so this helper cannot set a fully
// transparent black font. The group and summary layouts use it that way.
void SetLayout(TKitGridLayout* layout, TAlphaColor fill, TAlphaColor font) {
  layout->Fill()->SetColor(fill);
  if (font) layout->Font()->SetColor(font);
}

}  // namespace

TQVProGrid::TQVProGrid(TComponent* AOwner) : TQvProVisualControl(AOwner) {
  FGrid = new TKitGrid(this);
  FGrid->SetParent(this);
  FGrid->SetAlign(TAlignLayout::Client);
  // No fixed columns and four columns in all, the same values as the defaults in the registration
  // table; change both places together.
  FGrid->SetFixedColumns(0);
  FGrid->SetColumnCount(4);
  FGrid->Options()->Mouse()->SetTouchScrolling(true);
  // Users cannot type into cells until a form or script turns on Options.Editing.Enabled.
  FGrid->Options()->Editing()->SetEnabled(false);

  TKitGridAppearance* a = FGrid->Appearance();
  // Colours are alpha, red, green, blue: 0xFFEEF2F9 is opaque with red EE, green F2 and blue F9.
  // The fixed, normal, selected, focused and band colours are repeated as property defaults in the
  // registration table, so a new shade must be entered in both places.
  SetLayout(a->FixedLayout(), 0xFFEEF2F9, 0xFF454545);
  a->FixedLayout()->Font()->SetSize(14);
  SetLayout(a->NormalLayout(), 0xFFF6F8FC, 0xFF7A7A7A);
  SetLayout(a->GroupLayout(), 0xFF6E93C3, 0);
  SetLayout(a->SummaryLayout(), 0xFFB9C5D5, 0);
  SetLayout(a->SelectedLayout(), 0xFFBBDEFA, 0xFF454545);
  SetLayout(a->FocusedLayout(), 0xFF74BDF4, 0xFF454545);
  SetLayout(a->FixedSelectedLayout(), 0xFFB0C4DE, 0xFF454545);
  SetLayout(a->BandLayout(), 0xFFFFFFFE, 0xFF7A7A7A);

  TKitGridOptions* o = FGrid->Options();
  o->Scrolling()->SetPixelScrolling(true);
  // Single cells are selected until ConnectDataSet switches the grid to whole rows.
  o->Selection()->SetMode(smSingleCell);
  o->Bands()->SetEnabled(true);
  o->Mouse()->SetClickMargin(0);
  // One sizing margin serves columns and rows alike.
  o->Mouse()->SetSizingMargin(6);

  // The source has no dataset yet, so the adapter is linked but has nothing to load before
  // ConnectDataSet.
  FDataSource = new TDataSource(this);
  FDatabaseAdapter = new TKitGridDatabaseAdapter(this);
  FDatabaseAdapter->SetAutoRemoveColumns(false);
  FDatabaseAdapter->SetGrid(FGrid);
  FDatabaseAdapter->SetDataSource(FDataSource);

  // The event is filled through its TMethod base with a pair of this control and a static
  // function. The grid hands the control back as the self argument, which is why the handlers
  // start with a cast.
  static_cast<TMethod&>(FGrid->OnCellClick) =
      TEventOf<TObject*, qint32, qint32>::Make(this, &TQVProGrid::CellClicked);
  static_cast<TMethod&>(FGrid->OnCellDblClick) =
      TEventOf<TObject*, qint32, qint32>::Make(this, &TQVProGrid::CellDblClicked);
  // Set only once the grid, source and adapter exist, and before ApplySettings, so that the
  // settings are applied to a complete control.
  FPartsReady = true;
  ApplySettings();
}

// The adapter goes first: it holds the grid and the data source.
TQVProGrid::~TQVProGrid() {
  // Both objects have this control as owner, but are deleted here by hand to fix their order.
  // FGrid is not deleted here, so it still exists while the adapter is being destroyed.
  delete FDatabaseAdapter;
  FDatabaseAdapter = nullptr;
  delete FDataSource;
  FDataSource = nullptr;
}

// The cell is stored before the event is raised, because the event carries only the sender and a
// handler must ask SelectedRow and SelectedCol. The grid passes column first: a click at column 2,
// row 5 gives SelectedCol 2 and SelectedRow 5.
void TQVProGrid::CellClicked(void* self, TObject*, qint32 col, qint32 row) {
  auto* g = static_cast<TQVProGrid*>(self);
  g->FSelectedRow = row;
  g->FSelectedCol = col;
  g->OnCellClick.Invoke(g);
}

// Records the cell itself rather than relying on an earlier single click, so OnCellDblClick
// handlers read the right position too.
void TQVProGrid::CellDblClicked(void* self, TObject*, qint32 col, qint32 row) {
  auto* g = static_cast<TQVProGrid*>(self);
  g->FSelectedRow = row;
  g->FSelectedCol = col;
  g->OnCellDblClick.Invoke(g);
}

// ---- looks ----

#define QV_PRO_GRID_COLOR(Name, Layout, Part)                                                   \
  TAlphaColor TQVProGrid::Name() const { return FGrid->Appearance()->Layout()->Part()->Color(); } \
  void TQVProGrid::Set##Name(TAlphaColor v) { FGrid->Appearance()->Layout()->Part()->SetColor(v); }
// Each line makes a getter and a setter that go straight to the grid's appearance. No copy is kept
// here, so a colour changed through Appearance shows up in these properties as well.
QV_PRO_GRID_COLOR(FixedLayoutFillColor, FixedLayout, Fill)
QV_PRO_GRID_COLOR(FixedLayoutFontColor, FixedLayout, Font)
QV_PRO_GRID_COLOR(NormalLayoutFillColor, NormalLayout, Fill)
QV_PRO_GRID_COLOR(NormalLayoutFontColor, NormalLayout, Font)
QV_PRO_GRID_COLOR(SelectedLayoutFillColor, SelectedLayout, Fill)
QV_PRO_GRID_COLOR(SelectedLayoutFontColor, SelectedLayout, Font)
QV_PRO_GRID_COLOR(FocusedLayoutFillColor, FocusedLayout, Fill)
QV_PRO_GRID_COLOR(FocusedLayoutFontColor, FocusedLayout, Font)
QV_PRO_GRID_COLOR(BandLayoutFillColor, BandLayout, Fill)
QV_PRO_GRID_COLOR(BandLayoutFontColor, BandLayout, Font)
#undef QV_PRO_GRID_COLOR

void TQVProGrid::SetColumnCount(qint32 v) {
  // Zero is accepted and leaves no columns, after which Inside is false for every cell.
  if (v >= 0) FGrid->SetColumnCount(v);
}

// Follows the same rule as SetColumnCount: zero is allowed, a negative count changes nothing.
void TQVProGrid::SetRowCount(qint32 v) {
  if (v >= 0) FGrid->SetRowCount(v);
}

// ---- updates, selection, data ----

void TQVProGrid::GridBeginUpdate() {
  // Calls nest: two begins need two ends. The counter covers only calls made through this control,
  // not those made directly on the inner grid.
  ++FUpdating;
  FGrid->BeginUpdate();
}

void TQVProGrid::GridEndUpdate() {
  // Keeps the grid's own begin and end calls paired: for Begin, End, End the grid sees EndUpdate
  // once.
  if (FUpdating <= 0) return;
  --FUpdating;
  FGrid->EndUpdate();
}

void TQVProGrid::GridClearSelection() { FGrid->ClearSelection(); }

void TQVProGrid::ConnectDataSet(TDataSet* ADataSet) {
  // Checked first, so a nil dataset leaves the links, looks and contents as they were.
  if (!ADataSet) throw EArgumentException(QStringLiteral("ConnectDataSet needs a dataset"));
  FDataSource->SetDataSet(ADataSet);
  // The constructor made these links already; setting them again restores them if a script has
  // pointed the published adapter elsewhere.
  FDatabaseAdapter->SetDataSource(FDataSource);
  FDatabaseAdapter->SetGrid(FGrid);

  FGrid->Options()->Bands()->SetEnabled(true);
  FGrid->SetDefaultRowHeight(30);
  // Starting widths for the first four columns, set before the data arrives; StretchColumnsToWidth
  // runs later and works from there.
  const float widths[] = {25, 25, 100, 100};
  for (qint32 c = 0; c < 4; ++c) FGrid->SetColumnWidths(c, widths[c]);
  // Row selection stays in force after the load, replacing the single-cell mode of the
  // constructor.
  FGrid->Options()->Selection()->SetMode(smSingleRow);

  TKitGridAppearance* a = FGrid->Appearance();
  // These three fills overwrite any colours set earlier through the properties, so custom ones
  // must be set after ConnectDataSet. Font colours are left alone.
  a->FocusedLayout()->Fill()->SetColor(0xFF008000);
  a->SelectedLayout()->Fill()->SetColor(0xFF9ACD32);
  a->BandLayout()->Fill()->SetColor(0xFFF5F5F5);

  // The order matters: the dataset is opened before the adapter becomes active on it, and the
  // disconnecting load comes last because the steps before it need the link. If Open throws, the
  // new looks are already in place but nothing has been loaded.
  ADataSet->Open();
  FDatabaseAdapter->SetActive(true);
  FDatabaseAdapter->StretchColumnsToWidth();
  FDatabaseAdapter->LoadAllDataAndDisconnect();
}

void TQVProGrid::AutoSizeColumns(bool AAccurate, qint32 APadding) { FGrid->AutoSizeColumns(AAccurate, APadding); }

// ---- cells ----

bool TQVProGrid::Inside(qint32 col, qint32 row) const {
  // Upper bounds are exclusive: with 4 columns and 5 rows, column 3, row 4 is inside and column 4,
  // row 4 is not.
  return col >= 0 && row >= 0 && col < FGrid->ColumnCount() && row < FGrid->RowCount();
}

// Each direction grows separately and never shrinks. From 4 columns and 5 rows, Reach(6, 2) gives
// 7 columns and still 5 rows. Both indexes are tested before any growth, so Reach(6, -1) changes
// nothing.
bool TQVProGrid::Reach(qint32 col, qint32 row) {
  if (col < 0 || row < 0) return false;
  if (FGrid->ColumnCount() <= col) FGrid->SetColumnCount(col + 1);
  if (FGrid->RowCount() <= row) FGrid->SetRowCount(row + 1);
  return true;
}

// A cell holding empty text and a cell outside the grid look the same to the caller.
QString TQVProGrid::GetCell(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->Cells(ACol, ARow) : QString();
}
// Writing an empty string still grows the grid when the cell lies beyond its edge.
void TQVProGrid::SetCell(qint32 ACol, qint32 ARow, const QString& Value) {
  if (Reach(ACol, ARow)) FGrid->SetCells(ACol, ARow, Value);
}

// Tests the column alone; Inside would also want a row and would fail for every column of a grid
// without rows.
float TQVProGrid::GetColumnWidth(qint32 AIndex) const {
  return AIndex >= 0 && AIndex < FGrid->ColumnCount() ? FGrid->ColumnWidths(AIndex) : 0;
}
// Grows only the columns, as Reach would also add a row to an empty grid.
void TQVProGrid::SetColumnWidth(qint32 AIndex, float Value) {
  if (AIndex < 0) return;
  if (FGrid->ColumnCount() <= AIndex) FGrid->SetColumnCount(AIndex + 1);
  FGrid->SetColumnWidths(AIndex, Value);
}

float TQVProGrid::GetRowHeights(qint32 ARow) const {
  return ARow >= 0 && ARow < FGrid->RowCount() ? FGrid->RowHeights(ARow) : 0;
}
// The row counterpart of SetColumnWidth: a height for row 9 makes 10 rows and leaves the column
// count alone.
void TQVProGrid::SetRowHeights(qint32 ARow, float Value) {
  if (ARow < 0) return;
  if (FGrid->RowCount() <= ARow) FGrid->SetRowCount(ARow + 1);
  FGrid->SetRowHeights(ARow, Value);
}

TKitGraphicsTextAlign TQVProGrid::GetHorzAlignments(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->HorzAlignments(ACol, ARow) : gtaLeading;
}
// Formatting counts as a write, so this and the other format setters can enlarge the grid without
// any text being stored.
void TQVProGrid::SetHorzAlignments(qint32 ACol, qint32 ARow, TKitGraphicsTextAlign Value) {
  if (Reach(ACol, ARow)) FGrid->SetHorzAlignments(ACol, ARow, Value);
}
TKitGraphicsTextAlign TQVProGrid::GetVertAlignments(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->VertAlignments(ACol, ARow) : gtaLeading;
}
void TQVProGrid::SetVertAlignments(qint32 ACol, qint32 ARow, TKitGraphicsTextAlign Value) {
  if (Reach(ACol, ARow)) FGrid->SetVertAlignments(ACol, ARow, Value);
}

// A size of 0 stands for a cell outside the grid.
float TQVProGrid::GetFontSizes(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->FontSizes(ACol, ARow) : 0;
}
void TQVProGrid::SetFontSizes(qint32 ACol, qint32 ARow, float Value) {
  if (Reach(ACol, ARow)) FGrid->SetFontSizes(ACol, ARow, Value);
}
TFontStyles TQVProGrid::GetFontStylesAt(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->FontStyles(ACol, ARow) : TFontStyles();
}
void TQVProGrid::SetFontStylesAt(qint32 ACol, qint32 ARow, TFontStyles Value) {
  if (Reach(ACol, ARow)) FGrid->SetFontStyles(ACol, ARow, Value);
}
QString TQVProGrid::GetFontNames(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->FontNames(ACol, ARow) : QString();
}
void TQVProGrid::SetFontNames(qint32 ACol, qint32 ARow, const QString& Value) {
  if (Reach(ACol, ARow)) FGrid->SetFontNames(ACol, ARow, Value);
}

// Outside the grid the result is 0, fully transparent; opaque black would be 0xFF000000.
TAlphaColor TQVProGrid::GetCellColor(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->Colors(ACol, ARow) : 0;
}
void TQVProGrid::SetCellColor(qint32 ACol, qint32 ARow, TAlphaColor Value) {
  if (Reach(ACol, ARow)) FGrid->SetColors(ACol, ARow, Value);
}
TAlphaColor TQVProGrid::GetCellFontColor(qint32 ACol, qint32 ARow) const {
  return Inside(ACol, ARow) ? FGrid->FontColors(ACol, ARow) : 0;
}
void TQVProGrid::SetCellFontColor(qint32 ACol, qint32 ARow, TAlphaColor Value) {
  if (Reach(ACol, ARow)) FGrid->SetFontColors(ACol, ARow, Value);
}

// ---- reflection ----

#define QV_PRO_GRID_COLOR_PROP(Name, Value) \
  .Property(#Name, &TQVProGrid::Name, &TQVProGrid::Set##Name).Published().Default(TAlphaColor(Value))

// The quoted names are what scripts and form text use, so renaming a C++ method must not change
// them. Stored(false) keeps the adapter, source and selection out of saved forms, and a nullptr
// setter makes a property read-only. The defaults for FixedRows, RowCount and DefaultRowHeight are
// not set in the constructor above; they rely on the inner grid's own starting values.
QV_CLASS(TQVProGrid, TQvProVisualControl)
  .Factory(ComponentFactory<TQVProGrid>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQVProGrid(AOwner); }).Params({"AOwner"})
  .Property("DatabaseAdapter", &TQVProGrid::DatabaseAdapter, nullptr).Published().Stored(false)
  .Property("DataSource", &TQVProGrid::DataSource, nullptr).Published().Stored(false)
  QV_PRO_GRID_COLOR_PROP(FixedLayoutFillColor, 0xFFEEF2F9)
  QV_PRO_GRID_COLOR_PROP(FixedLayoutFontColor, 0xFF454545)
  QV_PRO_GRID_COLOR_PROP(NormalLayoutFillColor, 0xFFF6F8FC)
  QV_PRO_GRID_COLOR_PROP(NormalLayoutFontColor, 0xFF7A7A7A)
  QV_PRO_GRID_COLOR_PROP(SelectedLayoutFillColor, 0xFFBBDEFA)
  QV_PRO_GRID_COLOR_PROP(SelectedLayoutFontColor, 0xFF454545)
  QV_PRO_GRID_COLOR_PROP(FocusedLayoutFillColor, 0xFF74BDF4)
  QV_PRO_GRID_COLOR_PROP(FocusedLayoutFontColor, 0xFF454545)
  QV_PRO_GRID_COLOR_PROP(BandLayoutFillColor, 0xFFFFFFFE)
  QV_PRO_GRID_COLOR_PROP(BandLayoutFontColor, 0xFF7A7A7A)
  .Property("FixedRows", &TQVProGrid::FixedRows, &TQVProGrid::SetFixedRows).Published().Default(1)
  .Property("FixedColumns", &TQVProGrid::FixedColumns, &TQVProGrid::SetFixedColumns).Published().Default(0)
  .Property("ColumnCount", &TQVProGrid::ColumnCount, &TQVProGrid::SetColumnCount).Published().Default(4)
  .Property("RowCount", &TQVProGrid::RowCount, &TQVProGrid::SetRowCount).Published().Default(5)
  .Property("DefaultRowHeight", &TQVProGrid::DefaultRowHeight, &TQVProGrid::SetDefaultRowHeight).Published().Default(24.0f)
  // Read-only objects whose values are stored: form text reaches them by path
  // ("Options.Editing.Enabled", "Appearance.GroupLayout.Fill.Color").
  .Property("Options", &TQVProGrid::Options, nullptr).Published()
  .Property("Appearance", &TQVProGrid::Appearance, nullptr).Published()
  .Property("Selection", &TQVProGrid::Selection, &TQVProGrid::SetSelection).Published().Stored(false)
  .Property("OnCellClick", &TQVProGrid::OnCellClick, &TQVProGrid::OnCellClick).Published()
  .Property("OnCellDblClick", &TQVProGrid::OnCellDblClick, &TQVProGrid::OnCellDblClick).Published()
  .Property("SelectedRow", &TQVProGrid::SelectedRow, nullptr)
  .Property("SelectedCol", &TQVProGrid::SelectedCol, nullptr)
  .Method("GridBeginUpdate", &TQVProGrid::GridBeginUpdate)
  .Method("GridEndUpdate", &TQVProGrid::GridEndUpdate)
  .Method("GridClearSelection", &TQVProGrid::GridClearSelection)
  .Method("ConnectDataSet", &TQVProGrid::ConnectDataSet).Params({"ADataSet"})
  .Method("AutoSizeColumns", &TQVProGrid::AutoSizeColumns).Params({"AAccurate", "APadding"})
  .Method("GetCell", &TQVProGrid::GetCell).Params({"ACol", "ARow"})
  .Method("GetCellValue", &TQVProGrid::GetCellValue).Params({"ACol", "ARow"})
  .Method("SetCell", &TQVProGrid::SetCell).Params({"ACol", "ARow", "Value"})
  .Method("GetColumnWidth", &TQVProGrid::GetColumnWidth).Params({"AIndex"})
  .Method("SetColumnWidth", &TQVProGrid::SetColumnWidth).Params({"AIndex", "Value"})
  .Method("GetRowHeights", &TQVProGrid::GetRowHeights).Params({"ARow"})
  .Method("SetRowHeights", &TQVProGrid::SetRowHeights).Params({"ARow", "Value"})
  .Method("GetHorzAlignments", &TQVProGrid::GetHorzAlignments).Params({"ACol", "ARow"})
  .Method("SetHorzAlignments", &TQVProGrid::SetHorzAlignments).Params({"ACol", "ARow", "Value"})
  .Method("GetVertAlignments", &TQVProGrid::GetVertAlignments).Params({"ACol", "ARow"})
  .Method("SetVertAlignments", &TQVProGrid::SetVertAlignments).Params({"ACol", "ARow", "Value"})
  .Method("GetFontSizes", &TQVProGrid::GetFontSizes).Params({"ACol", "ARow"})
  .Method("SetFontSizes", &TQVProGrid::SetFontSizes).Params({"ACol", "ARow", "Value"})
  .Method("GetFontStylesAt", &TQVProGrid::GetFontStylesAt).Params({"ACol", "ARow"})
  .Method("SetFontStylesAt", &TQVProGrid::SetFontStylesAt).Params({"ACol", "ARow", "Value"})
  .Method("GetFontNames", &TQVProGrid::GetFontNames).Params({"ACol", "ARow"})
  .Method("SetFontNames", &TQVProGrid::SetFontNames).Params({"ACol", "ARow", "Value"})
  .Method("GetCellColor", &TQVProGrid::GetCellColor).Params({"ACol", "ARow"})
  .Method("SetCellColor", &TQVProGrid::SetCellColor).Params({"ACol", "ARow", "Value"})
  .Method("GetCellFontColor", &TQVProGrid::GetCellFontColor).Params({"ACol", "ARow"})
  .Method("SetCellFontColor", &TQVProGrid::SetCellFontColor).Params({"ACol", "ARow", "Value"})
QV_END_CLASS
