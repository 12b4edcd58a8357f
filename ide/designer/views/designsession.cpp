/*
 * Keeps the live designer, the active form document, the undo history and the surrounding panels
 * in step. Changes flow from the designer into the document through SaveToDocument, and back
 * through LoadFromDocument when a form is opened or a snapshot restored; the structure, inspector
 * and tabs are refreshed afterwards. Most operations do nothing unless the active document is a
 * form. Bind must supply the parts first, and the views among them may be null. The undo history
 * covers one form at a time and is dropped when another document becomes active.
 */
#include "ide/designer/views/designsession.h"

#include "ide/designer/views/editorcodeview.h"
#include "ide/workbench/panels/frameunittabs.h"

#include "ide/designer/designer.h"
#include "ide/designer/designerundo.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framestructure.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/project.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/form.h"

namespace {

// The names of the selected controls that have one, primary last.
QString SelectionText(TIDEDesigner* ADesigner) {
  // Controls without a name are left out, so they cannot be selected again when a snapshot is
  // restored.
  QStringList names;
  for (int i = 0; i < ADesigner->SelectedCount(); ++i)
    if (TControl* c = ADesigner->SelectedAt(i); c && !c->Name().isEmpty()) names << c->Name();
  return names.join(QLatin1Char(','));
}

}  // namespace

// Searches depth first and ignores case; the parent itself is not compared. A child that is no
// control is skipped together with what lies below it.
TControl* FindDesignControlByName(TFmxObject* AParent, const QString& AName) {
  if (!AParent || AName.isEmpty()) return nullptr;
  for (int i = 0; i < AParent->ChildrenCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(AParent->Children(i));
    if (!c) continue;
    if (c->Name().compare(AName, Qt::CaseInsensitive) == 0) return c;
    if (TControl* f = FindDesignControlByName(c, AName)) return f;
  }
  return nullptr;
}

TIDEDesignSession::TIDEDesignSession() : FUndo(std::make_unique<TIDEDesignerUndo>(TIDEDesignerUndo::kDefaultDepth)) {}

TIDEDesignSession::~TIDEDesignSession() = default;

void TIDEDesignSession::Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDEDesigner* ADesigner,
                             TFrameDesigner* ADesignView, TFrameStructure* AStructure, TFrameInspector* AInspector,
                             TFrameUnitTabs* ATabs, TFrameEditor* AEditor, TIDEDocumentController* ADocController) {
  // The call comes first because the other overload resets the tabs and the editor wrapper, which
  // are set afterwards. The cast is needed to choose that overload, as a bare nullptr would fit
  // both.
  Bind(AProject, ACatalog, ADesigner, ADesignView, AStructure, AInspector, static_cast<IIDECodeView*>(nullptr),
       ADocController);
  FTabs = ATabs;
  if (AEditor) {
    // The session owns this wrapper, and FEditor merely points to it.
    FEditorView = std::make_unique<TFrameEditorCodeView>(AEditor);
    FEditor = FEditorView.get();
  }
}

void TIDEDesignSession::Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDEDesigner* ADesigner,
                             TFrameDesigner* ADesignView, TFrameStructure* AStructure, TFrameInspector* AInspector,
                             IIDECodeView* AEditor, TIDEDocumentController* ADocController) {
  FProject = AProject;
  FCatalog = ACatalog;
  FDesigner = ADesigner;
  FDesignView = ADesignView;
  FStructure = AStructure;
  FInspector = AInspector;
  FTabs.Reset();
  // FEditor is pointed elsewhere before the wrapper it may refer to is destroyed.
  FEditor = AEditor;
  FEditorView.reset();
  FDocController = ADocController;
}

TFrameUnitTabs* TIDEDesignSession::Tabs() const { return FTabs.Get(); }

void TIDEDesignSession::RebuildTabs() {
  if (TFrameUnitTabs* tabs = FTabs.Get()) tabs->Rebuild(FProject);
}

// Null also when the active document is not a form, which is how the other methods stay away from
// plain code units.
TIDEDocument* TIDEDesignSession::ActiveForm() const {
  if (!FProject) return nullptr;
  TIDEDocument* doc = FProject->ActiveDocument();
  return doc && doc->Kind == ukForm ? doc : nullptr;
}

void TIDEDesignSession::RebuildStructure() {
  if (!FStructure) return;
  FStructure->Rebuild(FDesigner, FCatalog);
  FStructure->SyncSelection(FDesigner ? FDesigner->Selected() : nullptr);
}

void TIDEDesignSession::RebindSurface() {
  if (!FDesignView) return;
  FDesignView->Bind(FDesigner, FCatalog);
  FDesignView->RefreshSelection();
}

// Snapshots hold the text of one form, and restoring them into another would overwrite it. The
// history is therefore cleared when the form name changes, ignoring case, and also for a null or
// non-form document.
void TIDEDesignSession::ClearUndoIfDocumentChanged(TIDEDocument* ADoc) {
  if (!FUndo) return;
  if (ADoc && ADoc->Kind == ukForm) {
    if (ADoc->Name.compare(FUndoDoc, Qt::CaseInsensitive) != 0) {
      FUndo->Clear();
      FUndoDoc = ADoc->Name;
    }
    return;
  }
  FUndo->Clear();
  FUndoDoc.clear();
}

// Must run before the change it protects. Saving first brings the document text level with the
// live controls, so the snapshot shows what is on the surface.
void TIDEDesignSession::CaptureUndo() {
  TIDEDocument* doc = ActiveForm();
  if (!FUndo || !FDesigner || !doc) return;
  FDesigner->SaveToDocument(doc);
  FUndo->Push(doc->ContentDes().Text(), doc->ContentEvents().Text(), SelectionText(FDesigner));
}

bool TIDEDesignSession::CanUndo() const { return FUndo && FViewMode == vmDesign && FUndo->CanUndo(); }

bool TIDEDesignSession::CanRedo() const { return FUndo && FViewMode == vmDesign && FUndo->CanRedo(); }

void TIDEDesignSession::Undo() {
  TIDEDocument* doc = ActiveForm();
  if (!FUndo || FViewMode != vmDesign || !FDesigner || !doc) return;
  // An open editor's live change belongs to the state being left.
  if (FInspector) FInspector->CloseEditors();
  // The current state goes into the undo call together with the request, so the document has to
  // match the live form first.
  FDesigner->SaveToDocument(doc);
  TIDEDesignerSnapshot snap;
  if (FUndo->Undo(doc->ContentDes().Text(), doc->ContentEvents().Text(), SelectionText(FDesigner), snap)) Restore(snap);
}

void TIDEDesignSession::Redo() {
  TIDEDocument* doc = ActiveForm();
  if (!FUndo || FViewMode != vmDesign || !FDesigner || !doc) return;
  if (FInspector) FInspector->CloseEditors();
  FDesigner->SaveToDocument(doc);
  TIDEDesignerSnapshot snap;
  if (FUndo->Redo(doc->ContentDes().Text(), doc->ContentEvents().Text(), SelectionText(FDesigner), snap)) Restore(snap);
}

// Puts the snapshot's texts into the document and loads the designer from it. Controls are created
// anew, so the selection is found again by name and not by pointer.
void TIDEDesignSession::Restore(const TIDEDesignerSnapshot& ASnap) {
  TIDEDocument* doc = ActiveForm();
  if (!FDesigner || !FDesignView || !doc) return;
  // The controls about to be freed must not stay in the inspector (which may still save an
  // editor's live change: before the snapshot goes in).
  if (FInspector) FInspector->ClearSelection();
  doc->ContentDes().SetText(ASnap.Dfm);
  doc->ContentEvents().SetText(ASnap.Events);
  doc->MarkDirty();
  RebindSurface();
  FDesigner->LoadFromDocument(doc);
  // The load replaces the controls, so the view is bound a second time to what is there now.
  RebindSurface();
  if (!ASnap.Selection.trimmed().isEmpty() && FDesigner->Surface()) {
    FDesigner->ClearSelection();
    bool first = true;
    for (const QString& part : ASnap.Selection.split(QLatin1Char(','))) {
      const QString name = part.trimmed();
      if (name.isEmpty()) continue;
      TControl* c = FindDesignControlByName(FDesigner->Surface(), name);
      // A name that is no longer found is skipped. `first` changes just after a hit, so the first
      // control found starts the selection even if earlier names are missing.
      if (!c) continue;
      if (first)
        FDesigner->SelectControl(c);
      else
        FDesigner->AddToSelection(c);
      first = false;
    }
    FDesignView->RefreshSelection();
  }
  RebuildStructure();
  RebuildTabs();
  SyncSelectionToUI();
}

// The order matters: the undo state is taken while the controls still exist, and the inspector
// lets go of them before they are freed. The names collected by the deletion then serve to remove
// their event bindings from the document.
bool TIDEDesignSession::DeleteSelected() {
  TIDEDocument* doc = ActiveForm();
  if (!FDesigner || !doc || !FDesigner->CanDeleteSelected()) return false;
  CaptureUndo();
  if (FInspector) FInspector->ClearSelection();
  TStringList names;
  if (!FDesigner->DeleteSelected(&names)) return false;
  RemoveComponentsBindings(&doc->ContentEvents(), &names);
  doc->MarkDirty();
  FDesigner->SaveToDocument(doc);
  RebindSurface();
  RebuildStructure();
  // The deleted controls can no longer be shown, so the inspector turns to the form.
  if (FInspector) FInspector->ShowObject(FDesigner->EditForm(), doc);
  RebuildTabs();
  return true;
}

void TIDEDesignSession::NotifyDesignerChanged() {
  TIDEDocument* doc = ActiveForm();
  // While the designer is updating, nothing is saved or marked as changed.
  if (!FDesigner || FDesigner->Updating() || !doc) return;
  doc->MarkDirty();
  FDesigner->SaveToDocument(doc);
  RebuildTabs();
  RebuildStructure();
  // Called last, when the document text, tabs and structure already show the change.
  if (OnAfterMutation) OnAfterMutation();
}

// Three cases in order: a selected control, the selected form, or nothing. The form is shown in
// the structure through its surface, and in the inspector under the document's name if it has none
// of its own.
void TIDEDesignSession::SyncSelectionToUI() {
  TControl* primary = FDesigner ? FDesigner->Selected() : nullptr;
  TIDEDocument* doc = ActiveForm();
  if (primary) {
    if (FInspector) FInspector->ShowObject(primary, doc);
    if (FStructure) FStructure->SyncSelection(primary);
    return;
  }
  if (FDesignView && FDesignView->FormSelected() && FDesigner && FDesigner->EditForm() && doc) {
    TForm* form = FDesigner->EditForm();
    if (FInspector) FInspector->ShowObject(form, doc, form->Name().isEmpty() ? doc->Name : form->Name());
    if (FStructure) FStructure->SyncSelection(FDesigner->Surface());
    return;
  }
  if (FInspector) FInspector->ClearSelection();
  if (FStructure) FStructure->SyncSelection(nullptr);
}

void TIDEDesignSession::EnsureDesignerLoaded() {
  TIDEDocument* doc = ActiveForm();
  // Runs before the early return and takes the raw active document, so that switching to a code
  // unit clears the history as well.
  ClearUndoIfDocumentChanged(FProject ? FProject->ActiveDocument() : nullptr);
  if (!FDesignView || !FDesigner || !doc) return;
  if (FInspector) FInspector->ClearSelection();
  RebindSurface();
  FDesigner->LoadFromDocument(doc);
  RebindSurface();
  RebuildStructure();
}

void TIDEDesignSession::AfterReparent(TControl* AChild) {
  TIDEDocument* doc = ActiveForm();
  if (!FDesigner || !doc) return;
  doc->MarkDirty();
  FDesigner->SaveToDocument(doc);
  RebindSurface();
  if (FStructure) {
    FStructure->Rebuild(FDesigner, FCatalog);
    // Marks the moved child itself, where RebuildStructure would mark the designer's primary
    // selection.
    FStructure->SyncSelection(AChild);
  }
  RebuildTabs();
}

void TIDEDesignSession::JumpToEventHandler(const QString& AObjectName, const QString& AEventName,
                                           const QString& AHandlerName, const std::function<void()>& ASyncActive) {
  if (!FProject || !FProject->ActiveDocument()) return;
  // The form text as it stood before this jump: a binding written just now (to a procedure
  // that may already exist) reaches it only through the saves below, and must count as a change.
  const QString designBefore = FProject->ActiveDocument()->ContentDes().Text();
  if (ASyncActive) ASyncActive();
  // The callback may have changed the active document, so it is fetched and tested again.
  TIDEDocument* doc = FProject->ActiveDocument();
  if (!doc) return;
  const TTypeInfo* eventType = nullptr;
  if (!AEventName.trimmed().isEmpty() && FDesigner && FDesigner->EditForm()) {
    TComponent* comp = FDesigner->EditForm()->FindComponent(AObjectName);
    // A name that matches no component falls back to the form. The event type stays null unless a
    // published method property of that name is found.
    if (!comp) comp = FDesigner->EditForm();
    const TPropertyInfo* p = comp->ClassType()->FindProperty(AEventName.trimmed());
    if (p && p->Visibility == TMemberVisibility::mvPublished && p->Kind() == TTypeKind::tkMethod) eventType = p->Type;
  }
  if (InsertHandlerStub(&doc->ContentCod(), AHandlerName, eventType)) doc->MarkDirty();
  if (FDesigner) {
    FDesigner->MarkDirty();
    FDesigner->SaveToDocument(doc);
  }
  // A new binding to a procedure that already exists changes only the form text: still a change.
  if (doc->ContentDes().Text() != designBefore) doc->MarkDirty();
  doc->LastMode = vmCode;
  if (OnRequestCodeView) OnRequestCodeView();
  if (FEditor) {
    // Filling the editor here is not typing by the user, so change handling is switched off
    // meanwhile. The earlier value is put back, also when an exception passes through, so an outer
    // suppression survives.
    const bool was = FDocController ? FDocController->SuppressEditorChange() : false;
    if (FDocController) FDocController->SetSuppressEditorChange(true);
    try {
      FEditor->SetContent(EditorCodeText(doc), doc);
      const int line = FindHandlerLine(&doc->ContentCod(), AHandlerName);
      if (line >= 0) FEditor->GoToLine(line + 1, true);
    } catch (...) {
      if (FDocController) FDocController->SetSuppressEditorChange(was);
      throw;
    }
    if (FDocController) FDocController->SetSuppressEditorChange(was);
  }
  RebuildTabs();
  if (FInspector && FDesigner) {
    TFmxObject* shown = FDesigner->Selected();
    if (!shown) shown = FDesigner->EditForm();
    if (shown) FInspector->ShowObject(shown, doc, AObjectName);
  }
}
