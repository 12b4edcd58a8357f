// TIDEDesignSession: the glue between the designer, its undo store, the views of a form unit
// (design surface, structure tree, object inspector, code view) and the project's active
// document. The host binds it, passes its view mode in, and calls it after every design edit;
// the session writes the designer back into the document, keeps undo snapshots, refreshes the
// views and jumps to event handlers. It holds no document data of its own. UI thread only.
//
// Every operation quietly does nothing when a reference it needs is not bound or the active
// document is missing or not a form unit.
#pragma once

#include "ide/designer/documentcontroller.h"
#include "ide/model/types.h"
#include "platform/component/weakref.h"

#include <QString>
#include <functional>
#include <memory>

class TControl;
class TFmxObject;
class TFrameDesigner;
class TFrameEditor;
class TFrameEditorCodeView;
class TFrameInspector;
class TFrameStructure;
class TFrameUnitTabs;
class TIDEComponentCatalog;
class TIDEDesigner;
class TIDEDesignerUndo;
class TIDEDocument;
class TIDEProject;
struct TIDEDesignerSnapshot;

// What the session needs of the code editor: its text and a caret on a 1-based line.
class IIDECodeView : public IIDETextView {
public:
  virtual void GoToLine(int ALine, bool AFocus) = 0;
};

// The first design control named AName (ignoring case) below AParent, depth first (each child
// before its own children); null when none. Pointers into the design tree do not survive a
// reload: this finds the same control in the new tree.
TControl* FindDesignControlByName(TFmxObject* AParent, const QString& AName);

class TIDEDesignSession {
public:
  TIDEDesignSession();
  ~TIDEDesignSession();
  TIDEDesignSession(const TIDEDesignSession&) = delete;
  TIDEDesignSession& operator=(const TIDEDesignSession&) = delete;

  // The IDE form's binding: the unit tabs (rebuilt after every design edit) and the code editor
  // frame (given the handler's code on a jump); any may be nil, and the IDE binds again with
  // nils when it leaves a project. The tabs and the editor are held weakly.
  void Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDEDesigner* ADesigner, TFrameDesigner* ADesignView,
            TFrameStructure* AStructure, TFrameInspector* AInspector, TFrameUnitTabs* ATabs, TFrameEditor* AEditor,
            TIDEDocumentController* ADocController);
  // The same with any code view (a test's recording view) and no unit tabs.
  void Bind(TIDEProject* AProject, TIDEComponentCatalog* ACatalog, TIDEDesigner* ADesigner, TFrameDesigner* ADesignView,
            TFrameStructure* AStructure, TFrameInspector* AInspector, IIDECodeView* AEditor,
            TIDEDocumentController* ADocController);
  TFrameUnitTabs* Tabs() const;
  // The code view jumps write into (the editor frame's view, or the one bound directly).
  IIDECodeView* CodeView() const { return FEditor; }
  TIDEViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TIDEViewMode AMode) { FViewMode = AMode; }

  void ClearUndoIfDocumentChanged(TIDEDocument* ADoc);
  void CaptureUndo();
  void BeforeEdit() { CaptureUndo(); }
  bool CanUndo() const;
  bool CanRedo() const;
  void Undo();
  void Redo();
  bool DeleteSelected();
  void NotifyDesignerChanged();
  void SyncSelectionToUI();
  void EnsureDesignerLoaded();
  void AfterReparent(TControl* AChild);
  void JumpToEventHandler(const QString& AObjectName, const QString& AEventName, const QString& AHandlerName,
                          const std::function<void()>& ASyncActive = {});

  TIDEDesignerUndo* UndoStore() const { return FUndo.get(); }
  const QString& UndoDocument() const { return FUndoDoc; }

  std::function<void()> OnRequestCodeView;
  std::function<void()> OnAfterMutation;

private:
  TIDEDocument* ActiveForm() const;
  void RebuildStructure();
  void RebindSurface();
  void RebuildTabs();
  void Restore(const TIDEDesignerSnapshot& ASnap);

  TIDEProject* FProject = nullptr;
  TIDEComponentCatalog* FCatalog = nullptr;
  TIDEDesigner* FDesigner = nullptr;
  std::unique_ptr<TIDEDesignerUndo> FUndo;
  QString FUndoDoc;
  TFrameDesigner* FDesignView = nullptr;
  TFrameStructure* FStructure = nullptr;
  TFrameInspector* FInspector = nullptr;
  TWeakRef<TFrameUnitTabs> FTabs;
  std::unique_ptr<TFrameEditorCodeView> FEditorView;
  IIDECodeView* FEditor = nullptr;
  TIDEDocumentController* FDocController = nullptr;
  TIDEViewMode FViewMode = vmCode;
};
