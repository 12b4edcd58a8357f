#pragma once
// The IDE form's compact copy of the dock layout, and the layout presets.

#include <QtGlobal>

enum TIDELayoutPreset : int { lpDefault, lpCode, lpDesign, lpEditorOnly };

struct TIDEPanelFlags {
  bool Structure = false;
  bool Inspector = false;
  bool Units = false;
  bool Assets = false;
  bool Palette = false;
  bool Messages = false;
  bool VersionControl = false;
  bool Debug = false;
  bool CloudTables = false;
  float LeftWidth = 0;
  float RightWidth = 0;
  float OutputHeight = 0;
  float StructureHeight = 0;
  float UnitsHeight = 0;

  // Fills the record for a preset; Version Control, Debug, Assets and Cloud tables stay.
  void ApplyPreset(TIDELayoutPreset APreset);

  bool operator==(const TIDEPanelFlags&) const = default;
};
