#pragma once
// The find-in-files dialog (a text, two options and a scope) and the unit search dialog (the
// project's units filtered by name or kind). Neither searches nor opens anything: the IDE
// form reads their results.

#include "ide/model/theme.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/form.h"

class TCheckBox;
class TEdit;
class TIDEProject;
class TLabel;
class TListBox;
class TPanel;
class TRadioButton;

enum TIDEFindInFilesScope { ffsProject, ffsOpenFiles, ffsCurrentFile };

class TFrmIDEFindInFiles : public TForm {
public:
  explicit TFrmIDEFindInFiles(TComponent* AOwner = nullptr);
  TLabel* LblFind = nullptr;
  TEdit* EdtFind = nullptr;
  TLabel* LblOptions = nullptr;
  TCheckBox* ChkCase = nullptr;
  TCheckBox* ChkWholeWord = nullptr;
  TLabel* LblWhere = nullptr;
  TRadioButton* RadioProject = nullptr;
  TRadioButton* RadioOpen = nullptr;
  TRadioButton* RadioCurrent = nullptr;
  TPanel* PanelButtons = nullptr;
  TKitButton* BtnFind = nullptr;
  TKitButton* BtnCancel = nullptr;
  bool IsOK = false;

  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  void Prepare(const QString& AFind);
  QString FindText() const;
  bool CaseSensitive() const;
  bool WholeWords() const;
  TIDEFindInFilesScope Scope() const;
  void BtnFindClick();
  void BtnCancelClick();
};

class TFrmIDESearchUnits : public TForm {
public:
  explicit TFrmIDESearchUnits(TComponent* AOwner = nullptr);
  TEdit* EdtSearch = nullptr;
  TListBox* LstUnits = nullptr;
  TPanel* PanelButtons = nullptr;
  TKitButton* BtnOK = nullptr;
  TKitButton* BtnCancel = nullptr;
  bool IsOK = false;
  int DocIndex = -1;

  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  void Prepare(TIDEProject* AProject, int AActiveIndex);
  void FillUnitList();
  // The document index of the highlighted item, -1 for none.
  int SelectedDocIndex() const;
  void AcceptSelection();
  void CancelSelection();

private:
  void UpdateOk();
  bool HandleKey(quint16& AKey, TControl* ASource);
  TIDEProject* FProject = nullptr;
  int FActiveIndex = -1;
  TIDETheme* FTheme = nullptr;
};
