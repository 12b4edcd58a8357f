// Heap in use for a Pro list view holding 1,000 or 10,000 loaded records (eight texts and RECORD_GUID
// per row), painted once, against a QListView on a QStandardItemModel behind a
// QSortFilterProxyModel holding the same rows and painted once:
//   build/fast/scriptapi/qv_scriptapi_bench --benchmark_filter=ProListMemory
#include "components/pro/bench/benchsupport.h"
#include "components/pro/bench/listtable.h"
#include "components/pro/pro_listview.h"

#include "platform/data/memtable.h"
#include "platform/ui/form.h"

#include <benchmark/benchmark.h>

#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <malloc.h>

#include <memory>

namespace {


void BM_ProListMemory(benchmark::State& state) {
  probench::EnsureApp();
  const std::unique_ptr<TFDMemTable> table = probench::MakeListTable(int(state.range(0)));
  double pro = 0, peer = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    {
      TForm form;
      form.SetBounds(0, 0, 620, 460);
      auto* l = new TQvProListView(&form);
      l->SetAnimationsEnabled(false);
      l->SetParent(&form);
      l->SetBounds(0, 40, 600, 400);
      l->qvLoadProListViewDataFromDataset(table.get());
      benchmark::DoNotOptimize(l->MakeScreenshot());
      pro = double(mallinfo2().uordblks - before);
    }
    before = mallinfo2().uordblks;
    {
      // The peer keeps what the cards show (caption and detail) and filters on it.
      QStandardItemModel model;
      QSortFilterProxyModel proxy;
      QListView view;
      view.resize(600, 400);
      for (table->First(); !table->Eof(); table->Next())
        model.appendRow(new QStandardItem(table->Fields(0)->AsString() + QLatin1Char('\n') + table->Fields(1)->AsString()));
      proxy.setSourceModel(&model);
      view.setModel(&proxy);
      benchmark::DoNotOptimize(view.grab());
      peer = double(mallinfo2().uordblks - before);
    }
  }
  state.counters["pro_MB"] = pro / 1e6;
  state.counters["peer_MB"] = peer / 1e6;
  state.counters["ratio"] = peer > 0 ? pro / peer : 0;
}
BENCHMARK(BM_ProListMemory)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
