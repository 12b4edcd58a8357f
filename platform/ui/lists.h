// List controls: the list box of items (TListBoxItem children, or lines of Items) and the
// list view whose rows show named objects of its appearance filled from each item's data.
#pragma once

#include "platform/rtl/stringlist.h"
#include "platform/rtl/variant.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/scrollbox.h"

#include <QMap>

class TListBox;
class TSearchBox;

class TListBoxItem;

// What an item shows besides its text: an image at its left and a detail text at its right.
class TListBoxItemData : public TPersistent {
  QV_OBJECT(TListBoxItemData)
  explicit TListBoxItemData(TListBoxItem* item = nullptr);
  ~TListBoxItemData() override;
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* v) { FBitmap->Assign(v); }
  // The item's own text.
  QString Text() const;
  void SetText(const QString& v);
  QString Detail() const { return FDetail; }
  void SetDetail(const QString& v);
  void Assign(const TPersistent* source) override;

private:
  TListBoxItem* FItem;
  std::unique_ptr<TBitmap> FBitmap;
  QString FDetail;
};

class TListBoxItem : public TTextControl {
  friend class TListBox;
  QV_OBJECT(TListBoxItem)
  explicit TListBoxItem(TComponent* AOwner = nullptr);
  TListBoxItemData* ItemData() const { return FItemData.get(); }
  void SetItemData(TListBoxItemData* v) { FItemData->Assign(v); }
  // Where the item data's bitmap is drawn (empty without one), in own coordinates.
  QRectF ImageRect() const;
  bool IsSelected() const { return FIsSelected; }
  void SetIsSelected(bool v);
  bool IsChecked() const { return FIsChecked; }
  void SetIsChecked(bool v);
  TListBox* ListBox() const;
  QString DefaultStyleLookupName() const override { return QStringLiteral("listboxitemstyle"); }
  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  ~TListBoxItem() override;

protected:
  void ParentChanged() override;

private:
  TListBox* FList = nullptr;
  bool FIsSelected = false, FIsChecked = false;
  std::unique_ptr<TListBoxItemData> FItemData;
};

// Items stack from the top (ItemHeight each unless an item has its own). ItemIndex -1 is
// none; OnChange fires when it changes, OnItemClick for each click on an item.
class TListBox : public TVertScrollBox {
  QV_OBJECT(TListBox)
  explicit TListBox(TComponent* AOwner = nullptr);
  ~TListBox() override;
  int Count() const { return int(FItemsList.size()); }
  TListBoxItem* ListItems(int index) const;
  TStringList* Items() const { return FItems.get(); }
  qint32 ItemIndex() const { return FItemIndex; }
  void SetItemIndex(qint32 v);
  TListBoxItem* Selected() const { return FItemIndex >= 0 ? ListItems(FItemIndex) : nullptr; }
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float v);
  void Clear();
  void Loaded() override;
  void KeyDown(quint16& key, QChar& keyChar, TShiftState shift) override;
  TNotifyEvent OnChange;
  TItemEvent OnItemClick;

  // Called by the items.
  void ItemAdded(TListBoxItem* item);
  void ItemRemoved(TListBoxItem* item);
  void ItemClicked(TListBoxItem* item);
  void Select(TListBoxItem* item);

private:
  void StringsChanged();
  std::unique_ptr<TStringList> FItems;
  QList<TListBoxItem*> FItemsList;
  qint32 FItemIndex = -1;
  float FItemHeight = 19;
  bool FSyncing = false;
};

// One named thing an appearance draws in a row: a text, an image or an accessory.
class TListItemDrawable : public TPersistent {
  QV_OBJECT(TListItemDrawable)
  TListItemDrawable();
  ~TListItemDrawable() override;
  QString Name;
  QString Text() const { return FText; }
  void SetText(const QString& v) { FText = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  // The picture an image object shows (stretched over the object's place).
  TBitmap* Bitmap() const { return FBitmap.get(); }
  void SetBitmap(TBitmap* v) { FBitmap->Assign(v); }
  QRectF Rect;  // where it is drawn, in the row
  // Called when the drawable changes what it shows.
  std::function<void()> OnChanged;

private:
  QString FText;
  bool FVisible = true;
  std::unique_ptr<TBitmap> FBitmap;
};

// A named object of the dynamic appearance: kind, size, place and text look.
struct TAppearanceObject {
  enum Kind { Text, Image, TextButton, Accessory } ObjectKind = Text;
  QString Name;
  float Width = 0, Height = 0, PlaceX = 0, PlaceY = 0;
  bool AlignTrailing = false, VertTrailing = false, Visible = true, Bold = false, WordWrap = false;
  float FontSize = 0;
  TTextAlign TextAlign = TTextAlign::Leading;
  TAlphaColor TextColor = 0xFF000000;
  QString DefaultText;
};

class TListView;

// The appearance's standard text object ("Text") or detail object ("Detail"): its settings
// are those of the appearance object of that name. An appearance without one (a dynamic
// layout of other objects) keeps the settings here, hidden, and draws nothing for them.
class TTextObjectAppearance : public TPersistent {
  QV_OBJECT(TTextObjectAppearance)
  TTextObjectAppearance(TListView* owner, const QString& name);
  QString Name() const { return FName; }
  bool Visible() const { return Target().Visible; }
  void SetVisible(bool v);
  float Width() const { return Target().Width; }
  void SetWidth(float v);
  float Height() const { return Target().Height; }
  void SetHeight(float v);
  TAlphaColor TextColor() const { return Target().TextColor; }
  void SetTextColor(TAlphaColor v);
  bool WordWrap() const { return Target().WordWrap; }
  void SetWordWrap(bool v);
  TTextAlign TextAlign() const { return Target().TextAlign; }
  void SetTextAlign(TTextAlign v);
  // True while the appearance has an object of this name.
  bool InAppearance() const;

private:
  const TAppearanceObject& Target() const;
  TAppearanceObject& Target();
  void Changed(bool visibility);
  TListView* FOwner;
  QString FName;
  TAppearanceObject FDetached;
};

class TListViewItem : public TObject {
  QV_OBJECT(TListViewItem)
  friend class TListView;
  explicit TListViewItem(TListView* owner = nullptr) : FOwner(owner) {}
  ~TListViewItem() override;
  QString Text() const { return FText; }
  void SetText(const QString& v);
  QString Detail() const { return FDetail; }
  void SetDetail(const QString& v) { FDetail = v; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool v) { FChecked = v; }
  qint32 Index() const;
  // The item's data by object name (the appearance shows it in the object of that name).
  Variant Data(const QString& name) const { return FData.value(name.toUpper()); }
  void SetData(const QString& name, const Variant& v);
  bool HasData(const QString& name) const { return FData.contains(name.toUpper()); }
  // The drawable of that name (null when the appearance has none).
  TListItemDrawable* FindDrawable(const QString& name);

private:
  TListView* FOwner;
  QString FText, FDetail;
  bool FChecked = false;
  QMap<QString, Variant> FData;
  QMap<QString, TListItemDrawable*> FDrawables;
};

// procedure(const Sender: TObject; const AItem: TListViewItem)
struct TListViewItemEvent : TEventOf<TObject*, TListViewItem*> {
  static const TTypeInfo* MethodTypeInfo() { return MethodType(QStringLiteral("TListViewItemEvent")); }
};

// A list of rows drawn by the dynamic appearance; a search box on top filters by Text.
class TListView : public TStyledControl {
  QV_OBJECT(TListView)
  explicit TListView(TComponent* AOwner = nullptr);
  ~TListView() override;

  int ItemCount() const { return int(FItems.size()); }
  TListViewItem* Item(int index) const;
  TListViewItem* AddItem();
  void DeleteItem(int index);
  void ClearItems();
  qint32 ItemIndex() const { return FItemIndex; }
  void SetItemIndex(qint32 v);
  TListViewItem* Selected() const { return FItemIndex >= 0 && FItemIndex < ItemCount() ? FItems[FItemIndex] : nullptr; }
  float ItemHeight() const { return FItemHeight; }
  void SetItemHeight(float v);
  bool SearchVisible() const { return FSearchVisible; }
  void SetSearchVisible(bool v);
  // With PullToRefresh, pulling the list down at its top by at least kPullThreshold (a press
  // and a drag) and letting go fires OnPullRefresh; the rows follow the pull meanwhile.
  bool PullToRefresh() const { return FPullToRefresh; }
  void SetPullToRefresh(bool v);
  float PullDistance() const { return FPull; }
  // In edit mode every row shows a check box at its left (its objects move right by
  // kEditGlyphWidth) and a click on a row toggles its Checked state.
  bool EditMode() const { return FEditMode; }
  void SetEditMode(bool v);
  static constexpr float kPullThreshold = 60, kPullMax = 100, kEditGlyphWidth = 32;
  // The search box shown on top (null while SearchVisible is off).
  TSearchBox* SearchBox() const { return FSearchBox; }
  // The appearance's objects (replace to build a dynamic layout).
  QList<TAppearanceObject>& AppearanceObjects() { return FAppearance; }
  void AppearanceChanged();
  // The appearance's standard text and detail objects (owned by the list).
  TTextObjectAppearance* TextObject();
  TTextObjectAppearance* DetailObject();
  // The items the search text lets through, in order.
  QList<TListViewItem*> VisibleItems() const;
  float ScrollOffset() const { return FScroll; }
  void SetScrollOffset(float v);
  void BeginUpdate() override;
  void EndUpdate() override;

  void Paint(QPainter& painter) override;
  void MouseDown(TMouseButton b, TShiftState s, float x, float y) override;
  void MouseMove(TShiftState s, float x, float y) override;
  void MouseUp(TMouseButton b, TShiftState s, float x, float y) override;
  // A press that became a drag ends its pull (the rows go back, nothing refreshes).
  void PressTakenByDrag() override;
  bool MouseWheel(TShiftState shift, qint32 delta) override;
  // Clicks an item as the user does: in edit mode its check first, then the hook, then
  // OnItemClick.
  void ClickItem(TListViewItem* item);

  TNotifyEvent OnChange, OnPullRefresh;
  TListViewItemEvent OnItemClick;
  // Runs before OnItemClick (for wrappers that act on a click first).
  std::function<void(TListViewItem*)> BeforeItemClick;

  // Called by the items.
  void ItemChanged() { Repaint(); }
  void ItemGone(TListViewItem* item);

private:
  QRectF ObjectRect(const TAppearanceObject& o, const QRectF& row) const;
  float ListTop() const;
  QList<TListViewItem*> FItems;
  QList<TAppearanceObject> FAppearance;
  qint32 FItemIndex = -1;
  float FItemHeight = 44, FScroll = 0;
  bool FSearchVisible = false, FPullToRefresh = false, FEditMode = false;
  // A press that may become a pull: where it started, and how far the list is pulled.
  bool FPressing = false, FPulled = false;
  float FPressY = 0, FPull = 0;
  TSearchBox* FSearchBox = nullptr;
  std::unique_ptr<TTextObjectAppearance> FTextObject, FDetailObject;
  friend class TListViewItem;
};
