#pragma once
// The script form classes on the base form: the guide form (a list to pick a record from),
// the plain form, the style form with its two style books, the syntax form and the python form.

#include "components/forms/basis_form.h"

class TComboBox;
class TLayout;
class TMemo;
class TQvProButton;
class TQvProPanel;
class TQvSyntaxMemo;

class TFrmQuorvelBasisGuide : public TFrmQuorvelBasisForm {
  QV_OBJECT(TFrmQuorvelBasisGuide)
  explicit TFrmQuorvelBasisGuide(TComponent* AOwner = nullptr) : TFrmQuorvelBasisForm(AOwner) {}
  QString ReturnItemData() const { return FReturnItemData; }
  void SetReturnItemData(const QString& v) { FReturnItemData = v; }
  TObject* ReturnItemObject() const { return FReturnItemObject; }
  void SetReturnItemObject(TObject* v) { FReturnItemObject = v; }
  // Lists the first field of every record, shows the list and the form.
  void CallGuide(TDataSet* SourceDS);
  // An item was picked: the return edit gets its data, then back navigation.
  void GuideItemClick(TListViewItem* item);

private:
  QString FReturnItemData;
  TObject* FReturnItemObject = nullptr;
};

class TqvForm : public TFrmQuorvelBasisForm {
  QV_OBJECT(TqvForm)
  explicit TqvForm(TComponent* AOwner = nullptr) : TFrmQuorvelBasisForm(AOwner) {}
};

class TqvGuideForm : public TFrmQuorvelBasisGuide {
  QV_OBJECT(TqvGuideForm)
  explicit TqvGuideForm(TComponent* AOwner = nullptr) : TFrmQuorvelBasisGuide(AOwner) {}
};

class TqvStyleForm : public TFrmQuorvelBasisForm {
  QV_OBJECT(TqvStyleForm)
  explicit TqvStyleForm(TComponent* AOwner = nullptr) : TFrmQuorvelBasisForm(AOwner) {}
  void qvSetStyle(TStyleBook* AStyleBook) { SetStyleBook(AStyleBook); }
  TStyleBook* DarkSB = nullptr;
  TStyleBook* LightSB = nullptr;

protected:
  void InitializeForm() override;
};

class TqvSyntaxForm : public TFrmQuorvelBasisForm {
  QV_OBJECT(TqvSyntaxForm)
  explicit TqvSyntaxForm(TComponent* AOwner = nullptr) : TFrmQuorvelBasisForm(AOwner) {}
  TComboBox* CmbLanguage = nullptr;
  TQvProButton* BtnRun = nullptr;
  TQvProPanel* QvProPanel1 = nullptr;
  TQvProButton* BtnSave = nullptr;
  TQvProButton* BtnLoad = nullptr;
  TQvProButton* BtnClearAll = nullptr;
  TLayout* MemoLyt = nullptr;
  TQvSyntaxMemo* SyntaxMemo = nullptr;
  TMemo* AndroidMemo = nullptr;

protected:
  void InitializeForm() override;
};

class TqvPythonForm : public TFrmQuorvelBasisForm {
  QV_OBJECT(TqvPythonForm)
  explicit TqvPythonForm(TComponent* AOwner = nullptr) : TFrmQuorvelBasisForm(AOwner) {}
  // Appends the script text as one line to "pyOut"; runs nothing and returns "".
  QString ExecPyScript(const QString& pyScript);
  TMemo* pyOut = nullptr;

protected:
  void InitializeForm() override;
};
