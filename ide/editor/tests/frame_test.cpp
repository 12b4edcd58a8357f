/*
 * Drives a TFrameEditor on a shown form with hand-made Qt key and mouse events and checks the
 * resulting text, host callbacks, dialogs, breakpoints and painted pixels. FrameHarness sends the
 * events straight to the memo's peer, so an effect can be checked as soon as the call returns. Its
 * clock member replaces the UI clock, so hover delays pass only when a test advances it.
 * RecordingAnswerer replaces the modal dialogs with logged, scripted answers. The editor language
 * outlives a single test, so a test that switches it to "tr" ends by setting "en" again.
 */
#include "ide/editor/frameeditor.h"
#include "ide/editor/tests/memo_harness.h"
#include "platform/ui/dialogservice.h"

#include <QAction>
#include <QMenu>
#include <QSet>

#include <deque>

namespace {

// Installs itself as the dialog answerer for its lifetime and restores the one before it, so
// nested instances must be destroyed in reverse order of creation.
class RecordingAnswerer : public TDialogAnswerer {
 public:
  RecordingAnswerer() { previous_ = DialogService::SetAnswerer(this); }
  ~RecordingAnswerer() override { DialogService::SetAnswerer(previous_); }
  QStringList Shown;
  std::deque<QString> Inputs;
  void ShowMessage(const QString& m) override { Shown << m; }
  TModalResult MessageDialog(const QString& m, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) override {
    Shown << m;
    return mrCancel;
  }
  bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
    // Logged before the answer is written into value, so the last part is what the prompt offered:
    // "Go to Line|Line number:|3" in the Ctrl+G test.
    Shown << caption + u'|' + prompt + u'|' + value;
    if (Inputs.empty()) return false;
    value = Inputs.front();
    Inputs.pop_front();
    return true;
  }
  bool OpenFile(const QString&, const QString&, QString&) override { return false; }

 private:
  TDialogAnswerer* previous_ = nullptr;
};

class Breakpoints : public IEditorBreakpoints {
 public:
  QSet<QString> set;
  static QString Key(const QString& unit, int line) { return unit.toLower() + u'#' + QString::number(line); }
  bool Contains(const QString& unit, int line) const override { return set.contains(Key(unit, line)); }
  bool Toggle(const QString& unit, int line) override {
    // QSet::remove reports whether the key was there, so one call both tests and clears; the
    // result is the new state.
    if (set.remove(Key(unit, line))) return false;
    set.insert(Key(unit, line));
    return true;
  }
};

// The frame on a shown form; keys and presses go to the memo's peer.
struct FrameHarness {
  FrameHarness() {
    form = std::make_unique<TForm>();
    form->SetBounds(0, 0, 640, 400);
    frame = new TFrameEditor(form.get());
    frame->SetParent(form.get());
    frame->SetBounds(0, 0, 640, 400);
    frame->ApplyTheme(&theme);
    form->Show();
    frame->FocusMemo();
    QApplication::processEvents();
  }
  ~FrameHarness() {
    // The form, and the frame with it, goes while the scripted answerer, theme and clock still
    // exist; left to member order, answers would be destroyed before form.
    form.reset();
  }
  QWidget* Peer() const { return frame->Memo()->Peer(); }
  void Key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, qtKey, mods, text);
    QApplication::sendEvent(Peer(), &press);
  }
  // Takes an upper-case letter: 'H' gives Qt::Key_H and the text U+0008, the control character a
  // keyboard sends with Ctrl+H.
  void Ctrl(char letter) { Key(Qt::Key_A + (letter - 'A'), Qt::ControlModifier, QString(QChar(letter - 'A' + 1))); }
  void Type(const QString& s) {
    for (QChar c : s) {
      int k = c.unicode();
      if (c >= u'a' && c <= u'z') k = Qt::Key_A + (c.unicode() - u'a');
      Key(k, Qt::NoModifier, QString(c));
    }
  }
  void Press(float x, float y) {
    const QPointF p(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, p, Peer()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Peer(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, Peer()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Peer(), &release);
  }
  void Move(float x, float y) {
    const QPointF p(x, y);
    QMouseEvent move(QEvent::MouseMove, p, Peer()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Peer(), &move);
  }
  float LineY(int line) const {
    return float(frame->Memo()->CaretToPoint({line, 0}).y()) + frame->Memo()->LineH() / 2;
  }
  QImage Grab() const { return Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  // Declared before the form, so it is constructed earlier and destroyed later; the frame never
  // runs on another clock.
  TEditorTestClock clock;
  TEditorTheme theme = TEditorTheme::Light();
  std::unique_ptr<TForm> form;
  TFrameEditor* frame = nullptr;
  RecordingAnswerer answers;

 private:
};

QStringList Lines(const TFrameEditor& f) { return f.Memo()->Model().LinesList(); }

}  // namespace

TEST(FrameEditor, TypingInTheFrame) {
  FrameHarness h;
  int changed = 0;
  h.frame->OnContentChanged = [&] { ++changed; };
  h.frame->SetContent(QStringLiteral("unit A;"));
  EXPECT_EQ(changed, 0);  // loading is no edit
  h.Ctrl('A');
  h.Key(Qt::Key_Delete);
  h.Type(QStringLiteral("begin"));
  h.Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  h.Type(QStringLiteral("x:=1;"));
  EXPECT_EQ(Lines(*h.frame), (QStringList{"begin", "  x:=1;"}));
  // One change for Delete, five for the letters of "begin", one for Enter together with the indent
  // it adds, five for "x:=1;".
  EXPECT_EQ(changed, 1 + 5 + 1 + 5);
  const QImage img = h.Grab();
  EXPECT_TRUE(MemoHarness::Near(img.pixel(4, 300), 0xFFE9EDF2));  // the theme's gutter
  h.Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));  // Tab indents in the frame
  // The caret stands at the end of the line, yet the two spaces go in at its start; the bare memo
  // puts them at the caret instead.
  EXPECT_EQ(h.frame->Memo()->LineText(1), QStringLiteral("    x:=1;"));
  h.frame->SetContent(QStringLiteral("other unit"));
  h.Ctrl('Z');  // a loaded unit has no history: the previous unit never comes back
  EXPECT_EQ(h.frame->GetContent(), QStringLiteral("other unit\r\n"));
  h.frame->SetTabSize(0);
  EXPECT_EQ(h.frame->TabSize(), 1);
  h.frame->SetTabSize(12);
  EXPECT_EQ(h.frame->TabSize(), 8);
}

TEST(FrameEditor, SearchAndReplace) {
  FrameHarness h;
  h.frame->SetContent(QStringLiteral("foo bar\nbar foo\nfoobar"));
  int changed = 0, shown = 0;
  h.frame->OnContentChanged = [&] { ++changed; };
  // The weights tell the two modes apart: a sum of 1 means exactly one call, and that it asked for
  // the replace mode.
  h.frame->OnShowFind = [&](bool replace) { shown += replace ? 1 : 100; };
  TEditorFindStatus status;
  h.frame->OnFindStatus = [&](const TEditorFindStatus& s) { status = s; };
  h.Key(Qt::Key_End, Qt::ControlModifier);
  h.Ctrl('H');
  EXPECT_EQ(shown, 1);
  h.frame->Find().FindText = QStringLiteral("foo");
  EXPECT_EQ(EditorFindStatusText(h.frame->Find().Status()), QString::fromUtf8("\u2014 of 3|\u2014 / 3"));
  h.frame->Find().WholeWord = true;
  EXPECT_EQ(h.frame->Find().Status().Total, 2);
  h.frame->Find().ReplaceText = QStringLiteral("baz");
  h.frame->ReplaceAll();
  EXPECT_EQ(h.answers.Shown.back(), QStringLiteral("2 replacement(s)."));
  EXPECT_EQ(Lines(*h.frame), (QStringList{"baz bar", "bar baz", "foobar"}));
  // Nothing matches any more: "foobar" still holds "foo", but not as a whole word.
  EXPECT_EQ(status, (TEditorFindStatus{0, 0}));
  // Both replacements arrive as one change, and one Ctrl+Z below takes them back together.
  EXPECT_EQ(changed, 1);
  h.Ctrl('Z');
  EXPECT_EQ(Lines(*h.frame), (QStringList{"foo bar", "bar foo", "foobar"}));
  h.answers.Inputs.push_back(QStringLiteral(" 3 "));
  h.Ctrl('G');
  EXPECT_EQ(h.answers.Shown.back(), QStringLiteral("Go to Line|Line number:|3"));
  // The answer " 3 " is trimmed and read as a one-based line, so the caret lands on index 2.
  EXPECT_EQ(h.frame->Memo()->CaretPos(), (TSyntaxCaret{2, 0}));
  h.answers.Inputs.push_back(QStringLiteral("x"));
  h.Ctrl('G');  // not a number: nothing
  EXPECT_EQ(h.frame->Memo()->CaretPos(), (TSyntaxCaret{2, 0}));

  h.frame->Find().FindText = QStringLiteral("nothing");
  h.frame->FindNext(true);
  EXPECT_EQ(h.answers.Shown.back(), QStringLiteral("Text not found."));
  h.frame->Find().Regex = true;
  h.frame->Find().FindText = QStringLiteral("(");
  h.frame->FindNext(true);
  EXPECT_TRUE(h.answers.Shown.back().contains(QStringLiteral("missing closing parenthesis")));
  SetEditorLanguage(QStringLiteral("tr"));
  h.frame->Find().Regex = false;
  h.frame->Find().FindText = QStringLiteral("nothing");
  h.frame->FindNext(true);
  EXPECT_EQ(h.answers.Shown.back(), QString::fromUtf8("Metin bulunamad\xC4\xB1."));
  SetEditorLanguage(QStringLiteral("en"));
}

TEST(FrameEditor, BreakpointsInTheGutter) {
  FrameHarness h;
  Breakpoints bp;
  h.frame->SetContent(QStringLiteral("a\nb\nc"));
  h.frame->SetBreakpointSource(&bp, QStringLiteral("Main"));
  const float y = h.LineY(1);
  h.Press(9, y);
  EXPECT_TRUE(bp.Contains(QStringLiteral("main"), 2));
  EXPECT_TRUE(MemoHarness::HasColor(h.Grab(), QRectF(8, y - 1, 2, 2), 0xFFE5484D));
  h.Key(Qt::Key_F5);  // the caret went to the line: F5 removes it
  EXPECT_FALSE(bp.Contains(QStringLiteral("Main"), 2));
  // 17.9 is just inside the marker zone and 18 just outside: the first press sets the breakpoint,
  // the second leaves it and selects the line with its break.
  h.Press(17.9f, y);
  EXPECT_TRUE(bp.Contains(QStringLiteral("Main"), 2));
  h.Press(18, y);
  EXPECT_TRUE(bp.Contains(QStringLiteral("Main"), 2));  // x 18 only selects
  EXPECT_EQ(h.frame->Memo()->SelText(), QStringLiteral("b\r\n"));
  h.frame->ToggleBreakpointAtLine(0);
  h.frame->ToggleBreakpointAtLine(4);  // past the end: ignored
  EXPECT_EQ(bp.set.size(), 1);
  // A hidden view bound to another unit shows that unit's breakpoints only.
  h.frame->SetVisible(false);
  bp.Toggle(QStringLiteral("Other"), 3);
  h.frame->SetBreakpointSource(&bp, QStringLiteral("Other"));
  EXPECT_EQ(h.frame->Memo()->LineMarker(1), TSyntaxMarkerKind::smkNone);
  EXPECT_EQ(h.frame->Memo()->LineMarker(2), TSyntaxMarkerKind::smkBreakpoint);
}

TEST(FrameEditor, ExecutionLineAtAPause) {
  FrameHarness h;
  h.frame->SetContent(QStringLiteral("a\nb\nc\nd"));
  h.frame->SetExecLine(3);
  const float y = h.LineY(2);
  QImage img = h.Grab();
  EXPECT_TRUE(MemoHarness::Near(img.pixel(1, int(y)), 0xFF1F61B0));
  // Towards the gutter's right edge the highlight is blended at 28 % over the background: for
  // green 0.28 * 97 + 0.72 * 237 = 197.8, which is 0xC6. The wider tolerance takes up rounding.
  EXPECT_TRUE(MemoHarness::Near(img.pixel(int(h.frame->Memo()->GutterWidth()) - 3, int(y)), 0xFFB1C6E0, 4));
  h.frame->SetExecLine(-5);
  EXPECT_EQ(h.frame->ExecLine(), 0);
  img = h.Grab();
  EXPECT_TRUE(MemoHarness::Near(img.pixel(1, int(y)), 0xFFE9EDF2));
}

TEST(FrameEditor, HoverAsksForValuesButNeverForRoutines) {
  FrameHarness h;
  h.frame->SetContent(QStringLiteral("var s: string;\nprocedure Run;\nbegin\n  s := Form1.Caption;\n  Run;\n  Foo (1);\nend;"));
  QStringList asked;
  h.frame->OnHoverEvaluate = [&](const QString& e) { asked << e; };
  TSyntaxMemo* m = h.frame->Memo();
  const auto over = [&](int line, int col) {
    const QPointF p = m->CaretToPoint({line, col});
    h.Move(float(p.x()) + m->CharW() * 0.2f, float(p.y()) + m->LineH() / 2);
  };
  over(3, 2);
  h.clock.Advance(300);
  EXPECT_TRUE(asked.isEmpty());  // hover is off until the debugger pauses
  h.frame->SetHoverEnabled(true);
  over(3, 2);
  // The clock moves in frames of 16.7 ms: 299 ms hold 17 of them, and the carried rest plus 1 ms
  // completes the 18th at 300 ms, where the question is asked.
  h.clock.Advance(299);
  EXPECT_TRUE(asked.isEmpty());
  h.clock.Advance(1);
  EXPECT_EQ(asked, QStringList{"s"});
  h.frame->AcceptHoverResult(QStringLiteral("s"), QStringLiteral("'x'"), QString());
  EXPECT_TRUE(h.frame->HoverVisible());
  EXPECT_EQ(h.frame->HoverText(), QStringLiteral("s = 'x'"));
  over(3, 10);  // a dotted path comes whole
  h.clock.Advance(300);
  EXPECT_EQ(asked.last(), QStringLiteral("Form1.Caption"));
  // Run is known from "procedure Run;" in the text; Foo is declared nowhere but is followed by
  // "(", even if after a space. Neither is asked about, so the list stays at two entries.
  over(4, 3);  // a declared routine
  h.clock.Advance(300);
  over(5, 3);  // a call
  h.clock.Advance(300);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_FALSE(h.frame->HoverVisible());
  h.frame->AcceptHoverResult(QStringLiteral("s"), QStringLiteral("late"), QString());  // no longer pending
  EXPECT_FALSE(h.frame->HoverVisible());
}

TEST(FrameEditor, WatchExpressionAndWords) {
  // Index 12 is the "B" of Button1. The path extends over dots in both directions, while the dots
  // at its ends are left out.
  EXPECT_EQ(EditorWordAt(QStringLiteral("x := .Form1.Button1.Caption.;"), 12), QStringLiteral("Form1.Button1.Caption"));
  EXPECT_EQ(EditorWordAt(QStringLiteral("abc"), 99), QStringLiteral("abc"));
  FrameHarness h;
  h.frame->SetContent(QStringLiteral("one two\nthree"));
  h.frame->Memo()->SetCaretPos({0, 5});
  EXPECT_EQ(h.frame->WatchExpression(), QStringLiteral("two"));
  // A selection across lines is no expression, so the result is empty and not the word at the
  // caret.
  h.frame->Memo()->SelectRange({0, 4}, {1, 2});
  EXPECT_EQ(h.frame->WatchExpression(), QString());
}

TEST(FrameEditor, ContextMenu) {
  FrameHarness h;
  int watches = 0, views = 0;
  h.frame->OnAddWatch = [&] { ++watches; };
  h.frame->OnViewAsForm = [&] { ++views; };
  EXPECT_EQ(h.frame->AddWatchAction()->text(), QStringLiteral("Add Watch"));
  EXPECT_FALSE(h.frame->ViewAsFormAction()->isVisible());
  h.frame->SetViewAsFormEnabled(true);
  EXPECT_TRUE(h.frame->ViewAsFormAction()->isVisible());
  h.frame->AddWatchAction()->trigger();
  h.frame->ViewAsFormAction()->trigger();
  EXPECT_EQ(watches, 1);
  EXPECT_EQ(views, 1);
  // A right-button release opens it.
  const QPointF p(100, 20);
  QMouseEvent press(QEvent::MouseButtonPress, p, h.Peer()->mapToGlobal(p), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(h.Peer(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, p, h.Peer()->mapToGlobal(p), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(h.Peer(), &release);
  EXPECT_TRUE(h.frame->ContextMenu()->isVisible());
  h.frame->ContextMenu()->hide();
  SetEditorLanguage(QStringLiteral("tr"));
  h.frame->ApplyStrings();
  EXPECT_EQ(h.frame->AddWatchAction()->text(), QString::fromUtf8("\xC4\xB0zleme ekle"));
  SetEditorLanguage(QStringLiteral("en"));
}
