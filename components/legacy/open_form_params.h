#pragma once
// The parameter object of a legacy data form, and the selected values of those forms. The
// legacy data forms themselves are not part of this build: SelectedValue answers empty.

#include "platform/typeinfo/builder.h"

class TOpenFormParams : public TObject {
  QV_OBJECT(TOpenFormParams)
  TOpenFormParams() = default;
  quint8 OpenFormTemplate = 0;
  quint8 OpenDisplayType = 0;
  quint8 RecordOption = 0;
  quint8 FilterOption = 0;
};

class TQvLegacyDataAccessRegistry {
public:
  // The value of the selected record of a legacy form template by variable name; empty when
  // there is none.
  static QString SelectedValue(int formTemplate, const QString& variableName);
};
