// The device sizes the design surface offers for the designed form.
#pragma once

#include <QString>

struct TIDEViewportPreset {
  QString Name;
  qint32 Width = 0;
  qint32 Height = 0;
};

int ViewportPresetCount();
// The preset at 0 .. count-1; any other index gives an empty name and 0 x 0.
TIDEViewportPreset GetViewportPreset(int AIndex);
// The first preset of exactly that size; the count ("custom") when none.
int FindViewportPreset(qint32 AWidth, qint32 AHeight);
