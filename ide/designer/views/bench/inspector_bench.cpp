// Refreshing the object inspector against a plain QTableWidget showing the same rows.
//
// Ten catalogue classes in catalogue order, one instance each on a designed form. A refresh is
// ShowObject (both lists rebuilt from reflection) plus a synchronous repaint of the frame. The
// peer fills a two-column QTableWidget with the very rows the inspector showed and repaints it.
// Counters: p50_ms and p99_ms of a refresh (goal: p99 at most 16 ms); the ratio to the peer goes
// into the closing notes.
#include "ide/designer/componentcatalog.h"
#include "ide/designer/views/frameinspector.h"
#include "platform/kit/kitgrid.h"
#include "platform/os/mainqueue.h"
#include "platform/typeinfo/object.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kClasses = 10;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "inspector_bench";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance()) return;
  // Never destroyed: tearing Qt down at exit after the web engine's post routines crashes.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QvApplication(argc, argv);
  MainQueue::SetMainThread();
}

struct Scene {
  Scene() {
    EnsureApp();
    Catalog.RegisterDefaults();
    Window = std::make_unique<TForm>(nullptr);
    Window->SetBounds(0, 0, 900, 700);
    Frame = new TFrameInspector(Window.get());
    Frame->SetParent(Window.get());
    Frame->SetBounds(0, 0, 300, 700);
    Designed = std::make_unique<TForm>(nullptr);
    for (int i = 0; i < Catalog.Count() && int(Targets.size()) < kClasses; ++i) {
      const TClassInfo* cls = Catalog.GetItem(i)->CompClass();
      if (!cls || !cls->HasFactory()) continue;
      auto* c = dynamic_cast<TControl*>(cls->CreateInstance(Designed.get()));
      if (!c) continue;
      c->SetName(QStringLiteral("C%1").arg(i));
      c->SetParent(Designed.get());
      Targets.push_back(c);
    }
    Window->Show();
  }
  TIDEComponentCatalog Catalog;
  std::unique_ptr<TForm> Window, Designed;
  TFrameInspector* Frame = nullptr;
  std::vector<TControl*> Targets;
};

Scene& TheScene() {
  static Scene* s = new Scene;  // lives as long as the application it needs
  return *s;
}

void Report(benchmark::State& state, std::vector<double>& ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
}

void BM_InspectorRefresh(benchmark::State& state) {
  Scene& s = TheScene();
  std::vector<double> ms;
  size_t i = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s.Frame->ShowObject(s.Targets[i++ % s.Targets.size()], nullptr);
    s.Window->Peer()->repaint();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["rows"] = s.Frame->GridProps()->RowCount();
  Report(state, ms);
}
BENCHMARK(BM_InspectorRefresh)->Unit(benchmark::kMillisecond);

void BM_PeerTableRefresh(benchmark::State& state) {
  Scene& s = TheScene();
  // The rows each target shows in the inspector.
  std::vector<std::vector<std::pair<QString, QString>>> rows;
  for (TControl* c : s.Targets) {
    s.Frame->ShowObject(c, nullptr);
    std::vector<std::pair<QString, QString>> r;
    for (int k = 0; k < s.Frame->GridProps()->RowCount(); ++k)
      r.emplace_back(s.Frame->GridProps()->Cells(0, k), s.Frame->GridProps()->Cells(1, k));
    rows.push_back(std::move(r));
  }
  s.Window->Hide();
  QWidget host;
  host.resize(300, 700);
  auto* table = new QTableWidget(&host);
  table->setColumnCount(2);
  table->horizontalHeader()->hide();
  table->verticalHeader()->hide();
  table->resize(300, 700);
  host.show();
  std::vector<double> ms;
  size_t i = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const auto& r = rows[i++ % rows.size()];
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(int(r.size()));
    for (int k = 0; k < int(r.size()); ++k) {
      table->setItem(k, 0, new QTableWidgetItem(r[size_t(k)].first));
      table->setItem(k, 1, new QTableWidgetItem(r[size_t(k)].second));
    }
    table->setUpdatesEnabled(true);
    host.repaint();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  s.Window->Show();
  Report(state, ms);
}
BENCHMARK(BM_PeerTableRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
