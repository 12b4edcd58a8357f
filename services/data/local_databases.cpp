#include "services/data/local_databases.h"

#include "engine/values/reflected_objects.h"
#include "engine/vm/machine.h"
#include "platform/data/dataerrors.h"
#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/rtl/exceptions.h"
#include "scriptapi/globals/global_object.h"
#include "scriptapi/hooks/rtti_bridge.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/registry/member_catalog.h"
#include "scriptapi/routines/folders.h"
#include "services/data/jsonquery/json_query.h"
#include "services/data/sqlite_query.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <memory>

namespace {

struct TSQLiteState {
  std::unique_ptr<TFDConnection> Connection;
  // Freed before the connection it is bound to.
  std::unique_ptr<TqvSQLiteQuery> Query;
};

QHash<const TQuorvelGlobalObj*, std::shared_ptr<TSQLiteState>>& States() {
  static QHash<const TQuorvelGlobalObj*, std::shared_ptr<TSQLiteState>> states;
  return states;
}

TSQLiteState* FindState(const TQuorvelGlobalObj& g) {
  auto it = States().constFind(&g);
  return it == States().constEnd() ? nullptr : it->get();
}

TSQLiteState& EnsureState(const TQuorvelGlobalObj& g) {
  std::shared_ptr<TSQLiteState>& st = States()[&g];
  if (!st) st = std::make_shared<TSQLiteState>();
  if (!st->Connection) {
    st->Connection = std::make_unique<TFDConnection>(nullptr);
    st->Query = std::make_unique<TqvSQLiteQuery>(nullptr);
    st->Query->SetConnection(st->Connection.get());
  }
  return *st;
}

void CloseAll(TSQLiteState& st) {
  if (st.Query && st.Query->Active()) st.Query->Close();
  if (st.Connection->Connected()) st.Connection->Close();
}

void Configure(TFDConnection& c, const QString& fullPath, bool encrypted, const QString& password) {
  c.SetLoginPrompt(false);
  c.Params().Clear();
  c.SetDriverName(QStringLiteral("SQLite"));
  c.Params().SetValues(QStringLiteral("Database"), fullPath);
  c.Params().SetValues(QStringLiteral("CreateDatabase"),
                       QFileInfo::exists(fullPath) ? QStringLiteral("False") : QStringLiteral("True"));
  if (encrypted) {
    c.Params().SetValues(QStringLiteral("Encrypt"), QStringLiteral("aes-128"));
    c.Params().SetValues(QStringLiteral("Password"), password);
  }
}

// The failure that reaches the script with exactly its own text.
class ENotOpened : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

TFDConnection& OpenedConnection(const TQuorvelGlobalObj& g, const char* member) {
  TSQLiteState* st = FindState(g);
  if (!st || !st->Connection)
    throw EInvalidOperation(QStringLiteral("%1: önce DBSQLiteConnect çağrılmalıdır.").arg(QLatin1String(member)));
  return *st->Connection;
}

void CheckSql(const QString& sql, const char* member) {
  if (sql.trimmed().isEmpty())
    throw EArgumentException(QStringLiteral("%1: SQL metni boş olamaz.").arg(QLatin1String(member)));
}

// ---- script callbacks (current-object guard of the global object) ----

using M = TwsVirtualMachine;
using B = TQuorvelRttiBridge;

void ConnectProc(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m))
    m->ReturnOutputArg(Variant(QvLocalDatabases::SQLiteConnect(*g, m->GetInputArgAsString(0), m->GetInputArgAsString(1))));
}

void QueryWithProc(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m))
    m->ReturnOutputArg(HostObjectToVar(QvLocalDatabases::SQLiteQueryWith(*g, m->GetInputArgAsString(0))));
}

void ExecProc(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m))
    m->ReturnOutputArg(Variant(QvLocalDatabases::SQLiteExec(*g, m->GetInputArgAsString(0))));
}

void DatasetJsonProc(M* m) {
  if (!QvGlobalObjOf(m)) return;
  const auto* ds = dynamic_cast<const TDataSet*>(B::InputObject(m, 0));
  m->ReturnOutputArg(Variant(ds ? QvLocalDatabases::DatasetAsJSON(ds) : QStringLiteral("[]")));
}

void ConnectionGet(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(HostObjectToVar(QvLocalDatabases::SQLiteConnection(*g)));
}

void QueryGet(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(HostObjectToVar(QvLocalDatabases::SQLiteQuery(*g)));
}

// Writes go to the compatibility store; the connection stays as it is.
void CompatSet(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) g->SetCompatValue(m->CurrentPropertyName(), m->GetInputArg(0));
}

}  // namespace

namespace QvLocalDatabases {

void AddMembers(TQvMemberCatalog& c) {
  const TwsHostClass* queryClass = wsHostClassOf(TqvSQLiteQuery::StaticClass());
  c.AddMethod(QStringLiteral("DBDatasetGetAsJSON"), 1, tkString, QvProc<&DatasetJsonProc>(),
              QStringLiteral("SourceQ:TDataSet"));
  c.AddMethod(QStringLiteral("DBSQLiteConnect"), 2, tkVariant, QvProc<&ConnectProc>(),
              QStringLiteral("ASQLiteDatabase:String; ASQLiteUPassword:String"));
  c.AddMethod(QStringLiteral("DBSQLiteQueryWith"), 1, tkClass, QvProc<&QueryWithProc>(), QStringLiteral("SQLStr:String"),
              queryClass);
  c.AddMethod(QStringLiteral("DBSQLiteExec"), 1, tkVariant, QvProc<&ExecProc>(), QStringLiteral("SQLStr:String"));
  c.AddProperty(QStringLiteral("DBSQLiteConnection"), tkClass, QvProc<&ConnectionGet>(), QvProc<&CompatSet>(),
                wsHostClassOf(TFDConnection::StaticClass()));
  c.AddProperty(QStringLiteral("DBSQLiteQuery"), tkClass, QvProc<&QueryGet>(), QvProc<&CompatSet>(), queryClass);
}

void Reset() {
  // Moved out first: freeing may run code that looks the states up again.
  auto states = std::move(States());
  States().clear();
  states.clear();
}

bool SQLiteConnect(TQuorvelGlobalObj& g, const QString& database, const QString& password) {
  g.FDBLastError.clear();
  const QString path = database.trimmed();
  if (path.isEmpty()) throw EArgumentException(QStringLiteral("DBSQLiteConnect: veritabanı yolu boş olamaz."));
  const QString full = QFileInfo(path).absoluteFilePath();
  const QString folder = QFileInfo(full).path();
  if (!folder.isEmpty() && !QDir(folder).exists()) QvForceFolder(folder);
  TSQLiteState& st = EnsureState(g);
  TFDConnection& c = *st.Connection;
  const bool encrypted = !password.trimmed().isEmpty();
  try {
    CloseAll(st);
    Configure(c, full, encrypted, password);
    try {
      c.Open();
    } catch (const Exception&) {
      if (encrypted) throw;
      // A plain file may still be one opened with a blank key.
      CloseAll(st);
      Configure(c, full, true, password);
      c.Open();
    }
    if (!c.Connected()) {
      g.FDBLastError = QStringLiteral("DBSQLiteConnect: baglanti acilamadi: ") + full;
      throw ENotOpened(g.FDBLastError);
    }
  } catch (const ENotOpened&) {
    throw;
  } catch (const Exception& e) {
    g.FDBLastError = e.Message();
    throw EDatabaseError(QStringLiteral("DBSQLiteConnect: ") + e.Message());
  }
  return true;
}

TqvSQLiteQuery* SQLiteQueryWith(TQuorvelGlobalObj& g, const QString& sql) {
  TFDConnection& c = OpenedConnection(g, "DBSQLiteQueryWith");
  CheckSql(sql, "DBSQLiteQueryWith");
  if (!c.Connected()) c.Open();
  auto q = std::make_unique<TqvSQLiteQuery>(nullptr);
  q->SetConnection(&c);
  q->SetSQLText(sql);
  GComponentCreatedHook.Invoke(static_cast<TObject*>(q.get()));
  return q.release();
}

bool SQLiteExec(TQuorvelGlobalObj& g, const QString& sql) {
  TFDConnection& c = OpenedConnection(g, "DBSQLiteExec");
  CheckSql(sql, "DBSQLiteExec");
  if (!c.Connected()) c.Open();
  TqvSQLiteQuery q(nullptr);
  q.SetConnection(&c);
  q.SetSQLText(sql);
  q.Exec();
  return true;
}

QString DatasetAsJSON(const TDataSet* dataSet) { return TQvJsonQuery::DataSetToJSONString(dataSet); }

TFDConnection* SQLiteConnection(const TQuorvelGlobalObj& g) {
  TSQLiteState* st = FindState(g);
  return st ? st->Connection.get() : nullptr;
}

TqvSQLiteQuery* SQLiteQuery(const TQuorvelGlobalObj& g) {
  TSQLiteState* st = FindState(g);
  return st ? st->Query.get() : nullptr;
}

}  // namespace QvLocalDatabases
