// The cloud tables model: readers of template replies and the default query.
#include "ide/cloud/cloudtables.h"

#include "ide/model/appcontext.h"
#include "platform/json/json.h"

#include <gtest/gtest.h>

namespace {

// The returned pointer owns the parsed array. The tests pass get() of a temporary, which dies at
// the end of that statement, so the tables checked afterwards must hold their own text and not
// point into the JSON.
std::unique_ptr<JsonArray> Arr(const char* text) { return ParseJsonArray(QByteArray(text)); }

}  // namespace

TEST(CloudTables, RowsToTableKeepsFirstSeenColumnsAndExactLookups)
{
  // Columns are collected ignoring case but cells are looked up exactly. The "b" of the second row
  // adds no column because "B" exists, yet its 3 does not land under "B" either, so that row is
  // all empty. A null also reads as empty text, and the 7 is no object and gives no row.
  const TCloudQueryTable t = JsonRowsToQueryTable(Arr(R"([{"a":1,"B":2},{"b":3,"c":null},7])").get());
  EXPECT_EQ(t.Columns, (QStringList{"a", "B", "c"}));
  ASSERT_EQ(t.Rows.size(), 2);
  EXPECT_EQ(t.Rows[0], (QStringList{"1", "2", ""}));
  EXPECT_EQ(t.Rows[1], (QStringList{"", "", ""}));
}

TEST(CloudTables, QueryResultSets)
{
  // Each inner array is one result set, and an empty one keeps its place, so the index of a set
  // matches its position in the reply.
  QList<TCloudQueryTable> sets = ParseQueryResults(Arr(R"([[{"x":1}],[],[{"y":"z"}]])").get());
  ASSERT_EQ(sets.size(), 3);
  EXPECT_TRUE(sets[1].Columns.isEmpty());
  EXPECT_TRUE(sets[1].Rows.isEmpty());
  EXPECT_EQ(sets[2].Rows[0], QStringList{"z"});
  EXPECT_TRUE(ParseQueryResults(Arr("[1,2]").get()).isEmpty());
  // A flat array of objects counts as a single set, while the plain numbers above give none.
  EXPECT_EQ(ParseQueryResults(Arr(R"([{"k":true}])").get()).size(), 1);
  EXPECT_TRUE(ParseQueryResults(nullptr).isEmpty());
}

TEST(CloudTables, TableListAndIds)
{
  // The entry with a blank name is dropped, which leaves three tables. In the field list the 3 is
  // skipped, but the object without a name is kept with an empty one.
  const QList<TCloudTableInfo> tables = ParseProjectTables(
      Arr(R"([{"tableName":"   "},{"TableName":"T","id":"7","fields":[{"name":"A","type":"int"},3,{"Type":"x"}]},)"
          R"({"tableName":"Z","id":0,"Id":9,"Fields":5},{"tableName":"S","id":"0","Id":9}])")
          .get());
  ASSERT_EQ(tables.size(), 3);
  EXPECT_EQ(tables[0].TableName, "T");
  EXPECT_EQ(tables[0].Id, 7);
  ASSERT_EQ(tables[0].Fields.size(), 2);
  EXPECT_EQ(tables[0].Fields[0].FieldType, "int");
  EXPECT_EQ(tables[0].Fields[1].Name, "");
  // A numeric 0 in "id" is taken as the id, whereas the text "0" of the next table gives way to
  // "Id" and yields 9.
  EXPECT_EQ(tables[1].Id, 0);
  EXPECT_TRUE(tables[1].Fields.isEmpty());
  EXPECT_EQ(tables[2].Id, 9);
}

TEST(CloudTables, TableFlag)
{
  // The alias "isTable" decides once it is present: "yes" is not true, and the true under
  // "IsTable" is not consulted. The text form of true is matched ignoring case.
  EXPECT_FALSE(ParseProjectIsTable(Arr(R"([{"isTable":"yes","IsTable":true}])").get()));
  EXPECT_TRUE(ParseProjectIsTable(Arr(R"([{"IsTable":"tRUE"}])").get()));
  EXPECT_FALSE(ParseProjectIsTable(Arr("[]").get()));
  EXPECT_FALSE(ParseProjectIsTable(Arr("[\"x\"]").get()));
}

TEST(CloudTables, SchemaGridFromFourResultSets)
{
  // The expected headings and the Yes/No words are English, so state left in the app context by an
  // earlier test is dropped first.
  ResetAppContextForTesting();
  // The sets are told apart by position: columns first, keys second, references fourth. The key
  // row joins its column ignoring case ("id" to "Id"), a missing length shows as 0, and a
  // reference without a column is written as the table name alone.
  const TCloudQueryTable t = ParseTableSchema(
      Arr(R"([[{"ColumnName":"Id","DataType":"int","IsNullable":false,"IsIdentity":1}],)"
          R"([{"columnName":"id","KeyName":"PK_T"}],[],)"
          R"([{"ReferencingTable":"Orders","ReferencingColumn":"TId"},{"referencingTable":"Lines"}]])")
          .get());
  EXPECT_EQ(t.Columns, (QStringList{"Column", "Type", "Length", "Nullable", "Identity", "Key", "Referenced by"}));
  ASSERT_EQ(t.Rows.size(), 1);
  EXPECT_EQ(t.Rows[0], (QStringList{"Id", "int", "0", "No", "Yes", "PK_T", "Orders.TId; Lines"}));
}

TEST(CloudTables, SchemaShapes)
{
  // Rows with just name and type do not become the schema grid. They are shown as a plain table
  // with their own columns, and even the row with the empty name stays.
  TCloudQueryTable t = ParseTableSchema(Arr(R"([{"name":"A","type":"int"},{"Name":"","Type":"x"}])").get());
  EXPECT_EQ(t.Columns, (QStringList{"name", "type"}));
  ASSERT_EQ(t.Rows.size(), 2);
  EXPECT_EQ(t.Rows[1], (QStringList{"", "x"}));
  // With columnName and dataType the seven-column grid is built, so index 2 is the length and
  // index 5 the key, empty here because no key set came along.
  t = ParseTableSchema(Arr(R"([{"columnName":"C","dataType":"text","maxLength":"40"}])").get());
  ASSERT_EQ(t.Rows.size(), 1);
  EXPECT_EQ(t.Rows[0][2], "40");
  EXPECT_EQ(t.Rows[0][5], "");
  t = ParseTableSchema(Arr(R"([[{"q":1}]])").get());
  EXPECT_EQ(t.Columns, QStringList{"q"});
  EXPECT_TRUE(ParseTableSchema(Arr("[[]]").get()).Columns.isEmpty());
  EXPECT_TRUE(ParseTableSchema(nullptr).Rows.isEmpty());
}

TEST(CloudTables, SelectTopQuery)
{
  // The name is trimmed before it goes into the statement, and both lines end in CR LF.
  EXPECT_EQ(BuildSelectTopQuery(QStringLiteral("  Customers ")), "SELECT TOP (1000) *\r\nFROM Customers;\r\n");
}
