// The Pro grid against plain Qt (a QTableView on a QAbstractTableModel) with the same data,
// offscreen. Each case times both in every iteration and reports the Pro grid's median with
// the peer's median and their ratio beside it:
//   build/fast/scriptapi/qv_scriptapi_bench --benchmark_filter=ProGrid
#include "components/pro/bench/benchsupport.h"
#include "components/pro/pro_grid.h"

#include "platform/data/memtable.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using probench::EnsureApp;
using probench::Report;

constexpr int kRows = 10000;
constexpr int kCols = 10;
// Equal to kRows times kCols, so the SetCell case writes each cell exactly once.
constexpr int kSetCells = 100000;

QString CellText(int col, int row) { return QStringLiteral("r%1 c%2").arg(row).arg(col); }

// Filled on the first call and shared by the cases after that. Callers fetch it before their timed
// part, so building it is in no measurement.
TFDMemTable& Table() {
  static std::unique_ptr<TFDMemTable> table;
  if (table) return *table;
  table = std::make_unique<TFDMemTable>();
  for (int c = 0; c < kCols; ++c) table->FieldDefs()->Add(QStringLiteral("F%1").arg(c), ftString, 20);
  table->CreateDataSet();
  for (int r = 0; r < kRows; ++r) {
    table->Append();
    for (int c = 0; c < kCols; ++c) table->Fields(c)->SetAsString(CellText(c, r));
    table->Post();
  }
  return *table;
}

// The peer: a header row of field names over the records, as the adapter shows them.
class TPeerModel : public QAbstractTableModel {
public:
  // With fill, row 0 holds the field names and record r sits in row r + 1, so callers pass one row
  // more than there are records. Without fill all cells start as empty strings.
  explicit TPeerModel(int rows, int cols, bool fill) : FRows(rows), FCols(cols), FCells(size_t(rows) * cols) {
    if (!fill) return;
    for (int c = 0; c < cols; ++c) FCells[c] = QStringLiteral("F%1").arg(c);
    for (int r = 1; r < rows; ++r)
      for (int c = 0; c < cols; ++c) FCells[size_t(r) * cols + c] = CellText(c, r - 1);
  }
  int rowCount(const QModelIndex& = {}) const override { return FRows; }
  int columnCount(const QModelIndex& = {}) const override { return FCols; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Cells lie row by row: with 10 columns, row 2 column 3 is element 23.
    return FCells[size_t(i.row()) * FCols + i.column()];
  }
  bool setData(const QModelIndex& i, const QVariant& v, int role) override {
    if (role != Qt::EditRole) return false;
    FCells[size_t(i.row()) * FCols + i.column()] = v.toString();
    // Tells the attached view of each change, so the peer's time includes that notification.
    Q_EMIT dataChanged(i, i);
    return true;
  }

private:
  int FRows, FCols;
  std::vector<QString> FCells;
};

// Model is declared before View so that it is destroyed after it; the view never outlives the
// model it points to.
struct TPeerView {
  std::unique_ptr<TPeerModel> Model;
  QTableView View;
  TPeerView(int rows, int cols, bool fill) : Model(std::make_unique<TPeerModel>(rows, cols, fill)) {
    View.resize(600, 400);
    View.verticalHeader()->setDefaultSectionSize(30);
    View.setModel(Model.get());
  }
};

// The form owns the grid, so callers keep a plain pointer and must not delete it. The grid is 600
// by 400, the same as the peer's view, and has its animations off so that they play no part in the
// timings.
TQVProGrid* NewGrid(TForm& form) {
  form.SetBounds(0, 0, 620, 420);
  auto* g = new TQVProGrid(&form);
  g->SetAnimationsEnabled(false);
  g->SetParent(&form);
  g->SetBounds(0, 0, 600, 400);
  return g;
}

// ConnectDataSet of 10,000 x 10 cells, up to the first paint.
void BM_ProGridConnectDataSetToFirstPaint(benchmark::State& state) {
  EnsureApp();
  TFDMemTable& table = Table();
  std::vector<double> pro, peer;
  for (auto _ : state) {
    QElapsedTimer t;
    {
      TForm form;
      TQVProGrid* g = NewGrid(form);
      t.start();
      g->ConnectDataSet(&table);
      benchmark::DoNotOptimize(g->MakeScreenshot());
      // Read inside the block, before the form is destroyed, so teardown is not counted.
      pro.push_back(t.nsecsElapsed() / 1e9);
    }
    // The peer's clock also covers creating the view and filling the model, while the grid and its
    // form existed before their clock started. Keep this in mind when reading the ratio.
    t.start();
    {
      TPeerView v(kRows + 1, kCols, true);
      benchmark::DoNotOptimize(v.View.grab());
      peer.push_back(t.nsecsElapsed() / 1e9);
    }
    // Only the grid's time goes to the benchmark as the iteration time; the peer's shows up in the
    // counters alone.
    state.SetIterationTime(pro.back());
  }
  Report(state, pro, peer);
}
// Five samples per side, so the reported median is the third after sorting.
BENCHMARK(BM_ProGridConnectDataSetToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// 100,000 SetCell calls over a 10,000 x 10 grid.
void BM_ProGridSetCell(benchmark::State& state) {
  EnsureApp();
  std::vector<double> pro, peer;
  for (auto _ : state) {
    TForm form;
    TQVProGrid* g = NewGrid(form);
    TPeerView v(kRows, kCols, false);
    QElapsedTimer t;
    t.start();
    // Goes along each row in turn: i = 25 is column 5 of row 2, and the last call reaches column 9
    // of row 9999. SetCell takes the column first, the peer's index the row first.
    for (int i = 0; i < kSetCells; ++i) g->SetCell(i % kCols, i / kCols, QStringLiteral("x"));
    pro.push_back(t.nsecsElapsed() / 1e9);
    t.start();
    for (int i = 0; i < kSetCells; ++i)
      v.Model->setData(v.Model->index(i / kCols, i % kCols), QStringLiteral("x"), Qt::EditRole);
    peer.push_back(t.nsecsElapsed() / 1e9);
    state.SetIterationTime(pro.back());
  }
  Report(state, pro, peer);
}
BENCHMARK(BM_ProGridSetCell)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The repaint after scrolling to the last cell of the connected 10,000 x 10 grid.
void BM_ProGridRepaintAfterScrollToLastCell(benchmark::State& state) {
  EnsureApp();
  TForm form;
  TQVProGrid* g = NewGrid(form);
  // Connecting and the first paint happen before the loop on both sides, so the iterations measure
  // only scrolling and repainting.
  g->ConnectDataSet(&Table());
  (void)g->MakeScreenshot();
  TPeerView v(kRows + 1, kCols, true);
  (void)v.View.grab();
  std::vector<double> pro, peer;
  bool atEnd = false;
  for (auto _ : state) {
    // Switches between the last cell and the first, because scrolling to the same cell again would
    // move nothing. Of the 20 iterations, 10 go to the end and 10 come back.
    atEnd = !atEnd;
    QElapsedTimer t;
    t.start();
    g->Grid()->ScrollToCell(atEnd ? kCols - 1 : 0, atEnd ? g->RowCount() - 1 : 0);
    benchmark::DoNotOptimize(g->MakeScreenshot());
    pro.push_back(t.nsecsElapsed() / 1e9);
    t.start();
    // The peer's header takes up row 0, so its last record is row kRows and not kRows - 1.
    v.View.scrollTo(v.Model->index(atEnd ? kRows : 0, atEnd ? kCols - 1 : 0));
    benchmark::DoNotOptimize(v.View.grab());
    peer.push_back(t.nsecsElapsed() / 1e9);
    state.SetIterationTime(pro.back());
  }
  Report(state, pro, peer);
}
BENCHMARK(BM_ProGridRepaintAfterScrollToLastCell)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Heap in use for the connected 10,000 x 10 grid against the peer's view and model.
void BM_ProGridMemory(benchmark::State& state) {
  EnsureApp();
  TFDMemTable& table = Table();
  double pro = 0, peer = 0;
  for (auto _ : state) {
    // The shared table is already built at this point, so its memory is not charged to the grid.
    size_t before = mallinfo2().uordblks;
    {
      // The form is allocated on the heap so that the object itself counts in the difference.
      auto form = std::make_unique<TForm>();
      TQVProGrid* g = NewGrid(*form);
      g->ConnectDataSet(&table);
      (void)g->MakeScreenshot();
      // Taken while form and grid are still alive; after the block their memory would be gone from
      // the figure.
      pro = double(mallinfo2().uordblks - before);
    }
    // A fresh starting point, so that whatever the grid's part left allocated is not counted for
    // the peer.
    before = mallinfo2().uordblks;
    {
      TPeerView v(kRows + 1, kCols, true);
      (void)v.View.grab();
      peer = double(mallinfo2().uordblks - before);
    }
  }
  state.counters["pro_MB"] = pro / 1e6;
  state.counters["peer_MB"] = peer / 1e6;
  state.counters["ratio"] = peer > 0 ? pro / peer : 0;
}
// One pass is enough, as each pass overwrites the two figures and no median is taken.
BENCHMARK(BM_ProGridMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
