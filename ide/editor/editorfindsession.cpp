/*
 * Drives find and replace over a text model. Each operation takes its text from ScopeText,
 * searches it with positions relative to the scope, and adds the scope's base before it selects or
 * edits in the model. The model's selection serves as the cursor: searches start from it, and a
 * hit moves it. A listener adjusts the recorded range on text changes, so the model must outlive
 * the session, whose destructor removes that listener.
 */
#include "ide/editor/editorfindsession.h"

#include "ide/editor/syntaxtextmodel.h"

#include <algorithm>

QString EditorFindStatusText(const TEditorFindStatus& AStatus) {
  if (AStatus.Total <= 0) return QStringLiteral("0 of 0|0 / 0");
  if (AStatus.Current > 0)
    return QStringLiteral("%1 of %2|%1 / %2").arg(AStatus.Current).arg(AStatus.Total);
  return QStringLiteral("\u2014 of %1|\u2014 / %1").arg(AStatus.Total);
}

TEditorFindSession::TEditorFindSession(TSyntaxTextModel& AModel) : model_(AModel) {
  listener_ = model_.AddTextChangeListener([this](const TSyntaxTextChange& c) { OnChange(c); });
}

TEditorFindSession::~TEditorFindSession() { model_.RemoveTextChangeListener(listener_); }

void TEditorFindSession::RecordSelection() {
  rangeStart_ = model_.SelStart();
  rangeLen_ = model_.SelLength();
  recordedEmpty_ = rangeLen_ == 0;
}

void TEditorFindSession::OnChange(const TSyntaxTextChange& c) {
  const int s = rangeStart_, e = rangeStart_ + rangeLen_;
  const int o = c.Offset, r = c.RemovedLen, d = c.InsertedLen - c.RemovedLen;
  const bool editsStart = o == s && r > 0;
  if (o >= e && !editsStart) return;  // after the range (an insertion at its end stays outside)
  // For a range that is not empty, a pure insertion exactly at its start also lands here: the
  // range moves along and the new text stays outside.
  if (o + r <= s && !editsStart) {    // before it: moved
    rangeStart_ += d;
    return;
  }
  if (o >= s && o + r <= e) {  // inside (every replacement of a match counts here): resized
    rangeLen_ = std::max(0, rangeLen_ + d);
    return;
  }
  // Across an end: what the change removed is cut from the range; inserted text stays outside.
  if (o < s) {
    // With a range from 10 to 20, replacing 4 units at 8 by 1 gives start 9 and length 8, which is
    // the old text from 12 to 20.
    rangeStart_ = o + c.InsertedLen;
    rangeLen_ = std::max(0, e - (o + r));
  } else {
    rangeLen_ = std::max(0, o - s);
  }
}

QString TEditorFindSession::ScopeText(int& ABase) const {
  const QString text = model_.Text();
  if (!ScopedToRange()) {
    ABase = 0;
    return text;
  }
  ABase = std::clamp(rangeStart_, 0, int(text.size()));
  return text.mid(ABase, std::clamp(rangeLen_, 0, int(text.size()) - ABase));
}

void TEditorFindSession::SelectMatch(int ABase, const TEditorFindMatch& AMatch) {
  // ReplaceCurrent compares this with the selection's length. It starts at -1, so nothing is
  // replaced before a first find.
  matchLen_ = AMatch.Length;
  const int start = ABase + AMatch.Index - 1;
  model_.SelectRange(model_.OffsetToCaret(start), model_.OffsetToCaret(start + AMatch.Length));
}

bool TEditorFindSession::FindNext(bool AWrap, QString& AError) {
  AError.clear();
  if (FindText.isEmpty()) return false;
  int base = 0;
  const QString scope = ScopeText(base);
  const bool scoped = ScopedToRange();
  if (scoped && scope.isEmpty()) return false;  // a range shrunk to nothing
  const int selStart = model_.SelStart(), selLen = model_.SelLength();
  // The search goes on from the end of the selection. A selection outside the scope is pulled to
  // the scope's nearer end below.
  int from = selStart + selLen - base;
  if (from < 0 || from > scope.size()) from = from < 0 ? 0 : int(scope.size());
  TEditorFindMatch m;
  bool found = EditorFindForward(scope, FindText, from, Options(), m, AError);
  if (found && m.Length == 0 && m.Index - 1 == from && selLen == 0) {
    // Sitting on this empty match already: it is the current one, go on one code point.
    const int next = from + ((from + 1 < scope.size() && scope[from].isHighSurrogate() && scope[from + 1].isLowSurrogate()) ? 2 : 1);
    const TEditorFindMatch here = m;
    // For $ with the caret at the end of "ab", next is 3 and the size 2. Without the size check
    // the search would clamp 3 to 2 and report the same match as a new one, even with no wrap
    // asked for.
    found = next <= scope.size() && EditorFindForward(scope, FindText, next, Options(), m, AError);
    if (!found && AError.isEmpty() && AWrap) {
      found = EditorFindForward(scope, FindText, 0, Options(), m, AError);
      if (!found) m = here, found = AError.isEmpty();
    }
  } else if (!found && AError.isEmpty() && AWrap) {
    found = EditorFindForward(scope, FindText, 0, Options(), m, AError);
  }
  if (!found) return false;
  SelectMatch(base, m);
  return true;
}

bool TEditorFindSession::FindPrevious(bool AWrap, QString& AError) {
  AError.clear();
  if (FindText.isEmpty()) return false;
  int base = 0;
  const QString scope = ScopeText(base);
  if (ScopedToRange() && scope.isEmpty()) return false;
  // The selected match starts exactly here, and the backward search takes only starts below it, so
  // it does not find the same match again.
  const int from = std::clamp(model_.SelStart() - base, 0, int(scope.size()));
  TEditorFindMatch m;
  bool found = EditorFindBackward(scope, FindText, from, Options(), m, AError);
  if (!found && AError.isEmpty() && AWrap)
    found = EditorFindBackward(scope, FindText, int(scope.size()) + 1, Options(), m, AError);
  if (!found) return false;
  SelectMatch(base, m);
  return true;
}

TEditorFindStatus TEditorFindSession::Status() const {
  if (FindText.isEmpty()) return {};
  int base = 0;
  const QString scope = ScopeText(base);
  if (ScopedToRange() && scope.isEmpty()) return {};
  QString err;
  int ordinal = 0, count = 0;
  EditorMatchOrdinal(scope, FindText, model_.SelStart() - base, Options(), ordinal, count, err);
  // An error gives an empty status rather than the count reached so far.
  if (!err.isEmpty()) return {};
  return {ordinal, count};
}

bool TEditorFindSession::ReplaceCurrent(QString& AError) {
  AError.clear();
  if (FindText.isEmpty()) return false;
  bool replaced = false;
  // A selection of another length is not the last match, so it is left alone. With an equal
  // length, the present pattern must still have a match that holds the selection's start.
  if (model_.SelLength() == matchLen_) {
    int base = 0;
    const QString scope = ScopeText(base);
    int ordinal = 0, count = 0;
    EditorMatchOrdinal(scope, FindText, model_.SelStart() - base, Options(), ordinal, count, AError);
    if (!AError.isEmpty()) return false;
    if (ordinal > 0) replaced = model_.ReplaceRange(model_.SelStart(), model_.SelLength(), ReplaceText, true);
  }
  // Runs even when nothing was replaced, so a call with no match selected acts as a find. Its
  // result is dropped: the return value tells only whether text was replaced.
  FindNext(true, AError);
  return replaced;
}

int TEditorFindSession::ReplaceAll(QString& AError) {
  AError.clear();
  if (FindText.isEmpty()) return 0;
  int base = 0;
  const QString scope = ScopeText(base);
  if (ScopedToRange() && scope.isEmpty()) return 0;
  std::vector<std::pair<int, int>> ranges;
  if (!EditorCollectReplaceRanges(scope, FindText, 0, int(scope.size()), Options(), ranges, AError)) return -1;
  if (ranges.empty()) return 0;
  // The ranges count from the scope's start, while the model expects offsets in the whole text.
  for (auto& r : ranges) r.first += base;
  model_.ReplaceRanges(ranges, ReplaceText);
  return int(ranges.size());
}
