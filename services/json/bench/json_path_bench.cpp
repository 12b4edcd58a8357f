// 100,000 path lookups through GetValueByPath: in a 5 MB document (an array of 20,000 records)
// and in an object of 10,000 keys (the peer is /usr/bin/python3's json.loads walked by
// re.findall tokens; see the folder README).
#include "services/json/legacy_json.h"

#include <benchmark/benchmark.h>

namespace {

// Built once, on the first call, and shared by later calls. The static pointer keeps ownership, so
// callers must not delete the result.
TQVJSONObject* BigDocument() {
  static std::unique_ptr<TQVJSONObject> doc = [] {
    QString s = QStringLiteral("{\"data\":[");
    for (int i = 0; i < 20000; ++i) {
      if (i) s += u',';
      // Each %1 in the record takes the same i, so data[19].nested.level.value is 19. The 160
      // characters of padding only add size.
      s += QStringLiteral("{\"id\":%1,\"name\":\"item %1\",\"tags\":[\"a\",\"b\",\"c\"],\"pad\":\"%2\","
                          "\"nested\":{\"level\":{\"value\":%1}}}")
               .arg(i)
               .arg(QString(160, u'x'));
    }
    s += QStringLiteral("]}");
    return std::unique_ptr<TQVJSONObject>(TQVJSONObject::CreateFromJSON(s));
  }();
  return doc.get();
}

// With 10,000 members the root is far above the size from which TQvJsonTree::FindMember uses an
// index. The first lookup builds it, and later ones reuse it because the document doesn't change.
TQVJSONObject* WideObject() {
  static std::unique_ptr<TQVJSONObject> doc = [] {
    QString s = QStringLiteral("{");
    for (int i = 0; i < 10000; ++i) {
      if (i) s += u',';
      s += QStringLiteral("\"key%1\":{\"v\":%1}").arg(i);
    }
    s += u'}';
    return std::unique_ptr<TQVJSONObject>(TQVJSONObject::CreateFromJSON(s));
  }();
  return doc.get();
}

void BM_PathLookupsDeepDocument(benchmark::State& state) {
  TQVJSONObject* doc = BigDocument();
  QStringList paths;
  // The step of 19 spreads the paths over the array: the last one is 999 * 19 = 18981, still below
  // 20000.
  for (int i = 0; i < 1000; ++i) paths << QStringLiteral("data[%1].nested.level.value").arg(i * 19);
  for (auto _ : state)
    for (int n = 0; n < 100000; ++n) {
      // The returned wrapper belongs to the caller, so its allocation and release are part of the
      // measured time, as is splitting the path.
      std::unique_ptr<TQVJSONValue> v(doc->GetValueByPath(paths[n % 1000]));
      benchmark::DoNotOptimize(v->AsInteger());
    }
}

void BM_PathLookupsWideObject(benchmark::State& state) {
  TQVJSONObject* doc = WideObject();
  QStringList paths;
  // The highest key is 999 * 10 = 9990, so every path names an existing member.
  for (int i = 0; i < 1000; ++i) paths << QStringLiteral("key%1.v").arg(i * 10);
  for (auto _ : state)
    for (int n = 0; n < 100000; ++n) {
      std::unique_ptr<TQVJSONValue> v(doc->GetValueByPath(paths[n % 1000]));
      benchmark::DoNotOptimize(v->AsInteger());
    }
}

} // namespace

BENCHMARK(BM_PathLookupsDeepDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PathLookupsWideObject)->Unit(benchmark::kMillisecond)->Iterations(3);
