// Shows a dataset in a grid: a header row of field names, then one row per record. While
// Active the grid follows the dataset (a whole reload on each change of the records);
// LoadAllDataAndDisconnect takes one snapshot and lets go of the dataset, so later changes
// of it are not shown.
#pragma once

#include "platform/data/datasource.h"
#include "platform/kit/kitgrid.h"

#include <memory>

class TKitGridDatabaseAdapter : public TComponent {
  QV_OBJECT(TKitGridDatabaseAdapter)
  explicit TKitGridDatabaseAdapter(TComponent* AOwner = nullptr);
  ~TKitGridDatabaseAdapter() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* v);
  TKitGrid* Grid() const { return FGrid; }
  void SetGrid(TKitGrid* v);
  // True: the grid's columns follow the dataset's fields (columns beyond them are removed).
  // False: the grid keeps at least the columns it has.
  bool AutoRemoveColumns() const { return FAutoRemoveColumns; }
  void SetAutoRemoveColumns(bool v) { FAutoRemoveColumns = v; }
  bool Active() const { return FActive; }
  // Activating loads the data now (when the dataset is open).
  void SetActive(bool v);
  // Reads every record into the grid again.
  void LoadData();
  // One snapshot of every record, then the adapter lets go of the data source and turns
  // inactive: the grid keeps its copy.
  void LoadAllDataAndDisconnect();
  // Widens or narrows the columns in proportion so together they fill the grid's width.
  void StretchColumnsToWidth();

  void Notification(TComponent* AComponent, TOperation operation) override;

private:
  class Link;
  std::unique_ptr<Link> FLink;
  TKitGrid* FGrid = nullptr;
  bool FActive = false, FAutoRemoveColumns = true;
};
