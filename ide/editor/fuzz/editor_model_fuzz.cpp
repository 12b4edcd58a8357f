// Fuzz target: bytes as a text and a run of commands (edits, paste, line commands, undo, redo, host
// line edits, language), applied to the editor's text model and to a plain model that splices the
// whole text, re-tokenizes everything and keeps whole-text undo snapshots. After every step both
// must agree on text, caret, anchor, undo depth, tokens and line states.
#include "ide/editor/fuzz/naivesyntaxmodel.h"
#include "ide/editor/syntaxtextmodel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Feeds two text models the same commands and aborts at the first step where they disagree. Input
// turns the raw bytes into small numbers and short texts. The entry point loads one starting text
// into both models, then for each step draws a command number and its arguments once and hands the
// same values to both. Check runs after the load and after each command, so a difference is
// reported at the step that exposed it. The order of the draws gives each byte its meaning: an
// added or moved draw changes what a saved input does.
class Input {
 public:
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Empty() const { return i_ >= n_; }
  // After the last byte every draw is zero, so a command begun near the end still gets all its
  // arguments: Small then gives 0 and Signed(2) gives -2.
  uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
  // Spends one byte per draw, so the result never passes 255 however large the range is. The range
  // must be above zero.
  int Small(int range) { return int(Byte()) % range; }
  int Signed(int range) { return Small(2 * range + 1) - range; }
  QString Text(int maxLen) {
    static const char16_t kAlphabet[] = u"ab xyz01\t{}()*'/\"#$-[]@;:=.\r\nBEGIN end é";
    const int len = Small(maxLen + 1);
    QString s;
    for (int k = 0; k < len; ++k) {
      // Half of sizeof counts the closing null, so minus one is the number of real characters, N.
      // The three extra values are a lone high surrogate (N), a lone low surrogate (N + 1) and a
      // whole pair (N + 2), which lets edits split and join pairs.
      const int c = Small(int(sizeof(kAlphabet) / 2 - 1) + 3);
      if (c == int(sizeof(kAlphabet) / 2 - 1)) s += QChar(char16_t(0xD83D));
      else if (c == int(sizeof(kAlphabet) / 2)) s += QChar(char16_t(0xDE00));
      else if (c == int(sizeof(kAlphabet) / 2 + 1)) s += QString::fromUtf8("\xF0\x9F\x98\x80");
      else s += QChar(kAlphabet[c]);
    }
    return s;
  }
  // A line for the host's line list: no breaks.
  QString Line(int maxLen) {
    QString s = Text(maxLen);
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

[[noreturn]] void Fail(const char* what, int step) {
  // The abort makes the fuzzer keep the input that led here.
  std::fprintf(stderr, "editor_model_fuzz: %s differs after step %d\n", what, step);
  std::abort();
}

void Check(const TSyntaxTextModel& m, const TNaiveSyntaxModel& n, int step) {
  if (m.Text() != n.Text()) {
    // Hex shows line breaks and other unprintable characters that plain output would hide.
    std::fprintf(stderr, "fast [%s]\nplain [%s]\n", qPrintable(QString::fromLatin1(m.Text().toUtf8().toHex())), qPrintable(QString::fromLatin1(n.Text().toUtf8().toHex())));
    Fail("text", step);
  }
  // Must come before the loop below, which indexes the lines of both models by the plain model's
  // count.
  if (m.LineCount() != n.Count()) Fail("line count", step);
  if (m.TextLength() != n.Text().size()) Fail("text length", step);
  if (m.Caret() != n.caret) {
    std::fprintf(stderr, "fast (%d,%d) plain (%d,%d)\n", m.Caret().Line, m.Caret().Col, n.caret.Line, n.caret.Col);
    Fail("caret", step);
  }
  if (m.Anchor() != n.anchor) Fail("anchor", step);
  if (m.UndoDepth() != int(n.undo.size())) Fail("undo depth", step);
  if (m.CanRedo() != !n.redo.empty()) Fail("redo", step);
  if (m.SelStart() != n.SelStart() || m.SelLength() != n.SelLength()) Fail("selection", step);
  int longest = 0;
  for (int i = 0; i < n.Count(); ++i) {
    if (m.LineTokens(i) != n.tokens[size_t(i)]) Fail("tokens", step);
    if (m.LineEndState(i) != n.states[size_t(i)]) Fail("line state", step);
    longest = std::max(longest, n.Len(i));
  }
  if (m.LongestLineLength() != longest) Fail("longest line", step);
  // Runs from -1 to one past the text length, so offsets outside the text are tried too. For an
  // empty document (length 2) step 1 probes 7 % 5 - 1 = 1 and step 2 probes 3.
  const int probe = step * 7 % (n.Text().size() + 3) - 1;
  if (m.OffsetToCaret(probe) != n.FromOffset(probe)) Fail("offset to caret", step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  TSyntaxTextModel m;
  TNaiveSyntaxModel n;
  {
    const QString start = in.Text(40);
    m.SetContent(start);
    n.SetContent(start);
  }
  Check(m, n, 0);
  // The step limit bounds the run time, as the plain model redoes the whole text on each change.
  for (int step = 1; !in.Empty() && step < 400; ++step) {
    const int op = in.Small(24);
    // Printed before the command runs, so the last line traced names the command that failed.
    if (std::getenv("EDITOR_FUZZ_TRACE"))
      std::fprintf(stderr, "step %d op %d caret (%d,%d) anchor (%d,%d) text [%s]\n", step, op, m.Caret().Line,
                   m.Caret().Col, m.Anchor().Line, m.Anchor().Col, qPrintable(m.Text().toHtmlEscaped().replace("\r\n", "|")));
    switch (op) {
      case 0: {
        const QString t = in.Text(4);
        m.InsertText(t);
        n.InsertText(t);
        break;
      }
      case 1:
      case 2: {
        // Lines up to three away and columns from -1 to 10 often miss the text, which tests the
        // clamping.
        const TSyntaxCaret c{in.Signed(3) + m.Caret().Line, in.Small(12) - 1};
        m.SetCaret(c, op == 2);
        n.SetCaret(c, op == 2);
        break;
      }
      case 3: {
        const int dl = in.Signed(2), dc = in.Signed(2);
        const bool ext = in.Small(2);
        m.MoveCaret(dl, dc, ext);
        n.MoveCaret(dl, dc, ext);
        break;
      }
      case 4: {
        const bool fwd = in.Small(2), ext = in.Small(2);
        m.MoveCaretByWord(fwd, ext);
        n.MoveByWord(fwd, ext);
        break;
      }
      case 5: m.Backspace(); n.Backspace(); break;
      case 6: m.DeleteForward(); n.DeleteForward(); break;
      case 7: {
        const bool fwd = in.Small(2);
        m.DeleteWord(fwd);
        n.DeleteWord(fwd);
        break;
      }
      case 8: {
        const int d = in.Signed(1);
        m.CopySelectedLines(d);
        n.CopyLines(d);
        break;
      }
      case 9: {
        const int d = in.Signed(1);
        m.MoveSelectedLines(d);
        n.MoveLines(d);
        break;
      }
      case 10: m.ToggleComment(); n.ToggleComment(); break;
      case 11: {
        const bool un = in.Small(2);
        m.IndentSelection(un);
        n.Indent(un);
        break;
      }
      case 12: m.Undo(); n.Undo(); break;
      case 13: m.Redo(); n.Redo(); break;
      case 14: {
        // The first line can be one past the valid insert position, and the count can reach beyond
        // the end; both models must clamp alike.
        const int first = in.Small(m.LineCount() + 2), remove = in.Small(3);
        QStringList add;
        for (int k = in.Small(3); k > 0; --k) add.append(in.Line(6));
        m.ReplaceLines(first, remove, add);
        n.ReplaceLines(first, remove, add);
        break;
      }
      case 15: {
        const auto l = TSyntaxLanguage(in.Small(3));
        m.SetLanguage(l);
        n.SetLanguage(l);
        break;
      }
      case 16: {
        const QString t = in.Text(20);
        m.SetText(t);
        n.SetText(t);
        break;
      }
      case 17: {
        const QString t = in.Text(20);
        m.SetContent(t);
        n.SetContent(t);
        break;
      }
      case 18: {
        const TSyntaxCaret c{in.Small(m.LineCount() + 1), in.Small(10)};
        m.SelectWordAt(c);
        n.SelectWordAt(c);
        break;
      }
      case 19: {
        const int l = in.Small(m.LineCount() + 1);
        m.SelectLine(l);
        n.SelectLine(l);
        break;
      }
      case 20: {
        const int d = in.Signed(2);
        m.ExtendLineSelection(d);
        n.ExtendLineSelection(d);
        break;
      }
      case 21: {
        // The offset can lie one past the text and the range can cut a line break in half.
        const int off = in.Small(m.TextLength() + 2), len = in.Small(6);
        const QString t = in.Text(3);
        m.ReplaceRange(off, len, t, false);
        n.ReplaceRange(off, len, t);
        break;
      }
      case 22: {
        const QString t = in.Text(30);
        m.InsertText(t);
        n.InsertText(t);
        break;
      }
      default: {
        const int start = in.Small(m.TextLength() + 3), len = in.Signed(8);
        m.SetSelStart(start);
        n.SetCaret(n.FromOffset(start), false);
        m.SetSelLength(len);
        // Read back rather than taken from the drawn start, because FromOffset and Clamp may have
        // moved it. With "ab" as the only line, start 3 falls inside the break and becomes 2.
        const int s = n.SelStart();
        if (len < 0)
          n.SetCaret(n.FromOffset(s), false);
        else
          n.SelectRange(n.FromOffset(s), n.FromOffset(std::min<int>(s + len, int(n.Text().size()))));
        break;
      }
    }
    Check(m, n, step);
  }
  return 0;
}
