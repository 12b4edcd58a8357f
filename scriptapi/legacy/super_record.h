#pragma once
// TQvSuperRecord ("TSuperRecord" in scripts): the small record-like object older scripts
// pass around: two integers and a string list it owns.

#include "components/legacy/string_list_object.h"
#include "platform/component/component.h"

#include <memory>

class TQvSuperRecord : public TPersistent {
  QV_OBJECT(TQvSuperRecord)
  TQvSuperRecord();
  // As the plain constructor, then X, Y and the lines of Def copied from `record` (if given).
  explicit TQvSuperRecord(const TQvSuperRecord* record);
  ~TQvSuperRecord() override;

  qint32 X() const { return FX; }
  void SetX(qint32 v) { FX = v; }
  qint32 Y() const { return FY; }
  void SetY(qint32 v) { FY = v; }
  TStringListObject* Def() const { return FDef.get(); }
  // Replaces the lines of Def with those of `list` (null clears them).
  void SetDef(TStringListObject* list);
  TQvSuperRecord* ObjToRec() { return this; }

private:
  qint32 FX = 0;
  qint32 FY = 0;
  std::unique_ptr<TStringListObject> FDef;
};
