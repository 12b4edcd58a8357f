#include "components/forms/script_forms.h"

#include "components/forms/stand_ins.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/stringlist.h"
#include "platform/typeinfo/rtti.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_chrome.h"
#include "scriptapi/forms/form_navigation.h"

namespace {
// The named data of the selected item: its data of that name, else the text for "MAIN_TEXT"
// and the detail for the other text names; empty when nothing is selected or matches.
QString SelectedItemData(TListView* list, const QString& name) {
  TListViewItem* item = list ? list->Selected() : nullptr;
  if (!item) return QString();
  if (item->HasData(name)) return VarToStr(item->Data(name));
  const QString upper = name.toUpper();
  if (upper == QLatin1String("MAIN_TEXT")) return item->Text();
  if (upper.endsWith(QLatin1String("_TEXT")) || upper.contains(QLatin1String("TEXT_"))) return item->Detail();
  return QString();
}
}  // namespace

void TFrmQuorvelBasisGuide::CallGuide(TDataSet* SourceDS) {
  FormQvListView->ClearItems();
  if (SourceDS && SourceDS->Active()) {
    SourceDS->First();
    while (!SourceDS->Eof()) {
      TListViewItem* item = FormQvListView->AddItem();
      if (SourceDS->FieldCount() > 0) item->SetText(SourceDS->Fields(0)->AsString());
      SourceDS->Next();
    }
  }
  FormQvListView->SetAlign(TAlignLayout::Client);
  FormQvListView->SetVisible(true);
  static_cast<TMethod&>(FormQvListView->OnItemClick) = TEventOf<TObject*, TListViewItem*>::Make(
      this, [](void* d, TObject*, TListViewItem* item) { static_cast<TFrmQuorvelBasisGuide*>(d)->GuideItemClick(item); });
  TQvFormChrome::EndUpdateRecursive(this);
  EndUpdate();
  TQvFormChrome::PinFormChromeToTop(this);
  TQvFormNavigation::PushFormNavHistory(this);
  Show();
}

void TFrmQuorvelBasisGuide::GuideItemClick(TListViewItem*) {
  if (auto* target = dynamic_cast<TControl*>(FReturnItemObject)) {
    const QString cls = target->ClassName();
    if (cls == QLatin1String("TQvProEdit") || cls == QLatin1String("TQvProSearchEdit")) {
      const QString text = SelectedItemData(FormQvListView, FReturnItemData);
      if (target->ClassType()->FindProperty(QStringLiteral("Text")))
        SetPropValue(target, QStringLiteral("Text"), Variant(text));
      target->SetFocus();
    }
  }
  TQvFormNavigation::HandleBackNavigation(this);
}

void TqvStyleForm::InitializeForm() {
  TFrmQuorvelBasisForm::InitializeForm();
  // The program carries no style resources: both books stay empty.
  DarkSB = Add<TStyleBook>("DarkSB", nullptr);
  LightSB = Add<TStyleBook>("LightSB", nullptr);
  SetWidth(355);
}

void TqvSyntaxForm::InitializeForm() {
  TFrmQuorvelBasisForm::InitializeForm();
  QvProPanel1 = Add<TQvProPanel>("QvProPanel1", this);
  CmbLanguage = Add<TComboBox>("CmbLanguage", QvProPanel1);
  CmbLanguage->Items()->Add(QStringLiteral("Pascal"));
  CmbLanguage->Items()->Add(QStringLiteral("Basic"));
  BtnRun = Add<TQvProButton>("BtnRun", QvProPanel1);
  BtnSave = Add<TQvProButton>("BtnSave", QvProPanel1);
  BtnLoad = Add<TQvProButton>("BtnLoad", QvProPanel1);
  BtnClearAll = Add<TQvProButton>("BtnClearAll", QvProPanel1);
  MemoLyt = Add<TLayout>("MemoLyt", this);
  MemoLyt->SetAlign(TAlignLayout::Client);
  SyntaxMemo = Add<TQvSyntaxMemo>("SyntaxMemo", MemoLyt);
  SyntaxMemo->SetAlign(TAlignLayout::Client);
  AndroidMemo = Add<TMemo>("AndroidMemo", MemoLyt);
  AndroidMemo->SetAlign(TAlignLayout::Client);
  AndroidMemo->SetVisible(false);
}

void TqvPythonForm::InitializeForm() {
  TFrmQuorvelBasisForm::InitializeForm();
  pyOut = Add<TMemo>("pyOut", this);
  pyOut->SetAlign(TAlignLayout::Client);
}

QString TqvPythonForm::ExecPyScript(const QString& pyScript) {
  if (pyOut && !pyScript.isEmpty()) pyOut->Lines()->Add(pyScript);
  return QString();
}

#define QV_SCRIPT_FORM_FACTORY(Class) \
  .Factory([](TObject* owner) -> TObject* { return TFrmQuorvelBasisForm::CreateNewOf<Class>(AsComponentOwner(owner)); })

QV_CLASS(TFrmQuorvelBasisGuide, TFrmQuorvelBasisForm)
  QV_SCRIPT_FORM_FACTORY(TFrmQuorvelBasisGuide)
  .Property("ReturnItemData", &TFrmQuorvelBasisGuide::ReturnItemData, &TFrmQuorvelBasisGuide::SetReturnItemData).Published()
  .Property("ReturnItemObject", &TFrmQuorvelBasisGuide::ReturnItemObject, &TFrmQuorvelBasisGuide::SetReturnItemObject).Published()
  .Method("CallGuide", &TFrmQuorvelBasisGuide::CallGuide).Params({"SourceDS"})
QV_END_CLASS

QV_CLASS(TqvForm, TFrmQuorvelBasisForm)
  QV_SCRIPT_FORM_FACTORY(TqvForm)
QV_END_CLASS

QV_CLASS(TqvGuideForm, TFrmQuorvelBasisGuide)
  QV_SCRIPT_FORM_FACTORY(TqvGuideForm)
QV_END_CLASS

QV_CLASS(TqvStyleForm, TFrmQuorvelBasisForm)
  QV_SCRIPT_FORM_FACTORY(TqvStyleForm)
  .Method("qvSetStyle", &TqvStyleForm::qvSetStyle).Params({"AStyleBook"})
QV_END_CLASS

QV_CLASS(TqvSyntaxForm, TFrmQuorvelBasisForm)
  QV_SCRIPT_FORM_FACTORY(TqvSyntaxForm)
QV_END_CLASS

QV_CLASS(TqvPythonForm, TFrmQuorvelBasisForm)
  QV_SCRIPT_FORM_FACTORY(TqvPythonForm)
  .Method("ExecPyScript", &TqvPythonForm::ExecPyScript).Params({"pyScript"})
QV_END_CLASS
