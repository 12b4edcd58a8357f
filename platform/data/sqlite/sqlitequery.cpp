/*
 * Runs the statements of an SQL text one after another through the SQLite C API, copies the last
 * result into memory and writes edited records back. SqlChanged rewrites the parameters and drops
 * compiled statements; Run then takes each statement from StatementAt, binds it and steps it. For
 * a result, ReadResult fills FieldDefs and FRecords, and DetectLive works out the table, column
 * and key names from which InternalPost and InternalDelete build their SQL. Compiled statements
 * belong to the connection's handle, so they must be finalized before the connection is changed or
 * detached.
 */
#include "platform/data/sqlite/sqlitequery.h"

#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/data/sqlite/sqlitetypes.h"

#include <QMap>
#include <limits>
#include <sqlite3.h>

namespace {

// Raised inside Open by OpenOrExecute when the last statement returns no columns.
struct NoResultSet {};

// True when `text` holds only blanks, semicolons and comments.
bool IsBlankSql(const char* p, const char* end) {
  while (p < end) {
    // The cast keeps UTF-8 bytes above 0x7F from turning negative, which would make them count as
    // blanks.
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c == ';') {
      ++p;
    } else if (c == '-' && p + 1 < end && p[1] == '-') {
      while (p < end && *p != '\n') ++p;
    } else if (c == '/' && p + 1 < end && p[1] == '*') {
      // Both opening characters are skipped first, so the star of the opening mark cannot also
      // close the comment. An unclosed comment runs to the end and the text still counts as blank.
      p += 2;
      while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) ++p;
      p = p + 1 < end ? p + 2 : end;
    } else {
      return false;
    }
  }
  return true;
}

// The words of `sql` outside quotes and comments, upper-cased, with "(" ")" "," as words.
QStringList SqlWords(const QString& sql) {
  QStringList out;
  const int n = int(sql.size());
  int i = 0;
  while (i < n) {
    QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
      QChar close = c == u'[' ? QChar(u']') : c;
      int j = i + 1;
      while (j < n && sql[j] != close) ++j;
      // A quoted name or literal becomes one placeholder that keeps its quotes, so it cannot match
      // a keyword: SELECT "group" FROM t gives SELECT, "q", FROM, T. A doubled quote, as in
      // 'it''s', gives two placeholders.
      out.append(QStringLiteral("\"q\""));
      i = j + 1;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      int end = sql.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else if (c.isLetterOrNumber() || c == u'_') {
      int j = i;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_')) ++j;
      out.append(sql.mid(i, j - i).toUpper());
      i = j;
    } else {
      if (c == u'(' || c == u')' || c == u',') out.append(QString(c));
      ++i;
    }
  }
  return out;
}

// A SELECT of one table: no join, set operation, grouping or DISTINCT.
bool IsSingleTableSelect(const QString& sql) {
  const QStringList w = SqlWords(sql);
  if (w.isEmpty() || w[0] != QLatin1String("SELECT")) return false;
  static const QStringList refused = {QStringLiteral("JOIN"),     QStringLiteral("UNION"),
                                      QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
                                      QStringLiteral("GROUP"),    QStringLiteral("DISTINCT"),
                                      QStringLiteral("HAVING"),   QStringLiteral("VALUES")};
  int depth = 0;
  bool inFrom = false;
  for (const QString& t : w) {
    if (t == u'(') ++depth;
    else if (t == u')') --depth;
    // These words count at any depth, so a JOIN inside a subquery also makes the result read-only.
    if (refused.contains(t)) return false;
    // Clause words and commas count only outside parentheses. SELECT a, b FROM t ORDER BY a, b
    // passes, because no comma stands between FROM and the next clause; FROM t, u is refused.
    if (depth != 0) continue;
    if (t == QLatin1String("FROM")) inFrom = true;
    else if (t == QLatin1String("WHERE") || t == QLatin1String("ORDER") || t == QLatin1String("LIMIT"))
      inFrom = false;
    else if (inFrom && t == u',') return false;
  }
  return true;
}

// Inner quotes are doubled, so the name a"b becomes "a""b" and stays one identifier in the SQL
// built here.
QString QuoteIdent(const QString& name) { return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"'; }

// The length is in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text at
// once, which callers need because they pass temporaries such as the result of IsoDateTimeText.
void BindText(sqlite3_stmt* stmt, int index, const QString& text) {
  sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}

// An empty array still has a non-null data pointer, so it is stored as a blob of length zero and
// not as NULL.
void BindBytes(sqlite3_stmt* stmt, int index, const QByteArray& bytes) {
  sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// A stored field value (field.h) as SQLite keeps it.
void BindStored(sqlite3_stmt* stmt, int index, const Variant& v, TFieldType type) {
  if (v.VType() == varNull || v.VType() == varEmpty) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  // The field's type picks the call, not the variant's own tag, so a value must already be in the
  // form its field stores. InternalPost and InternalDelete pass the types in a list parallel to
  // the values.
  switch (StorageOf(type)) {
    case TFieldStorage::Integer: sqlite3_bind_int64(stmt, index, v.VInt64()); break;
    case TFieldStorage::Float: sqlite3_bind_double(stmt, index, v.VDouble()); break;
    case TFieldStorage::Boolean: sqlite3_bind_int(stmt, index, v.VBoolean() ? 1 : 0); break;
    case TFieldStorage::DateTime: BindText(stmt, index, IsoDateTimeText(v.VDate(), type)); break;
    case TFieldStorage::Blob: BindBytes(stmt, index, TextToBytes(v.VString())); break;
    default: BindText(stmt, index, v.VString()); break;
  }
}

// A parameter value as SQLite takes it.
void BindParam(sqlite3_stmt* stmt, int index, const Variant& v, TFieldType declared) {
  // Here the variant's own tag decides, as a parameter may have no declared type. The declared
  // type only refines dates (date alone, time alone or both) and turns a string into a blob.
  switch (v.VType()) {
    case varEmpty:
    case varNull: sqlite3_bind_null(stmt, index); return;
    case varBoolean: sqlite3_bind_int(stmt, index, v.VBoolean() ? 1 : 0); return;
    case varSingle:
    case varDouble:
    case varCurrency: sqlite3_bind_double(stmt, index, VarToDouble(v)); return;
    case varDate:
      BindText(stmt, index, IsoDateTimeText(v.VDate(), declared == ftDate || declared == ftTime ? declared : ftDateTime));
      return;
    case varOleStr:
    case varString:
    case varUString:
      if (declared == ftBlob) BindBytes(stmt, index, TextToBytes(v.VString()));
      else BindText(stmt, index, v.VString());
      return;
    case varUInt64:
      // SQLite integers are signed 64-bit. 9223372036854775807 still goes in as an integer;
      // 9223372036854775808 would wrap to a negative number, so it is bound as a double.
      if (v.VUInt64() > quint64(std::numeric_limits<qint64>::max())) sqlite3_bind_double(stmt, index, double(v.VUInt64()));
      else sqlite3_bind_int64(stmt, index, qint64(v.VUInt64()));
      return;
    default:
      if (VarIsOrdinal(v)) {
        sqlite3_bind_int64(stmt, index, VarToInt64(v));
        return;
      }
      BindText(stmt, index, VarToStr(v));
  }
}

}  // namespace

TFDQuery::TFDQuery(TComponent* AOwner) : TDataSet(AOwner), FParams(std::make_unique<TParams>()) {
  // Every edit of the SQL list lands in SqlChanged, so FUtf8, FParamNames and the parameter list
  // follow the text without a call from outside.
  FSQL.OnChange = [this](TStringList&) { SqlChanged(); };
}

TFDQuery::~TFDQuery() {
  BeginDestruction();
  // The handler is cut first so that no change of the list can call back into a query that is
  // being destroyed.
  FSQL.OnChange = nullptr;
  // An exception must not leave a destructor, so a failing Close is swallowed and the statements
  // are still finalized below.
  try {
    Close();
  } catch (...) {
  }
  Unprepare();
  if (FConnection) FConnection->DetachQuery(this);
}

void TFDQuery::SetConnection(TFDConnection* value) {
  if (value == FConnection) return;
  // The records and statements come from the old connection, so both go before the pointer
  // changes. Assigning the same connection again returns above and keeps them.
  Close();
  Unprepare();
  if (FConnection) FConnection->DetachQuery(this);
  FConnection = value;
  if (FConnection) FConnection->AttachQuery(this);
}

void TFDQuery::ConnectionFreed() {
  // The handles are only forgotten: a second sqlite3_finalize on them would be undefined
  // behaviour.
  FStatements.clear();  // finalized by the connection's Close
  FConnection = nullptr;
}

void TFDQuery::SqlChanged() {
  Close();
  Unprepare();
  // Each named parameter is rewritten to a numbered placeholder, the one at index 0 becoming ?1.
  // Bind relies on this numbering to find the name again in FParamNames.
  TSqlParamScan scan =
      ScanSqlParams(FSQL.Text(), [](int index, const QString&) { return QStringLiteral("?%1").arg(index + 1); });
  FUtf8 = scan.Sql.toUtf8();
  FParamNames = scan.Names;
  FParams->Rebuild(scan.Names);
}

void TFDQuery::EnsureConnected() {
  if (!FConnection) Error(QStringLiteral("No connection assigned"));
  FConnection->Open();
}

void TFDQuery::Prepare() {
  EnsureConnected();
  // Only the first statement is compiled here. Later ones may depend on tables that earlier ones
  // create, so they wait until Run reaches them.
  bool done = false;
  StatementAt(0, done);
}

void TFDQuery::Unprepare() {
  for (Statement& s : FStatements) sqlite3_finalize(s.Stmt);
  FStatements.clear();
  FAllPrepared = false;
}

sqlite3_stmt* TFDQuery::StatementAt(size_t index, bool& done) {
  done = false;
  // Indexes must be asked for in order from 0: a call past the cache compiles just the next
  // statement, whatever the index.
  if (index < FStatements.size()) return FStatements[index].Stmt;
  if (FAllPrepared) {
    done = true;
    return nullptr;
  }
  sqlite3* db = FConnection->Handle();
  // The next statement starts where the last one ended. In "DELETE FROM t; SELECT 1" the first
  // covers bytes 0 to 14, so the second is compiled from byte 14.
  int start = FStatements.empty() ? 0 : FStatements.back().End;
  const char* base = FUtf8.constData();
  const int len = int(FUtf8.size());
  while (start < len) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db, base + start, len - start, &stmt, &tail);
    if (rc != SQLITE_OK) FConnection->RaiseError(rc);
    int end = tail ? int(tail - base) : len;
    if (stmt) {
      FStatements.push_back({stmt, start, end});
      return stmt;
    }
    // SQLite returns no statement for a stretch of blanks or comments, and the loop moves past it.
    // Without progress it stops, as it would otherwise never end.
    if (end <= start) break;
    start = end;
  }
  FAllPrepared = true;
  done = true;
  return nullptr;
}

void TFDQuery::Bind(sqlite3_stmt* stmt) {
  // SQLite refuses to bind to a statement that is still stepping, so the reset comes first. A
  // reset keeps old bindings, hence the separate clear; a parameter skipped below then stays NULL.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    // The count is the highest placeholder number, so unused numbers can have no name. For "?3"
    // the number after the mark gives index 2.
    if (!name || name[0] != '?') continue;
    int index = atoi(name + 1) - 1;
    if (index < 0 || index >= FParamNames.size()) continue;
    TParam* p = FParams->FindParam(FParamNames[index]);
    Variant value = FParams->ValueToBind(FParamNames[index]);
    BindParam(stmt, i, value, p ? p->DataType() : ftUnknown);
  }
}

bool TFDQuery::Run(bool wantRows, bool requireRows) {
  EnsureConnected();
  sqlite3* db = FConnection->Handle();
  FRowsAffected = 0;
  for (size_t i = 0;; ++i) {
    bool done = false;
    sqlite3_stmt* stmt = StatementAt(i, done);
    // Reached with SQL that holds no statement, such as empty text or only comments.
    if (done) {
      if (requireRows) Error(QStringLiteral("The SQL does not return a result set"));
      return false;
    }
    // Taken after StatementAt, because its push_back may move the vector's elements.
    const Statement& s = FStatements[i];
    // A statement is the last one when only blanks, semicolons and comments follow it, which is
    // known without compiling further.
    const bool last = IsBlankSql(FUtf8.constData() + s.End, FUtf8.constData() + FUtf8.size());
    const bool hasColumns = sqlite3_column_count(stmt) > 0;
    // Checked before the statement is stepped, so Open on SQL ending in a plain INSERT raises
    // without running that INSERT. Statements before it have already run.
    if (last && requireRows && !hasColumns) Error(QStringLiteral("The SQL does not return a result set"));
    Bind(stmt);
    if (last && hasColumns && wantRows) {
      try {
        ReadResult(stmt);
      } catch (...) {
        // Without the reset a half-read statement would stay active on the connection and keep its
        // read lock.
        sqlite3_reset(stmt);
        throw;
      }
      // Write-back is considered only when the result comes from the first statement, since
      // DetectLive judges the whole SQL text as one SELECT.
      if (i == 0) DetectLive(stmt);
      sqlite3_reset(stmt);
      return true;
    }
    int rc;
    // Rows are stepped over and dropped, so a SELECT before the last statement, or one run by
    // ExecSQL, still runs to its end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
      // Message and code are copied before the reset, because further calls on the connection may
      // replace them.
      QString msg = QString::fromUtf8(sqlite3_errmsg(db));
      int code = sqlite3_extended_errcode(db);
      sqlite3_reset(stmt);
      throw ESQLiteError(msg, code);
    }
    if (!sqlite3_stmt_readonly(stmt)) FRowsAffected += sqlite3_changes(db);
    sqlite3_reset(stmt);
    if (last) return hasColumns;
  }
}

void TFDQuery::ReadResult(sqlite3_stmt* stmt) {
  sqlite3* db = FConnection->Handle();
  const int ncol = sqlite3_column_count(stmt);
  // Declared types first; a column whose values all are already stored as its type needs no
  // second pass.
  QList<TSqliteColumnType> types(ncol);
  // True while all values seen so far already have the column's final form. Once false, the column
  // is converted after the last row and its type no longer changes in the loop.
  QList<bool> direct(ncol, true);
  for (int c = 0; c < ncol; ++c) {
    const char* decl = sqlite3_column_decltype(stmt, c);
    types[c] = MapSqliteDeclaredType(decl ? QString::fromUtf8(decl) : QString());
  }
  QList<TRecord> rows;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    TRecord rec;
    rec.reserve(ncol);
    for (int c = 0; c < ncol; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: rec.append(Variant(qint64(sqlite3_column_int64(stmt, c)))); break;
        case SQLITE_FLOAT: rec.append(Variant(sqlite3_column_double(stmt, c))); break;
        case SQLITE_TEXT: {
          // UTF-8 as stored: one conversion, straight into the string.
          auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          // Asked after sqlite3_column_text, so it is the length of the UTF-8 form.
          int bytes = sqlite3_column_bytes(stmt, c);
          rec.append(Variant(QString::fromUtf8(text, bytes)));
          break;
        }
        case SQLITE_BLOB: {
          auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, c));
          int bytes = sqlite3_column_bytes(stmt, c);
          // Latin-1 maps each byte to one character, so no byte is lost. The varString tag is what
          // later tells a blob from text.
          rec.append(Variant::FromString(QString::fromLatin1(blob, bytes), varString));
          break;
        }
        default: rec.append(Variant::Null()); break;
      }
      if (direct[c]) {
        TSqliteColumnType& t = types[c];
        // Without a known declared type the first non-null value decides. For NULL, 3, 2.5 the 3
        // makes the column ftLargeint, and 2.5 then clears the direct flag.
        if (t.Type == ftUnknown && rec[c].VType() != varNull) t.Type = SqliteTypeOfValue(rec[c]);
        if (t.Type != ftUnknown) direct[c] = SqliteValueIsStored(rec[c], t.Type, t.Size);
      }
    }
    rows.append(std::move(rec));
  }
  // A failed step leaves here before FieldDefs and FRecords are touched.
  if (rc != SQLITE_DONE) {
    QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    throw ESQLiteError(msg, sqlite3_extended_errcode(db));
  }

  FieldDefs()->Clear();
  QList<Variant> fitted;
  for (int c = 0; c < ncol; ++c) {
    TSqliteColumnType t = types[c];
    if (t.Type == ftUnknown) t.Type = ftWideMemo;  // no value at all
    if (!direct[c]) {
      fitted.resize(rows.size());
      bool fits = true;
      for (int r = 0; r < rows.size() && fits; ++r) fits = FitSqliteValue(rows[r][c], t.Type, t.Size, fitted[r]);
      // One value that does not fit turns the whole column into a memo, converted again from the
      // raw rows, which are still unchanged. In the column NULL, 3, 2.5 the values become NULL,
      // "3" and "2.5".
      if (!fits) {
        t = {ftWideMemo, 0};
        for (int r = 0; r < rows.size(); ++r) FitSqliteValue(rows[r][c], ftWideMemo, 0, fitted[r]);
      }
      for (int r = 0; r < rows.size(); ++r) rows[r][c] = std::move(fitted[r]);
    }
    QString name = QString::fromUtf8(sqlite3_column_name(stmt, c));
    if (name.isEmpty()) name = QStringLiteral("COLUMN%1").arg(c + 1);
    QString unique = name;
    // Field names must be unique: three columns named id become id, id_1 and id_2.
    for (int k = 1; FieldDefs()->IndexOf(unique) >= 0; ++k) unique = QStringLiteral("%1_%2").arg(name).arg(k);
    FieldDefs()->Add(unique, t.Type, t.Size);
  }
  FRecords = std::move(rows);
}

void TFDQuery::DetectLive(sqlite3_stmt* stmt) {
  // All write-back state is cleared first and FLive is set last, so each early return leaves the
  // result read-only.
  FLive = false;
  FTable.clear();
  FColumns.clear();
  FKeyFields.clear();
  FRowidAlias = -1;
  if (!sqlite3_stmt_readonly(stmt) || !IsSingleTableSelect(FSQL.Text())) return;
  const int ncol = sqlite3_column_count(stmt);
  QString table, database;
  for (int c = 0; c < ncol; ++c) {
    const char* t = sqlite3_column_table_name(stmt, c);
    const char* o = sqlite3_column_origin_name(stmt, c);
    const char* d = sqlite3_column_database_name(stmt, c);
    // An expression has no origin column, so there would be nothing to write it to.
    if (!t || !o || !d) return;
    QString tn = QString::fromUtf8(t), dn = QString::fromUtf8(d), on = QString::fromUtf8(o);
    if (c == 0) {
      table = tn;
      database = dn;
    } else if (tn != table || dn != database) {
      return;
    }
    // The same column under two fields could hold two different values to write, so such a result
    // is refused.
    for (const QString& existing : FColumns)
      if (existing.compare(on, Qt::CaseInsensitive) == 0) return;
    FColumns.append(on);
  }
  // The primary key, in key order.
  sqlite3* db = FConnection->Handle();
  QByteArray pragma = ("PRAGMA " + QuoteIdent(database) + ".table_info(" + QuoteIdent(table) + ")").toUtf8();
  sqlite3_stmt* info = nullptr;
  if (sqlite3_prepare_v2(db, pragma.constData(), int(pragma.size()), &info, nullptr) != SQLITE_OK) {
    sqlite3_finalize(info);
    FColumns.clear();
    return;
  }
  QMap<int, QPair<QString, QString>> keys;  // pk order -> name, declared type
  while (sqlite3_step(info) == SQLITE_ROW) {
    // table_info gives the position in the primary key, counted from 1, and 0 for other columns.
    // The map sorts by it: PRIMARY KEY (b, a) yields b, then a.
    int pk = sqlite3_column_int(info, 5);
    if (pk > 0)
      keys.insert(pk, {QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1))),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2)))});
  }
  sqlite3_finalize(info);
  if (keys.isEmpty()) {
    // No primary key: the rowid keys the rows when the result includes it (SQLite names the
    // origin of every alias of it "rowid").
    for (int c = 0; c < FColumns.size(); ++c)
      if (FColumns[c].compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) {
        FKeyFields.append(c);
        FRowidAlias = c;
        FTable = database == QLatin1String("main") ? QuoteIdent(table) : QuoteIdent(database) + u'.' + QuoteIdent(table);
        FLive = true;
        return;
      }
    FColumns.clear();
    return;
  }
  for (const auto& k : keys) {
    int field = -1;
    for (int c = 0; c < FColumns.size(); ++c)
      if (FColumns[c].compare(k.first, Qt::CaseInsensitive) == 0) field = c;
    // With a key column absent from the result, a row could not be found again, so nothing is
    // live.
    if (field < 0) {
      FColumns.clear();
      FKeyFields.clear();
      return;
    }
    FKeyFields.append(field);
  }
  // SQLite makes a single key column declared exactly INTEGER an alias of the rowid and numbers it
  // itself; INT does not count. InternalPost uses this for new records.
  if (keys.size() == 1 && keys.first().second.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
    FRowidAlias = FKeyFields.first();
  FTable = database == QLatin1String("main") ? QuoteIdent(table) : QuoteIdent(database) + u'.' + QuoteIdent(table);
  FLive = true;
}

void TFDQuery::RunWriteBack(const QString& sql, const QList<Variant>& values, TFieldType* types, bool expectOneRow) {
  sqlite3* db = FConnection->Handle();
  QByteArray text = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    FConnection->RaiseError(rc);
  }
  // Placeholders are numbered from 1 in the order the callers added values, so SET values must
  // precede key values.
  for (int i = 0; i < values.size(); ++i) BindStored(stmt, i + 1, values[i], types[i]);
  rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    int code = sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt);
    throw ESQLiteError(msg, code);
  }
  sqlite3_finalize(stmt);
  // The change count outlives the finalized statement. Zero means that no row has the old key any
  // more.
  if (expectOneRow && sqlite3_changes(db) != 1)
    Error(QStringLiteral("The record was changed or deleted by another user"));
}

void TFDQuery::InternalPost(const TRecord* old, TRecord& record) {
  if (!FLive) Error(QStringLiteral("Cannot modify a read-only dataset"));
  QList<Variant> values;
  std::vector<TFieldType> types;
  QStringList parts;
  if (!old) {
    QStringList marks;
    for (int f = 0; f < FColumns.size(); ++f) {
      // A null rowid alias is left out so that SQLite assigns the number; other null fields are
      // written as NULL.
      if (f == FRowidAlias && record[f].VType() == varNull) continue;
      parts.append(QuoteIdent(FColumns[f]));
      marks.append(QStringLiteral("?"));
      values.append(record[f]);
      types.push_back(Fields(f)->DataType());
    }
    QString sql = parts.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(FTable)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(FTable, parts.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    RunWriteBack(sql, values, types.data(), false);
    // The assigned number goes back into the record, which needs it as the key of a later update
    // or delete.
    if (FRowidAlias >= 0 && record[FRowidAlias].VType() == varNull)
      record[FRowidAlias] = Variant(qint64(sqlite3_last_insert_rowid(FConnection->Handle())));
    return;
  }
  for (int f = 0; f < FColumns.size(); ++f) {
    const Variant& a = (*old)[f];
    const Variant& b = record[f];
    // Tags are compared first, so two nulls are equal and null never reaches VarCompare.
    bool same = a.VType() == b.VType() && (a.VType() == varNull || VarCompare(a, b) == vrEqual);
    if (same) continue;
    parts.append(QuoteIdent(FColumns[f]) + QLatin1String(" = ?"));
    values.append(b);
    types.push_back(Fields(f)->DataType());
  }
  // An edit that changed nothing sends no SQL.
  if (parts.isEmpty()) return;
  QStringList where;
  // The old key finds the row, so the key itself can be edited. IS is used because, unlike =, it
  // also matches NULL.
  for (int k : FKeyFields) {
    where.append(QuoteIdent(FColumns[k]) + QLatin1String(" IS ?"));
    values.append((*old)[k]);
    types.push_back(Fields(k)->DataType());
  }
  RunWriteBack(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(FTable, parts.join(QLatin1String(", ")), where.join(QLatin1String(" AND "))),
               values, types.data(), true);
}

void TFDQuery::InternalDelete(const TRecord& record) {
  if (!FLive) Error(QStringLiteral("Cannot modify a read-only dataset"));
  QList<Variant> values;
  std::vector<TFieldType> types;
  QStringList where;
  for (int k : FKeyFields) {
    where.append(QuoteIdent(FColumns[k]) + QLatin1String(" IS ?"));
    values.append(record[k]);
    types.push_back(Fields(k)->DataType());
  }
  RunWriteBack(QStringLiteral("DELETE FROM %1 WHERE %2").arg(FTable, where.join(QLatin1String(" AND "))), values,
               types.data(), true);
}

void TFDQuery::InternalOpen() {
  FLive = false;
  // The flag decides what a missing result means: an error for a plain Open, or NoResultSet for
  // OpenOrExecute after the statements have run.
  if (!Run(true, !FOpenOrExecute)) throw NoResultSet{};
}

void TFDQuery::InternalClose() {
  // Compiled statements are kept, so opening again with the same SQL does not compile it again.
  FLive = false;
  FieldDefs()->Clear();
}

void TFDQuery::InternalRefresh() {
  Unprepare();
  TDataSet::InternalRefresh();
}

void TFDQuery::ExecSQL() {
  Close();
  Run(false, false);
}

int TFDQuery::ExecSQL(const QString& sql) {
  FSQL.SetText(sql);
  ExecSQL();
  return FRowsAffected;
}

bool TFDQuery::OpenOrExecute() {
  Close();
  FOpenOrExecute = true;
  try {
    Open();
  } catch (const NoResultSet&) {
    // The statements have already run at this point; the exception only ends the opening. The flag
    // is lowered on each way out, or a later plain Open would accept SQL without a result.
    FOpenOrExecute = false;
    return false;
  } catch (...) {
    FOpenOrExecute = false;
    throw;
  }
  FOpenOrExecute = false;
  return true;
}

QV_CLASS(TFDQuery, TDataSet)
  .Factory(ComponentFactory<TFDQuery>())
  .Constructor("Create", [](TComponent* AOwner) { return new TFDQuery(AOwner); }).Params({"AOwner"})
  .Property("Connection", &TFDQuery::Connection, &TFDQuery::SetConnection).Published()
  .Property("Params", &TFDQuery::Params)
  .Property("Prepared", &TFDQuery::Prepared)
  .Property("RowsAffected", &TFDQuery::RowsAffected)
  .Method("ParamByName", &TFDQuery::ParamByName).Params({"Value"})
  .Method("Prepare", &TFDQuery::Prepare)
  .Method("Unprepare", &TFDQuery::Unprepare)
  .Method("ExecSQL", qOverload<>(&TFDQuery::ExecSQL))
  .Method("ExecSQL", qOverload<const QString&>(&TFDQuery::ExecSQL)).Params({"ASQL"})
  .Method("OpenOrExecute", &TFDQuery::OpenOrExecute)
QV_END_CLASS
