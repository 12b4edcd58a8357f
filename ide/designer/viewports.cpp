/*
 * Answers from a fixed table of screen sizes, by index or by exact size. A size that is not in the
 * table gives the row count, and passing that number on as an index gives the empty preset, so the
 * two functions fit together without a special case.
 */
#include "ide/designer/viewports.h"

#include <iterator>

namespace {

struct TPresetRow {
  const char* Name;
  qint32 Width, Height;
};

// Names are shown as they stand (not translated).
const TPresetRow kPresets[] = {
    {"Default (360 x 240)", 360, 240},
    {"Android (360 x 640)", 360, 640},
    {"Android (360 x 800)", 360, 800},
    {"Pixel (412 x 915)", 412, 915},
    {"iPhone SE (375 x 667)", 375, 667},
    {"iPhone 14/15 (390 x 844)", 390, 844},
    {"iPhone Pro Max (430 x 932)", 430, 932},
    {"iPad (768 x 1024)", 768, 1024},
};

}  // namespace

int ViewportPresetCount() { return int(std::size(kPresets)); }

TIDEViewportPreset GetViewportPreset(int AIndex) {
  if (AIndex < 0 || AIndex >= ViewportPresetCount()) return {};
  const TPresetRow& r = kPresets[AIndex];
  return {QString::fromUtf8(r.Name), r.Width, r.Height};
}

int FindViewportPreset(qint32 AWidth, qint32 AHeight) {
  for (int i = 0; i < ViewportPresetCount(); ++i)
    if (kPresets[i].Width == AWidth && kPresets[i].Height == AHeight) return i;
  // One past the last index, here 8, so it cannot be mistaken for a row.
  return ViewportPresetCount();
}
