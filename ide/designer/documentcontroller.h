// Moves text between the project's active document and its three views: the code editor, the
// form-text editor and the designer. The IDE form keeps the view mode and passes it in; each
// document remembers the mode it was last shown in. Writes into an editor never count as user
// edits: SuppressEditorChange is set while the controller writes and always reset afterwards.
#pragma once

#include "ide/model/types.h"

#include <QString>

class TControl;
class TIDEDesigner;
class TIDEDocument;
class TIDEProject;

// What the controller needs of an editor frame.
class IIDETextView {
public:
  virtual ~IIDETextView() = default;
  virtual QString GetContent() const = 0;
  // Shows `text` for the document (which picks the syntax); null clears the view.
  virtual void SetContent(const QString& AText, const TIDEDocument* ADoc) = 0;
};

class TIDEDocumentController {
public:
  void Bind(TIDEProject* AProject, TIDEDesigner* ADesigner, IIDETextView* AEditor, IIDETextView* ADfmEditor,
            TControl* ADesignView);

  void SyncActiveToDocument(TIDEViewMode AViewMode);
  void LoadActiveIntoEditors(TIDEViewMode& AViewMode);
  void LoadDfmEditorContent();
  void ApplyModeChange(TIDEViewMode AMode, TIDEViewMode& AViewMode);

  bool SuppressEditorChange() const { return FSuppressEditorChange; }
  void SetSuppressEditorChange(bool v) { FSuppressEditorChange = v; }

  TIDEProject* Project() const { return FProject; }
  TIDEDesigner* Designer() const { return FDesigner; }
  TControl* DesignView() const { return FDesignView; }

private:
  void WriteEditor(IIDETextView* AView, const QString& AText, const TIDEDocument* ADoc);
  TIDEDocument* Active() const;

  TIDEProject* FProject = nullptr;
  TIDEDesigner* FDesigner = nullptr;
  IIDETextView* FEditor = nullptr;
  IIDETextView* FDfmEditor = nullptr;
  TControl* FDesignView = nullptr;
  bool FSuppressEditorChange = false;
};
