/*
 * Feeds small JSON texts to the dataset and checks three things: the columns inferred, the rows as
 * they serialise back, and the cursor or edit state afterwards. Loaded datasets mostly come
 * through Load, which owns them for the length of a test, and schemas go through Columns, which
 * flattens them into one string so that a mismatch shows the whole schema. The tests share no
 * dataset. The date test also changes the process time zone and has to put it back.
 */
#include "services/data/jsonquery/json_query.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

// Has to stay in the global namespace: googletest finds it by argument-dependent lookup on
// QString, which would not see it inside the unnamed namespace below.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// No owner is passed, so the unique_ptr alone frees the dataset.
std::unique_ptr<TQvJsonQuery> Load(const QString& json) {
  return std::unique_ptr<TQvJsonQuery>(TQvJsonQuery::CreateFromJSON(json));
}

// Gives "name:type:size" for each column, separated by spaces, as in "a:bool:0 b:float:0". A type
// other than the three tested for prints as "wide".
QString Columns(const TQvJsonQuery& q) {
  QStringList out;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const TField* f = q.Fields(i);
    const char* type = f->DataType() == ftBoolean ? "bool" : f->DataType() == ftFloat ? "float"
                       : f->DataType() == ftWideMemo ? "memo" : "wide";
    out << QStringLiteral("%1:%2:%3").arg(f->FieldName(), QLatin1String(type)).arg(f->Size());
  }
  return out.join(u' ');
}

TEST(JsonQueryLoad, UnusableTextGivesAClosedDataset) {
  for (const char* text : {"[]", "{}", "{\"data\":{}}", "[1,2,3]", "not json", "", "{\"data\":[]}", "[[1]]"}) {
    auto q = Load(QString::fromLatin1(text));
    EXPECT_FALSE(q->Active()) << text;
    EXPECT_EQ(q->FieldCount(), 0) << text;
    EXPECT_EQ(q->RowCount(), 0) << text;
    EXPECT_FALSE(q->Found()) << text;
    EXPECT_EQ(q->GetJSONString(), "[]") << text;
    // The text comes back line by line with a break after each, so "[]" returns as "[]\r\n", while
    // the empty text has no line and stays empty.
    EXPECT_EQ(q->JSONText(), QString::fromLatin1(text) + (*text ? "\r\n" : "")) << text;
  }
}

TEST(JsonQueryLoad, InferenceCases) {
  // A text column is as wide as its longest text: "TRUE" and false give 5, from "false". A number
  // beside a text turns the column to text, so 1 reads back as "1". A nested object is stored as
  // its escaped JSON, where the one letter ğ takes six characters and brings the width to 14.
  struct Case {
    const char* Json;
    const char* Columns;
    const char* Rows;  // GetJSONString
  } cases[] = {
      {"{\"status\":true,\"data\":[{\"a\":1}]}", "a:float:0", "[{\"a\":1}]"},
      {"[{\"a\":1},{\"a\":\"x\"}]", "a:wide:1", "[{\"a\":\"1\"},{\"a\":\"x\"}]"},
      {"[{\"a\":null}]", "a:wide:1", "[{\"a\":null}]"},
      {"[{\"a\":true},{\"b\":2.5}]", "a:bool:0 b:float:0", "[{\"a\":true,\"b\":null},{\"a\":null,\"b\":2.5}]"},
      // A key spelt differently still reads its row's value.
      {"[{\"Name\":\"a\"},{\"name\":\"b\"}]", "Name:wide:1", "[{\"Name\":\"a\"},{\"Name\":\"b\"}]"},
      {"[{\"n\":{\"k\":\"ğ\"}}]", "n:wide:14", "[{\"n\":\"{\\\"k\\\":\\\"\\\\u011F\\\"}\"}]"},
      {"[{\"b\":\"TRUE\"},{\"b\":false}]", "b:wide:5", "[{\"b\":\"TRUE\"},{\"b\":\"false\"}]"},
      {"[5,{\"a\":\"ü\"}]", "a:wide:1", "[{\"a\":\"\\u00FC\"}]"},
  };
  for (const Case& c : cases) {
    // The inputs hold raw non-ASCII letters and need UTF-8; the expected strings are plain ASCII
    // because the output escapes such letters.
    auto q = Load(QString::fromUtf8(c.Json));
    EXPECT_EQ(Columns(*q), QString::fromLatin1(c.Columns)) << c.Json;
    EXPECT_EQ(q->GetJSONString(), QString::fromLatin1(c.Rows)) << c.Json;
    EXPECT_TRUE(q->Found()) << c.Json;
    // Loading leaves the cursor on the first row, also where a leading element that is no object
    // was skipped.
    EXPECT_EQ(q->RecNo(), 1) << c.Json;
  }
}

TEST(JsonQueryLoad, LongTextsBecomeAMemoAndNothingIsCut) {
  const QString big(40000, u'x');
  // Tests both sides of the limit: 40000 characters need a memo, exactly 32767 still fit a wide
  // string.
  auto q = Load(QStringLiteral("[{\"t\":\"%1\",\"s\":\"%2\"}]").arg(big, QString(32767, u'y')));
  EXPECT_EQ(Columns(*q), "t:memo:0 s:wide:32767");
  EXPECT_EQ(q->Fields(0)->AsString(), big);
  auto back = Load(q->GetJSONString());
  EXPECT_EQ(back->Fields(0)->AsString().size(), 40000);
}

TEST(JsonQueryEdit, SoftDeleteKeepsTheRowAndNeverInserts) {
  auto q = Load("[{\"id\":\"1\",\"Rec_Deleted\":0},{\"id\":\"2\",\"Rec_Deleted\":0}]");
  // The cursor is on the first row after loading, so id 1 is the one marked.
  q->Delete();
  EXPECT_EQ(q->RowCount(), 2);
  EXPECT_EQ(q->GetJSONString(), "[{\"id\":\"1\",\"Rec_Deleted\":1},{\"id\":\"2\",\"Rec_Deleted\":0}]");
  q->Append();
  q->Delete();  // the pending insert goes
  EXPECT_EQ(q->RowCount(), 2);
  EXPECT_EQ(q->State(), dsBrowse);
  // Without a "Rec_Deleted" column the row really goes.
  auto plain = Load("[{\"id\":\"1\"},{\"id\":\"2\"}]");
  plain->Delete();
  EXPECT_EQ(plain->RowCount(), 1);
}

TEST(JsonQueryEdit, PostWithDatesUsesLocalTimeAndLeavesOtherFields) {
  // A null result means the variable was not set, which the restore at the end tells apart from an
  // empty value.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Istanbul");
  // Makes the C library read TZ again; setting the variable alone need not change local time.
  tzset();
  // The 24-character fillers set the column widths, leaving room for the 20-character ISO text
  // assigned below.
  auto q = Load(
      "[{\"OrderDate\":\"xxxxxxxxxxxxxxxxxxxxxxxx\",\"DateExplanation\":\"2024-03-05T10:20:30Z\",\"Birthday\":\"2024-03-05T10:20:30Z\","
      "\"ShipDate\":\"xxxxxxxxxxxxxxxxxxxxxxxx\",\"DueDate\":\"xxxxxxxxxxxxxxxxxxxxxxxx\"}]");
  q->Edit();
  q->FieldByName("OrderDate")->SetAsString("2024-03-05T10:20:30Z");
  q->FieldByName("ShipDate")->SetAsString("not a date");
  // Not ISO 8601, so it is read by the process-wide date settings; the expected result takes it as
  // 5 March, day first.
  q->FieldByName("DueDate")->SetAsString("05.03.2024 09:08:07");
  q->Post(true);
  EXPECT_EQ(q->State(), dsBrowse);
  // 10:20:30 UTC is 13:20:30 in the zone set above, three hours ahead.
  EXPECT_EQ(q->FieldByName("OrderDate")->AsString(), "2024-03-05 13:20:30");
  EXPECT_EQ(q->FieldByName("DateExplanation")->AsString(), "2024-03-05T10:20:30Z");
  EXPECT_EQ(q->FieldByName("Birthday")->AsString(), "2024-03-05T10:20:30Z");
  EXPECT_EQ(q->FieldByName("ShipDate")->AsString(), "not a date");
  EXPECT_EQ(q->FieldByName("DueDate")->AsString(), "2024-03-05 09:08:07");
  // The checks above are EXPECTs, so a failed one still gets to this restore.
  if (oldTz.isNull()) qunsetenv("TZ");
  else qputenv("TZ", oldTz);
  tzset();
}

TEST(JsonQueryRead, ValueFieldNameKeyLocate) {
  auto q = Load("[{\"a\":\"x1\",\"b\":1},{\"a\":\"Y2\",\"b\":2},{\"a\":\"z3\",\"b\":3}]");
  // Moves off the first row to prove that Value puts the cursor back after reading another row.
  q->SetRecNo(3);
  EXPECT_EQ(q->Value(0, 0), "x1");
  EXPECT_EQ(q->RecNo(), 3);
  // Rows count from 0, so 3 is one past the last of the three rows.
  EXPECT_EQ(q->Value(3, 0), "");
  EXPECT_EQ(q->Value(0, 2), "");
  EXPECT_EQ(q->FieldName(1), "b");
  EXPECT_EQ(q->FieldName(2), "");
  EXPECT_TRUE(q->IfFieldExists("A"));
  EXPECT_FALSE(q->IfFieldExists("c"));
  // "y" finds "Y2": the match ignores case and accepts the start of the value.
  EXPECT_TRUE(q->KeyLocate("a", "y"));
  EXPECT_EQ(q->RecNo(), 2);
  EXPECT_FALSE(q->KeyLocate("a", "q"));
  TQvJsonQuery closed;
  EXPECT_FALSE(closed.KeyLocate("a", "x"));
  EXPECT_EQ(closed.Value(0, 0), "");
}

TEST(JsonQueryLoad, AMemberWithoutANameGivesNoColumn) {
  // The second object has only the nameless member, yet it still counts as a row.
  auto q = Load("[{\"\":\"x\",\"a\":1},{\"\":2}]");
  EXPECT_EQ(Columns(*q), "a:float:0");
  EXPECT_EQ(q->RowCount(), 2);
  EXPECT_TRUE(Load("[{\"\":1}]")->FieldCount() == 0);
}

TEST(JsonQueryJson, JsonLinesAreTheQuerysOwnList) {
  auto q = Load("[{\"a\":1}]");
  auto* own = dynamic_cast<TStringList*>(q->JSONLines());
  ASSERT_NE(own, nullptr);
  own->SetText("[{\"c\":\"x\"}]");  // editing the list does not rebuild
  EXPECT_EQ(Columns(*q), "a:float:0");
  // Source and target are the same list here, so the copy must not empty the list before reading
  // it.
  q->SetJSONLines(q->JSONLines());  // the own list given back rebuilds from it
  EXPECT_EQ(Columns(*q), "c:wide:1");
  TQvJsonLines other;
  other.SetText("[{\"d\":true}]");
  q->SetJSONLines(&other);
  EXPECT_EQ(Columns(*q), "d:bool:0");
  EXPECT_NE(q->JSONLines(), &other);  // copied
  q->SetJSONLines(nullptr);
  EXPECT_EQ(q->JSONText(), "[]\r\n");
  EXPECT_EQ(q->FieldCount(), 0);
}

TEST(JsonQueryJson, WritingJsonRebuildsAndSerialisesAnyDataset) {
  auto q = Load("[{\"a\":1}]");
  q->SetJSONText("[{\"b\":true}]");
  EXPECT_EQ(Columns(*q), "b:bool:0");
  q->SetJSONText("[]");
  EXPECT_EQ(q->FieldCount(), 0);
  TFDMemTable table;
  table.FieldDefs()->Add("i", ftInteger);
  table.FieldDefs()->Add("s", ftString, 10);
  table.CreateDataSet();
  table.Append();
  table.FieldByName("i")->SetAsInteger(7);
  table.FieldByName("s")->SetAsString("ä\n");
  table.Post();
  // A row posted with nothing set serialises each field as null rather than leaving it out.
  table.Append();
  table.Post();
  EXPECT_EQ(TQvJsonQuery::DataSetToJSONString(&table), "[{\"i\":7,\"s\":\"\\u00E4\\n\"},{\"i\":null,\"s\":null}]");
  EXPECT_EQ(TQvJsonQuery::DataSetToJSONString(nullptr), "[]");
}

} // namespace
