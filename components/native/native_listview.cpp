/*
 * Fills a list view from a dataset and tracks which rows the user has checked. The constructor
 * sets up named drawables and a click hook; a load then turns each record into an item that keeps
 * its fields as text under their field names. When the dataset has a RECORD_GUID field, its value
 * ends up in the item's Detail, and clicks use Detail as the key in FCheckedItemGUIDs, so loading
 * and checking depend on the same slot. Reading a value back by name tries the richer sources
 * first and falls back to the item's own text or detail.
 */
#include "components/native/native_listview.h"

#include "components/legacy/string_list_object.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/variant.h"
#include "platform/typeinfo/builder.h"

namespace {
// Takes the size before the position: 16, 16, 2, 30 gives a 16 by 16 object at x 2, y 30.
TAppearanceObject Object(TAppearanceObject::Kind kind, const char* name, float w, float h, float x, float y) {
  TAppearanceObject o;
  o.ObjectKind = kind;
  o.Name = QString::fromLatin1(name);
  o.Width = w, o.Height = h, o.PlaceX = x, o.PlaceY = y;
  return o;
}

// Ends the list's update however a load ends.
struct TUpdating {
  explicit TUpdating(TListView* l) : L(l) { L->BeginUpdate(); }
  ~TUpdating() { L->EndUpdate(); }
  TListView* L;
};
}  // namespace

// The search, pull-to-refresh and height values set here equal the defaults in the registration
// block below, so change both together. The GUID list is created in the initialiser list, before
// the click hook that uses it can run.
TqvListView::TqvListView(TComponent* AOwner) : TListView(AOwner), FCheckedItemGUIDs(std::make_unique<TStringList>()) {
  BuildItemLayout();
  SetSearchVisible(true);
  SetPullToRefresh(true);
  BeforeItemClick = [this](TListViewItem* item) { ItemClicked(item); };
}

// The hook captures this. It is dropped first because the base destructor runs after the GUID list
// is already gone.
TqvListView::~TqvListView() { BeforeItemClick = nullptr; }

void TqvListView::BuildItemLayout() {
  SetItemHeight(kItemHeight);
  using K = TAppearanceObject;
  // This is a reference to the list's own objects, so the edits below act on it directly; clearing
  // first keeps a second call from doubling the names.
  QList<TAppearanceObject>& objects = AppearanceObjects();
  objects.clear();
  objects << Object(K::Image, "IMG_SYMBOL", 16, 16, 2, 30);
  // Appending stores a copy, so an object's extra fields must be set before it goes into the list;
  // later changes to the local would be lost.
  TAppearanceObject main = Object(K::Text, "MAIN_TEXT", 379, 30, 0, 22);
  main.FontSize = 19, main.Bold = true, main.WordWrap = true, main.TextColor = 0xFF000000;
  objects << main;
  objects << Object(K::Text, "SUB_TEXT", 379, 32, 0, 51);
  TAppearanceObject top = Object(K::Text, "SIDE_TEXT_TOP", 460, 25, 3, 1);
  top.AlignTrailing = true, top.TextAlign = TTextAlign::Trailing;
  objects << top;
  TAppearanceObject center = Object(K::Text, "SIDE_TEXT_CENTER", 172, 25, 3, 22);
  center.AlignTrailing = true, center.TextAlign = TTextAlign::Trailing, center.Bold = true;
  objects << center;
  TAppearanceObject bottom = Object(K::Text, "SIDE_TEXT_BOTTOM", 172, 25, 3, 50);
  bottom.AlignTrailing = true, bottom.TextAlign = TTextAlign::Trailing;
  objects << bottom;
  objects << Object(K::Image, "IMG_CONTENT", 1, 50, 25, 25);
  TAppearanceObject footer = Object(K::Text, "FOOTER_TEXT", 547, 25, 0, 0);
  footer.VertTrailing = true, footer.WordWrap = true;
  objects << footer;
  TAppearanceObject edit = Object(K::TextButton, "BTN_EDIT", 50, 25, 0, 0);
  edit.DefaultText = QStringLiteral("Edit"), edit.TextColor = 0xFF00BFFF, edit.Visible = false;
  objects << edit;
  // Starts hidden, which means unchecked. ItemClicked finds this object by its name and reads its
  // visibility as the check state, so the name must match there.
  TAppearanceObject check = Object(K::Accessory, "CheckItem", 40, 40, 0, 0);
  check.AlignTrailing = true, check.Visible = false;
  objects << check;
  // Comes last so that the list is told once, with the whole layout in place.
  AppearanceChanged();
}

// The recorded GUIDs are not cleared here. With the property off, ItemClicked returns at its first
// test, so earlier checks stay on record but clicks no longer change them.
void TqvListView::SetCheckedProperty(bool v) {
  FCheckedProperty = v;
  SetEditMode(false);
}

void TqvListView::ItemClicked(TListViewItem* item) {
  if (!FCheckedProperty || !item) return;
  TListItemDrawable* mark = item->FindDrawable(QStringLiteral("CheckItem"));
  // The mark's visibility is the state being toggled; the item's Checked flag and the GUID list
  // are then brought into line with it. An item without the mark counts as unchecked.
  if (mark) mark->SetVisible(!mark->Visible());
  const bool checked = mark && mark->Visible();
  item->SetChecked(checked);
  // The index test keeps an entry from being added twice. New entries go to the end, which gives
  // the click order that GetCheckedItem reads.
  const int at = FCheckedItemGUIDs->IndexOf(item->Detail());
  if (checked && at < 0)
    FCheckedItemGUIDs->Add(item->Detail());
  else if (!checked && at >= 0)
    FCheckedItemGUIDs->Delete(at);
  Repaint();
}

QString TqvListView::qvSelectedItemData(const QString& AItemDataName) const {
  TListViewItem* item = Selected();
  if (!item) return QString();
  QString result;
  if (TListItemDrawable* d = item->FindDrawable(AItemDataName)) result = d->Text();
  // An empty text counts as not found, so a drawable that exists but shows nothing still lets the
  // stored field value through, and after that the item's own text or detail.
  if (result.isEmpty() && item->HasData(AItemDataName)) result = VarToStr(item->Data(AItemDataName));
  if (result.isEmpty()) {
    if (SameText(AItemDataName, QStringLiteral("MAIN_TEXT")))
      result = item->Text();
    else if (SameText(AItemDataName, QStringLiteral("SUB_TEXT")) || SameText(AItemDataName, QStringLiteral("SIDE_TEXT_BOTTOM")) ||
             SameText(AItemDataName, QStringLiteral("RECORD_GUID")))
      result = item->Detail();
  }
  return result;
}

TListItemDrawable* TqvListView::qvFindTextItemDataObject(const QString& AItemDataName, TListViewItem* ADefaultItem) {
  TListViewItem* item = ADefaultItem ? ADefaultItem : (ItemCount() > 0 ? Item(0) : nullptr);
  return item ? item->FindDrawable(AItemDataName) : nullptr;
}

void TqvListView::qvLoadListViewDataFromDataset(TDataSet* ASource) {
  // Placed before the first return, so that a nil or closed dataset, or an exception while
  // reading, still ends the update. In the first two cases the list is left empty.
  TUpdating updating(this);
  ClearItems();
  if (!ASource || !ASource->Active()) return;
  TField* main = ASource->FindField(QStringLiteral("MAIN_TEXT"));
  // Without the named fields, columns are taken by position: a dataset with only CODE and CITY
  // shows CODE as text and CITY as detail. The count tests keep the indexes in range.
  if (!main && ASource->FieldCount() > 0) main = ASource->Fields(0);
  TField* detail = ASource->FindField(QStringLiteral("SIDE_TEXT_BOTTOM"));
  if (!detail) detail = ASource->FindField(QStringLiteral("SUB_TEXT"));
  if (!detail && ASource->FieldCount() >= 2) detail = ASource->Fields(1);
  TField* guid = ASource->FindField(QStringLiteral("RECORD_GUID"));
  // Rewinds first, so the load covers the records from the start wherever the cursor stood;
  // afterwards the cursor is at the end.
  for (ASource->First(); !ASource->Eof(); ASource->Next()) {
    TListViewItem* item = AddItem();
    if (main) item->SetText(main->AsString());
    if (detail) item->SetDetail(detail->AsString());
    for (int i = 0; i < ASource->FieldCount(); ++i) {
      TField* f = ASource->Fields(i);
      // Keeps columns that have no drawable available by name to qvSelectedItemData and
      // GetValueCheckBoxList.
      item->SetData(f->FieldName(), Variant(f->AsString()));
    }
    // Must follow the earlier SetDetail, because the GUID has to win: ItemClicked records Detail.
    // The replaced detail text can still be read from the item's data.
    if (guid) item->SetDetail(guid->AsString());
  }
}

QString TqvListView::GetCheckedItem(qint32 AIndex) const {
  return AIndex >= 0 && AIndex < FCheckedItemGUIDs->Count() ? FCheckedItemGUIDs->Strings(AIndex) : QString();
}

qint32 TqvListView::GetCheckedItemCount() const { return FCheckedItemGUIDs->Count(); }

TSearchBox* TqvListView::GetSearchBox() {
  // The weak reference yields nil once the box is destroyed, and the children are then searched
  // again.
  if (TSearchBox* box = FSearchBoxRef.Get()) return box;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (auto* box = dynamic_cast<TSearchBox*>(Children(i))) {
      FSearchBoxRef = TWeakRef<TSearchBox>(box);
      return box;
    }
  FSearchBoxRef.Reset();
  return nullptr;
}

// Unlike a dataset load, which only replaces the items, this also forgets the checked GUIDs.
void TqvListView::ClearList() {
  ClearItems();
  FCheckedItemGUIDs->Clear();
}

TQvStringList* TqvListView::GetValueCheckBoxList(const QString& AItemDataName) const {
  auto* list = new TQvStringList;
  for (int i = 0; i < ItemCount(); ++i) {
    TListViewItem* item = Item(i);
    // Goes by each item's flag and not by FCheckedItemGUIDs, so the lines follow item order, not
    // click order, and cover only items now in the list.
    if (!item->Checked()) continue;
    if (item->HasData(AItemDataName))
      list->Add(VarToStr(item->Data(AItemDataName)));
    else
      list->Add(SameText(AItemDataName, QStringLiteral("MAIN_TEXT")) ? item->Text() : item->Detail());
  }
  return list;
}

TTextObjectAppearance* TqvListView::qvGetItem(qint32 AIndex) {
  if (AIndex == 0) return TextObject();
  if (AIndex == 1) return DetailObject();
  return nullptr;
}

// The names given here are what callers by name depend on, and Params must follow the order of the
// C++ arguments. SearchBox has no setter.
QV_CLASS(TqvListView, TListView)
  QV_NATIVE_CREATE(TqvListView)
  QV_NATIVE_TAGS(TqvListView)
  .Property("CheckedProperty", &TqvListView::CheckedProperty, &TqvListView::SetCheckedProperty).Published().Default(false)
  .Property("ListFieldDefs", &TqvListView::ListFieldDefs, &TqvListView::SetListFieldDefs).Published().Default("")
  .Property("SearchVisible", &TqvListView::SearchVisible, &TqvListView::SetSearchVisible).Published().Default(true)
  .Property("PullToRefresh", &TqvListView::PullToRefresh, &TqvListView::SetPullToRefresh).Published().Default(true)
  .Property("ItemHeight", &TqvListView::ItemHeight, &TqvListView::SetItemHeight).Published().Default(double(TqvListView::kItemHeight))
  .Property("SearchBox", &TqvListView::GetSearchBox, nullptr)
  .Method("qvSelectedItem", &TqvListView::qvSelectedItem)
  .Method("qvSelectedItemData", &TqvListView::qvSelectedItemData).Params({"AItemDataName"})
  .Method("qvFindTextItemDataObject", &TqvListView::qvFindTextItemDataObject).Params({"AItemDataName", "ADefaultItem"})
  .Method("qvGetItem", &TqvListView::qvGetItem).Params({"AIndex"})
  .Method("qvLoadListViewDataFromDataset", &TqvListView::qvLoadListViewDataFromDataset).Params({"ASource"})
  .Method("GetCheckedItem", &TqvListView::GetCheckedItem).Params({"AIndex"})
  .Method("GetCheckedItemCount", &TqvListView::GetCheckedItemCount)
  .Method("GetSearchBox", &TqvListView::GetSearchBox)
  .Method("ClearList", &TqvListView::ClearList)
  .Method("GetValueCheckBoxList", &TqvListView::GetValueCheckBoxList).Params({"AItemDataName"})
QV_END_CLASS
