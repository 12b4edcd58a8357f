#pragma once
// The list view wrapper: a fixed item layout of named objects, rows of any dataset loaded by
// field name, the record GUIDs of checked items in click order, and item data by name.

#include "components/native/native_tags.h"
#include "platform/component/weakref.h"
#include "platform/ui/edits.h"
#include "platform/ui/lists.h"

class TDataSet;
class TQvStringList;
class TStringList;

class TqvListView : public TListView, public TQvTagged {
  QV_OBJECT(TqvListView)
  explicit TqvListView(TComponent* AOwner = nullptr);
  ~TqvListView() override;
  static constexpr float kItemHeight = 115;

  bool CheckedProperty() const { return FCheckedProperty; }
  // Stores the value and leaves edit mode.
  void SetCheckedProperty(bool v);
  QString ListFieldDefs() const { return FListFieldDefs; }
  void SetListFieldDefs(const QString& v) { FListFieldDefs = v; }
  // The record GUIDs of the checked items, in the order they were checked.
  TStringList* CheckedItemGUIDs() const { return FCheckedItemGUIDs.get(); }

  TListViewItem* qvSelectedItem() const { return Selected(); }
  QString qvSelectedItemData(const QString& AItemDataName) const;
  // The drawable of that name of the item (the first item when nil).
  TListItemDrawable* qvFindTextItemDataObject(const QString& AItemDataName, TListViewItem* ADefaultItem);
  // The appearance's standard text object for 0, its detail object for 1, else nil. The
  // item layout has neither, so both report hidden and draw nothing.
  TTextObjectAppearance* qvGetItem(qint32 AIndex);
  // Replaces the items by the dataset's records (the checked GUIDs stay).
  void qvLoadListViewDataFromDataset(TDataSet* ASource);
  QString GetCheckedItem(qint32 AIndex) const;
  qint32 GetCheckedItemCount() const;
  // The list's search box: the cached one while it lives, else the first direct child that
  // is a search box (the list's own or one a script added).
  TSearchBox* GetSearchBox();
  void ClearList();
  // One line per checked item (the caller owns the list).
  TQvStringList* GetValueCheckBoxList(const QString& AItemDataName) const;

private:
  void BuildItemLayout();
  void ItemClicked(TListViewItem* item);
  bool FCheckedProperty = false;
  QString FListFieldDefs;
  TWeakRef<TSearchBox> FSearchBoxRef;
  std::unique_ptr<TStringList> FCheckedItemGUIDs;
};
