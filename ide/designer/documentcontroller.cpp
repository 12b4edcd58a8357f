/*
 * Holds the rules for when text passes between the active document and its views. On leaving a
 * view, SyncActiveToDocument stores what that view holds; on showing a document or mode, the load
 * methods fill the editors from the document. ApplyModeChange joins both halves, storing first.
 * All editor writes go through WriteEditor, which raises the suppress flag meanwhile. Bind has to
 * come first: without a project there is no active document, and nothing is stored.
 */
#include "ide/designer/documentcontroller.h"

#include "ide/designer/designer.h"
#include "ide/model/directives.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/project.h"
#include "platform/rtl/stringlist.h"

void TIDEDocumentController::Bind(TIDEProject* AProject, TIDEDesigner* ADesigner, IIDETextView* AEditor,
                                  IIDETextView* ADfmEditor, TControl* ADesignView) {
  FProject = AProject;
  FDesigner = ADesigner;
  FEditor = AEditor;
  FDfmEditor = ADfmEditor;
  FDesignView = ADesignView;
}

TIDEDocument* TIDEDocumentController::Active() const { return FProject ? FProject->ActiveDocument() : nullptr; }

void TIDEDocumentController::WriteEditor(IIDETextView* AView, const QString& AText, const TIDEDocument* ADoc) {
  if (!AView) return;
  // Reset on every path, exceptions included.
  FSuppressEditorChange = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{FSuppressEditorChange};
  AView->SetContent(AText, ADoc);
}

void TIDEDocumentController::SyncActiveToDocument(TIDEViewMode AViewMode) {
  TIDEDocument* doc = Active();
  if (!doc) return;
  const bool isForm = doc->Kind == ukForm;
  if (AViewMode == vmDesign && isForm) {
    if (FDesigner) FDesigner->SaveToDocument(doc);
  } else if (AViewMode == vmDesignCode && isForm) {
    if (FDfmEditor) {
      const QString typed = FDfmEditor->GetContent();
      TStringList lines;
      lines.SetText(typed);
      // The bindings go into ContentEvents before the sanitizing, because the merge after it puts
      // them back from there.
      ExtractEventBindings(&lines, &doc->ContentEvents());
      TIDEDesigner::SanitizeDfmForPersist(lines);
      MergeEventBindings(&lines, &doc->ContentEvents());
      doc->ContentDes().Assign(lines);
      // The view is rewritten only when the stored text differs from the typed one, so an
      // unchanged text leaves it alone.
      if (doc->ContentDes().Text() != typed) WriteEditor(FDfmEditor, doc->ContentDes().Text(), doc);
    }
  } else if (AViewMode == vmCode) {
    if (FEditor) SetEditorCodeText(doc, FEditor->GetContent());
  }
  // A unit that is not a form is only ever shown as code.
  doc->LastMode = isForm ? AViewMode : vmCode;
}

void TIDEDocumentController::LoadActiveIntoEditors(TIDEViewMode& AViewMode) {
  AViewMode = vmCode;
  if (!FProject) {
    WriteEditor(FEditor, QString(), nullptr);
    return;
  }
  TIDEDocument* doc = Active();
  if (!doc || !FEditor) {
    WriteEditor(FEditor, QString(), nullptr);
  } else if (!(doc->Kind == ukForm && doc->LastMode == vmDesign)) {
    WriteEditor(FEditor, EditorCodeText(doc), doc);
  }
  if (doc && doc->Kind != ukForm) doc->LastMode = vmCode;
  AViewMode = doc ? doc->LastMode : vmCode;
}

void TIDEDocumentController::LoadDfmEditorContent() {
  TIDEDocument* doc = Active();
  if (!FDfmEditor || !doc || doc->Kind != ukForm) return;
  WriteEditor(FDfmEditor, doc->ContentDes().Text(), doc);
}

void TIDEDocumentController::ApplyModeChange(TIDEViewMode AMode, TIDEViewMode& AViewMode) {
  // This needs the old mode, since that names the view holding the unsaved text. It also sets
  // LastMode to the old mode, which is why the new one is stored further down.
  SyncActiveToDocument(AViewMode);
  AViewMode = AMode;
  TIDEDocument* doc = Active();
  if (!doc) return;
  if (doc->Kind != ukForm) {
    doc->LastMode = vmCode;
    return;
  }
  doc->LastMode = AMode;
  if (!FEditor) return;
  if (AMode == vmCode)
    WriteEditor(FEditor, EditorCodeText(doc), doc);
  else if (AMode == vmDesignCode)
    LoadDfmEditorContent();
}
