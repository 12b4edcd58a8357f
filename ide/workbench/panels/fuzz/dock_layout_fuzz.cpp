// Fuzz target: any bytes as the content of "ide-dock.json". The overlay never raises; the layout
// it gives saves, reloads over the defaults to the same state, and saves to the same bytes.
#include "ide/workbench/panels/docklayout.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  TIDEDockLayout layout;
  layout.LoadFromBytes(bytes);
  const QByteArray saved = layout.ToBytes();
  TIDEDockLayout again;
  again.LoadFromBytes(saved);
  if (!(again == layout) || again.ToBytes() != saved) std::abort();
  return 0;
}
