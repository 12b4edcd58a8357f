// TFDQuery: SQL on a TFDConnection, with :name parameters.
//
// Open runs the statements of SQL in order and reads every row of the last one, which must
// return columns; ExecSQL runs them all and counts the changed rows; OpenOrExecute opens
// when the last statement returns columns (even no rows) and executes otherwise. Prepared
// statements are kept while SQL stays the same.
//
// The result of a plain SELECT of one table that includes its primary key (or, for a table
// without one, its rowid) is live: Post and Delete write back by parameterised
// UPDATE/INSERT/DELETE keyed on the primary key (or rowid), inside
// the connection's transaction when one is open. Other results (joins, groups, expression
// columns, no key) are read-only: Edit/Insert/Append/Delete raise "Cannot modify a read-only
// dataset". A column holding a value its declared type cannot take becomes a memo, so no
// value is lost.
#pragma once

#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/rtl/stringlist.h"

#include <vector>

struct sqlite3_stmt;
class TFDConnection;

class TFDQuery : public TDataSet {
  QV_OBJECT(TFDQuery)
  explicit TFDQuery(TComponent* AOwner = nullptr);
  ~TFDQuery() override;

  TFDConnection* Connection() const { return FConnection; }
  void SetConnection(TFDConnection* value);
  TStringList& SQL() { return FSQL; }
  QString SQLText() const { return FSQL.Text(); }
  void SetSQLText(const QString& text) { FSQL.SetText(text); }
  TParams* Params() const { return FParams.get(); }
  TParam* ParamByName(const QString& name) const { return FParams->ParamByName(name); }

  void Prepare();
  void Unprepare();
  bool Prepared() const { return !FStatements.empty(); }
  void ExecSQL();
  // ExecSQL with SQL replaced first; the number of changed rows.
  int ExecSQL(const QString& sql);
  bool OpenOrExecute();
  // Rows changed by the last ExecSQL (or by the statements before the result of Open).
  int RowsAffected() const { return FRowsAffected; }

  bool CanModify() const override { return FLive; }
  // Forgets the connection without touching it (the connection is going away).
  void ConnectionFreed();

protected:
  void InternalOpen() override;
  void InternalClose() override;
  // Compiles the SQL again, so a changed schema shows.
  void InternalRefresh() override;
  void InternalPost(const TRecord* old, TRecord& record) override;
  void InternalDelete(const TRecord& record) override;

private:
  struct Statement {
    sqlite3_stmt* Stmt = nullptr;
    int Start = 0, End = 0;  // byte range of the statement in the UTF-8 text
  };
  void SqlChanged();
  QStringList FParamNames;  // parameter of each ?NNN placeholder (NNN - 1)
  void EnsureConnected();
  // Runs the statements; when the last one returns columns and `wantRows`, reads its rows.
  // Returns whether the last statement returned columns.
  bool Run(bool wantRows, bool requireRows);
  sqlite3_stmt* StatementAt(size_t index, bool& done);
  void Bind(sqlite3_stmt* stmt);
  void ReadResult(sqlite3_stmt* stmt);
  void DetectLive(sqlite3_stmt* stmt);
  void RunWriteBack(const QString& sql, const QList<Variant>& values, TFieldType* types, bool expectOneRow);

  TFDConnection* FConnection = nullptr;
  TStringList FSQL;
  std::unique_ptr<TParams> FParams;
  QByteArray FUtf8;  // the rewritten text
  std::vector<Statement> FStatements;
  bool FAllPrepared = false;
  bool FOpenOrExecute = false;
  int FRowsAffected = 0;

  // Write-back of a live result.
  bool FLive = false;
  QString FTable;
  QStringList FColumns;     // origin column of each field
  QList<int> FKeyFields;    // fields of the primary key
  int FRowidAlias = -1;     // the field holding an INTEGER PRIMARY KEY, or -1
};
