// A form of 1,000 controls (100 rows of 10: buttons, half of them primary, labels, edits, memos,
// list boxes, tree views, tool buttons and rectangles) themed for the first time and then
// switched light/dark ten times, each until a grab; beside as many plain Qt widgets of the
// nearest kinds coloured by style sheets, first the light and then the dark sheet.
#include "ide/workbench/kit/themepaint.h"

#include "platform/os/mainqueue.h"
#include "platform/os/procinfo.h"
#include "platform/ui/application.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/lists.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Makes the single application object on first use, since Qt allows only one per process and each
// benchmark asks for it. The argument count and array are static so that they outlive the call
// that constructs it.
QvApplication* App() {
  static int argc = 1;
  static char name[] = "kit_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QvApplication> app = [] {
    // Has to come before the constructor, which reads it to choose the platform; no screen is
    // needed this way.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto a = std::make_unique<QvApplication>(argc, argv);
    MainQueue::SetMainThread();
    return a;
  }();
  return app.get();
}

// The grid for both sides: 1,000 cells, each column holding one kind. Changing a kind in BuildOurs
// calls for the nearest widget in the same column of BuildQt.
constexpr int kRows = 100, kColumns = 10;

// Builds and shows the form that gets themed. Rows stack from the top at 26 each, filling the
// 2,600 height exactly, and the cells line up from the left, 86 wide. Controls name the form as
// owner but the row as parent, which is why PaintOurs finds them through the rows.
std::unique_ptr<TForm> BuildOurs() {
  auto form = std::make_unique<TForm>();
  form->SetBounds(0, 0, 900, 2600);
  form->BeginUpdate();
  for (int r = 0; r < kRows; ++r) {
    auto* row = new TLayout(form.get());
    row->SetAlign(TAlignLayout::Top);
    row->SetHeight(26);
    row->SetParent(form.get());
    for (int c = 0; c < kColumns; ++c) {
      TControl* cell = nullptr;
      switch (c) {
        case 0: case 1: case 2: case 3: {
          auto* b = new TButton(form.get());
          b->SetText(QStringLiteral("Button"));
          cell = b;
          break;
        }
        case 4: cell = new TLabel(form.get()); break;
        case 5: cell = new TEdit(form.get()); break;
        case 6: cell = new TMemo(form.get()); break;
        case 7: {
          auto* l = new TListBox(form.get());
          l->Items()->Add(QStringLiteral("item"));
          cell = l;
          break;
        }
        case 8: cell = new TTreeView(form.get()); break;
        // The last column sets a rectangle beside the QToolButton of BuildQt.
        default: cell = new TRectangle(form.get()); break;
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

// Applies the theme in two steps, first to the form and then to each cell by its type. The type
// tests must cover each kind BuildOurs creates, since a cell matching none is skipped silently and
// would make the run look cheaper.
void PaintOurs(TForm* form, TIDETheme* theme) {
  PaintForm(theme, form);
  for (TControl* row : form->ChildControls())
    for (int i = 0; i < row->ControlsCount(); ++i) {
      TControl* c = row->Controls(i);
      // Of the button columns 0 to 3, the even ones become primary, giving 200 primary and 200
      // plain buttons, the same split as in BuildQt.
      if (auto* b = dynamic_cast<TButton*>(c)) PaintButton(theme, b, i % 2 == 0);
      else if (auto* l = dynamic_cast<TLabel*>(c)) PaintLabel(theme, l, false);
      else if (auto* e = dynamic_cast<TEdit*>(c)) PaintEdit(theme, e);
      else if (auto* m = dynamic_cast<TMemo*>(c)) PaintMemo(theme, m);
      else if (auto* lb = dynamic_cast<TListBox*>(c)) PaintListBox(theme, lb);
      else if (auto* t = dynamic_cast<TTreeView*>(c)) PaintTreeView(theme, t);
      else if (auto* r = dynamic_cast<TRectangle*>(c)) PaintRect(theme, r, theme->Panel(), true);
    }
}

// The working set the first theming adds, in kB (a rough figure: the allocator keeps pages).
double AddedKb(quint64 before) {
  // The comparison comes first because the subtraction is unsigned: a working set that shrank by
  // 4,096 bytes gives 0 and not a huge number, while one that grew by 4,096 gives 4.
  const quint64 after = ProcInfo::WorkingSetBytes();
  return after > before ? double(after - before) / 1024.0 : 0.0;
}

// Measures theming a form that has never been themed, including the grab that draws the result.
// The form and the theme are new in each iteration, and setting them up happens while timing is
// paused.
void BM_OursFirstTheme(benchmark::State& state) {
  App();
  double added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto form = BuildOurs();
    // Draws the form once before measuring, so that costs of the very first paint are not charged
    // to the theme.
    form->Peer()->grab();
    TIDETheme theme;
    const quint64 before = ProcInfo::WorkingSetBytes();
    state.ResumeTiming();
    PaintOurs(form.get(), &theme);
    // Without this grab the measurement could end before the new colours are drawn, as it is the
    // grab that forces the rendering.
    benchmark::DoNotOptimize(form->Peer()->grab());
    state.PauseTiming();
    // Keeps the value of the latest iteration only; the counter set after the loop is therefore a
    // single sample.
    added = AddedKb(before);
    state.ResumeTiming();
  }
  state.counters["added_kB"] = added;
}
BENCHMARK(BM_OursFirstTheme)->Unit(benchmark::kMillisecond);

// Measures ten theme changes as one iteration, on a form that is built and themed once beforehand.
// Because the count is even, the mode at the end equals the mode at the start; an odd count would
// make successive iterations run in opposite directions.
void BM_OursTenSwitches(benchmark::State& state) {
  App();
  auto form = BuildOurs();
  TIDETheme theme;
  PaintOurs(form.get(), &theme);
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) {
      // Changing the mode is followed by a full PaintOurs, which hands the theme to each control
      // again before the grab.
      theme.SetDarkMode(!theme.DarkMode());
      PaintOurs(form.get(), &theme);
      benchmark::DoNotOptimize(form->Peer()->grab());
    }
}
BENCHMARK(BM_OursTenSwitches)->Unit(benchmark::kMillisecond);

// The light and dark sheets carry the same rules with other colours. They select by widget class,
// by the root's object name and by the primary property, so renaming either of the last two in
// BuildQt would quietly leave rules unmatched.
const char* const kLightSheet =
    "QWidget#root{background:#F4F6F8} QPushButton{background:#FFFFFF;border:1px solid #D4DBE4;border-radius:6px;color:#141A24}"
    " QPushButton[primary=\"true\"]{background:#1F61B0;color:white} QLabel{color:#141A24}"
    " QLineEdit,QListWidget,QTreeWidget{background:#E9EDF2;color:#141A24} QPlainTextEdit{background:#FAFBFC;color:#383A42}"
    " QToolButton{background:#FFFFFF;border:1px solid #D4DBE4}";
const char* const kDarkSheet =
    "QWidget#root{background:#0A0E14} QPushButton{background:#141A24;border:1px solid #242D3A;border-radius:6px;color:#F4F6F8}"
    " QPushButton[primary=\"true\"]{background:#2F7ACC;color:white} QLabel{color:#F4F6F8}"
    " QLineEdit,QListWidget,QTreeWidget{background:#242D3A;color:#F4F6F8} QPlainTextEdit{background:#0F141C;color:#C8D0DB}"
    " QToolButton{background:#141A24;border:1px solid #242D3A}";

// Builds the widgets for the style sheet side at the same window and cell sizes. Adding a widget
// to a layout gives it a parent, cells to their row and rows to the root, so the returned pointer
// owns the whole tree.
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
          // A dynamic property read by the style sheet selector; it must be in place when the
          // sheet is applied, as a later change would need the widget to be restyled.
          b->setProperty("primary", c % 2 == 0);
          w = b;
          break;
        }
        case 4: w = new QLabel(QStringLiteral("Label")); break;
        case 5: w = new QLineEdit; break;
        case 6: w = new QPlainTextEdit; break;
        case 7: {
          auto* l = new QListWidget;
          l->addItem(QStringLiteral("item"));
          w = l;
          break;
        }
        case 8: w = new QTreeWidget; break;
        default: w = new QToolButton; break;
      }
      w->setFixedSize(86, 26);
      h->addWidget(w);
    }
    v->addWidget(row);
  }
  root->show();
  return root;
}

// The counterpart of BM_OursFirstTheme: an unstyled grab while paused, then the first sheet and a
// grab under the clock. A change to the steps of one belongs in the other too.
void BM_QtFirstSheet(benchmark::State& state) {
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
BENCHMARK(BM_QtFirstSheet)->Unit(benchmark::kMillisecond);

// The counterpart of BM_OursTenSwitches. The light sheet goes on before the loop, so the cost of
// styling for the first time is left out.
void BM_QtTenSwitches(benchmark::State& state) {
  App();
  auto root = BuildQt();
  root->setStyleSheet(QString::fromLatin1(kLightSheet));
  // Tracks the sheet now applied, starting at light. The toggles run dark, light and so on, and
  // the tenth returns to light.
  bool dark = false;
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) {
      dark = !dark;
      root->setStyleSheet(QString::fromLatin1(dark ? kDarkSheet : kLightSheet));
      benchmark::DoNotOptimize(root->grab());
    }
}
BENCHMARK(BM_QtTenSwitches)->Unit(benchmark::kMillisecond);

}  // namespace
