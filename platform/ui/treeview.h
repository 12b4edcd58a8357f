// Tree views: items in items, painted by the tree. Items are children of the tree (top level)
// or of other items, in child order; they are no controls of their own. The rows shown are
// the items whose parents are all expanded; a click on an item's expander opens or closes it,
// a click elsewhere on the row selects it (OnChange), a click on its check box (ShowCheckboxes)
// toggles IsChecked (OnChangeCheck with the item as sender). Arrow keys move the selection
// (Right opens or goes to the first child, Left closes or goes to the parent); the wheel
// scrolls three rows a notch.
#pragma once

#include "platform/ui/stdctrls.h"

class TTreeView;

class TTreeViewItem : public TFmxObject {
  QV_OBJECT(TTreeViewItem)
  explicit TTreeViewItem(TComponent* AOwner = nullptr);
  ~TTreeViewItem() override;

  QString Text() const { return FText; }
  void SetText(const QString& v);
  bool IsExpanded() const { return FIsExpanded; }
  void SetIsExpanded(bool v);
  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool v);
  // True when the tree's selection is this item; setting true selects it.
  bool IsSelected() const;
  void SetIsSelected(bool v);

  // The child items, in order.
  int Count() const;
  // EListError "List index out of bounds (%d)" outside 0 .. Count-1.
  TTreeViewItem* Items(int index) const;
  TTreeViewItem* ItemByIndex(int index) const;  // null outside the range
  // The item above (null for a top-level item) and the tree (null outside one).
  TTreeViewItem* ParentItem() const { return dynamic_cast<TTreeViewItem*>(Parent()); }
  TTreeView* TreeView() const;
  // 0 for a top-level item.
  int Level() const;
  // A new child item with that text, owned like this item.
  TTreeViewItem* AddItem(const QString& text);

protected:
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  void ChildrenOrderChanged() override;
  void ParentChanged() override;
  void Changed();

private:
  QString FText;
  bool FIsExpanded = false, FIsChecked = false;
};

class TTreeView : public TStyledControl {
  QV_OBJECT(TTreeView)
  explicit TTreeView(TComponent* AOwner = nullptr);
  ~TTreeView() override;
  static constexpr float kDefaultItemHeight = 24;
  static constexpr float kIndent = 16;

  // The top-level items.
  int Count() const;
  TTreeViewItem* Items(int index) const;  // EListError outside the range
  TTreeViewItem* ItemByIndex(int index) const;
  // Every item, depth first.
  int GlobalCount() const;
  TTreeViewItem* ItemByGlobalIndex(int index) const;  // null outside the range
  // The first item (depth first) with exactly that text, or null.
  TTreeViewItem* ItemByText(const QString& text) const;
  // A new top-level item with that text, owned like the tree (by the tree when it has none).
  TTreeViewItem* AddItem(const QString& text);
  // Frees every item.
  void Clear();

  TTreeViewItem* Selected() const { return FSelected; }
  // Selects an item of this tree (null clears); others are ignored. OnChange when it changes.
  void SetSelected(TTreeViewItem* item);
  void ExpandAll();
  void CollapseAll();

  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float v);  // below 1 becomes 1
  bool ShowCheckboxes() const { return FShowCheckboxes; }
  void SetShowCheckboxes(bool v);

  // The rows shown, top to bottom (items whose parents are all expanded).
  QList<TTreeViewItem*> VisibleItems() const;
  // The item of the row under a point of own coordinates, or null.
  TTreeViewItem* ItemAt(QPointF p) const;
  // The row rectangle of a shown item (empty for one not shown), as scrolled.
  QRectF ItemRect(TTreeViewItem* item) const;
  float ViewportY() const { return FViewportY; }
  void SetViewportY(float v);
  void ScrollToItem(TTreeViewItem* item);

  TNotifyEvent OnChange;
  TNotifyEvent OnChangeCheck;

  QString DefaultStyleLookupName() const override { return QStringLiteral("treeviewstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;

  // Called by the items: something in the tree changed; an item is being destroyed.
  void ItemsChanged();
  void ItemDestroying(TTreeViewItem* item);
  void ItemChecked(TTreeViewItem* item);

protected:
  void DoAddObject(TFmxObject* child) override;
  void DoRemoveObject(TFmxObject* child) override;
  void ChildrenOrderChanged() override;
  void Resize() override;

private:
  void ClampViewport();
  bool Contains(const TTreeViewItem* item) const;

  TTreeViewItem* FSelected = nullptr;
  float FItemHeight = kDefaultItemHeight;
  bool FShowCheckboxes = false;
  bool FDestroying = false;
  float FViewportY = 0;
};
