// The designer on a generated form against the plain streaming peer on the same text.
//
// The form: N components, the IDE catalogue's classes in turn, containers nested 3 deep, one
// event line per fourth component (500 at N=2000) and one unknown line per twentieth (100).
// Compare, per run:
//   Load/N, Save/N          with PeerRead/N, PeerWrite/N   (goal: each at most 2x)
//   PlaceAndSave/N, NudgeAllAndSave/N, Paste100AndSave/N (100 top-level blocks with their
//   contents), Paste100ControlsAndSave/N, Delete100AndSave/N
//                           with Save/N                    (goal: each at most 2x)
//   Load/2000 against Load/500                             (goal: at most 5x)
//   UndoSnapshots/N: 50 snapshots; the "undo_bytes" counter is the memory they hold.
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/designerundo.h"
#include "ide/model/document.h"
#include "platform/objtext/objparser.h"
#include "platform/objtext/objreader.h"
#include "platform/objtext/objwriter.h"
#include "platform/os/mainqueue.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/formtext.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

TIDEComponentCatalog& Catalog() {
  static int argc = 1;
  static char name[] = "designer_bench";
  static char* argv[] = {name, nullptr};
  // Both live to the end of the process: freed among the other statics at exit, the
  // application went before the thread storage it needs.
  static QvApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QvApplication(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  (void)app;
  static TIDEComponentCatalog* catalog = new TIDEComponentCatalog;
  if (catalog->Count() == 0) catalog->RegisterDefaults();
  return *catalog;
}

QString GeneratedForm(int n) {
  TIDEComponentCatalog& cat = Catalog();
  QStringList containers;
  for (int i = 0; i < cat.Count(); ++i)
    if (cat.GetItem(i)->CanParent()) containers << cat.GetItem(i)->CompClassName();
  QString out = QStringLiteral("object Form1: TForm1\r\n  Caption = 'Form1'\r\n  ClientHeight = 2000\r\n  ClientWidth = 2000\r\n");
  int made = 0;
  const auto line = [&out](int depth, const QString& text) { out += QString(2 * depth, QLatin1Char(' ')) + text + QStringLiteral("\r\n"); };
  // Blocks of a container three deep, each level holding four plain controls.
  std::function<void(int)> block = [&](int depth) {
    const int id = made++;
    line(depth, QStringLiteral("object C%1: %2").arg(id).arg(containers[id % containers.size()]));
    if (id % 4 == 0) line(depth + 1, QStringLiteral("OnClick = C%1Click").arg(id));
    line(depth + 1, QStringLiteral("Position.X = %1").arg(id % 300));
    line(depth + 1, QStringLiteral("Size.Width = 600"));
    line(depth + 1, QStringLiteral("Size.Height = 600"));
    for (int k = 0; k < 4 && made < n; ++k) {
      const int c = made++;
      line(depth + 1, QStringLiteral("object C%1: %2").arg(c).arg(cat.GetItem(c % cat.Count())->CompClassName()));
      if (c % 4 == 0) line(depth + 2, QStringLiteral("OnClick = C%1Click").arg(c));
      line(depth + 2, QStringLiteral("Position.X = %1").arg(c % 400));
      line(depth + 2, QStringLiteral("Position.Y = %1").arg(c % 500));
      if (c % 20 == 0) line(depth + 2, QStringLiteral("CloudOnly = %1").arg(c));
      line(depth + 1, QStringLiteral("end"));
    }
    if (depth < 3 && made < n) block(depth + 1);
    line(depth, QStringLiteral("end"));
  };
  while (made < n) block(1);
  return out + QStringLiteral("end\r\n");
}

struct Session {
  bool Ready = (Catalog(), true);
  std::unique_ptr<TForm> Host = std::make_unique<TForm>(nullptr);
  TIDEDesigner Designer{nullptr};
  TIDEDocument Doc;
  QString Text;
  explicit Session(int n) {
    Host->SetBounds(0, 0, 2100, 2100);
    Designer.SetCatalog(&Catalog());
    Designer.AttachHost(Host.get());
    Doc.Name = QStringLiteral("Form1");
    Doc.Kind = ukForm;
    Text = GeneratedForm(n);
    Doc.ContentDes().SetText(Text);
    Designer.LoadFromDocument(&Doc);
  }
};

void Load(benchmark::State& state) {
  Session s(int(state.range(0)));
  for (auto _ : state) {
    s.Doc.ContentDes().SetText(s.Text);
    s.Designer.LoadFromDocument(&s.Doc);
    state.PauseTiming();
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
  }
}

void Save(benchmark::State& state) {
  Session s(int(state.range(0)));
  for (auto _ : state) s.Designer.SaveToDocument(&s.Doc);
}

void PlaceAndSave(benchmark::State& state) {
  Session s(int(state.range(0)));
  for (auto _ : state) {
    s.Designer.PlaceControl(QStringLiteral("TqvButton"), {1900, 1900});
    s.Designer.SaveToDocument(&s.Doc);
  }
}

void NudgeAllAndSave(benchmark::State& state) {
  Session s(int(state.range(0)));
  s.Designer.SelectAll();
  for (auto _ : state) {
    s.Designer.NudgeSelected(1, 0);
    s.Designer.SaveToDocument(&s.Doc);
  }
}

void Paste100AndSave(benchmark::State& state) {
  Session s(int(state.range(0)));
  s.Designer.SelectControlsInRect(QRectF(0, 0, 2000, 2000), false);
  QList<TControl*> roots = s.Designer.SelectionRoots().mid(0, 100);
  s.Designer.ClearSelection();
  for (TControl* c : roots) s.Designer.AddToSelection(c);
  s.Designer.CopySelected();
  for (auto _ : state) {
    state.PauseTiming();
    s.Doc.ContentDes().SetText(s.Text);
    s.Designer.LoadFromDocument(&s.Doc);
    state.ResumeTiming();
    s.Designer.PasteAt({1900, 1900});
    s.Designer.SaveToDocument(&s.Doc);
  }
}

// The same with 100 single controls (those Delete100AndSave deletes) instead of 100 top-level
// blocks with everything inside them (about 1,600 components at N=2000).
void Paste100ControlsAndSave(benchmark::State& state) {
  Session s(int(state.range(0)));
  for (int i = 0; i < 100; ++i)
    if (auto* c = dynamic_cast<TControl*>(s.Designer.EditForm()->FindComponent(QStringLiteral("C%1").arg(i * 5 + 1))))
      s.Designer.AddToSelection(c);
  s.Designer.CopySelected();
  for (auto _ : state) {
    state.PauseTiming();
    s.Doc.ContentDes().SetText(s.Text);
    s.Designer.LoadFromDocument(&s.Doc);
    state.ResumeTiming();
    s.Designer.PasteAt({1900, 1900});
    s.Designer.SaveToDocument(&s.Doc);
  }
}

void Delete100AndSave(benchmark::State& state) {
  Session s(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    s.Doc.ContentDes().SetText(s.Text);
    s.Designer.LoadFromDocument(&s.Doc);
    for (int i = 0; i < 100; ++i)
      if (auto* c = dynamic_cast<TControl*>(s.Designer.EditForm()->FindComponent(QStringLiteral("C%1").arg(i * 5 + 1))))
        s.Designer.AddToSelection(c);
    state.ResumeTiming();
    TStringList names;
    s.Designer.DeleteSelected(&names);
    s.Designer.SaveToDocument(&s.Doc);
  }
}

void UndoSnapshots(benchmark::State& state) {
  Session s(int(state.range(0)));
  s.Designer.SaveToDocument(&s.Doc);
  const QString dfm = s.Doc.ContentDes().Text(), events = s.Doc.ContentEvents().Text();
  qint64 bytes = 0;
  for (auto _ : state) {
    TIDEDesignerUndo undo;
    for (int i = 0; i < 50; ++i) undo.Push(dfm + QString::number(i), events, QString());
    bytes = undo.MemoryBytes();
  }
  state.counters["undo_bytes"] = double(bytes);
}

void PeerRead(benchmark::State& state) {
  Catalog();
  const QString text = GeneratedForm(int(state.range(0)));
  for (auto _ : state) {
    TForm form(nullptr);
    TObjUnknownStore store;
    TObjTextReader reader;
    reader.UnknownStore = &store;
    reader.OnError = [](const TObjReadError&, bool& handled) { handled = true; };
    reader.OnSetParent = [](TComponent* child, TComponent* parent) {
      auto* c = dynamic_cast<TFmxObject*>(child);
      auto* p = dynamic_cast<TFmxObject*>(parent);
      if (c && p) c->SetParent(p);
    };
    reader.ReadRootComponent(ParseObjectText(text), &form);
    state.PauseTiming();
    QCoreApplication::sendPostedEvents();
    state.ResumeTiming();
  }
}

void PeerWrite(benchmark::State& state) {
  const QString text = GeneratedForm(int(state.range(0)));
  TForm form(nullptr);
  TFormText ft;
  ft.Read(text, &form);
  for (auto _ : state) benchmark::DoNotOptimize(ft.Write(&form));
}

}  // namespace

BENCHMARK(Load)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerRead)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(PeerWrite)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlaceAndSave)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(NudgeAllAndSave)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste100AndSave)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Paste100ControlsAndSave)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Delete100AndSave)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(UndoSnapshots)->Arg(2000)->Unit(benchmark::kMillisecond);
