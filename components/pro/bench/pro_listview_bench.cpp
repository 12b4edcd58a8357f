// The Pro list view against plain Qt (a QListView on a QStandardItemModel, filtered through a
// QSortFilterProxyModel) with the same data, offscreen. Each case times both in every
// iteration and reports the list view's median with the peer's median and their ratio:
//   build/fast/scriptapi/qv_scriptapi_bench --benchmark_filter=ProList
#include "components/pro/bench/benchsupport.h"
#include "components/pro/bench/listtable.h"
#include "components/pro/pro_listview.h"
#include "components/pro/pro_searchedit.h"

#include "platform/data/memtable.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/scrollbox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using probench::EnsureApp;
using probench::Report;

using probench::Text;

// One table per size, made once for the whole program.
TFDMemTable& Table(int rows) {
  static std::map<int, std::unique_ptr<TFDMemTable>> tables;
  auto& table = tables[rows];
  if (!table) table = probench::MakeListTable(rows);
  return *table;
}

// The peer: one item per row showing the caption and the detail, searchable on the row's text.
struct TPeerList {
  QStandardItemModel Model;
  QSortFilterProxyModel Proxy;
  QListView View;
  explicit TPeerList(int rows) {
    View.resize(600, 400);
    for (int r = 0; r < rows; ++r) {
      auto* item = new QStandardItem(Text(0, r) + QLatin1Char('\n') + Text(1, r));
      Model.appendRow(item);
    }
    Proxy.setSourceModel(&Model);
    Proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    View.setModel(&Proxy);
  }
};

TQvProListView* NewList(TForm& form) {
  form.SetBounds(0, 0, 620, 460);
  auto* l = new TQvProListView(&form);
  l->SetAnimationsEnabled(false);
  l->SetParent(&form);
  l->SetBounds(0, 40, 600, 400);
  return l;
}

// A dataset of state.range(0) rows through qvLoadProListViewDataFromDataset, up to the first
// paint; the peer fills its model from the same rows and paints.
void BM_ProListLoadDatasetToFirstPaint(benchmark::State& state) {
  EnsureApp();
  const int rows = int(state.range(0));
  TFDMemTable& table = Table(rows);
  std::vector<double> pro, peer;
  for (auto _ : state) {
    QElapsedTimer t;
    {
      TForm form;
      TQvProListView* l = NewList(form);
      t.start();
      l->qvLoadProListViewDataFromDataset(&table);
      benchmark::DoNotOptimize(l->MakeScreenshot());
      pro.push_back(t.nsecsElapsed() / 1e9);
    }
    t.start();
    {
      TPeerList p(0);
      for (table.First(); !table.Eof(); table.Next())
        p.Model.appendRow(new QStandardItem(table.Fields(0)->AsString() + QLatin1Char('\n') + table.Fields(1)->AsString()));
      benchmark::DoNotOptimize(p.View.grab());
      peer.push_back(t.nsecsElapsed() / 1e9);
    }
    state.SetIterationTime(pro.back());
  }
  Report(state, pro, peer);
}
BENCHMARK(BM_ProListLoadDatasetToFirstPaint)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One keystroke in a search edit bound to the loaded 10,000 cards, up to the repaint; the peer
// sets the proxy's fixed-string filter and paints.
void BM_ProListSearchKeystroke(benchmark::State& state) {
  EnsureApp();
  constexpr int kRows = 10000;
  TForm form;
  TQvProListView* l = NewList(form);
  l->qvLoadProListViewDataFromDataset(&Table(kRows));
  auto* search = new TQvProSearchEdit(&form);
  search->SetAnimationsEnabled(false);
  search->SetParent(&form);
  search->SetBounds(0, 0, 300, 36);
  search->SetTargetListView(l);
  form.Show();
  QApplication::processEvents();
  QLineEdit* le = search->Edit()->LineEdit();
  TPeerList p(kRows);
  (void)p.View.grab();
  std::vector<double> pro, peer;
  bool typed = false;
  for (auto _ : state) {
    typed = !typed;
    QElapsedTimer t;
    t.start();
    if (typed) {
      QKeyEvent e(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
      QApplication::sendEvent(le, &e);
    } else {
      QKeyEvent e(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
      QApplication::sendEvent(le, &e);
    }
    benchmark::DoNotOptimize(l->MakeScreenshot());
    pro.push_back(t.nsecsElapsed() / 1e9);
    t.start();
    p.Proxy.setFilterFixedString(typed ? QStringLiteral("9") : QString());
    benchmark::DoNotOptimize(p.View.grab());
    peer.push_back(t.nsecsElapsed() / 1e9);
    state.SetIterationTime(pro.back());
  }
  Report(state, pro, peer);
}
BENCHMARK(BM_ProListSearchKeystroke)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// Scrolling a list of 10,000 loaded cards: wheel steps of one notch (40 px) on the list, each up
// to the repaint, cards coming into view getting their controls; the peer moves its scroll bar
// by the same 40 px (per-pixel scrolling) and paints. Every eighth step turns back.
void BM_ProListScrollStep(benchmark::State& state) {
  EnsureApp();
  constexpr int kRows = 10000;
  TForm form;
  TQvProListView* l = NewList(form);
  l->qvLoadProListViewDataFromDataset(&Table(kRows));
  form.Show();
  QApplication::processEvents();
  QWidget* box = l->ScrollBox()->Peer();
  TPeerList p(kRows);
  p.View.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  p.View.show();
  (void)p.View.grab();
  std::vector<double> pro, peer;
  int step = 0;
  for (auto _ : state) {
    const int notches = (step++ / 8) % 2 ? 1 : -1;
    QElapsedTimer t;
    t.start();
    const QPointF at(100, 60);
    QWheelEvent e(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &e);
    benchmark::DoNotOptimize(l->MakeScreenshot());
    pro.push_back(t.nsecsElapsed() / 1e9);
    t.start();
    QScrollBar* bar = p.View.verticalScrollBar();
    bar->setValue(bar->value() - 40 * notches);
    benchmark::DoNotOptimize(p.View.grab());
    peer.push_back(t.nsecsElapsed() / 1e9);
    state.SetIterationTime(pro.back());
  }
  Report(state, pro, peer);
}
BENCHMARK(BM_ProListScrollStep)->UseManualTime()->Iterations(64)->Unit(benchmark::kMillisecond);

}  // namespace
