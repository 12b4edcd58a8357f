/*
 * Holds one state record per dock panel in an array indexed by panel id, beside three region
 * extents, and converts it to ordered region lists, panel flags and a JSON text. Defaults come
 * from a constant table that the same ids index, so the table, the enumeration and the array must
 * keep one order. Loading overlays a file on the current state, so a field the file lacks keeps
 * whatever was set before. The two cloud panels count as one when presets, flags or a file are
 * applied: the tables panel ends hidden and the query panel carries the visibility.
 */
#include "ide/workbench/panels/docklayout.h"

#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "ide/workbench/panels/panelflags.h"
#include "platform/json/json.h"
#include "platform/os/paths.h"

#include <QFile>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <exception>

namespace {

// Key is the name stored in the layout file, so changing one makes entries saved under the old key
// go unmatched on loading. A Size of 0 means no remembered height.
struct PanelDefault {
  const char* Key;
  const char* Title;
  TIDEDockRegion Region;
  bool Visible;
  qint32 Order;
  float Size;
};

// Rows must follow the order of TIDEDockPanelId. Orders may repeat within a region: Structure and
// Units both have 0 on the left, and the lower id then comes first.
constexpr PanelDefault kPanelDefaults[kDockPanelCount] = {
    {"structure", "Structure", drLeft, true, 0, 240},
    {"inspector", "Object Inspector", drLeft, true, 1, 0},
    {"units", "Units", drLeft, true, 0, 200},
    {"assets", "Assets", drLeft, false, 3, 0},
    {"palette", "Palette", drRight, true, 0, 0},
    {"messages", "Messages", drBottom, true, 0, 0},
    {"versionControl", "Version Control", drLeft, false, 1, 0},
    {"debug", "Debug", drLeft, false, 2, 280},
    {"debugSession", "Session", drRight, false, 1, 0},
    {"cloudTables", "Cloud tables", drLeft, false, 4, 0},
    {"cloudQuery", "SQL", drRight, false, 2, 0},
};

// Indexed by TIDEDockRegion, both when writing and when a matched index is cast back to a region.
constexpr const char* kRegionKeys[kDockRegionCount] = {"left", "right", "bottom"};

// Takes an int because an enumeration value can hold a number outside its named constants, and the
// ids are used as array indexes.
bool ValidId(int AId) { return AId >= 0 && AId < kDockPanelCount; }

// Shortest text that reads back to the same float; JSON has no NaN or infinity, so those are
// written as 0.
QByteArray FloatText(float AValue)
{
  if (!std::isfinite(AValue))
    return QByteArrayLiteral("0");
  char buf[64];
  // to_chars ignores the locale, so the decimal mark is always a point, and it adds no terminating
  // zero; the length comes from the returned end pointer.
  const auto res = std::to_chars(buf, buf + sizeof buf, AValue);
  return QByteArray(buf, int(res.ptr - buf));
}

// Beyond this magnitude a double no longer rounds to a finite float (the largest float plus half
// a unit in its last place); a plain conversion of such a value is undefined.
constexpr double kFloatRoundLimit = double(FLT_MAX) + 0x1p103;

// A JSON number that a 32-bit float holds: finite and within the float range (a value that
// rounds to the largest float, such as its shortest text, counts).
bool ReadFloat(const JsonValue* AValue, float& AOut)
{
  // On every failure AOut stays untouched, which lets callers pass a live field and ignore the
  // result.
  if (!AValue || !AValue->IsNumber())
    return false;
  const double v = AValue->AsFloat();
  // The limit itself is refused too: exactly halfway, rounding to even would give infinity.
  if (!std::isfinite(v) || std::fabs(v) >= kFloatRoundLimit)
    return false;
  // Values between FLT_MAX and the limit are clamped with their sign instead of converted. For
  // example, 3.4028235e38 lies just above FLT_MAX as a double and becomes FLT_MAX.
  AOut = std::fabs(v) > double(FLT_MAX) ? std::copysign(FLT_MAX, float(v > 0 ? 1 : -1)) : float(v);
  return true;
}

// An integral JSON number within 32 bits (an integral float such as 3.0 counts).
bool ReadOrder(const JsonValue* AValue, qint32& AOut)
{
  if (!AValue || !AValue->IsNumber())
    return false;
  double v;
  if (AValue->IsInteger()) {
    const qint64 i = AValue->AsInteger();
    if (i < INT32_MIN || i > INT32_MAX)
      return false;
    AOut = qint32(i);
    return true;
  }
  v = AValue->AsFloat();
  // The range is checked before the cast, which would be undefined outside it. 3.0 passes and
  // gives 3, while 2.5 fails the trunc test.
  if (!std::isfinite(v) || v != std::trunc(v) || v < double(INT32_MIN) || v > double(INT32_MAX))
    return false;
  AOut = qint32(v);
  return true;
}

// Returns the index of the first key equal to the text, ignoring case, or -1. The index doubles as
// the panel id or region number.
int MatchKey(const QString& AText, const char* const* AKeys, int ACount)
{
  for (int i = 0; i < ACount; ++i)
    if (AText.compare(QLatin1String(AKeys[i]), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

} // namespace

QString DockPanelTitle(TIDEDockPanelId AId)
{
  return ValidId(AId) ? QString::fromLatin1(kPanelDefaults[AId].Title) : QStringLiteral("Panel");
}

QString DockPanelKey(TIDEDockPanelId AId)
{
  return ValidId(AId) ? QString::fromLatin1(kPanelDefaults[AId].Key) : QString();
}

QString DockRegionKey(TIDEDockRegion ARegion)
{
  return ARegion >= 0 && ARegion < kDockRegionCount ? QString::fromLatin1(kRegionKeys[ARegion]) : QString();
}

// Needed beyond the member initialisers: a default record carries the id dpStructure, and only the
// reset gives each slot its own id.
TIDEDockLayout::TIDEDockLayout() { ResetDefault(); }

void TIDEDockLayout::ResetDefault()
{
  for (int i = 0; i < kDockPanelCount; ++i) {
    const PanelDefault& d = kPanelDefaults[i];
    // Id always equals the array index; MoveTo and PanelsInRegion rely on this.
    FPanels[i] = TIDEDockPanelState{TIDEDockPanelId(i), d.Visible, d.Region, d.Order, d.Size};
  }
  LeftWidth = 260;
  RightWidth = 260;
  BottomHeight = 160;
}

// Does no range check, so callers pass a constant or test ValidId first.
TIDEDockPanelState& TIDEDockLayout::Panel(TIDEDockPanelId AId) { return FPanels[size_t(AId)]; }

TIDEDockPanelState TIDEDockLayout::GetPanel(TIDEDockPanelId AId) const
{
  // An invalid id yields a default record: hidden, on the left, with the id dpStructure.
  return ValidId(AId) ? FPanels[size_t(AId)] : TIDEDockPanelState{};
}

void TIDEDockLayout::SetVisible(TIDEDockPanelId AId, bool AVisible)
{
  if (ValidId(AId))
    Panel(AId).Visible = AVisible;
}

void TIDEDockLayout::SetPanelSize(TIDEDockPanelId AId, float ASize)
{
  // The comparison is strict, so 40 is ignored and 41 is stored; NaN fails it as well.
  if (ValidId(AId) && ASize > kMinPanelSize)
    Panel(AId).Size = ASize;
}

void TIDEDockLayout::MoveTo(TIDEDockPanelId AId, TIDEDockRegion ARegion)
{
  if (!ValidId(AId) || ARegion < 0 || ARegion >= kDockRegionCount)
    return;
  TIDEDockPanelState& p = Panel(AId);
  // Moving a panel to the region it is already in changes nothing, so a hidden panel stays hidden.
  if (p.Region == ARegion)
    return;
  p.Region = ARegion;
  bool any = false;
  qint32 highest = 0;
  // Hidden panels count too, so they keep their places for when they are shown again. With the
  // defaults, moving Palette to the left finds 4 as the highest order and gives it 5. The flag any
  // lets negative orders count: a sole neighbour at -3 gives -2.
  for (const TIDEDockPanelState& other : FPanels)
    if (other.Id != AId && other.Region == ARegion && (!any || other.Order > highest)) {
      highest = other.Order;
      any = true;
    }
  // One past the highest; a region already at the top of the range keeps that order.
  p.Order = !any ? 0 : (highest == INT32_MAX ? highest : highest + 1);
  if (p.Size <= 0)
    p.Size = kMovedPanelSize;
  p.Visible = true;
}

int TIDEDockLayout::PanelsInRegion(TIDEDockRegion ARegion, std::vector<TIDEDockPanelId>& AIds) const
{
  AIds.clear();
  for (const TIDEDockPanelState& p : FPanels)
    if (p.Visible && p.Region == ARegion)
      AIds.push_back(p.Id);
  // Stable insertion sort by order: equal orders keep id order.
  for (size_t i = 1; i < AIds.size(); ++i) {
    const TIDEDockPanelId id = AIds[i];
    size_t j = i;
    // Default left region: the ids start as Structure (0), Inspector (1), Units (0). Units passes
    // Inspector and stops at Structure, since 0 > 0 is false, giving Structure, Units, Inspector.
    while (j > 0 && FPanels[size_t(AIds[j - 1])].Order > FPanels[size_t(id)].Order) {
      AIds[j] = AIds[j - 1];
      --j;
    }
    AIds[j] = id;
  }
  return int(AIds.size());
}

bool TIDEDockLayout::RegionHasVisible(TIDEDockRegion ARegion) const
{
  std::vector<TIDEDockPanelId> ids;
  return PanelsInRegion(ARegion, ids) > 0;
}

// Changes visibility and, except for lpEditorOnly, the three extents. Each panel's region, order
// and size come out as they went in.
void TIDEDockLayout::ApplyPreset(TIDELayoutPreset APreset)
{
  const auto saved = FPanels;
  // Read before anything changes, so either cloud panel being shown leaves the query panel shown
  // afterwards.
  const bool cloudShown = saved[dpCloudTables].Visible || saved[dpCloudQuery].Visible;

  bool shownFixed = true;   // Structure, Inspector, Palette
  bool shownEditor = true;  // Units, Messages
  switch (APreset) {
  case lpCode:
    LeftWidth = 240;
    RightWidth = 240;
    BottomHeight = 180;
    shownFixed = false;
    break;
  case lpDesign:
    LeftWidth = 280;
    RightWidth = 280;
    BottomHeight = 160;
    break;
  case lpEditorOnly:
    shownFixed = false;
    shownEditor = false;
    break;
  default:
    LeftWidth = 260;
    RightWidth = 260;
    BottomHeight = 160;
    break;
  }
  Panel(dpStructure).Visible = shownFixed;
  Panel(dpInspector).Visible = shownFixed;
  Panel(dpPalette).Visible = shownFixed;
  Panel(dpUnits).Visible = shownEditor;
  Panel(dpMessages).Visible = shownEditor;

  for (int i = 0; i < kDockPanelCount; ++i) {
    FPanels[i].Region = saved[i].Region;
    FPanels[i].Order = saved[i].Order;
    if (saved[i].Size > 0)
      FPanels[i].Size = saved[i].Size;
  }
  // These panels belong to no preset and keep their visibility.
  for (TIDEDockPanelId id : {dpVersionControl, dpDebug, dpDebugSession, dpAssets})
    Panel(id).Visible = saved[id].Visible;
  Panel(dpCloudTables).Visible = false;
  Panel(dpCloudQuery).Visible = cloudShown;
}

void TIDEDockLayout::ToFlags(TIDEPanelFlags& AFlags) const
{
  AFlags.Structure = FPanels[dpStructure].Visible;
  AFlags.Inspector = FPanels[dpInspector].Visible;
  AFlags.Units = FPanels[dpUnits].Visible;
  AFlags.Assets = FPanels[dpAssets].Visible;
  AFlags.Palette = FPanels[dpPalette].Visible;
  AFlags.Messages = FPanels[dpMessages].Visible;
  AFlags.VersionControl = FPanels[dpVersionControl].Visible;
  AFlags.Debug = FPanels[dpDebug].Visible;
  // The single cloud flag reflects the query panel. The Session panel has no flag, so its
  // visibility does not travel through TIDEPanelFlags.
  AFlags.CloudTables = FPanels[dpCloudQuery].Visible;
  AFlags.LeftWidth = LeftWidth;
  AFlags.RightWidth = RightWidth;
  AFlags.OutputHeight = BottomHeight;
  AFlags.StructureHeight = FPanels[dpStructure].Size;
  AFlags.UnitsHeight = FPanels[dpUnits].Size;
}

void TIDEDockLayout::ApplyVisibilityFlags(const TIDEPanelFlags& AFlags)
{
  Panel(dpStructure).Visible = AFlags.Structure;
  Panel(dpInspector).Visible = AFlags.Inspector;
  Panel(dpUnits).Visible = AFlags.Units;
  Panel(dpAssets).Visible = AFlags.Assets;
  Panel(dpPalette).Visible = AFlags.Palette;
  Panel(dpMessages).Visible = AFlags.Messages;
  Panel(dpVersionControl).Visible = AFlags.VersionControl;
  Panel(dpDebug).Visible = AFlags.Debug;
  Panel(dpCloudTables).Visible = false;
  Panel(dpCloudQuery).Visible = AFlags.CloudTables;
  // Extents at or below the minimum leave the current value alone, so a zero in the flags means no
  // change. A slot height of 60, which SetPanelSize accepts, is likewise not taken back from
  // flags.
  if (AFlags.LeftWidth > kMinSideWidth)
    LeftWidth = AFlags.LeftWidth;
  if (AFlags.RightWidth > kMinSideWidth)
    RightWidth = AFlags.RightWidth;
  if (AFlags.OutputHeight > kMinFlagHeight)
    BottomHeight = AFlags.OutputHeight;
  if (AFlags.StructureHeight > kMinFlagHeight)
    Panel(dpStructure).Size = AFlags.StructureHeight;
  if (AFlags.UnitsHeight > kMinFlagHeight)
    Panel(dpUnits).Size = AFlags.UnitsHeight;
}

QString TIDEDockLayout::DefaultLayoutPath()
{
  try {
    EnsureDataDir();
  } catch (const std::exception&) {
    // The path is still the one to use; saving reports the failure when it comes.
  }
  return DockLayoutJsonPath();
}

QByteArray TIDEDockLayout::ToBytes() const
{
  // Keys and values are fixed ASCII, so the compact text is written directly: the key order
  // and the shortest float form are part of the file.
  QByteArray out = QByteArrayLiteral("\xEF\xBB\xBF");
  out += "{\"leftWidth\":" + FloatText(LeftWidth) + ",\"rightWidth\":" + FloatText(RightWidth) +
         ",\"bottomHeight\":" + FloatText(BottomHeight) + ",\"panels\":[";
  for (int i = 0; i < kDockPanelCount; ++i) {
    const TIDEDockPanelState& p = FPanels[i];
    if (i > 0)
      out += ',';
    // The key comes from the loop index, and Region indexes the key table unchecked, so it must
    // stay within the enumeration. Default Structure gives
    // {"id":"structure","visible":true,"region":"left","order":0,"size":240}.
    out += QByteArray("{\"id\":\"") + kPanelDefaults[i].Key + "\",\"visible\":" + (p.Visible ? "true" : "false") +
           ",\"region\":\"" + kRegionKeys[p.Region] + "\",\"order\":" + QByteArray::number(p.Order) +
           ",\"size\":" + FloatText(p.Size) + '}';
  }
  out += "]}";
  return out;
}

void TIDEDockLayout::LoadFromBytes(const QByteArray& ABytes)
{
  const std::unique_ptr<JsonValue> root = ParseJson(ABytes);
  // obj points into the tree that root owns, so root has to live until the end of the function.
  const JsonObject* obj = root ? root->AsObject() : nullptr;
  if (!obj)
    return;
  ReadFloat(obj->Find(QStringLiteral("leftWidth")), LeftWidth);
  ReadFloat(obj->Find(QStringLiteral("rightWidth")), RightWidth);
  ReadFloat(obj->Find(QStringLiteral("bottomHeight")), BottomHeight);
  const JsonArray* panels = obj->GetArray(QStringLiteral("panels"));
  // Extents read above stay applied even when there is no panel list.
  if (!panels)
    return;
  const char* keys[kDockPanelCount];
  for (int i = 0; i < kDockPanelCount; ++i)
    keys[i] = kPanelDefaults[i].Key;
  // Entries may come in any sequence, and panels not listed keep their state. If an id occurs
  // twice, the later entry wins field by field.
  for (qsizetype i = 0; i < panels->Count(); ++i) {
    const JsonObject* item = panels->At(i)->AsObject();
    if (!item)
      continue;
    const int id = MatchKey(item->GetString(QStringLiteral("id")), keys, kDockPanelCount);
    if (id < 0)
      continue;
    TIDEDockPanelState& p = FPanels[size_t(id)];
    if (const JsonValue* v = item->Find(QStringLiteral("visible")); v && v->IsBoolean())
      p.Visible = v->AsBoolean();
    const int region = MatchKey(item->GetString(QStringLiteral("region")), kRegionKeys, kDockRegionCount);
    if (region >= 0)
      p.Region = TIDEDockRegion(region);
    ReadOrder(item->Find(QStringLiteral("order")), p.Order);
    ReadFloat(item->Find(QStringLiteral("size")), p.Size);
  }
  // Runs after all entries, so the result does not depend on which cloud panel the file lists
  // first.
  if (FPanels[dpCloudTables].Visible) {
    FPanels[dpCloudQuery].Visible = true;
    FPanels[dpCloudTables].Visible = false;
  }
}

bool TIDEDockLayout::SaveToFile(const QString& APath) const
{
  QString error;
  if (Paths::WriteFileAtomic(APath, ToBytes(), &error))
    return true;
  LogWarn(QStringLiteral("Dock layout not saved: %1").arg(error));
  return false;
}

void TIDEDockLayout::LoadFromFile(const QString& APath)
{
  // A missing file is an ordinary case and is passed over without a warning.
  if (APath.isEmpty() || !QFile::exists(APath))
    return;
  QFile file(APath);
  if (!file.open(QIODevice::ReadOnly)) {
    LogWarn(QStringLiteral("Dock layout not read: %1").arg(file.errorString()));
    return;
  }
  const QByteArray bytes = file.readAll();
  // readAll can return part of the data when reading fails, so the error is checked before any
  // byte reaches the state.
  if (file.error() != QFileDevice::NoError) {
    LogWarn(QStringLiteral("Dock layout not read: %1").arg(file.errorString()));
    return;
  }
  LoadFromBytes(bytes);
}
