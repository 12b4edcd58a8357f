// A 10,000 x 10 grid filled through the dataset adapter, painted once and scrolled a page,
// beside a QTableView on a QStandardItemModel with the same data; and one instance of every
// kit class made and freed without showing.
#include "platform/data/datasource.h"
#include "platform/data/field.h"
#include "platform/data/memtable.h"
#include "platform/kit/kitclasses.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridadapter.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/classinfo.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {
// Creates the application on the first call and hands out the same one afterwards, since Qt allows
// a single application object per process. argc and argv are static because Qt keeps references to
// them for as long as the application lives.
QvApplication* App() {
  static int argc = 1;
  static char name[] = "kit_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    // Must come before the constructor, which picks the platform plugin; offscreen lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  return app.get();
}

// The longest cell text, r9999c9, has 7 characters and so fits the field size of 16 used in
// MakeTable.
constexpr int kRows = 10000, kFields = 10;

// Heap bytes in use now (glibc), to compare what each side keeps for the same data.
double HeapInUse() { return double(mallinfo2().uordblks); }

QString CellText(int row, int field) { return QStringLiteral("r%1c%2").arg(row).arg(field); }

std::unique_ptr<TFDMemTable> MakeTable() {
  auto t = std::make_unique<TFDMemTable>();
  for (int f = 0; f < kFields; ++f) t->FieldDefs()->Add(QStringLiteral("F%1").arg(f), ftString, 16);
  t->CreateDataSet();
  // Controls stay disabled while 10,000 records are posted, so that the fill doesn't notify
  // listeners record by record.
  t->DisableControls();
  for (int r = 0; r < kRows; ++r) {
    t->Append();
    for (int f = 0; f < kFields; ++f) t->Fields(f)->SetAsString(CellText(r, f));
    t->Post();
  }
  t->EnableControls();
  return t;
}

// Built once, on first use, and shared by both grid benchmarks. They call it before their timing
// loop, so the fill is not part of the measured time.
TFDMemTable& Table() {
  static std::unique_ptr<TFDMemTable> t = MakeTable();
  return *t;
}

void BM_KitGridAdapterFillPaintScroll(benchmark::State& state) {
  App();
  TFDMemTable& table = Table();
  double kept = 0;
  for (auto _ : state) {
    // Taken before the form exists, so that the difference below includes the form, grid, source
    // and adapter as well as the cell data.
    const double before = HeapInUse();
    TForm form;
    form.SetBounds(0, 0, 820, 620);
    auto* grid = new TKitGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 800, 600);
    TDataSource source;
    source.SetDataSet(&table);
    TKitGridDatabaseAdapter adapter;
    adapter.SetGrid(grid);
    adapter.SetDataSource(&source);
    adapter.LoadAllDataAndDisconnect();
    QImage first = grid->MakeScreenshot();
    // Read while the grid is still alive, and without the pixels of the screenshot. Each pass
    // overwrites it, so the counter reports the last one.
    kept = HeapInUse() - before - double(first.sizeInBytes());
    // Moves down by the rows that fit in the 600 pixel height; at a row height of 20, for example,
    // that is 30 rows.
    grid->SetTopRow(grid->TopRow() + int(600 / grid->DefaultRowHeight()));
    QImage second = grid->MakeScreenshot();
    benchmark::DoNotOptimize(first.bits());
    benchmark::DoNotOptimize(second.bits());
  }
  state.counters["heap_MB"] = kept / 1e6;
}
BENCHMARK(BM_KitGridAdapterFillPaintScroll)->Unit(benchmark::kMillisecond);

void BM_QTableViewModelFillPaintScroll(benchmark::State& state) {
  App();
  TFDMemTable& table = Table();
  double kept = 0;
  for (auto _ : state) {
    const double before = HeapInUse();
    QStandardItemModel model(kRows, kFields);
    // The model takes ownership of its items. Captions and texts are read from the shared table,
    // so both benchmarks show the same data.
    for (int f = 0; f < kFields; ++f) model.setHorizontalHeaderItem(f, new QStandardItem(table.Fields(f)->FieldName()));
    for (int r = 0; r < kRows; ++r)
      for (int f = 0; f < kFields; ++f) model.setItem(r, f, new QStandardItem(table.RecordText(r, f)));
    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    // Grabbing renders the view into a pixmap without showing it, the counterpart of
    // MakeScreenshot in the grid benchmark.
    QImage first = view.grab().toImage();
    kept = HeapInUse() - before - double(first.sizeInBytes());
    // One page step of the scroll bar matches the page scrolled in the grid benchmark.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + view.verticalScrollBar()->pageStep());
    QImage second = view.grab().toImage();
    benchmark::DoNotOptimize(first.bits());
    benchmark::DoNotOptimize(second.bits());
  }
  state.counters["heap_MB"] = kept / 1e6;
}
BENCHMARK(BM_QTableViewModelFillPaintScroll)->Unit(benchmark::kMillisecond);

void BM_CreateAndFreeEveryKitClass(benchmark::State& state) {
  App();
  // Registration runs once, outside the timed loop; the loop then finds each class by name.
  const QStringList names = QvRegisterKitClasses();
  for (auto _ : state) {
    for (const QString& n : names) {
      const TClassInfo* c = FindClass(n);
      // Names without a class or without a factory can't be instantiated and are passed over. The
      // counter below still reports the length of the whole name list.
      if (!c || !c->HasFactory()) continue;
      TObject::Free(c->CreateInstance(nullptr));
    }
  }
  state.counters["classes"] = double(names.size());
}
BENCHMARK(BM_CreateAndFreeEveryKitClass)->Unit(benchmark::kMillisecond);
}  // namespace
