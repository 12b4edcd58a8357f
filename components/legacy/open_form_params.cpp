/*
 * Describes the form parameter object's four fields and its constructor for lookup by name, and
 * answers each selected-value request with a null string, whatever the arguments.
 */
#include "components/legacy/open_form_params.h"

QString TQvLegacyDataAccessRegistry::SelectedValue(int, const QString&) { return QString(); }

const TClassInfo* TOpenFormParams::StaticClass() {
  // Built once, on the first call, so callers can compare classes by pointer.
  static TClassInfo info(QStringLiteral("TOpenFormParams"), [] { return TObject::StaticClass(); },
                         &TOpenFormParams::QvDescribe);
  return &info;
}

void TOpenFormParams::QvDescribe(TClassInfo& qvInfo) {
  TClassBuilder<TOpenFormParams> b(qvInfo);
  b.Begin()
      .Field("OpenFormTemplate", &TOpenFormParams::OpenFormTemplate)
      .Field("OpenDisplayType", &TOpenFormParams::OpenDisplayType)
      .Field("RecordOption", &TOpenFormParams::RecordOption)
      .Field("FilterOption", &TOpenFormParams::FilterOption)
      .Constructor("Create", [] { return new TOpenFormParams; });
}
