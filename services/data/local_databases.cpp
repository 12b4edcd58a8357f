/*
 * Gives each global script object its own SQLite and SQL Server connection, kept in two static
 * tables keyed by the object's address. AddMembers registers the script members, whose callbacks
 * find the current global object and forward to the functions of QvLocalDatabases. A connect has
 * to come before the calls that run SQL, which throw without it. SQLite failures reach the caller
 * as exceptions, while SQLServerConnect returns false and leaves its message on the global object.
 * SQLServerConnect also processes application messages while it waits, so other code, even another
 * connect or Reset, can run in the middle of it. Reset drops the state of all objects.
 */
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
#include "services/data/sqlserver_connection.h"
#include "platform/ui/application.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>

#include <atomic>
#include <QHash>
#include <QThread>

#include <memory>

namespace {

// Members are destroyed in reverse order of declaration, so the order of these two must stay.
struct TSQLiteState {
  std::unique_ptr<TFDConnection> Connection;
  // Freed before the connection it is bound to.
  std::unique_ptr<TqvSQLiteQuery> Query;
};

// Values are shared pointers, so a state keeps its address when the table grows and pointers
// handed out earlier stay good. Entries leave only through Reset.
QHash<const TQuorvelGlobalObj*, std::shared_ptr<TSQLiteState>>& States() {
  static QHash<const TQuorvelGlobalObj*, std::shared_ptr<TSQLiteState>> states;
  return states;
}

// Looks up without inserting, so asking about an object that never connected leaves no entry
// behind.
TSQLiteState* FindState(const TQuorvelGlobalObj& g) {
  auto it = States().constFind(&g);
  return it == States().constEnd() ? nullptr : it->get();
}

// Builds the pair once and binds the query to the connection. Later connects reuse both objects,
// so a script's reference survives a change of database.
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

// The query goes first because it reads through the connection. Needs a state from EnsureState, as
// the connection is used without a null test.
void CloseAll(TSQLiteState& st) {
  if (st.Query && st.Query->Active()) st.Query->Close();
  if (st.Connection->Connected()) st.Connection->Close();
}

void Configure(TFDConnection& c, const QString& fullPath, bool encrypted, const QString& password) {
  c.SetLoginPrompt(false);
  // Drops what an earlier attempt set; otherwise an encryption setting or password would carry
  // over to a plain database.
  c.Params().Clear();
  c.SetDriverName(QStringLiteral("SQLite"));
  c.Params().SetValues(QStringLiteral("Database"), fullPath);
  // Creation is allowed only when nothing exists at the path, so connecting to a new path makes
  // the database.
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

// Checks only that a connect has created the state, not that the connection is open; callers
// reopen a closed one themselves. `member` names the script call in the message.
TFDConnection& OpenedConnection(const TQuorvelGlobalObj& g, const char* member) {
  TSQLiteState* st = FindState(g);
  if (!st || !st->Connection)
    throw EInvalidOperation(QStringLiteral("%1: önce DBSQLiteConnect çağrılmalıdır.").arg(QLatin1String(member)));
  return *st->Connection;
}

// Text of nothing but white space is refused too, before the connection is touched.
void CheckSql(const QString& sql, const char* member) {
  if (sql.trimmed().isEmpty())
    throw EArgumentException(QStringLiteral("%1: SQL metni boş olamaz.").arg(QLatin1String(member)));
}

// ---- SQL Server ----

struct TSQLServerState {
  std::unique_ptr<TqvSQLServerConnection> Connection;
  // The object's own query on the connection ("DBSQLServerQuery"); freed first.
  std::unique_ptr<TUniQuery> Query;
  // True while a connect of this object is waiting for its worker.
  bool Pending = false;
};

QHash<const TQuorvelGlobalObj*, std::shared_ptr<TSQLServerState>>& ServerStates() {
  static QHash<const TQuorvelGlobalObj*, std::shared_ptr<TSQLServerState>> states;
  return states;
}

// Returns a shared pointer, not a reference into the table, because the table can change while a
// connect is waiting. The caller's copy is what keeps the state alive.
std::shared_ptr<TSQLServerState> EnsureServerState(const TQuorvelGlobalObj& g) {
  std::shared_ptr<TSQLServerState>& st = ServerStates()[&g];
  if (!st) st = std::make_shared<TSQLServerState>();
  if (!st->Connection) st->Connection = std::make_unique<TqvSQLServerConnection>(nullptr);
  if (!st->Query) {
    st->Query = std::make_unique<TUniQuery>(nullptr);
    st->Query->SetConnection(st->Connection.get());
  }
  st->Connection->SetLoginPrompt(false);
  // Fills in a provider only when there is none, so one chosen by an earlier connect stays.
  if (st->Connection->ProviderName().trimmed().isEmpty()) st->Connection->SetProviderName(QStringLiteral("SQL Server"));
  return st;
}

// Pause between two looks at a running connect; application messages are handled once per pause,
// so a longer one makes the interface less responsive.
constexpr int kConnectStepMs = 25;
constexpr int kConnectGraceMs = 5000;
// Atomic, so it can be changed while another thread reads it.
std::atomic<int> GConnectGraceMs{kConnectGraceMs};

// ---- script callbacks (current-object guard of the global object) ----

using M = TwsVirtualMachine;
using B = TQuorvelRttiBridge;

// Without a current global object no result is set; the callbacks below keep the same rule.
// Exceptions from the connect pass through to the machine.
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
  // A null argument and an object that is no dataset both end up as null here and give "[]".
  const auto* ds = dynamic_cast<const TDataSet*>(B::InputObject(m, 0));
  m->ReturnOutputArg(Variant(ds ? QvLocalDatabases::DatasetAsJSON(ds) : QStringLiteral("[]")));
}

void ServerConnectProc(M* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  const int n = m->InputArgCount();
  // The last three arguments are read only when passed. A missing port becomes 0, and missing
  // names become empty, which leaves the connection's present names alone.
  const bool ok = QvLocalDatabases::SQLServerConnect(
      *g, B::InputString(m, 0), B::InputString(m, 1), B::InputString(m, 2), B::InputString(m, 3), B::InputString(m, 4),
      n > 5 ? m->GetInputArgAsInteger(5) : 0, n > 6 ? B::InputString(m, 6) : QString(),
      n > 7 ? B::InputString(m, 7) : QString());
  m->ReturnOutputArg(Variant(ok));
}

void ServerQueryWithProc(M* m) {
  TQuorvelGlobalObj* g = QvGlobalObjOf(m);
  if (!g) return;
  TqvSQLQuery* q = QvLocalDatabases::SQLServerQueryWith(*g, B::InputString(m, 0));
  // The creation hook is called here, after the query has opened, not inside SQLServerQueryWith;
  // C++ callers of that function do not trigger it.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(q));
  m->ReturnOutputArg(HostObjectToVar(q));
}

// Reading this property creates the connection if the object has none yet, unlike the SQLite
// properties below, which only look it up.
void ServerConnectionGet(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m))
    m->ReturnOutputArg(HostObjectToVar(QvLocalDatabases::SQLServerConnection(*g)));
}

void ConnectionGet(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(HostObjectToVar(QvLocalDatabases::SQLiteConnection(*g)));
}

void QueryGet(M* m) {
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) m->ReturnOutputArg(HostObjectToVar(QvLocalDatabases::SQLiteQuery(*g)));
}

// Writes go to the compatibility store; the connection stays as it is.
void CompatSet(M* m) {
  // One setter serves all three properties, so the name has to come from the machine.
  if (TQuorvelGlobalObj* g = QvGlobalObjOf(m)) g->SetCompatValue(m->CurrentPropertyName(), m->GetInputArg(0));
}

}  // namespace

namespace QvLocalDatabases {

TUniQuery* SQLServerQuery(const TQuorvelGlobalObj& g) {
  auto it = ServerStates().constFind(&g);
  return it == ServerStates().constEnd() ? nullptr : (*it)->Query.get();
}

void AddMembers(TQvMemberCatalog& c) {
  // Publishes the lookup as a function pointer, through which code elsewhere can get an object's
  // query.
  GDBSQLServerQueryOf = &SQLServerQuery;
  const TwsHostClass* queryClass = wsHostClassOf(TqvSQLiteQuery::StaticClass());
  c.AddMethod(QStringLiteral("DBDatasetGetAsJSON"), 1, tkString, QvProc<&DatasetJsonProc>(),
              QStringLiteral("SourceQ:TDataSet"));
  c.AddMethod(QStringLiteral("DBSQLiteConnect"), 2, tkVariant, QvProc<&ConnectProc>(),
              QStringLiteral("ASQLiteDatabase:String; ASQLiteUPassword:String"));
  c.AddMethod(QStringLiteral("DBSQLiteQueryWith"), 1, tkClass, QvProc<&QueryWithProc>(), QStringLiteral("SQLStr:String"),
              queryClass);
  c.AddMethod(QStringLiteral("DBSQLiteExec"), 1, tkVariant, QvProc<&ExecProc>(), QStringLiteral("SQLStr:String"));
  c.AddMethod(QStringLiteral("DBSQLServerConnect"), 8, tkVariant, QvProc<&ServerConnectProc>(),
              QStringLiteral("ProviderName:String; Server:String; UserName:String; UserPassword:String; "
                             "Database:String; Port:Integer; ApplicationName:String; WorkstationID:String"),
              nullptr, 2);
  c.AddMethod(QStringLiteral("DBSQLServerQueryWith"), 1, tkClass, QvProc<&ServerQueryWithProc>(),
              QStringLiteral("SQLStr:String"), wsHostClassOf(TqvSQLQuery::StaticClass()));
  c.AddProperty(QStringLiteral("DBSQLServerConnection"), tkClass, QvProc<&ServerConnectionGet>(), QvProc<&CompatSet>(),
                wsHostClassOf(TqvSQLServerConnection::StaticClass()));
  c.AddProperty(QStringLiteral("DBSQLiteConnection"), tkClass, QvProc<&ConnectionGet>(), QvProc<&CompatSet>(),
                wsHostClassOf(TFDConnection::StaticClass()));
  c.AddProperty(QStringLiteral("DBSQLiteQuery"), tkClass, QvProc<&QueryGet>(), QvProc<&CompatSet>(), queryClass);
}

void Reset() {
  // Moved out first: freeing may run code that looks the states up again. A connect that is
  // still waiting keeps its state alive until it returns; freeing a connection waits for
  // its worker.
  auto states = std::move(States());
  // A moved-from container is not guaranteed to be empty, so it is cleared explicitly before the
  // old states are freed.
  States().clear();
  states.clear();
  auto servers = std::move(ServerStates());
  ServerStates().clear();
  servers.clear();
}

// Puts "tcp:" before a plain host name: " db1 " becomes "tcp:db1". A name with a backslash, such
// as "db1\main", or one that already has a protocol prefix in any case, such as "NP:db1", is only
// trimmed. Empty stays empty.
QString SQLServerAddress(const QString& server) {
  const QString s = server.trimmed();
  if (s.isEmpty() || s.contains(u'\\')) return s;
  for (const char* prefix : {"tcp:", "np:", "lpc:"})
    if (s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) return s;
  return QStringLiteral("tcp:") + s;
}

TqvSQLServerConnection* SQLServerConnection(TQuorvelGlobalObj& g) { return EnsureServerState(g)->Connection.get(); }

// Works in stages: reuse a matching open connection, else set up the connection, start the attempt
// on a worker, wait while handling messages, then collect the outcome. Setup errors are turned
// into a false result like connection errors.
bool SQLServerConnect(TQuorvelGlobalObj& g, const QString& providerName, const QString& serverText, const QString& user,
                      const QString& password, const QString& databaseText, int port, const QString& applicationName,
                      const QString& workstationId) {
  // Cleared before anything can fail, so after a success neither text holds an old message.
  g.FDBLastError.clear();
  g.FGlobalResult.clear();
  auto fail = [&g](const QString& message) {
    g.FDBLastError = message;
    g.FGlobalResult = message;
    return false;
  };
  std::shared_ptr<TSQLServerState> st;
  try {
    st = EnsureServerState(g);
    TqvSQLServerConnection& c = *st->Connection;
    // Two cases are refused: a connect called from a message handled inside the waiting loop below
    // (Pending), and an attempt that outlived its deadline and still runs (Connecting).
    if (st->Pending || c.Connecting())
      return fail(QStringLiteral("DBSQLServerConnect: bağlantı denemesi zaten sürüyor."));
    // The outcome of an attempt that came too late is dropped here.
    try {
      c.WaitForConnect();
    } catch (const Exception&) {
    }
    QString provider = providerName.trimmed();
    if (provider.isEmpty()) provider = QStringLiteral("SQL Server");
    const QString server = SQLServerAddress(serverText);
    const QString database = databaseText.trimmed();
    // The server is compared after prefixing, since that is the form stored. The password must
    // match exactly, while the names ignore case. The application name and workstation are not
    // compared, so a change in those alone keeps the open connection.
    if (c.Connected() && c.ProviderName().compare(provider, Qt::CaseInsensitive) == 0 &&
        c.Server().compare(server, Qt::CaseInsensitive) == 0 &&
        c.Database().compare(database, Qt::CaseInsensitive) == 0 &&
        c.Username().compare(user, Qt::CaseInsensitive) == 0 && c.Password() == password && c.Port() == port)
      return true;
    if (c.Connected()) c.Disconnect();
    c.SetProviderName(provider);
    c.SetServer(server);
    c.SetDatabase(database);
    c.SetUsername(user);
    c.SetPassword(password);
    c.SetPort(port);
    c.SetLoginPrompt(false);
    // A blank name keeps the value already on the connection; the same goes for the workstation.
    if (!applicationName.trimmed().isEmpty()) c.SetApplicationName(applicationName);
    if (!workstationId.trimmed().isEmpty()) c.SetWorkstationID(workstationId);
    c.SetAutoTranslate(false);
    c.SetConnectionTimeout(5);
    c.SetIPVersion(QStringLiteral("ivIPv4"));
    c.PrepareConnect();
    c.BeginConnect();
  } catch (const Exception& e) {
    return fail(e.Message());
  }
  // Reached through the local shared pointer, so the connection outlives a Reset run by a message
  // in the loop.
  TqvSQLServerConnection& c = *st->Connection;
  st->Pending = true;
  QElapsedTimer clock;
  clock.start();
  // The grace comes on top of the login timeout: with 5 seconds and a grace of 5000 ms the wait
  // ends after 10000 ms. It is read once, so a change during the wait does not count.
  const qint64 deadlineMs = qint64(c.LoginTimeoutSeconds()) * 1000 + GConnectGraceMs.load();
  while (c.Connecting() && clock.elapsed() < deadlineMs) {
    QThread::msleep(kConnectStepMs);
    // Asked again after the pause, so that a finished attempt is collected at once instead of
    // running more messages first.
    if (c.Connecting()) Application()->ProcessMessages();
  }
  st->Pending = false;
  // Giving up does not stop the worker. Further connects are refused until it ends; if it did
  // connect, a later call with the same settings can reuse the result.
  if (c.Connecting()) return fail(QStringLiteral("DBSQLServerConnect: bağlantı denemesi zamanında bitmedi."));
  QString error;
  try {
    // Brings the worker's exception over to this thread. It is only noted, because the
    // connection's state decides the result.
    c.WaitForConnect();
  } catch (const Exception& e) {
    error = e.Message();
  }
  if (c.Connected()) return true;
  if (!error.isEmpty()) fail(error);
  // With no connection and no exception, the result is false and both message texts stay empty.
  return false;
}

void SetSQLServerConnectGraceMs(int ms) { GConnectGraceMs.store(ms); }

// Throws when the connection is missing, still connecting or closed, and never creates one. The
// query comes back already open, unlike that of SQLiteQueryWith.
TqvSQLQuery* SQLServerQueryWith(TQuorvelGlobalObj& g, const QString& sql) {
  auto it = ServerStates().constFind(&g);
  TqvSQLServerConnection* c = it == ServerStates().constEnd() ? nullptr : (*it)->Connection.get();
  if (!c || c->Connecting() || !c->Connected())
    throw EDatabaseError(QStringLiteral("SQL Server baglantisi acik degil. Once baglanti acilmali."));
  // Frees the query if opening throws; after that, ownership leaves with the raw pointer.
  auto q = std::make_unique<TqvSQLQuery>(nullptr);
  q->SetConnection(c);
  q->SQL().SetText(sql);
  q->Open();
  return q.release();
}

bool SQLiteConnect(TQuorvelGlobalObj& g, const QString& database, const QString& password) {
  g.FDBLastError.clear();
  const QString path = database.trimmed();
  if (path.isEmpty()) throw EArgumentException(QStringLiteral("DBSQLiteConnect: veritabanı yolu boş olamaz."));
  // A relative path is resolved against the current directory here, so the folder check and the
  // driver use the same full path.
  const QString full = QFileInfo(path).absoluteFilePath();
  const QString folder = QFileInfo(full).path();
  if (!folder.isEmpty() && !QDir(folder).exists()) QvForceFolder(folder);
  TSQLiteState& st = EnsureState(g);
  TFDConnection& c = *st.Connection;
  // A password of only white space counts as none, so the file is tried as a plain one first.
  const bool encrypted = !password.trimmed().isEmpty();
  try {
    // The previous database is closed before the new one is tried, so a failed connect does not
    // leave it open.
    CloseAll(st);
    Configure(c, full, encrypted, password);
    try {
      c.Open();
    } catch (const Exception&) {
      // With a real password there is no second attempt. Without one, a failure of the second
      // attempt is the error reported.
      if (encrypted) throw;
      // A plain file may still be one opened with a blank key.
      CloseAll(st);
      Configure(c, full, true, password);
      c.Open();
    }
    if (!c.Connected()) {
      g.FDBLastError = QStringLiteral("DBSQLiteConnect: baglanti acilamadi: ") + full;
      // The message already has its prefix; the separate class lets it pass the general handler
      // below, which would add another.
      throw ENotOpened(g.FDBLastError);
    }
  } catch (const ENotOpened&) {
    throw;
  } catch (const Exception& e) {
    // The global object gets the bare message, and the exception gets it with the call's name in
    // front.
    g.FDBLastError = e.Message();
    throw EDatabaseError(QStringLiteral("DBSQLiteConnect: ") + e.Message());
  }
  return true;
}

// The query comes back with its SQL set but not run; opening or executing it is left to the
// receiver.
TqvSQLiteQuery* SQLiteQueryWith(TQuorvelGlobalObj& g, const QString& sql) {
  TFDConnection& c = OpenedConnection(g, "DBSQLiteQueryWith");
  CheckSql(sql, "DBSQLiteQueryWith");
  // Reopens with the parameters of the last connect, so a script may close the connection between
  // calls.
  if (!c.Connected()) c.Open();
  auto q = std::make_unique<TqvSQLiteQuery>(nullptr);
  q->SetConnection(&c);
  q->SetSQLText(sql);
  // Called while the unique_ptr still owns the query, so a hook that throws does not leak it.
  GComponentCreatedHook.Invoke(static_cast<TObject*>(q.get()));
  return q.release();
}

// The query lives only for this call. Failures leave as exceptions, so the result is true whenever
// it returns.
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

// Null until the object's first connect. The state keeps ownership, so the pointer must not be
// kept past Reset.
TFDConnection* SQLiteConnection(const TQuorvelGlobalObj& g) {
  TSQLiteState* st = FindState(g);
  return st ? st->Connection.get() : nullptr;
}

// The one query bound to the object's connection, the same after each reconnect, though a connect
// closes it if it is active.
TqvSQLiteQuery* SQLiteQuery(const TQuorvelGlobalObj& g) {
  TSQLiteState* st = FindState(g);
  return st ? st->Query.get() : nullptr;
}

}  // namespace QvLocalDatabases
