/*
 * Extracts source positions from records and keeps a unit's records as an owned, numbered and
 * linked list. Each record has its own heap allocation, so growing the vector moves only the
 * owning pointers and the Next links stay valid.
 */
#include "engine/vm/instruction.h"

#include "engine/values/conversions.h"

qint32 InstructionRow(const TSimplifiedCode* instruction) {
  return instruction ? DebugInfoRow(instruction->vDebugInfo) : -1;
}

qint32 InstructionCol(const TSimplifiedCode* instruction) {
  return instruction ? DebugInfoCol(instruction->vDebugInfo) : -1;
}

TSimplifiedCode* TwsCodeList::Add(TInstruction op) {
  auto record = std::make_unique<TSimplifiedCode>(op);
  TSimplifiedCode* raw = record.get();
  if (!FRecords.empty()) FRecords.back()->Next = raw;
  FRecords.push_back(std::move(record));
  return raw;
}

void TwsCodeList::Adopt(TSimplifiedCode* record) {
  std::unique_ptr<TSimplifiedCode> owned(record);
  // A link kept from elsewhere would lead a walk over Next beyond the end of this list.
  record->Next = nullptr;
  if (!FRecords.empty()) FRecords.back()->Next = record;
  FRecords.push_back(std::move(owned));
}

void TwsCodeList::Clear() { FRecords.clear(); }

TSimplifiedCode* TwsCodeList::Item(int number) const {
  if (number < 0 || number >= Count()) return nullptr;
  return FRecords[size_t(number)].get();
}

int TwsCodeList::IndexOf(const TSimplifiedCode* record) const {
  for (size_t i = 0; i < FRecords.size(); ++i)
    if (FRecords[i].get() == record) return int(i);
  return -1;
}
