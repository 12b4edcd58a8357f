// SQLite through TFDConnection and TFDQuery: types, parameters, statements, write-back.
#include "platform/data/datasource.h"
#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/data/sqlite/sqlitequery.h"
#include "platform/data/sqlite/sqlitetypes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs TFDConnection and TFDQuery against a real database file: typed reads, parameter binding,
// write-back of edits, refresh, transactions and teardown. The fixture opens a connection on a new
// file for every test that uses it and attaches one query; the tests create their tables with
// ExecSQL, set the query's SQL, open it and compare fields. Where edits must have reached the
// database, a second query reads them back. MessageOf returns the text of the error a callable
// raises, or a fixed marker if there is none, so a missing error fails the comparison.
QString MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

// Members are destroyed in reverse order: first the query, then the connection, and last the
// directory, so the file is removed only after both have let go of it. Keep the directory first
// when adding members.
class Sqlite : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    con.Params().SetValues("DriverID", "SQLite");
    con.Params().SetValues("Database", dir.filePath("t.db"));
    con.Open();
    q.SetConnection(&con);
  }
  QTemporaryDir dir;
  TFDConnection con;
  TFDQuery q;
};

}  // namespace

TEST(SqliteTypes, DeclaredTypeMapsInOrder) {
  struct Case {
    const char* decl;
    TFieldType type;
    int size;
  };
  // DATETIME contains both DATE and TIME, and TIMESTAMP contains TIME, yet both must give
  // ftDateTime. A length counts only for text: VARCHAR(20) gives size 20, NUMERIC(10,2) gives 0,
  // and CHAR(0) has no usable length and becomes a memo.
  const Case cases[] = {
      {"BOOLEAN", ftBoolean, 0},   {"bit", ftBoolean, 0},          {"DATETIME", ftDateTime, 0},
      {"TIMESTAMP", ftDateTime, 0}, {"DATE", ftDate, 0},           {"TIME", ftTime, 0},
      {"INTEGER", ftLargeint, 0},  {"BIGINT", ftLargeint, 0},      {"VARCHAR(20)", ftWideString, 20},
      {"NCHAR(3)", ftWideString, 3}, {"TEXT", ftWideMemo, 0},      {"CLOB", ftWideMemo, 0},
      {"BLOB", ftBlob, 0},         {"REAL", ftFloat, 0},           {"DOUBLE PRECISION", ftFloat, 0},
      {"FLOAT", ftFloat, 0},       {"NUMERIC(10,2)", ftFloat, 0},  {"DECIMAL", ftFloat, 0},
      {"", ftUnknown, 0},          {"WHATEVER", ftUnknown, 0},     {"CHAR(0)", ftWideMemo, 0},
  };
  for (const Case& c : cases) {
    TSqliteColumnType t = MapSqliteDeclaredType(c.decl);
    EXPECT_EQ(t.Type, c.type) << c.decl;
    EXPECT_EQ(t.Size, c.size) << c.decl;
  }
}

TEST_F(Sqlite, ColumnTypesValuesAndMemoFallback) {
  con.ExecSQL(
      "create table t (id integer primary key, b bool, d date, dt datetime, tm time, s varchar(5), m text, bl blob, "
      "r real, u, n integer);"
      "insert into t values (1, 1, '2024-03-01', '2024-03-01 10:20:30.5', '08:15:00', 'abc', 'memo', x'00ff', 1.5, "
      "7, 10);"
      "insert into t values (2, 0, null, null, null, null, null, null, null, null, 'abc');");
  q.SQL().SetText("select * from t order by id");
  q.Open();
  struct Expect {
    const char* field;
    TFieldType type;
    const char* text;
  };
  // A field has one type for the whole column: 'abc' in row 2 makes n a memo, so the 10 in row 1
  // is read as text too. The column u declares no type and still comes out as ftLargeint, with 7
  // as its only value that is not null. The text of dt leaves out the half second.
  const Expect expect[] = {
      {"id", ftLargeint, "1"},  {"b", ftBoolean, "True"},        {"d", ftDate, "01.03.2024"},
      {"dt", ftDateTime, "01.03.2024 10:20:30"}, {"tm", ftTime, "08:15:00"},
      {"s", ftWideString, "abc"}, {"m", ftWideMemo, "memo"},     {"r", ftFloat, "1.5"},
      {"u", ftLargeint, "7"},   {"n", ftWideMemo, "10"},  // "abc" in an INTEGER column: nothing lost
  };
  for (const Expect& e : expect) {
    TField* f = q.FieldByName(e.field);
    EXPECT_EQ(f->DataType(), e.type) << e.field;
    EXPECT_EQ(f->AsString(), e.text) << e.field;
  }
  EXPECT_EQ(q.FieldByName("s")->Size(), 5);
  auto* blob = dynamic_cast<TBlobField*>(q.FieldByName("bl"));
  ASSERT_NE(blob, nullptr);
  // The length is given because the value starts with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(blob->AsBytes(), QByteArray("\x00\xff", 2));
  q.Next();
  EXPECT_TRUE(q.FieldByName("d")->IsNull());
  EXPECT_EQ(q.FieldByName("n")->AsString(), "abc");
  EXPECT_EQ(q.RecordCount(), 2);
}

TEST_F(Sqlite, ParametersStatementsAndRowsAffected) {
  // The count adds up over the whole script: the create adds nothing and the two inserts add one
  // each.
  EXPECT_EQ(con.ExecSQL("create table t (id integer primary key, name text, price real); "
                        "insert into t (name, price) values ('a', 1); insert into t (name, price) values ('b', 2);"),
            2);
  q.SQL().SetText("insert into t (name, price) values (:name, :price)");
  EXPECT_EQ(q.Params()->Count(), 2);
  q.Prepare();
  EXPECT_TRUE(q.Prepared());
  for (int i = 0; i < 3; ++i) {
    q.ParamByName("name")->SetAsString(QStringLiteral("p'%1").arg(i));  // quotes are data, not SQL
    // Parameter lookup ignores case, so PRICE reaches the parameter written as :price.
    q.ParamByName("PRICE")->SetAsFloat(10 + i);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_TRUE(q.Prepared());  // kept while the SQL stays
  }
  // New SQL text drops the prepared statement and brings a new parameter list, in which min exists
  // but has no value yet.
  q.SQL().SetText("update t set price = price + 1 where price >= :min");
  EXPECT_FALSE(q.Prepared());
  EXPECT_EQ(MessageOf([&] { q.ExecSQL(); }), "Parameter 'min' has no value");
  q.ParamByName("min")->SetAsInteger(10);
  q.ExecSQL();
  // The prices were 1, 2, 10, 11 and 12, so three rows reach the minimum of 10.
  EXPECT_EQ(q.RowsAffected(), 3);

  // Both spellings are one parameter, so a single assignment serves the two markers.
  q.SQL().SetText("select name from t where name = :n or name = :N");
  q.ParamByName("n")->SetAsString("p'1");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("name")->AsString(), "p'1");
  q.Close();

  // A delete yields no columns. Open treats that as an error, whereas OpenOrExecute runs the
  // statement, returns false and leaves the dataset closed.
  q.SQL().SetText("delete from t where 0");
  EXPECT_EQ(MessageOf([&] { q.Open(); }), "The SQL does not return a result set");
  EXPECT_FALSE(q.OpenOrExecute());
  EXPECT_FALSE(q.Active());
  q.SQL().SetText("create table u (x); select * from u");
  EXPECT_TRUE(q.OpenOrExecute());  // columns, even with no rows
  EXPECT_TRUE(q.Active());
  EXPECT_TRUE(q.IsEmpty());
  q.Close();

  q.SQL().SetText("select * from nope");
  try {
    q.Open();
    FAIL();
  } catch (const ESQLiteError& e) {
    EXPECT_EQ(e.Message(), "no such table: nope");  // the database's own text
  }
}

TEST_F(Sqlite, DatesAndBytesTravelAsTheirColumnsKeepThem) {
  con.ExecSQL("create table t (id integer primary key, d datetime, day date, b blob)");
  q.SQL().SetText("insert into t (d, day, b) values (:d, :day, :b)");
  q.ParamByName("d")->SetAsDateTime(EncodeDate(2024, 3, 1) + EncodeTime(10, 20, 30, 500));
  q.ParamByName("day")->SetAsDateTime(EncodeDate(2024, 3, 2));
  // The type is narrowed after the value is set and must not lose it. It makes the value go into
  // the file as a date alone, which the cast at the end of this test shows.
  q.ParamByName("day")->SetDataType(ftDate);
  q.ParamByName("b")->SetAsBytes(QByteArray("\x00\x01\xfe", 3));
  q.ExecSQL();
  // SQLite itself evaluates typeof, so kind tells how the bytes were stored and not how the field
  // layer maps them.
  q.SQL().SetText("select d, day, b, typeof(b) as kind, d as raw_d from t");
  q.Open();
  EXPECT_EQ(q.FieldByName("d")->AsDateTime(), EncodeDate(2024, 3, 1) + EncodeTime(10, 20, 30, 500));
  EXPECT_EQ(q.FieldByName("day")->AsString(), "02.03.2024");
  EXPECT_EQ(q.FieldByName("kind")->AsString(), "blob");
  EXPECT_EQ(dynamic_cast<TBlobField*>(q.FieldByName("b"))->AsBytes(), QByteArray("\x00\x01\xfe", 3));
  q.Close();
  // A cast result has no declared date type, so these fields show the stored text itself instead
  // of a date formatted for display.
  q.SQL().SetText("select cast(d as text) as s, cast(day as text) as s2 from t");
  q.Open();
  EXPECT_EQ(q.FieldByName("s")->AsString(), "2024-03-01 10:20:30.500");  // ISO text in the file
  EXPECT_EQ(q.FieldByName("s2")->AsString(), "2024-03-02");
}

TEST_F(Sqlite, LiveResultsWriteBackByPrimaryKey) {
  con.ExecSQL("create table t (id integer primary key, name varchar(8) not null, qty integer);"
              "insert into t (name, qty) values ('a', 1), ('b', 2);");
  q.SQL().SetText("select id, name, qty from t order by id");
  q.Open();
  EXPECT_TRUE(q.CanModify());
  q.Edit();
  q.FieldByName("name")->SetAsString("changed");
  q.Post();
  q.Append();
  q.FieldByName("name")->SetAsString("new");
  q.FieldByName("qty")->SetAsInteger(3);
  q.Post();
  EXPECT_EQ(q.FieldByName("id")->AsInteger(), 3);  // the generated key comes back
  // First and Next lead to the row with id 2. Deleting it leaves ids 1 and 3, as the check query
  // confirms below.
  q.First();
  q.Next();
  q.Delete();
  // The length is checked on assignment, before any Post: the text has 11 characters and the
  // column allows 8. The edit has begun by then, so Cancel has to end it.
  EXPECT_EQ(MessageOf([&] {
              q.Edit();
              q.FieldByName("name")->SetAsString("toolongtext");
            }),
            "Field 'name': value of 11 characters is longer than the field size 8");
  q.Cancel();
  q.Edit();
  q.FieldByName("name")->Clear();
  EXPECT_THROW(q.Post(), ESQLiteError);  // NOT NULL: the edit stays
  EXPECT_EQ(q.State(), dsEdit);
  q.Cancel();

  TFDQuery check;
  check.SetConnection(&con);
  check.SQL().SetText("select group_concat(id || ':' || name || ':' || qty, ',') as s from (select * from t order by id)");
  check.Open();
  EXPECT_EQ(check.FieldByName("s")->AsString(), "1:changed:1,3:new:3");

  // Another writer changed the row: the write-back refuses rather than lose it.
  q.First();
  con.ExecSQL("update t set id = 10 where id = 1");
  // The open query still holds id 1, but that key is now 10 in the table. The write-back matches
  // no row, and Post has to report this instead of passing it off as a success.
  q.Edit();
  q.FieldByName("qty")->SetAsInteger(5);
  EXPECT_EQ(MessageOf([&] { q.Post(); }), "The record was changed or deleted by another user");
  q.Cancel();
}

TEST_F(Sqlite, TablesWithoutAKeyWriteBackByRowid) {
  con.ExecSQL("create table nokey (a, b); insert into nokey values (1, 'x'), (1, 'x')");
  // Selecting rowid, even under an alias, makes this table editable; a plain "select * from nokey"
  // is read-only, as a later test shows. The two rows are equal, so nothing else could tell them
  // apart.
  q.SQL().SetText("select rowid as r, a, b from nokey order by rowid");
  q.Open();
  EXPECT_TRUE(q.CanModify());
  q.Last();
  q.Edit();
  q.FieldByName("b")->SetAsString("changed");  // only the second of two equal rows
  q.Post();
  q.Append();
  q.FieldByName("a")->SetAsInteger(2);
  q.Post();
  EXPECT_EQ(q.FieldByName("r")->AsInteger(), 3);
  q.First();
  q.Delete();
  TFDQuery check;
  check.SetConnection(&con);
  // The appended row has a null b. Without ifnull the joined text would be null as well, and
  // group_concat would leave that row out.
  check.SQL().SetText("select group_concat(rowid || ':' || a || ':' || ifnull(b, '-'), ',') as s from nokey");
  check.Open();
  EXPECT_EQ(check.FieldByName("s")->AsString(), "2:1:changed,3:2:-");
}

TEST_F(Sqlite, RefreshRunsTheQueryAgainAndKeepsThePlace) {
  con.ExecSQL("create table t (id integer primary key, v); insert into t (v) values (1), (2), (3)");
  q.SQL().SetText("select * from t order by id");
  q.Open();
  q.SetRecNo(2);
  // The pointer is kept to prove that the refresh reuses the same field object, since other code
  // may hold such pointers.
  TField* v = q.FieldByName("v");
  con.ExecSQL("update t set v = 20 where id = 2");
  q.Refresh();
  EXPECT_EQ(q.FieldByName("v"), v);  // the same columns keep their field objects
  EXPECT_EQ(q.RecNo(), 2);
  EXPECT_EQ(q.FieldByName("v")->AsInteger(), 20);
  // Only one row is left, so record 2 no longer exists and the cursor has to settle on record 1.
  con.ExecSQL("delete from t where id > 1");
  q.Refresh();
  EXPECT_EQ(q.RecNo(), 1);
  EXPECT_EQ(q.RecordCount(), 1);
  struct Link : TDataLink {
    int active = 0;
    void ActiveChanged() override { ++active; }
  } link;
  TDataSource src;
  src.SetDataSet(&q);
  link.SetDataSource(&src);
  // The count is taken after the link is attached, so calls made while attaching do not matter.
  int before = link.active;
  con.ExecSQL("alter table t add column w");  // new columns: new fields, and the links hear it
  q.Refresh();
  EXPECT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(link.active, before + 1);
  // The failed refresh closes the dataset, and the link hears of that once more: one call for the
  // new column and one for the closing.
  con.ExecSQL("drop table t");
  EXPECT_THROW(q.Refresh(), ESQLiteError);
  EXPECT_EQ(link.active, before + 2);
  EXPECT_FALSE(q.Active());
}

TEST_F(Sqlite, ResultsWithoutAKeyAreReadOnly) {
  // Every table gets a row and every query below returns one, so a refusal cannot come from an
  // empty result.
  con.ExecSQL("create table t (id integer primary key, name text); create table nokey (a, b);"
              "create table u (id integer primary key, t_id integer);"
              "insert into t values (1, 'a'); insert into nokey values (1, 2); insert into u values (1, 1);");
  const char* readOnly[] = {
      "select name from t",                              // key not selected
      "select id, name || 'x' as n from t",              // expression column
      "select t.id, t.name from t join u on u.t_id = t.id",  // join
      "select t.id, t.name from t, u",                   // join by comma
      "select * from nokey",                             // no primary key
      "select id, count(*) from t group by id",
  };
  for (const char* sql : readOnly) {
    q.SQL().SetText(sql);
    q.Open();
    EXPECT_FALSE(q.CanModify()) << sql;
    EXPECT_EQ(MessageOf([&] { q.Edit(); }), "Cannot modify a read-only dataset") << sql;
    EXPECT_EQ(MessageOf([&] { q.Delete(); }), "Cannot modify a read-only dataset") << sql;
    EXPECT_EQ(MessageOf([&] { q.Append(); }), "Cannot modify a read-only dataset") << sql;
    q.Close();
  }
}

TEST_F(Sqlite, TransactionsCloseAndFreeing) {
  con.ExecSQL("create table t (id integer primary key, v)");
  // Of the three inserts, 1 is rolled back, 2 is committed and 3 is still pending when the
  // connection closes, so only 2 is there after reopening.
  con.StartTransaction();
  EXPECT_TRUE(con.InTransaction());
  con.ExecSQL("insert into t (v) values (1)");
  con.Rollback();
  con.StartTransaction();
  con.ExecSQL("insert into t (v) values (2)");
  con.Commit();
  con.StartTransaction();
  con.ExecSQL("insert into t (v) values (3)");
  q.SQL().SetText("select * from t");
  q.Open();
  con.Close();  // rolls back and closes the query
  EXPECT_FALSE(q.Active());
  con.Open();
  // The query kept its SQL and its connection through the close, so it opens again without being
  // set up anew.
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("v")->AsInteger(), 2);

  // This connection is on the heap so that it can be freed while its query lives on. It takes the
  // first one's parameters as text and so opens the same file.
  auto* other = new TFDConnection();
  other->Params().SetText(con.Params().Text());
  TFDQuery detached;
  detached.SetConnection(other);
  detached.SQL().SetText("select * from t");
  detached.Open();
  delete other;  // detaches the query, which is closed
  EXPECT_EQ(detached.Connection(), nullptr);
  EXPECT_FALSE(detached.Active());
  EXPECT_EQ(MessageOf([&] { detached.Open(); }), "No connection assigned");
}
