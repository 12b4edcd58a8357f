/*
 * Pins down the dock layout: its default file byte for byte, what loading accepts, and how moves,
 * sizes, presets and panel flags change it. Most checks start from a default layout, apply one
 * text or call, and compare the whole layout or the fields concerned. Loading lays a text over the
 * current state, so a rejected value shows up as an unchanged field. Tests that touch files work
 * under a temporary data folder and read the application log for the warnings.
 */
#include "ide/workbench/panels/docklayout.h"
#include "ide/workbench/panels/panelflags.h"
#include "ide/workbench/panels/tests/panels_test_util.h"

#include "ide/model/apppaths.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

namespace {

// The exact bytes a default layout saves, byte-order mark and key order included; a change to a
// default or to the writer has to be made here too. Structure and Units share order 0 on the left.
const QByteArray kDefaultFile =
    "\xEF\xBB\xBF{\"leftWidth\":260,\"rightWidth\":260,\"bottomHeight\":160,\"panels\":["
    "{\"id\":\"structure\",\"visible\":true,\"region\":\"left\",\"order\":0,\"size\":240},"
    "{\"id\":\"inspector\",\"visible\":true,\"region\":\"left\",\"order\":1,\"size\":0},"
    "{\"id\":\"units\",\"visible\":true,\"region\":\"left\",\"order\":0,\"size\":200},"
    "{\"id\":\"assets\",\"visible\":false,\"region\":\"left\",\"order\":3,\"size\":0},"
    "{\"id\":\"palette\",\"visible\":true,\"region\":\"right\",\"order\":0,\"size\":0},"
    "{\"id\":\"messages\",\"visible\":true,\"region\":\"bottom\",\"order\":0,\"size\":0},"
    "{\"id\":\"versionControl\",\"visible\":false,\"region\":\"left\",\"order\":1,\"size\":0},"
    "{\"id\":\"debug\",\"visible\":false,\"region\":\"left\",\"order\":2,\"size\":280},"
    "{\"id\":\"debugSession\",\"visible\":false,\"region\":\"right\",\"order\":1,\"size\":0},"
    "{\"id\":\"cloudTables\",\"visible\":false,\"region\":\"left\",\"order\":4,\"size\":0},"
    "{\"id\":\"cloudQuery\",\"visible\":false,\"region\":\"right\",\"order\":2,\"size\":0}]}";

// Returns the ids the layout lists for a region, in its own order, so a test can compare them in
// one expression.
std::vector<TIDEDockPanelId> Region(const TIDEDockLayout& ALayout, TIDEDockRegion ARegion)
{
  std::vector<TIDEDockPanelId> ids;
  ALayout.PanelsInRegion(ARegion, ids);
  return ids;
}

// Starts from the defaults, so whatever the text leaves out or gets wrong keeps its default value.
TIDEDockLayout Loaded(const QByteArray& AText)
{
  TIDEDockLayout layout;
  layout.LoadFromBytes(AText);
  return layout;
}

} // namespace

TEST(DockLayout, DefaultsAndTheirExactFile)
{
  TempDataDir data;
  TIDEDockLayout layout;
  layout.LoadFromFile(TIDEDockLayout::DefaultLayoutPath());  // no file yet
  EXPECT_EQ(layout, TIDEDockLayout());
  EXPECT_TRUE(QFileInfo(data.Path()).isDir());
  EXPECT_EQ(TIDEDockLayout::DefaultLayoutPath(), data.Path() + "/ide-dock.json");
  ASSERT_TRUE(layout.SaveToFile(TIDEDockLayout::DefaultLayoutPath()));
  EXPECT_EQ(ReadAll(data.Path() + "/ide-dock.json"), kDefaultFile);
  // Hidden panels are left out, and the tie at order 0 puts Structure before Units; Inspector
  // follows with order 1.
  EXPECT_EQ(Region(layout, drLeft), (std::vector<TIDEDockPanelId>{dpStructure, dpUnits, dpInspector}));
  EXPECT_EQ(Region(layout, drRight), (std::vector<TIDEDockPanelId>{dpPalette}));
  EXPECT_TRUE(layout.RegionHasVisible(drBottom));
  EXPECT_EQ(DockPanelTitle(dpInspector), "Object Inspector");
  EXPECT_EQ(DockPanelTitle(dpCloudQuery), "SQL");
  // Values outside the known panels, above or below, get a general title instead of failing.
  EXPECT_EQ(DockPanelTitle(TIDEDockPanelId(11)), "Panel");
  EXPECT_EQ(DockPanelTitle(TIDEDockPanelId(-1)), "Panel");
}

TEST(DockLayout, TolerantOverlay)
{
  // One text and the change it should make. An Expect that does nothing means the text has to
  // leave the defaults as they are.
  struct Case {
    const char* Name;
    QByteArray Text;
    std::function<void(TIDEDockLayout&)> Expect;  // applied to the defaults
  };
  // Each bad value is dropped alone: with leftWidth a string, rightWidth 301 is still taken. Text
  // that does not parse changes nothing, so the 300 in "malformed" is lost too. The width limit is
  // the float range: 3.4028236e38 is refused, while 3.4028235e38 rounds to FLT_MAX and is kept.
  // Orders have to be whole 32-bit numbers, so 2147483648 and 2.5 are refused but 9.0 counts as 9.
  const std::vector<Case> cases = {
      {"array", "[1,2]", [](TIDEDockLayout&) {}},
      {"string", "\"left\"", [](TIDEDockLayout&) {}},
      {"empty", "", [](TIDEDockLayout&) {}},
      {"malformed", "{\"leftWidth\":300,", [](TIDEDockLayout&) {}},
      {"width as string", "{\"leftWidth\":\"300\",\"rightWidth\":301}", [](TIDEDockLayout& l) { l.RightWidth = 301; }},
      {"zero and negative widths", "{\"leftWidth\":0,\"bottomHeight\":-5}",
       [](TIDEDockLayout& l) {
         // Loading puts no lower limit on widths and heights: zero and negative numbers are stored
         // as they stand.
         l.LeftWidth = 0;
         l.BottomHeight = -5;
       }},
      {"width out of float range", "{\"leftWidth\":1e300,\"rightWidth\":3.4028236e38}", [](TIDEDockLayout&) {}},
      {"width rounding to the largest float", "{\"leftWidth\":3.4028235e38,\"rightWidth\":-3.4028235e38}",
       [](TIDEDockLayout& l) {
         l.LeftWidth = FLT_MAX;
         l.RightWidth = -FLT_MAX;
       }},
      {"id in other case", "{\"panels\":[{\"id\":\"UnItS\",\"visible\":false}]}",
       [](TIDEDockLayout& l) { l.SetVisible(dpUnits, false); }},
      {"unknown id", "{\"panels\":[{\"id\":\"toolbox\",\"visible\":false},{\"visible\":false},7,null]}",
       [](TIDEDockLayout&) {}},
      {"region in capitals", "{\"panels\":[{\"id\":\"debug\",\"region\":\"RIGHT\"}]}",
       [](TIDEDockLayout& l) { l.LoadFromBytes("{\"panels\":[{\"id\":\"debug\",\"region\":\"right\"}]}"); }},
      {"unknown region", "{\"panels\":[{\"id\":\"debug\",\"region\":\"top\"}]}", [](TIDEDockLayout&) {}},
      {"visible null", "{\"panels\":[{\"id\":\"structure\",\"visible\":null}]}", [](TIDEDockLayout&) {}},
      {"visible as number", "{\"panels\":[{\"id\":\"structure\",\"visible\":0}]}", [](TIDEDockLayout&) {}},
      {"order out of 32 bits", "{\"panels\":[{\"id\":\"assets\",\"order\":2147483648}]}", [](TIDEDockLayout&) {}},
      {"order fractional", "{\"panels\":[{\"id\":\"assets\",\"order\":2.5}]}", [](TIDEDockLayout&) {}},
      {"order integral float and lowest", "{\"panels\":[{\"id\":\"assets\",\"order\":9.0},{\"id\":\"debug\",\"order\":-2147483648}]}",
       [](TIDEDockLayout& l) {
         // The expected layout is itself loaded, from the plain integer 9, so the case shows that
         // 9.0 and 9 mean the same.
         l.LoadFromBytes("{\"panels\":[{\"id\":\"assets\",\"order\":9},{\"id\":\"debug\",\"order\":-2147483648}]}");
       }},
      {"size as string", "{\"panels\":[{\"id\":\"debug\",\"size\":\"90\"}]}", [](TIDEDockLayout&) {}},
      {"later element wins", "{\"panels\":[{\"id\":\"debug\",\"size\":90},{\"id\":\"debug\",\"size\":95.5}]}",
       [](TIDEDockLayout& l) { l.SetPanelSize(dpDebug, 95.5f); }},
      {"cloud tables become SQL", "{\"panels\":[{\"id\":\"cloudTables\",\"visible\":true},{\"id\":\"cloudQuery\",\"visible\":false}]}",
       [](TIDEDockLayout& l) { l.SetVisible(dpCloudQuery, true); }},
      {"panels not an array keeps cloud tables",
       "{\"panels\":{}}", [](TIDEDockLayout&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh default layout for each case, so no expectation leaks into the next one.
    TIDEDockLayout expected;
    c.Expect(expected);
    EXPECT_EQ(Loaded(c.Text), expected);
  }
  // The region case above in plain terms.
  EXPECT_EQ(Loaded("{\"panels\":[{\"id\":\"debug\",\"region\":\"RIGHT\"}]}").GetPanel(dpDebug).Region, drRight);
  // Without a "panels" array a visible Cloud tables panel (set by code) stays.
  TIDEDockLayout layout;
  // A visible Cloud tables panel is turned into SQL when a "panels" array is read; this text has
  // none, so the step must not run.
  layout.SetVisible(dpCloudTables, true);
  layout.LoadFromBytes("{\"leftWidth\":300}");
  EXPECT_TRUE(layout.GetPanel(dpCloudTables).Visible);
  EXPECT_EQ(layout.LeftWidth, 300);
}

TEST(DockLayout, FileRoundTripAndFailures)
{
  TempDataDir data;
  // The test does not make sub/dir itself, so saving has to create the missing folders.
  const QString path = data.Root() + "/sub/dir/ide-dock.json";
  TIDEDockLayout layout;
  // 301.25 is exact in binary, while 0.1f and 123.4f are not. The file has to hold the short form,
  // 0.1 rather than 0.10000000149, and still read back to the same float, which the comparison
  // with the reloaded layout proves.
  layout.LeftWidth = 301.25f;
  layout.BottomHeight = 0.1f;
  layout.SetPanelSize(dpStructure, 123.4f);
  layout.MoveTo(dpDebug, drBottom);
  ASSERT_TRUE(layout.SaveToFile(path));
  const QByteArray bytes = ReadAll(path);
  EXPECT_TRUE(bytes.contains("\"leftWidth\":301.25,"));
  EXPECT_TRUE(bytes.contains("\"bottomHeight\":0.1,"));
  EXPECT_TRUE(bytes.contains("\"size\":123.4}"));
  TIDEDockLayout again;
  again.LoadFromFile(path);
  EXPECT_EQ(again, layout);

  // A missing file or an empty path keeps the state.
  TIDEDockLayout kept = layout;
  kept.LoadFromFile(data.Root() + "/none.json");
  kept.LoadFromFile(QString());
  EXPECT_EQ(kept, layout);

  // An existing file that cannot be read keeps the state and warns.
  const QString folder = data.Root() + "/folder.json";
  // A folder under a file's name exists but cannot be opened as a file, which makes both the read
  // and the write below fail.
  ASSERT_TRUE(QDir().mkpath(folder));
  kept.LoadFromFile(folder);
  EXPECT_EQ(kept, layout);
  EXPECT_TRUE(ReadAll(AppLogPath()).contains("Dock layout not read: "));

  // A file that cannot be written warns, leaves no file and does not raise.
  EXPECT_FALSE(layout.SaveToFile(folder));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_TRUE(ReadAll(AppLogPath()).contains("Dock layout not saved: "));
}

TEST(DockLayout, DefaultPathWhenFolderCannotBeMade)
{
  TempDataDir data;
  // A plain file stands where a parent folder is needed, so the data folder below it cannot be
  // created. The path is still expected back, without an error.
  ASSERT_TRUE(WriteAll(data.Root() + "/file", "x"));
  qputenv("QUORVEL_DATA_DIR", (data.Root() + "/file/data").toUtf8());
  EXPECT_EQ(TIDEDockLayout::DefaultLayoutPath(), data.Root() + "/file/data/ide-dock.json");
  // The environment belongs to the whole process, so the variable is pointed back at the temporary
  // folder.
  qputenv("QUORVEL_DATA_DIR", data.Path().toUtf8());
}

TEST(DockLayout, SizesMovesAndRegions)
{
  TIDEDockLayout layout;
  // The smallest size taken lies just above 40: exactly 40 is ignored and leaves 0, while 40.5 is
  // stored.
  layout.SetPanelSize(dpInspector, 40);
  EXPECT_EQ(layout.GetPanel(dpInspector).Size, 0);
  layout.SetPanelSize(dpInspector, 40.5f);
  EXPECT_EQ(layout.GetPanel(dpInspector).Size, 40.5f);

  // Right region holds Palette (0), Session (1), SQL (2); give SQL order 3 and Session 0.
  layout.LoadFromBytes("{\"panels\":[{\"id\":\"debugSession\",\"order\":0},{\"id\":\"cloudQuery\",\"order\":3}]}");
  layout.MoveTo(dpAssets, drRight);
  TIDEDockPanelState assets = layout.GetPanel(dpAssets);
  EXPECT_EQ(assets.Region, drRight);
  // One more than the highest order in the region, not the number of panels: the orders there are
  // 0, 0 and 3, so the newcomer gets 4.
  EXPECT_EQ(assets.Order, 4);
  // Assets is hidden by default with size 0; moving it to another region shows it and gives it a
  // height of 200.
  EXPECT_TRUE(assets.Visible);
  EXPECT_EQ(assets.Size, 200);
  // A remembered size is kept; an empty region gives order 0.
  TIDEDockLayout other;
  // Takes the one default panel out of the bottom region, so that Debug arrives in an empty one.
  other.MoveTo(dpMessages, drLeft);
  other.MoveTo(dpDebug, drBottom);
  EXPECT_EQ(other.GetPanel(dpDebug).Order, 0);
  EXPECT_EQ(other.GetPanel(dpDebug).Size, 280);
  // Into its own region: nothing changes, not even visibility.
  const TIDEDockPanelState before = layout.GetPanel(dpVersionControl);
  layout.MoveTo(dpVersionControl, drLeft);
  EXPECT_EQ(layout.GetPanel(dpVersionControl), before);

  TIDEDockLayout empty;
  for (int i = 0; i < kDockPanelCount; ++i)
    empty.SetVisible(TIDEDockPanelId(i), false);
  EXPECT_FALSE(empty.RegionHasVisible(drLeft));
  // Filled beforehand to show that the call empties the list rather than adding to it.
  std::vector<TIDEDockPanelId> ids{dpDebug};
  EXPECT_EQ(empty.PanelsInRegion(drLeft, ids), 0);
  EXPECT_TRUE(ids.empty());
}

TEST(DockLayout, Presets)
{
  TIDEDockLayout layout;
  // Sets up values a preset may or may not touch: a width of its own, a visible Cloud tables
  // panel, a shown Debug panel and a moved Assets panel.
  layout.LeftWidth = 333;
  layout.SetVisible(dpCloudTables, true);
  layout.SetVisible(dpDebug, true);
  layout.MoveTo(dpAssets, drBottom);
  layout.ApplyPreset(lpEditorOnly);
  for (TIDEDockPanelId id : {dpStructure, dpInspector, dpUnits, dpPalette, dpMessages})
    EXPECT_FALSE(layout.GetPanel(id).Visible) << id;
  // This preset hides the five standard panels and leaves the sizes alone, so 333 survives. Debug
  // and Assets are not among the five and stay as they were, while Cloud tables gives way to SQL.
  EXPECT_EQ(layout.LeftWidth, 333);
  EXPECT_EQ(layout.RightWidth, 260);
  EXPECT_EQ(layout.BottomHeight, 160);
  EXPECT_FALSE(layout.GetPanel(dpCloudTables).Visible);
  EXPECT_TRUE(layout.GetPanel(dpCloudQuery).Visible);
  EXPECT_TRUE(layout.GetPanel(dpDebug).Visible);
  EXPECT_TRUE(layout.GetPanel(dpAssets).Visible);
  EXPECT_EQ(layout.GetPanel(dpAssets).Region, drBottom);

  layout.ApplyPreset(lpCode);
  EXPECT_EQ(layout.LeftWidth, 240);
  EXPECT_EQ(layout.BottomHeight, 180);
  EXPECT_FALSE(layout.GetPanel(dpStructure).Visible);
  EXPECT_TRUE(layout.GetPanel(dpUnits).Visible);
  // An unknown preset acts as the default one, which brings the left width from 240 back to 260
  // and shows Structure again.
  layout.ApplyPreset(TIDELayoutPreset(9));
  EXPECT_EQ(layout.LeftWidth, 260);
  EXPECT_TRUE(layout.GetPanel(dpStructure).Visible);
  layout.ApplyPreset(lpDesign);
  EXPECT_EQ(layout.RightWidth, 280);
  // The design preset sets widths here but leaves Structure's height at 240.
  EXPECT_EQ(layout.GetPanel(dpStructure).Size, 240);

  // The same presets applied to the plain flags, with the five visibilities and five sizes
  // expected from each.
  struct FlagCase {
    TIDELayoutPreset Preset;
    bool Structure, Inspector, Units, Palette, Messages;
    float Left, Right, Output, StructureH, UnitsH;
  };
  const FlagCase cases[] = {
      {lpDefault, true, true, true, true, true, 260, 260, 160, 250, 200},
      {lpCode, false, false, true, false, true, 260, 240, 180, 250, 200},
      {lpDesign, true, true, true, true, true, 280, 280, 160, 240, 180},
      {lpEditorOnly, false, false, false, false, false, 260, 260, 160, 250, 200},
      {TIDELayoutPreset(-3), true, true, true, true, true, 260, 260, 160, 250, 200},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(int(c.Preset));
    TIDEPanelFlags f;
    f.VersionControl = true;
    f.CloudTables = true;
    // A value no preset uses, so the check fails if a preset leaves the width alone. Here
    // lpEditorOnly does reset it to 260, unlike the layout, which kept 333 above. The two flags
    // set before it have to survive.
    f.LeftWidth = 1;
    f.ApplyPreset(c.Preset);
    // Starts from default flags, so fields the table does not name are compared as well.
    TIDEPanelFlags e;
    e.VersionControl = true;
    e.CloudTables = true;
    e.Structure = c.Structure, e.Inspector = c.Inspector, e.Units = c.Units, e.Palette = c.Palette, e.Messages = c.Messages;
    e.LeftWidth = c.Left, e.RightWidth = c.Right, e.OutputHeight = c.Output, e.StructureHeight = c.StructureH,
    e.UnitsHeight = c.UnitsH;
    EXPECT_EQ(f, e);
  }
}

TEST(DockLayout, Flags)
{
  TIDEDockLayout layout;
  layout.SetVisible(dpCloudTables, true);  // not carried: the SQL panel is
  TIDEPanelFlags f;
  layout.ToFlags(f);
  EXPECT_TRUE(f.Structure && f.Inspector && f.Units && f.Palette && f.Messages);
  EXPECT_FALSE(f.Assets || f.VersionControl || f.Debug || f.CloudTables);
  EXPECT_EQ(f.LeftWidth, 260);
  EXPECT_EQ(f.OutputHeight, 160);
  // The height comes from the layout's 240, not from the 250 that the flags' default preset uses.
  EXPECT_EQ(f.StructureHeight, 240);
  EXPECT_EQ(f.UnitsHeight, 200);

  f.CloudTables = true;
  f.Debug = true;
  f.LeftWidth = 120;    // ignored
  f.RightWidth = 121;   // taken
  f.OutputHeight = 80;  // ignored
  f.StructureHeight = 81;
  f.UnitsHeight = 80;
  // Widths have to exceed 120 and heights 80 to be taken: 120 and 80 are ignored, 121 and 81
  // stored. An ignored value keeps the old one, so Units stays at 200.
  layout.ApplyVisibilityFlags(f);
  // The Cloud tables flag arrives at the SQL panel, the reverse of what ToFlags must not carry
  // over.
  EXPECT_FALSE(layout.GetPanel(dpCloudTables).Visible);
  EXPECT_TRUE(layout.GetPanel(dpCloudQuery).Visible);
  EXPECT_TRUE(layout.GetPanel(dpDebug).Visible);
  EXPECT_EQ(layout.LeftWidth, 260);
  EXPECT_EQ(layout.RightWidth, 121);
  EXPECT_EQ(layout.BottomHeight, 160);
  EXPECT_EQ(layout.GetPanel(dpStructure).Size, 81);
  EXPECT_EQ(layout.GetPanel(dpUnits).Size, 200);
}
