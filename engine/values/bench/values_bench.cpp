// Costs of the script conversions and object references that every host call pays.
#include "engine/values/conversions.h"
#include "engine/values/object_ref.h"

#include <benchmark/benchmark.h>

static void BM_VarToInt32_Integer(benchmark::State& state) {
  // An integer variant takes the standard-conversion branch, so this run has neither rounding nor
  // text parsing in it.
  const Variant v(qint32(42));
  for (auto _ : state) benchmark::DoNotOptimize(VarToInt32(v));
}
BENCHMARK(BM_VarToInt32_Integer);

static void BM_VarToInt32_Double(benchmark::State& state) {
  // A half value goes through rounding; it gives 2 in the half-to-even mode.
  const Variant v(2.5);
  for (auto _ : state) benchmark::DoNotOptimize(VarToInt32(v));
}
BENCHMARK(BM_VarToInt32_Double);

static void BM_VarToInt32_Text(benchmark::State& state) {
  // Text is scanned by ScriptStrToFloat and then rounded, even when it holds a whole number.
  const Variant v(QStringLiteral("12345"));
  for (auto _ : state) benchmark::DoNotOptimize(VarToInt32(v));
}
BENCHMARK(BM_VarToInt32_Text);

static void BM_VarToScriptStr(benchmark::State& state) {
  const Variant v(QStringLiteral("hello"));
  for (auto _ : state) benchmark::DoNotOptimize(VarToScriptStr(v));
}
BENCHMARK(BM_VarToScriptStr);

static void BM_VarToObject_Live(benchmark::State& state) {
  static const TwsHostClass cls("TBench");
  int object = 0;
  const Variant ref = ObjectToVar(&object, &cls);
  for (auto _ : state) benchmark::DoNotOptimize(VarToObject(ref, &cls));
  // The registry is process-wide and outlives this stack variable, so the entry must go before the
  // address can be reused.
  TwsLiveObjects::Unregister(&object);
}
BENCHMARK(BM_VarToObject_Live);
