#pragma once
// What the Pro control benchmarks share: one offscreen application with its own data folder for
// the whole benchmark program, and the report of a case's medians beside its peer's.
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace probench {

// The application lives until the process ends: freed among the exit-time destructors it ran
// after parts of Qt were already gone and crashed the program after its last case.
inline void EnsureApp() {
  static std::unique_ptr<QTemporaryDir> data;
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  data = std::make_unique<QTemporaryDir>();
  qputenv("QUORVEL_DATA_DIR", data->path().toUtf8());
  static int argc = 1;
  static char name[] = "probench";
  static char* argv[] = {name, nullptr};
  new QvApplication(argc, argv);
  MainQueue::SetMainThread();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The case's median and the peer's, in milliseconds, and their ratio.
inline void Report(benchmark::State& state, std::vector<double>& pro, std::vector<double>& peer) {
  const double p = Median(pro), q = Median(peer);
  state.counters["pro_ms"] = p * 1000;
  state.counters["peer_ms"] = q * 1000;
  state.counters["ratio"] = q > 0 ? p / q : 0;
}

}  // namespace probench
