// Cursor, editing and notification rules of TDataSet, on the in-memory table.
#include "platform/data/datasource.h"
#include "platform/data/memtable.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Runs the record cursor, editing states, lookups and change notifications of a dataset against
// tables held in memory. Tests usually start from a helper that defines an integer and a
// ten-character text column, posts one row per id named "n" plus the id, and returns to the first
// row. State carries over from step to step within a test, so the order of the calls matters: an
// expected position or event count depends on the moves and edits before it. Error texts are
// compared whole by turning a thrown exception into its message.
std::unique_ptr<TFDMemTable> MakeTable(std::initializer_list<int> ids) {
  auto t = std::make_unique<TFDMemTable>();
  t->FieldDefs()->Add("ID", ftInteger);
  t->FieldDefs()->Add("Name", ftWideString, 10);
  t->CreateDataSet();
  for (int id : ids) {
    t->Append();
    t->FieldByName("ID")->SetAsInteger(id);
    t->FieldByName("Name")->SetAsString(QStringLiteral("n%1").arg(id));
    t->Post();
  }
  t->First();
  return t;
}

// Moves the cursor: it restarts at the first record and ends on the last one with Eof set, so a
// caller that needs a position must set it afterwards. The lookup by "id" finds the column defined
// as "ID" because field names ignore case.
QList<int> Ids(TDataSet& d) {
  QList<int> out;
  d.First();
  while (!d.Eof()) {
    out.append(d.FieldByName("id")->AsInteger());
    d.Next();
  }
  return out;
}

// Gives a marker text when nothing is thrown, so a missing error shows up as a text mismatch. Only
// Exception and its descendants are caught; anything else escapes to the test framework.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

}  // namespace

TEST(DataSet, OpenPositionsAndWalkVisitsEachRecordOnce) {
  auto t = MakeTable({1, 2, 3});
  t->Close();
  EXPECT_EQ(t->State(), dsInactive);
  t->Open();  // the memory table drops its rows on Close
  // An open table without rows is at both ends at once, and RecNo 0 means there is no record.
  EXPECT_TRUE(t->Bof());
  EXPECT_TRUE(t->Eof());
  EXPECT_TRUE(t->IsEmpty());
  EXPECT_EQ(t->RecNo(), 0);
  EXPECT_FALSE(t->HasCurrentRecord());

  auto u = MakeTable({1, 2, 3});
  EXPECT_TRUE(u->Bof());
  EXPECT_FALSE(u->Eof());
  EXPECT_EQ(Ids(*u), (QList<int>{1, 2, 3}));
  EXPECT_TRUE(u->Eof());
  // The walk in Ids already set Eof by trying to go past record 3; another Next changes neither
  // Eof nor the position.
  u->Next();  // stays on the last record
  EXPECT_TRUE(u->Eof());
  EXPECT_EQ(u->RecNo(), 3);
  u->Prior();
  EXPECT_FALSE(u->Eof());
  EXPECT_EQ(u->RecNo(), 2);
  u->First();
  u->Prior();
  EXPECT_TRUE(u->Bof());
  EXPECT_EQ(u->RecNo(), 1);
  // MoveBy returns the distance really covered: from record 1 of 3, a request for 5 covers 2 and
  // sets Eof; from record 3, a request for -5 covers -2 and sets Bof.
  EXPECT_EQ(u->MoveBy(5), 2);
  EXPECT_TRUE(u->Eof());
  EXPECT_EQ(u->MoveBy(-5), -2);
  EXPECT_TRUE(u->Bof());
  // Last sets Eof by itself, without a further Next.
  u->Last();
  EXPECT_TRUE(u->Eof());
  EXPECT_EQ(u->FieldByName("ID")->AsInteger(), 3);
  u->SetRecNo(2);
  EXPECT_EQ(u->FieldByName("ID")->AsInteger(), 2);
  // Record numbers run from 1 to RecordCount. A number outside that range raises and leaves the
  // cursor where it was, on record 2.
  EXPECT_THROW(u->SetRecNo(4), EDatabaseError);
  EXPECT_THROW(u->SetRecNo(0), EDatabaseError);
  EXPECT_EQ(u->RecNo(), 2);
  EXPECT_EQ(u->RecordCount(), 3);
}

TEST(DataSet, InsertGoesBeforeAppendToTheEndDeleteMovesOn) {
  auto t = MakeTable({1, 2, 3});
  t->SetRecNo(2);
  t->Insert();
  EXPECT_EQ(t->State(), dsInsert);
  // The row being inserted counts as the current record before it is posted.
  EXPECT_TRUE(t->HasCurrentRecord());
  t->FieldByName("ID")->SetAsInteger(9);
  t->Post();
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 9);
  // The new row takes the place of the one the cursor was on: inserting 9 at record 2 of 1, 2, 3
  // gives 1, 9, 2, 3.
  EXPECT_EQ(t->RecNo(), 2);
  t->Append();
  t->FieldByName("ID")->SetAsInteger(7);
  t->Post();
  EXPECT_EQ(Ids(*t), (QList<int>{1, 9, 2, 3, 7}));

  // Record 2 is the row with id 9. Deleting it leaves 1, 2, 3, 7 with the cursor on id 2; deleting
  // the last row, 7, has no successor, so the cursor falls back to 3.
  t->SetRecNo(2);
  t->Delete();
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 2);  // the next record
  t->Last();
  t->Delete();
  EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 3);  // the previous one at the end
  EXPECT_EQ(Ids(*t), (QList<int>{1, 2, 3}));
  while (!t->IsEmpty()) t->Delete();
  EXPECT_TRUE(t->Eof());
  EXPECT_EQ(MessageOf([&] { t->Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST(DataSet, EditPostCancelAndImplicitPosting) {
  auto t = MakeTable({1, 2});
  t->Post();  // in dsBrowse: nothing
  EXPECT_EQ(t->State(), dsBrowse);

  t->Edit();
  t->FieldByName("Name")->SetAsString("changed");
  t->Next();  // moving posts a modified record
  EXPECT_EQ(t->State(), dsBrowse);
  // The post happened while leaving row 1, so the test must go back there to read the new name.
  t->First();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "changed");

  t->Edit();
  t->Next();  // unmodified: cancelled, nothing written
  EXPECT_EQ(t->State(), dsBrowse);

  t->First();
  t->Edit();
  t->FieldByName("Name")->SetAsString("lost");
  t->Cancel();
  EXPECT_EQ(t->FieldByName("Name")->AsString(), "changed");

  t->Append();
  t->FieldByName("ID")->SetAsInteger(3);
  t->Close();  // Close cancels
  t->Open();
  EXPECT_TRUE(t->IsEmpty());

  // Cancelling this implicit insert leaves no row behind.
  t->Edit();  // Edit on an empty dataset inserts
  EXPECT_EQ(t->State(), dsInsert);
  t->Cancel();
  EXPECT_TRUE(t->IsEmpty());
}

TEST(DataSet, ErrorTextsAndNamedPrefix) {
  auto t = MakeTable({1});
  EXPECT_EQ(MessageOf([&] { t->FieldByName("Nope"); }), "Field 'Nope' not found");
  // FindField answers an unknown name with null where FieldByName raises. Both ignore case and
  // return the same field object.
  EXPECT_EQ(t->FindField("nope"), nullptr);
  EXPECT_EQ(t->FindField("name"), t->FieldByName("NAME"));
  // The table is still browsing here; a field takes values only after Edit, Insert or Append.
  EXPECT_EQ(MessageOf([&] { t->FieldByName("ID")->SetAsInteger(5); }), "Dataset not in edit or insert mode");
  t->Edit();
  EXPECT_EQ(MessageOf([&] { t->FieldByName("Name")->SetAsString("12345678901"); }),
            "Field 'Name': value of 11 characters is longer than the field size 10");
  // Read-only is checked per field, even while the dataset is in edit mode.
  t->FieldByName("ID")->SetReadOnly(true);
  EXPECT_EQ(MessageOf([&] { t->FieldByName("ID")->SetAsInteger(5); }), "Field 'ID' cannot be modified");
  t->Cancel();
  // Once the dataset has a name, its messages start with that name and a colon; the checks above
  // ran without one.
  t->SetName("Orders");
  EXPECT_EQ(MessageOf([&] { t->FieldByName("x"); }), "Orders: Field 'x' not found");
  t->Close();
  EXPECT_EQ(MessageOf([&] { t->Next(); }), "Orders: Cannot perform this operation on a closed dataset");

  TFDMemTable empty;
  EXPECT_EQ(MessageOf([&] { empty.CreateDataSet(); }), "Cannot create a dataset without fields");
  EXPECT_FALSE(empty.Active());

  TFDMemTable req;
  // The last argument makes the field required. That is checked by Post, not by Append, so a row
  // may stay incomplete while it is edited.
  req.FieldDefs()->Add("A", ftInteger, 0, true);
  req.Open();
  req.Append();
  EXPECT_EQ(MessageOf([&] { req.Post(); }), "Field 'A' must have a value");
  EXPECT_EQ(req.State(), dsInsert);  // a failed post keeps the edit
  req.FieldByName("A")->SetAsInteger(1);
  req.Post();
  EXPECT_EQ(req.RecordCount(), 1);
}

TEST(DataSet, RecordsReadWithoutMoving) {
  auto t = MakeTable({1, 2, 3});
  t->SetRecNo(2);
  // RecordText and RecordValue take a zero-based row and field index, whereas RecNo counts from 1:
  // row 2, field 1 is the name in record 3. A row past the end reads as null instead of raising.
  EXPECT_EQ(t->RecordText(2, 1), "n3");
  EXPECT_EQ(VarToInt(t->RecordValue(0, 0)), 1);
  EXPECT_EQ(t->RecordValue(9, 0).VType(), varNull);
  t->Edit();
  t->FieldByName("Name")->SetAsString("edited");
  EXPECT_EQ(t->RecordText(1, 1), "edited");  // the row being edited shows the edit
  EXPECT_EQ(t->CurrentRow(), 1);
  EXPECT_EQ(t->RecNo(), 2);  // nothing moved
  t->Cancel();
  // The edit lived only in the pending row, so after Cancel the stored name is back.
  EXPECT_EQ(t->RecordText(1, 1), "n2");
  t->Refresh();  // the memory table keeps its rows and the place
  EXPECT_EQ(t->RecordCount(), 3);
  EXPECT_EQ(t->RecNo(), 2);
}

TEST(DataSet, LocateMatchesFirstOrStays) {
  TFDMemTable t;
  t.FieldDefs()->Add("ID", ftInteger);
  t.FieldDefs()->Add("City", ftWideString, 20);
  t.FieldDefs()->Add("Price", ftFloat);
  t.CreateDataSet();
  struct Row {
    int id;
    const char* city;
    double price;
  };
  for (Row r : {Row{1, "Ankara", 1.5}, Row{2, "Berlin", 2.5}, Row{3, "ankara", 3.5}, Row{4, "Bern", 2.5}}) {
    t.Append();
    t.FieldByName("ID")->SetAsInteger(r.id);
    t.FieldByName("City")->SetAsString(r.city);
    t.FieldByName("Price")->SetAsFloat(r.price);
    t.Post();
  }
  struct Case {
    const char* fields;
    Variant key;
    TLocateOptions options;
    int expectId;  // 0: not found, cursor stays
  };
  // The search starts at the first row, not at the cursor: from record 2, "ANKARA" without case
  // finds id 1, not 3. A partial "Ber" meets Berlin before Bern. Several fields are separated by
  // semicolons and take an array of keys, all of which must match. Numbers are not rounded to fit:
  // 2.5 does not find id 2, nor does 2 find a price of 2.5.
  const Case cases[] = {
      {"City", Variant("ankara"), {}, 3},
      {"City", Variant("ANKARA"), {loCaseInsensitive}, 1},
      {"City", Variant("Ber"), {}, 0},
      {"City", Variant("Ber"), {loPartialKey}, 2},
      {"City;Price", VarArrayOf({Variant("Bern"), Variant(2.5)}), {}, 4},
      {"ID", Variant("3"), {}, 3},       // converts to the field's type
      {"ID", Variant("abc"), {}, 0},     // does not convert: matches nothing
      {"ID", Variant(2.5), {}, 0},
      {"Price", Variant(qint32(2)), {}, 0},
      {"Price", Variant("3.5"), {}, 3},
  };
  for (const Case& c : cases) {
    // A fixed start on id 2 makes a failed search visible: the cursor must still be there
    // afterwards.
    t.SetRecNo(2);
    bool found = t.Locate(c.fields, c.key, c.options);
    SCOPED_TRACE(c.fields);
    EXPECT_EQ(found, c.expectId != 0);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), c.expectId ? c.expectId : 2);
  }
  // An unknown field name is an error, not a search without a result.
  EXPECT_THROW(t.Locate("Nope", Variant(1)), EDatabaseError);
}

TEST(DataSource, CountsChangesUnlessControlsDisabled) {
  auto t = MakeTable({1, 2, 3});
  // Declared before the source, so it outlives the handlers that hold its address.
  struct Counter {
    int data = 0, state = 0;
    TField* lastField = nullptr;
  } c;
  TDataSource src;
  src.OnDataChange = TDataChangeEvent{};
  // Make pairs the address of the counter with a captureless function, which gets that address
  // back as its first argument and casts it to reach the counts.
  static_cast<TMethod&>(src.OnDataChange) = TEventOf<TObject*, TField*>::Make(&c, [](void* d, TObject*, TField* f) {
    static_cast<Counter*>(d)->data++;
    static_cast<Counter*>(d)->lastField = f;
  });
  static_cast<TMethod&>(src.OnStateChange) =
      TEventOf<TObject*>::Make(&c, [](void* d, TObject*) { static_cast<Counter*>(d)->state++; });
  src.SetDataSet(t.get());

  t->Next();
  EXPECT_EQ(c.data, 1);
  t->Edit();
  EXPECT_EQ(c.state, 1);
  t->FieldByName("Name")->SetAsString("x");
  EXPECT_EQ(c.data, 2);
  // A field edit names the changed field in the event.
  EXPECT_EQ(c.lastField, t->FieldByName("Name"));
  t->Post();
  EXPECT_EQ(c.state, 2);

  c = {};
  // Disabling nests: two calls need two matching EnableControls before events flow again, so the
  // moves and the Edit below stay silent after the first one.
  t->DisableControls();
  t->DisableControls();
  t->First();
  t->Next();
  t->Edit();
  t->EnableControls();
  EXPECT_EQ(c.data + c.state, 0);
  t->EnableControls();  // the last one reports the state change and the whole dataset
  EXPECT_EQ(c.state, 1);
  EXPECT_EQ(c.data, 1);
  t->Cancel();

  // Clears what Cancel has just counted.
  c = {};
  src.SetEnabled(false);
  t->Next();
  EXPECT_EQ(c.data, 0);
  src.SetEnabled(true);

  t.reset();  // freeing the dataset clears the reference
  EXPECT_EQ(src.DataSet(), nullptr);
}

TEST(DataSource, LinksHearScrollsAndFreedSourceDetaches) {
  // The link is declared before the table and the source, so it is still alive when the source
  // goes away at the end of the inner block.
  struct Link : TDataLink {
    int scrolls = 0, changes = 0, active = 0;
    void DataSetScrolled() override { ++scrolls; }
    void DataSetChanged() override { ++changes; }
    void ActiveChanged() override { ++active; }
  } link;
  auto t = MakeTable({1, 2});
  {
    TDataSource src;
    src.SetDataSet(t.get());
    link.SetDataSource(&src);
    EXPECT_TRUE(link.Active());
    t->Next();
    t->Append();
    t->FieldByName("ID")->SetAsInteger(3);
    t->Post();
    // Only Next counts as a scroll; the Append and Post after it add one DataSetChanged and no
    // scroll.
    EXPECT_EQ(link.scrolls, 1);
    EXPECT_EQ(link.changes, 1);
    // Close and Open are measured from this count, because attaching may already have reported a
    // change. Each of the two adds one call.
    int active = link.active;
    t->Close();
    t->Open();
    EXPECT_EQ(link.active, active + 2);
  }
  EXPECT_EQ(link.DataSource(), nullptr);
  t->Next();  // the freed source is no longer called
}
