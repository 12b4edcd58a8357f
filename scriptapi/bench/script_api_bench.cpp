// Registration cost and the reflection fallback's call cost against a plain host routine.
//   build/fast/scriptapi/qv_scriptapi_bench
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "runtime/core/qv_scripter.h"
#include "platform/json/json_value.h"
#include "scriptapi/hooks/runtime_hooks.h"
#include "scriptapi/registry/script_api_export.h"
#include "scriptapi/script_api.h"
#include "scriptapi/script_registry.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <malloc.h>
#include <memory>

namespace {

// Sets the process up once; later calls return as soon as the application exists. Both environment
// variables are set before the application and the script API start, so whatever reads them there
// sees the offscreen platform and the temporary data directory.
void EnsureApplication() {
  static std::unique_ptr<QTemporaryDir> data;
  static std::unique_ptr<QvApplication> app;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  data = std::make_unique<QTemporaryDir>();
  qputenv("QUORVEL_DATA_DIR", data->path().toUtf8());
  // Static because a Qt application keeps referring to argc and argv after this function has
  // returned.
  static int argc = 1;
  static char name[] = "scriptapibench";
  static char* argv[] = {name, nullptr};
  app = std::make_unique<QvApplication>(argc, argv);
  MainQueue::SetMainThread();
  QvInitScriptApi();
}

// The scripter is created and destroyed inside the timed loop, so both costs are part of the
// figure.
void BM_RegisterToFreshScripter(benchmark::State& state) {
  EnsureApplication();
  for (auto _ : state) {
    TQvScripter s;
    TQvScriptRegistry::RegisterTo(&s);
    benchmark::DoNotOptimize(s.ClassByName(QStringLiteral("TQuorvelGlobalObj")));
  }
}
BENCHMARK(BM_RegisterToFreshScripter)->Unit(benchmark::kMillisecond);

// Heap in use after 20 more registrations, against after the first 20 (glibc's count).
void BM_TwentyRegistrationsHeapGrowth(benchmark::State& state) {
  EnsureApplication();
  auto twenty = [] {
    for (int i = 0; i < 20; ++i) {
      TQvScripter s;
      TQvScriptRegistry::RegisterTo(&s);
    }
  };
  double growth = 0;
  for (auto _ : state) {
    // The first twenty absorb one-time allocations such as caches, so the difference measured
    // afterwards shows what repeated registration keeps.
    twenty();
    const size_t before = mallinfo2().uordblks;
    twenty();
    // Both readings are unsigned; converting them before the subtraction lets a shrinking heap
    // show as a negative number.
    growth = double(mallinfo2().uordblks) - double(before);
  }
  state.counters["heap_growth_bytes"] = growth;
}
// One iteration is enough, because growth is overwritten rather than summed.
BENCHMARK(BM_TwentyRegistrationsHeapGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

// One compiled loop of `count` calls of `call`; the loop alone is measured by the empty call.
void RunLoop(benchmark::State& state, const char* call) {
  EnsureApplication();
  TQvScripter s;
  TQvScriptRegistry::RegisterTo(&s);
  // Each arg call fills the lowest-numbered marker left, so the count goes into %1 first and the
  // call text into %2.
  const QString code = QStringLiteral(
                           "var I: Integer; V: Variant;\n"
                           "begin\n"
                           "  for I := 1 to %1 do V := %2;\n"
                           "end.")
                           .arg(state.range(0))
                           .arg(QLatin1String(call));
  TwsScript* unit = s.AddScript(code);
  unit->SetUnitName(QStringLiteral("Main"));
  s.SetCurrentScript(unit);
  s.Compile();
  // Registration and compilation are done by now, so only execution is timed. Counting iterations
  // times range as items makes the reported rate one of script calls: 3 iterations of 1000000
  // count as 3000000.
  for (auto _ : state) s.Execute();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_qvRTGetProperty(benchmark::State& state) { RunLoop(state, "qvRTGetProperty(qvProLVObjects, 'qvText2')"); }
void BM_PlainRoutine(benchmark::State& state) { RunLoop(state, "QvHexToColor('#FF8800')"); }
BENCHMARK(BM_qvRTGetProperty)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRoutine)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Step 15 (the component library) on a scripter prepared through step 14.
void BM_ComponentLibraryStep(benchmark::State& state) {
  EnsureApplication();
  const auto& steps = TQvScriptRegistry::Steps();
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<TQvScripter>();
    for (const auto& step : steps)
      if (step.Number < 15) step.Run(*s);
    state.ResumeTiming();
    // Index 14 is step 15 only while Steps() lists the steps in number order without a gap.
    // Preparing the scripter and destroying it happen with the timer paused.
    steps[14].Run(*s);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComponentLibraryStep)->Unit(benchmark::kMillisecond);

// The API description of the full registration (probes included).
void BM_BuildScriptApiJson(benchmark::State& state) {
  EnsureApplication();
  TQvScripter s;
  // Registered once ahead of the loop, so the figure covers only the building of the description.
  TQvScriptRegistry::RegisterTo(&s);
  for (auto _ : state) benchmark::DoNotOptimize(BuildScriptApiJson(s));
}
BENCHMARK(BM_BuildScriptApiJson)->Unit(benchmark::kMillisecond);

} // namespace
