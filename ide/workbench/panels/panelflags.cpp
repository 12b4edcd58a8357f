/*
 * Sets common sizes first, then lets the chosen preset switch panels and override only the sizes
 * that differ, so lpCode ends with widths 260 and 240 and an output height of 180.
 */
#include "ide/workbench/panels/panelflags.h"

void TIDEPanelFlags::ApplyPreset(TIDELayoutPreset APreset)
{
  LeftWidth = 260;
  RightWidth = 260;
  OutputHeight = 160;
  StructureHeight = 250;
  UnitsHeight = 200;
  auto show = [this](bool structure, bool inspector, bool units, bool palette, bool messages) {
    Structure = structure;
    Inspector = inspector;
    Units = units;
    Palette = palette;
    Messages = messages;
  };
  switch (APreset) {
  case lpCode:
    show(false, false, true, false, true);
    RightWidth = 240;
    OutputHeight = 180;
    break;
  case lpDesign:
    show(true, true, true, true, true);
    LeftWidth = 280;
    RightWidth = 280;
    StructureHeight = 240;
    UnitsHeight = 180;
    break;
  case lpEditorOnly:
    show(false, false, false, false, false);
    break;
  // Takes lpDefault and any value outside the enum.
  default:
    show(true, true, true, true, true);
    break;
  }
}
