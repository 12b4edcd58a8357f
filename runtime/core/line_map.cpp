/*
 * Keeps the engine line numbers of inserted lines and converts by counting them.
 */
#include "runtime/core/line_map.h"

void TQvLineMap::InsertAtTop() {
  for (int& l : FInserted) ++l;
  FInserted.prepend(1);
}

bool TQvLineMap::IsInserted(int engineLine) const { return FInserted.contains(engineLine); }

int TQvLineMap::ToStored(int engineLine) const {
  if (engineLine < 1) return engineLine;
  int before = 0;
  for (int l : FInserted) {
    if (l == engineLine) return 1;
    if (l < engineLine) ++before;
  }
  return engineLine - before;
}

int TQvLineMap::ToEngine(int storedLine) const {
  if (storedLine < 1) return storedLine;
  int engine = storedLine;
  for (int l : FInserted)
    if (l <= engine) ++engine;
  return engine;
}
