// TFrameStructure: the control tree of the form being designed. One root node for the form
// (standing for the design surface), one node per design control nested as the controls are.
// Selecting a node selects its control through the host; dropping a node onto another asks the
// designer to reparent (the tree never moves nodes itself: the host rebuilds it); a small menu
// and the Delete key act on the designer's selection.
//
// Nodes refer to their controls weakly: a control freed under the tree (undo, reload, delete)
// before the next rebuild is never reported or touched.
#pragma once

#include "platform/component/weakref.h"
#include "platform/ui/stdctrls.h"

#include <QHash>
#include <functional>

class TIDEComponentCatalog;
class TIDEDesigner;
class TIDETheme;
class TKitTreeNode;
class TKitTreeView;
class TLabel;
class TLayout;
class TMenuItem;
class TPopupMenu;

class TFrameStructure : public TFrame {
public:
  using TSelectEvent = std::function<void(TObject* Sender, TControl* AControl)>;
  using TReparentEvent = std::function<void(TObject* Sender, TControl* AChild, TControl* ANewParent)>;
  using TNotify = std::function<void(TObject* Sender)>;

  explicit TFrameStructure(TComponent* AOwner = nullptr);
  ~TFrameStructure() override;

  void Rebuild(TIDEDesigner* ADesigner, TIDEComponentCatalog* ACatalog);
  void SyncSelection(TControl* AControl);
  void ApplyStrings();
  void ApplyTheme(TIDETheme* ATheme);

  TKitTreeView* Tree() const { return FTree; }
  TLabel* TitleLabel() const { return LblTitle; }
  TPopupMenu* Popup() const { return FPopup; }
  // The control a node stands for (null when freed or for no node).
  TControl* NodeControl(const TKitTreeNode* ANode) const;
  TKitTreeNode* FindNode(const TControl* AControl) const;
  // "Name: Class" lines indented two blanks per level, for hosts and tests.
  QString Outline() const;

  // What the tree's own events do (public so hosts and tests can drive them).
  void NodeSelected(TKitTreeNode* ANode);
  void TreeMouseUp();
  void DropNode(TKitTreeNode* ASource, TKitTreeNode* ADest, bool& ACanDrop);
  void DeleteKey();
  // Recomputes the menu items' enablement (done when the menu opens).
  void PopupOpening();

  TSelectEvent OnSelect;
  TReparentEvent OnReparent;
  TNotify OnDelete, OnOrderChange, OnBeforeEdit;

private:
  void AddChildren(TFmxObject* AObj, TKitTreeNode* ANode);
  void EnsurePopup();
  void MenuOrder(bool AFront);

  TLayout* LytRoot = nullptr;
  TLabel* LblTitle = nullptr;
  TIDETheme* FTheme = nullptr;
  TIDEDesigner* FDesigner = nullptr;
  TIDEComponentCatalog* FCatalog = nullptr;
  bool FUpdating = false;
  TPopupMenu* FPopup = nullptr;
  TMenuItem* FMiDelete = nullptr;
  TMenuItem* FMiBringToFront = nullptr;
  TMenuItem* FMiSendToBack = nullptr;
  TKitTreeView* FTree = nullptr;
  QHash<const TKitTreeNode*, TWeakRef<TControl>> FNodeControls;
};
