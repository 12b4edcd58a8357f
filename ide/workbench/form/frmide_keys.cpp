// TFrmIDE: the keyboard, the three views of a unit, loading and flushing the active document,
// the glue between the design surface, structure tree, inspector, palette and design session,
// options and language, and the project-wide searches.
#include "ide/workbench/form/frmide.h"

#include "ide/cloud/feedback/confirmmodal.h"
#include "ide/cloud/feedback/toastservice.h"
#include "ide/designer/designer.h"
#include "ide/designer/documentcontroller.h"
#include "ide/designer/views/designsession.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framepalette.h"
#include "ide/designer/views/framestructure.h"
#include "ide/editor/frameeditor.h"
#include "ide/model/apiconfig.h"
#include "ide/model/appcontext.h"
#include "ide/model/applib.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/project.h"
#include "ide/model/runhost/quorvelide.h"
#include "ide/model/runhost/scripterservice.h"
#include "ide/model/theme.h"
#include "ide/workbench/form/keymap.h"
#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/dlgnewunit.h"
#include "ide/workbench/kit/helpoverlays.h"
#include "ide/workbench/kit/idedialogs.h"
#include "ide/workbench/panels/framemodestrip.h"
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/frameunits.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "ide/workspace/assetdialogs.h"
#include "ide/workspace/assetpanel.h"
#include "ide/workspace/cloudquery.h"
#include "ide/workspace/versioncontrol.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/comboedit.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/edits.h"
#include "platform/ui/numberbox.h"

namespace {

// True when AControl is AAncestor or lies inside it.
bool IsWithin(const TFmxObject* AControl, const TFmxObject* AAncestor) {
  // The ancestor itself counts as inside, so a focused frame is treated like a control within it.
  if (!AControl || !AAncestor) return false;
  for (const TFmxObject* p = AControl; p; p = p->Parent())
    if (p == AAncestor) return true;
  return false;
}

// Syntax memos count as text fields too. KeyState tests the code, form text and SQL memos first,
// so that those get their own kind of focus.
bool IsTextField(const TControl* AControl) {
  return dynamic_cast<const TEdit*>(AControl) || dynamic_cast<const TMemo*>(AControl) ||
         dynamic_cast<const TNumberBox*>(AControl) || dynamic_cast<const TComboEdit*>(AControl) ||
         dynamic_cast<const TDateEdit*>(AControl) || dynamic_cast<const TSyntaxMemo*>(AControl);
}

// Looks at the control's own flag and not at its parents; OnScreen is the test for what can really
// be seen.
bool Shown(const TControl* AControl) { return AControl && AControl->Visible(); }

// Shown on the screen: itself and every parent visible.
bool OnScreen(const TControl* AControl) { return AControl && AControl->IsVisibleInTree(); }

}  // namespace

// ---------------------------------------------------------------- keys

void TFrmIDE::ProcessKeyDown(TObject* Sender, quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  // Key 0 with a null character is the sign of a key already used up, here and in the memo hook.
  if (AKey == 0 && AKeyChar.isNull()) return;
  // A key for one of the memos is mapped when the memo gets it (RouteMemoKeys): some keys
  // (Tab) reach a memo without passing the window, and none should be mapped twice.
  // The editor frames pass on what their shortcuts left: the memo's route has mapped it already.
  if (Sender && (Sender == FEditor || Sender == FDfmEditor)) return;
  // The window sees keys meant for the focused control as well. If that is a routed memo, its hook
  // does the mapping and the window stays out.
  if (Sender == this) {
    const TControl* focus = ActiveControl();
    for (const TControl* memo : RoutedMemos())
      if (memo && focus == memo) return;
  }
  ProcessIDEKey(*this, AKey, AKeyChar, AShift);
}

// Entries are null where a frame does not exist; both users of the list test for that.
QList<TSyntaxMemo*> TFrmIDE::RoutedMemos() const {
  return {FEditor ? FEditor->Memo() : nullptr, FDfmEditor ? FDfmEditor->Memo() : nullptr,
          FCloudQuery ? FCloudQuery->SqlMemo() : nullptr};
}

void TFrmIDE::RouteMemoKeys() {
  // Each pass wraps the present hook in a new one, so a second pass would map each key twice. The
  // flag also means that the memos have to exist by the first call, which comes from
  // ApplyViewMode.
  if (FMemoKeysRouted) return;
  FMemoKeysRouted = true;
  for (TSyntaxMemo* memo : RoutedMemos()) {
    if (!memo) continue;
    // The memo's own handler (the frame's shortcuts) runs after the window's map.
    memo->OnKeyDownHook = [this, memo, own = memo->OnKeyDownHook](quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
      ProcessKeyDown(memo, AKey, AKeyChar, AShift);
      // A key taken by the window's map has been zeroed and does not reach the frame's shortcuts.
      if (AKey == 0 && AKeyChar.isNull()) return;
      if (own) own(AKey, AKeyChar, AShift);
    };
  }
}

// Takes a snapshot for the key map, so that its decisions rest on plain values rather than on the
// controls.
TIDEKeyState TFrmIDE::KeyState() const {
  TIDEKeyState s;
  s.ViewMode = FViewMode;
  const TControl* focus = ActiveControl();
  const TSyntaxMemo* sql = FCloudQuery ? FCloudQuery->SqlMemo() : nullptr;
  // Edits placed on the designed form are objects being designed. Without this test a focused one
  // would count as a text field of a panel.
  const bool inDesigned = FDesigner && IsWithin(focus, FDesigner->Surface());
  if (FEditor && IsWithin(focus, FEditor))
    s.Focus = kfCodeEditor;
  else if (FDfmEditor && IsWithin(focus, FDfmEditor))
    s.Focus = kfDfmEditor;
  else if (sql && IsWithin(focus, sql))
    s.Focus = kfSqlMemo;
  else if (IsTextField(focus) && !inDesigned)
    s.Focus = kfPanelText;
  s.DesignEditFocused =
      (FDesignView && FDesignView->SizeEditsFocused()) || (FInspector && FInspector->EditorHasFocus());
  s.Overlay = OverlayFocus(focus);
  s.CloudQueryActive = CloudQueryActive();
  // An open Git page hides the workspace for the keys, even if the layout's own flag were still
  // set.
  s.WorkspaceShown = LytWorkspace && LytWorkspace->IsVisibleInTree() && !Shown(FLayGitHost);
  s.HasDesignSurface = FDesignView != nullptr;
  return s;
}

// Tells where the focus stands relative to the open overlays: inside one, under one, or elsewhere.
// With an overlay over the version control panel, focus in that panel gives ofUnder and focus in
// the output gives ofElsewhere.
TIDEOverlayFocus TFrmIDE::OverlayFocus(const TControl* AFocus) const {
  QList<const TControl*> shown;
  for (const TControl* o : {static_cast<const TControl*>(FAlertModal), static_cast<const TControl*>(FSnippetModal),
                            static_cast<const TControl*>(FConfirmModal)})
    if (OnScreen(o)) shown << o;
  if (FAssets && FAssets->ConfirmVisible())
    for (const TControl* o : {static_cast<const TControl*>(FAssets->Confirm()),
                              static_cast<const TControl*>(FAssets->AddOverlay()),
                              static_cast<const TControl*>(FAssets->DetailsOverlay()),
                              static_cast<const TControl*>(FAssets->EditOverlay())})
      if (OnScreen(o)) shown << o;
  if (FVC && FVC->OverlayVisible())
    for (const TControl* o : {static_cast<const TControl*>(FVC->ModalCreateBranch()),
                              static_cast<const TControl*>(FVC->ModalCreateRemote())})
      if (OnScreen(o)) shown << o;
  if (shown.isEmpty()) return ofNone;
  TIDEOverlayFocus result = ofElsewhere;
  for (const TControl* o : shown) {
    // Being inside an overlay decides at once, even if another overlay covers the same place.
    if (IsWithin(AFocus, o)) return ofOwnField;
    // An overlay covers its parent: the whole window, or the panel it sits on.
    const TFmxObject* cover = o->Parent();
    if (cover == this || IsWithin(AFocus, cover)) result = ofUnder;
  }
  return result;
}

// The first overlay that handles the key ends the chain, so one Escape closes one thing. The help
// overlays are asked first.
bool TFrmIDE::KeyEscapeToOverlays() {
  if (HelpOverlaysHandleEscape(this)) return true;
  if (FAlertModal && FAlertModal->HandleEscape()) return true;
  if (FSnippetModal && FSnippetModal->HandleEscape()) return true;
  if (FConfirmModal && FConfirmModal->HandleEscape()) return true;
  if (FAssets && FAssets->ConfirmVisible() && FAssets->HandleEscape()) return true;
  return FVC && FVC->OverlayVisible() && FVC->HandleEscape();
}

// Enter has its own order: the alert comes last here, and the snippet and version control overlays
// are not asked.
bool TFrmIDE::KeyEnterToOverlays() {
  if (HelpOverlaysHandleEnter(this)) return true;
  if (FConfirmModal && FConfirmModal->HandleEnter()) return true;
  if (FAssets && FAssets->ConfirmVisible() && FAssets->HandleEnter()) return true;
  return FAlertModal && FAlertModal->HandleEnter();
}

bool TFrmIDE::KeyToVisibleEditor(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  // The form text editor is chosen by its own flag, which ApplyViewMode sets; otherwise the key
  // goes to the code editor.
  TFrameEditor* editor = Shown(FDfmEditor) ? FDfmEditor : FEditor;
  return editor && editor->HandleKey(AKey, AKeyChar, AShift);
}

bool TFrmIDE::KeyDeleteSelected() { return DesignDeleteSelected(); }

bool TFrmIDE::KeyInspectorEscape() { return FInspector && FInspector->HandleEscape(); }

void TFrmIDE::KeyToDesignSurface(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  if (FDesignView) FDesignView->DesignKeyDown(FDesignView, AKey, AKeyChar, AShift);
}

void TFrmIDE::KeyCommand(TIDEKeyCommand ACommand) {
  switch (ACommand) {
    case kcShortcutReference: ShowShortcutsHelp(this); break;
    case kcToggleComment: {
      // The focus is read afresh, as the command can go to any of three memos. Outside them it
      // does nothing.
      const TIDEKeyState s = KeyState();
      if (s.Focus == kfCodeEditor && FEditor)
        FEditor->ToggleComment();
      else if (s.Focus == kfDfmEditor && FDfmEditor)
        FDfmEditor->ToggleComment();
      else if (s.Focus == kfSqlMemo && FCloudQuery && FCloudQuery->SqlMemo())
        FCloudQuery->SqlMemo()->ToggleComment();
      break;
    }
    case kcRunQuery:
      if (FCloudQuery) FCloudQuery->RunQuery();
      break;
    case kcTableSchema:
      if (FCloudQuery) FCloudQuery->RequestSchema();
      break;
    case kcFindInFiles: FindInFiles(); break;
    case kcSaveAll: ToolbarSaveAllClick(this); break;
    case kcStopRun: HaltFromKey(); break;
    case kcSave: ToolbarSaveClick(this); break;
    case kcOptions: ShowOptions(); break;
    case kcRunOrContinue: ToolbarRunClick(this); break;
    case kcStepOver:
      // Steps need a paused or running debug session, so without one the key has no effect.
      // Compile below has the opposite condition and is ignored during a run.
      if (FScripter && FScripter->IsDebugging()) ToolbarStepOverClick(this);
      break;
    case kcStepInto:
      if (FScripter && FScripter->IsDebugging()) ToolbarStepIntoClick(this);
      break;
    case kcCompile:
      if (!FScripter || !FScripter->IsRunning()) ToolbarCompileClick(this);
      break;
    case kcUnitSearch: SearchUnits(); break;
    case kcViewAsText: DesignerViewAsText(this); break;
    case kcToggleCodeDesign: DesignerToggleCodeDesign(this); break;
    case kcDesignUndo: DesignUndo(this); break;
    case kcDesignRedo: DesignRedo(this); break;
    case kcFocusInspector:
      if (FInspector) FInspector->FocusProperties();
      break;
  }
}

// ---------------------------------------------------------------- view modes

void TFrmIDE::ChangeViewMode(TObject*, TIDEViewMode AMode) {
  if (FDocController) {
    FDocController->ApplyModeChange(AMode, FViewMode);
  } else {
    FlushActiveDocument();
    FViewMode = AMode;
  }
  ApplyViewMode();
}

void TFrmIDE::ApplyViewMode() {
  RouteMemoKeys();
  const bool form = IsFormUnitActive();
  if (!form) FViewMode = vmCode;
  // Loading comes before the visibility lines because a failed load changes FViewMode to
  // vmDesignCode; the lines below then show the text instead of an empty designer.
  if (FViewMode == vmDesign) LoadDesignerOrShowText();
  if (FModeStrip) FModeStrip->SetMode(FViewMode);
  // The three tests exclude each other, so one view is visible at a time.
  if (FEditor) FEditor->SetVisible(FViewMode == vmCode);
  if (FDesignView) FDesignView->SetVisible(form && FViewMode == vmDesign);
  if (FDfmEditor) FDfmEditor->SetVisible(form && FViewMode == vmDesignCode);
  if (FViewMode == vmDesignCode && FDocController) FDocController->LoadDfmEditorContent();
  // The session keeps its own mode, which has to follow each change here.
  if (FDesignSession) FDesignSession->SetViewMode(FViewMode);
  PositionModeStrip();
}

void TFrmIDE::DesignerViewAsText(TObject*) {
  if (!IsFormUnitActive()) return;
  // From the design this goes to the form text and back; from the code it goes to the form text.
  ChangeViewMode(this, FViewMode == vmDesignCode ? vmDesign : vmDesignCode);
}

void TFrmIDE::DesignerToggleCodeDesign(TObject*) {
  if (!IsFormUnitActive()) return;
  // From the form text this leads to the design, not to the code.
  ChangeViewMode(this, FViewMode == vmDesign ? vmCode : vmDesign);
}

void TFrmIDE::DfmEditorViewAsForm() {
  if (IsFormUnitActive()) ChangeViewMode(this, vmDesign);
}

void TFrmIDE::DesignRequestCodeView() {
  // Sets the mode directly and does not go through ChangeViewMode, so neither the controller's
  // mode change nor a flush takes place here.
  FViewMode = vmCode;
  ApplyViewMode();
}

// A form text that does not load leaves the designer empty; the unit opens on its text instead,
// where the fault can be mended, and nothing is written back.
bool TFrmIDE::LoadDesignerOrShowText() {
  try {
    EnsureDesignerLoaded();
    return true;
  } catch (const Exception& e) {
    if (FOutput) FOutput->Append(mkError, e.Message());
    AppToastService().Error(e.Message());
  }
  FViewMode = vmDesignCode;
  // The document remembers the text view too, so that opening the unit again does not run into the
  // same failed load.
  if (TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr) doc->LastMode = vmDesignCode;
  return false;
}

void TFrmIDE::EnsureDesignerLoaded() {
  // The design session has its own way of loading; the steps below serve a form without one. They
  // may throw, and LoadDesignerOrShowText catches that.
  if (FDesignSession) {
    FDesignSession->EnsureDesignerLoaded();
    return;
  }
  TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  if (!FDesignView || !FDesigner || !doc) return;
  FDesignView->Bind(FDesigner.get(), FCatalog);
  FDesigner->LoadFromDocument(doc);
  FDesignView->Bind(FDesigner.get(), FCatalog);
  FDesignView->RefreshSelection();
  RebuildStructure();
}

void TFrmIDE::RebuildStructure() {
  if (!FStructure) return;
  FStructure->Rebuild(FDesigner.get(), FCatalog);
  if (!FDesigner) return;
  // The tree's selection is lost with the rebuild and is set again: to the selected control, else
  // to the surface if the form itself is selected, else to nothing.
  if (TControl* c = FDesigner->Selected())
    FStructure->SyncSelection(c);
  else if (FDesignView && FDesignView->FormSelected())
    FStructure->SyncSelection(FDesigner->Surface());
  else
    FStructure->SyncSelection(nullptr);
}

// ---------------------------------------------------------------- documents

void TFrmIDE::FlushActiveDocument() {
  // FViewMode tells the controller which editor holds the current text, so this has to run before
  // the mode or the active document changes.
  if (FDocController) FDocController->SyncActiveToDocument(FViewMode);
}

void TFrmIDE::TabsTabChange(TObject*, int AIndex) {
  if (!FProject || AIndex == FProject->ActiveIndex() || AIndex < 0 || AIndex >= FProject->Count()) return;
  // Flushing after SetActiveIndex would write the editors' text into the unit just chosen.
  FlushActiveDocument();
  FProject->SetActiveIndex(AIndex);
  LoadActiveDocument();
}

void TFrmIDE::ActivateUnit(TObject*, int AIndex) {
  if (!FProject || AIndex < 0 || AIndex >= FProject->Count()) return;
  FlushActiveDocument();
  // Unlike a tab change, this may open a unit that has no tab yet, so the tabs and both unit lists
  // are rebuilt as well. The active index is accepted too.
  FProject->OpenDocument(AIndex);
  RefreshUnitViews();
}

void TFrmIDE::RefreshUnitViews() {
  if (FTabs) FTabs->Rebuild(FProject);
  if (FUnits) FUnits->Rebuild(FProject);
  if (FUnitsRight) FUnitsRight->Rebuild(FProject);
  LoadActiveDocument();
}

void TFrmIDE::LoadActiveDocument() {
  TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  // Undo steps belong to one document and are dropped when another takes its place.
  if (FDesignSession) FDesignSession->ClearUndoIfDocumentChanged(doc);
  RefreshBreakpointSource();
  if (FDocController)
    FDocController->LoadActiveIntoEditors(FViewMode);
  else
    FViewMode = vmCode;
  // The mode is settled in steps: the controller loads the editors, this call forces code for a
  // unit without a form, and ApplyViewMode then shows the result.
  UpdateDesignAvailability();
  ApplyViewMode();
  ShowDebugState();
}

void TFrmIDE::CodeEditorContentChanged() {
  TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  if (!doc || !FEditor) return;
  const QString text = FEditor->GetContent();
  // Loading a document also sets the editor's text and can bring us here. Both signs of such a
  // load go into the comparison, so that opening a unit does not mark it as changed.
  const bool suppress = FDocController && FDocController->SuppressEditorChange();
  if (!TextDiffers(text, EditorCodeText(doc), suppress, FEditor->ContentUpdating())) return;
  SetEditorCodeText(doc, text);
  doc->MarkDirty();
  // The tabs are rebuilt after MarkDirty so that they can show the new state.
  if (FTabs) FTabs->Rebuild(FProject);
}

void TFrmIDE::DfmEditorContentChanged() {
  TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  if (!doc || doc->Kind != ukForm || !FDfmEditor) return;
  const QString text = FDfmEditor->GetContent();
  const bool suppress = FDocController && FDocController->SuppressEditorChange();
  if (!TextDiffers(text, doc->ContentDes().Text(), suppress, FDfmEditor->ContentUpdating())) return;
  // The text goes to the document and not to the designer, which reads it when the design view is
  // next entered.
  doc->ContentDes().SetText(text);
  doc->MarkDirty();
  if (FTabs) FTabs->Rebuild(FProject);
}

// ---------------------------------------------------------------- designer glue

void TFrmIDE::PaletteClassPicked(TObject*) {
  if (!FPalette || !FDesignView) return;
  // The class is set before the mode changes, so it is waiting when the design appears.
  FDesignView->SetPendingClass(FPalette->SelectedClassName());
  if (FViewMode != vmDesign) ChangeViewMode(this, vmDesign);
}

void TFrmIDE::DesignerChanged(TObject*) {
  // Changes that the designer makes while updating itself are not edits by the user.
  if (!FDesigner || FDesigner->Updating()) return;
  if (FDesignSession) FDesignSession->NotifyDesignerChanged();
  if (FPalette) FPalette->ClearSelection();
}

void TFrmIDE::DesignerSelectionChanged(TObject*) {
  if (FDesignSession) FDesignSession->SyncSelectionToUI();
}

void TFrmIDE::InspectorChanged(TObject*) {
  TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  if (!FDesigner || FDesigner->Updating() || !doc) return;
  // A property may move or resize the form, so bounds and viewport are refreshed before the
  // selection is drawn on them. The tree is rebuilt because a name or parent may have changed.
  FDesigner->RefreshHostBounds();
  if (FDesignView) {
    FDesignView->SyncViewportFromSurface();
    FDesignView->RefreshSelection();
  }
  RebuildStructure();
  doc->MarkDirty();
  FDesigner->MarkDirty();
  FDesigner->SaveToDocument(doc);
  if (FTabs) FTabs->Rebuild(FProject);
}

void TFrmIDE::StructureSelect(TObject*, TControl* AControl) {
  if (!FDesigner || !FDesignView) return;
  // No control, or the surface itself, stands for the form.
  const bool form = !AControl || AControl == FDesigner->Surface();
  if (FViewMode != vmDesign) {
    // Entering the design reloads it from the document and frees the controls the tree
    // referred to: the control is found again by its name.
    const QString name = form ? QString() : AControl->Name();
    ChangeViewMode(this, vmDesign);
    // The form text may have failed to load, which leaves the unit on its text; there is then no
    // design to select in.
    if (FViewMode != vmDesign) return;
    AControl = form ? nullptr : DesignedControl(name);
    // A control without a name cannot be found again, so the selection stays as the load left it.
    if (!form && !AControl) return;
  }
  if (!form) {
    FDesigner->SelectControl(AControl);
    FDesignView->RefreshSelection();
  } else {
    FDesignView->SelectForm();
  }
}

TControl* TFrmIDE::DesignedControl(const QString& AName) const {
  if (!FDesigner || !FDesigner->EditForm() || AName.isEmpty()) return nullptr;
  // The cast turns a component that is not a control into null, which callers treat as not found.
  return dynamic_cast<TControl*>(FDesigner->EditForm()->FindComponent(AName));
}

void TFrmIDE::StructureReparent(TObject*, TControl* AChild, TControl*) {
  if (FDesignSession) FDesignSession->AfterReparent(AChild);
}

void TFrmIDE::DesignerDelete(TObject*) {
  if (FViewMode != vmDesign) {
    // The selection made in the tree survives the reload of the design by name.
    QStringList names;
    if (FDesigner)
      for (TControl* c : FDesigner->SelectionRoots())
        if (c && !c->Name().isEmpty()) names << c->Name();
    ChangeViewMode(this, vmDesign);
    // Without this return a failed load would go on to delete from a designer that shows nothing.
    if (FViewMode != vmDesign) return;
    if (FDesigner && !names.isEmpty()) {
      FDesigner->ClearSelection();
      for (const QString& n : names)
        if (TControl* c = DesignedControl(n)) FDesigner->AddToSelection(c);
      if (FDesignView) FDesignView->RefreshSelection();
    }
  }
  DesignDeleteSelected();
}

bool TFrmIDE::DesignDeleteSelected() { return FDesignSession && FDesignSession->DeleteSelected(); }

void TFrmIDE::DesignBeforeEdit(TObject*) {
  if (FDesignSession) FDesignSession->BeforeEdit();
}

void TFrmIDE::DesignUndo(TObject*) {
  if (!FDesignSession) return;
  // The session judges undo by its own mode, so it is given the present one before CanUndo is
  // asked.
  FDesignSession->SetViewMode(FViewMode);
  if (FDesignSession->CanUndo())
    FDesignSession->Undo();
  else
    AppToastService().Info(Tr(QStringLiteral("Nothing to undo.|Geri alinacak bir sey yok.")));
}

void TFrmIDE::DesignRedo(TObject*) {
  if (!FDesignSession) return;
  FDesignSession->SetViewMode(FViewMode);
  if (FDesignSession->CanRedo())
    FDesignSession->Redo();
  else
    AppToastService().Info(Tr(QStringLiteral("Nothing to redo.|Yinelenecek bir sey yok.")));
}

void TFrmIDE::DesignerDefaultEvent(TObject*) {
  TIDEDocument* doc = FProject ? FProject->ActiveDocument() : nullptr;
  if (!doc || doc->Kind != ukForm || !FDesignSession || !FDesigner) return;
  TControl* c = FDesigner->Selected();
  if (!c) return;
  const QString event = DefaultEventName(c);
  if (event.isEmpty()) return;
  // A control without a name takes the unit's name as the object of the binding.
  const QString object = c->Name().isEmpty() ? doc->Name : c->Name();
  QString handler = GetEventBinding(&doc->ContentEvents(), object, event);
  // An existing binding keeps its handler, so repeating the command jumps to the same method
  // instead of making another.
  if (handler.isEmpty()) handler = DefaultHandlerName(object, event);
  // BeforeEdit comes before the binding is written, so that the state it sees is the one without
  // it.
  DesignBeforeEdit(this);
  SetEventBinding(&doc->ContentEvents(), object, event, handler);
  FDesignSession->JumpToEventHandler(object, event, handler, [this] { FlushActiveDocument(); });
}

void TFrmIDE::InspectorEventCreate(TObject*, const QString& AObject, const QString& AEvent, const QString& AHandler) {
  if (FDesignSession)
    FDesignSession->JumpToEventHandler(AObject, AEvent, AHandler, [this] { FlushActiveDocument(); });
}

void TFrmIDE::DesignerAccess(TObject*) { ShowFormAccessSnippet(); }

// ---------------------------------------------------------------- options and language

void TFrmIDE::ShowOptions() {
  TIDEOptionsRequest request;
  request.Theme = FTheme;
  request.AutosaveSeconds = SettingsAutosaveSeconds();
  request.OnThemeChanged = TNotifyEvent::Make(this, [](void* d, TObject* s) {
    static_cast<TFrmIDE*>(d)->OptionsThemeChanged(s);
  });
  request.OnAutosaveChanged = TNotifyEvent::Make(this, [](void* d, TObject* s) {
    static_cast<TFrmIDE*>(d)->OptionsAutosaveChanged(s);
  });
  // The request lives on this stack frame. The pointer lets OptionsAutosaveChanged read it during
  // the call and is cleared before the frame ends.
  FOptionsRequest = &request;
  IDEDialogs::ShowOptions(this, request);
  FOptionsRequest = nullptr;
}

void TFrmIDE::OptionsThemeChanged(TObject*) {
  ApplyChrome();
  if (!FTheme) return;
  SetSettingsDarkTheme(FTheme->DarkMode());
  SetSettingsTabSize(FTheme->TabSize());
  SetSettingsEditorFontSize(FTheme->EditorFontSize());
}

void TFrmIDE::OptionsAutosaveChanged(TObject* Sender) {
  // The dialog tells its own value; an answerer without a window leaves it in the request.
  if (auto* dlg = dynamic_cast<TFrmIDEOptions*>(Sender))
    SetSettingsAutosaveSeconds(dlg->AutosaveSeconds());
  else if (FOptionsRequest)
    SetSettingsAutosaveSeconds(FOptionsRequest->AutosaveSeconds);
  // The timer is restarted because it would otherwise keep running at the old interval.
  RestartDraftTimer();
}

void TFrmIDE::ToolbarLanguageClick(TObject*) {
  // English in any letter case switches to Turkish, and every other value switches to English.
  const QString next = AppContext().Language().compare(QLatin1String("en"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("tr")
                           : QStringLiteral("en");
  AppContext().SetLanguage(next);
  TQuorvelIDE::LanguageSet(next);
  // The language is set first because the strings are fetched by it; listeners are told once the
  // form itself has changed.
  ApplyStrings();
  FOnLanguageChanged.Invoke(this);
}

// ---------------------------------------------------------------- searches

void TFrmIDE::FindInFiles() {
  if (!FIsBound || !FProject) return;
  TFrameEditor* editor = Shown(FDfmEditor) ? FDfmEditor : FEditor;
  // The selected text of the editor in use becomes the suggested search text.
  const QString initial = editor ? editor->SelectedText() : QString();
  const std::optional<TIDEFindInFilesAnswer> answer = IDEDialogs::AskFindInFiles(this, FTheme, initial);
  if (answer) SearchInFiles(answer->Text, answer->CaseSensitive, answer->WholeWords, int(answer->Scope));
}

namespace {

// ASCII letters, digits and the underscore count; other letters are boundaries. A case-sensitive
// whole-word search for "ba" therefore matches in "baş".
bool IsSearchWordChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_';
}

// The position of the first acceptable match of ANeedle in ALine, or -1.
qsizetype FindInLine(const QString& ALine, const QString& ANeedle, bool AWholeWords) {
  // For "Count" in "Counter Count" as a whole word, the match at 0 is refused because "e" follows,
  // the search goes on from 5, and 8 is returned. The needle must not be empty, as from would then
  // stop advancing.
  qsizetype from = 0;
  while (true) {
    const qsizetype at = ALine.indexOf(ANeedle, from);
    if (at < 0) return -1;
    const qsizetype end = at + ANeedle.size();
    const bool before = at > 0 && IsSearchWordChar(ALine.at(at - 1));
    const bool after = end < ALine.size() && IsSearchWordChar(ALine.at(end));
    if (!AWholeWords || (!before && !after)) return at;
    from = end;
  }
}

}  // namespace

void TFrmIDE::SearchInFiles(const QString& AText, bool ACaseSensitive, bool AWholeWords, int AScope) {
  const QString trimmed = AText.trimmed();
  if (trimmed.isEmpty() || !FProject) return;
  // The search reads the documents, so what stands in the designer is written to them first. Code
  // edits have already arrived through CodeEditorContentChanged.
  FlushDesignerToDocument();
  const auto out = [this](TIDEMessageKind AKind, const QString& ALine) {
    if (FOutput) FOutput->Append(AKind, ALine);
  };
  // Ignoring case is done by comparing upper case with upper case; the line itself is printed as
  // it was written.
  const QString needle = ACaseSensitive ? trimmed : AnsiUpperCase(trimmed);
  out(mkInfo, Tr(QStringLiteral("--- Find in Files: \"%s\" ---|--- Dosyalarda bul: \"%s\" ---"))
                     .replace(QLatin1String("%s"), AText));
  constexpr int kMaxHits = 500;
  int hits = 0;
  for (int i = 0; i < FProject->Count(); ++i) {
    const TIDEDocument* doc = FProject->GetDocument(i);
    if (!doc) continue;
    // Scope 1 keeps to open units and scope 2 to the active one; other values search the whole
    // project.
    if (AScope == 1 && !doc->IsOpen) continue;
    if (AScope == 2 && i != FProject->ActiveIndex()) continue;
    // The code text is searched and the form text is not.
    const TStringList& lines = doc->ContentCod();
    for (int n = 0; n < lines.Count(); ++n) {
      const QString line = lines[n];
      if (FindInLine(ACaseSensitive ? line : AnsiUpperCase(line), needle, AWholeWords) < 0) continue;
      // Lines are counted, not occurrences: a line with the word twice is one hit.
      ++hits;
      out(mkInfo, QStringLiteral("Unit ") + doc->Name + QStringLiteral(" line ") + QString::number(n + 1) +
                      QStringLiteral(": ") + line.trimmed());
      // The search ends as soon as the 500th hit is written, whether or not more would follow.
      if (hits >= kMaxHits) {
        out(mkWarning, Tr(QStringLiteral("Search stopped after 500 matches.|Arama 500 eşleşmeden sonra durdu.")));
        ShowSearchResults(true);
        return;
      }
    }
  }
  if (hits > 0)
    out(mkSuccess, Tr(QStringLiteral("%d match(es) found.|%d eşleşme bulundu.")).replace(QLatin1String("%d"), QString::number(hits)));
  else
    out(mkWarning, Tr(QStringLiteral("No matches found.|Eşleşme bulunamadı.")));
  ShowSearchResults(hits > 0);
}

void TFrmIDE::ShowSearchResults(bool AHits) {
  // The panel is opened before a page is chosen in it, and is opened even if there were no hits.
  SetPanelVisible(dpMessages, true);
  if (!FOutput) return;
  // The hits are written to the Output page; a search without any ends on the warning.
  if (AHits && FOutput->Pages())
    FOutput->Pages()->SetActivePageIndex(TFrameOutput::pgOutput);
  else if (!AHits)
    FOutput->ShowMessagesTab();
}

void TFrmIDE::SearchUnits() {
  if (!FIsBound || !FProject) return;
  const std::optional<int> chosen = IDEDialogs::AskUnit(this, FTheme, FProject, FProject->ActiveIndex());
  // The optional tells a cancelled dialog from unit 0, which a plain test of the index would mix
  // up.
  if (chosen) ActivateUnit(this, *chosen);
}
