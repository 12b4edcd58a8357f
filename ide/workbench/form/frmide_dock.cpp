// The IDE form's panel policy: which dock panels are shown, in which region and order, the
// activity views, the View popup and the cloud-table gate.
#include "ide/workbench/form/frmide.h"

#include "ide/cloud/apiasset.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/cloud/quorvelapi.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framepalette.h"
#include "ide/designer/views/framestructure.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/theme.h"
#include "ide/workbench/panels/dockregionhost.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/framedebugsession.h"
#include "ide/workbench/panels/framemodestrip.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workspace/assetpanel.h"
#include "ide/workspace/cloudquery.h"
#include "ide/workspace/versioncontrol.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/containers.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <array>

namespace {

constexpr float kModeStripWidth = 164;
constexpr float kModeStripHeight = 36;
constexpr float kModeStripGap = 12;
constexpr float kEditorMargin = 8;
// A dock dragged to 100 wide is not remembered, one at 240 is. ArrangeDock applies the same bound
// when it writes the stored width back.
constexpr float kMinSideWidth = 120;     // narrower docks do not overwrite the stored width
constexpr float kMinOutputHeight = 80;   // lower output areas do not overwrite the stored height
constexpr float kViewPopupWidth = 220;
// The height follows from the boxes: eight of 32 make 256, and the body's padding of 8 above and
// below brings it to 272. A longer panel list needs a larger value here.
constexpr float kViewPopupHeight = 272;

// The View popup's boxes, top to bottom.
constexpr std::array<TIDEDockPanelId, 8> kViewPopupPanels = {dpStructure, dpInspector, dpUnits,   dpAssets,
                                                             dpCloudQuery, dpPalette,  dpMessages, dpDebug};

// Null on either side gives false, so Reinsert can be handed parts that do not exist.
bool IsDirectChild(const TFmxObject* AChild, const TFmxObject* AParent)
{
  return AChild && AParent && AChild->Parent() == AParent;
}

// Re-inserts a direct child as the parent's last child (alignment follows child order).
void Reinsert(TFmxObject* AChild, TFmxObject* AParent)
{
  // A control that has moved to another parent is left alone; BringToFront would otherwise reorder
  // it among the wrong siblings.
  if (IsDirectChild(AChild, AParent)) AChild->BringToFront();
}

// The bottom margin is separate because LayoutEditorMargins widens it to keep the text clear of
// the mode strip.
void SetSideMargins(TControl* AControl, float ABottom)
{
  if (!AControl) return;
  TBounds* m = AControl->Margins();
  m->SetLeft(kEditorMargin);
  m->SetTop(kEditorMargin);
  m->SetRight(kEditorMargin);
  m->SetBottom(ABottom);
}

}  // namespace

// ----------------------------------------------------------------------------------- predicates

bool TFrmIDE::IsFormUnitActive() const
{
  const TIDEDocument* d = FProject ? FProject->ActiveDocument() : nullptr;
  return d && d->Kind == ukForm;
}

// The activity view keeps its value while the sidebar is closed, so a test of FActivityView alone
// would report a hidden view as active. These four predicates ask for both.
bool TFrmIDE::UnitsViewActive() const { return FSidebarOpen && FActivityView == avUnits; }
bool TFrmIDE::AssetsViewActive() const { return FSidebarOpen && FActivityView == avAssets; }
bool TFrmIDE::DebugViewActive() const { return FSidebarOpen && FActivityView == avDebug; }
bool TFrmIDE::VersionControlViewActive() const { return FSidebarOpen && FActivityView == avVersionControl; }

// The session panel belongs to the Debug view: its stored flag may stay set while another view is
// active, and it is then not shown.
bool TFrmIDE::DebugSessionShown() const
{
  return FDock && DebugViewActive() && FDock->GetPanel(dpDebugSession).Visible;
}

// The right side has an order of precedence: the debug session wins over the SQL panel, and both
// win over Units and Palette. Calling DebugSessionShown here and both predicates in UnitsOnRight
// keeps them from appearing together.
bool TFrmIDE::CloudQueryShown() const
{
  return FDock && FCloudTablesAvailable && !VersionControlViewActive() && FDock->GetPanel(dpCloudQuery).Visible &&
         !DebugSessionShown();
}

// Focus in the SQL memo counts as well, so the answer can be true while the panel is not shown.
// KeyState passes it on to the key map.
bool TFrmIDE::CloudQueryActive() const { return CloudQueryShown() || (FCloudQuery && FCloudQuery->SqlMemoFocused()); }

// This does not depend on the sidebar. With a form unit active, Units can stand on the right while
// the left dock is closed, or on both sides at once when the Units view is open too.
bool TFrmIDE::UnitsOnRight() const
{
  return FDock && IsFormUnitActive() && FDock->GetPanel(dpUnits).Visible && !DebugSessionShown() &&
         !CloudQueryShown();
}

// Gives what is really on display, as opposed to the stored Visible flag, which is a wish that the
// active unit, the activity view or another panel can overrule. Palette, for example, may be
// flagged visible yet give way to a debug session.
bool TFrmIDE::IsPanelShown(TIDEDockPanelId AId) const
{
  if (!FDock) return false;
  const bool docked = FDock->GetPanel(AId).Visible;
  switch (AId) {
  case dpStructure:
  case dpInspector:
    return IsFormUnitActive() && FSidebarOpen && FActivityView == avDesign && docked;
  case dpUnits:
    // The stored flag matters for the right side alone; an open Units view shows the panel on the
    // left whatever the flag says.
    return UnitsViewActive() || UnitsOnRight();
  case dpAssets:
    return AssetsViewActive();
  case dpPalette:
    return IsFormUnitActive() && docked && !DebugSessionShown() && !CloudQueryShown();
  case dpMessages:
    return docked;
  // Neither takes part in the dock regions: ArrangeDock puts version control into its own host
  // over the body, and PanelControl has no control for dpCloudTables.
  case dpVersionControl:
  case dpCloudTables:
    return false;
  case dpDebug:
    return DebugViewActive();
  case dpDebugSession:
    return DebugSessionShown();
  case dpCloudQuery:
    return CloudQueryShown();
  }
  return false;
}

TIDEDockRegion TFrmIDE::PanelRegion(TIDEDockPanelId AId) const
{
  switch (AId) {
  case dpUnits:
    // With Units on both sides this answers left, as one id can have one region here.
    // PresentRegion and ArrangeDock therefore test the two sides of Units themselves.
    return UnitsOnRight() && !UnitsViewActive() ? drRight : drLeft;
  case dpPalette:
  case dpDebugSession:
  case dpCloudQuery:
    return drRight;
  case dpMessages:
    // Messages is the one panel whose region comes from the stored layout; without a layout it
    // falls to the bottom.
    return FDock ? FDock->GetPanel(dpMessages).Region : drBottom;
  default:
    return drLeft;
  }
}

// Each pair holds the English text before the bar and the Turkish one after it. SyncViewPopup and
// PresentRegion ask again each time they run, so a changed language reaches them then.
QString TFrmIDE::PanelTitle(TIDEDockPanelId AId) const
{
  switch (AId) {
  case dpStructure:
    return Tr(QStringLiteral("Structure|Yapı"));
  case dpInspector:
    return Tr(QStringLiteral("Object Inspector|Obje denetçisi"));
  case dpUnits:
    return Tr(QStringLiteral("Units|Birimler"));
  case dpAssets:
    return Tr(QStringLiteral("Assets|Varlıklar"));
  case dpPalette:
    return Tr(QStringLiteral("Palette|Bileşenler"));
  case dpMessages:
    return Tr(QStringLiteral("Messages|Mesajlar"));
  case dpVersionControl:
    return Tr(QStringLiteral("Version control|Sürüm kontrolü"));
  case dpDebug:
    return Tr(QStringLiteral("Debug|Hata ayıklama"));
  case dpDebugSession:
    return Tr(QStringLiteral("Session|Oturum"));
  case dpCloudQuery:
    return Tr(QStringLiteral("SQL|SQL"));
  case dpCloudTables:
    return DockPanelTitle(dpCloudTables);
  }
  return DockPanelTitle(AId);
}

// Any of these may be null, and callers test for it. For Units this is the main frame; the second
// one is reached through UnitsFrameFor.
TControl* TFrmIDE::PanelControl(TIDEDockPanelId AId) const
{
  switch (AId) {
  case dpStructure:
    return FStructure;
  case dpInspector:
    return FInspector;
  case dpUnits:
    return FUnits;
  case dpAssets:
    return FAssets;
  case dpPalette:
    return FPalette;
  case dpMessages:
    return FOutput;
  case dpVersionControl:
    return FVC;
  case dpDebug:
    return FDebug;
  case dpDebugSession:
    return FDebugSession;
  case dpCloudQuery:
    return FCloudQuery;
  case dpCloudTables:
    return nullptr;
  }
  return nullptr;
}

// One control cannot sit in two hosts, so FUnitsRight stands in when Units is shown on both sides.
// If Units is shown on one side, FUnits serves it, on the right as well.
TFrameUnits* TFrmIDE::UnitsFrameFor(TIDEDockRegion ARegion) const
{
  return ARegion == drRight && UnitsViewActive() && UnitsOnRight() ? FUnitsRight : FUnits;
}

// ----------------------------------------------------------------------------------- changes

void TFrmIDE::RefreshAssetsPanel()
{
  if (!FAssets) return;
  FAssets->ApplyStrings();
  FAssets->Reload();
}

void TFrmIDE::RefreshDebugPanels()
{
  if (FDebug) {
    FDebug->ApplyStrings();
    FDebug->ApplyTheme(FTheme);
    // The panel is handed the address of the project's own breakpoints, or null without a project,
    // so it has to be bound again when FProject changes.
    FDebug->BindBreakpoints(FProject ? &FProject->Breakpoints() : nullptr);
  }
  if (FDebugSession) {
    FDebugSession->ApplyStrings();
    FDebugSession->ApplyTheme(FTheme);
  }
}

// The common path for showing or closing a panel: the View popup, the close buttons, the cloud
// rail and the output helpers come through here. It stores the flag, brings the activity view in
// line with it, then arranges and saves.
void TFrmIDE::SetPanelVisible(TIDEDockPanelId AId, bool AVisible)
{
  if (!FDock) return;
  // The Git page covers the workspace, so a panel shown behind it would stay unseen; the view goes
  // back to Units first. Messages is exempt because the output area stays available below the Git
  // page.
  if (AVisible && AId != dpMessages && VersionControlViewActive()) {
    FActivityView = avUnits;
    FSidebarOpen = true;
  }
  if (AVisible && AId == dpCloudQuery && !FCloudTablesAvailable) return;
  // The flag is stored before the switch, since the IsPanelShown calls below read it.
  FDock->SetVisible(AId, AVisible);
  switch (AId) {
  case dpStructure:
  case dpInspector:
    if (AVisible) {
      FActivityView = avDesign;
      // Structure and Inspector share the Design view. Closing Inspector while Structure is still
      // shown keeps the sidebar open; closing the second one closes it.
      FSidebarOpen = true;
    } else if (FActivityView == avDesign && !IsPanelShown(dpStructure) && !IsPanelShown(dpInspector)) {
      FSidebarOpen = false;
    }
    break;
  case dpUnits:
    if (AVisible) {
      FActivityView = avUnits;
      FSidebarOpen = true;
    } else if (FActivityView == avUnits) {
      FSidebarOpen = false;
    }
    break;
  case dpAssets:
    if (AVisible) {
      FActivityView = avAssets;
      FSidebarOpen = true;
      RefreshAssetsPanel();
    } else if (FActivityView == avAssets) {
      FSidebarOpen = false;
    }
    break;
  case dpDebug:
  case dpDebugSession:
    if (AVisible) {
      FActivityView = avDebug;
      FSidebarOpen = true;
      // The two debug panels open as a pair, whichever was asked for. Closing is not paired:
      // closing the session frees the right side and leaves the Debug view on the left.
      FDock->SetVisible(AId == dpDebug ? dpDebugSession : dpDebug, true);
      // Clearing the SQL flag means that the SQL panel does not spring back on the right when the
      // session closes.
      FDock->SetVisible(dpCloudQuery, false);
      RefreshDebugPanels();
    } else if (AId == dpDebug && FActivityView == avDebug) {
      FSidebarOpen = false;
    }
    break;
  case dpCloudQuery:
    if (AVisible) {
      // The session would win over the SQL panel in CloudQueryShown, so its flag is cleared before
      // the arrangement.
      FDock->SetVisible(dpDebugSession, false);
      if (FCloudQuery) FCloudQuery->Prepare();
    }
    break;
  default:
    break;
  }
  UpdateActivityBar();
  FDock->ToFlags(FPanelFlags);
  // Arranging comes before saving, so the saved file holds sizes taken from the docks as they now
  // stand.
  ArrangeDock();
  SaveDockLayout();
  UpdateRunState();
}

void TFrmIDE::ActivityChange(TObject*, TIDEActivityView AView)
{
  if (!FDock) return;
  // A second click on the open view closes the sidebar. FActivityView is kept, so the next click
  // on the same view finds the sidebar closed and opens it again.
  if (AView == FActivityView && FSidebarOpen) {
    FSidebarOpen = false;
  } else {
    FActivityView = AView;
    FSidebarOpen = true;
    switch (AView) {
    case avDesign:
      FDock->SetVisible(dpStructure, true);
      FDock->SetVisible(dpInspector, true);
      break;
    case avUnits:
      FDock->SetVisible(dpUnits, true);
      break;
    case avAssets:
      FDock->SetVisible(dpAssets, true);
      RefreshAssetsPanel();
      break;
    case avDebug:
      FDock->SetVisible(dpDebug, true);
      FDock->SetVisible(dpDebugSession, true);
      FDock->SetVisible(dpCloudQuery, false);
      RefreshDebugPanels();
      break;
    // Version control has no panel flag to set; ArrangeDock recognises it by the activity view.
    case avVersionControl:
      break;
    }
  }
  UpdateActivityBar();
  ArrangeDock();
  SaveDockLayout();
  UpdateRunState();
}

void TFrmIDE::DockCloseRequest(TObject*, TIDEDockPanelId AId) { SetPanelVisible(AId, false); }

void TFrmIDE::UpdateActivityBar()
{
  if (!FActivityBar) return;
  FActivityBar->SetOpen(FSidebarOpen);
  FActivityBar->SetView(FActivityView, false);
}

// Sets state and leaves the arranging to the caller. An active Debug view is kept, so that opening
// a form while debugging does not push the debug panels away.
void TFrmIDE::ShowDesignPanels()
{
  if (!FDock || FActivityView == avDebug) return;
  FActivityView = avDesign;
  FSidebarOpen = true;
  for (TIDEDockPanelId id : {dpStructure, dpInspector, dpUnits, dpPalette}) FDock->SetVisible(id, true);
}

void TFrmIDE::UpdateDesignAvailability()
{
  const bool isForm = IsFormUnitActive();
  if (FActivityBar) FActivityBar->SetDesignAvailable(isForm);
  // Acts on the change between form and other units, not on each load: going from one form to
  // another keeps the view the user chose, while coming from a plain unit opens the design panels.
  if (isForm && !FLastWasForm) {
    ShowDesignPanels();
  } else if (!isForm && FLastWasForm && FActivityView == avDesign) {
    // Structure and Inspector are not shown without a form, so staying in the Design view would
    // leave an open sidebar with nothing in it.
    FActivityView = avUnits;
    FSidebarOpen = true;
  }
  FLastWasForm = isForm;
  UpdateActivityBar();
  ArrangeDock();
  // A unit without a form has no design. The tree and the inspector are emptied so that they do
  // not go on presenting controls of the form just left.
  if (!isForm) {
    FViewMode = vmCode;
    if (FModeStrip) FModeStrip->SetMode(vmCode);
    if (FStructure) FStructure->Rebuild(nullptr, nullptr);
    if (FInspector) FInspector->ClearSelection();
  }
}

// ----------------------------------------------------------------------------------- arrangement

int TFrmIDE::PanelRowOrder(TIDEDockPanelId AId, TIDEDockRegion ARegion) const
{
  switch (AId) {
  case dpStructure:
    return -100;
  case dpInspector:
    return 100;
  case dpUnits:
    return ARegion == drLeft ? -150 : -50;
  case dpDebug:
    return 80;
  case dpDebugSession:
  case dpCloudQuery:
    return -40;
  default:
    return FDock ? FDock->GetPanel(AId).Order : 0;
  }
}

void TFrmIDE::PresentRegion(TIDEDockRegionHost* AHost, TIDEDockRegion ARegion)
{
  if (!AHost || !FDock) return;
  // Sizes are read from the rows before they are replaced; item.Size below takes the stored value
  // and would otherwise undo the user's last drag.
  AHost->CaptureSizes(FDock.get());
  struct TRow {
    TIDEDockPanelControl Item;
    int Key;
  };
  std::vector<TRow> rows;
  for (int i = 0; i < kDockPanelCount; ++i) {
    // The cast relies on the panel ids running from 0 to kDockPanelCount - 1 without a gap.
    const auto id = TIDEDockPanelId(i);
    bool take;
    if (id == dpUnits)
      take = (ARegion == drLeft && UnitsViewActive()) || (ARegion == drRight && UnitsOnRight());
    else
      take = IsPanelShown(id) && PanelRegion(id) == ARegion;
    if (!take) continue;
    TIDEDockPanelControl item;
    item.Id = id;
    item.Title = PanelTitle(id);
    // The side decides which Units frame is used, so both hosts can present the panel in the same
    // arrangement.
    item.Control = id == dpUnits ? UnitsFrameFor(ARegion) : PanelControl(id);
    item.Size = FDock->GetPanel(id).Size;
    item.CanClose = true;
    const TRow row{item, PanelRowOrder(id, ARegion)};
    // Stable insertion: equal keys keep id order.
    auto at = rows.end();
    while (at != rows.begin() && (at - 1)->Key > row.Key) --at;
    // Keys 100, -100 and 100 arriving in that order end as -100, 100, 100, with the first 100
    // still ahead of the second.
    rows.insert(at, row);
  }
  std::vector<TIDEDockPanelControl> items;
  items.reserve(rows.size());
  for (const TRow& r : rows) items.push_back(r.Item);
  AHost->Present(items);
}

void TFrmIDE::CaptureDockSizes()
{
  if (!FDock) return;
  // Hidden docks are passed over, because their width says nothing about what the user chose;
  // docks at or below the minimum are passed over to keep a usable width in store.
  if (LytStartDock->Visible() && LytStartDock->Width() > kMinSideWidth) FDock->LeftWidth = LytStartDock->Width();
  if (LytEndDock->Visible() && LytEndDock->Width() > kMinSideWidth) FDock->RightWidth = LytEndDock->Width();
  if (LytOutputHost->Visible() && LytOutputHost->Height() > kMinOutputHeight)
    FDock->BottomHeight = LytOutputHost->Height();
  for (TIDEDockRegionHost* h : {FDockLeft.get(), FDockRight.get(), FDockBottom.get()})
    if (h) h->CaptureSizes(FDock.get());
}

// Rebuilds the display from the stored flags, activity view and active unit. Callers change that
// state first and call this afterwards; nothing here decides what should be visible beyond what
// the predicates answer.
void TFrmIDE::ArrangeDock()
{
  if (!FDock) return;
  // 1. What the user sized stays.
  CaptureDockSizes();
  // 2. The mode strip floats over the workspace for form units.
  LytModeHost->SetVisible(false);
  // The strip switches between the views of a form, so it goes away with other units and behind
  // the Git page.
  const bool strip = IsFormUnitActive() && !VersionControlViewActive();
  if (FModeStrip) {
    FModeStrip->SetVisible(strip);
    if (strip) PositionModeStrip();
  }
  bool left = false, right = false, bottom = false;
  if (VersionControlViewActive()) {
    // 3. The Git page takes the whole body.
    EnsureGitHost();
    // FLayGitHost is used below without a test, which is why EnsureGitHost has to run before this
    // branch goes on.
    LytStartDock->SetVisible(false);
    SplitStartDock->SetVisible(false);
    LytEndDock->SetVisible(false);
    SplitEndDock->SetVisible(false);
    LytWorkspace->SetVisible(false);
    bottom = IsPanelShown(dpMessages);
    LytOutputHost->SetVisible(bottom);
    SplitOutput->SetVisible(bottom);
    // The side hosts are presented although their docks are hidden, so the rows of the previous
    // view do not linger in them.
    PresentRegion(FDockLeft.get(), drLeft);
    PresentRegion(FDockRight.get(), drRight);
    PresentRegion(FDockBottom.get(), drBottom);
    FLayGitHost->SetVisible(true);
    FLayGitHost->BringToFront();
    if (FVC) {
      FVC->SetParent(FLayGitHost);
      FVC->SetAlign(TAlignLayout::Client);
      FVC->SetVisible(true);
      // The view is activated once it has its parent and is visible, not before.
      FVC->ActivateView();
    }
  } else {
    // 4. The workspace with the docks that have something to show.
    if (FLayGitHost) FLayGitHost->SetVisible(false);
    if (FVC) FVC->SetVisible(false);
    LytWorkspace->SetVisible(true);
    // Both sides start from the Units tests because PanelRegion names the left alone when Units is
    // on both; the loop would then miss the right dock.
    left = UnitsViewActive();
    right = UnitsOnRight();
    for (int i = 0; i < kDockPanelCount; ++i) {
      const auto id = TIDEDockPanelId(i);
      if (!IsPanelShown(id)) continue;
      switch (PanelRegion(id)) {
      case drLeft:
        left = true;
        break;
      case drRight:
        right = true;
        break;
      case drBottom:
        bottom = true;
        break;
      }
    }
    LytStartDock->SetVisible(left);
    SplitStartDock->SetVisible(left);
    LytEndDock->SetVisible(right);
    SplitEndDock->SetVisible(right);
    LytOutputHost->SetVisible(bottom);
    SplitOutput->SetVisible(bottom);
    PresentRegion(FDockLeft.get(), drLeft);
    PresentRegion(FDockRight.get(), drRight);
    PresentRegion(FDockBottom.get(), drBottom);
    for (int i = 0; i < kDockPanelCount; ++i) {
      const auto id = TIDEDockPanelId(i);
      // Units has two frames, set separately below, and version control was hidden at the start of
      // this branch.
      if (id == dpUnits || id == dpVersionControl) continue;
      if (TControl* c = PanelControl(id)) c->SetVisible(IsPanelShown(id));
    }
    if (FUnits) FUnits->SetVisible(UnitsViewActive() || UnitsOnRight());
    // The second frame is needed in the case of Units on both sides and hidden in the others,
    // matching UnitsFrameFor.
    if (FUnitsRight) FUnitsRight->SetVisible(UnitsViewActive() && UnitsOnRight());
  }
  // 5. The summary flags say what is really shown.
  FDock->ToFlags(FPanelFlags);
  // ToFlags works from the stored layout; these assignments replace its answer where display and
  // stored flag can differ.
  FPanelFlags.Units = IsPanelShown(dpUnits);
  FPanelFlags.Assets = IsPanelShown(dpAssets);
  FPanelFlags.Debug = IsPanelShown(dpDebug);
  FPanelFlags.CloudTables = IsPanelShown(dpCloudQuery);
  FPanelFlags.VersionControl = VersionControlViewActive();
  // 6. Bars, the process monitor and child order.
  if (FActivityBar) FActivityBar->SetDesignAvailable(IsFormUnitActive());
  UpdateActivityBar();
  // The monitor is tied to the panel being shown, so it is switched off when the session is
  // hidden.
  if (FDebugSession) FDebugSession->SetMonitorActive(IsPanelShown(dpDebugSession));
  KeepDocksInBody();
  ArrangeRootAligns();
  UpdateCloudChrome();
  // 7. Stored sizes back on the docks now shown.
  if (LytStartDock->Visible() && FDock->LeftWidth > kMinSideWidth) LytStartDock->SetWidth(FDock->LeftWidth);
  if (LytEndDock->Visible() && FDock->RightWidth > kMinSideWidth) LytEndDock->SetWidth(FDock->RightWidth);
  if (LytOutputHost->Visible() && FDock->BottomHeight > kMinOutputHeight)
    LytOutputHost->SetHeight(FDock->BottomHeight);
}

void TFrmIDE::KeepDocksInBody()
{
  // The list order becomes the child order, so moving an entry changes the layout. The workspace
  // follows the docks and splitters.
  for (TFmxObject* c : {static_cast<TFmxObject*>(LytStartDock), static_cast<TFmxObject*>(SplitStartDock),
                        static_cast<TFmxObject*>(SplitEndDock), static_cast<TFmxObject*>(LytEndDock),
                        static_cast<TFmxObject*>(LytWorkspace)})
    Reinsert(c, LytBody);
  // The Git host goes behind none of them: it is moved last while visible, so that it covers the
  // body.
  if (FLayGitHost && FLayGitHost->Visible()) Reinsert(FLayGitHost, LytBody);
}

void TFrmIDE::ArrangeRootAligns()
{
  LytOutputHost->SetAlign(TAlignLayout::MostBottom);
  SplitOutput->SetAlign(TAlignLayout::Bottom);
  TLayout* rail = FRightRail ? FRightRail->Host() : nullptr;
  if (rail) rail->SetAlign(TAlignLayout::MostRight);
  TLayout* bar = FActivityBar ? FActivityBar->Host() : nullptr;
  // The same method applied to the root, with the body after the output area and both bars. Bar
  // and rail may be null, which Reinsert accepts.
  for (TFmxObject* c : {static_cast<TFmxObject*>(SplitOutput), static_cast<TFmxObject*>(LytOutputHost),
                        static_cast<TFmxObject*>(bar), static_cast<TFmxObject*>(rail), static_cast<TFmxObject*>(LytBody)})
    Reinsert(c, LytRoot);
}

void TFrmIDE::SaveDockLayout()
{
  if (!FDock) return;
  // Sizes are captured here as well, since a splitter may have moved after the last arrangement.
  CaptureDockSizes();
  FDock->ToFlags(FPanelFlags);
  FDock->SaveToFile(TIDEDockLayout::DefaultLayoutPath());
}

// ----------------------------------------------------------------------------------- mode strip

void TFrmIDE::WorkspaceResized(TObject*) { PositionModeStrip(); }

void TFrmIDE::PositionModeStrip()
{
  if (FModeStrip && FModeStrip->Visible() && LytWorkspace) {
    const float w = LytWorkspace->Width(), h = LytWorkspace->Height();
    // In a workspace of 800 by 600 the strip goes to 624, 552, the lower right corner less the
    // gap. At a width of 176 or less it would leave the left edge, so x becomes 8; y has the same
    // fallback.
    const float x = w > kModeStripWidth + kModeStripGap ? w - kModeStripWidth - kModeStripGap : kEditorMargin;
    const float y = h > kModeStripHeight + kModeStripGap ? h - kModeStripHeight - kModeStripGap : kEditorMargin;
    FModeStrip->SetBounds(x, y, kModeStripWidth, kModeStripHeight);
    // The margins follow SetBounds because they are worked out from the strip's height.
    LayoutEditorMargins();
    FModeStrip->BringToFront();
    return;
  }
  // Reached with the strip hidden too, so the editors get back the space that was kept free for
  // it.
  LayoutEditorMargins();
}

void TFrmIDE::LayoutEditorMargins()
{
  const bool strip = FModeStrip && FModeStrip->Visible();
  // A visible strip gives 36 + 12 = 48 below the text, a hidden one 8.
  const float bottom = strip ? FModeStrip->Height() + kModeStripGap : kEditorMargin;
  SetSideMargins(FEditor, bottom);
  SetSideMargins(FDfmEditor, bottom);
}

// ----------------------------------------------------------------------------------- View popup

void TFrmIDE::BuildViewPopup()
{
  // The popup is built on first use and kept; later openings refresh it through SyncViewPopup.
  if (FViewPopup) return;
  FViewPopup = new TPopup(this);
  FViewPopup->SetName(QStringLiteral("ViewPopup"));
  FViewPopup->SetParent(this);
  FViewPopup->SetWidth(kViewPopupWidth);
  FViewPopup->SetHeight(kViewPopupHeight);
  if (FToolbar && FToolbar->BtnView()) FViewPopup->SetPlacementTarget(FToolbar->BtnView());
  auto* body = new TLayout(this);
  body->SetName(QStringLiteral("ViewPopupBody"));
  body->SetParent(FViewPopup);
  body->SetAlign(TAlignLayout::Client);
  for (auto side : {&TBounds::SetLeft, &TBounds::SetTop, &TBounds::SetRight, &TBounds::SetBottom})
    (body->Padding()->*side)(8);
  auto* card = new TRectangle(this);
  card->SetParent(body);
  card->SetAlign(TAlignLayout::Contents);
  // The card is a backdrop without hit testing, so clicks are not caught by it.
  card->SetHitTest(false);
  card->Stroke()->SetKind(TBrushKind::Solid);
  card->Stroke()->SetColor(0xFFD1D5DB);
  card->Fill()->SetKind(TBrushKind::Solid);
  card->Fill()->SetColor(0xFFFFFFFF);
  card->SetXRadius(6);
  card->SetYRadius(6);
  // Top-aligned boxes stack in creation order only when each goes below the previous one.
  float y = 0;
  for (TIDEDockPanelId id : kViewPopupPanels) {
    auto* box = new TCheckBox(this);
    // SyncViewPopup finds the box again by this name, so both places must build it in the same
    // way.
    box->SetName(QStringLiteral("ChkView") + DockPanelKey(id));
    box->SetParent(body);
    box->SetBounds(0, y, kViewPopupWidth - 16, 32);
    box->SetAlign(TAlignLayout::Top);
    box->SetHeight(32);
    // The tag carries the panel id, which ViewPopupCheckChange casts back.
    box->SetTag(id);
    box->OnChange = TNotifyEvent::Make(this, [](void* AData, TObject* ASender) {
      static_cast<TFrmIDE*>(AData)->ViewPopupCheckChange(ASender);
    });
    y += 32;
  }
}

void TFrmIDE::SyncViewPopup()
{
  if (!FViewPopup) return;
  // Setting IsChecked below can raise OnChange; the flag keeps ViewPopupCheckChange from taking
  // that for a user's click and changing the layout.
  FViewUpdating = true;
  const bool form = IsFormUnitActive();
  for (TIDEDockPanelId id : kViewPopupPanels) {
    auto* box = dynamic_cast<TCheckBox*>(FindComponent(QStringLiteral("ChkView") + DockPanelKey(id)));
    if (!box) continue;
    box->SetText(PanelTitle(id));
    // The box tells what is shown, not the stored flag: Palette hidden by a debug session appears
    // unchecked.
    box->SetIsChecked(IsPanelShown(id));
    bool enabled = true;
    if ((id == dpStructure || id == dpInspector || id == dpPalette) && !form) enabled = false;
    if (id == dpCloudQuery && !FCloudTablesAvailable) enabled = false;
    box->SetEnabled(enabled);
  }
  FViewUpdating = false;
}

void TFrmIDE::ToolbarViewClick(TObject*)
{
  BuildViewPopup();
  if (!FToolbar || !FToolbar->BtnView() || !FViewPopup) return;
  if (FViewPopup->IsOpen()) {
    FViewPopup->ClosePopup();
    return;
  }
  FViewPopup->SetPlacementTarget(FToolbar->BtnView());
  // Panels may have changed since the last opening, so titles, checks and enabling are refreshed
  // before the popup appears.
  SyncViewPopup();
  FViewPopup->Popup();
}

void TFrmIDE::ViewPopupCheckChange(TObject* Sender)
{
  if (FViewUpdating) return;
  auto* box = dynamic_cast<TCheckBox*>(Sender);
  if (!box) return;
  if (FViewPopup) FViewPopup->ClosePopup();
  SetPanelVisible(TIDEDockPanelId(box->Tag()), box->IsChecked());
}

// ----------------------------------------------------------------------------------- cloud tables

void TFrmIDE::UpdateCloudChrome()
{
  const bool available = FCloudTablesAvailable && !VersionControlViewActive();
  if (FRightRail) {
    FRightRail->SetCloudAvailable(available);
    FRightRail->SetCloudOpen(IsPanelShown(dpCloudQuery));
  }
  if (FOutput) FOutput->SetCloudTabsVisible(available);
}

void TFrmIDE::CheckCloudTables()
{
  // The count rises before any early return. A reply still on its way for the former project then
  // carries an old number: ticket 4 no longer matches generation 5 and is dropped.
  ++FCloudGateGen;
  // The gate stays closed until the server answers, so the tables of one project are not offered
  // under another.
  FCloudTablesAvailable = false;
  UpdateCloudChrome();
  if (FDock) FDock->SetVisible(dpCloudQuery, false);
  if (!FIsBound) return;
  const TAppContext& ctx = AppContext();
  if (!ctx.HasFirm() || !ctx.HasProject()) return;
  if (ctx.SelectedProject().ProjectType.compare(QStringLiteral("JavaScript"), Qt::CaseInsensitive) == 0) return;
  const QString firm = ctx.SelectedFirm().GUID.trimmed();
  const QString project = ctx.SelectedProject().GUID.trimmed();
  if (firm.isEmpty() || project.isEmpty()) return;
  FCloudGateTicket = FCloudGateGen;
  const int ticket = FCloudGateTicket;
  // The form may be gone when the reply comes. The callbacks hold a weak reference and go through
  // current() rather than capturing this.
  std::weak_ptr<TFrmIDE*> alive = FAlive;
  // A reply for an older gate, or one that finds the form unbound, changes nothing.
  auto current = [alive, ticket]() -> TFrmIDE* {
    const auto self = alive.lock();
    if (!self || !*self) return nullptr;
    TFrmIDE* f = *self;
    if (ticket != f->FCloudGateGen || !f->IsBoundAlive()) return nullptr;
    return f;
  };
  QuorvelApiClient().Template().ProjectIsTable(
      firm, project,
      [current](TObject*, bool AIsTable) {
        TFrmIDE* f = current();
        if (!f) return;
        f->FCloudTablesAvailable = AIsTable;
        if (!AIsTable && f->FDock) f->FDock->SetVisible(dpCloudQuery, false);
        f->ArrangeDock();
      },
      [current](TObject*, const TQuorvelApiError& AError) {
        const TQuorvelApiError error = AError;
        TFrmIDE* f = current();
        if (!f) return;
        f->FCloudTablesAvailable = false;
        if (f->FDock) f->FDock->SetVisible(dpCloudQuery, false);
        f->ArrangeDock();
        AppToastService().ApiError(error);
      });
}

void TFrmIDE::RightRailCloudClick(TObject*)
{
  // The toggle goes by what is shown, so a click brings up an SQL panel that is flagged visible
  // but covered by a debug session.
  if (FCloudTablesAvailable && !VersionControlViewActive()) SetPanelVisible(dpCloudQuery, !CloudQueryShown());
}

void TFrmIDE::CloudWait(TObject*, TIDECloudWaitKind AKind, bool ABusy)
{
  if (!FOutput) return;
  // The start of a wait opens Messages so that the progress is seen; its end leaves the panel as
  // the user has it.
  if (ABusy) SetPanelVisible(dpMessages, true);
  if (AKind == cwQuery) {
    if (ABusy)
      FOutput->BeginQueryWait();
    else
      FOutput->EndQueryWait();
  } else {
    if (ABusy)
      FOutput->BeginSchemaWait();
    else
      FOutput->EndSchemaWait();
  }
}

void TFrmIDE::CloudSchemaReady(TObject*, const TCloudQueryTable& ATable)
{
  if (!FOutput) return;
  // Showing Messages does not leave the Git page, so a result that arrives there appears below it.
  SetPanelVisible(dpMessages, true);
  FOutput->ShowSchema(ATable);
}

void TFrmIDE::CloudQueryResult(TObject*, const TCloudQueryTable& ATable)
{
  if (!FOutput) return;
  SetPanelVisible(dpMessages, true);
  FOutput->ShowQueryResult(ATable);
}
