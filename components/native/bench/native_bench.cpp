// The list view wrapper and the string grid wrapper beside plain Qt Widgets with a model on
// the same data: a 10,000-row load up to the first paint, one keystroke in the search box,
// 100,000 cells set through Cells, the repaint after scrolling to the last cell, and the
// memory the filled controls take (counter "rss_kb", resident growth while they live: run
// each memory case alone, --benchmark_filter=Memory_Ours and =Memory_Peer, for a clean
// figure; later repetitions reuse freed memory and read near 0).
#include "components/native/native_controls.h"
#include "components/native/native_listview.h"

#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/data/memtable.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
constexpr int kRows = 10000, kColumns = 10;

// Creates the application on the first call and returns at once on later ones, so a benchmark can
// run alone or after others. The argc and argv data are static because Qt needs them valid for as
// long as the application object lives.
void EnsureApplication() {
  static std::unique_ptr<QvApplication> app;
  if (app) return;
  // Must come before the constructor below, since Qt picks its platform plugin while the
  // application is being built; "offscreen" lets the widgets paint without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "nativebench";
  static char* argv[] = {name, nullptr};
  app = std::make_unique<QvApplication>(argc, argv);
  MainQueue::SetMainThread();
}

// Reads the second field of statm, the resident page count, and multiplies it by 4 for 4 KiB
// pages: 2,500 pages give 10,000 kB. If the file can't be opened or has fewer than two fields the
// result is 0, which makes the growth computed from it meaningless.
long ResidentKb() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

QString MainText(int r) { return QStringLiteral("Customer %1").arg(r); }
// The district wraps at 37, so many rows share one: row 40 gives "Street 40, district 3".
QString SubText(int r) { return QStringLiteral("Street %1, district %2").arg(r).arg(r % 37); }

// Builds the dataset on the first call and hands out the same object afterwards. The list
// benchmarks call it before their timed loop so that the build isn't measured. The record cursor
// is shared too, so a reader has to start with First() and not rely on where the last one stopped.
TFDMemTable* Table() {
  static std::unique_ptr<TFDMemTable> table = [] {
    auto t = std::make_unique<TFDMemTable>();
    t->FieldDefs()->Add(QStringLiteral("MAIN_TEXT"), ftString, 60);
    t->FieldDefs()->Add(QStringLiteral("SUB_TEXT"), ftString, 60);
    t->FieldDefs()->Add(QStringLiteral("RECORD_GUID"), ftString, 40);
    t->CreateDataSet();
    for (int r = 0; r < kRows; ++r) {
      t->Append();
      t->Fields(0)->SetAsString(MainText(r));
      t->Fields(1)->SetAsString(SubText(r));
      // Pads the row number to eight digits, so row 42 becomes "{00000042}" and every key has the
      // same length.
      t->Fields(2)->SetAsString(QStringLiteral("{%1}").arg(r, 8, 10, QLatin1Char('0')));
      t->Post();
    }
    return t;
  }();
  return table.get();
}

struct OurList {
  TForm form;
  TqvListView* list;
  OurList() {
    form.SetBounds(0, 0, 480, 800);
    list = new TqvListView(&form);
    list->SetParent(&form);
    list->SetAlign(TAlignLayout::Client);
    form.Show();
  }
};

// The layout makes the search box and the view children of the window, which deletes them. Members
// are destroyed in reverse order, so the proxy goes before the model it reads, and the window goes
// last.
struct PeerList {
  QWidget window;
  QStandardItemModel model;
  QSortFilterProxyModel proxy;
  QListView* view;
  QLineEdit* search;
  PeerList() {
    window.resize(480, 800);
    auto* layout = new QVBoxLayout(&window);
    search = new QLineEdit;
    view = new QListView;
    layout->addWidget(search);
    layout->addWidget(view);
    proxy.setSourceModel(&model);
    view->setModel(&proxy);
    // Runs inside the key event, so the filter is already applied when the key press returns. The
    // text is matched as a literal substring of the display text, not as a pattern. With the proxy
    // as context object, the connection ends when the proxy does.
    QObject::connect(search, &QLineEdit::textChanged, &proxy, [this](const QString& t) { proxy.setFilterFixedString(t); });
    window.show();
  }
  // Clears the model first, so a second call replaces the rows instead of doubling them. The proxy
  // and the view are already attached and follow every append. The model takes ownership of the
  // items, and the shared table's cursor is left at the end.
  void Load() {
    TFDMemTable* t = Table();
    model.clear();
    for (t->First(); !t->Eof(); t->Next()) {
      auto* item = new QStandardItem(t->Fields(0)->AsString());
      // The second text goes in under the tooltip role, so it is neither drawn in the row nor
      // searched by the proxy, which filters on the display text.
      item->setData(t->Fields(1)->AsString(), Qt::ToolTipRole);
      item->setData(t->Fields(2)->AsString(), Qt::UserRole);
      model.appendRow(item);
    }
  }
};

// Delivers one key press synchronously. The event can live on the stack because sendEvent, unlike
// postEvent, doesn't take ownership. The line edit inserts the event's text, so `text` has to be
// given as well as `key`.
void TypeInto(QWidget* w, Qt::Key key, const QString& text) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &e);
}

void BM_ListLoad10k_Ours(benchmark::State& state) {
  EnsureApplication();
  Table();
  for (auto _ : state) {
    // The form is built and destroyed inside the timed loop, so the figure covers set-up, load,
    // first paint and teardown; the peer case is timed the same way.
    OurList l;
    l.list->qvLoadListViewDataFromDataset(Table());
    benchmark::DoNotOptimize(l.form.Peer()->grab());
  }
}
BENCHMARK(BM_ListLoad10k_Ours)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ListLoad10k_Peer(benchmark::State& state) {
  EnsureApplication();
  Table();
  for (auto _ : state) {
    PeerList p;
    p.Load();
    benchmark::DoNotOptimize(p.window.grab());
  }
}
BENCHMARK(BM_ListLoad10k_Peer)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_ListKeystroke_Ours(benchmark::State& state) {
  EnsureApplication();
  OurList l;
  l.list->qvLoadListViewDataFromDataset(Table());
  QLineEdit* edit = l.list->GetSearchBox()->LineEdit();
  int i = 0;
  for (auto _ : state) {
    edit->clear();
    TypeInto(edit, Qt::Key_9, QStringLiteral("9"));
    if (++i % 2) TypeInto(edit, Qt::Key_9, QStringLiteral("9"));
    benchmark::DoNotOptimize(l.form.Peer()->grab());
  }
}
BENCHMARK(BM_ListKeystroke_Ours)->Unit(benchmark::kMillisecond)->MinTime(2);

// Odd passes type "99" and even passes "9", so the result set differs from one pass to the next.
// Of the 10,000 names, 3,439 contain a 9 and 280 contain "99". A pass also pays for clearing the
// previous text, which brings all rows back; keep the key sequence equal to the one in the case
// above.
void BM_ListKeystroke_Peer(benchmark::State& state) {
  EnsureApplication();
  PeerList p;
  p.Load();
  int i = 0;
  for (auto _ : state) {
    p.search->clear();
    TypeInto(p.search, Qt::Key_9, QStringLiteral("9"));
    if (++i % 2) TypeInto(p.search, Qt::Key_9, QStringLiteral("9"));
    benchmark::DoNotOptimize(p.window.grab());
  }
}
BENCHMARK(BM_ListKeystroke_Peer)->Unit(benchmark::kMillisecond)->MinTime(2);

// Holds the cells in one flat list, row after row: row 2, column 3 is at 2 * 10 + 3 = 23. The list
// has its full size from the start, so indices must stay within kRows and kColumns.
class PeerTableModel : public QAbstractTableModel {
public:
  PeerTableModel() : FCells(kRows * kColumns) {}
  int rowCount(const QModelIndex& = {}) const override { return kRows; }
  int columnCount(const QModelIndex& = {}) const override { return kColumns; }
  QVariant data(const QModelIndex& i, int role) const override {
    return role == Qt::DisplayRole ? QVariant(FCells[i.row() * kColumns + i.column()]) : QVariant();
  }
  // Sends no dataChanged, so the cells are filled before a view is attached. The column comes
  // first, as in the grid's SetCells.
  void Set(int c, int r, const QString& v) { FCells[r * kColumns + c] = v; }
  QList<QString> FCells;
};

QString Cell(int c, int r) { return QStringLiteral("R%1C%2").arg(r).arg(c); }

struct OurGrid {
  TForm form;
  TqvStringGrid* grid;
  OurGrid() {
    form.SetBounds(0, 0, 800, 600);
    grid = new TqvStringGrid(&form);
    grid->SetParent(&form);
    grid->SetAlign(TAlignLayout::Client);
    for (int c = 0; c < kColumns; ++c) grid->AddColumn(QStringLiteral("C%1").arg(c));
    grid->SetRowCount(kRows);
    form.Show();
  }
  // Makes 10,000 * 10 = 100,000 SetCells calls. The texts are formatted in the same loop, so their
  // cost is part of the fill time.
  void Fill() {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) grid->SetCells(c, r, Cell(c, r));
  }
};

void BM_GridFill100k_Ours(benchmark::State& state) {
  EnsureApplication();
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<OurGrid>();
    state.ResumeTiming();
    g->Fill();
    state.PauseTiming();
    // Frees the grid while the clock is stopped; left to the end of the scope, its destruction
    // would fall into the timed part.
    g.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GridFill100k_Ours)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_GridScrollRepaint_Ours(benchmark::State& state) {
  EnsureApplication();
  OurGrid g;
  g.Fill();
  int i = 0;
  for (auto _ : state) {
    // Alternates between row 9,999 and row 0, so that every pass has a real distance to scroll and
    // new rows to paint.
    g.grid->ScrollToRow(++i % 2 ? kRows - 1 : 0);
    benchmark::DoNotOptimize(g.form.Peer()->grab());
  }
}
BENCHMARK(BM_GridScrollRepaint_Ours)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_GridScrollRepaint_Peer(benchmark::State& state) {
  EnsureApplication();
  // Declared before the view so that it outlives it.
  PeerTableModel model;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) model.Set(c, r, Cell(c, r));
  QTableView view;
  view.resize(800, 600);
  view.setModel(&model);
  view.show();
  int i = 0;
  for (auto _ : state) {
    if (++i % 2)
      view.scrollToBottom();
    else
      view.scrollToTop();
    benchmark::DoNotOptimize(view.grab());
  }
}
BENCHMARK(BM_GridScrollRepaint_Peer)->Unit(benchmark::kMillisecond)->MinTime(2);

// Resident growth of a filled list and grid, ours and the peers', one at a time.
void BM_Memory_Ours(benchmark::State& state) {
  EnsureApplication();
  Table();
  for (auto _ : state) {
    // Taken after Table() has been built, so the shared source data doesn't count as growth.
    const long before = ResidentKb();
    auto l = std::make_unique<OurList>();
    l->list->qvLoadListViewDataFromDataset(Table());
    auto g = std::make_unique<OurGrid>();
    g->Fill();
    // Painting before the second reading brings in whatever the controls allocate on their first
    // paint.
    l->form.Peer()->grab();
    g->form.Peer()->grab();
    state.counters["rss_kb"] = double(ResidentKb() - before);
  }
}
BENCHMARK(BM_Memory_Ours)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Memory_Peer(benchmark::State& state) {
  EnsureApplication();
  Table();
  for (auto _ : state) {
    const long before = ResidentKb();
    auto p = std::make_unique<PeerList>();
    p->Load();
    auto model = std::make_unique<PeerTableModel>();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) model->Set(c, r, Cell(c, r));
    // Declared after the model, so it is destroyed first and never points at a freed model.
    QTableView view;
    view.resize(800, 600);
    view.setModel(model.get());
    view.show();
    p->window.grab();
    view.grab();
    state.counters["rss_kb"] = double(ResidentKb() - before);
  }
}
BENCHMARK(BM_Memory_Peer)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
