/*
 * Turns SQL with named parameters into a T-SQL batch, runs it through the connection and keeps the
 * answer as dataset rows. A change of the text goes through SqlChanged, which closes the dataset,
 * rewrites the placeholders and rebuilds the parameter list. Values are read only when BatchText
 * builds the batch, so they may change between runs without a new scan. Opening and ExecSQL both
 * end in the connection's Execute. The query registers with its connection, which closes it on
 * disconnect.
 */
#include "platform/data/mssql/mssqlquery.h"

#include "platform/data/mssql/mssqlconnection.h"
#include "platform/data/mssql/mssqltypes.h"
#include "platform/rtl/datetime.h"

#include <limits>

namespace {

// A signal from InternalOpen to OpenOrExecute that the batch ran but gave no columns; it is thrown
// only while FOpenOrExecute is set.
struct NoResultSet {};

// The T-SQL type and literal of a parameter value.
void ParamLiteral(const TParam* p, const Variant& v, QString& type, QString& literal) {
  const bool blob = p && p->DataType() == ftBlob;
  switch (v.VType()) {
    case varEmpty:
    case varNull:
      // NULL needs a fitting type as well, because SQL Server does not convert nvarchar to
      // varbinary by itself.
      type = blob ? QStringLiteral("varbinary(max)") : QStringLiteral("nvarchar(max)");
      literal = QStringLiteral("NULL");
      return;
    case varBoolean:
      type = QStringLiteral("bit");
      literal = v.VBoolean() ? QStringLiteral("1") : QStringLiteral("0");
      return;
    case varSingle:
    case varDouble:
    case varCurrency: {
      double d = VarToDouble(v);
      type = QStringLiteral("float");
      // 17 significant digits bring a double back exactly: 0.1 is written as 0.10000000000000001.
      literal = QString::number(d, 'g', 17);
      if (!std::isfinite(d)) throw EMSSQLError(QStringLiteral("SQL Server: parameter '%1' is not a finite number").arg(p ? p->Name() : QString()));
      return;
    }
    case varDate: {
      int y, m, d, h, n, s, ms;
      DecodeDateTime(v.VDate(), y, m, d, h, n, s, ms);
      type = QStringLiteral("datetime2(3)");
      // The form with T is read the same under every language and date order of the session.
      // Padding keeps the places fixed: month 3 becomes 03, and 45 ms becomes .045.
      literal = QStringLiteral("N'%1-%2-%3T%4:%5:%6.%7'")
                    .arg(y, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0'))
                    .arg(h, 2, 10, QChar(u'0')).arg(n, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'))
                    .arg(ms, 3, 10, QChar(u'0'));
      return;
    }
    case varOleStr:
    case varString:
    case varUString:
      if (blob) {
        type = QStringLiteral("varbinary(max)");
        // Bytes 01 and FF become 0x01ff, which needs no quoting.
        literal = QStringLiteral("0x") + QString::fromLatin1(TextToBytes(v.VString()).toHex());
      } else {
        type = QStringLiteral("nvarchar(max)");
        literal = TsqlQuote(v.VString());
      }
      return;
    default:
      if (VarIsOrdinal(v)) {
        type = QStringLiteral("bigint");
        literal = v.VType() == varUInt64 ? QString::number(v.VUInt64()) : QString::number(VarToInt64(v));
        return;
      }
      type = QStringLiteral("nvarchar(max)");
      literal = TsqlQuote(VarToStr(v));
  }
}

}  // namespace

QString TsqlQuote(const QString& text) {
  QString out = text;
  // Inner quotes are doubled before the outer ones are added, so it's becomes N'it''s'. The N
  // keeps characters outside the database's code page.
  out.replace(u'\'', QLatin1String("''"));
  out.prepend(QLatin1String("N'"));
  out.append(u'\'');
  return out;
}

TUniQuery::TUniQuery(TComponent* AOwner) : TDataSet(AOwner), FParams(std::make_unique<TParams>()) {
  FSQL.OnChange = [this](TStringList&) { SqlChanged(); };
}

TUniQuery::~TUniQuery() {
  BeginDestruction();
  // Unhooked first, so no later change of the text calls SqlChanged on an object being destroyed.
  FSQL.OnChange = nullptr;
  try {
    Close();
  } catch (...) {
  }
  if (FConnection) FConnection->DetachQuery(this);
}

void TUniQuery::SetConnection(TUniConnection* value) {
  if (value == FConnection) return;
  // Closed before the switch, so rows of the old connection are not shown under the new one.
  Close();
  if (FConnection) FConnection->DetachQuery(this);
  FConnection = value;
  if (FConnection) FConnection->AttachQuery(this);
}

void TUniQuery::SqlChanged() {
  Close();
  FPrepared = false;
  // ":id" becomes "@id" at each place it stands, while Names lists it once.
  TSqlParamScan scan = ScanSqlParams(FSQL.Text(), [](int, const QString& name) -> QString { return QStringLiteral("@") + name; });
  FRewritten = scan.Sql;
  FParamNames = scan.Names;
  FParams->Rebuild(scan.Names);
}

QString TUniQuery::BatchText() const {
  // Text without parameters is sent as it is, in the session's own scope, so temporary tables it
  // creates remain for later batches.
  if (FParamNames.isEmpty()) return FRewritten;
  QStringList decls, args;
  for (const QString& name : FParamNames) {
    Variant v = FParams->ValueToBind(name);
    QString type, literal;
    ParamLiteral(FParams->FindParam(name), v, type, literal);
    decls.append(QStringLiteral("@%1 %2").arg(name, type));
    args.append(QStringLiteral("@%1 = %2").arg(name, literal));
  }
  // With id = 5, "select :id" is sent as EXEC sp_executesql N'select @id', N'@id bigint', @id = 5.
  return QStringLiteral("EXEC sp_executesql ") + TsqlQuote(FRewritten) + QStringLiteral(", ") +
         TsqlQuote(decls.join(QLatin1String(", "))) + QStringLiteral(", ") + args.join(QLatin1String(", "));
}

void TUniQuery::InternalOpen() {
  if (!FConnection) Error(QStringLiteral("No connection assigned"));
  TMSSQLResult result;
  bool hadColumns = false;
  FRowsAffected = FConnection->Execute(BatchText(), &result, &hadColumns);
  // Tells a missing result set from an empty one: a select without rows still has columns. The
  // batch has already run by now.
  if (!hadColumns) {
    if (FOpenOrExecute) throw NoResultSet{};
    Error(QStringLiteral("The SQL does not return a result set"));
  }
  FieldDefs()->Clear();
  for (const TMSSQLColumn& c : result.Columns) {
    QString unique = c.Name;
    // Add refuses duplicate names and IndexOf ignores case, so columns id, id, ID become id, id_1,
    // ID_2.
    for (int k = 1; FieldDefs()->IndexOf(unique) >= 0; ++k) unique = QStringLiteral("%1_%2").arg(c.Name).arg(k);
    FieldDefs()->Add(unique, c.Type, c.Size);
  }
  FRecords = std::move(result.Rows);
}

void TUniQuery::ExecSQL() {
  if (!FConnection) Error(QStringLiteral("No connection assigned"));
  Close();
  // With no result target, rows the batch returns are read and dropped.
  FRowsAffected = FConnection->Execute(BatchText(), nullptr);
}

int TUniQuery::ExecSQL(const QString& sql) {
  // The new text replaces the SQL property for good, not just for this call.
  FSQL.SetText(sql);
  ExecSQL();
  return FRowsAffected;
}

// False means the batch has been executed and gave no columns, so ExecSQL must not follow. The
// flag is reset on each way out; left set, a later plain Open could throw NoResultSet to its
// caller.
bool TUniQuery::OpenOrExecute() {
  Close();
  FOpenOrExecute = true;
  try {
    Open();
  } catch (const NoResultSet&) {
    FOpenOrExecute = false;
    return false;
  } catch (...) {
    FOpenOrExecute = false;
    throw;
  }
  FOpenOrExecute = false;
  return true;
}

QV_CLASS(TUniQuery, TDataSet)
  .Factory(ComponentFactory<TUniQuery>())
  .Constructor("Create", [](TComponent* AOwner) { return new TUniQuery(AOwner); }).Params({"AOwner"})
  .Property("Connection", &TUniQuery::Connection, &TUniQuery::SetConnection).Published()
  .Property("Params", &TUniQuery::Params)
  .Property("Prepared", &TUniQuery::Prepared)
  .Property("RowsAffected", &TUniQuery::RowsAffected)
  .Method("ParamByName", &TUniQuery::ParamByName).Params({"Value"})
  .Method("Prepare", &TUniQuery::Prepare)
  .Method("Unprepare", &TUniQuery::Unprepare)
  .Method("ExecSQL", qOverload<>(&TUniQuery::ExecSQL))
  .Method("ExecSQL", qOverload<const QString&>(&TUniQuery::ExecSQL)).Params({"ASQL"})
  .Method("OpenOrExecute", &TUniQuery::OpenOrExecute)
QV_END_CLASS
