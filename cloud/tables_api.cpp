// A project's own cloud tables: its SQLite database "projects/<GUID>/tables.db".
//
// Raw SQL from the member runs there and only there: an authorizer refuses ATTACH, DETACH,
// PRAGMA and extension loading, a progress handler stops a statement after 5 seconds, and a
// result set holds at most 10,000 rows.
#include "cloud/files.h"
#include "cloud/service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

namespace qvcloud {

namespace {

bool IsPlainIdentifier(const QString& s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
  return re.match(s).hasMatch();
}

int Authorizer(void*, int action, const char* a, const char*, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
      // SQLite asks while compiling, so a denial makes sqlite3_prepare_v2 fail: the statement
      // never runs and ExecuteQuery answers 400.
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      if (a && (sqlite3_stricmp(a, "load_extension") == 0)) return SQLITE_DENY;
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

struct TProgress {
  QElapsedTimer Timer;
  bool TimedOut = false;
};

// A non-zero return makes the running sqlite3_step fail, and TimedOut tells ExecuteQuery why. The
// timer starts once per request, so all statements share the 5000 ms: of two that need 3 seconds
// each, the second is stopped.
int Progress(void* p) {
  auto* progress = static_cast<TProgress*>(p);
  if (progress->Timer.elapsed() > kSqlTimeLimitMs) {
    progress->TimedOut = true;
    return 1;
  }
  return 0;
}

std::unique_ptr<JsonValue> CellJson(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return std::make_unique<JsonNumber>(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return std::make_unique<JsonNumber>(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      return std::make_unique<JsonString>(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                            sqlite3_column_bytes(st, i)));
    case SQLITE_BLOB:
      // JSON has no type for raw bytes, so a blob travels as Base64 text: the bytes 01 02 03
      // become "AQID".
      return std::make_unique<JsonString>(QString::fromLatin1(
          QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)).toBase64()));
    default: return std::make_unique<JsonNull>();
  }
}

}  // namespace

QString SqlServerTopToLimit(const QString& sql) {
  // The IDE's default query is SQL Server's "SELECT TOP (n) ..."; SQLite says "LIMIT n".
  static const QRegularExpression re(QStringLiteral("^\\s*SELECT\\s+TOP\\s*\\(\\s*(\\d{1,9})\\s*\\)\\s+([^;]*?)\\s*;?\\s*$"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
  const auto m = re.match(sql);
  if (!m.hasMatch()) return sql;
  return QStringLiteral("SELECT ") + m.captured(2) + QStringLiteral(" LIMIT ") + m.captured(1) + u';';
}

void TCloudService::NoteTables(const QString& project, bool hasTables) {
  // The flag lives in the service's own store, not in the project's tables.db.
  FDb.Run(QStringLiteral("UPDATE projects SET has_tables = ? WHERE guid = ?"), {qint64(hasTables ? 1 : 0), project});
}

QString TCloudService::TablesPath(const QString& project) const {
  // The project goes into the path as given, so the handlers pass the value CheckProject returned.
  return FDataDir + QStringLiteral("/projects/") + project + QStringLiteral("/tables.db");
}

void TCloudService::OpenTables(const QString& project, TDatabase& db, bool create) {
  const QString path = TablesPath(project);
  if (!QFile::exists(path)) {
    if (!create) throw TCloudError{400, QStringLiteral("This project has no cloud tables.")};
    // SQLite creates a missing file but not a missing folder. It takes the empty file written next
    // as a new database.
    QDir().mkpath(QFileInfo(path).absolutePath());
    WritePrivateFile(path, QByteArray());
  }
  db.Open(path);
}

TCloudReply TCloudService::ProjectTables(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  auto data = std::make_unique<JsonArray>();
  // A project without a database gets an empty list; OpenTables would throw a 400 here.
  if (!QFile::exists(TablesPath(project))) return OkReply(std::move(data));
  TDatabase db;
  OpenTables(project, db, false);
  // A bare underscore in LIKE matches any character, so it is escaped to hide only names that
  // start with "sqlite_", SQLite's own tables.
  const auto tables = db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
  int id = 0;
  for (const TSqlRow& row : tables) {
    const QString name = row[0].toString();
    // Counted before the name check, so a skipped table leaves a gap: a, "my table" and b give the
    // ids 1 and 3.
    ++id;
    if (!IsPlainIdentifier(name)) continue;  // served names are spliced into SQL text by clients
    JsonObject* t = data->AddObject();
    t->AddInteger(QStringLiteral("id"), id);
    t->AddString(QStringLiteral("tableName"), name);
    JsonArray* fields = t->AddArray(QStringLiteral("fields"));
    for (const TSqlRow& col : db.Query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name))) {
      JsonObject* f = fields->AddObject();
      f->AddString(QStringLiteral("name"), col[1].toString());
      f->AddString(QStringLiteral("type"), col[2].toString());
    }
  }
  return OkReply(std::move(data));
}

TCloudReply TCloudService::TableSchema(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString table = call.Str(QStringLiteral("tableName")).trimmed();
  if (!QFile::exists(TablesPath(project))) return ErrorReply(404, QStringLiteral("Table not found."));
  TDatabase db;
  OpenTables(project, db, false);
  // NOCASE follows SQLite, where table names ignore case. Views are not found, as only the type
  // 'table' is searched.
  if (!IsPlainIdentifier(table) ||
      db.Scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
          .isNull())
    return ErrorReply(404, QStringLiteral("Table not found."));
  // The answer is four arrays told apart by position alone: columns, keys, indexes, references.
  // The empty third one keeps the references in fourth place.
  auto data = std::make_unique<JsonArray>();
  JsonArray* columns = data->AddArray();
  JsonArray* keys = data->AddArray();
  data->AddArray();  // indexes: not used by the clients
  JsonArray* refs = data->AddArray();
  // PRAGMA table_info: cid, name, type, notnull, dflt_value, pk (the name is a plain identifier).
  std::vector<TSqlRow> info;
  for (TSqlRow& r : db.Query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
    info.push_back({r[1], r[2], r[3], r[5]});
  int pkCount = 0;
  // Counted ahead of the main loop because IsIdentity depends on the whole key: in a key of two
  // columns, neither numbers itself.
  for (const TSqlRow& c : info) pkCount += c[3].toInt() > 0 ? 1 : 0;
  for (const TSqlRow& c : info) {
    const QString type = c[1].toString();
    // "VARCHAR(50)" gives DataType VARCHAR and MaxLength 50, "DECIMAL(10,2)" gives 10, and a type
    // without a number gives 0.
    static const QRegularExpression len(QStringLiteral("\\((\\d+)"));
    const auto m = len.match(type);
    JsonObject* o = columns->AddObject();
    o->AddString(QStringLiteral("ColumnName"), c[0].toString());
    o->AddString(QStringLiteral("DataType"), type.section(u'(', 0, 0).trimmed());
    o->AddInteger(QStringLiteral("MaxLength"), m.hasMatch() ? m.captured(1).toLongLong() : 0);
    // Key columns count as not nullable even when declared without NOT NULL, for which table_info
    // reports 0.
    o->AddBoolean(QStringLiteral("IsNullable"), c[2].toInt() == 0 && c[3].toInt() == 0);
    // An INTEGER PRIMARY KEY alone is SQLite's row id: it numbers itself.
    o->AddBoolean(QStringLiteral("IsIdentity"),
                  c[3].toInt() > 0 && pkCount == 1 && type.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0);
    if (c[3].toInt() > 0) {
      JsonObject* k = keys->AddObject();
      k->AddString(QStringLiteral("ColumnName"), c[0].toString());
      k->AddString(QStringLiteral("KeyName"), QStringLiteral("PK_") + table);
    }
  }
  // Tables whose foreign keys point at this one.
  for (const TSqlRow& other : db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"))) {
    const QString name = other[0].toString();
    if (!IsPlainIdentifier(name)) continue;
    // PRAGMA foreign_key_list: id, seq, table, from, to, ...
    for (const TSqlRow& fk : db.Query(QStringLiteral("PRAGMA foreign_key_list(\"%1\")").arg(name))) {
      // The key's target is kept as its author typed it, so case is ignored. A table that refers
      // to itself is listed too, and a key of several columns gives one entry for each.
      if (fk[2].toString().compare(table, Qt::CaseInsensitive) != 0) continue;
      JsonObject* r = refs->AddObject();
      r->AddString(QStringLiteral("ReferencingTable"), name);
      r->AddString(QStringLiteral("ReferencingColumn"), fk[3].toString());
    }
  }
  return OkReply(std::move(data));
}

TCloudReply TCloudService::ExecuteQuery(TCall& call) {
  const QString project =
      CheckProject(call, call.Str(QStringLiteral("firmGuid")), call.Str(QStringLiteral("projectGuid")));
  const QString sql = SqlServerTopToLimit(call.Str(QStringLiteral("queryText")));
  if (sql.trimmed().isEmpty()) return ErrorReply(400, QStringLiteral("The query is empty."));
  // Must be read before OpenTables, which creates the file.
  const bool existed = QFile::exists(TablesPath(project));
  TDatabase db;
  OpenTables(project, db, true);
  // A project has cloud tables once its database holds one (the flag the project lists
  // show); a query that made none leaves no database behind.
  struct TNoteTables {
    TCloudService& Svc;
    TDatabase& Db;
    QString Project;
    bool Existed;
    // Runs on every way out once the database is open, error replies included. SELECT 1 in a
    // project without a database creates the file, counts 0 tables and removes it again; a file
    // that was there before stays, even if its last table was dropped.
    ~TNoteTables() {
      qint64 count = 0;
      try {
        sqlite3_set_authorizer(Db.Handle(), nullptr, nullptr);
        // The TProgress is declared after this object and so is already destroyed; the handler
        // must be removed before the count runs any SQL.
        sqlite3_progress_handler(Db.Handle(), 0, nullptr, nullptr);
        count = Db.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'")).toLongLong();
      } catch (...) {
      }
      // Closed before the file may be removed, since some systems refuse to delete an open file.
      Db.Close();
      try {
        Svc.NoteTables(Project, count > 0);
      } catch (...) {
      }
      if (!Existed && count == 0) QFile::remove(Svc.TablesPath(Project));
    }
  } noteTables{*this, db, project, existed};
  sqlite3* h = db.Handle();
  // 16 << 20 is 16,777,216 bytes; a longer string, blob or row makes the statement fail with
  // SQLite's own error.
  sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kSqlMaxValueBytes);  // no single value beyond this
  sqlite3_set_authorizer(h, Authorizer, nullptr);
  TProgress progress;
  progress.Timer.start();
  // SQLite calls Progress about once per 1000 virtual machine instructions, so a statement can run
  // slightly past the limit.
  sqlite3_progress_handler(h, 1000, Progress, &progress);
  auto data = std::make_unique<JsonArray>();
  const QByteArray text = sql.toUtf8();
  const char* tail = text.constData();
  const char* end = text.constData() + text.size();
  // Each pass compiles and runs one statement before the next is compiled, so "CREATE TABLE t(a);
  // SELECT * FROM t" finds its table. No transaction surrounds the loop: when a later statement
  // fails, earlier changes stay unless the text opened its own, but their result sets are not
  // returned.
  while (tail < end) {
    sqlite3_stmt* st = nullptr;
    const char* next = nullptr;
    if (sqlite3_prepare_v2(h, tail, int(end - tail), &st, &next) != SQLITE_OK) {
      // Copied before further calls on the connection can replace the message.
      const QString message = QString::fromUtf8(sqlite3_errmsg(h));
      sqlite3_finalize(st);
      return ErrorReply(400, message);
    }
    tail = next;
    if (!st) continue;  // white space or a comment
    std::unique_ptr<JsonArray> rows;
    const int cols = sqlite3_column_count(st);
    int rc;
    int count = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!rows) rows = std::make_unique<JsonArray>();
      // Counted per statement and before the row is added: 10,000 rows pass and row 10,001 turns
      // the whole answer into a 400.
      if (++count > kSqlMaxRows) {
        // Each return inside the loop finalizes first, because the database is closed on the way
        // out and sqlite3_close refuses while a statement is open.
        sqlite3_finalize(st);
        return ErrorReply(400, QStringLiteral("The query returns more than 10000 rows."));
      }
      JsonObject* row = rows->AddObject();
      for (int i = 0; i < cols; ++i) row->Add(QString::fromUtf8(sqlite3_column_name(st, i)), CellJson(st, i));
    }
    if (rc != SQLITE_DONE) {
      const QString message = progress.TimedOut ? QStringLiteral("The query took longer than 5 seconds and was stopped.")
                                                : QString::fromUtf8(sqlite3_errmsg(h));
      sqlite3_finalize(st);
      return ErrorReply(400, message);
    }
    // A statement that yields rows gives a result set, also an empty one.
    if (cols > 0 && !rows) rows = std::make_unique<JsonArray>();
    sqlite3_finalize(st);
    // Statements without columns add nothing, so an INSERT followed by a SELECT gives one result
    // set, not two.
    if (rows && cols > 0) data->Add(std::move(rows));
  }
  return OkReply(std::move(data));
}

}  // namespace qvcloud
