/*
 * Builds an in-memory table of any number of rows whose texts follow from field and row number
 * alone, so a benchmark can work out a cell's content without reading the table.
 */
#pragma once
// The list view benchmarks' data: eight texts and a RECORD_GUID per row.
#include "platform/data/memtable.h"

#include <QString>

#include <memory>

namespace probench {

constexpr int kTexts = 8;

inline QString Text(int field, int row) { return QStringLiteral("row %1 text %2").arg(row).arg(field); }

inline std::unique_ptr<TFDMemTable> MakeListTable(int rows) {
  auto table = std::make_unique<TFDMemTable>();
  for (int c = 0; c < kTexts; ++c) table->FieldDefs()->Add(QStringLiteral("T%1").arg(c), ftString, 40);
  table->FieldDefs()->Add(QStringLiteral("RECORD_GUID"), ftString, 40);
  table->CreateDataSet();
  for (int r = 0; r < rows; ++r) {
    table->Append();
    for (int c = 0; c < kTexts; ++c) table->Fields(c)->SetAsString(Text(c, r));
    // RECORD_GUID was defined after the eight texts, so its index equals kTexts.
    table->Fields(kTexts)->SetAsString(QStringLiteral("guid-%1").arg(r));
    table->Post();
  }
  return table;
}

}  // namespace probench
