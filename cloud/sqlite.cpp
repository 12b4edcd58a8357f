/*
 * Wraps one SQLite connection per TDatabase and turns SQLite's error codes into ESqlite
 * exceptions. Query, Run and Scalar each prepare a TStatement, bind the parameters in order, step
 * it and let its destructor finalize it, so none of their statements outlives the call. Row values
 * can be read only after a Step that returned true. A TTransaction spans several such calls and
 * undoes them unless Commit succeeded.
 */
#include "cloud/sqlite.h"

namespace qvcloud {

namespace {
[[noreturn]] void Fail(sqlite3* db, const QString& what) {
  throw ESqlite(db ? QString::fromUtf8(sqlite3_errmsg(db)) : what);
}
}  // namespace

TStatement::TStatement(sqlite3* db, const QString& sql) : FDb(db) {
  const QByteArray s = sql.toUtf8();
  if (sqlite3_prepare_v2(db, s.constData(), int(s.size()), &FStmt, nullptr) != SQLITE_OK) {
    // The destructor does not run when a constructor throws, so the statement is released here;
    // finalizing null does nothing.
    sqlite3_finalize(FStmt);
    FStmt = nullptr;
    Fail(db, QStringLiteral("prepare failed"));
  }
}

TStatement::~TStatement() { sqlite3_finalize(FStmt); }

// The QVariant's type picks the SQLite type, and whatever is not null, blob, text or double is
// stored as a 64-bit integer, so true becomes 1. In Qt 6 a QVariant holding a null QString is not
// itself null, so it is bound as empty text.
TStatement& TStatement::Bind(int index, const TSqlValue& v) {
  int rc;
  if (!v.isValid() || v.isNull()) {
    rc = sqlite3_bind_null(FStmt, index);
  } else if (v.typeId() == QMetaType::QByteArray) {
    const QByteArray b = v.toByteArray();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is gone before the statement is
    // stepped.
    rc = sqlite3_bind_blob64(FStmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
  } else if (v.typeId() == QMetaType::QString) {
    const QByteArray b = v.toString().toUtf8();
    rc = sqlite3_bind_text64(FStmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else if (v.typeId() == QMetaType::Double) {
    rc = sqlite3_bind_double(FStmt, index, v.toDouble());
  } else {
    rc = sqlite3_bind_int64(FStmt, index, v.toLongLong());
  }
  if (rc != SQLITE_OK) Fail(FDb, QStringLiteral("bind failed"));
  return *this;
}

bool TStatement::Step() {
  const int rc = sqlite3_step(FStmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(FDb, QStringLiteral("step failed"));
}

void TStatement::Reset() {
  // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound again
  // read as NULL.
  sqlite3_reset(FStmt);
  sqlite3_clear_bindings(FStmt);
}

int TStatement::ColumnCount() const { return sqlite3_column_count(FStmt); }
QString TStatement::ColumnName(int i) const { return QString::fromUtf8(sqlite3_column_name(FStmt, i)); }
QString TStatement::ColumnDeclType(int i) const {
  // Null for a result column that is an expression, such as count(*), rather than a table column.
  const char* t = sqlite3_column_decltype(FStmt, i);
  return t ? QString::fromUtf8(t) : QString();
}

TSqlValue TStatement::Column(int i) const {
  switch (sqlite3_column_type(FStmt, i)) {
    case SQLITE_INTEGER: return TSqlValue(qint64(sqlite3_column_int64(FStmt, i)));
    case SQLITE_FLOAT: return TSqlValue(sqlite3_column_double(FStmt, i));
    case SQLITE_TEXT: return TSqlValue(Text(i));
    case SQLITE_BLOB: return TSqlValue(Blob(i));
    default: return TSqlValue();
  }
}

QString TStatement::Text(int i) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, i));
  return p ? QString::fromUtf8(p, sqlite3_column_bytes(FStmt, i)) : QString();
}
qint64 TStatement::Int(int i) const { return sqlite3_column_int64(FStmt, i); }
QByteArray TStatement::Blob(int i) const {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(FStmt, i));
  return p ? QByteArray(p, sqlite3_column_bytes(FStmt, i)) : QByteArray();
}
bool TStatement::IsNull(int i) const { return sqlite3_column_type(FStmt, i) == SQLITE_NULL; }

TDatabase::~TDatabase() { Close(); }

void TDatabase::Open(const QString& path) {
  Close();
  const QByteArray p = path.toUtf8();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // A failed open can still return a handle; its message must be copied before the close frees
    // it.
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open database");
    sqlite3_close(db);
    throw ESqlite(msg);
  }
  FDb = db;
  sqlite3_busy_timeout(FDb, 5000);
}

void TDatabase::Close() {
  // sqlite3_close refuses while statements are unfinalized, so they must be gone by now.
  if (FDb) sqlite3_close(FDb);
  FDb = nullptr;
}

void TDatabase::Exec(const QString& sql) {
  char* err = nullptr;
  if (sqlite3_exec(FDb, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : QStringLiteral("exec failed");
    sqlite3_free(err);
    throw ESqlite(msg);
  }
}

std::vector<TSqlRow> TDatabase::Query(const QString& sql, const std::vector<TSqlValue>& params) {
  TStatement st(FDb, sql);
  for (size_t i = 0; i < params.size(); ++i) st.Bind(int(i) + 1, params[i]);
  std::vector<TSqlRow> rows;
  while (st.Step()) {
    TSqlRow r;
    for (int c = 0; c < st.ColumnCount(); ++c) r.push_back(st.Column(c));
    rows.push_back(std::move(r));
  }
  return rows;
}

int TDatabase::Run(const QString& sql, const std::vector<TSqlValue>& params) {
  TStatement st(FDb, sql);
  for (size_t i = 0; i < params.size(); ++i) st.Bind(int(i) + 1, params[i]);
  while (st.Step()) {
  }
  // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so the number means nothing
  // after other statements.
  return sqlite3_changes(FDb);
}

TSqlValue TDatabase::Scalar(const QString& sql, const std::vector<TSqlValue>& params) {
  TStatement st(FDb, sql);
  for (size_t i = 0; i < params.size(); ++i) st.Bind(int(i) + 1, params[i]);
  // No row and a stored NULL look the same to the caller.
  return st.Step() ? st.Column(0) : TSqlValue();
}

qint64 TDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(FDb); }

// IMMEDIATE takes the write lock at once, so a busy database fails here and not halfway through
// the work.
TTransaction::TTransaction(TDatabase& db) : FDb(db) { FDb.Exec(QStringLiteral("BEGIN IMMEDIATE")); }
TTransaction::~TTransaction() {
  if (!FDone) {
    try {
      FDb.Exec(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
  }
}
void TTransaction::Commit() {
  FDb.Exec(QStringLiteral("COMMIT"));
  // Set only after COMMIT succeeded, so a failed one is still rolled back.
  FDone = true;
}

}  // namespace qvcloud
