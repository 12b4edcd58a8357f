// The code editor at 100,000 lines of WyxPascal (about 40 characters a line), beside a plain
// QPlainTextEdit of the same size with the same text and the same harness: every key goes in by
// sendEvent and the clock stops once the widget has painted what the key invalidated.
//
// Reported: opening (text set to first paint), a keystroke mid-file (letters, digits, spaces,
// every 50th Enter, every 25th Backspace; median and p99 as counters), "{" mid-file (a comment
// opened over the rest of the file), the caret on an unmatched bracket on line 1, Ctrl+A Ctrl+/,
// Replace All of 10,000, a find step with status on 1 MB, tokenizer lines per second, and the heap
// growth over the text's UTF-16 size.
#include "ide/editor/editorfindsession.h"
#include "ide/editor/syntaxmemo.h"
#include "ide/editor/syntaxtokenizer.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 100'000;

void EnsureApp() {
  // Made once and never destroyed: Qt's own statics may be gone when static destructors run.
  static QvApplication* app = nullptr;
  if (app) return;
  // Must come before the application is constructed, as Qt picks its platform plugin then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because Qt keeps referring to argc and argv for as long as the application lives.
  static int argc = 1;
  static char name[] = "editorbench";
  static char* argv[] = {name, nullptr};
  app = new QvApplication(argc, argv);
  MainQueue::SetMainThread();
}

const QString& UnitText() {
  static const QString text = [] {
    QString t;
    t.reserve(kLines * 42);
    t += QStringLiteral("unit Bench;\r\n");
    for (int i = 1; i < kLines; ++i) {
      switch (i % 4) {
        case 0: t += QStringLiteral("  Total := Total + Values[%1] * 2; // add\r\n").arg(i % 1000, 4); break;
        case 1: t += QStringLiteral("  if Count > %1 then ShowMessage('line');\r\n").arg(i % 1000, 4); break;
        // Only %1 is a placeholder for arg; the '%d' stays in the Pascal text. The field width of
        // 4 pads 7 to three blanks and a 7, which keeps lines of one kind equally long.
        case 2: t += QStringLiteral("  { note %1 } Result := Format('%d', [I]);\r\n").arg(i % 1000, 4); break;
        default: t += QStringLiteral("  for I := 0 to %1 do Inc(Sum, I);      \r\n").arg(i % 1000, 4); break;
      }
    }
    return t;
  }();
  return text;
}

// Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so both are
// needed to see big text buffers.
size_t HeapInUse() {
  const struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

struct KeyPlan {
  int qtKey;
  QString text;
};

// Counts from 1, so n = 1000 gives 20 Returns, 20 Backspaces and 960 characters, the same sequence
// on every call.
std::vector<KeyPlan> MidFileKeys(int n) {
  std::vector<KeyPlan> keys;
  const QString letters = QStringLiteral("abcdefghij0123456789 ");
  for (int i = 1; i <= n; ++i) {
    // Tested before 25, since every multiple of 50 is also one of 25 and would otherwise become a
    // Backspace.
    if (i % 50 == 0) {
      keys.push_back({Qt::Key_Return, QStringLiteral("\r")});
    } else if (i % 25 == 0) {
      keys.push_back({Qt::Key_Backspace, QString()});
    } else {
      const QChar c = letters[i % letters.size()];
      // Qt's letter and digit key codes are consecutive: 'c' gives Key_A + 2 and '7' gives Key_0 +
      // 7.
      const int k = c == u' ' ? Qt::Key_Space : (c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_A + (c.unicode() - u'a'));
      keys.push_back({k, QString(c)});
    }
  }
  return keys;
}

// The key, then the paint it asked for (each widget repaints what it invalidated).
void SendKey(QWidget* w, const KeyPlan& k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k.qtKey, mods, k.text);
  QApplication::sendEvent(w, &press);
  // sendEvent returns once the key is handled, but update requests are queued; without this call
  // the paint would fall outside the caller's clock.
  QApplication::processEvents();
}

// The application has to exist before any widget, hence EnsureApp first. The memo is created with
// the form as owner and parent, so the plain pointer is good only while the form lives.
struct MemoHost {
  MemoHost() {
    EnsureApp();
    form = std::make_unique<TForm>();
    form->SetBounds(0, 0, 1000, 700);
    memo = new TSyntaxMemo(form.get());
    memo->SetParent(form.get());
    memo->SetBounds(0, 0, 1000, 700);
    memo->SetEnableCompletion(false);
    form->Show();
    memo->SetFocus();
    QApplication::processEvents();
  }
  std::unique_ptr<TForm> form;
  TSyntaxMemo* memo = nullptr;
};

// Same 1000 x 700 size as MemoHost, so both widgets paint an equal area.
struct PlainHost {
  PlainHost() {
    EnsureApp();
    edit = std::make_unique<QPlainTextEdit>();
    edit->resize(1000, 700);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->show();
    edit->setFocus();
    QApplication::processEvents();
  }
  std::unique_ptr<QPlainTextEdit> edit;
};

// Sorts the caller's samples in place. With 1000 samples the median is index 500 and p99 is index
// 990; an empty list reports nothing, as there is no element to index.
void ReportPercentiles(benchmark::State& state, std::vector<double>& ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_MemoOpen(benchmark::State& state) {
  MemoHost host;
  for (auto _ : state) {
    host.memo->SetContent(UnitText());
    // repaint() paints at once instead of queuing an update, so the iteration ends with the text
    // on screen.
    host.memo->Peer()->repaint();
  }
  // The loop has already built the shared text, so its own buffer is not part of the growth. What
  // is counted is a second form and memo with the content loaded and painted.
  const size_t before = HeapInUse();
  {
    MemoHost other;
    other.memo->SetContent(UnitText());
    other.memo->Peer()->repaint();
    // Read while the second host is still alive. Two bytes per UTF-16 unit make 1.0 mean as much
    // heap as the text itself.
    state.counters["heap_x_text"] = double(HeapInUse() - before) / double(UnitText().size() * 2);
  }
}
BENCHMARK(BM_MemoOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainOpen(benchmark::State& state) {
  PlainHost host;
  for (auto _ : state) {
    host.edit->setPlainText(UnitText());
    host.edit->repaint();
  }
}
BENCHMARK(BM_PlainOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoKeystrokes(benchmark::State& state) {
  MemoHost host;
  host.memo->SetContent(UnitText());
  const auto keys = MidFileKeys(1000);
  std::vector<double> ms;
  for (auto _ : state) {
    host.memo->SetCaretPos({kLines / 2, 10});
    for (const KeyPlan& k : keys) {
      QElapsedTimer t;
      t.start();
      SendKey(host.memo->Peer(), k);
      ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
  }
  ReportPercentiles(state, ms);
}
// One iteration already yields 1000 samples; more would type into a text grown by the pass before.
BENCHMARK(BM_MemoKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PlainKeystrokes(benchmark::State& state) {
  PlainHost host;
  host.edit->setPlainText(UnitText());
  QTextCursor c(host.edit->document()->findBlockByNumber(kLines / 2));
  // Ten steps right from the start of block 50,000 match the memo's caret at {kLines / 2, 10}.
  c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 10);
  host.edit->setTextCursor(c);
  const auto keys = MidFileKeys(1000);
  std::vector<double> ms;
  for (auto _ : state) {
    for (const KeyPlan& k : keys) {
      QElapsedTimer t;
      t.start();
      SendKey(host.edit.get(), k);
      ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
  }
  ReportPercentiles(state, ms);
}
BENCHMARK(BM_PlainKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MemoOpenBraceMidFile(benchmark::State& state) {
  MemoHost host;
  host.memo->SetContent(UnitText());
  for (auto _ : state) {
    host.memo->SetCaretPos({kLines / 2, 0});
    SendKey(host.memo->Peer(), {Qt::Key_BraceLeft, QStringLiteral("{")});
    // The undo is kept off the clock and takes the brace out again, so each iteration types it
    // into the same text.
    state.PauseTiming();
    host.memo->Undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MemoOpenBraceMidFile)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MemoUnmatchedBracketOnLine1(benchmark::State& state) {
  MemoHost host;
  host.memo->SetContent(QStringLiteral("x := (1 + 2;\r\n") + UnitText());
  for (auto _ : state) {
    // Column 5 is the "(" in "x := (1 + 2;". Nothing closes it: the parentheses on the later lines
    // pair up among themselves.
    host.memo->SetCaretPos({0, 5});
    host.memo->Peer()->repaint();
    // Moves off the bracket so that the next iteration's move to column 5 is a real change.
    host.memo->SetCaretPos({0, 0});
  }
}
BENCHMARK(BM_MemoUnmatchedBracketOnLine1)->Unit(benchmark::kMillisecond)->Iterations(10);

// Nothing restores the text between iterations, so each one toggles what the one before left
// behind.
void BM_MemoSelectAllToggleComment(benchmark::State& state) {
  MemoHost host;
  host.memo->SetContent(UnitText());
  for (auto _ : state) {
    SendKey(host.memo->Peer(), {Qt::Key_A, QStringLiteral("\x01")}, Qt::ControlModifier);
    SendKey(host.memo->Peer(), {Qt::Key_Slash, QStringLiteral("/")}, Qt::ControlModifier);
  }
}
BENCHMARK(BM_MemoSelectAllToggleComment)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ReplaceAll10000(benchmark::State& state) {
  TSyntaxTextModel model;
  QString text;
  for (int i = 0; i < 10'000; ++i) text += QStringLiteral("  Value := Value + 1;\r\n");
  for (auto _ : state) {
    state.PauseTiming();
    // Reloaded for each iteration, because a replaced text holds no "Value +" any more. Each line
    // matches once, since its first Value is followed by ":=".
    model.SetContent(text);
    TEditorFindSession session(model);
    session.FindText = QStringLiteral("Value +");
    session.ReplaceText = QStringLiteral("Value -");
    QString err;
    state.ResumeTiming();
    benchmark::DoNotOptimize(session.ReplaceAll(err));
  }
}
BENCHMARK(BM_ReplaceAll10000)->Unit(benchmark::kMillisecond);

void BM_FindStepWithStatus1MB(benchmark::State& state) {
  TSyntaxTextModel model;
  model.SetContent(UnitText().left(1 << 19));  // 512 Ki code units = 1 MB of UTF-16
  TEditorFindSession session(model);
  // The word stands on every fourth line, so the half million code units hold roughly 2,900
  // matches to step through and report on.
  session.FindText = QStringLiteral("ShowMessage");
  QString err;
  for (auto _ : state) {
    session.FindNext(true, err);
    benchmark::DoNotOptimize(session.Status());
  }
}
BENCHMARK(BM_FindStepWithStatus1MB)->Unit(benchmark::kMillisecond);

void BM_TokenizeLines(benchmark::State& state) {
  // The text ends in a line break, so the split yields an empty last entry: 100,001 lines in all,
  // which is also what the rate counts.
  const QStringList lines = UnitText().split(QStringLiteral("\r\n"));
  TSyntaxTokens tokens;
  int64_t n = 0;
  for (auto _ : state) {
    bool st = false;
    // st carries the state a line ends in over to the next, so the lines must go in file order and
    // each pass starts again from false.
    for (const QString& l : lines) st = TokenizePascalLine(l, st, tokens);
    n += lines.size();
  }
  // kIsRate divides the total over all iterations by the elapsed time.
  state.counters["lines_per_s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeLines)->Unit(benchmark::kMillisecond);

}  // namespace
