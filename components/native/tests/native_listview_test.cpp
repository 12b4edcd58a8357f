// The list view wrapper: its item layout, loading from a table, checking items by mouse
// clicks in click order, item data by name and the search box.
#include "components/legacy/string_list_object.h"
#include "components/native/native_listview.h"
#include "components/native/tests/native_test_support.h"

#include "platform/data/field.h"
#include "services/data/jsonquery/json_query.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/members.h"
#include "platform/data/fielddefs.h"
#include "platform/data/memtable.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

using native_test::Add;

namespace {
// A table with the given text fields and rows.
std::unique_ptr<TFDMemTable> Table(const QStringList& fields, const QList<QStringList>& rows) {
  // The field definitions must be complete before CreateDataSet, which builds the fields from
  // them. Each row is appended and posted on its own. A row may have fewer values than there are
  // fields but not more, and the table is left on its last row, so a loader has to go back to the
  // first one itself.
  auto t = std::make_unique<TFDMemTable>();
  for (const QString& f : fields) t->FieldDefs()->Add(f, ftString, 40);
  t->CreateDataSet();
  for (const QStringList& r : rows) {
    t->Append();
    for (int i = 0; i < r.size(); ++i) t->Fields(i)->SetAsString(r[i]);
    t->Post();
  }
  return t;
}

// Gives a pointer into the list's own layout, valid only as long as that layout is not rebuilt, or
// nullptr when no object has the name.
const TAppearanceObject* FindObject(TqvListView& l, const QString& name) {
  for (const TAppearanceObject& o : l.AppearanceObjects())
    if (o.Name == name) return &o;
  return nullptr;
}

// The point inside the row of item `row` (below the search box).
void ClickRow(TqvListView* l, int row) {
  // Rows are stacked from below the search box, so with a height of 115 row 2 is clicked at 2 *
  // 115 + 10 = 240 below it. This holds only while the list is not scrolled.
  const float top = l->SearchBox() ? l->SearchBox()->Height() : 0;
  native_test::Click(l, QPointF(100, top + row * l->ItemHeight() + 10));
}
}  // namespace

TEST(NativeListView, BuildsTheItemLayout) {
  TqvListView list;
  EXPECT_EQ(list.ItemHeight(), 115);
  EXPECT_TRUE(list.SearchVisible());
  EXPECT_TRUE(list.PullToRefresh());
  QStringList names;
  for (const TAppearanceObject& o : list.AppearanceObjects()) names << o.Name;
  // The order is compared as well as the names, so a new object in the layout has to be entered
  // here at its place.
  EXPECT_EQ(names, (QStringList{"IMG_SYMBOL", "MAIN_TEXT", "SUB_TEXT", "SIDE_TEXT_TOP", "SIDE_TEXT_CENTER", "SIDE_TEXT_BOTTOM",
                                "IMG_CONTENT", "FOOTER_TEXT", "BTN_EDIT", "CheckItem"}));
  const TAppearanceObject* main = FindObject(list, QStringLiteral("MAIN_TEXT"));
  EXPECT_EQ(main->FontSize, 19);
  EXPECT_TRUE(main->Bold);
  EXPECT_EQ(QRectF(main->PlaceX, main->PlaceY, main->Width, main->Height), QRectF(0, 22, 379, 30));
  const TAppearanceObject* check = FindObject(list, QStringLiteral("CheckItem"));
  EXPECT_EQ(check->ObjectKind, TAppearanceObject::Accessory);
  EXPECT_TRUE(check->AlignTrailing);
  EXPECT_FALSE(check->Visible);
  EXPECT_EQ(FindObject(list, QStringLiteral("BTN_EDIT"))->TextColor, 0xFF00BFFFu);
}

TEST(NativeListView, GetItemGivesTheStandardTextAndDetailObjects) {
  TqvListView list;
  // Only 0 and 1 are valid. The index does not count the ten layout objects, or 2 would find one.
  for (qint32 i : {-1, 2, 10}) EXPECT_EQ(list.qvGetItem(i), nullptr) << i;
  TTextObjectAppearance* text = list.qvGetItem(0);
  TTextObjectAppearance* detail = list.qvGetItem(1);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(text->Name(), QStringLiteral("Text"));
  EXPECT_EQ(detail->Name(), QStringLiteral("Detail"));
  EXPECT_EQ(list.qvGetItem(0), text);  // the same object each time, owned by the list
  // The ten-object layout has neither: both stay hidden and leave the layout alone.
  EXPECT_FALSE(text->Visible());
  // Changing the hidden text object must not colour MAIN_TEXT, although both stand for the main
  // line of an item.
  text->SetTextColor(0xFFFF0000);
  EXPECT_EQ(FindObject(list, QStringLiteral("MAIN_TEXT"))->TextColor, 0xFF000000u);
  // Reached by scripts through the registration, by name.
  EXPECT_EQ(list.ClassType()->FindMethods(QStringLiteral("qvGetItem")).size(), 1);
}

TEST(NativeListView, LoadsATableByFieldName) {
  auto table = Table({"MAIN_TEXT", "SUB_TEXT", "RECORD_GUID"},
                     {{"Ankara", "Capital", "{G1}"}, {"Izmir", "Coast", "{G2}"}});
  TqvListView list;
  list.qvLoadListViewDataFromDataset(table.get());
  ASSERT_EQ(list.ItemCount(), 2);
  // MAIN_TEXT fills the item's text and RECORD_GUID its detail. Checking relies on this, as it
  // reports items by their GUID.
  EXPECT_EQ(list.Item(0)->Text(), QStringLiteral("Ankara"));
  EXPECT_EQ(list.Item(0)->Detail(), QStringLiteral("{G1}"));
  EXPECT_EQ(list.Item(1)->FindDrawable(QStringLiteral("SUB_TEXT"))->Text(), QStringLiteral("Coast"));
  // With a null item and nothing selected, the lookup answers from the first row.
  EXPECT_EQ(list.qvFindTextItemDataObject(QStringLiteral("MAIN_TEXT"), nullptr)->Text(), QStringLiteral("Ankara"));

  // None of these field names belongs to the layout, so the columns go by position: the first
  // becomes the text, the second the detail, and the third is kept as item data under its field
  // name. The two earlier rows are replaced, not added to.
  auto plain = Table({"A", "B", "C"}, {{"a", "b", "c"}});
  list.qvLoadListViewDataFromDataset(plain.get());
  ASSERT_EQ(list.ItemCount(), 1);
  EXPECT_EQ(list.Item(0)->Text(), QStringLiteral("a"));
  EXPECT_EQ(list.Item(0)->Detail(), QStringLiteral("b"));
  EXPECT_EQ(VarToStr(list.Item(0)->Data(QStringLiteral("C"))), QStringLiteral("c"));

  // Loading from a closed table empties the list and raises no error. The lookup then gives
  // nullptr, so callers must test it before asking for the text.
  plain->Close();
  list.qvLoadListViewDataFromDataset(plain.get());
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.qvFindTextItemDataObject(QStringLiteral("MAIN_TEXT"), nullptr), nullptr);
}

TEST(NativeListView, LoadsTheRowsOfAJsonQuery) {
  // The caller owns the created query, hence the unique_ptr. It loads by the same call and field
  // names as a table.
  std::unique_ptr<TQvJsonQuery> query(TQvJsonQuery::CreateFromJSON(QStringLiteral(
      R"({"data":[{"MAIN_TEXT":"Ankara","SUB_TEXT":"Capital","RECORD_GUID":"{G1}","SIDE_TEXT_TOP":"06"},)"
      R"({"MAIN_TEXT":"Izmir","SUB_TEXT":"Coast","RECORD_GUID":"{G2}","SIDE_TEXT_TOP":"35"}]})")));
  ASSERT_TRUE(query->Active());
  TqvListView list;
  list.qvLoadListViewDataFromDataset(query.get());
  ASSERT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(list.Item(1)->Text(), QStringLiteral("Izmir"));
  EXPECT_EQ(list.Item(1)->Detail(), QStringLiteral("{G2}"));
  EXPECT_EQ(list.Item(0)->FindDrawable(QStringLiteral("SIDE_TEXT_TOP"))->Text(), QStringLiteral("06"));
  // The data is read from the selected item, so a row has to be selected first. The field name is
  // matched without regard to case.
  list.SetItemIndex(0);
  EXPECT_EQ(list.qvSelectedItemData(QStringLiteral("sub_text")), QStringLiteral("Capital"));
}

TEST(NativeListView, ClicksCheckItemsInClickOrder) {
  TForm form;
  form.SetBounds(0, 0, 500, 600);
  // The clicks below aim at points, so the list needs a real size. At 600 high, three rows of 115
  // fit without scrolling.
  form.Show();
  auto* list = Add<TqvListView>(form, &form, QStringLiteral("List"));
  list->SetAlign(TAlignLayout::Client);
  auto table = Table({"MAIN_TEXT", "SUB_TEXT", "RECORD_GUID"},
                     {{"One", "s1", "{G1}"}, {"Two", "s2", "{G2}"}, {"Three", "s3", "{G3}"}});
  list->qvLoadListViewDataFromDataset(table.get());
  // Switches checking on, so a click on a row now toggles its check as well as selecting it.
  list->SetCheckedProperty(true);
  QStringList clicks;
  static_cast<TMethod&>(list->OnItemClick) = TEventOf<TObject*, TListViewItem*>::Make(&clicks, [](void* d, TObject*, TListViewItem* item) {
    *static_cast<QStringList*>(d) << item->Text() + (item->Checked() ? QStringLiteral("+") : QStringLiteral("-"));
  });
  // Clicked from the bottom up, so that click order and row order differ and the checks below can
  // tell them apart.
  ClickRow(list, 2);
  ClickRow(list, 0);
  EXPECT_EQ(list->GetCheckedItemCount(), 2);
  EXPECT_EQ(list->GetCheckedItem(0), QStringLiteral("{G3}"));
  EXPECT_EQ(list->GetCheckedItem(1), QStringLiteral("{G1}"));
  // An index past the last checked item gives an empty string.
  EXPECT_EQ(list->GetCheckedItem(2), QString());
  EXPECT_EQ(clicks, (QStringList{"Three+", "One+"}));  // the check ran before the list's event
  // The caller owns the returned list. Its values come in row order, s1 before s3, although the
  // third row was checked first, and each line ends with CR LF.
  std::unique_ptr<TQvStringList> values(list->GetValueCheckBoxList(QStringLiteral("SUB_TEXT")));
  EXPECT_EQ(values->Text(), QStringLiteral("s1\r\ns3\r\n"));
  // The second click on the row takes its GUID out and the remaining one moves up to index 0. The
  // row is still the selected one, so the selected item's data comes from an item that is no
  // longer checked.
  ClickRow(list, 2);
  EXPECT_EQ(list->GetCheckedItemCount(), 1);
  EXPECT_EQ(list->GetCheckedItem(0), QStringLiteral("{G1}"));
  EXPECT_EQ(list->qvSelectedItemData(QStringLiteral("record_guid")), QStringLiteral("{G3}"));
  EXPECT_EQ(list->qvSelectedItemData(QStringLiteral("MAIN_TEXT")), QStringLiteral("Three"));
  // A reload keeps the checked GUIDs; ClearList drops them.
  list->qvLoadListViewDataFromDataset(table.get());
  EXPECT_EQ(list->GetCheckedItemCount(), 1);
  // The selection, unlike the checks, does not survive the reload, so there is no item to read
  // from.
  EXPECT_EQ(list->qvSelectedItemData(QStringLiteral("RECORD_GUID")), QString());
  list->ClearList();
  EXPECT_EQ(list->GetCheckedItemCount(), 0);
}

TEST(NativeListView, ShowsTheMainTextBoldAtItsPlace) {
  TForm form;
  form.SetBounds(0, 0, 500, 400);
  form.Show();
  auto* list = Add<TqvListView>(form, &form, QStringLiteral("List"));
  list->SetAlign(TAlignLayout::Client);
  // Without the search box the first row starts at the top of the picture, so layout coordinates
  // can be used as pixel coordinates.
  list->SetSearchVisible(false);
  auto table = Table({"MAIN_TEXT"}, {{"WWWWWWWW"}});
  list->qvLoadListViewDataFromDataset(table.get());
  // Converted to a fixed format so that the pixels read the same whatever format the screenshot
  // comes in.
  const QImage shot = list->MakeScreenshot().convertToFormat(QImage::Format_ARGB32);
  // Dark pixels of the text lie inside the MAIN_TEXT object's rectangle (0, 22, 379, 30).
  int inside = 0, above = 0;
  // Only the first row's upper part is scanned. A dark pixel counts as inside for y from 22 to 51,
  // which is 22 plus the height of 30, and as outside otherwise, below the line as well as above
  // it.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x)
      if (qGray(shot.pixel(x, y)) < 100) (y >= 22 && y < 52 ? inside : above)++;
  EXPECT_GT(inside, 80);  // a bold 19-point line
  EXPECT_EQ(above, 0);
}

TEST(NativeListView, SearchBoxIsTheFirstChildSearchBoxAndNotKeptOnceFreed) {
  TForm form;
  auto* list = Add<TqvListView>(form, &form, QStringLiteral("List"));
  TSearchBox* own = list->GetSearchBox();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own, list->SearchBox());
  // Hiding the search removes the list's own box from the lookup, so the one added next is found
  // without competition.
  list->SetSearchVisible(false);
  EXPECT_EQ(list->GetSearchBox(), nullptr);
  auto* added = Add<TSearchBox>(form, list, QStringLiteral("Search"));
  EXPECT_EQ(list->GetSearchBox(), added);
  // The box is deleted behind the list's back. A pointer remembered from the previous call would
  // now dangle, so the lookup has to go by the current children.
  delete added;
  EXPECT_EQ(list->GetSearchBox(), nullptr);
}
