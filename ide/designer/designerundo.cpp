/*
 * Keeps two lists of snapshots, the newest at the back. Push records the state before an edit,
 * while Undo and Redo run the same MoveOne with the lists swapped, so the state the caller hands
 * in becomes the entry that leads back.
 */
#include "ide/designer/designerundo.h"

TIDEDesignerUndo::TIDEDesignerUndo(int AMaxDepth) : FMaxDepth(AMaxDepth > 0 ? AMaxDepth : kDefaultDepth) {}

void TIDEDesignerUndo::Clear() {
  FUndo.clear();
  FRedo.clear();
}

void TIDEDesignerUndo::Push(const QString& ADfm, const QString& AEvents, const QString& ASelection) {
  // The selection is not compared: a push that differs only in its selection adds no entry.
  if (!FUndo.empty() && FUndo.back().Dfm == ADfm && FUndo.back().Events == AEvents) return;
  FUndo.push_back({ADfm, AEvents, ASelection});
  while (int(FUndo.size()) > FMaxDepth) FUndo.erase(FUndo.begin());
  FRedo.clear();
}

namespace {

// Each move takes one entry off one list and adds one to the other, so both together stay within
// FMaxDepth without a check here.
bool MoveOne(std::vector<TIDEDesignerSnapshot>& from, std::vector<TIDEDesignerSnapshot>& to, const QString& dfm,
             const QString& events, const QString& selection, TIDEDesignerSnapshot& restore) {
  restore = {};
  if (from.empty()) return false;
  to.push_back({dfm, events, selection});
  restore = std::move(from.back());
  from.pop_back();
  return true;
}

}  // namespace

bool TIDEDesignerUndo::Undo(const QString& ACurrentDfm, const QString& ACurrentEvents,
                            const QString& ACurrentSelection, TIDEDesignerSnapshot& ARestore) {
  return MoveOne(FUndo, FRedo, ACurrentDfm, ACurrentEvents, ACurrentSelection, ARestore);
}

bool TIDEDesignerUndo::Redo(const QString& ACurrentDfm, const QString& ACurrentEvents,
                            const QString& ACurrentSelection, TIDEDesignerSnapshot& ARestore) {
  return MoveOne(FRedo, FUndo, ACurrentDfm, ACurrentEvents, ACurrentSelection, ARestore);
}

qint64 TIDEDesignerUndo::MemoryBytes() const {
  qint64 total = 0;
  for (const auto* list : {&FUndo, &FRedo})
    for (const auto& s : *list) total += (s.Dfm.size() + s.Events.size() + s.Selection.size()) * 2;
  return total;
}
