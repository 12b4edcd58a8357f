// The code editor's text model, without any display: lines, caret and selection, the editing
// commands, the undo history and the per-line tokens.
//
// Lines are kept in one array with an index of line lengths; linear offsets count every line break
// as two characters (the text form puts CR LF after every line, the last one included). An edit is a
// splice of the text form that touches only the lines it changes. Undo records hold what a step
// removed and inserted (64 steps deep); end-of-line comment states are kept for every line and
// re-derived after an edit only until a line ends in the state it had before; tokens are made on
// demand and cached for the lines asked for.
//
// The caret never rests inside a surrogate pair: clamping moves it to the pair's start and every
// step crosses whole pairs. Columns still count UTF-16 code units.
#pragma once

#include "ide/editor/lineindex.h"
#include "ide/editor/syntaxtypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

// One splice of the text form, as observers see it.
struct TSyntaxTextChange {
  int Offset = 0;        // where it starts (old and new text agree before it)
  int RemovedLen = 0;    // code units removed from the old text
  int InsertedLen = 0;   // code units inserted in their place
  int FirstLine = 0;     // first line replaced
  int RemovedLines = 0;  // lines replaced in the old text, from FirstLine
  int InsertedLines = 0; // lines standing in their place
  int LastRestyledLine = 0;  // the last line whose tokens may differ (comment states carried on)
};

class TSyntaxTextModel {
 public:
  static constexpr int kUndoDepth = 64;
  static constexpr int kMinTabSize = 1;
  static constexpr int kMaxTabSize = 8;
  static constexpr int kTokenCacheLines = 1024;

  TSyntaxTextModel();

  // ---- text ----
  int LineCount() const { return int(lines_.size()); }
  QString LineText(int ALine) const;  // empty outside the text
  int LineLength(int ALine) const;
  int LongestLineLength() const { return index_.LongestLength(); }
  QString Text() const;  // CR LF after every line
  int TextLength() const { return int(index_.TotalLength()); }
  // Copy(Text, AOffset + 1, ALength), read from the lines.
  QString TextRange(int AOffset, int ALength) const;
  QStringList LinesList() const;

  // Replaces the whole text as one undoable step; caret and anchor go to (0,0).
  void SetText(const QString& AText);
  // Loads a text with an empty history (a different document).
  void SetContent(const QString& AText);
  void ClearUndo();
  // Bumped by every change of the text.
  uint64_t ContentRevision() const { return revision_; }

  // ---- language and tokens ----
  TSyntaxLanguage Language() const { return language_; }
  void SetLanguage(TSyntaxLanguage ALanguage);
  TSyntaxTokens LineTokens(int ALine) const;  // empty outside the text
  bool LineEndState(int ALine) const;         // False outside the text

  // ---- positions ----
  TSyntaxCaret ClampCaret(TSyntaxCaret ACaret) const;
  int CaretToOffset(TSyntaxCaret ACaret) const;
  TSyntaxCaret OffsetToCaret(int AOffset) const;

  TSyntaxCaret Caret() const { return caret_; }
  TSyntaxCaret Anchor() const { return anchor_; }
  bool HasSelection() const;
  // Ordered, clamped selection ends; true when non-empty.
  bool GetSelection(TSyntaxCaret& AStart, TSyntaxCaret& AEnd) const;
  int SelStart() const;
  int SelLength() const;
  QString SelText() const;
  void SetSelStart(int AValue);
  void SetSelLength(int AValue);

  void SetCaret(TSyntaxCaret ACaret, bool AExtend = false);
  void SelectRange(TSyntaxCaret AStart, TSyntaxCaret AEnd);
  void MoveCaret(int ADeltaLine, int ADeltaCol, bool AExtend);
  void MoveCaretByWord(bool AForward, bool AExtend);
  void SelectWordAt(TSyntaxCaret ACaret);
  void SelectLine(int ALine);
  void SelectedLineRange(int& AFirst, int& ALast) const;
  void ExtendLineSelection(int ADelta);

  // ---- editing (each does nothing when read-only; true when the text changed) ----
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool AValue) { readOnly_ = AValue; }
  int TabSize() const { return tabSize_; }
  void SetTabSize(int AValue);

  bool InsertText(const QString& AText);
  bool DeleteSelection();
  bool Backspace();
  bool DeleteForward();
  bool DeleteWord(bool AForward);
  bool CopySelectedLines(int ADelta);
  bool MoveSelectedLines(int ADelta);
  bool ToggleComment();
  bool IndentSelection(bool AUnindent);
  QString LineCommentToken() const;

  // Replaces [AOffset, AOffset + ALength) by AText (taken literally) as one undo step. Caret and
  // anchor follow the edit (positions after it move with the text); with ASelect the inserted text
  // is selected instead.
  bool ReplaceRange(int AOffset, int ALength, const QString& AText, bool ASelect);
  // Replaces every range (ascending, not overlapping) by AText as one undo step and one change.
  bool ReplaceRanges(const std::vector<std::pair<int, int>>& ARanges, const QString& AText);

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  int UndoDepth() const { return int(undo_.size()); }
  bool Undo();
  bool Redo();

  // The simple search of the control itself (the find bar has its own).
  bool FindNext(const QString& AText, bool ACaseSensitive, bool AWrap);
  bool Replace(const QString& AFind, const QString& AReplace, bool ACaseSensitive);

  // ---- changes made to single lines from outside (the host's line list) ----
  // Replace lines [AFirst, AFirst + ARemove) by ANew (lines without breaks). No undo step of their
  // own: the history stays consistent with the new text. At least one line always remains.
  void ReplaceLines(int AFirst, int ARemove, const QStringList& ANew);

  // ---- observers ----
  std::function<void(const TSyntaxTextChange&)> OnTextChange;  // every splice
  std::function<void()> OnChange;                              // every command that changed the text
  std::function<void()> OnCaretChange;                         // caret or anchor moved
  // Further observers of every splice (a find session tracking its range, ...).
  int AddTextChangeListener(std::function<void(const TSyntaxTextChange&)> AListener);
  void RemoveTextChangeListener(int AId);

 private:
  struct UndoStep {
    int Offset = 0;
    QString Removed;
    QString Inserted;
    TSyntaxCaret Caret;
  };

  // Text[0, off) + ins + Text[off + removeLen, end), ins in CR LF form; returns the change.
  TSyntaxTextChange Splice(int AOffset, int ARemoveLen, const QString& AInsert);
  // A splice recorded as one undo step (pushes, trims, clears redo).
  void EditStep(int AOffset, int ARemoveLen, const QString& AInsert);
  void PushUndo(UndoStep AStep);
  void Changed();
  void CaretMoved();
  void SetCaretAnchor(TSyntaxCaret ACaret, TSyntaxCaret AAnchor);
  // Re-derives comment states from AFrom; returns the last line looked at.
  int RebuildStates(int AFrom, int ANewLines);
  void RebuildAll();
  void AssignLines(const QStringList& ALines);
  // Replaces lines [AFirst, ALast] by ANew as one undo step.
  bool ReplaceLineBlock(int AFirst, int ALast, const QStringList& ANew);
  // Re-anchors the newest step of a history after a splice that has no step of its own.
  void RebaseTop(std::deque<UndoStep>& AStack, const TSyntaxTextChange& AChange);
  bool ApplyHistory(std::deque<UndoStep>& AFrom, std::deque<UndoStep>& ATo);
  int CharClassAt(int ALine, int ACol) const;

  std::vector<QString> lines_;
  TLineIndex index_;
  std::vector<uint8_t> states_;
  mutable std::unordered_map<int, TSyntaxTokens> tokens_;
  TSyntaxLanguage language_ = TSyntaxLanguage::slPascal;
  TSyntaxCaret caret_, anchor_;
  bool readOnly_ = false;
  int tabSize_ = 2;
  std::deque<UndoStep> undo_, redo_;
  uint64_t revision_ = 0;
  std::vector<std::pair<int, std::function<void(const TSyntaxTextChange&)>>> listeners_;
  int nextListenerId_ = 1;
  void Notify(const TSyntaxTextChange& AChange);
  // The last splice: its undo record (trimmed to the difference) and the text it removed as asked.
  int lastOffset_ = 0;
  QString lastRemoved_, lastInserted_, lastRawRemoved_;
};

// Splits a text at CR LF, CR or LF; a trailing break makes no extra line; at least one line.
QStringList SplitSyntaxLines(const QString& AText);
// CR LF and lone CR become LF, then every LF becomes CR LF.
QString NormalizeLineBreaks(const QString& AText);
