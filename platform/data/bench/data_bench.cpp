// The data layer against the sqlite3 C API of the same library, in the same process, with the
// same QString data: 100,000 rows (integer, 20-character text, real) inserted in one
// transaction by a prepared parameterised statement, then read back field by field; plain
// and keyed files. And the in-memory table: 100,000 rows of 10 fields appended, then walked
// as text.
#include "platform/data/memtable.h"
#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/data/sqlite/sqlitequery.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Texts() holds exactly this many strings, so loops bounded by it may index the list directly.
constexpr int kRows = 100000;

// A function-local static: the strings are built on the first call and later callers share the
// same list.
const QList<QString>& Texts() {
  static const QList<QString> texts = [] {
    QList<QString> t;
    // "name " plus 15 zero-padded digits makes 20 characters: i = 42 gives "name 000000000000042".
    for (int i = 0; i < kRows; ++i) t.append(QStringLiteral("name %1").arg(i, 15, 10, QChar(u'0')));
    return t;
  }();
  return texts;
}

// Argument 0 yields an empty key, on which callers skip the password or sqlite3_key step
// altogether.
QString Key(const benchmark::State& state) { return state.range(0) ? QStringLiteral("bench key") : QString(); }

void LayerInsert(const QString& path, const QString& key) {
  TFDConnection c;
  c.Params().SetValues("DriverID", "SQLite");
  c.Params().SetValues("Database", path);
  if (!key.isEmpty()) c.Params().SetValues("Password", key);
  c.ExecSQL("create table t (id integer, name varchar(20), price real)");
  // Declared after the connection, so it is destroyed first, while the connection it points to
  // still exists.
  TFDQuery q;
  q.SetConnection(&c);
  q.SQL().SetText("insert into t values (:id, :name, :price)");
  q.Prepare();
  // Without a surrounding transaction SQLite commits each insert separately, and commit cost would
  // swamp the binding cost.
  c.StartTransaction();
  const QList<QString>& texts = Texts();
  // Looked up once, so the loop does not time name lookup; the pointers must stay valid across
  // ExecSQL.
  TParam* id = q.ParamByName("id");
  TParam* name = q.ParamByName("name");
  TParam* price = q.ParamByName("price");
  for (int i = 0; i < kRows; ++i) {
    id->SetAsInteger(i);
    name->SetAsString(texts[i]);
    price->SetAsFloat(i * 0.5);
    q.ExecSQL();
  }
  c.Commit();
}

// The caller owns the returned handle and has to close it.
sqlite3* OpenC(const QString& path, const QString& key) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (!key.isEmpty()) {
    // The key has to be set before any statement touches the file; its length is in UTF-8 bytes,
    // not characters.
    QByteArray k = key.toUtf8();
    sqlite3_key(db, k.constData(), int(k.size()));
  }
  return db;
}

// Also prepares the file for both read benchmarks, so they read identically written data. In the
// keyed case the layer's password must therefore lead to the same key as these UTF-8 bytes.
void CInsert(const QString& path, const QString& key) {
  sqlite3* db = OpenC(path, key);
  sqlite3_exec(db, "create table t (id integer, name varchar(20), price real)", nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "insert into t values (?1, ?2, ?3)", -1, &stmt, nullptr);
  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
  const QList<QString>& texts = Texts();
  for (int i = 0; i < kRows; ++i) {
    sqlite3_bind_int64(stmt, 1, i);
    // The length is in bytes, so 20 characters pass 40; SQLITE_TRANSIENT makes SQLite take its own
    // copy.
    sqlite3_bind_text16(stmt, 2, texts[i].utf16(), int(texts[i].size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 3, i * 0.5);
    sqlite3_step(stmt);
    // A stepped statement must be reset before its parameters can be bound again for the next row.
    sqlite3_reset(stmt);
  }
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  // Finalizing comes first because sqlite3_close refuses with SQLITE_BUSY while a statement is
  // still open.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

void BM_InsertLayer(benchmark::State& state) {
  for (auto _ : state) {
    // A new directory per iteration lets "create table" start from no file; it is removed after
    // LayerInsert has destroyed its query and connection.
    QTemporaryDir dir;
    LayerInsert(dir.filePath("b.db"), Key(state));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_InsertCApi(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir;
    CInsert(dir.filePath("b.db"), Key(state));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadLayer(benchmark::State& state) {
  QTemporaryDir dir;
  // Filling happens before the loop, so only opening and reading are timed.
  CInsert(dir.filePath("b.db"), Key(state));
  for (auto _ : state) {
    TFDConnection c;
    c.Params().SetValues("DriverID", "SQLite");
    c.Params().SetValues("Database", dir.filePath("b.db"));
    if (!Key(state).isEmpty()) c.Params().SetValues("Password", Key(state));
    TFDQuery q;
    q.SetConnection(&c);
    q.SQL().SetText("select id, name, price from t");
    q.Open();
    // Fetched after Open, because a dataset creates its fields while opening.
    TField* id = q.Fields(0);
    TField* name = q.Fields(1);
    TField* price = q.Fields(2);
    qint64 sum = 0;
    while (!q.Eof()) {
      // Each column feeds the sum, which DoNotOptimize then keeps alive, so no read can be dropped
      // as unused.
      sum += id->AsLargeInt() + name->AsString().size() + qint64(price->AsFloat());
      q.Next();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadCApi(benchmark::State& state) {
  QTemporaryDir dir;
  CInsert(dir.filePath("b.db"), Key(state));
  for (auto _ : state) {
    sqlite3* db = OpenC(dir.filePath("b.db"), Key(state));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select id, name, price from t", -1, &stmt, nullptr);
    qint64 sum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // The byte count is halved to get UTF-16 units: 40 bytes become 20.
      QString name = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 1)),
                                        sqlite3_column_bytes16(stmt, 1) / 2);
      sum += sqlite3_column_int64(stmt, 0) + name.size() + qint64(sqlite3_column_double(stmt, 2));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void FillMemTable(TFDMemTable& t) {
  // Odd columns are integers and even ones text, five of each; the 20-character texts just fit the
  // size.
  for (int f = 0; f < 10; ++f) t.FieldDefs()->Add(QStringLiteral("F%1").arg(f), f % 2 ? ftInteger : ftWideString, 20);
  t.CreateDataSet();
  const QList<QString>& texts = Texts();
  QList<TField*> fields;
  for (int f = 0; f < 10; ++f) fields.append(t.Fields(f));
  // Keeps the per-field and per-record notifications out of the fill; EnableControls then sends
  // one for the whole table.
  t.DisableControls();
  for (int i = 0; i < kRows; ++i) {
    t.Append();
    for (int f = 0; f < 10; ++f) {
      if (f % 2) fields[f]->SetAsInteger(i + f);
      else fields[f]->SetAsString(texts[i]);
    }
    t.Post();
  }
  t.EnableControls();
}

void BM_MemTableAppend(benchmark::State& state) {
  for (auto _ : state) {
    TFDMemTable t;
    FillMemTable(t);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MemTableWalkAsText(benchmark::State& state) {
  TFDMemTable t;
  FillMemTable(t);
  for (auto _ : state) {
    qint64 chars = 0;
    // First() rewinds the cursor that the previous pass left at the end; one pass makes 1,000,000
    // AsString calls.
    for (t.First(); !t.Eof(); t.Next())
      for (int f = 0; f < 10; ++f) chars += t.Fields(f)->AsString().size();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

// Registers two runs, plain (0) and keyed (1), which Key() tells apart through range(0).
BENCHMARK(BM_InsertLayer)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertCApi)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLayer)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCApi)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableAppend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemTableWalkAsText)->Unit(benchmark::kMillisecond);
