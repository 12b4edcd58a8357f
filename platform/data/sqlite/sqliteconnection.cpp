/*
 * Opens and closes a SQLite database described by the entries of FParams and runs transactions on
 * it. FDb is the one sign of being open: Open sets it as its last step, and Close resets it.
 * Queries enter themselves through AttachQuery, so that Close can release their statements before
 * the handle goes and the destructor can tell them the connection is gone. Statements run through
 * Exec, where failures become ESQLiteError.
 */
#include "platform/data/sqlite/sqliteconnection.h"

#include "platform/data/sqlite/sqlitequery.h"

#include <sqlite3.h>

namespace {

// An empty value is not false, so CreateDatabase is on unless it is switched off.
bool ParamIsFalse(const QString& v) {
  QString s = v.trimmed().toLower();
  return s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no");
}

}  // namespace

TFDConnection::TFDConnection(TComponent* AOwner) : TComponent(AOwner) {}

TFDConnection::~TFDConnection() {
  BeginDestruction();
  // An exception leaving a destructor would end the program, so a failed close is dropped.
  try {
    Close();
  } catch (...) {
  }
  // Runs over a copy of the list, which stays valid even if a query detaches itself meanwhile.
  for (TFDQuery* q : QList<TFDQuery*>(FQueries)) q->ConnectionFreed();
  FQueries.clear();
}

QString TFDConnection::LibraryVersion() { return QString::fromLatin1(sqlite3_libversion()); }

void TFDConnection::SetConnected(bool value) {
  if (value) Open();
  else Close();
}

sqlite3* TFDConnection::Handle() const {
  if (!FDb) DatabaseError(QStringLiteral("Connection is not open"), this);
  return FDb;
}

// With an open handle, text and code come from its most recent error and `code` is unused. Call it
// right after the failure, before another call on the handle replaces that error.
void TFDConnection::RaiseError(int code) const {
  QString msg = FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString::fromUtf8(sqlite3_errstr(code));
  throw ESQLiteError(msg, FDb ? sqlite3_extended_errcode(FDb) : code);
}

void TFDConnection::Open() {
  if (FDb) return;
  QString driver = FParams.Values(QStringLiteral("DriverID"));
  if (driver.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
    DatabaseError(QStringLiteral("Driver '%1' is not available here; use DriverID=SQLite").arg(driver), this);
  QString database = FParams.Values(QStringLiteral("Database"));
  if (database.isEmpty()) DatabaseError(QStringLiteral("No database file given (Database)"), this);
  // One thread uses a connection at a time: no locking inside the library.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (!ParamIsFalse(FParams.Values(QStringLiteral("CreateDatabase")))) flags |= SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(database.toUtf8().constData(), &db, flags, nullptr);
  // SQLite usually hands back a handle even when opening fails, and it must be closed. The message
  // is copied first because its memory belongs to the handle.
  auto fail = [&](int code) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    int ext = db ? sqlite3_extended_errcode(db) : code;
    sqlite3_close_v2(db);
    throw ESQLiteError(msg, ext);
  };
  if (rc != SQLITE_OK) fail(rc);
  sqlite3_extended_result_codes(db, 1);
  {
    QByteArray key = FParams.Values(QStringLiteral("Password")).toUtf8();
    if (!key.isEmpty()) {
      // The key has to be set before the first read of the database; a wrong one shows only in the
      // schema query below.
      rc = sqlite3_key(db, key.constData(), int(key.size()));
      key.fill('\0');
      if (rc != SQLITE_OK) fail(rc);
    }
  }
  bool okTimeout = false;
  int timeout = FParams.Values(QStringLiteral("BusyTimeout")).toInt(&okTimeout);
  // Milliseconds to wait for a lock: "250" gives 250 and "0" no waiting, while "-1", "abc" or
  // nothing gives 5000.
  sqlite3_busy_timeout(db, okTimeout && timeout >= 0 ? timeout : 5000);
  // Reading the schema is what tells a wrong key (or no database) apart.
  rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc);
  // Assigned only now, so a failed attempt leaves the connection closed and Open can be called
  // again.
  FDb = db;
}

void TFDConnection::Close() {
  if (!FDb) return;
  for (TFDQuery* q : QList<TFDQuery*>(FQueries)) {
    // Statements must be finalized before the handle is closed: sqlite3_close_v2 would otherwise
    // keep the database open until the last one is gone.
    q->Close();
    q->Unprepare();
  }
  // Autocommit is off only inside a transaction. Its uncommitted changes are discarded, and the
  // result of the rollback is not looked at.
  if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close_v2(FDb);
  FDb = nullptr;
}

void TFDConnection::Exec(const char* sql) {
  int rc = sqlite3_exec(Handle(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) RaiseError(rc);
}

// Opens the connection on demand, unlike Commit and Rollback, which need it open. SQLite does not
// nest BEGIN, so a second call inside a transaction raises an error.
void TFDConnection::StartTransaction() {
  Open();
  Exec("BEGIN");
}

void TFDConnection::Commit() { Exec("COMMIT"); }

void TFDConnection::Rollback() { Exec("ROLLBACK"); }

bool TFDConnection::InTransaction() const { return FDb && !sqlite3_get_autocommit(FDb); }

// Uses a temporary query, so nothing stays prepared after the call.
int TFDConnection::ExecSQL(const QString& sql) {
  TFDQuery q;
  q.SetConnection(this);
  return q.ExecSQL(sql);
}

void TFDConnection::AttachQuery(TFDQuery* query) {
  // Each query is listed once, so the single removal in DetachQuery is enough.
  if (!FQueries.contains(query)) FQueries.append(query);
}

void TFDConnection::DetachQuery(TFDQuery* query) { FQueries.removeOne(query); }

QV_CLASS(TFDConnection, TComponent)
  .Factory(ComponentFactory<TFDConnection>())
  .Constructor("Create", [](TComponent* AOwner) { return new TFDConnection(AOwner); }).Params({"AOwner"})
  .Property("Connected", &TFDConnection::Connected, &TFDConnection::SetConnected).Published().Default(false)
  .Property("DriverName", &TFDConnection::DriverName, &TFDConnection::SetDriverName).Published()
  .Property("LoginPrompt", &TFDConnection::LoginPrompt, &TFDConnection::SetLoginPrompt).Published()
  .Property("InTransaction", &TFDConnection::InTransaction)
  .Method("Open", &TFDConnection::Open)
  .Method("Close", &TFDConnection::Close)
  .Method("StartTransaction", &TFDConnection::StartTransaction)
  .Method("Commit", &TFDConnection::Commit)
  .Method("Rollback", &TFDConnection::Rollback)
  .Method("ExecSQL", &TFDConnection::ExecSQL).Params({"ASQL"})
QV_END_CLASS
