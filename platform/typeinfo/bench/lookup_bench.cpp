// Name lookups on a class with thousands of members (the size of the whole script API).
#include "platform/typeinfo/builder.h"

#include <benchmark/benchmark.h>

namespace {
// Times property, overload and class lookups against one shared class of 4000 properties and 4000
// methods, built once and reused by the benchmarks. Queries are spelled in a different letter case
// from the registered names.
const TClassInfo* BigClass() {
  static TClassInfo info(QStringLiteral("TBenchBig"), [] { return TObject::StaticClass(); }, [](TClassInfo& c) {
    for (int i = 0; i < 4000; ++i) {
      auto p = std::make_unique<TPropertyInfo>();
      p->Name = QStringLiteral("Property%1").arg(i);
      p->Type = BuiltinTypes::Integer();
      c.AddProperty(std::move(p));
      auto m = std::make_unique<TMethodInfo>();
      m->Name = QStringLiteral("Method%1").arg(i % 2000);  // two overloads per name
      c.AddMethod(std::move(m));
    }
  });
  return &info;
}

void BM_FindProperty(benchmark::State& state) {
  const TClassInfo* c = BigClass();
  // The property added last, so a search in order of addition would have to pass the other 3999.
  const QString name = QStringLiteral("PROPERTY3999");
  for (auto _ : state) benchmark::DoNotOptimize(c->FindProperty(name));
}
BENCHMARK(BM_FindProperty);

void BM_FindOverload(benchmark::State& state) {
  const TClassInfo* c = BigClass();
  const QString name = QStringLiteral("method1999");
  for (auto _ : state) benchmark::DoNotOptimize(c->FindOverload(name, 0));
}
BENCHMARK(BM_FindOverload);

void BM_GetClass(benchmark::State& state) {
  // Registered before the timed loop, so that only the lookup by name is measured.
  RegisterClass(BigClass());
  for (auto _ : state) benchmark::DoNotOptimize(GetClass(QStringLiteral("tbenchbig")));
}
BENCHMARK(BM_GetClass);
}  // namespace
