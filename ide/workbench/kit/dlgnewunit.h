#pragma once
// The new-unit dialog (name and kind of a new unit; in rename mode only the new name) and the
// options dialog (theme, editor font size, tab size, local autosave). Both only collect: the
// IDE form checks names and stores settings. Built in code with the designed places.

#include "ide/model/theme.h"
#include "ide/model/types.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/form.h"

class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioButton;
class TRectangle;

class TFrmIDENewUnit : public TForm {
public:
  explicit TFrmIDENewUnit(TComponent* AOwner = nullptr);
  TLabel* LblName = nullptr;
  TEdit* EdtName = nullptr;
  TRadioButton* RadioCode = nullptr;
  TRadioButton* RadioClass = nullptr;
  TRadioButton* RadioForm = nullptr;
  TPanel* PanelButtons = nullptr;
  TKitButton* BtnCancel = nullptr;
  TKitButton* BtnOK = nullptr;

  bool IsOK = false;
  QString UnitName;
  TIDEUnitKind FileKind = ukCode;
  bool RenameMode() const { return FRenameMode; }

  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  void PrepareRename(const QString& ACurrentName);
  void BtnOKClick();
  void BtnCancelClick();

private:
  bool FRenameMode = false;
};

class TFrmIDEOptions : public TForm {
public:
  static constexpr int kFontSizes[] = {10, 11, 12, 13, 14, 16, 18};
  static constexpr int kAutosaveSeconds[] = {0, 30, 60, 120};

  explicit TFrmIDEOptions(TComponent* AOwner = nullptr);
  TRectangle* RectBg = nullptr;
  TLabel* LblTheme = nullptr;
  TLabel* LblFontSize = nullptr;
  TLabel* LblTab = nullptr;
  TLabel* LblAutosave = nullptr;
  TComboBox* ComboTheme = nullptr;
  TComboBox* ComboFontSize = nullptr;
  TComboBox* ComboTabSize = nullptr;
  TComboBox* ComboAutosave = nullptr;
  TKitButton* BtnClose = nullptr;
  TNotifyEvent OnThemeChanged, OnAutosaveChanged;

  void ApplyStrings();
  void BindTheme(TIDETheme* ATheme);
  int AutosaveSeconds() const;
  void SetAutosaveSeconds(int ASeconds);
  TIDETheme* Theme() const { return FTheme; }

private:
  void PaintSelf();
  void ThemeChanged();
  void FontSizeChanged();
  void TabSizeChanged();
  void AutosaveChanged();
  TIDETheme* FTheme = nullptr;
  bool FBinding = false;
};
