#pragma once
// Form templates of older projects: the parameter object that opens a ready-made record form,
// the five enumerations that describe a template, and the process-wide record of the values
// the user last selected in such forms ("qvTemplateValues" in scripts).

#include "platform/component/component.h"

#include <QString>

enum TFormTemplate : quint8 {
  ftNone, ftItems, ftProducts, ftCustomers, ftTasks, ftEmployees, ftThreads, ftTypes, ftMembers, ftGroups,
  ftMasters, ftActivities, ftThreadDetails, ftBaseCustoms, ftThreadsView, ftPollaros
};
enum TFormDisplayType : quint8 {
  fdtNone, fdtSingle, fdtBasket, fdtGuide, fdtBasketPopup, fdtBasketCheckList, fdtBasketWithMaster
};
enum TFormListObject : quint8 { loDefault, loProListView, loAlListView, loTmListView };
enum TFormRecordOption : quint8 { froReadOnly, froAddNew, froAddNewDetail, froUpdate };
enum TFormFilterOption : quint8 { ffoNoFilter, ffoDoFilter, ffoDoFilterWithEmpty };

// The script constants of the five enumerations, in order: (name, value).
const QList<QPair<QString, int>>& QvFormTemplateConstants();

class TQvJsonQuery;
class TForm;

// Plain data; every member starts zero, false, empty or nil. The two references are not owned.
class TOpenFormParams : public TPersistent {
  QV_OBJECT(TOpenFormParams)
  TOpenFormParams() = default;
  quint8 OpenFormTemplate = ftNone;
  quint8 OpenDisplayType = fdtNone;
  quint8 OpenListObject = loDefault;
  quint8 RecordOption = froReadOnly;
  quint8 FilterOption = ffoNoFilter;
  QString QueryFilter;
  TQvJsonQuery* CustomDataSource = nullptr;
  bool CustomDataSourceDirectRefreshable = false;
  QString CustomDataProcedureName;
  QString CustomFormName;
  QString CustomFormDisplayName;
  QString CustomFormGUIDFieldName;
  QString CustomFormNameFieldName;
  QString CustomFormCodeFieldName;
  QString CustomBackFormGUIDFiledValue;
  QString CustomBackFormSelectedFilter;
  QString CustomFormReferenceFieldName;
  QString CustomParamID;
  bool CustomBackFormValuesOverWrite = false;
  TForm* OwnerForm = nullptr;
};

// The record kinds, in declaration order; each has a GUID, a code and a name.
#define QV_SELECTED_KINDS(X) \
  X(Customer) X(Employee) X(Item) X(Product) X(Task) X(Group) X(Type) X(Member) X(Master) X(BaseCustom) \
  X(Activity) X(Thread) X(Pollaro)

class TPSelectedInfo : public TPersistent {
  QV_OBJECT(TPSelectedInfo)
  TPSelectedInfo() = default;
#define QV_SELECTED_FIELDS(Kind) QString FRec##Kind##GUID, FRec##Kind##Code, FRec##Kind##Name;
  QV_SELECTED_KINDS(QV_SELECTED_FIELDS)
#undef QV_SELECTED_FIELDS
};

// The process-wide instance: made by the script API's start-up, freed by its shutdown; nil
// outside them.
TPSelectedInfo* QvSelectedInfo();
void QvCreateSelectedInfo();
void QvFreeSelectedInfo();

// The selected value a form template's variable names: the template's record kind, then the
// trimmed, upper-cased name's ending (GUID, CODE or NAME). "" for templates without a kind,
// other names, or no instance.
QString QvSelectedValue(int formTemplate, const QString& variableName);
