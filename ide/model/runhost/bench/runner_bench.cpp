// Run start-up as the IDE sees it: the runner host starts QuorvelRunner on a small project and waits
// for its first line and for "[Run] Starting unit: Main" on the main thread. Beside it, the same
// host starting a bare Qt Widgets program that prints one line. Times are medians of the runs
// (milliseconds, counters).
#include "ide/model/runhost/runnerhost.h"
#include "ide/model/runlink/runsnapshot.h"
#include "platform/os/mainqueue.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

struct Env {
  Env()
  {
    for (const char* v : {"QUORVEL_RUNTIME_DIR", "QUORVEL_DATA_DIR", "QUORVEL_CONFIG_DIR", "QUORVEL_DOCUMENTS_DIR"})
      qputenv(v, dir.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MainQueue::SetMainThread();
  }
  QString Snapshot() const
  {
    TQvProject project;
    project.Guid = QStringLiteral("E1000000-0000-4000-8000-0000000000A1");
    project.Name = QStringLiteral("Bench");
    project.Units.append({QStringLiteral("Main"), QStringLiteral("begin\r\n  QuorvelLog('hi');\r\nend.\r\n"), QString()});
    const QString path = dir.filePath(QStringLiteral("run-%1.json").arg(++count));
    WriteRunSnapshot(path, project, {}, {}, TIDERunnerLiveInfo{});
    return path;
  }
  QTemporaryDir dir;
  mutable int count = 0;
};

Env& TheEnv()
{
  static Env env;
  return env;
}

double Median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Start(benchmark::State& state, const char* exe, const char* mark)
{
  std::vector<double> first, marked;
  for (auto _ : state) {
    TIDERunnerHost host;
    QElapsedTimer t;
    double firstMs = -1, markMs = -1;
    t.start();
    const QString snapshot = TheEnv().Snapshot();
    const bool ok = host.Start(QString::fromLatin1(exe), snapshot, TheEnv().dir.path(), [&](const QString& line) {
      if (firstMs < 0)
        firstMs = double(t.nsecsElapsed()) / 1e6;
      if (markMs < 0 && line.contains(QLatin1String(mark)))
        markMs = double(t.nsecsElapsed()) / 1e6;
    }, nullptr, QString());
    if (!ok) {
      state.SkipWithError(qPrintable(host.LastError()));
      return;
    }
    MainQueue::PumpUntil([&] { return markMs >= 0; }, 10000, 1);
    host.Stop();
    first.push_back(firstMs);
    marked.push_back(markMs);
  }
  state.counters["first_line_ms"] = Median(first);
  state.counters["mark_ms"] = Median(marked);
}

void BM_QuorvelRunnerStart(benchmark::State& state) { Start(state, QV_RUNNER_BINARY, "[Run] Starting unit: Main"); }
void BM_BareQtWidgetsStart(benchmark::State& state) { Start(state, QV_BARE_QT_LINE, "ready"); }

BENCHMARK(BM_QuorvelRunnerStart)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtWidgetsStart)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
