/*
 * Holds the type information of the two template classes, the script constants and the
 * process-wide record of selected values. A lookup starts in QvSelectedValue, where KindOf turns
 * the template number into pointers to one kind's three strings, and the ending of the variable
 * name picks one of them. Instance() owns the record that the create, free and get functions
 * share, and a lookup without it gives an empty string.
 */
#include "services/legacy/forms/form_templates.h"

#include "platform/rtl/strutils.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/form.h"
#include "services/data/jsonquery/json_query.h"

#include <memory>

// Getter and setter of a property are the same data member, so scripts read and write the fields
// directly and no code here checks the values. The enumeration fields are plain quint8 numbers.
QV_CLASS(TOpenFormParams, TPersistent)
  .Constructor("Create", [] { return new TOpenFormParams(); })
  .Property("OpenFormTemplate", &TOpenFormParams::OpenFormTemplate, &TOpenFormParams::OpenFormTemplate).Published()
  .Property("OpenDisplayType", &TOpenFormParams::OpenDisplayType, &TOpenFormParams::OpenDisplayType).Published()
  .Property("OpenListObject", &TOpenFormParams::OpenListObject, &TOpenFormParams::OpenListObject).Published()
  .Property("RecordOption", &TOpenFormParams::RecordOption, &TOpenFormParams::RecordOption).Published()
  .Property("FilterOption", &TOpenFormParams::FilterOption, &TOpenFormParams::FilterOption).Published()
  .Property("QueryFilter", &TOpenFormParams::QueryFilter, &TOpenFormParams::QueryFilter).Published()
  .Property("CustomDataSource", &TOpenFormParams::CustomDataSource, &TOpenFormParams::CustomDataSource).Published()
  .Property("CustomDataSourceDirectRefreshable", &TOpenFormParams::CustomDataSourceDirectRefreshable,
            &TOpenFormParams::CustomDataSourceDirectRefreshable).Published()
  .Property("CustomDataProcedureName", &TOpenFormParams::CustomDataProcedureName, &TOpenFormParams::CustomDataProcedureName).Published()
  .Property("CustomFormName", &TOpenFormParams::CustomFormName, &TOpenFormParams::CustomFormName).Published()
  .Property("CustomFormDisplayName", &TOpenFormParams::CustomFormDisplayName, &TOpenFormParams::CustomFormDisplayName).Published()
  .Property("CustomFormGUIDFieldName", &TOpenFormParams::CustomFormGUIDFieldName, &TOpenFormParams::CustomFormGUIDFieldName).Published()
  .Property("CustomFormNameFieldName", &TOpenFormParams::CustomFormNameFieldName, &TOpenFormParams::CustomFormNameFieldName).Published()
  .Property("CustomFormCodeFieldName", &TOpenFormParams::CustomFormCodeFieldName, &TOpenFormParams::CustomFormCodeFieldName).Published()
  .Property("CustomBackFormGUIDFiledValue", &TOpenFormParams::CustomBackFormGUIDFiledValue,
            &TOpenFormParams::CustomBackFormGUIDFiledValue).Published()
  .Property("CustomBackFormSelectedFilter", &TOpenFormParams::CustomBackFormSelectedFilter,
            &TOpenFormParams::CustomBackFormSelectedFilter).Published()
  .Property("CustomFormReferenceFieldName", &TOpenFormParams::CustomFormReferenceFieldName,
            &TOpenFormParams::CustomFormReferenceFieldName).Published()
  .Property("CustomParamID", &TOpenFormParams::CustomParamID, &TOpenFormParams::CustomParamID).Published()
  .Property("CustomBackFormValuesOverWrite", &TOpenFormParams::CustomBackFormValuesOverWrite,
            &TOpenFormParams::CustomBackFormValuesOverWrite).Published()
  .Property("OwnerForm", &TOpenFormParams::OwnerForm, &TOpenFormParams::OwnerForm).Published()
QV_END_CLASS

QV_CLASS(TPSelectedInfo, TPersistent)
  .Constructor("Create", [] { return new TPSelectedInfo(); })
#define QV_SELECTED_PROPERTIES(Kind)                                                                          \
  .Property("Rec_" #Kind "_GUID", &TPSelectedInfo::FRec##Kind##GUID, &TPSelectedInfo::FRec##Kind##GUID).Published() \
  .Property("Rec_" #Kind "_Code", &TPSelectedInfo::FRec##Kind##Code, &TPSelectedInfo::FRec##Kind##Code).Published() \
  .Property("Rec_" #Kind "_Name", &TPSelectedInfo::FRec##Kind##Name, &TPSelectedInfo::FRec##Kind##Name).Published()
  QV_SELECTED_KINDS(QV_SELECTED_PROPERTIES)
#undef QV_SELECTED_PROPERTIES
QV_END_CLASS

namespace {

// The holder is a function-local static, so it exists from the first call on, whatever order other
// static objects are built in. It starts empty; only QvCreateSelectedInfo fills it.
std::unique_ptr<TPSelectedInfo>& Instance() {
  static std::unique_ptr<TPSelectedInfo> info;
  return info;
}

// Points into a TPSelectedInfo and owns nothing; usable only while that record lives.
struct KindValues {
  const QString* Guid;
  const QString* Code;
  const QString* Name;
};

// Returns false and leaves `out` untouched for a template without a case. That covers ftNone,
// ftThreadDetails and ftThreadsView, and also ftThreads and ftBaseCustoms, although the record has
// fields for those last two kinds.
bool KindOf(const TPSelectedInfo& s, int formTemplate, KindValues& out) {
  switch (formTemplate) {
// Pastes the kind into the field names: QV_CASE(ftItems, Item) yields &s.FRecItemGUID,
// &s.FRecItemCode and &s.FRecItemName. A kind must therefore be spelled as in QV_SELECTED_KINDS,
// or the code does not compile.
#define QV_CASE(Template, Kind)                                    \
  case Template:                                                   \
    out = {&s.FRec##Kind##GUID, &s.FRec##Kind##Code, &s.FRec##Kind##Name}; \
    return true;
    QV_CASE(ftItems, Item)
    QV_CASE(ftProducts, Product)
    QV_CASE(ftCustomers, Customer)
    QV_CASE(ftTasks, Task)
    QV_CASE(ftEmployees, Employee)
    QV_CASE(ftTypes, Type)
    QV_CASE(ftMembers, Member)
    QV_CASE(ftGroups, Group)
    QV_CASE(ftMasters, Master)
    QV_CASE(ftActivities, Activity)
    QV_CASE(ftPollaros, Pollaro)
#undef QV_CASE
  default: return false;
  }
}

} // namespace

const QList<QPair<QString, int>>& QvFormTemplateConstants() {
  // Built once, on the first call; later calls return a reference to the same list.
  static const QList<QPair<QString, int>> constants = [] {
    QList<QPair<QString, int>> out;
    // Numbering restarts at 0 with each call, so one call must hold exactly one enumeration,
    // complete and in declaration order. For example, ftPollaros gets 15 as the sixteenth name,
    // and fdtNone, the next entry in the list, gets 0 again. A name added to an enumeration has to
    // be added here at the same position, or the following constants shift.
    auto add = [&out](std::initializer_list<const char*> names) {
      int value = 0;
      for (const char* n : names) out.append({QLatin1String(n), value++});
    };
    add({"ftNone", "ftItems", "ftProducts", "ftCustomers", "ftTasks", "ftEmployees", "ftThreads", "ftTypes",
         "ftMembers", "ftGroups", "ftMasters", "ftActivities", "ftThreadDetails", "ftBaseCustoms", "ftThreadsView",
         "ftPollaros"});
    add({"fdtNone", "fdtSingle", "fdtBasket", "fdtGuide", "fdtBasketPopup", "fdtBasketCheckList", "fdtBasketWithMaster"});
    add({"loDefault", "loProListView", "loAlListView", "loTmListView"});
    add({"froReadOnly", "froAddNew", "froAddNewDetail", "froUpdate"});
    add({"ffoNoFilter", "ffoDoFilter", "ffoDoFilterWithEmpty"});
    return out;
  }();
  return constants;
}

TPSelectedInfo* QvSelectedInfo() { return Instance().get(); }

void QvCreateSelectedInfo() {
  // A second call keeps the existing record with its values.
  if (!Instance()) Instance() = std::make_unique<TPSelectedInfo>();
}

// Pointers obtained from QvSelectedInfo() dangle after this. Calling it without an instance is
// harmless.
void QvFreeSelectedInfo() { Instance().reset(); }

QString QvSelectedValue(int formTemplate, const QString& variableName) {
  const TPSelectedInfo* s = QvSelectedInfo();
  KindValues v{};
  // The null check has to come first, since KindOf takes a reference. Past this line all three
  // pointers in `v` are set.
  if (!s || !KindOf(*s, formTemplate, v)) return QString();
  // " customerGuid " becomes "CUSTOMERGUID" and so ends in GUID.
  const QString name = Trim(variableName).toUpper();
  // Only the ending counts, not the rest of the name: "XGUIDNAME" gives the name, and with
  // ftCustomers a variable "ITEMCODE" still gives the customer's code.
  if (name.endsWith(QLatin1String("GUID"))) return *v.Guid;
  if (name.endsWith(QLatin1String("CODE"))) return *v.Code;
  if (name.endsWith(QLatin1String("NAME"))) return *v.Name;
  return QString();
}
