// Script forms under load: 10,000 mouse moves reaching a WyxPascal routine through an event
// slot, raised directly and sent as window-system events (beside the same routine called
// directly), and showing a script form of 200 controls built in its update state (one layout
// pass) beside plain Qt widgets in a layout.
#include "engine/scripter/tests/scripter_test_support.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/event_binding.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
QvApplication* App() {
  static int argc = 1;
  static char name[] = "forms_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  return app.get();
}

const char* const kUnit =
    "var N: Integer;\n"
    "procedure Moved;\nbegin\n  N := N + 1;\nend;\n"
    "function Count: Integer;\nbegin\n  Result := N;\nend;\n"
    "begin\n  N := 0;\nend.";

void BM_MouseMovesToAScriptRoutine(benchmark::State& state) {
  App();
  scriptertest::Pascal s;
  TQvCoreFormApi::RegisterCoreFormApi(s);
  s.Run(QString::fromLatin1(kUnit));
  TForm* form = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  auto* box = new TRectangle(form);
  box->SetParent(form);
  TQvEventBinding::AddNewEvent(s.Main()->VirtualMachine(), form, box, 28, QStringLiteral("Moved"));
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) box->OnMouseMove.Invoke(box, TShiftState{}, float(i % 100), 5.0f);
  state.SetItemsProcessed(state.iterations() * 10000);
  TObject::Free(form);
  TQvFormNavigation::ClearForTesting();
}
BENCHMARK(BM_MouseMovesToAScriptRoutine)->Unit(benchmark::kMillisecond);

// The same through the window system: mouse-move events sent to the control's widget.
void BM_RealMouseMovesToAScriptRoutine(benchmark::State& state) {
  App();
  scriptertest::Pascal s;
  TQvCoreFormApi::RegisterCoreFormApi(s);
  s.Run(QString::fromLatin1(kUnit));
  TForm* form = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  auto* box = new TRectangle(form);
  box->SetParent(form);
  box->SetBounds(100, 200, 300, 300);
  TQvEventBinding::AddNewEvent(s.Main()->VirtualMachine(), form, box, 28, QStringLiteral("Moved"));
  TQvFormServices::ShowScriptForm(form);
  QWidget* top = form->Peer();
  QWidget* target = top->childAt(QPoint(250, 350));
  if (!target) target = top;
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) {
      const QPoint at(150 + i % 200, 300);
      QMouseEvent e(QEvent::MouseMove, target->mapFrom(top, QPointF(at)), top->mapToGlobal(QPointF(at)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(target, &e);
    }
  state.counters["calls"] = VarToInt(s.Main()->VirtualMachine()->ExecuteSubroutine(QStringLiteral("Count")));
  state.SetItemsProcessed(state.iterations() * 10000);
  TObject::Free(form);
  TQvFormNavigation::ClearForTesting();
  MainQueue::CheckSynchronize(0);
}
BENCHMARK(BM_RealMouseMovesToAScriptRoutine)->Unit(benchmark::kMillisecond);

void BM_SameRoutineCalledDirectly(benchmark::State& state) {
  scriptertest::Pascal s;
  s.Run(QString::fromLatin1(kUnit));
  TwsVirtualMachine* m = s.Main()->VirtualMachine();
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) m->ExecuteSubroutine(QStringLiteral("Moved"));
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SameRoutineCalledDirectly)->Unit(benchmark::kMillisecond);

void BM_ShowAScriptFormOf200Controls(benchmark::State& state) {
  App();
  int passes = 0;
  for (auto _ : state) {
    TForm* form = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
    for (int i = 0; i < 200; ++i) {
      auto* l = new TLabel(form);
      l->SetParent(form);
      l->SetAlign(TAlignLayout::Top);
      l->SetHeight(20);
      l->SetText(QStringLiteral("Label %1").arg(i));
    }
    const int before = form->RealignCount();
    TQvFormServices::ShowScriptForm(form);
    passes = form->RealignCount() - before;
    state.PauseTiming();
    TObject::Free(form);
    TQvFormNavigation::ClearForTesting();
    MainQueue::CheckSynchronize(0);
    state.ResumeTiming();
  }
  state.counters["layout_passes"] = passes;
}
BENCHMARK(BM_ShowAScriptFormOf200Controls)->Unit(benchmark::kMillisecond);

void BM_PlainQtWidgets200(benchmark::State& state) {
  App();
  for (auto _ : state) {
    auto w = std::make_unique<QWidget>();
    w->resize(707, 760);
    auto* layout = new QVBoxLayout(w.get());
    for (int i = 0; i < 200; ++i) layout->addWidget(new QLabel(QStringLiteral("Label %1").arg(i)));
    w->show();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_PlainQtWidgets200)->Unit(benchmark::kMillisecond);
}  // namespace
