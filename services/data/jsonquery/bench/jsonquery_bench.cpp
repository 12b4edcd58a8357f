// DataSetToJSONString of 100,000 rows x 8 mixed columns and CreateFromJSON of that text (the
// peer is /usr/bin/python3's json.dumps(..., ensure_ascii=True, separators=(',', ':')) and
// json.loads plus the same inference; see the folder README for the figures).
#include "services/data/jsonquery/json_query.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

const QString& RowsText() {
  static const QString text = []() -> QString {
    QString s = QStringLiteral("[");
    for (int i = 0; i < 100000; ++i) {
      if (i) s += u',';
      s += QStringLiteral(
               "{\"id\":%1,\"name\":\"Müşteri %1\",\"price\":%2,\"active\":%3,\"code\":\"C%1\",\"note\":null,"
               "\"qty\":%4,\"city\":\"İstanbul\"}")
               .arg(i)
               .arg(i * 0.25)
               .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(i % 97);
    }
    s += u']';
    return s;
  }();
  return text;
}

void BM_CreateFromJSON(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<TQvJsonQuery> q(TQvJsonQuery::CreateFromJSON(RowsText()));
    benchmark::DoNotOptimize(q->RowCount());
  }
}

void BM_DataSetToJSONString(benchmark::State& state) {
  std::unique_ptr<TQvJsonQuery> q(TQvJsonQuery::CreateFromJSON(RowsText()));
  for (auto _ : state) benchmark::DoNotOptimize(q->GetJSONString());
  // The input and the output for the peer (bench/jsonquery_peer.py DIR), which loads the same
  // rows and compares its own text with ours.
  const QString dir = qEnvironmentVariable("QV_JSONQUERY_BENCH_DIR");
  if (!dir.isEmpty()) {
    QFile in(dir + QStringLiteral("/rows.json")), out(dir + QStringLiteral("/ours.json"));
    if (in.open(QIODevice::WriteOnly)) in.write(RowsText().toUtf8());
    if (out.open(QIODevice::WriteOnly)) out.write(q->GetJSONString().toUtf8());
  }
}

} // namespace

BENCHMARK(BM_CreateFromJSON)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataSetToJSONString)->Unit(benchmark::kMillisecond)->Iterations(3);
