/*
 * Keeps the text as a list of lines and works out caret positions, selections, token styles,
 * edits, searches and undo from it. Offsets count UTF-16 units in a form where each line, the last
 * included, is followed by CR LF; index_ converts between them and line numbers. Edits go through
 * Splice, which updates lines, index, end states and token cache together, tells the listeners and
 * leaves the trimmed change in lastOffset_, lastRemoved_ and lastInserted_ for an undo step. The
 * editing method then places caret and anchor and calls Changed last. Loading a document bypasses
 * Splice and rebuilds everything.
 */
#include "ide/editor/syntaxtextmodel.h"

#include "ide/editor/syntaxtokenizer.h"

#include <algorithm>

namespace {

const QString kBreak = QStringLiteral("\r\n");

inline bool IsHigh(QChar c) { return c.isHighSurrogate(); }
inline bool IsLow(QChar c) { return c.isLowSurrogate(); }

// True when col lies between the two halves of a surrogate pair of s.
inline bool InsidePair(const QString& s, int col) {
  return col > 0 && col < s.size() && IsHigh(s[col - 1]) && IsLow(s[col]);
}

// Sorts a character into class 0 (ASCII letter, digit or underscore), 1 (space or tab) or 2 (the
// rest). Word moves and word selection run over neighbours of equal class. Letters outside ASCII
// fall into class 2 together with punctuation.
int CharClassOf(QChar ch) {
  const char16_t c = ch.unicode();
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
    return 0;
  if (c == u' ' || c == u'\t') return 1;
  return 2;
}

// Folds A to Z by adding 32 and leaves other characters alone. The length never changes, so an
// offset found in the folded copy is valid in the original, which FindNext relies on.
QString AsciiLower(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(char16_t(c.unicode() + 32));
  return out;
}

bool IsBreakChar(QChar c) { return c == u'\r' || c == u'\n'; }

// Puts a break after the last line too. An empty list therefore gives an empty string, while a
// list with one empty line gives a single CR LF.
QString JoinLines(const QStringList& lines) {
  QString out;
  qsizetype n = 0;
  for (const QString& l : lines) n += l.size() + 2;
  out.reserve(n);
  for (const QString& l : lines) {
    out += l;
    out += kBreak;
  }
  return out;
}

}  // namespace

// CR, LF and CR LF each end a line. A break at the end of the text closes the last line and does
// not open another: "a\r\nb\r\n" gives two lines, and so does "a\r\nb". Empty text gives one empty
// line, never an empty list.
QStringList SplitSyntaxLines(const QString& AText) {
  QStringList out;
  qsizetype start = 0;
  const qsizetype n = AText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = AText[i];
    if (c != u'\r' && c != u'\n') continue;
    out.append(AText.mid(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an empty
    // line.
    if (c == u'\r' && i + 1 < n && AText[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) out.append(AText.mid(start));
  if (out.isEmpty()) out.append(QString());
  return out;
}

// Rewrites lone CR and LF as CR LF so that lengths agree with the stored form. Unlike a split
// followed by JoinLines it adds no break at the end, so a fragment can be inserted in the middle
// of a line.
QString NormalizeLineBreaks(const QString& AText) {
  bool any = false;
  for (QChar c : AText)
    if (IsBreakChar(c)) {
      any = true;
      break;
    }
  if (!any) return AText;
  QString out;
  out.reserve(AText.size() + 16);
  const qsizetype n = AText.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = AText[i];
    if (c == u'\r') {
      if (i + 1 < n && AText[i + 1] == u'\n') ++i;
      out += kBreak;
    } else if (c == u'\n') {
      out += kBreak;
    } else {
      out += c;
    }
  }
  return out;
}

// The model holds at least one line from the start. ClampCaret and others use LineCount() - 1 as
// an upper bound and depend on this.
TSyntaxTextModel::TSyntaxTextModel() {
  lines_.emplace_back();
  RebuildAll();
}

// ---------------------------------------------------------------- text

QString TSyntaxTextModel::LineText(int ALine) const {
  return ALine >= 0 && ALine < LineCount() ? lines_[size_t(ALine)] : QString();
}

int TSyntaxTextModel::LineLength(int ALine) const {
  return ALine >= 0 && ALine < LineCount() ? int(lines_[size_t(ALine)].size()) : 0;
}

QString TSyntaxTextModel::Text() const {
  QString out;
  out.reserve(TextLength());
  for (const QString& l : lines_) {
    out += l;
    out += kBreak;
  }
  return out;
}

QStringList TSyntaxTextModel::LinesList() const {
  QStringList out;
  out.reserve(LineCount());
  for (const QString& l : lines_) out.append(l);
  return out;
}

QString TSyntaxTextModel::TextRange(int AOffset, int ALength) const {
  const int total = TextLength();
  if (AOffset < 0) AOffset = 0;
  if (AOffset >= total || ALength <= 0) return QString();
  // The sum is made in 64 bits because offset plus length can exceed an int before it is limited.
  int64_t end = std::min<int64_t>(int64_t(AOffset) + ALength, total);
  QString out;
  out.reserve(qsizetype(end - AOffset));
  int line = index_.LineOfOffset(AOffset);
  int64_t pos = AOffset;
  int64_t lineStart = index_.OffsetOfLine(line);
  while (pos < end && line < LineCount()) {
    const QString& s = lines_[size_t(line)];
    const int64_t lineEnd = lineStart + s.size() + 2;
    const int64_t to = std::min(end, lineEnd);
    // The line's own characters, then as much of its CR LF as the range covers.
    const int64_t textEnd = lineStart + s.size();
    if (pos < textEnd) out += QStringView(s).mid(qsizetype(pos - lineStart), qsizetype(std::min(to, textEnd) - pos));
    if (to > textEnd) {
      // A range may begin or end between CR and LF, so both bounds are measured from the start of
      // the break and lie between 0 and 2.
      const int64_t fromBreak = std::max(pos, textEnd) - textEnd;
      const int64_t toBreak = to - textEnd;
      out += QStringView(kBreak).mid(qsizetype(fromBreak), qsizetype(toBreak - fromBreak));
    }
    pos = to;
    lineStart = lineEnd;
    ++line;
  }
  return out;
}

// Swaps the lines without an undo step, a new revision or a notification; SetContent takes care of
// those.
void TSyntaxTextModel::AssignLines(const QStringList& ALines) {
  lines_.assign(ALines.begin(), ALines.end());
  if (lines_.empty()) lines_.emplace_back();
  RebuildAll();
}

// Recomputes what is derived from lines_. It has to run from top to bottom, because a line's end
// state depends on the state in which the line above ended.
void TSyntaxTextModel::RebuildAll() {
  std::vector<int> lengths;
  lengths.reserve(lines_.size());
  for (const QString& l : lines_) lengths.push_back(int(l.size()));
  index_.Reset(lengths);
  states_.assign(lines_.size(), 0);
  tokens_.clear();
  bool state = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    state = SyntaxLineEndState(language_, lines_[i], state);
    states_[i] = state;
  }
}

// Replaces the text as one undoable step. Splitting and joining first settles the line breaks, and
// Splice then records just the part that differs.
void TSyntaxTextModel::SetText(const QString& AText) {
  const QString normal = JoinLines(SplitSyntaxLines(AText));
  EditStep(0, TextLength(), normal);
  SetCaretAnchor({0, 0}, {0, 0});
  Changed();
}

void TSyntaxTextModel::SetContent(const QString& AText) {
  // The old length and line count must be read before AssignLines discards them.
  const TSyntaxTextChange change{0, TextLength(), 0, 0, LineCount(), 0};
  AssignLines(SplitSyntaxLines(AText));
  // The stored steps hold offsets into the previous text and would damage the new one if applied.
  ClearUndo();
  ++revision_;
  TSyntaxTextChange c = change;
  c.InsertedLen = TextLength();
  c.InsertedLines = LineCount();
  c.LastRestyledLine = LineCount() - 1;
  Notify(c);
  SetCaretAnchor({0, 0}, {0, 0});
  Changed();
}

void TSyntaxTextModel::ClearUndo() {
  undo_.clear();
  redo_.clear();
}

// ---------------------------------------------------------------- splicing

TSyntaxTextChange TSyntaxTextModel::Splice(int AOffset, int ARemoveLen, const QString& AInsert) {
  // Work on the whole lines the range touches, in their text form, then split them again.
  const int total = TextLength();
  // Out-of-range requests are cut to the text, so the code below can rely on 0 <= AOffset <= end
  // <= total.
  AOffset = std::clamp(AOffset, 0, total);
  ARemoveLen = std::clamp(ARemoveLen, 0, total - AOffset);
  const int end = AOffset + ARemoveLen;
  const int count = LineCount();
  int first = AOffset >= total ? count : index_.LineOfOffset(AOffset);
  // The line holding the end offset belongs to the region even if the range stops at its start.
  // Removing offsets 2 to 4 from "ab", "cd" deletes the break; both lines must be in the region
  // for "abcd" to come out as one.
  int last = end >= total ? count - 1 : index_.LineOfOffset(end);
  // Here the region is empty and sits after the last line, so the inserted text becomes new lines
  // and is not appended to the last one.
  if (first > last) first = last + 1;  // an insertion at the very end of the text
  const int regionStart = int(index_.OffsetOfLine(first));
  const int regionEnd = int(index_.OffsetOfLine(last + 1));

  const QString oldRegion = TextRange(regionStart, regionEnd - regionStart);
  QString local = oldRegion;
  local.replace(AOffset - regionStart, ARemoveLen, AInsert);

  QStringList pieces;
  if (!local.isEmpty()) {
    pieces = SplitSyntaxLines(local);
    // A break at the very end of the region ends its last line; otherwise that piece is a line too.
  }
  const bool wholeText = first == 0 && last == count - 1;
  // Deleting the whole text leaves one empty line. Elsewhere an empty result simply removes the
  // lines.
  if (pieces.isEmpty() && wholeText) pieces.append(QString());
  // Joining restores a break that the edit removed from the end of the region. Deleting the CR LF
  // after a lone "ab" thus leaves the text unchanged.
  const QString newRegion = JoinLines(pieces);

  // Replace lines [first, last] by the pieces.
  const int removedLines = last - first + 1;
  const int insertedLines = int(pieces.size());
  // Typing inside a line keeps the line count. Then the lines below keep their numbers, so their
  // lengths, end states and cached tokens stay valid and the costly branches are skipped.
  const bool sameShape = removedLines == insertedLines;
  if (sameShape) {
    for (int i = 0; i < insertedLines; ++i) lines_[size_t(first + i)] = pieces[i];
  } else {
    lines_.erase(lines_.begin() + first, lines_.begin() + first + removedLines);
    lines_.insert(lines_.begin() + first, pieces.begin(), pieces.end());
  }
  if (sameShape) {
    for (int i = 0; i < insertedLines; ++i) index_.SetLength(first + i, int(pieces[i].size()));
  } else {
    std::vector<int> lengths;
    lengths.reserve(lines_.size());
    for (const QString& l : lines_) lengths.push_back(int(l.size()));
    index_.Reset(lengths);
    states_.erase(states_.begin() + first, states_.begin() + first + removedLines);
    // The zeros are placeholders that RebuildStates overwrites. States of the lines below move
    // along with them, since RebuildStates compares against those to know where to stop.
    states_.insert(states_.begin() + first, size_t(insertedLines), uint8_t(0));
    // The cache is keyed by line number, and the numbers below the edit have shifted.
    tokens_.clear();
  }
  // Needs lines_ and states_ already aligned with each other.
  const int lastRestyled = RebuildStates(first, insertedLines);
  ++revision_;

  // The undo record is trimmed to where the texts differ; observers get the edit as asked for
  // (its inserted length is that of the text after line breaks were settled).
  qsizetype pre = 0;
  const qsizetype maxPre = std::min(oldRegion.size(), newRegion.size());
  while (pre < maxPre && oldRegion[pre] == newRegion[pre]) ++pre;
  // The suffix may not reach back into the common prefix. Going from "abab\r\n" to "ab\r\n" gives
  // pre = 2 and suf = 2, so "ab" is recorded as removed and nothing as inserted. Without the limit
  // suf would reach 4 and the inserted length would turn negative.
  qsizetype suf = 0;
  while (suf < maxPre - pre && oldRegion[oldRegion.size() - 1 - suf] == newRegion[newRegion.size() - 1 - suf])
    ++suf;
  lastOffset_ = regionStart + int(pre);
  lastRemoved_ = oldRegion.mid(pre, oldRegion.size() - pre - suf);
  lastInserted_ = newRegion.mid(pre, newRegion.size() - pre - suf);
  // Kept untrimmed because RebaseTop indexes it from the change's own offset, not from
  // lastOffset_.
  lastRawRemoved_ = oldRegion.mid(AOffset - regionStart, ARemoveLen);
  TSyntaxTextChange change;
  change.Offset = AOffset;
  change.RemovedLen = ARemoveLen;
  // Derived from the growth of the text, since AInsert's own size can differ. Inserting "x\n"
  // before "ab" stores "x\r\n", so the length is 3 and not 2.
  change.InsertedLen = ARemoveLen + (TextLength() - total);
  change.FirstLine = first;
  change.RemovedLines = removedLines;
  change.InsertedLines = insertedLines;
  change.LastRestyledLine = lastRestyled;
  // Listeners run before the editing method has moved the caret, so caret_ and anchor_ may still
  // refer to the old text at this point.
  Notify(change);
  return change;
}

int TSyntaxTextModel::AddTextChangeListener(std::function<void(const TSyntaxTextChange&)> AListener) {
  listeners_.emplace_back(nextListenerId_, std::move(AListener));
  // Returns the number just stored with the listener, then advances. Numbers are not handed out
  // again after a removal.
  return nextListenerId_++;
}

void TSyntaxTextModel::RemoveTextChangeListener(int AId) {
  std::erase_if(listeners_, [AId](const auto& l) { return l.first == AId; });
}

// OnTextChange is called first, then the listeners in the order they were added.
void TSyntaxTextModel::Notify(const TSyntaxTextChange& AChange) {
  if (OnTextChange) OnTextChange(AChange);
  const auto copy = listeners_;  // a listener may remove itself
  for (const auto& l : copy) l.second(AChange);
}

int TSyntaxTextModel::RebuildStates(int AFrom, int ANewLines) {
  const int count = LineCount();
  int i = AFrom;
  for (; i < count; ++i) {
    const bool in = i > 0 ? states_[size_t(i - 1)] != 0 : false;
    // Dropped before the stop test below, because a line can start in a different state, and so be
    // coloured differently, yet end in the same one.
    tokens_.erase(i);
    const bool out = SyntaxLineEndState(language_, lines_[size_t(i)], in);
    if (i >= AFrom + ANewLines && uint8_t(out) == states_[size_t(i)]) break;
    states_[size_t(i)] = out;
  }
  // The loop leaves i at count when it reaches the end of the text, which is one past the last
  // line.
  return std::min(i, count - 1);
}

void TSyntaxTextModel::PushUndo(UndoStep AStep) {
  undo_.push_back(std::move(AStep));
  while (int(undo_.size()) > kUndoDepth) undo_.pop_front();
  // Redo steps hold offsets into the text as it was before this edit and no longer fit.
  redo_.clear();
}

// Makes the edit and its undo step, but neither places the caret nor calls Changed; the caller
// must do both. The step is built right after Splice because the next Splice overwrites the
// recorded fields.
void TSyntaxTextModel::EditStep(int AOffset, int ARemoveLen, const QString& AInsert) {
  const TSyntaxCaret before = caret_;
  Splice(AOffset, ARemoveLen, AInsert);
  PushUndo({lastOffset_, lastRemoved_, lastInserted_, before});
}

void TSyntaxTextModel::Changed() {
  if (OnChange) OnChange();
}

void TSyntaxTextModel::CaretMoved() {
  if (OnCaretChange) OnCaretChange();
}

// Moves both ends with a single caret notification, so an observer does not see a half-updated
// selection.
void TSyntaxTextModel::SetCaretAnchor(TSyntaxCaret ACaret, TSyntaxCaret AAnchor) {
  caret_ = ClampCaret(ACaret);
  anchor_ = ClampCaret(AAnchor);
  CaretMoved();
}

// ---------------------------------------------------------------- language and tokens

void TSyntaxTextModel::SetLanguage(TSyntaxLanguage ALanguage) {
  // A change of language alters states and tokens but not the text, so revision_ and the change
  // listeners are left alone.
  if (ALanguage == language_) return;
  language_ = ALanguage;
  RebuildAll();
}

TSyntaxTokens TSyntaxTextModel::LineTokens(int ALine) const {
  if (ALine < 0 || ALine >= LineCount()) return {};
  auto it = tokens_.find(ALine);
  if (it != tokens_.end()) return it->second;
  // A full cache is emptied at once; lines still in use are tokenized again on demand.
  if (int(tokens_.size()) >= kTokenCacheLines) tokens_.clear();
  TSyntaxTokens out;
  const bool in = ALine > 0 ? states_[size_t(ALine - 1)] != 0 : false;
  TokenizeSyntaxLine(language_, lines_[size_t(ALine)], in, out);
  tokens_.emplace(ALine, out);
  return out;
}

bool TSyntaxTextModel::LineEndState(int ALine) const {
  return ALine >= 0 && ALine < LineCount() && states_[size_t(ALine)] != 0;
}

// ---------------------------------------------------------------- positions

TSyntaxCaret TSyntaxTextModel::ClampCaret(TSyntaxCaret ACaret) const {
  ACaret.Line = std::clamp(ACaret.Line, 0, LineCount() - 1);
  const QString& s = lines_[size_t(ACaret.Line)];
  ACaret.Col = std::clamp(ACaret.Col, 0, int(s.size()));
  // A caret between the halves of a surrogate pair would let an edit split the character, so it
  // steps back in front of the pair.
  if (InsidePair(s, ACaret.Col)) --ACaret.Col;
  return ACaret;
}

int TSyntaxTextModel::CaretToOffset(TSyntaxCaret ACaret) const {
  const TSyntaxCaret c = ClampCaret(ACaret);
  return int(index_.OffsetOfLine(c.Line)) + c.Col;
}

TSyntaxCaret TSyntaxTextModel::OffsetToCaret(int AOffset) const {
  if (AOffset < 0) AOffset = 0;
  const int last = LineCount() - 1;
  if (AOffset >= TextLength()) return {last, LineLength(last)};
  const int line = index_.LineOfOffset(AOffset);
  const int col = AOffset - int(index_.OffsetOfLine(line));
  return {line, std::min(col, LineLength(line))};
}

// Returns the ends in text order whichever side the caret is on. Both are filled in even when the
// result is false, which means they coincide.
bool TSyntaxTextModel::GetSelection(TSyntaxCaret& AStart, TSyntaxCaret& AEnd) const {
  TSyntaxCaret a = ClampCaret(anchor_), c = ClampCaret(caret_);
  if (CompareCarets(a, c) <= 0) {
    AStart = a;
    AEnd = c;
  } else {
    AStart = c;
    AEnd = a;
  }
  return CompareCarets(AStart, AEnd) != 0;
}

bool TSyntaxTextModel::HasSelection() const {
  TSyntaxCaret s, e;
  return GetSelection(s, e);
}

int TSyntaxTextModel::SelStart() const {
  TSyntaxCaret s, e;
  return GetSelection(s, e) ? CaretToOffset(s) : CaretToOffset(caret_);
}

int TSyntaxTextModel::SelLength() const {
  TSyntaxCaret s, e;
  return GetSelection(s, e) ? CaretToOffset(e) - CaretToOffset(s) : 0;
}

QString TSyntaxTextModel::SelText() const {
  const int len = SelLength();
  return len > 0 ? TextRange(SelStart(), len) : QString();
}

void TSyntaxTextModel::SetSelStart(int AValue) { SetCaret(OffsetToCaret(AValue), false); }

void TSyntaxTextModel::SetSelLength(int AValue) {
  const int start = SelStart();
  // A negative length collapses the selection to its start.
  if (AValue < 0) {
    SetCaret(OffsetToCaret(start), false);
    return;
  }
  // Added in 64 bits so that a huge length selects to the end of the text and does not overflow.
  const int end = int(std::min<int64_t>(int64_t(start) + AValue, TextLength()));
  SelectRange(OffsetToCaret(start), OffsetToCaret(end));
}

void TSyntaxTextModel::SetCaret(TSyntaxCaret ACaret, bool AExtend) {
  caret_ = ClampCaret(ACaret);
  if (!AExtend) anchor_ = caret_;
  CaretMoved();
}

// The second argument becomes the caret. Passing the later position first therefore gives a
// selection whose caret is at the top, as ExtendLineSelection does.
void TSyntaxTextModel::SelectRange(TSyntaxCaret AStart, TSyntaxCaret AEnd) { SetCaretAnchor(AEnd, AStart); }

// Applies the line movement first, then the column movement. Moving to a shorter line cuts the
// column to its length, and the previous column is not remembered.
void TSyntaxTextModel::MoveCaret(int ADeltaLine, int ADeltaCol, bool AExtend) {
  TSyntaxCaret c = ClampCaret(caret_);
  if (ADeltaLine != 0) {
    c.Line = std::clamp(c.Line + ADeltaLine, 0, LineCount() - 1);
    c.Col = std::min(c.Col, LineLength(c.Line));
    c = ClampCaret(c);
  }
  // One step is a whole character or a line break. With a surrogate pair in columns 1 and 2, a
  // step left from column 3 passes 2 and lands on 1. At either end of the text further steps have
  // no effect.
  for (int i = 0; i < std::abs(ADeltaCol); ++i) {
    const QString& s = lines_[size_t(c.Line)];
    if (ADeltaCol < 0) {
      if (c.Col > 0) {
        --c.Col;
        if (InsidePair(s, c.Col)) --c.Col;
      } else if (c.Line > 0) {
        --c.Line;
        c.Col = LineLength(c.Line);
      }
    } else {
      if (c.Col < s.size()) {
        ++c.Col;
        if (InsidePair(s, c.Col)) ++c.Col;
      } else if (c.Line < LineCount() - 1) {
        ++c.Line;
        c.Col = 0;
      }
    }
  }
  SetCaret(c, AExtend);
}

// ACol must be below the line's length; the column after the last character has no class.
int TSyntaxTextModel::CharClassAt(int ALine, int ACol) const { return CharClassOf(lines_[size_t(ALine)][ACol]); }

// At a line's edge a word move just crosses to the neighbouring line. Elsewhere it stays in the
// line: in "foo  bar" it goes forward from 0 to 5, and backward from 5 to 0.
void TSyntaxTextModel::MoveCaretByWord(bool AForward, bool AExtend) {
  TSyntaxCaret c = ClampCaret(caret_);
  const int len = LineLength(c.Line);
  if (AForward) {
    if (c.Col >= len) {
      if (c.Line < LineCount() - 1) c = {c.Line + 1, 0};
    } else {
      const int cls = CharClassAt(c.Line, c.Col);
      while (c.Col < len && CharClassAt(c.Line, c.Col) == cls) ++c.Col;
      // Blanks after a word are skipped too, so the caret stops at the start of the next word. A
      // move that began on blanks has already passed them.
      if (cls != 1)
        while (c.Col < len && CharClassAt(c.Line, c.Col) == 1) ++c.Col;
    }
  } else {
    if (c.Col == 0) {
      if (c.Line > 0) c = {c.Line - 1, LineLength(c.Line - 1)};
    } else {
      const int cls = CharClassAt(c.Line, c.Col - 1);
      while (c.Col > 0 && CharClassAt(c.Line, c.Col - 1) == cls) --c.Col;
      // Going backward the blanks come first, so the run in front of them is crossed as well.
      if (cls == 1 && c.Col > 0) {
        const int next = CharClassAt(c.Line, c.Col - 1);
        while (c.Col > 0 && CharClassAt(c.Line, c.Col - 1) == next) --c.Col;
      }
    }
  }
  SetCaret(c, AExtend);
}

void TSyntaxTextModel::SelectWordAt(TSyntaxCaret ACaret) {
  const TSyntaxCaret c = ClampCaret(ACaret);
  const int len = LineLength(c.Line);
  if (len == 0) {
    SetCaret({c.Line, 0}, false);
    return;
  }
  // At the end of a line there is no character to the right, so the last one decides. The selected
  // run may also consist of blanks or punctuation.
  const int i = c.Col >= len ? len - 1 : c.Col;
  const int cls = CharClassAt(c.Line, i);
  int l = i, r = i + 1;
  while (l > 0 && CharClassAt(c.Line, l - 1) == cls) --l;
  while (r < len && CharClassAt(c.Line, r) == cls) ++r;
  SelectRange({c.Line, l}, {c.Line, r});
}

void TSyntaxTextModel::SelectLine(int ALine) {
  const int l = std::clamp(ALine, 0, LineCount() - 1);
  // Takes the line's break along by ending at the start of the next line; the last line has no
  // next, so it ends at its own length.
  const TSyntaxCaret end = l + 1 < LineCount() ? TSyntaxCaret{l + 1, 0} : TSyntaxCaret{l, LineLength(l)};
  SelectRange({l, 0}, end);
}

void TSyntaxTextModel::SelectedLineRange(int& AFirst, int& ALast) const {
  TSyntaxCaret s, e;
  if (GetSelection(s, e)) {
    AFirst = s.Line;
    ALast = e.Line;
    if (e.Col == 0 && e.Line > s.Line) --ALast;
  } else {
    AFirst = ALast = ClampCaret(caret_).Line;
  }
  AFirst = std::clamp(AFirst, 0, LineCount() - 1);
  ALast = std::clamp(ALast, AFirst, LineCount() - 1);
}

void TSyntaxTextModel::ExtendLineSelection(int ADelta) {
  const auto lineEnd = [this](int l) {
    return l + 1 < LineCount() ? TSyntaxCaret{l + 1, 0} : TSyntaxCaret{l, LineLength(l)};
  };
  if (HasSelection()) {
    int top, bottom;
    SelectedLineRange(top, bottom);
    // The side holding the caret is the one that moves; the anchor's side stays.
    const bool caretFirst = CompareCarets(ClampCaret(caret_), ClampCaret(anchor_)) < 0;
    if (caretFirst)
      top = std::clamp(top + ADelta, 0, LineCount() - 1);
    else
      bottom = std::clamp(bottom + ADelta, 0, LineCount() - 1);
    const int lo = std::min(top, bottom), hi = std::max(top, bottom);
    if (caretFirst)
      SelectRange(lineEnd(hi), {lo, 0});
    else
      SelectRange({lo, 0}, lineEnd(hi));
    return;
  }
  const int l = ClampCaret(caret_).Line;
  if (ADelta > 0 || l == 0)
    SelectRange({l, 0}, lineEnd(l));
  else
    SelectRange(lineEnd(l), {l - 1, 0});
}

// ---------------------------------------------------------------- editing

void TSyntaxTextModel::SetTabSize(int AValue) { tabSize_ = std::clamp(AValue, kMinTabSize, kMaxTabSize); }

QString TSyntaxTextModel::LineCommentToken() const {
  return language_ == TSyntaxLanguage::slSql ? QStringLiteral("--") : QStringLiteral("//");
}

bool TSyntaxTextModel::InsertText(const QString& AText) {
  if (readOnly_) return false;
  // Normalized before its size is used: "x\n" becomes three characters, and the caret has to go
  // three past the start.
  const QString ins = NormalizeLineBreaks(AText);
  const int start = SelStart();
  const int len = SelLength();
  // The selection is removed and the text inserted in one splice, so a single undo takes back
  // both.
  EditStep(start, len, ins);
  const TSyntaxCaret c = ClampCaret(OffsetToCaret(start + int(ins.size())));
  SetCaretAnchor(c, c);
  Changed();
  return true;
}

bool TSyntaxTextModel::DeleteSelection() {
  if (readOnly_ || !HasSelection()) return false;
  const int start = SelStart();
  EditStep(start, SelLength(), QString());
  const TSyntaxCaret c = OffsetToCaret(start);
  SetCaretAnchor(c, c);
  Changed();
  return true;
}

bool TSyntaxTextModel::Backspace() {
  if (readOnly_) return false;
  if (HasSelection()) return DeleteSelection();
  if (ClampCaret(caret_) == TSyntaxCaret{0, 0}) return false;
  // Selecting one step back and deleting it makes a surrogate pair or a line break go as a unit.
  MoveCaret(0, -1, true);
  return DeleteSelection();
}

bool TSyntaxTextModel::DeleteForward() {
  if (readOnly_) return false;
  if (HasSelection()) return DeleteSelection();
  const int last = LineCount() - 1;
  if (ClampCaret(caret_) == TSyntaxCaret{last, LineLength(last)}) return false;
  MoveCaret(0, 1, true);
  return DeleteSelection();
}

bool TSyntaxTextModel::DeleteWord(bool AForward) {
  if (readOnly_) return false;
  if (!HasSelection()) MoveCaretByWord(AForward, true);
  // At the edge of the text the word move selects nothing, and this then returns false without an
  // undo step.
  return DeleteSelection();
}

// Replaces lines AFirst to ALast, both included, with their breaks. Callers must have checked the
// range and read-only state, and they restore the caret and call Changed afterwards.
bool TSyntaxTextModel::ReplaceLineBlock(int AFirst, int ALast, const QStringList& ANew) {
  const int off = int(index_.OffsetOfLine(AFirst));
  const int end = int(index_.OffsetOfLine(ALast + 1));
  EditStep(off, end - off, JoinLines(ANew));
  return true;
}

bool TSyntaxTextModel::CopySelectedLines(int ADelta) {
  if (readOnly_ || ADelta == 0) return false;
  int first, last;
  SelectedLineRange(first, last);
  QStringList block;
  for (int i = first; i <= last; ++i) block.append(lines_[size_t(i)]);
  const TSyntaxCaret c = caret_, a = anchor_;
  // Only the sign of ADelta counts. After the last line this is LineCount(), whose offset is the
  // end of the text, where Splice adds new lines.
  const int at = ADelta < 0 ? first : last + 1;
  const int off = int(index_.OffsetOfLine(at));
  EditStep(off, 0, JoinLines(block));
  // The selection ends up on the upper copy when copying up and on the lower one when copying
  // down. Copying two lines down shifts it by 2.
  const int shift = ADelta < 0 ? 0 : int(block.size());
  SetCaretAnchor({c.Line + shift, c.Col}, {a.Line + shift, a.Col});
  Changed();
  return true;
}

bool TSyntaxTextModel::MoveSelectedLines(int ADelta) {
  if (readOnly_ || ADelta == 0) return false;
  int first, last;
  SelectedLineRange(first, last);
  QStringList block;
  if (ADelta < 0) {
    if (first <= 0) return false;
    for (int i = first; i <= last; ++i) block.append(lines_[size_t(i)]);
    block.append(lines_[size_t(first - 1)]);
    ReplaceLineBlock(first - 1, last, block);
  } else {
    if (last >= LineCount() - 1) return false;
    block.append(lines_[size_t(last + 1)]);
    for (int i = first; i <= last; ++i) block.append(lines_[size_t(i)]);
    ReplaceLineBlock(first, last + 1, block);
  }
  const int d = ADelta < 0 ? -1 : 1;
  SetCaretAnchor({caret_.Line + d, caret_.Col}, {anchor_.Line + d, anchor_.Col});
  Changed();
  return true;
}

namespace {
// Counts control characters as well as spaces and tabs, and equals the length for a blank line.
int LeadingBlanks(const QString& s) {
  int i = 0;
  while (i < s.size() && s[i].unicode() <= 32) ++i;
  return i;
}
}  // namespace

bool TSyntaxTextModel::ToggleComment() {
  if (readOnly_) return false;
  int first, last;
  SelectedLineRange(first, last);
  const QString token = LineCommentToken();
  // The token is removed only if every selected line has it after its blanks; an empty line counts
  // as not having it. Otherwise all lines get one, even those already commented, so a second
  // toggle restores them: "//a", "b" becomes "////a", "//b" and then "//a", "b" again.
  bool all = true;
  for (int i = first; i <= last && all; ++i) {
    const QString& s = lines_[size_t(i)];
    const int lead = LeadingBlanks(s);
    all = lead < s.size() && QStringView(s).mid(lead).startsWith(token, Qt::CaseInsensitive);
  }
  QStringList block;
  for (int i = first; i <= last; ++i) {
    QString s = lines_[size_t(i)];
    if (all)
      s.remove(LeadingBlanks(s), int(token.size()));
    else
      s.prepend(token);
    block.append(s);
  }
  const TSyntaxCaret c = caret_, a = anchor_;
  ReplaceLineBlock(first, last, block);
  // Both ends keep their line and column and are merely clamped to the new line lengths; they do
  // not shift with the text.
  SetCaretAnchor(c, a);
  Changed();
  return true;
}

bool TSyntaxTextModel::IndentSelection(bool AUnindent) {
  if (readOnly_) return false;
  int first, last;
  SelectedLineRange(first, last);
  QStringList block;
  bool changed = false;
  for (int i = first; i <= last; ++i) {
    QString s = lines_[size_t(i)];
    if (!AUnindent) {
      s.prepend(QString(tabSize_, u' '));
      changed = true;
    } else {
      // Removes at most one tab width of spaces, or a single tab if the line does not begin with a
      // space. With a tab size of 4, "  x" loses its two spaces.
      int n = 0;
      while (n < tabSize_ && n < s.size() && s[n] == u' ') ++n;
      if (n > 0) {
        s.remove(0, n);
        changed = true;
      } else if (!s.isEmpty() && s[0] == u'\t') {
        s.remove(0, 1);
        changed = true;
      }
    }
    block.append(s);
  }
  // When no line had anything to remove, no undo step is made and OnChange is not called.
  if (!changed) return false;
  const TSyntaxCaret c = caret_, a = anchor_;
  ReplaceLineBlock(first, last, block);
  SetCaretAnchor(c, a);
  Changed();
  return true;
}

namespace {
// Maps an offset of the text before a replacement of [from, to) to the text after it (shift is the
// change of the total length): positions inside the range go to the end of the new text.
int MapOffset(int p, int from, int to, int shift) {
  // Replacing offsets 4 to 6 by five characters gives a shift of 3: 4 stays, 5 goes to 9, and 8
  // goes to 11.
  if (p <= from) return p;
  return p >= to ? p + shift : to + shift;
}
}  // namespace

bool TSyntaxTextModel::ReplaceRange(int AOffset, int ALength, const QString& AText, bool ASelect) {
  if (readOnly_) return false;
  const int total = TextLength();
  AOffset = std::clamp(AOffset, 0, total);
  ALength = std::clamp(ALength, 0, total - AOffset);
  // Taken as offsets before the splice, because line and column can no longer be converted once
  // the lines have changed.
  const int caretOff = CaretToOffset(caret_), anchorOff = CaretToOffset(anchor_);
  const TSyntaxCaret before = caret_;
  Splice(AOffset, ALength, AText);
  PushUndo({lastOffset_, lastRemoved_, lastInserted_, before});
  // Measured on the stored text, so breaks that Splice converted or restored are counted.
  const int shift = TextLength() - total, to = AOffset + ALength;
  if (ASelect)
    SelectRange(OffsetToCaret(AOffset), OffsetToCaret(to + shift));
  else
    SetCaretAnchor(OffsetToCaret(MapOffset(caretOff, AOffset, to, shift)),
                   OffsetToCaret(MapOffset(anchorOff, AOffset, to, shift)));
  Changed();
  return true;
}

// Replaces several ranges by the same text in one undo step. The ranges must be in ascending
// order, since the first and last fix the span that is rewritten. For "a.b.c" with (1,1), (3,1)
// and "--", the span ".b." becomes "--b--".
bool TSyntaxTextModel::ReplaceRanges(const std::vector<std::pair<int, int>>& ARanges, const QString& AText) {
  if (readOnly_ || ARanges.empty()) return false;
  const int total = TextLength();
  const int from = std::clamp(ARanges.front().first, 0, total);
  const int to = std::clamp(ARanges.back().first + ARanges.back().second, from, total);
  const QString old = TextRange(from, to - from);
  QString out;
  int pos = from;
  for (const auto& [off, len] : ARanges) {
    // Limits a range to what earlier ones left over, so no character is copied or replaced twice.
    const int s = std::clamp(off, pos, to);
    const int e = std::clamp(off + len, s, to);
    out += QStringView(old).mid(pos - from, s - pos);
    out += AText;
    pos = e;
  }
  out += QStringView(old).mid(pos - from);
  const int caretOff = CaretToOffset(caret_), anchorOff = CaretToOffset(anchor_);
  const TSyntaxCaret before = caret_;
  Splice(from, to - from, out);
  PushUndo({lastOffset_, lastRemoved_, lastInserted_, before});
  const int shift = TextLength() - total;
  // The mapping knows just the whole span, so a caret between two ranges goes to the end of the
  // span.
  SetCaretAnchor(OffsetToCaret(MapOffset(caretOff, from, to, shift)),
                 OffsetToCaret(MapOffset(anchorOff, from, to, shift)));
  Changed();
  return true;
}

// Serves undo and redo alike by swapping what a step inserted and removed. For an "x" typed
// between other letters at offset 5, undo removes it there, and the record of that removal is what
// redo reverses.
bool TSyntaxTextModel::ApplyHistory(std::deque<UndoStep>& AFrom, std::deque<UndoStep>& ATo) {
  if (readOnly_ || AFrom.empty()) return false;
  UndoStep step = std::move(AFrom.back());
  AFrom.pop_back();
  const TSyntaxCaret keep = caret_;
  Splice(step.Offset, int(step.Inserted.size()), step.Removed);
  // Pushed directly because PushUndo would clear the redo stack, which is the very stack being
  // filled or used here.
  ATo.push_back({lastOffset_, lastRemoved_, lastInserted_, keep});
  const TSyntaxCaret k = ClampCaret(keep);
  SetCaretAnchor(k, k);
  Changed();
  return true;
}

bool TSyntaxTextModel::Undo() { return ApplyHistory(undo_, redo_); }
bool TSyntaxTextModel::Redo() { return ApplyHistory(redo_, undo_); }

bool TSyntaxTextModel::FindNext(const QString& AText, bool ACaseSensitive, bool AWrap) {
  if (AText.isEmpty()) return false;
  TSyntaxCaret s, e;
  // Starting after the selection makes repeated calls go from match to match. The text searched
  // contains CR LF, so a pattern spanning lines needs the same breaks.
  const int from = GetSelection(s, e) ? CaretToOffset(e) : CaretToOffset(caret_);
  QString text = Text();
  QString pat = AText;
  if (!ACaseSensitive) {
    text = AsciiLower(text);
    pat = AsciiLower(pat);
  }
  qsizetype at = text.indexOf(pat, from);
  // The wrapped search covers the whole text again and may return the match already selected.
  if (at < 0 && AWrap) at = text.indexOf(pat, 0);
  if (at < 0) return false;
  SelectRange(OffsetToCaret(int(at)), OffsetToCaret(int(at + pat.size())));
  return true;
}

bool TSyntaxTextModel::Replace(const QString& AFind, const QString& AReplace, bool ACaseSensitive) {
  if (AFind.isEmpty()) return false;
  const QString sel = SelText();
  const bool same = ACaseSensitive ? sel == AFind : AsciiLower(sel) == AsciiLower(AFind);
  // A selection that already matches, for example from FindNext, is replaced in place. Otherwise
  // the next match is found and replaced in the same call.
  if (same && !sel.isEmpty()) return InsertText(AReplace);
  if (!FindNext(AFind, ACaseSensitive, true)) return false;
  return InsertText(AReplace);
}

// ---------------------------------------------------------------- outside line edits

void TSyntaxTextModel::ReplaceLines(int AFirst, int ARemove, const QStringList& ANew) {
  const int count = LineCount();
  AFirst = std::clamp(AFirst, 0, count);
  ARemove = std::clamp(ARemove, 0, count - AFirst);
  const int off = int(index_.OffsetOfLine(AFirst));
  const int end = int(index_.OffsetOfLine(AFirst + ARemove));
  QString ins;
  // Each entry gets its own break, and an entry containing breaks turns into several lines.
  for (const QString& l : ANew) ins += NormalizeLineBreaks(l) + kBreak;
  const TSyntaxCaret c = caret_, a = anchor_;
  const TSyntaxTextChange change = Splice(off, end - off, ins);
  // Must follow Splice, because RebaseTop reads the new text and lastRawRemoved_.
  RebaseTop(undo_, change);
  RebaseTop(redo_, change);
  SetCaretAnchor(c, a);
  Changed();
}

void TSyntaxTextModel::RebaseTop(std::deque<UndoStep>& AStack, const TSyntaxTextChange& E) {
  // The newest step turns the text before E into the text it restores; make it start from the
  // text after E. Both are single splices, so their union is one splice too.
  if (AStack.empty()) return;
  // Older steps need no change: applying this one brings back exactly the text they were recorded
  // against. The price is that it also reverts the outside edit.
  UndoStep& u = AStack.back();
  // These bounds, like e0 and e1, are offsets in the text before E. The union m0 to m1 also
  // includes whatever lies between the two edits. For a step at 2 to 4 and E at 6 to 8, it is 2 to
  // 8.
  const int u0 = u.Offset, u1 = u.Offset + int(u.Inserted.size());
  const int e0 = E.Offset, e1 = E.Offset + E.RemovedLen;
  const int m0 = std::min(u0, e0), m1 = std::max(u1, e1);
  const int shift = E.InsertedLen - E.RemovedLen;
  // The old text's [m0, m1): read from the new text outside E, from E's removed text inside it.
  const auto oldRange = [&](int from, int to) {
    QString out;
    if (from < e0) out += TextRange(from, std::min(to, e0) - from);
    if (to > e0 && from < e1) {
      const int a = std::max(from, e0), b = std::min(to, e1);
      out += QStringView(lastRawRemoved_).mid(a - e0, b - a);
    }
    if (to > e1) {
      const int a = std::max(from, e1);
      // Behind E the same characters now sit shift places further on.
      out += TextRange(a + shift, to - a);
    }
    return out;
  };
  // Surrounds the step's old text with the untouched parts of the union. If E lies within the
  // step's inserted text, both parts are empty and Removed stays as it was.
  QString removed = oldRange(m0, u0) + u.Removed + oldRange(u1, m1);
  // With the union 2 to 8 and a shift of 3, this covers nine characters from offset 2, the length
  // that undoing will replace.
  u.Inserted = TextRange(m0, m1 - m0 + shift);
  u.Removed = std::move(removed);
  u.Offset = m0;
}
