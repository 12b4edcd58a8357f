/*
 * Implements the field readers of the SQLite row-loop query and registers its methods for scripts,
 * which open the query, test Found, read fields of the current row and step on with NextRow.
 */
#include "services/data/sqlite_query.h"

#include "platform/data/field.h"
#include "platform/typeinfo/builder.h"

// The result is used unchecked because a missing field raises inside FieldByName.
QString TqvSQLiteQuery::FieldText(const QString& fieldName) const { return FieldByName(fieldName)->AsString(); }

qint32 TqvSQLiteQuery::FieldInteger(const QString& fieldName) const { return FieldByName(fieldName)->AsInteger(); }

QV_CLASS(TqvSQLiteQuery, TFDQuery)
  .Constructor("Create", [](TComponent* AOwner) { return new TqvSQLiteQuery(AOwner); }).Params({"AOwner"})
  .Property("Found", &TqvSQLiteQuery::Found).Published()
  .Method("Exec", &TqvSQLiteQuery::Exec)
  .Method("OpenOrExecute", &TqvSQLiteQuery::OpenOrExecute)
  .Method("FirstRow", &TqvSQLiteQuery::FirstRow).Published()
  .Method("NextRow", &TqvSQLiteQuery::NextRow).Published()
  .Method("EndOfRows", &TqvSQLiteQuery::EndOfRows).Published()
  .Method("FieldText", &TqvSQLiteQuery::FieldText).Params({"AFieldName"}).Published()
  .Method("FieldInteger", &TqvSQLiteQuery::FieldInteger).Params({"AFieldName"}).Published()
QV_END_CLASS
