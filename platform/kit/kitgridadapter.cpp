/*
 * Copies the records of a dataset into a grid's cells and repeats the whole copy while the adapter
 * is active. A private data link passes dataset events to LoadData, and a new source, a new grid
 * or activation leads to the same method. The adapter owns only the link. The grid and the data
 * source belong to others, so it asks both for free notifications and drops its reference when
 * either is destroyed.
 */
#include "platform/kit/kitgridadapter.h"

#include "platform/data/field.h"

#include <cmath>

class TKitGridDatabaseAdapter::Link : public TDataLink {
public:
  explicit Link(TKitGridDatabaseAdapter* owner) : FOwner(owner) {}

protected:
  void ActiveChanged() override { Reload(); }
  void DataSetChanged() override { Reload(); }
  void RecordChanged(TField*) override { Reload(); }

private:
  void Reload() {
    // Events that arrive while the adapter is inactive are ignored, so the grid keeps what it last
    // showed.
    if (FOwner->FActive) FOwner->LoadData();
  }
  TKitGridDatabaseAdapter* FOwner;
};

TKitGridDatabaseAdapter::TKitGridDatabaseAdapter(TComponent* AOwner) : TComponent(AOwner), FLink(std::make_unique<Link>(this)) {}

TKitGridDatabaseAdapter::~TKitGridDatabaseAdapter() {
  if (TDataSource* s = FLink->DataSource()) s->RemoveFreeNotification(this);
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FLink->SetDataSource(nullptr);
}

TDataSource* TKitGridDatabaseAdapter::DataSource() const { return FLink->DataSource(); }

void TKitGridDatabaseAdapter::SetDataSource(TDataSource* v) {
  // Setting the same source again keeps its registration; only a source that is really replaced is
  // released.
  if (TDataSource* old = FLink->DataSource(); old && old != v) old->RemoveFreeNotification(this);
  FLink->SetDataSource(v);
  if (v) v->FreeNotification(this);
  if (FActive) LoadData();
}

void TKitGridDatabaseAdapter::SetGrid(TKitGrid* v) {
  if (FGrid == v) return;
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = v;
  if (FGrid) FGrid->FreeNotification(this);
  if (FActive) LoadData();
}

void TKitGridDatabaseAdapter::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == FGrid) FGrid = nullptr;
  if (AComponent == FLink->DataSource()) FLink->SetDataSource(nullptr);
}

void TKitGridDatabaseAdapter::SetActive(bool v) {
  if (v == FActive) return;
  FActive = v;
  // Deactivating only stops the reloads; the cells already loaded stay.
  if (FActive) LoadData();
}

void TKitGridDatabaseAdapter::LoadData() {
  if (!FGrid) return;
  TDataSet* ds = FLink->DataSet();
  const bool open = ds && ds->Active();
  FGrid->BeginUpdate();
  // Needed because empty texts are skipped below: without it, a cell could keep the value of an
  // earlier load.
  FGrid->ClearCells();
  FGrid->ClearSelection();
  // A missing or closed dataset counts as 0 fields and 0 records, which leaves just an empty
  // header row.
  const qint32 fields = open ? ds->FieldCount() : 0;
  const qint32 records = open ? ds->RecordCount() : 0;
  // With 3 fields and a grid of 5 columns, this gives 3 columns when FAutoRemoveColumns is set,
  // otherwise 5 with the last two blank.
  FGrid->SetColumnCount(FAutoRemoveColumns ? fields : std::max(fields, FGrid->ColumnCount()));
  // Row 0 holds the field names, so record r lands in row r + 1: 10 records need 11 rows.
  FGrid->SetRowCount(records + 1);
  FGrid->SetFixedRows(1);
  for (qint32 f = 0; f < fields; ++f) FGrid->SetCells(f, 0, ds->Fields(f)->FieldName());
  for (qint32 r = 0; r < records; ++r)
    for (qint32 f = 0; f < fields; ++f) {
      const QString text = ds->RecordText(r, f);
      if (!text.isEmpty()) FGrid->SetCells(f, r + 1, text);
    }
  FGrid->EndUpdate();
}

void TKitGridDatabaseAdapter::LoadAllDataAndDisconnect() {
  LoadData();
  // Cleared before the link is detached, so an event raised by detaching cannot reload the grid
  // and wipe the snapshot.
  FActive = false;
  if (TDataSource* s = FLink->DataSource()) s->RemoveFreeNotification(this);
  FLink->SetDataSource(nullptr);
}

void TKitGridDatabaseAdapter::StretchColumnsToWidth() {
  if (!FGrid || FGrid->ColumnCount() == 0) return;
  float total = 0;
  for (qint32 c = 0; c < FGrid->ColumnCount(); ++c) total += FGrid->ColumnWidths(c);
  if (total <= 0) return;
  // Width 100 with three columns of 30 gives 100 / 90 = 1.11; the first two become 33 and the last
  // gets 100 - 66 = 34.
  const float factor = FGrid->Width() / total;
  FGrid->BeginUpdate();
  float used = 0;
  for (qint32 c = 0; c < FGrid->ColumnCount(); ++c) {
    // The last column takes what rounding left, so the columns end at the grid's edge.
    const float w = c + 1 == FGrid->ColumnCount() ? FGrid->Width() - used : std::floor(FGrid->ColumnWidths(c) * factor);
    FGrid->SetColumnWidths(c, std::max(1.0f, w));
    // Adds the width really set, including the minimum of 1, so the last column's remainder is
    // correct.
    used += std::max(1.0f, w);
  }
  FGrid->EndUpdate();
}

QV_CLASS(TKitGridDatabaseAdapter, TComponent)
  .Factory(ComponentFactory<TKitGridDatabaseAdapter>())
  .Constructor("Create", [](TComponent* AOwner) { return new TKitGridDatabaseAdapter(AOwner); }).Params({"AOwner"})
  .Property("DataSource", &TKitGridDatabaseAdapter::DataSource, &TKitGridDatabaseAdapter::SetDataSource).Published()
  .Property("Grid", &TKitGridDatabaseAdapter::Grid, &TKitGridDatabaseAdapter::SetGrid).Published()
  .Property("AutoRemoveColumns", &TKitGridDatabaseAdapter::AutoRemoveColumns, &TKitGridDatabaseAdapter::SetAutoRemoveColumns).Published().Default(true)
  .Property("Active", &TKitGridDatabaseAdapter::Active, &TKitGridDatabaseAdapter::SetActive).Published().Default(false)
  .Method("LoadData", &TKitGridDatabaseAdapter::LoadData)
  .Method("LoadAllDataAndDisconnect", &TKitGridDatabaseAdapter::LoadAllDataAndDisconnect)
  .Method("StretchColumnsToWidth", &TKitGridDatabaseAdapter::StretchColumnsToWidth)
QV_END_CLASS
