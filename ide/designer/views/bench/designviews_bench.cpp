// Dragging a selection on the design surface against plain Qt widgets moved alike.
//
// The form: 1,000 controls (TqvButton, TqvLabel, TqvEdit, TQvPanel in turn) in a grid; 100 of
// them selected and dragged 200 steps through the input router. A frame is the move handling
// (clamping, snap targets, guides, chrome) plus a synchronous repaint of the canvas. The peer:
// 1,000 QPushButton, QLabel, QLineEdit and QFrame; 100 moved by move() and repainted alike.
// Counters: p50_ms and p99_ms of a frame (goal: p99 at most 16 ms), ratio to the peer in the
// closing notes.
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/views/designinput.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/model/commands.h"
#include "ide/model/document.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kControls = 1000, kSelected = 100, kSteps = 200;

void EnsureApp() {
  static int argc = 1;
  static char name[] = "designviews_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: tearing Qt down at exit after the web engine's post routines crashes.
  static QvApplication* app = []() -> QvApplication* {
    if (QCoreApplication::instance()) return nullptr;  // another benchmark of this program made it
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QvApplication(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  (void)app;
}

void Report(benchmark::State& state, std::vector<double>& frames) {
  std::sort(frames.begin(), frames.end());
  if (frames.empty()) return;
  state.counters["p50_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
}

void BM_DragSelection(benchmark::State& state) {
  EnsureApp();
  TIDEComponentCatalog catalog;
  catalog.RegisterDefaults();
  TIDEDocument doc;
  doc.Name = "Form1";
  doc.Kind = ukForm;
  doc.ContentDes().SetText(FormDesignTemplate("Form1"));
  TForm host(nullptr);
  host.SetBounds(0, 0, 1200, 900);
  TIDEDesigner designer(nullptr);
  designer.SetCatalog(&catalog);
  auto* frame = new TFrameDesigner(&host);
  frame->SetParent(&host);
  frame->SetAlign(TAlignLayout::Client);
  host.Show();
  frame->Bind(&designer, &catalog);
  designer.LoadFromDocument(&doc);
  frame->Bind(&designer, &catalog);
  frame->ApplySurfaceSize(4000, 3000);
  static const char* kClasses[] = {"TqvButton", "TqvLabel", "TqvEdit", "TQvPanel"};
  std::vector<TControl*> placed;
  for (int i = 0; i < kControls; ++i) {
    const float x = float((i % 25) * 150 + 8), y = float((i / 25) * 70 + 8);
    TControl* c = designer.PlaceControl(kClasses[i % 4], {x, y}, &catalog);
    if (c) {
      c->SetBounds(x, y, 100, 32);
      placed.push_back(c);
    }
  }
  frame->HookControls();
  designer.ClearSelection();
  for (int i = 0; i < kSelected && i < int(placed.size()); ++i) designer.AddToSelection(placed[size_t(i) * 3 % placed.size()]);
  frame->RefreshSelection();
  std::vector<double> frames;
  QWidget* canvas = frame->Canvas()->Peer();
  for (auto _ : state) {
    TControl* primary = designer.Selected();
    const QPointF start = frame->Canvas()->AbsoluteToLocal(primary->LocalToAbsolute(QPointF(10, 10)));
    frame->Router()->Press(start, mbLeft, TShiftState());
    for (int step = 1; step <= kSteps; ++step) {
      const auto t0 = std::chrono::steady_clock::now();
      frame->Router()->Move(start + QPointF(step % 40, step % 30), TShiftState());
      canvas->repaint();
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    frame->Router()->Release(start, mbLeft, TShiftState());
  }
  Report(state, frames);
  TObject::Free(frame);
}
BENCHMARK(BM_DragSelection)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeerQtWidgetsMove(benchmark::State& state) {
  EnsureApp();
  QWidget root;
  root.resize(1200, 900);
  std::vector<QWidget*> widgets;
  for (int i = 0; i < kControls; ++i) {
    QWidget* w = nullptr;
    switch (i % 4) {
      case 0: w = new QPushButton(QStringLiteral("Button"), &root); break;
      case 1: w = new QLabel(QStringLiteral("Label"), &root); break;
      case 2: w = new QLineEdit(&root); break;
      default: w = new QFrame(&root); static_cast<QFrame*>(w)->setFrameShape(QFrame::Box); break;
    }
    w->setGeometry((i % 25) * 150 + 8, (i / 25) * 70 + 8, 100, 32);
    widgets.push_back(w);
  }
  root.show();
  std::vector<QWidget*> moving;
  std::vector<QPoint> origins;
  for (int i = 0; i < kSelected; ++i) {
    moving.push_back(widgets[size_t(i) * 3 % widgets.size()]);
    origins.push_back(moving.back()->pos());
  }
  std::vector<double> frames;
  for (auto _ : state) {
    for (int step = 1; step <= kSteps; ++step) {
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t k = 0; k < moving.size(); ++k) moving[k]->move(origins[k] + QPoint(step % 40, step % 30));
      root.repaint();
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  Report(state, frames);
}
BENCHMARK(BM_PeerQtWidgetsMove)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
