#pragma once
// Where the IDE window docks its eleven panels: for each panel its side region, whether it is
// shown, its order in the region and its remembered slot height, plus the widths of the two side
// regions and the height of the bottom one. Persisted in "ide-dock.json" in the data folder. The
// model owns no controls and never raises: saving also runs while the IDE form is destroyed.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

struct TIDEPanelFlags;
enum TIDELayoutPreset : int;

enum TIDEDockRegion : int { drLeft, drRight, drBottom };

enum TIDEDockPanelId : int {
  dpStructure,
  dpInspector,
  dpUnits,
  dpAssets,
  dpPalette,
  dpMessages,
  dpVersionControl,
  dpDebug,
  dpDebugSession,
  dpCloudTables,
  dpCloudQuery,
};

inline constexpr int kDockPanelCount = 11;
inline constexpr int kDockRegionCount = 3;

struct TIDEDockPanelState {
  TIDEDockPanelId Id = dpStructure;
  bool Visible = false;
  TIDEDockRegion Region = drLeft;
  qint32 Order = 0;
  float Size = 0;  // remembered slot height in pixels; 0 = none

  bool operator==(const TIDEDockPanelState&) const = default;
};

// The plain title of a panel; "Panel" for a value outside the enumeration.
QString DockPanelTitle(TIDEDockPanelId AId);
// The file keys: "structure", ... and "left", "right", "bottom".
QString DockPanelKey(TIDEDockPanelId AId);
QString DockRegionKey(TIDEDockRegion ARegion);

class TIDEDockLayout {
public:
  static constexpr float kMinPanelSize = 40;     // SetPanelSize keeps only larger sizes
  static constexpr float kMovedPanelSize = 200;  // MoveTo gives a panel without size this one
  static constexpr float kMinSideWidth = 120;    // ApplyVisibilityFlags keeps only larger widths
  static constexpr float kMinFlagHeight = 80;    // ... and only larger heights

  TIDEDockLayout();

  void ResetDefault();
  TIDEDockPanelState GetPanel(TIDEDockPanelId AId) const;
  void SetVisible(TIDEDockPanelId AId, bool AVisible);
  void SetPanelSize(TIDEDockPanelId AId, float ASize);
  void MoveTo(TIDEDockPanelId AId, TIDEDockRegion ARegion);
  // The visible panels of the region in display order (order, then id); returns their count.
  int PanelsInRegion(TIDEDockRegion ARegion, std::vector<TIDEDockPanelId>& AIds) const;
  bool RegionHasVisible(TIDEDockRegion ARegion) const;
  void ApplyPreset(TIDELayoutPreset APreset);
  void ToFlags(TIDEPanelFlags& AFlags) const;
  void ApplyVisibilityFlags(const TIDEPanelFlags& AFlags);

  float LeftWidth = 260;
  float RightWidth = 260;
  float BottomHeight = 160;

  // The path of "ide-dock.json"; the data folder is created when it can be (the path is
  // returned even when it cannot).
  static QString DefaultLayoutPath();
  // Writes the file atomically; false (and a WARN in the log) when it cannot be written.
  bool SaveToFile(const QString& APath) const;
  // Overlays the file on the current state. A missing, unreadable or malformed file keeps the
  // state (an unreadable one WARNs); wrong or unknown values keep their fields.
  void LoadFromFile(const QString& APath);

  // The file's bytes (UTF-8 with byte-order mark, compact JSON) and the overlay of such bytes.
  QByteArray ToBytes() const;
  void LoadFromBytes(const QByteArray& ABytes);

  bool operator==(const TIDEDockLayout&) const = default;

private:
  TIDEDockPanelState& Panel(TIDEDockPanelId AId);
  std::array<TIDEDockPanelState, kDockPanelCount> FPanels;
};
