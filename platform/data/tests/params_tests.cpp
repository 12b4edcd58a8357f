// The :name scanner and parameter values.
#include "platform/data/dataerrors.h"
#include "platform/data/params.h"

#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

namespace {
// Checks how named markers in SQL text become positional ones, and how the parameter list keeps
// its values. Question is the callback that supplies each marker: it gets a zero-based index and
// returns a one-based one, so index 0 gives ?1. The first test compares rewritten text and
// collected names, while the second works on TParams alone.
QString Question(int index, const QString&) { return QStringLiteral("?%1").arg(index + 1); }
}  // namespace

TEST(SqlParams, ScannerSkipsQuotesBracketsAndComments) {
  struct Case {
    const char* sql;
    const char* rewritten;
    const char* names;  // joined by ','
  };
  // A repeated name shares one index whatever its case, and the first spelling is kept: ":x, :X,
  // :y" gives ?1, ?1, ?2 and the names x,y.
  const Case cases[] = {
      {"select * from t where a = :a and b = :B", "select * from t where a = ?1 and b = ?2", "a,B"},
      {"select :x, :X, :y", "select ?1, ?1, ?2", "x,y"},
      {"select ':no', \":no\", [:no]", "select ':no', \":no\", [:no]", ""},
      {"select 'it''s :no', :yes", "select 'it''s :no', ?1", "yes"},
      {"select 1 -- :no\n, :yes", "select 1 -- :no\n, ?1", "yes"},
      {"select /* :no */ :yes", "select /* :no */ ?1", "yes"},
      {"select a::int, '12:30', :p_1", "select a:int, '12:30', ?1", "p_1"},
      {"select : x, :1", "select : x, :1", ""},
      {"select 'unterminated :no", "select 'unterminated :no", ""},
      {"select /* open :no", "select /* open :no", ""},
      {"a-b/c:", "a-b/c:", ""},
  };
  for (const Case& c : cases) {
    TSqlParamScan s = ScanSqlParams(QString::fromUtf8(c.sql), Question);
    EXPECT_EQ(s.Sql, QString::fromUtf8(c.rewritten)) << c.sql;
    EXPECT_EQ(s.Names.join(u','), QString::fromUtf8(c.names)) << c.sql;
  }
}

TEST(SqlParams, RebuildKeepsValuesAndUnassignedRaises) {
  TParams p;
  p.Rebuild({"a", "b"});
  p.ParamByName("A")->SetAsInteger(5);
  // Here a moves from index 0 to 1, so its value 5 must follow the name and not the position.
  p.Rebuild({"b", "a", "c"});
  EXPECT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Items(1)->Name(), "a");
  EXPECT_EQ(VarToInt(p.ValueToBind("a")), 5);
  try {
    p.ValueToBind("c");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Parameter 'c' has no value");
  }
  // Clear assigns a null, which counts as a value, so binding c no longer throws.
  p.ParamByName("c")->Clear();
  EXPECT_EQ(p.ValueToBind("c").VType(), varNull);
  EXPECT_THROW(p.ParamByName("zz"), EDatabaseError);
}
