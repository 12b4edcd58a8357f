/*
 * Keeps rows in the inherited FRecords and nowhere else: opening only checks that columns are
 * defined, and emptying clears the list while the table stays open.
 */
#include "platform/data/memtable.h"

TFDMemTable::TFDMemTable(TComponent* AOwner) : TDataSet(AOwner) {}

TFDMemTable::~TFDMemTable() {
  BeginDestruction();
  Close();
}

void TFDMemTable::InternalOpen() {
  if (FieldDefs()->Count() == 0) Error(QStringLiteral("Cannot create a dataset without fields"));
}

void TFDMemTable::CreateDataSet() {
  Close();
  Open();
}

void TFDMemTable::EmptyDataSet() {
  CheckActive();
  // A pending edit or insert is cancelled first, because the row it works on is about to go.
  if (State() == dsEdit || State() == dsInsert) Cancel();
  DisableControls();
  FRecords.clear();
  First();
  EnableControls();
}

QV_CLASS(TFDMemTable, TDataSet)
  .Factory(ComponentFactory<TFDMemTable>())
  .Constructor("Create", [](TComponent* AOwner) { return new TFDMemTable(AOwner); }).Params({"AOwner"})
  .Method("CreateDataSet", &TFDMemTable::CreateDataSet)
  .Method("EmptyDataSet", &TFDMemTable::EmptyDataSet)
QV_END_CLASS
