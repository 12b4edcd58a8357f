// The UI pack's controls beside their nearest Qt widgets: a form of 1,000 pack controls (100
// rows of 10: pack buttons, half of them primary, edits, list boxes, tree views, grids, tab
// sets and page controls) themed for the first time and switched light/dark ten times, each
// until a grab; the Qt side gets the light, then the dark style sheet.
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"

#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitlistbox.h"
#include "platform/kit/kittabs.h"
#include "platform/kit/kittreeview.h"
#include "platform/os/mainqueue.h"
#include "platform/os/procinfo.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Creates the application on the first call and returns the same one afterwards, so the benchmarks
// can run in any order or singly. The arguments are static because a Qt application keeps
// referring to them while it lives.
QvApplication* App() {
  static int argc = 1;
  static char name[] = "kit_pack_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    // Qt picks its platform plugin while the application is constructed, so the variable must be
    // set before that. Offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  return app.get();
}

// Shared by BuildPack and BuildQt, so both sides hold 100 x 10 = 1,000 cells. Their switches over
// the column must stay matched for the timings to compare like with like.
constexpr int kRows = 100, kColumns = 10;

// Builds and shows the form of pack controls. The form is the owner of each control, while the row
// is the parent that lays it out. The size fits the content: 100 rows of 26 make the height of
// 2,600, and 10 cells of 86 take 860 of the 900 width.
std::unique_ptr<TForm> BuildPack() {
  auto form = std::make_unique<TForm>();
  form->SetBounds(0, 0, 900, 2600);
  // The 1,100 insertions are bracketed by one update, which ends before the form is shown.
  form->BeginUpdate();
  for (int r = 0; r < kRows; ++r) {
    auto* row = new TLayout(form.get());
    row->SetAlign(TAlignLayout::Top);
    row->SetHeight(26);
    row->SetParent(form.get());
    for (int c = 0; c < kColumns; ++c) {
      TControl* cell = nullptr;
      switch (c) {
        // Four of the ten columns are buttons, 400 in all; which of them are primary is decided
        // later, in PaintPack.
        case 0: case 1: case 2: case 3: {
          auto* b = new TKitButton(form.get());
          b->SetText(QStringLiteral("Button"));
          cell = b;
          break;
        }
        case 4: cell = new TKitEdit(form.get()); break;
        case 5: {
          auto* l = new TKitListBox(form.get());
          l->AddItem(QStringLiteral("item"));
          cell = l;
          break;
        }
        case 6: {
          auto* t = new TKitTreeView(form.get());
          t->AddNode(nullptr, QStringLiteral("node"));
          cell = t;
          break;
        }
        case 7: {
          auto* g = new TKitGrid(form.get());
          KitStylePropertyGrid(g);
          g->SetRowCount(2);
          cell = g;
          break;
        }
        case 8: {
          auto* s = new TKitTabSet(form.get());
          s->AddTab(QStringLiteral("tab"));
          cell = s;
          break;
        }
        default: {
          auto* p = new TKitPageControl(form.get());
          p->AddContainer(QStringLiteral("page"));
          cell = p;
          break;
        }
      }
      cell->SetAlign(TAlignLayout::Left);
      cell->SetWidth(86);
      cell->SetParent(row);
    }
  }
  form->EndUpdate();
  form->Show();
  return form;
}

// Themes the form, then walks its rows and picks the paint function by the type of each cell. It
// relies on the nesting made by BuildPack, form, row, cell. A new kind of cell there needs a
// branch here, or it stays unthemed and drops out of the measurement.
void PaintPack(TForm* form, TIDETheme* theme) {
  PaintForm(theme, form);
  for (TControl* row : form->ChildControls())
    for (int i = 0; i < row->ControlsCount(); ++i) {
      TControl* c = row->Controls(i);
      // The index in the row serves as the column, so buttons 0 and 2 are primary and 1 and 3 are
      // not, as in BuildQt.
      if (auto* b = dynamic_cast<TKitButton*>(c)) PaintButton(theme, b, i % 2 == 0);
      else if (auto* e = dynamic_cast<TKitEdit*>(c)) PaintKitEdit(theme, e);
      else if (auto* l = dynamic_cast<TKitListBox*>(c)) PaintKitListBox(theme, l);
      else if (auto* t = dynamic_cast<TKitTreeView*>(c)) PaintKitTreeView(theme, t);
      else if (auto* g = dynamic_cast<TKitGrid*>(c)) PaintKitGrid(theme, g);
      else if (auto* s = dynamic_cast<TKitTabSet*>(c)) PaintKitTabSet(theme, s);
      else if (auto* p = dynamic_cast<TKitPageControl*>(c)) PaintKitPageControl(theme, p);
    }
}

// Gives the growth of the working set since the earlier reading, in kB. The readings are unsigned,
// so a shrunken set would wrap to a huge difference and is reported as 0 instead. From 10,485,760
// to 12,582,912 bytes gives 2048; the other way round gives 0.
double AddedKb(quint64 before) {
  const quint64 after = ProcInfo::WorkingSetBytes();
  return after > before ? double(after - before) / 1024.0 : 0.0;
}

// Measures the first theming of a form up to a finished grab. A form can be themed for the first
// time only once, so each iteration builds a new one while the clock is paused.
void BM_PackFirstTheme(benchmark::State& state) {
  App();
  double added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = BuildPack();
    // An unthemed grab before the clock starts keeps the first layout and paint of the new form
    // out of the result.
    form->Peer()->grab();
    TIDETheme theme;
    // Read after the form has been built and painted once, so the counter covers what theming adds
    // and not the form itself.
    const quint64 before = ProcInfo::WorkingSetBytes();
    state.ResumeTiming();
    PaintPack(form.get(), &theme);
    // Grabbing renders at once, which brings repainting into the measured time; DoNotOptimize
    // keeps the unused image from being optimised away.
    benchmark::DoNotOptimize(form->Peer()->grab());
    state.PauseTiming();
    // Overwritten in each iteration, so the counter shows the last one and not an average.
    added = AddedKb(before);
    state.ResumeTiming();
  }
  state.counters["added_kB"] = added;
}
BENCHMARK(BM_PackFirstTheme)->Unit(benchmark::kMillisecond);

// One iteration covers ten switches, so a reported 50 ms means 5 ms per switch. The form is themed
// before the loop to keep the first-time cost out. Ten is even, so each iteration ends in the mode
// it began with and the next repeats the same work.
void BM_PackTenSwitches(benchmark::State& state) {
  App();
  auto form = BuildPack();
  TIDETheme theme;
  PaintPack(form.get(), &theme);
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) {
      theme.SetDarkMode(!theme.DarkMode());
      PaintPack(form.get(), &theme);
      benchmark::DoNotOptimize(form->Peer()->grab());
    }
}
BENCHMARK(BM_PackTenSwitches)->Unit(benchmark::kMillisecond);

// Both sheets use the same selectors and differ only in colours, so a switch changes no sizes. The
// root selector depends on the object name and the primary selector on the dynamic property, both
// set in BuildQt.
const char* const kLightSheet =
    "QWidget#root{background:#F4F6F8} QPushButton{background:#FFFFFF;border:1px solid #D4DBE4;border-radius:6px;color:#141A24}"
    " QPushButton[primary=\"true\"]{background:#1F61B0;color:white}"
    " QLineEdit{color:#141A24} QListWidget,QTreeWidget,QTableWidget{background:#E9EDF2;color:#141A24}"
    " QListWidget::item:selected,QTableWidget::item:selected{background:#1F61B0;color:white}"
    " QTabBar::tab{background:#FFFFFF;color:#64748B;border-radius:6px} QTabBar::tab:selected{background:#E9EDF2;color:#141A24;border:1px solid #1F61B0}";
const char* const kDarkSheet =
    "QWidget#root{background:#0A0E14} QPushButton{background:#141A24;border:1px solid #242D3A;border-radius:6px;color:#F4F6F8}"
    " QPushButton[primary=\"true\"]{background:#2F7ACC;color:white}"
    " QLineEdit{color:#F4F6F8} QListWidget,QTreeWidget,QTableWidget{background:#242D3A;color:#F4F6F8}"
    " QListWidget::item:selected,QTableWidget::item:selected{background:#2F7ACC;color:white}"
    " QTabBar::tab{background:#141A24;color:#8493A6;border-radius:6px} QTabBar::tab:selected{background:#242D3A;color:#F4F6F8;border:1px solid #2F7ACC}";

// Builds the Qt counterpart with the same window size and cell size as BuildPack. The widgets are
// created without a parent; the layouts hand each cell to its row and each row to the root, so
// deleting the root frees them all.
std::unique_ptr<QWidget> BuildQt() {
  auto root = std::make_unique<QWidget>();
  root->setObjectName(QStringLiteral("root"));
  root->resize(900, 2600);
  auto* v = new QVBoxLayout(root.get());
  for (int r = 0; r < kRows; ++r) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < kColumns; ++c) {
      QWidget* w = nullptr;
      switch (c) {
        case 0: case 1: case 2: case 3: {
          auto* b = new QPushButton(QStringLiteral("Button"));
          // Set before any sheet is applied, because Qt does not re-evaluate a property selector
          // by itself when the property changes later.
          b->setProperty("primary", c % 2 == 0);
          w = b;
          break;
        }
        case 4: w = new QLineEdit; break;
        case 5: {
          auto* l = new QListWidget;
          l->addItem(QStringLiteral("item"));
          w = l;
          break;
        }
        case 6: {
          auto* t = new QTreeWidget;
          t->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("node")}));
          w = t;
          break;
        }
        case 7: w = new QTableWidget(2, 2); break;
        case 8: {
          auto* b = new QTabBar;
          b->addTab(QStringLiteral("tab"));
          w = b;
          break;
        }
        default: {
          auto* t = new QTabWidget;
          t->addTab(new QWidget, QStringLiteral("page"));
          w = t;
          break;
        }
      }
      w->setFixedSize(86, 26);
      h->addWidget(w);
    }
    v->addWidget(row);
  }
  root->show();
  return root;
}

// Mirrors BM_PackFirstTheme with a style sheet in place of PaintPack. The grabs, pauses and memory
// readings have to stay in the same order in both, or the two results stop being comparable.
void BM_QtPeersFirstSheet(benchmark::State& state) {
  App();
  double added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto root = BuildQt();
    root->grab();
    const quint64 before = ProcInfo::WorkingSetBytes();
    state.ResumeTiming();
    root->setStyleSheet(QString::fromLatin1(kLightSheet));
    benchmark::DoNotOptimize(root->grab());
    state.PauseTiming();
    added = AddedKb(before);
    state.ResumeTiming();
  }
  state.counters["added_kB"] = added;
}
BENCHMARK(BM_QtPeersFirstSheet)->Unit(benchmark::kMillisecond);

void BM_QtPeersTenSwitches(benchmark::State& state) {
  App();
  auto root = BuildQt();
  root->setStyleSheet(QString::fromLatin1(kLightSheet));
  // Matches the light sheet applied above. After ten toggles it is false again, so each iteration
  // starts from light and ends there.
  bool dark = false;
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) {
      dark = !dark;
      root->setStyleSheet(QString::fromLatin1(dark ? kDarkSheet : kLightSheet));
      benchmark::DoNotOptimize(root->grab());
    }
}
BENCHMARK(BM_QtPeersTenSwitches)->Unit(benchmark::kMillisecond);

}  // namespace
