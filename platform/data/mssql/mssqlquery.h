// TUniQuery: SQL on a TUniConnection, with :name parameters sent through sp_executesql.
//
// Open takes the first result set with columns; ExecSQL runs the batch and counts the changed
// rows; OpenOrExecute opens when the batch returns columns. Results are read-only here.
#pragma once

#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/rtl/stringlist.h"

class TUniConnection;

class TUniQuery : public TDataSet {
  QV_OBJECT(TUniQuery)
  explicit TUniQuery(TComponent* AOwner = nullptr);
  ~TUniQuery() override;

  TUniConnection* Connection() const { return FConnection; }
  void SetConnection(TUniConnection* value);
  TStringList& SQL() { return FSQL; }
  TParams* Params() const { return FParams.get(); }
  TParam* ParamByName(const QString& name) const { return FParams->ParamByName(name); }

  void Prepare() { FPrepared = true; }
  void Unprepare() { FPrepared = false; }
  bool Prepared() const { return FPrepared; }
  void ExecSQL();
  int ExecSQL(const QString& sql);
  bool OpenOrExecute();
  int RowsAffected() const { return FRowsAffected; }

  bool CanModify() const override { return false; }
  void ConnectionFreed() { FConnection = nullptr; }

  // The batch this query sends: the text itself, or sp_executesql with the parameters.
  QString BatchText() const;

protected:
  void InternalOpen() override;
  void InternalClose() override { FieldDefs()->Clear(); }

private:
  void SqlChanged();
  TUniConnection* FConnection = nullptr;
  TStringList FSQL;
  std::unique_ptr<TParams> FParams;
  QString FRewritten;
  QStringList FParamNames;
  bool FPrepared = false;
  bool FOpenOrExecute = false;
  int FRowsAffected = 0;
};

// T-SQL literal forms, for sp_executesql arguments.
QString TsqlQuote(const QString& text);  // N'...' with quotes doubled
