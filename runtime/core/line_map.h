#pragma once
// Which lines of a unit's engine text the runtime inserted (a `uses` clause, a form
// directive), and the mapping between engine lines and the lines of the text as stored.
// An inserted line reports as stored line 1 and takes no breakpoint.

#include <QVector>

class TQvLineMap {
public:
  // Records that a line was put in front of the text (every engine line shifts by one).
  void InsertAtTop();
  // Engine line -> stored line; an inserted line gives 1; lines below 1 stay as they are.
  int ToStored(int engineLine) const;
  // Stored line -> engine line; lines below 1 stay as they are.
  int ToEngine(int storedLine) const;
  bool IsInserted(int engineLine) const;
  int InsertedCount() const { return int(FInserted.size()); }
  bool IsEmpty() const { return FInserted.isEmpty(); }

private:
  QVector<int> FInserted;  // engine lines, ascending
};
