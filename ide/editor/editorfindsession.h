// The find and replace logic of an editor, without its window: the find state, the search scope
// (the whole text, or the range recorded when the find window opened), stepping with wrap-around,
// the "n of m" status, and replacements as range edits of the text model.
//
// The recorded range follows every change of the text: a change before it moves it, a change
// inside it (every replacement counts as inside) resizes it, a change across one of its ends clips
// it. A range shrunk to nothing finds nothing; only a range recorded empty means the whole text.
#pragma once

#include "ide/editor/editorfind.h"

#include <QString>

class TSyntaxTextModel;
struct TSyntaxTextChange;

struct TEditorFindStatus {
  int Current = 0;  // 1-based number of the match at the selection, 0 none
  int Total = 0;
  friend bool operator==(const TEditorFindStatus&, const TEditorFindStatus&) = default;
};

// "0 of 0", "3 of 12" or "— of 12" (English|Turkish, for the interface language to pick).
QString EditorFindStatusText(const TEditorFindStatus& AStatus);

class TEditorFindSession {
 public:
  explicit TEditorFindSession(TSyntaxTextModel& AModel);
  ~TEditorFindSession();
  TEditorFindSession(const TEditorFindSession&) = delete;
  TEditorFindSession& operator=(const TEditorFindSession&) = delete;

  QString FindText, ReplaceText;
  bool CaseSensitive = false, Regex = false, WholeWord = false, InSelection = false;

  // Records the current selection as the in-selection range (the find window opening).
  void RecordSelection();
  int RangeStart() const { return rangeStart_; }
  int RangeLength() const { return rangeLen_; }

  // Each gives false when nothing was found (AError holds the engine's message, if any).
  bool FindNext(bool AWrap, QString& AError);
  bool FindPrevious(bool AWrap, QString& AError);
  // Replaces the selected match (one undo step), then finds the next one.
  bool ReplaceCurrent(QString& AError);
  // Replaces every match in the scope as one undo step; -1 on an engine error.
  int ReplaceAll(QString& AError);
  TEditorFindStatus Status() const;

 private:
  TEditorFindOptions Options() const { return {CaseSensitive, WholeWord, Regex}; }
  bool ScopedToRange() const { return InSelection && !recordedEmpty_; }
  QString ScopeText(int& ABase) const;
  void SelectMatch(int ABase, const TEditorFindMatch& AMatch);
  void OnChange(const TSyntaxTextChange& AChange);

  TSyntaxTextModel& model_;
  int listener_ = 0;
  int rangeStart_ = 0, rangeLen_ = 0;
  bool recordedEmpty_ = true;
  int matchLen_ = -1;
};
