// TFrameInspector: the object inspector. Shows the published properties of the one selected
// design object in a name/value grid and its events with their bound handlers in a second
// grid; writes edited values back through reflection and keeps bindings in the document's
// events text. Values are edited only through the in-place editors opened over a value cell
// (inspectoreditors.cpp); every change is announced before (OnBeforeEdit: an undo snapshot)
// and after (OnChanged: refresh and save).
//
// The shown object is held weakly: when it is freed under the inspector (undo, reload,
// delete), the inspector shows nothing and touches nothing.
#pragma once

#include "ide/designer/views/inspectortext.h"
#include "platform/component/weakref.h"
#include "platform/ui/stdctrls.h"

#include <QString>
#include <functional>

class TCheckBox;
class TColorPanel;
class TComboBox;
class TEdit;
class TFmxObject;
class TIDEDocument;
class TIDETheme;
class TKitGrid;
class TKitPageControl;
class TLabel;
class TLayout;
class TMemo;
class TRectangle;
class TStringList;

class TFrameInspector : public TFrame {
public:
  using TEventCreate = std::function<void(TObject* Sender, const QString& AObjectName, const QString& AEventName,
                                          const QString& AHandlerName)>;
  using TChanged = std::function<void(TObject* Sender)>;

  explicit TFrameInspector(TComponent* AOwner = nullptr);
  ~TFrameInspector() override;

  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);
  void ShowObject(TFmxObject* ATarget, TIDEDocument* ADoc, const QString& AObjectName = QString());
  void ClearSelection();
  void FocusProperties();
  bool EditorHasFocus() const;
  bool HandleEscape();

  bool ShowAllProperties() const { return FShowAllProperties; }
  void SetShowAllProperties(bool v) { FShowAllProperties = v; }

  // The shown object (null once it is freed).
  TFmxObject* Target() const;
  const QString& ObjectName() const { return FObjectName; }
  TKitGrid* GridProps() const { return FGridProps; }
  TKitGrid* GridEvents() const { return FGridEvents; }
  TKitPageControl* Tabs() const { return FTabs; }
  TEdit* FilterEdit() const { return FEdtFilter; }
  TLabel* SelectionLabel() const { return LblSelection; }
  TLabel* TitleLabel() const { return LblTitle; }

  // Rows: the Properties row of a name (-1 when not shown), its value text.
  int PropertyRow(const QString& AName) const;
  QString PropertyValue(const QString& AName) const;
  int EventRow(const QString& AName) const;
  QString EventHandler(const QString& AName) const;

  void BuildPropertyList();
  void BuildEventList();
  void ApplyPropertyValue(int ARow, bool ARefresh);
  bool RenameTarget(const QString& ANewName);
  void BindEventHandler(int ARow, bool ACreate);
  void SetFilterText(const QString& AText);

  // In-place editors.
  void OpenEditor(int ARow);
  void CloseEditors();
  void CommitEditorValue(const QString& AText);
  void CommitColorEditor();
  void RevertColorEditor();
  void ApplyColorLive(const QString& AText);
  QRectF EditorCellRect(int ARow) const;
  // The editor open now (-1 none) and its parts, for hosts and tests.
  int OpenEditorKind() const { return FOpenKind; }
  int EditorRow() const { return FEditorRow; }
  TLayout* Catcher() const { return FCatcher; }
  TComboBox* OverlayCombo() const { return FOverlayCombo; }
  TEdit* OverlayEdit() const { return FOverlayEdit; }
  TColorPanel* OverlayColor() const { return FOverlayColor; }
  TEdit* ColorHexEdit() const { return FEdtColorHex; }
  TCheckBox* AnchorBox(int AIndex) const;
  TComboBox* FontFamilyList() const { return FCboFontFamily; }
  TEdit* FontSizeEdit() const { return FEdtFontSize; }
  TCheckBox* FontBold() const { return FChkFontBold; }
  TCheckBox* FontItalic() const { return FChkFontItalic; }
  TButton* FontOK() const { return FBtnFontOK; }
  TMemo* ItemsMemo() const { return FMemoItems; }
  TButton* ItemsOK() const { return FBtnItemsOK; }
  // The catcher was clicked (what a press on it does).
  void CatcherClick();
  // Enter, Esc or leaving in the text edit / colour text edit.
  void OverlayEditKey(bool AEnter);
  void OverlayEditExit();
  void ColorHexKey(bool AEnter);

  TEventCreate OnEventCreate;
  TChanged OnChanged;
  std::function<void(TObject* Sender)> OnBeforeEdit;

private:
  void BuildFrame();
  void NotifyChanged();
  void FireBeforeEdit();
  bool ApplyFontText(const QString& AText);
  bool ApplyNamed(TFmxObject* ATarget, const QString& AName, const QString& AValue);
  void FillGrid(TKitGrid* AGrid, const QList<QPair<QString, QString>>& ARows);
  void PlaceEditor(TControl* AEditor, const QRectF& ARect);
  TLayout* MakePanelHost(float AWidth, float AHeight, bool AClip);
  TButton* MakeOKButton(TControl* AParent);
  void EnsureCombo();
  void EnsureEdit();
  void EnsureColor();
  void EnsureAnchors();
  void EnsureFont();
  void EnsureItems();
  void ComboChosen();
  void AnchorBoxChanged();
  void ColorPanelChanged();
  void FontOKClick();
  void ItemsOKClick();
  void GridCellClick(int ACol, int ARow);
  void EventsCellDblClick(int ARow);
  static void ScrollHome(TKitGrid* AGrid);

  TLayout* LytRoot = nullptr;
  TLabel* LblTitle = nullptr;
  TLabel* LblSelection = nullptr;
  TKitPageControl* FTabs = nullptr;
  TKitGrid* FGridProps = nullptr;
  TKitGrid* FGridEvents = nullptr;
  TIDETheme* FTheme = nullptr;
  TIDEDocument* FDoc = nullptr;
  TWeakRef<TFmxObject> FTarget;
  QString FObjectName;
  bool FUpdating = false;
  bool FShowAllProperties = false;
  int FEditorRow = -1;
  int FOpenKind = -1;
  bool FUpdatingOverlay = false;
  TLayout* FCatcher = nullptr;
  TComboBox* FOverlayCombo = nullptr;
  TEdit* FOverlayEdit = nullptr;
  TLayout* FOverlayColorHost = nullptr;
  TColorPanel* FOverlayColor = nullptr;
  TEdit* FEdtColorHex = nullptr;
  TLayout* FOverlayAnchors = nullptr;
  TCheckBox* FChkAk[4] = {nullptr, nullptr, nullptr, nullptr};
  TLayout* FOverlayFont = nullptr;
  TComboBox* FCboFontFamily = nullptr;
  TEdit* FEdtFontSize = nullptr;
  TCheckBox* FChkFontBold = nullptr;
  TCheckBox* FChkFontItalic = nullptr;
  TButton* FBtnFontOK = nullptr;
  TLabel* FLblFontFamily = nullptr;
  TLabel* FLblFontSize = nullptr;
  TLabel* FLblFontPreview = nullptr;
  TLayout* FOverlayItems = nullptr;
  TMemo* FMemoItems = nullptr;
  TButton* FBtnItemsOK = nullptr;
  TEdit* FEdtFilter = nullptr;
  QString FPropFilter;
  QString FColorOverlayOriginal;
  bool FColorLiveUndoTaken = false;
};
