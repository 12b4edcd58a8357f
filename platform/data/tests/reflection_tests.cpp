// The classes as scripts reach them: by name, through reflection.
#include "platform/data/datasource.h"
#include "platform/data/memtable.h"
#include "platform/data/mssql/mssqlconnection.h"
#include "platform/data/mssql/mssqlquery.h"
#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/data/sqlite/sqlitequery.h"
#include "platform/typeinfo/rtti.h"
#include "platform/rtl/testing/qstring_printer.h"

#include <gtest/gtest.h>

// Looks the data classes up by name, then takes an in-memory table through definition, creation,
// one posted record and a search, mostly by reflection. Arguments travel as Variant arrays, and
// enum properties are read back as their names. Order matters: the field definitions go in before
// CreateDataSet, and the fields are looked up after it.
TEST(DataReflection, ClassesAreRegisteredAndReachable) {
  for (const char* name : {"TDataSet", "TField", "TBlobField", "TFieldDefs", "TFDMemTable", "TDataSource",
                           "TFDConnection", "TFDQuery", "TUniConnection", "TUniQuery", "TParams", "TParam"}) {
    EXPECT_NE(GetClass(name), nullptr) << name;
  }
  EXPECT_TRUE(TFDQuery::StaticClass()->InheritsFrom(TDataSet::StaticClass()));

  TFDMemTable t;
  Variant add[] = {Variant("ID"), Variant(qint32(ftInteger))};
  InvokeMethod(t.FieldDefs(), "Add", add);
  // Add took two arguments above and takes four here, so the invocation has to work with both
  // counts.
  Variant add4[] = {Variant("Name"), Variant(qint32(ftWideString)), Variant(qint32(10)), Variant(false)};
  InvokeMethod(t.FieldDefs(), "Add", add4);
  InvokeMethod(&t, "CreateDataSet", {});
  InvokeMethod(&t, "Append", {});
  SetPropValue(t.FieldByName("ID"), "AsInteger", Variant(qint32(5)));
  SetPropValue(t.FieldByName("Name"), "Value", Variant("five"));
  InvokeMethod(&t, "Post", {});
  EXPECT_EQ(VarToInt(GetPropValue(&t, "RecordCount")), 1);
  EXPECT_EQ(GetEnumProp(&t, "State"), "dsBrowse");
  EXPECT_EQ(GetEnumProp(t.FieldByName("Name"), "DataType"), "ftWideString");
  // Options travel as a bit set, hence the shift; with this bit "FIVE" finds the stored "five".
  Variant locate[] = {Variant("Name"), Variant("FIVE"), Variant(qint32(1 << loCaseInsensitive))};
  EXPECT_TRUE(VarToBool(InvokeMethod(&t, "Locate", locate)));
  EXPECT_EQ(VarToStr(GetPropValue(t.FieldByName("Name"), "AsString")), "five");
}
