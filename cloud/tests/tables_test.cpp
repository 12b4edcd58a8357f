// Cloud tables: listing, schema and raw SQL in the project's own database only.
#include "cloudtest.h"

#include <QElapsedTimer>

using namespace qvcloud;
using namespace qvcloud::test;

// Sends listing, schema and raw SQL requests to the service and compares status codes, messages
// and, in places, the exact JSON. Sql takes the firm, project and token separately, so a test can
// pair one member's token with another's project; SqlA fixes all three to Alice's. Statements
// change the project's database, so order matters within a test: a table or row made by one call
// shows up in the next. The TOP rewriting test needs no service and calls the conversion function
// directly.
class TablesTest : public CloudTest {
protected:
  TAnswer Sql(const QString& project, const QString& firm, const QString& text, const QByteArray& token) {
    return Post("Template/ExecuteQuery", Body({{"firmGuid", firm}, {"projectGuid", project}, {"queryText", text}}),
                token);
  }
  TAnswer SqlA(const QString& text) { return Sql(kProjectA, kFirmA, text, AliceToken()); }
};

TEST_F(TablesTest, ProjectTablesAndSchema) {
  TAnswer a = Post("Template/ProjectTables", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), AliceToken());
  ASSERT_EQ(a.Status, 200);
  // Compared as text, so key order and the empty message count too. It also fixes the starting
  // point: Orders is the only table before the CREATE below.
  EXPECT_EQ(a.Body, R"({"status":true,"message":"","data":[{"id":1,"tableName":"Orders","fields":[)"
                    R"({"name":"Id","type":"INTEGER"},{"name":"Item","type":"TEXT"}]}]})");
  // Both statements must succeed, though only Lines is listed afterwards. Its reference to Orders
  // is what the schema request below reports from the Orders side.
  ASSERT_EQ(SqlA("CREATE TABLE Lines (Id INTEGER PRIMARY KEY, OrderId INTEGER NOT NULL REFERENCES Orders(Id), "
                 "Note VARCHAR(40)); CREATE TABLE \"bad name\" (x)")
                .Status,
            200);
  a = Post("Template/ProjectTables", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}}), AliceToken());
  ASSERT_EQ(a.Data()->Count(), 2);  // "bad name" is not a plain identifier: not served
  EXPECT_EQ(a.Data()->At(1)->AsObject()->GetString("tableName"), "Lines");

  // The lower-case name still finds Orders, and the key name PK_orders below carries the spelling
  // of the request.
  TAnswer s = Post("Template/TableSchema", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"tableName", "orders"}}),
                   AliceToken());
  ASSERT_EQ(s.Status, 200) << s.Body.constData();
  ASSERT_EQ(s.Data()->Count(), 4);
  const JsonArray* cols = s.Data()->At(0)->AsArray();
  ASSERT_EQ(cols->Count(), 2);
  EXPECT_EQ(cols->At(0)->AsObject()->GetString("ColumnName"), "Id");
  EXPECT_TRUE(cols->At(0)->AsObject()->GetBoolean("IsIdentity"));
  EXPECT_EQ(s.Data()->At(1)->AsArray()->At(0)->AsObject()->GetString("KeyName"), "PK_orders");
  EXPECT_EQ(s.Data()->At(3)->AsArray()->At(0)->AsObject()->GetString("ReferencingTable"), "Lines");
  TAnswer lines = Post("Template/TableSchema",
                       Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"tableName", "Lines"}}), AliceToken());
  // Index 2 is Note, after Id and OrderId. VARCHAR(40) comes back split into type and length.
  const JsonObject* note = lines.Data()->At(0)->AsArray()->At(2)->AsObject();
  EXPECT_EQ(note->GetString("DataType"), "VARCHAR");
  EXPECT_EQ(note->GetInteger("MaxLength"), 40);
  EXPECT_TRUE(note->GetBoolean("IsNullable"));
  EXPECT_EQ(Post("Template/TableSchema", Body({{"firmGuid", kFirmA}, {"projectGuid", kProjectA}, {"tableName", "x'--"}}),
                 AliceToken())
                .Status,
            404);
}

TEST_F(TablesTest, StatementsAndResultSets) {
  // Four statements give three result sets: INSERT adds none, while the SELECT with WHERE 0 adds
  // an empty array. Orders already held one row, so Simit gets Id 2 and the count is 2.
  TAnswer a = SqlA("INSERT INTO Orders (Item) VALUES ('Simit'); SELECT Id, Item FROM Orders ORDER BY Id; "
                   "SELECT count(*) AS n, NULL AS nothing, 2.5 AS half FROM Orders; SELECT * FROM Orders WHERE 0;");
  ASSERT_EQ(a.Status, 200) << a.Body.constData();
  EXPECT_EQ(a.Body, R"({"status":true,"message":"","data":[[{"Id":1,"Item":"\u00C7ay"},{"Id":2,"Item":"Simit"}],)"
                    R"([{"n":2,"nothing":null,"half":2.5}],[]]})");
  // SQLite has no TOP, so this succeeds only if the text is rewritten first. Orders has two rows
  // by now, so one returned row shows that the limit worked.
  a = SqlA("SELECT TOP (1) *\r\nFROM Orders;\r\n");
  ASSERT_EQ(a.Status, 200) << a.Body.constData();
  EXPECT_EQ(a.Data()->At(0)->AsArray()->Count(), 1);
  a = SqlA("SELEC nonsense");
  EXPECT_EQ(a.Status, 400);
  EXPECT_EQ(a.Message(), "near \"SELEC\": syntax error");
  EXPECT_EQ(SqlA("SELECT * FROM Missing").Message(), "no such table: Missing");
}

TEST_F(TablesTest, DangerousStatementsAreRefused) {
  for (const char* sql : {"ATTACH DATABASE '/tmp/x.db' AS x", "PRAGMA table_info(Orders)", "DETACH DATABASE main",
                          "SELECT load_extension('/tmp/evil.so')", "SELECT * FROM pragma_table_info('Orders')"}) {
    TAnswer a = SqlA(sql);
    EXPECT_EQ(a.Status, 400) << sql;
    EXPECT_FALSE(a.Ok()) << sql;
  }
  // 100,000,000 bytes is below SQLite's default limit of 1,000,000,000, so this error depends on a
  // lower limit being set.
  TAnswer huge = SqlA("SELECT length(zeroblob(100000000))");
  EXPECT_EQ(huge.Status, 400);
  EXPECT_EQ(huge.Message(), "string or blob too big");
  // The store of the service is not reachable from a project's database.
  EXPECT_EQ(SqlA("SELECT * FROM members").Status, 400);
}

TEST_F(TablesTest, AnotherProjectsTablesAreInvisible) {
  const QByteArray bob = BobToken();
  EXPECT_EQ(Sql(kProjectA, kFirmA, "SELECT * FROM Orders", bob).Status, 403);
  // With his own project Bob gets past the access check, and the error now comes from SQLite: his
  // database has no Orders.
  TAnswer own = Sql(kProjectB, kFirmB, "SELECT * FROM Orders", bob);
  EXPECT_EQ(own.Status, 400);
  EXPECT_EQ(own.Message(), "no such table: Orders");
  TAnswer tables = Post("Template/ProjectTables", Body({{"firmGuid", kFirmB}, {"projectGuid", kProjectB}}), bob);
  EXPECT_EQ(tables.Data()->Count(), 0);
}

TEST_F(TablesTest, RunawayQueryStopsAfterFiveSeconds) {
  QElapsedTimer t;
  t.start();
  // The recursion has no end condition, so only the time limit can stop it.
  TAnswer a = SqlA("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
  EXPECT_EQ(a.Status, 400);
  EXPECT_EQ(a.Message(), "The query took longer than 5 seconds and was stopped.");
  EXPECT_LT(t.elapsed(), 15000);
  // This recursion ends by itself after 10001 rows, so the refusal concerns the size of the
  // result, not endless running.
  TAnswer big = SqlA("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 10001) SELECT x FROM c");
  EXPECT_EQ(big.Status, 400);
}

TEST(SqlText, TopBecomesLimit) {
  // LIMIT goes before the closing semicolon. The line break inside the query stays and the one at
  // the end is dropped.
  EXPECT_EQ(SqlServerTopToLimit("SELECT TOP (1000) *\r\nFROM Orders;\r\n"), "SELECT *\r\nFROM Orders LIMIT 1000;");
  EXPECT_EQ(SqlServerTopToLimit("select top(5) a from t"), "SELECT a from t LIMIT 5;");
  EXPECT_EQ(SqlServerTopToLimit("SELECT * FROM t"), "SELECT * FROM t");
  // With a second statement the text stays unchanged; a LIMIT put at the end would land on the
  // DELETE.
  EXPECT_EQ(SqlServerTopToLimit("SELECT TOP (1) * FROM t; DELETE FROM t"), "SELECT TOP (1) * FROM t; DELETE FROM t");
}

TEST_F(TablesTest, CreateTableMakesTheProjectATableProject) {
  const QByteArray bob = BobToken();
  auto isTable = [&] {
    return Post("Projects/ProjectIsTable", Body({{"firmGuid", kFirmB}, {"projectGuid", kProjectB}}), bob)
        .First()
        ->GetBoolean("isTable");
  };
  EXPECT_FALSE(isTable());
  // A query that creates nothing must leave the project's kind as it was, even though it ran
  // successfully.
  EXPECT_EQ(Sql(kProjectB, kFirmB, "SELECT 1", bob).Status, 200);
  EXPECT_FALSE(isTable());
  ASSERT_EQ(Sql(kProjectB, kFirmB, "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Body TEXT); "
                                   "INSERT INTO Notes (Body) VALUES ('hi')", bob)
                .Status,
            200);
  EXPECT_TRUE(isTable());
  TAnswer t = Post("Template/ProjectTables", Body({{"firmGuid", kFirmB}, {"projectGuid", kProjectB}}), bob);
  ASSERT_EQ(t.Data()->Count(), 1);
  EXPECT_EQ(t.First()->GetString("tableName"), "Notes");
}
