// 1,000 controls (100 top-aligned rows of 10) built, shown and grabbed, and relaid on 100
// width changes, beside the same tree of plain Qt widgets in Qt layouts; and the same build
// without an update bracket. The memory cases report the heap a shown tree holds (counter
// "heap_kB", the malloc heap in use with the tree minus without it).
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {
QvApplication* App() {
  static int argc = 1;
  static char name[] = "ui_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  return app.get();
}

constexpr int kRows = 100, kColumns = 10;

std::unique_ptr<TForm> BuildOurs(bool bracket) {
  auto form = std::make_unique<TForm>();
  form->SetBounds(0, 0, 800, 2200);
  if (bracket) form->BeginUpdate();
  for (int r = 0; r < kRows; ++r) {
    auto* row = new TLayout(form.get());
    row->SetAlign(TAlignLayout::Top);
    row->SetHeight(22);
    row->SetParent(form.get());
    for (int c = 0; c < kColumns; ++c) {
      auto* cell = new TRectangle(form.get());
      cell->SetAlign(TAlignLayout::Left);
      cell->SetWidth(78);
      cell->SetParent(row);
    }
  }
  if (bracket) form->EndUpdate();
  return form;
}

// The plain Qt tree: a vertical layout of rows, each a horizontal layout of 10 widgets that
// paint a rectangle.
class TPlainCell : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

std::unique_ptr<QWidget> BuildPlain() {
  auto top = std::make_unique<QWidget>();
  top->resize(800, 2200);
  auto* v = new QVBoxLayout(top.get());
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  for (int r = 0; r < kRows; ++r) {
    auto* row = new QWidget;
    row->setFixedHeight(22);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    for (int c = 0; c < kColumns; ++c) {
      auto* cell = new TPlainCell;
      cell->setFixedWidth(78);
      h->addWidget(cell);
    }
    h->addStretch();
    v->addWidget(row);
  }
  v->addStretch();
  return top;
}

void BuildShowGrabOurs(benchmark::State& state) {
  App();
  for (auto _ : state) {
    auto form = BuildOurs(state.range(0) != 0);
    form->Show();
    benchmark::DoNotOptimize(form->Peer()->grab());
    // Build to grab is measured; tearing the tree down is not.
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BuildShowGrabOurs)->Arg(1)->Arg(0)->ArgNames({"bracket"})->Unit(benchmark::kMillisecond);

void BuildShowGrabPlainQt(benchmark::State& state) {
  App();
  for (auto _ : state) {
    auto top = BuildPlain();
    top->show();
    benchmark::DoNotOptimize(top->grab());
    state.PauseTiming();
    top.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BuildShowGrabPlainQt)->Unit(benchmark::kMillisecond);

void RelayoutOurs(benchmark::State& state) {
  App();
  auto form = BuildOurs(true);
  form->Show();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) form->SetWidth(float(700 + i));
}
BENCHMARK(RelayoutOurs)->Unit(benchmark::kMillisecond);

void RelayoutPlainQt(benchmark::State& state) {
  App();
  auto top = BuildPlain();
  top->show();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) {
      top->resize(700 + i, 2200);
      top->layout()->activate();
    }
}
BENCHMARK(RelayoutPlainQt)->Unit(benchmark::kMillisecond);

// The bytes the malloc heap holds now (small blocks and mapped ones).
double HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd);
}

// Measures what a built, shown and grabbed tree holds; one tree is built first, so caches
// the first build fills (fonts, styles) are not counted.
template <class Build>
void MeasureHeap(benchmark::State& state, Build build) {
  App();
  build();
  double total = 0;
  for (auto _ : state) {
    const double before = HeapInUse();
    auto tree = build();
    total += HeapInUse() - before;
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["heap_kB"] = benchmark::Counter(total / 1024, benchmark::Counter::kAvgIterations);
}

void MemoryOurs(benchmark::State& state) {
  MeasureHeap(state, [] {
    auto form = BuildOurs(true);
    form->Show();
    benchmark::DoNotOptimize(form->Peer()->grab());
    return form;
  });
}
BENCHMARK(MemoryOurs)->Unit(benchmark::kMillisecond)->Iterations(10);

void MemoryPlainQt(benchmark::State& state) {
  MeasureHeap(state, [] {
    auto top = BuildPlain();
    top->show();
    benchmark::DoNotOptimize(top->grab());
    return top;
  });
}
BENCHMARK(MemoryPlainQt)->Unit(benchmark::kMillisecond)->Iterations(10);
}  // namespace
