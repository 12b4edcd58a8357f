// TFDMemTable: a dataset that lives only in memory.
//
// Define the columns in FieldDefs, then CreateDataSet (or Open). Close drops the rows; the
// fields stay while the definitions do.
#pragma once

#include "platform/data/dataset.h"

class TFDMemTable : public TDataSet {
  QV_OBJECT(TFDMemTable)
  explicit TFDMemTable(TComponent* AOwner = nullptr);
  ~TFDMemTable() override;

  // EDatabaseError "Cannot create a dataset without fields".
  void CreateDataSet();
  // Removes every row; the table stays open.
  void EmptyDataSet();

protected:
  void InternalOpen() override;
  bool KeepsFields() const override { return true; }
  void InternalRefresh() override {}
};
