// The IDE form's construction: the fixed layout, every workbench panel, the event wiring, binding
// to an IDE engine and detaching from it, the chrome and texts, leaving and destruction.
#include "ide/workbench/form/frmide.h"

#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/designer/componentcatalog.h"
#include "ide/designer/designer.h"
#include "ide/designer/documentcontroller.h"
#include "ide/designer/views/designsession.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framepalette.h"
#include "ide/designer/views/framestructure.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/applib.h"
#include "ide/model/breakpoints.h"
#include "ide/model/draftstore.h"
#include "ide/model/project.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/theme.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/icons.h"
#include "ide/workbench/kit/kitchrome.h"
#include "ide/workbench/kit/kitpaint.h"
#include "ide/workbench/kit/themepaint.h"
#include "ide/workbench/panels/dockregionhost.h"
#include "ide/workbench/panels/framedebug.h"
#include "ide/workbench/panels/framedebugsession.h"
#include "ide/workbench/panels/framemodestrip.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frametoolbar.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "ide/workspace/assetpanel.h"
#include "ide/workspace/cloudquery.h"
#include "ide/workspace/versioncontrol.h"
#include "platform/kit/kitbutton.h"
#include "platform/ui/containers.h"
#include "platform/ui/menus.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/timer.h"

// The code editor frame as the document controller's and design session's text view.
class TFrmIDE::TCodeView : public IIDECodeView {
public:
  explicit TCodeView(TFrameEditor* AEditor) : FEditor(AEditor) {}
  QString GetContent() const override { return FEditor ? FEditor->GetContent() : QString(); }
  // The document argument is not used: the text goes into the one frame, whichever document it
  // belongs to.
  void SetContent(const QString& AText, const TIDEDocument*) override
  {
    if (FEditor) FEditor->SetContent(AText);
  }
  void GoToLine(int ALine, bool AFocus) override
  {
    if (FEditor) FEditor->GoToLine(ALine, AFocus);
  }

private:
  // Borrowed: the form creates the frame and owns it. With a null frame, reading gives an empty
  // text and the other calls do nothing.
  TFrameEditor* FEditor;
};

// The form-text editor frame as the document controller's second text view.
class TFrmIDE::TDfmView : public IIDETextView {
public:
  explicit TDfmView(TFrameEditor* AEditor) : FEditor(AEditor) {}
  QString GetContent() const override { return FEditor ? FEditor->GetContent() : QString(); }
  void SetContent(const QString& AText, const TIDEDocument*) override
  {
    if (FEditor) FEditor->SetContent(AText);
  }

private:
  // Borrowed from the form in the same way as in TCodeView.
  TFrameEditor* FEditor;
};

namespace {

// AOwner decides the lifetime and AParent only the place on screen. With a null parent the control
// is owned and freed like the others but stays out of the visual tree until something adopts it.
template <typename T>
T* Make(TComponent* AOwner, TFmxObject* AParent, const char* AName)
{
  auto* c = new T(AOwner);
  c->SetName(QString::fromLatin1(AName));
  if (AParent) c->SetParent(AParent);
  return c;
}

void SetMarginsOf(TControl* AControl, float ALeft, float ATop, float ARight, float ABottom)
{
  TBounds* m = AControl->Margins();
  m->SetLeft(ALeft);
  m->SetTop(ATop);
  m->SetRight(ARight);
  m->SetBottom(ABottom);
}

// ASize is a width for the four side alignments and a height for the rest: 260 with Left gives a
// width of 260, 44 with Top a height of 44. Zero sets neither, which suits Client, where the
// parent decides the size.
TLayout* MakeLayout(TComponent* AOwner, TFmxObject* AParent, const char* AName, TAlignLayout AAlign, float ASize)
{
  auto* l = Make<TLayout>(AOwner, AParent, AName);
  l->SetAlign(AAlign);
  if (ASize > 0) {
    if (AAlign == TAlignLayout::Left || AAlign == TAlignLayout::Right || AAlign == TAlignLayout::MostRight ||
        AAlign == TAlignLayout::MostLeft)
      l->SetWidth(ASize);
    else
      l->SetHeight(ASize);
  }
  return l;
}

// A backdrop that fills its parent and takes no mouse hits, so it gets in the way of no control
// around it. An AStroke of 0 means no outline at all, not a transparent one.
TRectangle* MakeRect(TComponent* AOwner, TFmxObject* AParent, const char* AName, TAlphaColor AFill, TAlphaColor AStroke)
{
  auto* r = Make<TRectangle>(AOwner, AParent, AName);
  r->SetAlign(TAlignLayout::Contents);
  r->SetHitTest(false);
  r->Fill()->SetKind(TBrushKind::Solid);
  r->Fill()->SetColor(AFill);
  if (AStroke) {
    r->Stroke()->SetKind(TBrushKind::Solid);
    r->Stroke()->SetColor(AStroke);
  } else {
    r->Stroke()->SetKind(TBrushKind::None);
  }
  return r;
}

// ASize is the bar's thickness: its width for Left and Right, its height otherwise. AMinSize is
// the smallest size that dragging leaves to a neighbouring control.
TSplitter* MakeSplitter(TComponent* AOwner, TFmxObject* AParent, const char* AName, TAlignLayout AAlign, float ASize,
                        float AMinSize, TCursor ACursor)
{
  auto* s = Make<TSplitter>(AOwner, AParent, AName);
  s->SetAlign(AAlign);
  if (AAlign == TAlignLayout::Left || AAlign == TAlignLayout::Right)
    s->SetWidth(ASize);
  else
    s->SetHeight(ASize);
  s->SetMinSize(AMinSize);
  s->SetCursor(ACursor);
  return s;
}

// A panel frame's own title shows only when the frame stands alone; the docks title it instead.
void HideTitle(TLabel* ALabel)
{
  if (ALabel) ALabel->SetVisible(false);
}

// Wraps a lambda as an event whose data pointer is the form. The lambda object itself is thrown
// away and made anew as F{} at each call, which works only for a type without captures; hence the
// assertion.
template <typename F>
TNotifyEvent Notify(TFrmIDE* AForm, F)
{
  static_assert(std::is_empty_v<F>, "a capture-less handler");
  return TNotifyEvent::Make(AForm, [](void* AData, TObject* ASender) { F{}(static_cast<TFrmIDE*>(AData), ASender); });
}

}  // namespace

// ----------------------------------------------------------------------------------- creation

TFrmIDE::TFrmIDE(TComponent* AOwner) : TIDEFormLink(AOwner)
{
  // Must come first: the stored sizes below are set on layouts created here, and BuildPanels
  // places its frames in them.
  BuildLayout();
  // Notify fits only events that pass a sender alone. This one has four arguments, so it gets its
  // own forwarding function, again with the form as data pointer.
  static_cast<TMethod&>(OnKeyDown) = TEventOf<TObject*, quint16&, QChar&, TShiftState>::Make(
      this, [](void* AData, TObject* ASender, quint16& AKey, QChar& AChar, TShiftState AShift) {
        static_cast<TFrmIDE*>(AData)->ProcessKeyDown(ASender, AKey, AChar, AShift);
      });
  OnDeactivate = Notify(this, [](TFrmIDE* F, TObject* S) { F->FrmIDEDeactivate(S); });
  FDraftTimer = new TTimer(this);
  // The timer starts disabled, as no project is bound yet; Bind calls StartDrafts as its last
  // step.
  FDraftTimer->SetEnabled(false);
  FDraftTimer->OnTimer = Notify(this, [](TFrmIDE* F, TObject* S) { F->DraftTimerTimer(S); });
  FSuppressBack = false;
  FIsBound = false;
  FViewMode = vmCode;
  FDock = std::make_unique<TIDEDockLayout>();
  FDock->LoadFromFile(TIDEDockLayout::DefaultLayoutPath());
  // FPanelFlags, filled here from the stored layout, decides the first activity view a few lines
  // down.
  FDock->ToFlags(FPanelFlags);
  // The stored sizes win over the resource's design sizes, or the first arrangement would
  // capture the placeholders' widths over them.
  if (FDock->LeftWidth > TIDEDockLayout::kMinSideWidth) LytStartDock->SetWidth(FDock->LeftWidth);
  // A stored size at or under the minimum is ignored. The design size from BuildLayout then stays,
  // 260 for a side dock and 166 for the output area.
  if (FDock->RightWidth > TIDEDockLayout::kMinSideWidth) LytEndDock->SetWidth(FDock->RightWidth);
  if (FDock->BottomHeight > TIDEDockLayout::kMinFlagHeight) LytOutputHost->SetHeight(FDock->BottomHeight);
  FActivityView = avUnits;
  FSidebarOpen = true;
  FLastWasForm = false;
  ResetPendingState();
  FPendingConfirm = pcNone;
  FPendingCloseIndex = -1;
  // Starts on version control only when the layout shows that panel and not the units. With both
  // or neither, the units view set above stays.
  if (FPanelFlags.VersionControl && !FPanelFlags.Units) FActivityView = avVersionControl;
  // BuildPanels binds the design view to FDesigner, and BindDesignControllers calls into the other
  // two, so all three must exist before those steps.
  FDesigner = std::make_unique<TIDEDesigner>(this);
  FDocController = std::make_unique<TIDEDocumentController>();
  FDesignSession = std::make_unique<TIDEDesignSession>();
  BuildPanels();
  WirePanelEvents();
  BindDesignControllers();
  UpdateDesignAvailability();
  ApplyViewMode();
}

// The order matters. Clearing *FAlive first makes the scripter's callbacks from Bind find no form
// any more, even while the rest of this body runs.
TFrmIDE::~TFrmIDE()
{
  *FAlive = nullptr;
  // From here on Detach and ResetOutput return at once and IsBoundAlive is false, so a call that
  // arrives during the teardown starts no new work.
  FDestroying = true;
  ResetPendingState();
  // Saved before the resets below, while FDock and the region hosts still exist.
  SaveDockLayout();
  StopDrafts();
  // Region hosts hand their borrowed panels back before the panels go with the form.
  FActivityBar.reset();
  FRightRail.reset();
  FDockLeft.reset();
  FDockRight.reset();
  FDockBottom.reset();
  FDock.reset();
  // The session was given the controller and the designer, and the controller was given the
  // designer, so they go in the reverse order of that dependence.
  FDesignSession.reset();
  FDocController.reset();
  FDesigner.reset();
}

// Builds the fixed tree: the header on top, then LytRoot with toolbar, tabs, output area and body,
// the body holding two side docks around the workspace. It makes only hosts, backdrops and
// splitters; the frames follow in BuildPanels. The form owns each control, whichever layout is its
// parent.
void TFrmIDE::BuildLayout()
{
  SetCaption(QStringLiteral("Quorvel IDE"));
  SetBounds(0, 0, 1280, 760);
  // The action comes by reference because FrmIDEClose answers through it: caHide lets the window
  // go, caNone keeps it open.
  static_cast<TMethod&>(OnClose) =
      TEventOf<TObject*, TCloseAction&>::Make(this, [](void* AData, TObject* ASender, TCloseAction& AAction) {
        static_cast<TFrmIDE*>(AData)->FrmIDEClose(ASender, AAction);
      });

  LytHeader = MakeLayout(this, this, "LytHeader", TAlignLayout::Top, 44);
  BtnBack = Make<TKitButton>(this, LytHeader, "BtnBack");
  BtnBack->SetAlign(TAlignLayout::Left);
  BtnBack->SetBounds(0, 0, 100, 32);
  SetMarginsOf(BtnBack, 12, 6, 0, 6);
  BtnBack->SetText(QStringLiteral("< Back"));
  BtnBack->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->BtnBackClick(S); });
  LblTitle = Make<TLabel>(this, LytHeader, "LblTitle");
  LblTitle->SetAlign(TAlignLayout::Client);
  SetMarginsOf(LblTitle, 12, 0, 12, 0);
  // Size, style and font colour are left out of the styled settings; otherwise the control's style
  // would override the values set on the next lines.
  LblTitle->SetStyledSettings(TStyledSettings{TStyledSetting::Family, TStyledSetting::Other});
  LblTitle->Font()->SetSize(15);
  LblTitle->Font()->SetStyle(TFontStyles{fsBold});
  LblTitle->SetFontColor(0xFF111827);
  LblTitle->SetText(QStringLiteral("Editor"));

  LytRoot = MakeLayout(this, this, "LytRoot", TAlignLayout::Client, 0);
  // The light colours given here and below hold only until ApplyChrome repaints these rectangles
  // from a bound theme.
  RectBg = MakeRect(this, LytRoot, "RectBg", 0xFFF3F4F6, 0);
  LytToolbarHost = MakeLayout(this, LytRoot, "LytToolbarHost", TAlignLayout::Top, 52);
  RectToolbar = MakeRect(this, LytToolbarHost, "RectToolbar", 0xFFFFFFFF, 0xFFE5E7EB);
  LytTabsHost = MakeLayout(this, LytRoot, "LytTabsHost", TAlignLayout::Top, 38);
  RectTabs = MakeRect(this, LytTabsHost, "RectTabs", 0xFFF8F9FB, 0xFFE5E7EB);
  // MostBottom keeps the output area at the very edge, so that its splitter, aligned plain Bottom,
  // comes to lie above it.
  LytOutputHost = MakeLayout(this, LytRoot, "LytOutputHost", TAlignLayout::MostBottom, 166);
  RectOutput = MakeRect(this, LytOutputHost, "RectOutput", 0xFFFFFFFF, 0xFFE5E7EB);
  SplitOutput = MakeSplitter(this, LytRoot, "SplitOutput", TAlignLayout::Bottom, 6, 80, crVSplit);
  LytBody = MakeLayout(this, LytRoot, "LytBody", TAlignLayout::Client, 0);

  LytStartDock = MakeLayout(this, LytBody, "LytStartDock", TAlignLayout::Left, 260);
  RectLeft = MakeRect(this, LytStartDock, "RectLeft", 0xFFFFFFFF, 0xFFE5E7EB);
  LytStructureHost = MakeLayout(this, LytStartDock, "LytStructureHost", TAlignLayout::Top, 250);
  SplitStartInner = MakeSplitter(this, LytStartDock, "SplitStartInner", TAlignLayout::Top, 6, 80, crVSplit);
  LytInspectorHost = MakeLayout(this, LytStartDock, "LytInspectorHost", TAlignLayout::Client, 0);
  SplitStartDock = MakeSplitter(this, LytBody, "SplitStartDock", TAlignLayout::Left, 6, 140, crHSplit);
  SplitEndDock = MakeSplitter(this, LytBody, "SplitEndDock", TAlignLayout::Right, 6, 140, crHSplit);
  LytEndDock = MakeLayout(this, LytBody, "LytEndDock", TAlignLayout::Right, 260);
  RectRight = MakeRect(this, LytEndDock, "RectRight", 0xFFFFFFFF, 0xFFE5E7EB);
  LytUnitsHost = MakeLayout(this, LytEndDock, "LytUnitsHost", TAlignLayout::Top, 200);
  SplitEndInner = MakeSplitter(this, LytEndDock, "SplitEndInner", TAlignLayout::Top, 6, 80, crVSplit);
  LytPaletteHost = MakeLayout(this, LytEndDock, "LytPaletteHost", TAlignLayout::Client, 0);
  LytWorkspace = MakeLayout(this, LytBody, "LytWorkspace", TAlignLayout::Client, 0);
  RectEditor = MakeRect(this, LytWorkspace, "RectEditor", 0xFFFFFFFF, 0);
  LytModeHost = MakeLayout(this, LytWorkspace, "LytModeHost", TAlignLayout::Bottom, 32);
  LytModeHost->SetVisible(false);
  RectMode = MakeRect(this, LytModeHost, "RectMode", 0xFFF8F9FB, 0xFFE5E7EB);
}

void TFrmIDE::BuildPanels()
{
  // Design-time placeholders: the region hosts take their place.
  for (TControl* c : {static_cast<TControl*>(LytStructureHost), static_cast<TControl*>(LytInspectorHost),
                      static_cast<TControl*>(SplitStartInner), static_cast<TControl*>(LytUnitsHost),
                      static_cast<TControl*>(LytPaletteHost), static_cast<TControl*>(SplitEndInner),
                      static_cast<TControl*>(LytModeHost)}) {
    // Hiding is not the whole of it: alignment None also takes them out of the parent's layout, so
    // they hold no room at an edge.
    c->SetVisible(false);
    c->SetAlign(TAlignLayout::None);
  }
  FActivityBar = std::make_unique<TIDEActivityBar>(LytRoot);
  FRightRail = std::make_unique<TIDERightRail>(LytRoot);
  UpdateActivityBar();
  // Each region host works inside a dock layout made by BuildLayout. The destructor resets the
  // hosts itself, before the form frees those layouts.
  FDockLeft = std::make_unique<TIDEDockRegionHost>(LytStartDock, drLeft);
  FDockRight = std::make_unique<TIDEDockRegionHost>(LytEndDock, drRight);
  FDockBottom = std::make_unique<TIDEDockRegionHost>(LytOutputHost, drBottom);

  FToolbar = Make<TFrameToolbar>(this, LytToolbarHost, "FrameToolbar");
  FToolbar->SetAlign(TAlignLayout::Client);
  FTabs = Make<TFrameUnitTabs>(this, LytTabsHost, "FrameUnitTabs");
  FTabs->SetAlign(TAlignLayout::Client);
  FModeStrip = Make<TFrameModeStrip>(this, LytWorkspace, "FrameModeStrip1");
  // Without an alignment the strip floats over the workspace instead of taking a row from the
  // editors. The anchors tie it to the lower right corner.
  FModeStrip->SetAlign(TAlignLayout::None);
  FModeStrip->SetAnchors(TAnchors{akRight, akBottom});
  FModeStrip->SetBounds(0, 0, 164, 36);
  FModeStrip->SetVisible(false);
  LytModeHost->SetVisible(false);
  LytModeHost->SetHitTest(false);
  LytModeHost->SetHeight(0);
  LytWorkspace->OnResized = Notify(this, [](TFrmIDE* F, TObject* S) { F->WorkspaceResized(S); });

  // The frames made with a null parent get their place from the dock regions, which can move them.
  // The form remains their owner throughout.
  FStructure = Make<TFrameStructure>(this, nullptr, "FrameStructure");
  FStructure->SetAlign(TAlignLayout::Client);
  HideTitle(FStructure->TitleLabel());
  FInspector = Make<TFrameInspector>(this, nullptr, "FrameInspector");
  FInspector->SetAlign(TAlignLayout::Client);
  HideTitle(FInspector->TitleLabel());
  FUnits = Make<TFrameUnits>(this, nullptr, "FrameUnitsLeft");
  FUnits->SetAlign(TAlignLayout::Client);
  HideTitle(FUnits->LblTitle);
  // A second units frame, since a control can have only one parent at a time. It starts hidden.
  FUnitsRight = Make<TFrameUnits>(this, nullptr, "FrameUnitsRight");
  FUnitsRight->SetAlign(TAlignLayout::Client);
  HideTitle(FUnitsRight->LblTitle);
  FUnitsRight->SetVisible(false);
  FAssets = Make<TFrameAssets>(this, nullptr, "FrameAssets");
  FAssets->SetAlign(TAlignLayout::Client);
  HideTitle(FAssets->LblTitle());
  FCloudQuery = Make<TFrameCloudQuery>(this, nullptr, "FrameCloudQuery");
  FCloudQuery->SetAlign(TAlignLayout::Client);
  FPalette = Make<TFramePalette>(this, nullptr, "FramePalette");
  FPalette->SetAlign(TAlignLayout::Client);
  HideTitle(FPalette->Title());

  FEditor = Make<TFrameEditor>(this, LytWorkspace, "FrameEditorCode");
  FEditor->SetAlign(TAlignLayout::Client);
  SetMarginsOf(FEditor, 8, 8, 8, 8);
  FDfmEditor = Make<TFrameEditor>(this, LytWorkspace, "FrameEditorDfm");
  FDfmEditor->SetAlign(TAlignLayout::Client);
  SetMarginsOf(FDfmEditor, 8, 8, 8, 8);
  // The code editor, this form-text editor and the designer share the same client area. Only the
  // code editor starts visible, which matches the vmCode set in the constructor.
  FDfmEditor->SetVisible(false);
  FDfmEditor->SetViewAsFormEnabled(true);
  // BindDesignControllers hands these two adapters to the document controller and the session, so
  // they must exist before the constructor calls it.
  FCodeView = std::make_unique<TCodeView>(FEditor);
  FDfmView = std::make_unique<TDfmView>(FDfmEditor);
  FDesignView = Make<TFrameDesigner>(this, LytWorkspace, "FrameDesigner");
  FDesignView->SetAlign(TAlignLayout::Client);
  SetMarginsOf(FDesignView, 8, 8, 8, 8);
  FDesignView->SetVisible(false);
  // There is no component catalogue yet. Bind repeats this call with the real one, and Detach
  // comes back to this state.
  FDesignView->Bind(FDesigner.get(), nullptr);
  // The editors and the designer joined the workspace after the strip and fill it; without this
  // call they would cover the strip.
  FModeStrip->BringToFront();

  FOutput = Make<TFrameOutput>(this, nullptr, "FrameOutput");
  FOutput->SetAlign(TAlignLayout::Client);
  FDebug = Make<TFrameDebug>(this, nullptr, "FrameDebug");
  FDebug->SetAlign(TAlignLayout::Client);
  HideTitle(FDebug->LblTitle);
  FDebugSession = Make<TFrameDebugSession>(this, nullptr, "FrameDebugSession");
  FDebugSession->SetAlign(TAlignLayout::Client);
  HideTitle(FDebugSession->LblTitle);
  FVC = Make<TFrameVersionControl>(this, nullptr, "FrameVersionControl");
  FVC->SetAlign(TAlignLayout::Client);
  EnsureGitHost();
}

void TFrmIDE::EnsureGitHost()
{
  // A repeated call changes nothing, so the host is created at most once.
  if (FLayGitHost) return;
  FLayGitHost = Make<TLayout>(this, LytBody, "LytGitHost");
  FLayGitHost->SetAlign(TAlignLayout::Contents);
  FLayGitHost->SetVisible(false);
  // Once shown, the host takes the mouse hits over the body itself, so clicks do not fall through
  // to the docks and the workspace.
  FLayGitHost->SetHitTest(true);
}

// Connects the panels to the form once, at construction, and not for each engine. Detach leaves
// these handlers in place, so they can be called while no project is bound and must cope with
// that. The lambdas capture the bare form pointer, which holds because the panels go no later than
// the form.
void TFrmIDE::WirePanelEvents()
{
  FActivityBar->OnChange = [this](TObject* S, TIDEActivityView V) { ActivityChange(S, V); };
  FRightRail->OnCloudClick = [this](TObject* S) { RightRailCloudClick(S); };
  for (TIDEDockRegionHost* h : {FDockLeft.get(), FDockRight.get(), FDockBottom.get()})
    h->OnCloseRequest = [this](TObject* S, TIDEDockPanelId Id) { DockCloseRequest(S, Id); };
  // Answers false after Detach or during destruction, so the panel can turn down work that arrives
  // too late.
  FAssets->OnCanAccept = [this] { return IsBoundAlive(); };
  FCloudQuery->OnCanAccept = [this] { return IsBoundAlive(); };
  FCloudQuery->OnResult = [this](TObject* S, const TCloudQueryTable& T) { CloudQueryResult(S, T); };
  FCloudQuery->OnSchemaReady = [this](TObject* S, const TCloudQueryTable& T) { CloudSchemaReady(S, T); };
  FCloudQuery->OnWait = [this](TObject* S, TIDECloudWaitKind K, bool B) { CloudWait(S, K, B); };

  // Two kinds of event are wired in this method: those of type TNotifyEvent go through Notify, the
  // others take a lambda that captures the form directly.
  FToolbar->BtnCompile()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarCompileClick(S); });
  FToolbar->BtnRun()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarRunClick(S); });
  FToolbar->BtnDebug()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarDebugClick(S); });
  FToolbar->BtnContinue()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarContinueClick(S); });
  FToolbar->BtnStop()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarStopClick(S); });
  FToolbar->BtnStepOver()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarStepOverClick(S); });
  FToolbar->BtnStepInto()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarStepIntoClick(S); });
  FToolbar->BtnView()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarViewClick(S); });
  FToolbar->BtnSave()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarSaveClick(S); });
  FToolbar->BtnSaveAll()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarSaveAllClick(S); });
  // This button alone may be missing from the toolbar; the others are used without a test.
  if (FToolbar->BtnLanguage())
    FToolbar->BtnLanguage()->OnClick = Notify(this, [](TFrmIDE* F, TObject* S) { F->ToolbarLanguageClick(S); });

  FTabs->OnTabChange = [this](TObject* S, int I) { TabsTabChange(S, I); };
  FTabs->OnTabClose = [this](TObject* S, int I) { TabsTabClose(S, I); };
  // Both units frames share the same handlers, so it makes no difference in which of them the user
  // acts.
  for (TFrameUnits* u : {FUnits, FUnitsRight}) {
    u->OnActivate = [this](TObject* S, int I) { ActivateUnit(S, I); };
    u->OnNew = [this](TObject* S) { NewUnit(S); };
    u->OnRename = [this](TObject* S, int I) { RenameUnit(S, I); };
    u->OnDelete = [this](TObject* S, int I) { DeleteUnit(S, I); };
  }

  FEditor->OnContentChanged = [this] { CodeEditorContentChanged(); };
  FDfmEditor->OnContentChanged = [this] { DfmEditorContentChanged(); };
  FDfmEditor->OnViewAsForm = [this] { DfmEditorViewAsForm(); };
  // The editors' keys reach ProcessKeyDown through the form's OnKeyDown, which sees every key
  // first; a hook here would run the key rules twice.
  FEditor->OnAddWatch = [this] { EditorAddWatch(FEditor); };
  // Only the code editor gets the watch and hover handlers; the form-text editor has no
  // expressions to evaluate.
  FEditor->OnHoverEvaluate = [this](const QString& E) { EditorHoverEvaluate(FEditor, E); };
  FModeStrip->OnModeChange = [this](TObject* S, TIDEViewMode M) { ChangeViewMode(S, M); };
  FPalette->OnClassPicked = Notify(this, [](TFrmIDE* F, TObject* S) { F->PaletteClassPicked(S); });

  FDesignView->OnChanged = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerChanged(S); });
  FDesignView->OnSelectionChanged = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerSelectionChanged(S); });
  FDesignView->OnDelete = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerDelete(S); });
  FDesignView->OnBeforeEdit = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignBeforeEdit(S); });
  FDesignView->OnUndo = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignUndo(S); });
  FDesignView->OnRedo = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignRedo(S); });
  FDesignView->OnViewAsText = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerViewAsText(S); });
  FDesignView->OnDefaultEvent = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerDefaultEvent(S); });
  FDesignView->OnToggleCodeDesign = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerToggleCodeDesign(S); });
  FDesignView->OnAccess = Notify(this, [](TFrmIDE* F, TObject* S) { F->DesignerAccess(S); });

  FStructure->OnSelect = [this](TObject* S, TControl* C) { StructureSelect(S, C); };
  FStructure->OnReparent = [this](TObject* S, TControl* C, TControl* P) { StructureReparent(S, C, P); };
  // Deleting, reordering and the call before an edit run the same form methods as the design
  // surface, so a change made in the tree takes the same path as one made on the form.
  FStructure->OnDelete = [this](TObject* S) { DesignerDelete(S); };
  FStructure->OnOrderChange = [this](TObject* S) { DesignerChanged(S); };
  FStructure->OnBeforeEdit = [this](TObject* S) { DesignBeforeEdit(S); };
  FInspector->OnChanged = [this](TObject* S) { InspectorChanged(S); };
  FInspector->OnBeforeEdit = [this](TObject* S) { DesignBeforeEdit(S); };
  FInspector->OnEventCreate = [this](TObject* S, const QString& O, const QString& E, const QString& H) {
    InspectorEventCreate(S, O, E, H);
  };

  FOutput->OnActivateLine = [this](TObject* S, const QString& L) { OutputActivateLine(S, L); };
  FDebug->OnJump = [this](TObject* S, const QString& U, int L, bool K) { JumpToSource(S, U, L, K); };
  FDebug->OnWatchesChanged = [this](TObject* S) { DebugWatchesChanged(S); };
  // R and P are references, so that the form's answer gets back to the panel; taken by value it
  // would be lost.
  FDebugSession->OnQueryProcess = [this](TObject* S, bool& R, TIDEProcessHandle& P) { DebugQueryProcess(S, R, P); };
}

// Hands the current project, catalogue and views to the controller and the session. It runs in the
// constructor and again in Bind, since both keep working with what they were last given. Whoever
// changes FProject or FCatalog has to bind them anew.
void TFrmIDE::BindDesignControllers()
{
  FDocController->Bind(FProject, FDesigner.get(), FCodeView.get(), FDfmView.get(), FDesignView);
  FDesignSession->Bind(FProject, FCatalog, FDesigner.get(), FDesignView, FStructure, FInspector, FCodeView.get(),
                       FDocController.get());
  // Repeated after each binding, so that the session starts from the mode the form is in.
  FDesignSession->SetViewMode(FViewMode);
  FDesignSession->OnRequestCodeView = [this] { DesignRequestCodeView(); };
}

// ----------------------------------------------------------------------------------- the shell's contract

void TFrmIDE::ActivatePage() { ApplyStrings(); }
void TFrmIDE::RefreshStrings() { ApplyStrings(); }

void TFrmIDE::SyncBoundsFrom(TForm* AForm)
{
  if (!AForm) return;
  SetBorderStyle(AForm->BorderStyle());
  SetWindowState(AForm->WindowState());
  // The bounds of a maximised or minimised window describe that state, not its normal size.
  // Skipping them leaves this form its own bounds to return to.
  if (AForm->WindowState() == wsNormal) SetBounds(AForm->Left(), AForm->Top(), AForm->Width(), AForm->Height());
}

// Connects the form to an engine whose objects it borrows; Detach only forgets the pointers and
// frees none. The fields are set first because the later steps read them, not the arguments. The
// scripter and the project may be null, and their wiring is then skipped.
void TFrmIDE::Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDECommandHost* ACommands,
                   TIDEScripterService* AScripter, TIDETheme* ATheme)
{
  FProject = AProject;
  FCatalog = ACatalog;
  FCommands = ACommands;
  FScripter = AScripter;
  FTheme = ATheme;
  if (FScripter) {
    // One closure object for the service's five slots; each only forwards to the form.
    auto alive = std::weak_ptr<TFrmIDE*>(FAlive);
    // The service can outlive the form, so its callbacks hold a weak pointer instead of the form
    // itself. While the destructor runs, lock() still works but yields a cleared pointer;
    // afterwards lock() fails. Either way the callback gets null and does nothing.
    auto form = [alive]() -> TFrmIDE* {
      const auto self = alive.lock();
      return self ? *self : nullptr;
    };
    FScripter->OnLog = [form](TIDEMessageKind K, const QString& T) {
      if (TFrmIDE* f = form()) f->ScripterLog(K, T);
    };
    FScripter->OnRunnerExit = [form] {
      if (TFrmIDE* f = form()) f->ScripterRunnerExit();
    };
    FScripter->OnDebugPaused = [form](const TQvDebugState& S) {
      if (TFrmIDE* f = form()) f->ScripterDebugPaused(S);
    };
    FScripter->OnDebugRunning = [form] {
      if (TFrmIDE* f = form()) f->ScripterDebugRunning();
    };
    FScripter->OnDebugEvaluated = [form](const QString& E, const QString& V, const QString& Err) {
      if (TFrmIDE* f = form()) f->ScripterDebugEvaluated(E, V, Err);
    };
  }
  if (FProject) {
    // This handler captures the form directly, without the FAlive detour. Detach clears it before
    // it lets go of the project pointer.
    FProject->Breakpoints().OnChange = [this](TIDEBreakpointList&) { BreakpointsChanged(nullptr); };
    FDebug->BindBreakpoints(&FProject->Breakpoints());
    // Comes after the handler and the debug panel are connected, so that breakpoints added by the
    // load are noticed by both.
    LoadDebugState();
  }
  BindDesignControllers();
  FDesignView->Bind(FDesigner.get(), FCatalog);
  FPalette->Rebuild(FCatalog);
  ApplyChrome();
  ReloadUI();
  ApplyStrings();
  // Set only after the first painting and reload. On a fresh binding IsBoundAlive is therefore
  // false up to here, and work that asks for it begins with the steps below.
  FIsBound = true;
  ResetOutput();
  ShowProjectLastError();
  CheckCloudTables();
  StartDrafts();
}

// Undoes Bind and leaves a form that can be bound again. The steps that still need the project or
// the scripter come first, and the pointers are cleared last.
void TFrmIDE::Detach()
{
  if (FDestroying) return;
  // Testing the pointers as well as FIsBound also undoes a Bind that set its fields but did not
  // reach its end.
  if (FIsBound || FProject || FScripter) {
    StopDrafts();
    if (FProject) FProject->Breakpoints().OnChange = nullptr;
    SetPanelVisible(dpDebug, false);
    FDebug->BindBreakpoints(nullptr);
    HideOverlays();
    // Halted while the callbacks are still connected, so anything the halt reports still reaches
    // the form; only then are the five slots emptied.
    if (FScripter) FScripter->Halt();
    for (TFrameEditor* e : {FEditor, FDfmEditor}) {
      // The editors stay while the project goes, so their link to its breakpoints is cut. The cast
      // gives the null a definite pointer type for the call.
      e->SetBreakpointSource(static_cast<IEditorBreakpoints*>(nullptr), QString());
      e->SetHoverEnabled(false);
    }
    if (FScripter) {
      FScripter->OnLog = nullptr;
      FScripter->OnRunnerExit = nullptr;
      FScripter->OnDebugPaused = nullptr;
      FScripter->OnDebugRunning = nullptr;
      FScripter->OnDebugEvaluated = nullptr;
    }
    FDocController->Bind(nullptr, nullptr, nullptr, nullptr, nullptr);
    FDesignSession->Bind(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    FDesignView->Bind(FDesigner.get(), nullptr);
    // The designer belongs to the form, not to the engine, so it is emptied and kept for the next
    // Bind.
    FDesigner->Clear();
    FStructure->Rebuild(nullptr, nullptr);
    FTabs->Rebuild(nullptr);
    FUnits->Rebuild(nullptr);
    FUnitsRight->Rebuild(nullptr);
    FPalette->Rebuild(nullptr);
    FAssets->InvalidateRequests();
    FCloudQuery->InvalidateRequests();
    // The number moves on, so a check that noted the old one can tell that its answer comes too
    // late.
    ++FCloudGateGen;
    FCloudTablesAvailable = false;
    UpdateCloudChrome();
    // The panels keep the theme they were painted with; it goes with the engine.
    ApplyThemeToPanels(nullptr);
    FProject = nullptr;
    FCatalog = nullptr;
    FCommands = nullptr;
    FScripter = nullptr;
    FTheme = nullptr;
    FIsBound = false;
  } else {
    HideOverlays();
  }
  // Both paths get here: the output and the pending state are cleared even when nothing was bound.
  ResetOutput();
  ResetPendingState();
}

void TFrmIDE::ConfigureVersionControl(const QString& AWorkspace, const QString& ATitle, const QString& ADescription)
{
  // BuildPanels normally made the frame already; the method creates one only if it is missing.
  if (!FVC) {
    FVC = new TFrameVersionControl(this);
    FVC->SetName(QStringLiteral("FrameVersionControl"));
    FVC->SetAlign(TAlignLayout::Client);
  }
  // The project goes in as a function, not as a pointer. It reads FProject anew at each call, so
  // the panel gets null after Detach and the new project after another Bind.
  FVC->Configure(
      AWorkspace, ATitle, ADescription, [this] { return FProject; },
      [this](const QString& AJSON) { ForwardPublish(AJSON); },
      [this] {
        // The panel can be configured without an engine, and then there are no unit views to
        // reload.
        if (FIsBound) ReloadUI();
      });
}

void TFrmIDE::ForwardPublish(const QString& AJSON)
{
  // With no handler assigned the text is dropped without a message.
  if (FOnPublishToQuorvel.Assigned()) FOnPublishToQuorvel.Invoke(this, AJSON);
}

// FIsBound alone is not enough, because Bind sets it even when it was given no project or command
// host. The csDestroying test adds a teardown begun by the component system before this class's
// destructor has set FDestroying.
bool TFrmIDE::IsBoundAlive() const
{
  return FIsBound && FProject && FCommands && !FDestroying && !ComponentState().Contains(csDestroying);
}

void TFrmIDE::ReloadUI()
{
  ApplyChrome();
  RefreshUnitViews();
}

void TFrmIDE::ApplyChrome()
{
  FToolbar->ApplyStrings();
  FUnits->ApplyStrings();
  FUnitsRight->ApplyStrings();
  FAssets->ApplyStrings();
  FCloudQuery->ApplyStrings();
  FStructure->ApplyStrings();
  FDesignView->ApplyStrings();
  FEditor->ApplyStrings();
  FDfmEditor->ApplyStrings();
  FOutput->ApplyStrings();
  FDebug->ApplyStrings();
  FDebugSession->ApplyStrings();
  FInspector->ApplyStrings();
  FPalette->ApplyStrings();
  FModeStrip->ApplyStrings();
  FActivityBar->ApplyStrings();
  FRightRail->ApplyStrings();
  // The texts above need no theme, the painting below does. An unbound form stops here with fresh
  // texts and the colours it has.
  if (!FTheme) return;
  TIDETheme* t = FTheme;
  PaintForm(t, this);
  PaintRect(t, RectBg, t->Background(), false);
  for (TRectangle* r : {RectToolbar, RectMode, RectLeft, RectRight, RectOutput}) PaintRect(t, r, t->Panel(), false);
  PaintRect(t, RectTabs, t->PanelAlt(), false);
  PaintRect(t, RectEditor, t->EditorBackground(), false);
  PaintLabel(t, LblTitle, false);
  KitPrepareButton(BtnBack);
  PaintButton(t, BtnBack, false);
  // The icon gets its colour as a plain number, so it is set again at each repaint; otherwise it
  // would keep the text colour of the previous theme.
  SetKitButtonIcon(BtnBack, QStringLiteral("chevrons-left"), t->Text(), false);
  ApplyThemeToPanels(t);
}

void TFrmIDE::ApplyThemeToPanels(TIDETheme* t)
{
  FToolbar->ApplyTheme(t);
  FTabs->ApplyTheme(t);
  FModeStrip->ApplyTheme(t);
  // Detach passes null to make the panels let go of the theme. The two editors are left out then,
  // since t->TabSize() would read through the null pointer.
  if (t) {
    for (TFrameEditor* e : {FEditor, FDfmEditor}) {
      e->ApplyTheme(static_cast<const TIDETheme*>(t));
      // The tab size lives in the theme object, so a change of it reaches the editors on the same
      // path as the colours.
      e->SetTabSize(t->TabSize());
    }
  }
  FDesignView->ApplyTheme(t);
  FUnits->ApplyTheme(t);
  FUnitsRight->ApplyTheme(t);
  FStructure->ApplyTheme(t);
  FOutput->ApplyTheme(t);
  FDebug->ApplyTheme(t);
  FDebugSession->ApplyTheme(t);
  FInspector->ApplyTheme(t);
  FPalette->ApplyTheme(t);
  FAssets->ApplyTheme(t);
  FCloudQuery->ApplyTheme(t);
  for (TIDEDockRegionHost* h : {FDockLeft.get(), FDockRight.get(), FDockBottom.get()}) h->ApplyTheme(t);
  FActivityBar->ApplyTheme(t);
  FRightRail->ApplyTheme(t);
  if (FVC) FVC->ApplyTheme(t);
}

void TFrmIDE::ApplyStrings()
{
  // English and Turkish stand in one string, parted by a bar.
  BtnBack->SetText(Tr(QStringLiteral("Back|Geri")));
  if (!FVC) {
    FVC = new TFrameVersionControl(this);
    FVC->SetName(QStringLiteral("FrameVersionControl"));
    FVC->SetAlign(TAlignLayout::Client);
  }
  FVC->ApplyStrings();
  // These two are created on first use and may still be null. The Ensure methods give a new one
  // its texts, so nothing is missed by skipping it here.
  if (FAlertModal) FAlertModal->ApplyStrings();
  if (FSnippetModal) FSnippetModal->ApplyStrings();
  FActivityBar->ApplyStrings();
  FRightRail->ApplyStrings();
  ApplyChrome();
  UpdateRunState();
}

// ----------------------------------------------------------------------------------- leaving and overlays

void TFrmIDE::BtnBackClick(TObject*)
{
  // An open overlay has to be answered first; until then Back does nothing.
  if (FSuppressBack || AnyOverlayVisible()) return;
  // True means that something still holds up the leaving, so FOnBack is not called in this round.
  if (ConfirmUnsavedChanges()) return;
  FOnBack.Invoke(this);
}

void TFrmIDE::FrmIDEClose(TObject*, TCloseAction& Action)
{
  // Done before the tests, so the layout is stored even when the close is refused.
  SaveDockLayout();
  // In this state the window hides without the question about unsaved changes and without a call
  // to FOnBack.
  if (FSuppressBack) {
    Action = caHide;
    return;
  }
  // The overlay test stands first: with a modal already open, the question about unsaved changes
  // is not asked a second time.
  if (AnyOverlayVisible() || ConfirmUnsavedChanges()) {
    Action = caNone;
    return;
  }
  // Hidden, not freed: the form object lives on and can be shown again.
  Action = caHide;
  FOnBack.Invoke(this);
}

// A modal that was never created counts as not visible. The assets panel keeps its own
// confirmation, which blocks leaving in the same way.
bool TFrmIDE::AnyOverlayVisible() const
{
  return (FAlertModal && FAlertModal->Visible()) || (FConfirmModal && FConfirmModal->Visible()) ||
         (FSnippetModal && FSnippetModal->Visible()) || (FAssets && FAssets->ConfirmVisible());
}

void TFrmIDE::HideOverlays()
{
  if (FAlertModal) FAlertModal->HideModal();
  if (FConfirmModal) FConfirmModal->HideModal();
  if (FSnippetModal) FSnippetModal->HideModal();
  if (FAssets) FAssets->HideConfirm();
}

void TFrmIDE::ResetOutput()
{
  // Detach reaches this method too, so it has to allow for a form without an output panel.
  if (FDestroying || !FOutput) return;
  FOutput->Clear();
  FOutput->SetLastErrorText(QString());
  FOutput->ClearQueryGrids();
  FOutput->ShowMessagesTab();
}

namespace {

// The parent is the form itself, not LytRoot, so the overlay also covers the header with its Back
// button. It starts hidden; creating it does not show it.
template <typename T>
T* MakeOverlay(TFrmIDE* AForm, const char* AName)
{
  auto* o = new T(AForm);
  o->SetName(QString::fromLatin1(AName));
  o->SetParent(AForm);
  o->SetAlign(TAlignLayout::Contents);
  o->SetVisible(false);
  return o;
}

}  // namespace

// Created on the first request and then reused. The form owns it, so callers must not delete it.
TFrameAlertModal* TFrmIDE::EnsureAlertModal()
{
  if (!FAlertModal) {
    FAlertModal = MakeOverlay<TFrameAlertModal>(this, "FrameAlertModal");
    FAlertModal->ApplyStrings();
  }
  return FAlertModal;
}

TFrameSnippetModal* TFrmIDE::EnsureSnippetModal()
{
  if (!FSnippetModal) {
    FSnippetModal = MakeOverlay<TFrameSnippetModal>(this, "FrameSnippetModal");
    FSnippetModal->ApplyStrings();
  }
  return FSnippetModal;
}

TFrameConfirmModal* TFrmIDE::EnsureConfirmModal()
{
  if (!FConfirmModal) {
    FConfirmModal = MakeOverlay<TFrameConfirmModal>(this, "FrameConfirmModal");
    // Wired once, at creation. The modal is a frame inside the form, so the answer comes back
    // later through one of these three events and not as a return value.
    FConfirmModal->OnConfirmed = Notify(this, [](TFrmIDE* F, TObject* S) { F->ConfirmConfirmed(S); });
    FConfirmModal->OnCancelled = Notify(this, [](TFrmIDE* F, TObject* S) { F->ConfirmCancelled(S); });
    FConfirmModal->OnSaveAndExit = Notify(this, [](TFrmIDE* F, TObject* S) { F->ConfirmSaveAndExit(S); });
  }
  return FConfirmModal;
}
