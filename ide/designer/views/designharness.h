// TIDEDesignHarness: the form designer without the IDE window. A project holding one form unit,
// the designer, its document controller and design session, and the design surface, structure
// tree and object inspector frames on one window, wired the way the IDE form wires them (the
// same handlers, the same order). What the IDE form would show elsewhere is recorded: access
// snippet requests, code-view requests and toasts. Tests drive it; qv-designer shows it.
// The palette sits on the right, the structure tree over the inspector on the left.
#pragma once

#include "ide/designer/componentcatalog.h"
#include "ide/designer/documentcontroller.h"
#include "ide/designer/views/designsession.h"
#include "ide/designer/views/editorcodeview.h"
#include "ide/model/project.h"
#include "ide/model/types.h"
#include "platform/ui/uitypes.h"

#include <QString>
#include <QStringList>
#include <memory>

class TControl;
class TForm;
class TFrameDesigner;
class TFrameEditor;
class TFrameInspector;
class TFrameUnitTabs;
class TFramePalette;
class TFrameStructure;
class TIDEDesigner;
class TIDEDocument;
class TLayout;

class TIDEDesignHarness {
public:
  // A form unit named AName whose form text is AFormText (the new-unit template when empty),
  // loaded and shown in the design view.
  explicit TIDEDesignHarness(const QString& AFormText = QString(), const QString& AName = QStringLiteral("Form1"));
  ~TIDEDesignHarness();
  TIDEDesignHarness(const TIDEDesignHarness&) = delete;
  TIDEDesignHarness& operator=(const TIDEDesignHarness&) = delete;

  TForm* Window() const { return FWindow.get(); }
  TIDEProject& Project() { return FProject; }
  TIDEDocument* Doc() const { return FProject.ActiveDocument(); }
  TIDEComponentCatalog& Catalog() { return FCatalog; }
  TIDEDesigner* Designer() const { return FDesigner.get(); }
  TIDEDesignSession& Session() { return FSession; }
  TFrameDesigner* DesignView() const { return FDesignView; }
  TFrameStructure* Structure() const { return FStructure; }
  TFrameInspector* Inspector() const { return FInspector; }
  TFramePalette* Palette() const { return FPalette; }
  // The unit tabs above the views and the code editor (shown in the code view mode).
  TFrameUnitTabs* UnitTabs() const { return FUnitTabs; }
  TFrameEditor* CodeEditor() const { return FCodeEditor; }
  TIDEViewMode ViewMode() const { return FViewMode; }
  // The message of a form text that did not load (the designer then stays unloaded).
  const QString& LoadError() const { return FLoadError; }

  // The document's form text with its event lines merged in, as the unit is written to disk.
  QString SavedText();
  // Replaces the document's form text (and its bindings, from the event lines) and reloads;
  // false (and LoadError) when the text does not load.
  bool LoadText(const QString& AText);

  // Another code view for the session's jumps to event handlers (a recording one); null binds
  // the code editor frame again, as by default.
  void SetCodeView(IIDECodeView* AView);

  // The key map of the design view; true when the key was consumed.
  bool ProcessKeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift);

  // What would reach the IDE window.
  int AccessRequests = 0;
  int CodeViewRequests = 0;
  // Content changes of the code editor that were not the controller's or the session's writes.
  int CodeEdits = 0;
  QStringList Toasts;

  // The glue handlers.
  void ChangeViewMode(TIDEViewMode AMode);
  void PaletteClassPicked(const QString& AClassName);
  void DesignerChanged();
  void DesignerSelectionChanged();
  void InspectorChanged();
  void StructureSelect(TControl* AControl);
  void StructureReparent(TControl* AChild);
  void DesignerDelete();
  bool DesignDeleteSelected();
  void DesignBeforeEdit();
  void DesignUndo();
  void DesignRedo();
  void DesignerDefaultEvent();
  void InspectorEventCreate(const QString& AObject, const QString& AEvent, const QString& AHandler);
  void DesignerAccess();

private:
  void Wire();
  void FlushActiveDocument();
  void RebuildStructure();

  std::unique_ptr<TForm> FWindow;
  TIDEProject FProject;
  TIDEComponentCatalog FCatalog;
  std::unique_ptr<TIDEDesigner> FDesigner;
  TIDEDocumentController FController;
  TIDEDesignSession FSession;
  TFrameDesigner* FDesignView = nullptr;
  TFrameStructure* FStructure = nullptr;
  TFrameInspector* FInspector = nullptr;
  TFramePalette* FPalette = nullptr;
  TFrameUnitTabs* FUnitTabs = nullptr;
  TFrameEditor* FCodeEditor = nullptr;
  TFrameEditorCodeView FCodeView;
  TIDEViewMode FViewMode = vmCode;
  bool FCodeLoaded = false;
  QString FLoadError;
};
