// A script that inserts 10,000 rows with DBSQLiteExec in one transaction and reads them back
// through DBSQLiteQueryWith and DBDatasetGetAsJSON, against the same statements run in C++
// on the data layer. Goal: the script within 3 times the C++ peer.
//   build/fast/services/data/qv_services_data_bench
#include "platform/data/sqlite/sqliteconnection.h"
#include "platform/data/sqlite/sqlitequery.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "runtime/core/qv_scripter.h"
#include "scriptapi/script_api.h"
#include "scriptapi/script_registry.h"
#include "scriptapi/system_globals.h"
#include "services/data/data_access.h"
#include "services/data/local_databases.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

namespace {

// Both benchmarks use this count, so their times can be compared directly.
constexpr int kRows = 10000;

// The first call sets everything up and later calls return the same folder, so the benchmarks can
// run in any order or alone.
QTemporaryDir& EnsureApplication() {
  // Declared before app because statics are destroyed in reverse order: the application goes
  // first, then the folder is removed.
  static std::unique_ptr<QTemporaryDir> data;
  static std::unique_ptr<QvApplication> app;
  if (!app) {
    // Must be set before the application is constructed, since Qt chooses its platform plugin
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    data = std::make_unique<QTemporaryDir>();
    qputenv("QUORVEL_DATA_DIR", data->path().toUtf8());
    // A Qt application refers to argc and argv for as long as it lives, so they cannot be locals.
    static int argc = 1;
    static char name[] = "databench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    QvInitScriptApi();
    QvInitDataAccess();
  }
  return *data;
}

// Doubled quotes are Pascal escapes for one quote, so row 5 runs insert into t values (5, 'row5').
// The first arg fills the file name, the second the row count.
QString Script(const QString& file) {
  return QStringLiteral(
             "var I: Integer; Q: TqvSQLiteQuery; J: String;\n"
             "begin\n"
             "  Quorvel.DBSQLiteConnect('%1', '');\n"
             "  Quorvel.DBSQLiteExec('drop table if exists t; create table t(a integer, b text)');\n"
             "  Quorvel.DBSQLiteExec('begin');\n"
             "  for I := 1 to %2 do\n"
             "    Quorvel.DBSQLiteExec('insert into t values (' + IntToStr(I) + ', ''row' + IntToStr(I) + ''')');\n"
             "  Quorvel.DBSQLiteExec('commit');\n"
             "  Q := Quorvel.DBSQLiteQueryWith('select a, b from t');\n"
             "  Q.Open;\n"
             "  J := Quorvel.DBDatasetGetAsJSON(Q);\n"
             "  Q.Free;\n"
             "end.")
      .arg(file)
      .arg(kRows);
}

void BM_ScriptInsertAndReadBack(benchmark::State& state) {
  const QString file = EnsureApplication().filePath(QStringLiteral("script.db"));
  TQvScripter s;
  TQvScriptRegistry::RegisterTo(&s);
  TwsScript* unit = s.AddScript(Script(file));
  unit->SetUnitName(QStringLiteral("Main"));
  s.SetCurrentScript(unit);
  // Compiling happens once, before the loop, so only execution is timed.
  s.Compile();
  // Each run drops and recreates the table, so no iteration reads rows left by the one before.
  for (auto _ : state) s.Execute();
  TQvSystemGlobals::ResetProjectState();
}
BENCHMARK(BM_ScriptInsertAndReadBack)->Unit(benchmark::kMillisecond);

void BM_PeerInsertAndReadBack(benchmark::State& state) {
  const QString file = EnsureApplication().filePath(QStringLiteral("peer.db"));
  for (auto _ : state) {
    // Opened and closed within each iteration, because the script also connects on each run.
    TFDConnection c;
    c.Params().SetValues(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValues(QStringLiteral("Database"), file);
    c.Open();
    c.ExecSQL(QStringLiteral("drop table if exists t; create table t(a integer, b text)"));
    c.ExecSQL(QStringLiteral("begin"));
    for (int i = 1; i <= kRows; ++i) {
      TFDQuery q;
      q.SetConnection(&c);
      // Both %1 marks take the same number. The text is built anew for each row, as in the script,
      // rather than bound as parameters.
      q.SetSQLText(QStringLiteral("insert into t values (%1, 'row%1')").arg(i));
      q.ExecSQL();
    }
    c.ExecSQL(QStringLiteral("commit"));
    TFDQuery q;
    q.SetConnection(&c);
    q.SetSQLText(QStringLiteral("select a, b from t"));
    q.Open();
    // Keeps the compiler from dropping the JSON text, which nothing else uses.
    benchmark::DoNotOptimize(QvLocalDatabases::DatasetAsJSON(&q));
  }
}
BENCHMARK(BM_PeerInsertAndReadBack)->Unit(benchmark::kMillisecond);

}  // namespace
