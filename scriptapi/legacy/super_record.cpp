/*
 * Implements a small object of two integers and a string list that it owns for its whole life;
 * lists from outside are copied into it line by line, never adopted.
 */
#include "scriptapi/legacy/super_record.h"

#include "platform/typeinfo/builder.h"

TQvSuperRecord::TQvSuperRecord() : FDef(std::make_unique<TStringListObject>()) {}

// Delegating first creates FDef, so Assign has a target and a null `record` still gives a usable
// object.
TQvSuperRecord::TQvSuperRecord(const TQvSuperRecord* record) : TQvSuperRecord() {
  if (!record) return;
  FX = record->FX;
  FY = record->FY;
  FDef->Assign(record->FDef.get());
}

TQvSuperRecord::~TQvSuperRecord() = default;

void TQvSuperRecord::SetDef(TStringListObject* list) {
  // Giving the object its own list back changes nothing.
  if (list == FDef.get()) return;
  if (list) FDef->Assign(list);
  else FDef->Clear();
}

QV_CLASS(TQvSuperRecord, TPersistent)
  .Property("X", &TQvSuperRecord::X, &TQvSuperRecord::SetX).Published()
  .Property("Y", &TQvSuperRecord::Y, &TQvSuperRecord::SetY).Published()
  .Property("Def", &TQvSuperRecord::Def, &TQvSuperRecord::SetDef).Published()
  .Method("ObjToRec", &TQvSuperRecord::ObjToRec)
  .Constructor("Create", [] { return new TQvSuperRecord; })
  .Constructor("Create", [](TQvSuperRecord* record) { return new TQvSuperRecord(record); }).Params({"ARecord"})
QV_END_CLASS
