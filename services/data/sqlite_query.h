#pragma once
// TqvSQLiteQuery: the SQLite query older scripts use, with row methods for simple loops:
//
//   Q := Quorvel.DBSQLiteQueryWith('select name from t where id = :id');
//   Q.ParamByName('id').AsInteger := 7;
//   Q.Open;
//   while Q.Found do begin ...; Q.NextRow; end;
//
// Found is "open and not past the last row"; it does not move the query.

#include "platform/data/sqlite/sqlitequery.h"

class TqvSQLiteQuery : public TFDQuery {
  QV_OBJECT(TqvSQLiteQuery)
  explicit TqvSQLiteQuery(TComponent* AOwner = nullptr) : TFDQuery(AOwner) {}

  bool Found() const { return Active() && !Eof(); }
  // Runs the SQL without a result set.
  void Exec() { ExecSQL(); }
  // Opens when the last statement returns columns, else executes; true when it opened.
  bool OpenOrExecute() { return TFDQuery::OpenOrExecute(); }
  bool FirstRow() {
    First();
    return !Eof();
  }
  bool NextRow() {
    Next();
    return !Eof();
  }
  bool EndOfRows() const { return Eof(); }
  // The named field (ignoring case) of the current row; a missing field raises.
  QString FieldText(const QString& fieldName) const;
  qint32 FieldInteger(const QString& fieldName) const;
};
