#pragma once
// The list of every unit of the project (open or not) with a filter and a New button. Item
// texts use the list's markup for the kind label, so names and labels are escaped inside it.

#include "platform/ui/stdctrls.h"

#include <functional>

class TEdit;
class TIDEDocument;
class TIDEProject;
class TIDETheme;
class TKitButton;
class TKitListBox;
class TLabel;
class TLayout;
class TListBox;
class TMenuItem;
class TPopupMenu;

using TIDEUnitActivateEvent = std::function<void(TObject* Sender, int ADocIndex)>;

// The kind label of a unit in the current language: "Code-Design", "Class" or "Code".
QString UnitListKindLabel(const TIDEDocument* ADocument);

class TFrameUnits : public TFrame {
public:
  explicit TFrameUnits(TComponent* AOwner = nullptr);
  ~TFrameUnits() override;

  void Rebuild(TIDEProject* AProject);
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);

  QString Filter() const { return FFilter; }
  int ActiveIndex() const { return FActiveIndex; }
  TKitListBox* List() const { return FList; }
  // The unit the context menu was opened for (-1 none).
  int ContextIndex() const { return FContextIndex; }
  // The context menu (Rename, Delete), built on first need.
  TPopupMenu* ContextMenu();
  TMenuItem* MnuRename() { ContextMenu(); return FMnuRename; }
  TMenuItem* MnuDelete() { ContextMenu(); return FMnuDelete; }
  // The right button released over the list (AX, AY in the list's own coordinates): selects the
  // item there, or keeps the selection, and opens the menu for it at the pointer.
  void ListContextMenu(float AX, float AY);

  TLayout* RootLayout = nullptr;
  TLayout* LytHeader = nullptr;
  TLabel* LblTitle = nullptr;
  TKitButton* BtnNew = nullptr;
  TEdit* EdtFilter = nullptr;
  TListBox* LstUnits = nullptr;

  TIDEUnitActivateEvent OnActivate, OnRename, OnDelete;
  std::function<void(TObject* Sender)> OnNew;

private:
  TKitListBox* FList = nullptr;
  TIDEProject* FProject = nullptr;
  TIDETheme* FTheme = nullptr;
  TPopupMenu* FMenu = nullptr;
  TMenuItem* FMnuRename = nullptr;
  TMenuItem* FMnuDelete = nullptr;
  QString FFilter;
  int FActiveIndex = -1;
  int FContextIndex = -1;
};
