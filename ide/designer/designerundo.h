// Undo and redo store of the form designer: whole snapshots of a form unit's state as text
// (form text, event bindings, selected names). Only the number of undo entries is limited.
#pragma once

#include <QString>
#include <vector>

struct TIDEDesignerSnapshot {
  QString Dfm;
  QString Events;
  // Names of the selected controls, comma-separated, primary last.
  QString Selection;
};

class TIDEDesignerUndo {
public:
  static constexpr int kDefaultDepth = 50;
  // A depth of 0 or below gives the default.
  explicit TIDEDesignerUndo(int AMaxDepth = kDefaultDepth);

  void Clear();
  // The state before an edit; one equal in form text and events (case-sensitive) to the last
  // entry changes nothing (not even the redo list). Otherwise the redo list is emptied.
  void Push(const QString& ADfm, const QString& AEvents, const QString& ASelection);
  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  bool Undo(const QString& ACurrentDfm, const QString& ACurrentEvents, const QString& ACurrentSelection,
            TIDEDesignerSnapshot& ARestore);
  bool Redo(const QString& ACurrentDfm, const QString& ACurrentEvents, const QString& ACurrentSelection,
            TIDEDesignerSnapshot& ARestore);

  int MaxDepth() const { return FMaxDepth; }
  int UndoCount() const { return int(FUndo.size()); }
  int RedoCount() const { return int(FRedo.size()); }
  // The bytes the snapshots' texts take.
  qint64 MemoryBytes() const;

private:
  std::vector<TIDEDesignerSnapshot> FUndo, FRedo;
  int FMaxDepth;
};
