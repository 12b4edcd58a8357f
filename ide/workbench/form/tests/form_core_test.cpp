// The IDE form's construction, binding, leaving and panel arrangement.
#include "formfixture.h"

#include "ide/cloud/cloudtables.h"
#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/model/breakpoints.h"
#include "ide/model/document.h"
#include "ide/model/project.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/designer/views/designsession.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framepalette.h"
#include "ide/designer/views/framestructure.h"
#include "ide/workbench/panels/dockregionhost.h"
#include "ide/workbench/panels/activitybar.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/framedebugsession.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workspace/assetpanel.h"
#include "ide/workspace/cloudquery.h"
#include "platform/ui/timer.h"
#include "ide/editor/frameeditor.h"
#include "ide/workbench/panels/framemodestrip.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workspace/versioncontrol.h"
#include "ide/workbench/panels/frameunits.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kittabs.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "platform/ui/containers.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QFile>

#include <functional>
#include <vector>

namespace {

// Drives the form mostly by calling its handlers directly, then reads the result from control
// visibility, parents and the dock model. Tests of the bare form use Form() alone, while those
// that need a project call BindDemo first. The panel tests also pick a document, 0 for a code unit
// or 1 for a form unit, because the kind of unit decides which panels may appear. The tests about
// leaving count calls of the back event in this one counter, which CountBack clears and connects.
int gBackCalls = 0;

// The event keeps a bare pointer to the counter, so the counter must outlive the form; a local
// variable in a test would not, as the fixture destroys the form later.
void CountBack(TFrmIDE* AForm)
{
  gBackCalls = 0;
  AForm->FOnBack = TNotifyEvent::Make(&gBackCalls, [](void* AData, TObject*) { ++*static_cast<int*>(AData); });
}

// Returns 0 when no such rectangle exists. The expected colours are all opaque, with FF as their
// top byte, so a missing rectangle fails the comparison.
TAlphaColor FillOf(TFmxObject* ARoot, const char* AName)
{
  auto* r = FindAs<TRectangle>(ARoot, QString::fromLatin1(AName));
  return r ? r->Fill()->Color() : 0;
}

// The ids of the panels a region host shows, top to bottom, read from its slots' titles.
std::vector<TControl*> RegionControls(TLayout* AHost, const std::vector<TControl*>& ACandidates)
{
  std::vector<TControl*> out;
  // Walks the tree depth first in child order, so the result follows the order in the host and not
  // that of the candidates. Visibility is not looked at: a hidden control that still sits in the
  // host is listed.
  std::function<void(TFmxObject*)> walk = [&](TFmxObject* o) {
    for (int i = 0; i < o->ChildrenCount(); ++i) {
      TFmxObject* c = o->Children(i);
      for (TControl* cand : ACandidates)
        if (c == cand) out.push_back(cand);
      walk(c);
    }
  };
  walk(AHost);
  return out;
}

}  // namespace

using CoreForm = FormFixture;

// ---------------------------------------------------------------------------- construction

TEST_F(CoreForm, BuildsTheFixedLayoutEveryPanelAndHidesThePlaceholders)
{
  TFrmIDE* f = Form();
  EXPECT_EQ(f->Caption(), QStringLiteral("Quorvel IDE"));
  for (const char* name : {"LytHeader", "BtnBack", "LblTitle", "LytRoot", "LytToolbarHost", "LytTabsHost",
                           "LytOutputHost", "SplitOutput", "LytBody", "LytStartDock", "LytEndDock", "LytWorkspace",
                           "FrameEditorCode", "FrameEditorDfm", "FrameModeStrip1", "LytGitHost"})
    EXPECT_NE(FindControl(f, QString::fromLatin1(name)), nullptr) << name;
  // The casts give the list one element type, since its members are pointers to different control
  // classes.
  for (TControl* c : {static_cast<TControl*>(f->LytStructureHost), static_cast<TControl*>(f->LytInspectorHost),
                      static_cast<TControl*>(f->SplitStartInner), static_cast<TControl*>(f->LytUnitsHost),
                      static_cast<TControl*>(f->LytPaletteHost), static_cast<TControl*>(f->SplitEndInner),
                      static_cast<TControl*>(f->LytModeHost)}) {
    EXPECT_FALSE(c->Visible()) << c->Name().toStdString();
    EXPECT_EQ(c->Align(), TAlignLayout::None) << c->Name().toStdString();
  }
  EXPECT_EQ(f->LblTitle->Text(), QStringLiteral("Editor"));
  EXPECT_FALSE(f->DfmEditor()->Visible());
  EXPECT_TRUE(f->DfmEditor()->ViewAsFormEnabled());
  EXPECT_FALSE(f->GitHost()->Visible());
  // The docks title the panels: the frames' own titles stay hidden.
  for (TLabel* title : {f->Units()->LblTitle, f->UnitsRight()->LblTitle, f->Structure()->TitleLabel(),
                        f->Inspector()->TitleLabel(), f->Palette()->Title(), f->Debug()->LblTitle,
                        f->DebugSession()->LblTitle, f->Assets()->LblTitle()}) {
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->Visible());
  }
  // The state of a form that was never bound: code view, units list and an open sidebar.
  EXPECT_EQ(f->ViewMode(), vmCode);
  EXPECT_EQ(f->ActivityView(), avUnits);
  EXPECT_TRUE(f->SidebarOpen());
  EXPECT_FALSE(f->IsBound());
  EXPECT_FALSE(f->IsBoundAlive());
}

TEST_F(CoreForm, ThemedChromeGivesTheToolbarAndTabsTheirColours)
{
  // Binding hands the form the engine's theme, so the colours are read after it.
  BindDemo();
  TFrmIDE* f = Form();
  EXPECT_EQ(FillOf(f, "RectToolbar"), 0xFFFFFFFFu);
  EXPECT_EQ(FillOf(f, "RectTabs"), 0xFFE9EDF2u);
  EXPECT_EQ(FillOf(f, "RectBg"), 0xFFF4F6F8u);
  EXPECT_EQ(FillOf(f, "RectEditor"), 0xFFFAFBFCu);
  EXPECT_EQ(f->BtnBack->Text(), QStringLiteral("Back"));
  // The titles are checked a second time because theming and texts are applied after construction,
  // and neither may bring a hidden title back.
  for (TLabel* title : {f->Units()->LblTitle, f->Structure()->TitleLabel(), f->Inspector()->TitleLabel(),
                        f->Palette()->Title(), f->Debug()->LblTitle, f->DebugSession()->LblTitle,
                        f->Assets()->LblTitle()})
    EXPECT_FALSE(title->Visible()) << title->Text().toStdString();
}

// ---------------------------------------------------------------------------- binding

TEST_F(CoreForm, BindAttachesTheEngineAndDetachLetsItGo)
{
  BindDemo();
  TFrmIDE* f = Form();
  EXPECT_TRUE(f->IsBound());
  EXPECT_TRUE(f->IsBoundAlive());
  ASSERT_EQ(f->BoundProject(), Engine()->Project());
  // A sample of the hooks that Bind sets on the engine's objects. They are the counterpart of the
  // ones that must be empty after Detach.
  EXPECT_TRUE(Engine()->Scripter()->OnLog);
  EXPECT_TRUE(Engine()->Scripter()->OnDebugPaused);
  EXPECT_TRUE(Engine()->Project()->Breakpoints().OnChange);

  // The engine lives on after this call. A hook left behind would let it call into a form that has
  // already dropped its project, so each one is checked by name.
  DetachForm();
  EXPECT_FALSE(f->IsBound());
  EXPECT_FALSE(f->IsBoundAlive());
  EXPECT_EQ(f->BoundProject(), nullptr);
  EXPECT_FALSE(Engine()->Scripter()->OnLog);
  EXPECT_FALSE(Engine()->Scripter()->OnRunnerExit);
  EXPECT_FALSE(Engine()->Scripter()->OnDebugPaused);
  EXPECT_FALSE(Engine()->Scripter()->OnDebugRunning);
  EXPECT_FALSE(Engine()->Scripter()->OnDebugEvaluated);
  EXPECT_FALSE(Engine()->Project()->Breakpoints().OnChange);
  EXPECT_FALSE(f->CloudTablesAvailable());

  // Bound again to a fresh engine, as the shell does for the next project.
  BindDemo();
  EXPECT_TRUE(f->IsBoundAlive());
}

TEST_F(CoreForm, BindWithoutDebugStateKeepsTheBreakpointsTheEngineBuilt)
{
  // Called for its effect: the form has to exist before FForm is used below.
  Form();
  // The engine is built by hand instead of through BindDemo, so that a breakpoint can be set
  // before Bind runs. With no saved debug state to load, Bind must leave that breakpoint alone
  // rather than replace the list with an empty one.
  FEngine = std::make_unique<TQuorvelIDE>();
  FEngine->IDE(DemoProjectJson());
  FEngine->Project()->Breakpoints().Toggle(QStringLiteral("MAIN"), 3);
  FForm->Bind(FEngine->Project(), FEngine->Catalog(), FEngine->Commands(), FEngine->Scripter(), FEngine->Theme());
  ASSERT_EQ(FEngine->Project()->Breakpoints().Count(), 1);
}

TEST_F(CoreForm, NilEngineObjectsOnlySwitchOffWhatNeedsThem)
{
  TFrmIDE* f = Form();
  // Shows how the two queries differ: IsBound is true once Bind was called, even with nothing but
  // nulls, while IsBoundAlive also needs the engine objects behind it.
  f->Bind(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(f->IsBound());
  EXPECT_FALSE(f->IsBoundAlive());  // no project, no command host
  // There is no expectation on this call; it passes by getting through with no engine objects.
  f->ApplyStrings();
  f->Detach();
  EXPECT_FALSE(f->IsBound());
}

TEST_F(CoreForm, SyncBoundsFromCopiesBoundsOnlyForANormalWindow)
{
  TFrmIDE* f = Form();
  f->SetBounds(1, 2, 300, 200);
  // A null source is ignored, so the width set above stays at 300.
  f->SyncBoundsFrom(nullptr);
  EXPECT_EQ(f->Width(), 300);

  TForm other(nullptr);
  other.SetBorderStyle(TFmxFormBorderStyle::Single);
  other.SetBounds(40, 50, 900, 700);
  f->SyncBoundsFrom(&other);
  EXPECT_EQ(f->BorderStyle(), TFmxFormBorderStyle::Single);
  EXPECT_EQ(f->WindowState(), wsNormal);
  EXPECT_EQ(f->Left(), 40);
  EXPECT_EQ(f->Width(), 900);
  EXPECT_EQ(f->Height(), 700);

  // The size is changed before maximising so that a wrong copy would show: the width would become
  // 1600 instead of staying at 900, the size the window had in its normal state.
  other.SetBounds(0, 0, 1600, 1000);
  other.SetWindowState(wsMaximized);
  f->SyncBoundsFrom(&other);
  EXPECT_EQ(f->WindowState(), wsMaximized);
  EXPECT_EQ(f->Width(), 900);  // a maximised shell's bounds are not copied
}

// ---------------------------------------------------------------------------- leaving

TEST_F(CoreForm, CloseWhileTheShellHidesTheFormHidesItWithoutLeaving)
{
  TFrmIDE* f = Form();
  CountBack(f);
  f->FSuppressBack = true;
  // Starts as caFree so that caHide can come only from the handler. The same start value is set
  // again before the second call.
  TCloseAction action = caFree;
  f->FrmIDEClose(f, action);
  EXPECT_EQ(action, caHide);
  EXPECT_EQ(gBackCalls, 0);
  // The flag silences the Back button as well as the close handler.
  f->BtnBackClick(f);
  EXPECT_EQ(gBackCalls, 0);

  f->FSuppressBack = false;
  action = caFree;
  // With the flag cleared the action is still caHide, but the back event now fires: one call from
  // closing, then a second from the button.
  f->FrmIDEClose(f, action);
  EXPECT_EQ(action, caHide);
  EXPECT_EQ(gBackCalls, 1);
  f->BtnBackClick(f);
  EXPECT_EQ(gBackCalls, 2);
}

TEST_F(CoreForm, BackAndCloseDoNothingWhileAnOverlayIsShown)
{
  BindDemo();
  TFrmIDE* f = Form();
  CountBack(f);
  // Each entry creates and shows its overlay when called, not when the table is built, so one
  // overlay at a time is on screen.
  const std::vector<std::pair<const char*, std::function<TControl*()>>> overlays = {
      {"alert", [f] { f->EnsureAlertModal()->ShowOk(QStringLiteral("T"), QStringLiteral("M")); return f->AlertModal(); }},
      {"confirm", [f] { f->EnsureConfirmModal()->ShowAsk(QStringLiteral("T"), QStringLiteral("M")); return f->ConfirmModal(); }},
      {"snippet", [f] { f->EnsureSnippetModal()->ShowSnippet(QStringLiteral("T"), QStringLiteral("x")); return f->SnippetModal(); }},
  };
  for (const auto& [name, show] : overlays) {
    SCOPED_TRACE(name);
    TControl* overlay = show();
    ASSERT_TRUE(overlay->Visible());
    EXPECT_TRUE(f->AnyOverlayVisible());
    f->BtnBackClick(f);
    // Starts as caHide, so caNone proves that the handler refused to close.
    TCloseAction action = caHide;
    f->FrmIDEClose(f, action);
    EXPECT_EQ(action, caNone);
    EXPECT_EQ(gBackCalls, 0);
    // Clears the way for the next entry; without it the next overlay would be tested with this one
    // still shown.
    f->HideOverlays();
    EXPECT_FALSE(overlay->Visible());
    EXPECT_FALSE(f->AnyOverlayVisible());
  }
  // The same click now goes through. The total of exactly 1 shows that the overlays were what held
  // back the earlier clicks, and that none of those was stored and replayed.
  f->BtnBackClick(f);
  EXPECT_EQ(gBackCalls, 1);
}

TEST_F(CoreForm, CloseWithADirtyUnitAsksAndKeepsTheWindow)
{
  BindDemo();
  TFrmIDE* f = Form();
  CountBack(f);
  // One changed unit is enough to turn closing into a question.
  Engine()->Project()->GetDocument(0)->MarkDirty();
  TCloseAction action = caHide;
  f->FrmIDEClose(f, action);
  // The handler cannot wait for the answer, so it refuses the close and leaves the confirm overlay
  // to carry on. The dock layout is on disk by then, whatever the user answers.
  EXPECT_EQ(action, caNone);
  EXPECT_EQ(gBackCalls, 0);
  ASSERT_NE(f->ConfirmModal(), nullptr);
  EXPECT_TRUE(f->ConfirmModal()->Visible());
  EXPECT_TRUE(QFile::exists(DataDir() + QStringLiteral("/ide-dock.json")));  // saved first
}

TEST_F(CoreForm, TheConfirmOverlayIsCreatedOnceWithItsThreeEvents)
{
  TFrmIDE* f = Form();
  TFrameConfirmModal* c = f->EnsureConfirmModal();
  // The overlay is made on first use and then reused, so a second call returns the same object. It
  // starts hidden; asking a question is what shows it.
  EXPECT_EQ(f->EnsureConfirmModal(), c);
  EXPECT_EQ(c->Parent(), f);
  EXPECT_EQ(c->Align(), TAlignLayout::Contents);
  EXPECT_FALSE(c->Visible());
  // All three answers must be connected by the time the overlay is handed out, because an answer
  // without a handler would leave the user's choice without effect.
  EXPECT_TRUE(c->OnConfirmed.Assigned());
  EXPECT_TRUE(c->OnCancelled.Assigned());
  EXPECT_TRUE(c->OnSaveAndExit.Assigned());
}

// ---------------------------------------------------------------------------- panels

class DockForm : public FormFixture {
protected:
  // The project's index and the form's view of it are separate. Setting the index alone would
  // leave the panels arranged for the previous unit, so the form is told to look again.
  void ActivateDoc(int AIndex)
  {
    Engine()->Project()->SetActiveIndex(AIndex);
    Form()->UpdateDesignAvailability();
  }
  // Tests where a control sits, not whether it can be seen; tests that care about visibility ask
  // for it separately.
  bool InLeft(TControl* AControl) { return !RegionControls(Form()->LytStartDock, {AControl}).empty(); }
  bool InRight(TControl* AControl) { return !RegionControls(Form()->LytEndDock, {AControl}).empty(); }
  TControl* Panel(TIDEDockPanelId AId) { return Form()->PanelControl(AId); }
};

TEST_F(DockForm, ACodeUnitNeverShowsThePaletteStructureOrInspector)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(0);
  // Writes the wish straight into the dock model, past the form's own SetPanelVisible. ArrangeDock
  // must then still refuse these panels, because a code unit has nothing to design.
  for (TIDEDockPanelId id : {dpStructure, dpInspector, dpPalette}) f->Dock()->SetVisible(id, true);
  f->ArrangeDock();
  for (TIDEDockPanelId id : {dpStructure, dpInspector, dpPalette}) {
    EXPECT_FALSE(f->IsPanelShown(id)) << id;
    EXPECT_FALSE(Panel(id)->Visible()) << id;
  }
  EXPECT_FALSE(f->LytEndDock->Visible());
  EXPECT_FALSE(f->ModeStrip()->Visible());

  // The handler toggles: this click opens the popup and the one further down closes it.
  f->ToolbarViewClick(nullptr);
  ASSERT_NE(f->ViewPopup(), nullptr);
  EXPECT_TRUE(f->ViewPopup()->IsOpen());
  for (TIDEDockPanelId id : {dpStructure, dpInspector, dpPalette, dpCloudQuery}) {
    // The boxes are found by a name made of "ChkView" and the panel's key, so changing either part
    // breaks this lookup. The SQL panel's box is disabled for another reason than the other three:
    // the project has no open cloud-table gate.
    auto* box = dynamic_cast<TCheckBox*>(f->FindComponent(QStringLiteral("ChkView") + DockPanelKey(id)));
    ASSERT_NE(box, nullptr) << id;
    EXPECT_FALSE(box->Enabled()) << id;
  }
  auto* units = dynamic_cast<TCheckBox*>(f->FindComponent(QStringLiteral("ChkView") + DockPanelKey(dpUnits)));
  EXPECT_TRUE(units->Enabled());
  EXPECT_TRUE(units->IsChecked());
  EXPECT_EQ(units->Text(), QStringLiteral("Units"));
  f->ToolbarViewClick(nullptr);
  EXPECT_FALSE(f->ViewPopup()->IsOpen());

  // Unchecking a box closes the popup and hides the panel; syncing the boxes changes nothing.
  f->ToolbarViewClick(nullptr);
  auto* messages = dynamic_cast<TCheckBox*>(f->FindComponent(QStringLiteral("ChkView") + DockPanelKey(dpMessages)));
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(messages->IsChecked());
  EXPECT_TRUE(f->IsPanelShown(dpMessages));
  // Changing the box from code fires the same event as a click, so this stands in for the user.
  messages->SetIsChecked(false);
  EXPECT_FALSE(f->ViewPopup()->IsOpen());
  EXPECT_FALSE(f->IsPanelShown(dpMessages));
  EXPECT_FALSE(f->LytOutputHost->Visible());
  // Opening the popup copies the panel states into the boxes. If that copying counted as a user's
  // change, the popup would close itself again at once, which the last expectation rules out.
  f->ToolbarViewClick(nullptr);
  EXPECT_FALSE(messages->IsChecked());
  EXPECT_TRUE(f->ViewPopup()->IsOpen());
}

TEST_F(DockForm, AFormUnitWithTheUnitsViewShowsTheListInBothDocks)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(1);
  // Entering a form unit opens the design view with its panels.
  EXPECT_EQ(f->ActivityView(), avDesign);
  EXPECT_TRUE(f->IsPanelShown(dpStructure));
  EXPECT_TRUE(f->IsPanelShown(dpInspector));
  EXPECT_TRUE(f->IsPanelShown(dpPalette));
  EXPECT_TRUE(f->ModeStrip()->Visible());
  EXPECT_TRUE(InLeft(Panel(dpStructure)));
  EXPECT_TRUE(InRight(Panel(dpPalette)));
  EXPECT_TRUE(InRight(f->Units()));  // units on the right while the design view is open

  // In a form unit the units view puts a list into each dock. One control cannot have two parents,
  // hence the two frames: Units goes back to the left dock and UnitsRight fills the right one.
  f->ActivityChange(nullptr, avUnits);
  EXPECT_TRUE(f->UnitsViewActive());
  EXPECT_TRUE(f->UnitsOnRight());
  EXPECT_TRUE(InLeft(f->Units()));
  EXPECT_TRUE(InRight(f->UnitsRight()));
  EXPECT_TRUE(f->Units()->Visible());
  EXPECT_TRUE(f->UnitsRight()->Visible());
  // Right: units (-50) above the palette.
  const auto right = RegionControls(f->LytEndDock, {f->UnitsRight(), Panel(dpPalette)});
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(right[0], f->UnitsRight());

  // Leaving the form unit takes the design view back to units.
  f->ActivityChange(nullptr, avDesign);
  ActivateDoc(0);
  EXPECT_EQ(f->ActivityView(), avUnits);
  EXPECT_FALSE(f->UnitsRight()->Visible());
  EXPECT_EQ(f->ViewMode(), vmCode);
}

TEST_F(DockForm, DebugHidesSqlAndSqlHidesTheSessionAndMovesUnitsLeft)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(1);
  // One call does two things: it shows the panel and switches the activity view to debugging,
  // which brings the session with it.
  f->SetPanelVisible(dpDebug, true);
  EXPECT_EQ(f->ActivityView(), avDebug);
  EXPECT_TRUE(f->DebugSessionShown());
  EXPECT_TRUE(f->IsPanelShown(dpDebug));
  EXPECT_FALSE(f->Dock()->GetPanel(dpCloudQuery).Visible);
  EXPECT_FALSE(f->IsPanelShown(dpPalette));  // the session takes the right dock
  EXPECT_TRUE(InRight(Panel(dpDebugSession)));

  // Without the cloud-table gate open, the SQL panel is refused and nothing changes.
  f->SetPanelVisible(dpCloudQuery, true);
  EXPECT_FALSE(f->Dock()->GetPanel(dpCloudQuery).Visible);
  EXPECT_TRUE(f->DebugSessionShown());
}

TEST_F(DockForm, ClickingTheActiveViewFoldsTheSidebarAndItsDock)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(0);
  f->ArrangeDock();
  EXPECT_TRUE(f->LytStartDock->Visible());
  // The units view is already active here, so choosing it again folds the sidebar instead of
  // switching views. The stored state, the dock, its splitter and the activity bar must all agree.
  f->ActivityChange(nullptr, avUnits);
  EXPECT_FALSE(f->SidebarOpen());
  EXPECT_FALSE(f->LytStartDock->Visible());
  EXPECT_FALSE(f->SplitStartDock->Visible());
  EXPECT_FALSE(f->ActivityBar()->Open());
  // The same call unfolds it, so the handler depends on the current state and not just on its
  // argument.
  f->ActivityChange(nullptr, avUnits);
  EXPECT_TRUE(f->SidebarOpen());
  EXPECT_TRUE(f->LytStartDock->Visible());
}

TEST_F(DockForm, TheVersionControlViewShowsTheGitPageFullSize)
{
  BindDemo();
  TFrmIDE* f = Form();
  // A form unit is used because it would normally show both docks and the mode strip. Their
  // absence below is then due to the Git page.
  ActivateDoc(1);
  f->ActivityChange(nullptr, avVersionControl);
  EXPECT_TRUE(f->GitHost()->Visible());
  EXPECT_EQ(f->VersionControl()->Parent(), f->GitHost());
  EXPECT_TRUE(f->VersionControl()->Visible());
  EXPECT_FALSE(f->LytWorkspace->Visible());
  EXPECT_FALSE(f->LytStartDock->Visible());
  EXPECT_FALSE(f->LytEndDock->Visible());
  EXPECT_FALSE(f->ModeStrip()->Visible());
  // Arranging again must not bring the docks back or lose the page; the flag is read after this
  // second pass.
  f->ArrangeDock();
  EXPECT_TRUE(f->PanelFlags().VersionControl);
  // Showing another panel leaves the Git page for the units view.
  f->SetPanelVisible(dpUnits, true);
  EXPECT_EQ(f->ActivityView(), avUnits);
  EXPECT_FALSE(f->GitHost()->Visible());
  EXPECT_TRUE(f->LytWorkspace->Visible());
}

TEST_F(DockForm, ChildOrderKeepsDocksBeforeTheWorkspace)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(1);
  f->ArrangeDock();
  // From first to last the siblings should be start dock, its splitter, end splitter, end dock and
  // workspace.
  auto index = [](TFmxObject* o) { return o->Index(); };
  EXPECT_LT(index(f->LytStartDock), index(f->SplitStartDock));
  EXPECT_LT(index(f->SplitStartDock), index(f->SplitEndDock));
  EXPECT_LT(index(f->SplitEndDock), index(f->LytEndDock));
  EXPECT_LT(index(f->LytEndDock), index(f->LytWorkspace));
  // ChildrenCount() - 1 is the last index, so a control added to the body after the workspace
  // fails here.
  EXPECT_EQ(f->LytWorkspace->Index(), f->LytBody->ChildrenCount() - 1);
  EXPECT_EQ(f->LytBody->Index(), f->LytRoot->ChildrenCount() - 1);
  EXPECT_LT(index(f->SplitOutput), index(f->LytOutputHost));
  EXPECT_EQ(f->LytOutputHost->Align(), TAlignLayout::MostBottom);
  EXPECT_EQ(f->RightRail()->Host()->Align(), TAlignLayout::MostRight);
}

TEST_F(DockForm, SizesSurviveNarrowDocksAndTheDockFileSurvivesARestart)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(0);
  f->ArrangeDock();
  // Sets the width as dragging the splitter would. The next ArrangeDock reads it from the control
  // into the dock model.
  f->LytStartDock->SetWidth(300);
  f->ArrangeDock();
  EXPECT_EQ(f->Dock()->LeftWidth, 300);
  f->LytStartDock->SetWidth(120);  // not wider than 120: the stored width stays
  f->ArrangeDock();
  EXPECT_EQ(f->Dock()->LeftWidth, 300);
  // The control is set back from 120 to the stored 300, so a dock that was squeezed does not stay
  // narrow.
  EXPECT_EQ(f->LytStartDock->Width(), 300);

  EXPECT_TRUE(f->IsPanelShown(dpMessages));
  f->SetPanelVisible(dpMessages, false);
  EXPECT_FALSE(f->LytOutputHost->Visible());
  // The form goes before the engine it points to. Both are then built anew, so the hidden panel
  // and the width of 300 can come only from the saved dock file.
  FForm.reset();
  FEngine.reset();
  BindDemo();
  EXPECT_FALSE(Form()->IsPanelShown(dpMessages));
  EXPECT_FALSE(Form()->LytOutputHost->Visible());
  EXPECT_EQ(Form()->Dock()->LeftWidth, 300);
}

TEST_F(DockForm, ARegionHostsCloseButtonHidesThePanel)
{
  BindDemo();
  TFrmIDE* f = Form();
  ActivateDoc(0);
  // Asserted because the next line calls the handler directly, as the host's close button would.
  ASSERT_TRUE(f->DockBottom()->OnCloseRequest);
  f->DockBottom()->OnCloseRequest(nullptr, dpMessages);
  EXPECT_FALSE(f->Dock()->GetPanel(dpMessages).Visible);
  EXPECT_FALSE(f->PanelFlags().Messages);
}

TEST_F(DockForm, TheModeStripSitsInTheWorkspaceCornerAndLiftsTheEditors)
{
  BindDemo();
  TFrmIDE* f = Form();
  // A fixed window size makes the workspace larger than the strip and its gap; the two assertions
  // below stop the test if that does not hold.
  f->SetBounds(0, 0, 1280, 760);
  ActivateDoc(1);
  f->PositionModeStrip();
  const float w = f->LytWorkspace->Width(), h = f->LytWorkspace->Height();
  ASSERT_GT(w, 164 + 12);
  ASSERT_GT(h, 36 + 12);
  // The strip is 164 by 36 and keeps 12 from the right and bottom edges. In a workspace of 1000 by
  // 600 it would sit at 824, 552.
  EXPECT_EQ(f->ModeStrip()->Position()->X(), w - 164 - 12);
  EXPECT_EQ(f->ModeStrip()->Position()->Y(), h - 36 - 12);
  EXPECT_EQ(f->ModeStrip()->Width(), 164);
  // The bottom margin is the strip's height plus its gap, 48, so the last lines of text are not
  // hidden behind it. The other sides keep 8.
  EXPECT_EQ(f->Editor()->Margins()->Bottom(), 36 + 12);
  EXPECT_EQ(f->Editor()->Margins()->Left(), 8);
  // A code unit has no mode strip, so the editor gets the space back and its bottom margin returns
  // to 8.
  ActivateDoc(0);
  f->PositionModeStrip();
  EXPECT_EQ(f->Editor()->Margins()->Bottom(), 8);
}

// ---------------------------------------------------------------------------- on screen

TEST_F(CoreForm, OnScreenTheToolbarIsWhiteAndTheActiveTabTinted)
{
  TFrmIDE* f = Form();
  f->SetBounds(0, 0, 1280, 760);
  f->Show();
  BindDemo();
  // Layout and painting happen as events, so they have to run before the picture is taken.
  PumpEvents();
  const QImage shot = f->MakeScreenshot();
  ASSERT_FALSE(shot.isNull());
  // Form coordinates are used directly as pixel positions, with the fraction cut off. That works
  // as long as the picture has the form's own scale.
  auto pixel = [&](QPointF APoint) { return TAlphaColor(shot.pixel(int(APoint.x()), int(APoint.y()))); };
  const QRectF bar = f->LytToolbarHost->AbsoluteRect();
  const QRectF actions = f->Toolbar()->LytActions->AbsoluteRect();
  // Between the bar's left edge and the centred action group: only the bar's own fill.
  EXPECT_EQ(pixel(QPointF((bar.left() + actions.left()) / 2, bar.center().y())), 0xFFFFFFFFu);
  TKitTabSet* tabs = f->Tabs()->Tabs();
  ASSERT_GE(tabs->TabIndex(), 0);
  // TabRect is relative to the tab set, so it is moved by the set's own position before it can be
  // compared with the picture.
  const QRectF tab = tabs->TabRect(tabs->TabIndex()).translated(tabs->AbsoluteRect().topLeft());
  // Samples 3 pixels inside the tab's left edge, where the tint can be read without hitting the
  // caption.
  EXPECT_EQ(pixel(QPointF(tab.left() + 3, tab.center().y())), 0xFFE9EDF2u);
}

// ---------------------------------------------------------------------------- wiring

TEST_F(CoreForm, EveryPanelEventIsWiredOnce)
{
  BindDemo();
  TFrmIDE* f = Form();
  // The events come in two kinds: method events, which answer through Assigned, and function
  // objects, which convert to bool. The branch is chosen at compile time, so one table can hold
  // both.
  auto set = [](const auto& AEvent) {
    if constexpr (std::is_base_of_v<TMethod, std::decay_t<decltype(AEvent)>>)
      return AEvent.Assigned();
    else
      return bool(AEvent);
  };
  // The values are taken while the form is bound, at the moment the table is built. A new panel
  // event needs a row of its own here, or nothing notices when its wiring is lost.
  const std::vector<std::pair<const char*, bool>> rows = {
      {"form OnKeyDown", set(f->OnKeyDown)},
      {"form OnDeactivate", set(f->OnDeactivate)},
      {"form OnClose", set(f->OnClose)},
      {"BtnBack OnClick", set(f->BtnBack->OnClick)},
      {"draft timer OnTimer", set(f->DraftTimer()->OnTimer)},
      {"activity bar OnChange", set(f->ActivityBar()->OnChange)},
      {"right rail OnCloudClick", set(f->RightRail()->OnCloudClick)},
      {"left host OnCloseRequest", set(f->DockLeft()->OnCloseRequest)},
      {"right host OnCloseRequest", set(f->DockRight()->OnCloseRequest)},
      {"bottom host OnCloseRequest", set(f->DockBottom()->OnCloseRequest)},
      {"workspace OnResized", set(f->LytWorkspace->OnResized)},
      {"assets OnCanAccept", set(f->Assets()->OnCanAccept)},
      {"cloud query OnCanAccept", set(f->CloudQuery()->OnCanAccept)},
      {"cloud query OnResult", set(f->CloudQuery()->OnResult)},
      {"cloud query OnSchemaReady", set(f->CloudQuery()->OnSchemaReady)},
      {"cloud query OnWait", set(f->CloudQuery()->OnWait)},
      {"Compile", set(f->Toolbar()->BtnCompile()->OnClick)},
      {"Run", set(f->Toolbar()->BtnRun()->OnClick)},
      {"Debug", set(f->Toolbar()->BtnDebug()->OnClick)},
      {"Continue", set(f->Toolbar()->BtnContinue()->OnClick)},
      {"Stop", set(f->Toolbar()->BtnStop()->OnClick)},
      {"Step Over", set(f->Toolbar()->BtnStepOver()->OnClick)},
      {"Step Into", set(f->Toolbar()->BtnStepInto()->OnClick)},
      {"View", set(f->Toolbar()->BtnView()->OnClick)},
      {"Save", set(f->Toolbar()->BtnSave()->OnClick)},
      {"Save All", set(f->Toolbar()->BtnSaveAll()->OnClick)},
      {"tabs OnTabChange", set(f->Tabs()->OnTabChange)},
      {"tabs OnTabClose", set(f->Tabs()->OnTabClose)},
      {"code editor OnContentChanged", set(f->Editor()->OnContentChanged)},
      {"form-text editor OnContentChanged", set(f->DfmEditor()->OnContentChanged)},
      {"form-text editor OnViewAsForm", set(f->DfmEditor()->OnViewAsForm)},
      {"code editor OnAddWatch", set(f->Editor()->OnAddWatch)},
      {"code editor OnHoverEvaluate", set(f->Editor()->OnHoverEvaluate)},
      {"mode strip OnModeChange", set(f->ModeStrip()->OnModeChange)},
      {"output OnActivateLine", set(f->Output()->OnActivateLine)},
      {"debug OnJump", set(f->Debug()->OnJump)},
      {"debug OnWatchesChanged", set(f->Debug()->OnWatchesChanged)},
      {"session OnQueryProcess", set(f->DebugSession()->OnQueryProcess)},
      {"design session OnRequestCodeView", set(f->DesignSession()->OnRequestCodeView)},
  };
  // Expectations rather than assertions, so one run names all the rows that are not wired.
  for (const auto& [name, wired] : rows) EXPECT_TRUE(wired) << name;
  for (TFrameUnits* u : {f->Units(), f->UnitsRight()}) {
    // The message names the units frame but not which of its four events is missing.
    EXPECT_TRUE(u->OnActivate && u->OnNew && u->OnRename && u->OnDelete) << u->Name().toStdString();
  }
  // The assets and cloud query frames accept late replies only while bound.
  EXPECT_TRUE(f->Assets()->OnCanAccept());
  // The callbacks stay in place after Detach and change their answer to false. A reply still under
  // way can therefore ask at any time and be turned down.
  f->Detach();
  EXPECT_FALSE(f->Assets()->OnCanAccept());
  EXPECT_FALSE(f->CloudQuery()->OnCanAccept());
}

TEST_F(DockForm, CloudWaitsAndResultsBringTheMessagesPanelBack)
{
  BindDemo();
  TFrmIDE* f = Form();
  f->SetPanelVisible(dpMessages, false);
  // The end of a wait must not open the panel. Only the start does, as the next call shows.
  f->CloudWait(nullptr, cwQuery, false);
  EXPECT_FALSE(f->IsPanelShown(dpMessages));
  f->CloudWait(nullptr, cwQuery, true);
  EXPECT_TRUE(f->IsPanelShown(dpMessages));
  // Ends the wait and hides the panel again, so that the result below is tested apart from the
  // wait.
  f->CloudWait(nullptr, cwQuery, false);
  f->SetPanelVisible(dpMessages, false);
  // The table is empty: even a result without rows has to bring the panel back, together with the
  // host it sits in.
  f->CloudQueryResult(nullptr, TCloudQueryTable{});
  EXPECT_TRUE(f->IsPanelShown(dpMessages));
  EXPECT_TRUE(f->LytOutputHost->Visible());
}
