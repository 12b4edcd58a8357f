#pragma once
// String lists as script objects. TStringListObject is the run-time library's TStringList
// made a reflected object (scripts know it as "TStringList"); TQvStringList is the list
// scripts create ("StringListNew", "TQvStringList.Create"), which tells the project session
// when it is freed, so the session stops tracking it.

#include "platform/component/component.h"
#include "platform/rtl/stringlist.h"

// The shared part, reflected as "TStrings"; TStringListObject adds the list's own members.
class TStringsObject : public TPersistent, public TStringList {
  QV_OBJECT(TStringsObject)
  TStringsObject() = default;
  ~TStringsObject() override = default;

  void Assign(const TPersistent* source) override;
  // The object stored with a line, as an object of the reflection (null when none).
  TObject* ObjectAt(int index) const { return static_cast<TObject*>(Objects(index)); }
  void SetObjectAt(int index, TObject* object) { SetObjects(index, object); }
  int AddWithObject(const QString& s, TObject* object) { return AddObject(s, object); }
  void InsertWithObject(int index, const QString& s, TObject* object) { InsertObject(index, s, object); }
};

class TStringListObject : public TStringsObject {
  QV_OBJECT(TStringListObject)
  TStringListObject() = default;
};

class TQvStringList : public TStringListObject {
  QV_OBJECT(TQvStringList)
  TQvStringList() = default;
  ~TQvStringList() override;
};

// The string list behind an object of the reflection (a TStringsObject), else null.
TStringList* QvAsStringList(TObject* object);
