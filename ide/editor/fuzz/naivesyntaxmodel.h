// A deliberately plain text model for the model fuzz target: the text is one string, every edit
// splices it and splits it into lines again, every change re-tokenizes every line, and undo keeps
// whole-text snapshots. It follows the written rules directly, so the fast model can be checked
// against it step by step.
#pragma once

#include "ide/editor/syntaxtokenizer.h"
#include "ide/editor/syntaxtypes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <vector>

// Holds the document as a list of lines and performs each edit in the simplest way, as a reference
// for a faster model. Text edits join the lines with Text, splice the string and pass it through
// Split, while line commands change a copy of the list; both end in Assign, which re-tokenizes
// everything. Assign leaves the caret and anchor alone, so each edit must clamp or reset them
// afterwards. Undoable edits call Push before the text changes. The list always has at least one
// line, and tokens and states have one entry per line.
class TNaiveSyntaxModel {
 public:
  TNaiveSyntaxModel() { Assign({QString()}); }

  QStringList lines;
  std::vector<TSyntaxTokens> tokens;
  // The tokenizer's carry-over at the end of each line, which is the starting state of the next
  // one.
  std::vector<bool> states;
  TSyntaxLanguage language = TSyntaxLanguage::slPascal;
  TSyntaxCaret caret, anchor;
  int tabSize = 2;
  std::deque<QString> undo, redo;

  static QStringList Split(const QString& t) {
    QStringList out;
    QString cur;
    // True while the current line has characters but no break yet, so a final break adds no extra
    // line: "a\r\n" gives one line and "a\r\n\r\n" gives "a" and an empty one.
    bool any = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
      const QChar c = t[i];
      if (c == u'\r' || c == u'\n') {
        out.append(cur);
        cur.clear();
        if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
        any = false;
      } else {
        cur += c;
        any = true;
      }
    }
    if (any) out.append(cur);
    if (out.isEmpty()) out.append(QString());
    return out;
  }
  static QString Normalize(const QString& t) {
    QString s = t;
    // Pairs are folded first; otherwise the next step would turn each "\r\n" into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s;
  }
  static QString Lower(QString s) {
    for (QChar& c : s)
      if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return s;
  }

  // The last line gets a break too, so an empty document has length 2. Split undoes this exactly,
  // which lets edits go through the string and back.
  QString Text() const {
    QString t;
    for (const QString& l : lines) t += l + QStringLiteral("\r\n");
    return t;
  }
  int Count() const { return int(lines.size()); }
  int Len(int l) const { return int(lines[l].size()); }

  void Retokenize() {
    tokens.assign(lines.size(), {});
    states.assign(lines.size(), false);
    bool st = false;
    for (int i = 0; i < Count(); ++i) {
      st = TokenizeSyntaxLine(language, lines[i], st, tokens[i]);
      states[i] = st;
    }
  }
  void Assign(const QStringList& l) {
    lines = l;
    if (lines.isEmpty()) lines.append(QString());
    Retokenize();
  }
  void AssignText(const QString& t) { Assign(Split(t)); }

  // True for a column between the two halves of a surrogate pair, where the caret must not rest.
  static bool Inside(const QString& s, int col) {
    return col > 0 && col < s.size() && s[col - 1].isHighSurrogate() && s[col].isLowSurrogate();
  }
  TSyntaxCaret Clamp(TSyntaxCaret c) const {
    // The line is settled first because the column limit depends on it. A column inside a pair
    // moves to its front.
    c.Line = std::clamp(c.Line, 0, Count() - 1);
    c.Col = std::clamp(c.Col, 0, Len(c.Line));
    if (Inside(lines[c.Line], c.Col)) --c.Col;
    return c;
  }
  int Offset(TSyntaxCaret c) const {
    c = Clamp(c);
    int o = 0;
    for (int i = 0; i < c.Line; ++i) o += Len(i) + 2;
    return o + c.Col;
  }
  // An offset inside a break goes to the end of its line, and one past the text to the end of the
  // last line. With lines "ab" and "c", 3 gives (0,2), 4 gives (1,0) and 6 gives (1,1). The result
  // can still split a surrogate pair, so callers clamp it.
  TSyntaxCaret FromOffset(int o) const {
    if (o < 0) o = 0;
    for (int i = 0; i < Count(); ++i) {
      if (o <= Len(i)) return {i, o};
      if (o <= Len(i) + 1 && i < Count() - 1) return {i, Len(i)};
      o -= Len(i) + 2;
    }
    return {Count() - 1, Len(Count() - 1)};
  }
  // Returns the ends in text order whichever way the selection was made; with nothing selected
  // both are the caret and the result is false.
  bool Sel(TSyntaxCaret& s, TSyntaxCaret& e) const {
    TSyntaxCaret a = Clamp(anchor), c = Clamp(caret);
    if (CompareCarets(a, c) <= 0) {
      s = a;
      e = c;
    } else {
      s = c;
      e = a;
    }
    return CompareCarets(s, e) != 0;
  }
  int SelStart() const {
    TSyntaxCaret s, e;
    return Sel(s, e) ? Offset(s) : Offset(caret);
  }
  int SelLength() const {
    TSyntaxCaret s, e;
    return Sel(s, e) ? Offset(e) - Offset(s) : 0;
  }
  void SetCaret(TSyntaxCaret c, bool extend) {
    caret = Clamp(c);
    if (!extend) anchor = caret;
  }
  void SelectRange(TSyntaxCaret a, TSyntaxCaret b) {
    anchor = Clamp(a);
    caret = Clamp(b);
  }
  // Must run before the lines change, since it stores the current text. It drops the oldest
  // snapshot past 64, and a new edit ends the redo chain.
  void Push() {
    undo.push_back(Text());
    while (undo.size() > 64) undo.pop_front();
    redo.clear();
  }

  void SetText(const QString& t) {
    Push();
    AssignText(t);
    caret = anchor = {0, 0};
  }
  // Unlike SetText, this cannot be undone and forgets all earlier history.
  void SetContent(const QString& t) {
    AssignText(t);
    undo.clear();
    redo.clear();
    caret = anchor = {0, 0};
  }

  void MoveCaret(int dl, int dc, bool extend) {
    TSyntaxCaret c = Clamp(caret);
    if (dl) {
      c.Line = std::clamp(c.Line + dl, 0, Count() - 1);
      c.Col = std::min(c.Col, Len(c.Line));
      c = Clamp(c);
    }
    // Each step crosses one character, one whole surrogate pair or one line break; at either end
    // of the document further steps do nothing.
    for (int i = 0; i < std::abs(dc); ++i) {
      const QString& s = lines[c.Line];
      if (dc < 0) {
        if (c.Col > 0) {
          --c.Col;
          if (Inside(s, c.Col)) --c.Col;
        } else if (c.Line > 0) {
          --c.Line;
          c.Col = Len(c.Line);
        }
      } else if (c.Col < s.size()) {
        ++c.Col;
        if (Inside(s, c.Col)) ++c.Col;
      } else if (c.Line < Count() - 1) {
        ++c.Line;
        c.Col = 0;
      }
    }
    SetCaret(c, extend);
  }
  static int Cls(QChar ch) {
    const char16_t c = ch.unicode();
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_') return 0;
    // Letters outside ASCII and both surrogate halves fall in class 2, so a run of one class never
    // stops inside a pair.
    return c == u' ' || c == u'\t' ? 1 : 2;
  }
  void MoveByWord(bool fwd, bool extend) {
    TSyntaxCaret c = Clamp(caret);
    const QString s = lines[c.Line];
    if (fwd) {
      if (c.Col >= s.size()) {
        if (c.Line < Count() - 1) c = {c.Line + 1, 0};
      } else {
        const int k = Cls(s[c.Col]);
        while (c.Col < s.size() && Cls(s[c.Col]) == k) ++c.Col;
        // Blanks after the run are skipped as well: in "ab  cd" column 0 goes to 4. Starting on
        // the blanks also ends at 4, as the first loop has already passed them.
        if (k != 1)
          while (c.Col < s.size() && Cls(s[c.Col]) == 1) ++c.Col;
      }
    } else if (c.Col == 0) {
      if (c.Line > 0) c = {c.Line - 1, Len(c.Line - 1)};
    } else {
      const int k = Cls(s[c.Col - 1]);
      while (c.Col > 0 && Cls(s[c.Col - 1]) == k) --c.Col;
      // Going back, the blanks come first and then the run before them, so in "ab  cd" column 4
      // goes to 0.
      if (k == 1 && c.Col > 0) {
        const int k2 = Cls(s[c.Col - 1]);
        while (c.Col > 0 && Cls(s[c.Col - 1]) == k2) --c.Col;
      }
    }
    SetCaret(c, extend);
  }
  void SelectWordAt(TSyntaxCaret c) {
    c = Clamp(c);
    const QString s = lines[c.Line];
    if (s.isEmpty()) {
      SetCaret({c.Line, 0}, false);
      return;
    }
    // A caret at the line end takes the last character's run; elsewhere the character to its right
    // decides.
    const int i = c.Col >= s.size() ? int(s.size()) - 1 : c.Col;
    const int k = Cls(s[i]);
    int l = i, r = i + 1;
    while (l > 0 && Cls(s[l - 1]) == k) --l;
    while (r < s.size() && Cls(s[r]) == k) ++r;
    SelectRange({c.Line, l}, {c.Line, r});
  }
  // A whole-line selection ends at the start of the next line so that it takes in the break; the
  // last line has no next one and ends at its own end.
  TSyntaxCaret LineEnd(int l) const { return l + 1 < Count() ? TSyntaxCaret{l + 1, 0} : TSyntaxCaret{l, Len(l)}; }
  void SelectLine(int l) {
    l = std::clamp(l, 0, Count() - 1);
    SelectRange({l, 0}, LineEnd(l));
  }
  void LineRange(int& f, int& l) const {
    TSyntaxCaret s, e;
    if (Sel(s, e)) {
      f = s.Line;
      l = e.Line;
      // A selection that stops at column 0 does not touch that line, so the range made by
      // SelectLine counts as one line.
      if (e.Col == 0 && e.Line > s.Line) --l;
    } else {
      f = l = Clamp(caret).Line;
    }
  }
  void ExtendLineSelection(int d) {
    TSyntaxCaret s, e;
    if (Sel(s, e)) {
      int top, bottom;
      LineRange(top, bottom);
      const bool caretFirst = CompareCarets(Clamp(caret), Clamp(anchor)) < 0;
      if (caretFirst)
        top = std::clamp(top + d, 0, Count() - 1);
      else
        bottom = std::clamp(bottom + d, 0, Count() - 1);
      const int lo = std::min(top, bottom), hi = std::max(top, bottom);
      if (caretFirst)
        SelectRange(LineEnd(hi), {lo, 0});
      else
        SelectRange({lo, 0}, LineEnd(hi));
      return;
    }
    const int l = Clamp(caret).Line;
    if (d > 0 || l == 0)
      SelectRange({l, 0}, LineEnd(l));
    else
      SelectRange(LineEnd(l), {l - 1, 0});
  }

  // Editing: splice the whole text.
  void DeleteSelectionText() {
    const int s = SelStart(), n = SelLength();
    QString t = Text();
    t.remove(s, n);
    AssignText(t);
    // The clamp matters when the deletion brings two lone halves together into a pair around the
    // caret.
    caret = anchor = Clamp(FromOffset(s));
  }
  void InsertText(const QString& raw) {
    // The selection is replaced where it stands (the caret does not snap in between).
    Push();
    const int at = SelStart();
    QString t = Text();
    t.remove(at, SelLength());
    // Normalized so that its length equals what Text will hold, which the caret offset below
    // relies on. Typing "x\ny" between "a" and "b" inserts four characters at 1, and offset 5 is
    // (1,1), right after the "y".
    const QString ins = Normalize(raw);
    t.insert(at, ins);
    AssignText(t);
    caret = anchor = Clamp(FromOffset(at + int(ins.size())));
  }
  bool DeleteSelection() {
    if (SelLength() == 0) return false;
    Push();
    DeleteSelectionText();
    return true;
  }
  void Backspace() {
    if (SelLength() > 0) {
      DeleteSelection();
      return;
    }
    if (Clamp(caret) == TSyntaxCaret{0, 0}) return;
    // Selecting backwards and deleting removes a surrogate pair or a line break as one unit.
    MoveCaret(0, -1, true);
    DeleteSelection();
  }
  void DeleteForward() {
    if (SelLength() > 0) {
      DeleteSelection();
      return;
    }
    if (Clamp(caret) == TSyntaxCaret{Count() - 1, Len(Count() - 1)}) return;
    MoveCaret(0, 1, true);
    DeleteSelection();
  }
  void DeleteWord(bool fwd) {
    // At the edge of the document the caret does not move, so nothing is selected and no snapshot
    // is taken.
    if (SelLength() == 0) MoveByWord(fwd, true);
    DeleteSelection();
  }
  void CopyLines(int d) {
    if (d == 0) return;
    int f, l;
    LineRange(f, l);
    Push();
    const QStringList block = lines.mid(f, l - f + 1);
    QStringList n = lines;
    const int at = d < 0 ? f : l + 1;
    for (int i = 0; i < block.size(); ++i) n.insert(at + i, block[i]);
    Assign(n);
    const int sh = d < 0 ? 0 : int(block.size());
    caret = Clamp({caret.Line + sh, caret.Col});
    anchor = Clamp({anchor.Line + sh, anchor.Col});
  }
  void MoveLines(int d) {
    if (d == 0) return;
    int f, l;
    LineRange(f, l);
    QStringList n = lines;
    if (d < 0) {
      if (f <= 0) return;
      Push();
      const QString x = n.takeAt(f - 1);
      n.insert(l, x);
    } else {
      if (l >= Count() - 1) return;
      Push();
      const QString x = n.takeAt(l + 1);
      n.insert(f, x);
    }
    Assign(n);
    const int s = d < 0 ? -1 : 1;
    caret = Clamp({caret.Line + s, caret.Col});
    anchor = Clamp({anchor.Line + s, anchor.Col});
  }
  static int Lead(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i].unicode() <= 32) ++i;
    return i;
  }
  void ToggleComment() {
    int f, l;
    LineRange(f, l);
    const QString tok = language == TSyntaxLanguage::slSql ? "--" : "//";
    bool all = true;
    for (int i = f; i <= l; ++i) {
      const QString t = lines[i].mid(Lead(lines[i]));
      // One blank or uncommented line makes the command add markers to all lines, including those
      // that already have one.
      if (t.isEmpty() || !t.startsWith(tok, Qt::CaseInsensitive)) all = false;
    }
    Push();
    QStringList n = lines;
    for (int i = f; i <= l; ++i) {
      // Markers are removed after the leading blanks but added at column 0: "  //a" becomes "  a",
      // while "  a" becomes "//  a".
      if (all)
        n[i].remove(Lead(n[i]), tok.size());
      else
        n[i].prepend(tok);
    }
    Assign(n);
    caret = Clamp(caret);
    anchor = Clamp(anchor);
  }
  void Indent(bool un) {
    int f, l;
    LineRange(f, l);
    QStringList n = lines;
    bool changed = false;
    for (int i = f; i <= l; ++i) {
      if (!un) {
        n[i].prepend(QString(tabSize, u' '));
        changed = true;
      } else {
        int k = 0;
        while (k < tabSize && k < n[i].size() && n[i][k] == u' ') ++k;
        if (k) {
          n[i].remove(0, k);
          // A tab goes only when no leading space was removed, so " \tx" becomes "\tx".
          changed = true;
        } else if (n[i].startsWith(u'\t')) {
          n[i].remove(0, 1);
          changed = true;
        }
      }
    }
    // Nothing to unindent means no snapshot. Push still sees the old text here, because the edits
    // were made on a copy.
    if (!changed) return;
    Push();
    Assign(n);
    caret = Clamp(caret);
    anchor = Clamp(anchor);
  }
  void Undo() {
    if (undo.empty()) return;
    redo.push_back(Text());
    const QString t = undo.back();
    undo.pop_back();
    // Snapshots hold text only, so the caret stays at its line and column as far as the restored
    // text allows, and the selection is dropped.
    const TSyntaxCaret keep = caret;
    AssignText(t);
    caret = anchor = Clamp(keep);
  }
  void Redo() {
    if (redo.empty()) return;
    // Needs no limit of its own: undo and redo only pass snapshots between them, so together they
    // never exceed the 64 that Push allows.
    undo.push_back(Text());
    const QString t = redo.back();
    redo.pop_back();
    const TSyntaxCaret keep = caret;
    AssignText(t);
    caret = anchor = Clamp(keep);
  }
  // A change of the host's line list: no snapshot, every line re-tokenized.
  void ReplaceLines(int first, int remove, const QStringList& add) {
    first = std::clamp(first, 0, Count());
    remove = std::clamp(remove, 0, Count() - first);
    QStringList n = lines;
    // The index stays the same because the following lines slide down after each removal. Removing
    // all lines leaves one empty line through Assign.
    for (int i = 0; i < remove; ++i) n.removeAt(first);
    for (int i = 0; i < add.size(); ++i) n.insert(first + i, add[i]);
    Assign(n);
    caret = Clamp(caret);
    anchor = Clamp(anchor);
  }
  void SetLanguage(TSyntaxLanguage l) {
    language = l;
    Retokenize();
  }
  void ReplaceRange(int off, int len, const QString& text) {
    const int total = int(Text().size());
    off = std::clamp(off, 0, total);
    len = std::clamp(len, 0, total - off);
    Push();
    // Taken before the splice, while the positions still refer to the old text.
    const int c = Offset(caret), a = Offset(anchor);
    QString t = Text();
    t.replace(off, len, text);
    AssignText(t);
    // Positions after the range follow the change in length.
    const int shift = int(Text().size()) - total;
    // Positions up to the start stay, those from the old end on shift, and those inside the range
    // go to the end of the new text.
    const auto map = [&](int p) { return p <= off ? p : (p >= off + len ? p + shift : off + len + shift); };
    caret = Clamp(FromOffset(map(c)));
    anchor = Clamp(FromOffset(map(a)));
  }
};
