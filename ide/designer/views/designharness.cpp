/*
 * Assembles a working form designer on one window: it builds the frames, puts one form document
 * into the project and forwards the frames' notifications to the designer, the session and the
 * document controller. Most edits go on to the session, while an inspector edit is written back
 * into the document right here. FViewMode and FCodeLoaded are the shared state that decides which
 * side holds the newest text when the view mode changes. Construction goes frames, document,
 * binding, wiring and only then the design mode; destruction unbinds everything before the
 * designer and the window are freed.
 */
#include "ide/designer/views/designharness.h"

#include "ide/designer/designer.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framepalette.h"
#include "ide/designer/views/framestructure.h"
#include "ide/editor/frameeditor.h"
#include "ide/workbench/panels/frameunittabs.h"
#include "ide/model/applib.h"
#include "ide/model/commands.h"
#include "ide/model/events.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

namespace {

constexpr quint16 kKeyF11 = 122;

// The lambda is passed only for its type: F() builds a fresh closure inside the thunk, so it must
// capture nothing or it will not compile. The harness travels as the untyped data pointer, and a
// handler takes whatever state it needs from there.
template <class F>
TNotifyEvent Notify(TIDEDesignHarness* AHarness, F) {
  return TNotifyEvent::Make(AHarness, [](void* d, TObject*) { F()(static_cast<TIDEDesignHarness*>(d)); });
}

}  // namespace

TIDEDesignHarness::TIDEDesignHarness(const QString& AFormText, const QString& AName) {
  FWindow = std::make_unique<TForm>(nullptr);
  FWindow->SetCaption(QStringLiteral("Quorvel designer"));
  FWindow->SetBounds(0, 0, 1280, 800);
  FCatalog.RegisterDefaults();
  FDesigner = std::make_unique<TIDEDesigner>(FWindow.get());
  FDesigner->SetCatalog(&FCatalog);

  // The frames are created with the window as owner and kept as raw pointers, so those members are
  // usable only until FWindow is reset.
  auto* left = new TLayout(FWindow.get());
  left->SetParent(FWindow.get());
  left->SetAlign(TAlignLayout::Left);
  left->SetWidth(280);
  FStructure = new TFrameStructure(FWindow.get());
  FStructure->SetParent(left);
  FStructure->SetAlign(TAlignLayout::Top);
  FStructure->SetHeight(250);
  FInspector = new TFrameInspector(FWindow.get());
  FInspector->SetParent(left);
  FInspector->SetAlign(TAlignLayout::Client);
  FPalette = new TFramePalette(FWindow.get());
  FPalette->SetParent(FWindow.get());
  FPalette->SetAlign(TAlignLayout::Right);
  FPalette->SetWidth(240);
  FPalette->Rebuild(&FCatalog);
  FUnitTabs = new TFrameUnitTabs(FWindow.get());
  FUnitTabs->SetParent(FWindow.get());
  FUnitTabs->SetAlign(TAlignLayout::Top);
  FCodeEditor = new TFrameEditor(FWindow.get());
  FCodeEditor->SetParent(FWindow.get());
  FCodeEditor->SetAlign(TAlignLayout::Client);
  // The code editor and the design view both fill the client area, so one has to be hidden;
  // ChangeViewMode swaps them later.
  FCodeEditor->SetVisible(false);
  FCodeView.SetFrame(FCodeEditor);
  FDesignView = new TFrameDesigner(FWindow.get());
  FDesignView->SetParent(FWindow.get());
  FDesignView->SetAlign(TAlignLayout::Client);
  FDesignView->Margins()->SetAll(8, 8, 8, 8);
  FDesignView->Bind(FDesigner.get(), &FCatalog);

  TIDEDocument* doc = FProject.AddDocument();
  doc->Name = AName;
  doc->ModName = AName;
  doc->Kind = ukForm;
  doc->IsOpen = true;
  doc->ContentDes().SetText(AFormText.isEmpty() ? FormDesignTemplate(AName) : AFormText);
  // The event bindings are read out of the form text, so this has to follow SetText.
  LoadEventsFromDesign(&doc->ContentDes(), &doc->ContentEvents());
  FProject.SetActiveIndex(0);

  // Binding comes before Wire and the first mode change, because the handlers and ChangeViewMode
  // work through the session and the controller. Null selects the code editor frame.
  SetCodeView(nullptr);
  FUnitTabs->Rebuild(&FProject);
  Wire();
  FStructure->ApplyStrings();
  FInspector->ApplyStrings();
  FPalette->ApplyStrings();
  FDesignView->ApplyStrings();
  try {
    // FViewMode starts as vmCode, so this is a real change and does not hit the early return.
    // FCodeLoaded is still false, so the empty code editor is not copied over the form text just
    // set.
    ChangeViewMode(vmDesign);
  } catch (const Exception& e) {
    // A form text that does not load leaves a usable harness behind, with the message kept for
    // LoadError.
    FLoadError = e.Message();
  }
  // Taken after the load, so whatever loading changes in the document belongs to the saved state.
  doc->CaptureLastSaved();
}

TIDEDesignHarness::~TIDEDesignHarness() {
  // The session and the controller are members and die only after this body, whereas the designer
  // and the frames they point to are freed inside it. They have to let go first.
  FSession.Bind(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  FController.Bind(nullptr, nullptr, nullptr, nullptr, nullptr);
  // The callback captures this harness, so it is cleared before the teardown can change the
  // editor's content.
  FCodeEditor->OnContentChanged = {};
  FUnitTabs->Rebuild(nullptr);
  if (FInspector) FInspector->ClearSelection();
  FDesignView->Bind(nullptr, nullptr);
  FStructure->Rebuild(nullptr, nullptr);
  FPalette->OnClassPicked = {};
  // The designer was built on the window, so it goes first, in the reverse of the construction
  // order.
  FDesigner.reset();
  FWindow.reset();
}

// Every callback holds the harness as a bare pointer, so the frames must not raise events once it
// is gone. Handlers that need the view mode read it when they run, not when they are wired.
void TIDEDesignHarness::Wire() {
  FDesignView->OnChanged = Notify(this, [](TIDEDesignHarness* h) { h->DesignerChanged(); });
  FDesignView->OnSelectionChanged = Notify(this, [](TIDEDesignHarness* h) { h->DesignerSelectionChanged(); });
  FDesignView->OnDelete = Notify(this, [](TIDEDesignHarness* h) { h->DesignerDelete(); });
  FDesignView->OnBeforeEdit = Notify(this, [](TIDEDesignHarness* h) { h->DesignBeforeEdit(); });
  FDesignView->OnUndo = Notify(this, [](TIDEDesignHarness* h) { h->DesignUndo(); });
  FDesignView->OnRedo = Notify(this, [](TIDEDesignHarness* h) { h->DesignRedo(); });
  // From any mode other than vmDesignCode this goes to vmDesignCode, and from there back to
  // vmDesign, even if the code view was showing before.
  FDesignView->OnViewAsText = Notify(this, [](TIDEDesignHarness* h) {
    h->ChangeViewMode(h->FViewMode == vmDesignCode ? vmDesign : vmDesignCode);
  });
  FDesignView->OnToggleCodeDesign = Notify(this, [](TIDEDesignHarness* h) {
    h->ChangeViewMode(h->FViewMode == vmDesign ? vmCode : vmDesign);
  });
  FDesignView->OnDefaultEvent = Notify(this, [](TIDEDesignHarness* h) { h->DesignerDefaultEvent(); });
  FDesignView->OnAccess = Notify(this, [](TIDEDesignHarness* h) { h->DesignerAccess(); });

  FPalette->OnClassPicked = Notify(this, [](TIDEDesignHarness* h) {
    h->PaletteClassPicked(h->FPalette->SelectedClassName());
  });

  FStructure->OnSelect = [this](TObject*, TControl* c) { StructureSelect(c); };
  // The new parent is dropped here, because AfterReparent takes only the child.
  FStructure->OnReparent = [this](TObject*, TControl* child, TControl*) { StructureReparent(child); };
  FStructure->OnDelete = [this](TObject*) { DesignerDelete(); };
  FStructure->OnOrderChange = [this](TObject*) { DesignerChanged(); };
  FStructure->OnBeforeEdit = [this](TObject*) { DesignBeforeEdit(); };

  FInspector->OnChanged = [this](TObject*) { InspectorChanged(); };
  FInspector->OnBeforeEdit = [this](TObject*) { DesignBeforeEdit(); };
  FInspector->OnEventCreate = [this](TObject*, const QString& o, const QString& e, const QString& h) {
    InspectorEventCreate(o, e, h);
  };
  FCodeEditor->OnContentChanged = [this] {
    if (!FController.SuppressEditorChange()) ++CodeEdits;
  };
  // This path does not go through ChangeViewMode: it flushes nothing and leaves the document's
  // LastMode alone. FlushActiveDocument does nothing once FViewMode is vmCode, so a save of the
  // design has to happen before this callback runs.
  FSession.OnRequestCodeView = [this] {
    ++CodeViewRequests;
    FViewMode = vmCode;
    FSession.SetViewMode(vmCode);
    FDesignView->SetVisible(false);
    FCodeEditor->SetVisible(true);
    // The session writes the document's code into the code view right after this.
    FCodeLoaded = FSession.CodeView() != nullptr;
  };
}

// May be called again later to exchange the view. The controller and the session are given the
// same view each time, so text is loaded into the view where the session shows a handler. The unit
// tabs and the editor frame are handed over only with the default view.
void TIDEDesignHarness::SetCodeView(IIDECodeView* AView) {
  if (AView) {
    FController.Bind(&FProject, FDesigner.get(), AView, nullptr, FDesignView);
    FSession.Bind(&FProject, &FCatalog, FDesigner.get(), FDesignView, FStructure, FInspector, AView, &FController);
    return;
  }
  FController.Bind(&FProject, FDesigner.get(), &FCodeView, nullptr, FDesignView);
  FSession.Bind(&FProject, &FCatalog, FDesigner.get(), FDesignView, FStructure, FInspector, FUnitTabs, FCodeEditor,
                &FController);
}

// Not a pure read: in the design view the live controls are newer than the text, so they are
// written into the document first. In the other modes the document's form text is returned as it
// stands, and without a document the result is a null string.
QString TIDEDesignHarness::SavedText() {
  TIDEDocument* doc = Doc();
  if (!doc) return QString();
  if (FViewMode == vmDesign) FDesigner->SaveToDocument(doc);
  return doc->ContentDes().Text();
}

bool TIDEDesignHarness::LoadText(const QString& AText) {
  TIDEDocument* doc = Doc();
  if (!doc) return false;
  FLoadError.clear();
  // The inspector shows a control of the old tree, which the reload replaces, so it has to let go
  // before that.
  FInspector->ClearSelection();
  doc->ContentDes().SetText(AText);
  // Emptied first so that bindings of the replaced text do not stay among those read from the new
  // one.
  doc->ContentEvents().Clear();
  LoadEventsFromDesign(&doc->ContentDes(), &doc->ContentEvents());
  FDesignView->Bind(FDesigner.get(), &FCatalog);
  bool loaded = true;
  try {
    FDesigner->LoadFromDocument(doc);
  } catch (const Exception& e) {
    // A failed load does not return early. The view, the tree and the selection are still
    // refreshed below, so they follow whatever the designer now holds instead of the old form.
    FLoadError = e.Message();
    loaded = false;
  }
  FDesignView->Bind(FDesigner.get(), &FCatalog);
  FDesignView->RefreshSelection();
  RebuildStructure();
  FSession.SyncSelectionToUI();
  return loaded;
}

// Writes the live design into the document, and only when the design view is the side being
// edited. Without the Loaded() test, a form text that failed to load would be overwritten from a
// designer that does not hold it.
void TIDEDesignHarness::FlushActiveDocument() {
  TIDEDocument* doc = Doc();
  if (doc && FViewMode == vmDesign && FDesigner->Loaded()) FDesigner->SaveToDocument(doc);
}

// A rebuilt tree needs its selection set again. A selected control wins, then the form itself,
// which the tree knows by the designer's surface, and otherwise nothing is selected.
void TIDEDesignHarness::RebuildStructure() {
  FStructure->Rebuild(FDesigner.get(), &FCatalog);
  if (TControl* c = FDesigner->Selected())
    FStructure->SyncSelection(c);
  else if (FDesignView->FormSelected())
    FStructure->SyncSelection(FDesigner->Surface());
  else
    FStructure->SyncSelection(nullptr);
}

// Empties the old view into the document, switches, then fills the new view from the document, so
// the text passes through the document on each change.
void TIDEDesignHarness::ChangeViewMode(TIDEViewMode AMode) {
  TIDEDocument* doc = Doc();
  // The mode is corrected before the comparison: asking for vmDesign without a form document
  // becomes vmCode, and if that is already shown nothing happens.
  if (!doc || doc->Kind != ukForm) AMode = vmCode;
  if (AMode == FViewMode) return;
  // The code view's text goes back into the document as the IDE form's mode change does it; the
  // design view's through the designer.
  if (FViewMode == vmCode && FCodeLoaded)
    FController.SyncActiveToDocument(vmCode);
  else
    FlushActiveDocument();
  // Set only after the flush, because FlushActiveDocument tests for the mode being left.
  FViewMode = AMode;
  if (doc) doc->LastMode = AMode;
  FDesignView->SetVisible(AMode == vmDesign);
  FCodeEditor->SetVisible(AMode == vmCode);
  // True only while the code view holds this document's text. If it stayed true, leaving the code
  // mode later could copy an editor that was not filled over the document.
  FCodeLoaded = false;
  if (AMode == vmCode && FSession.CodeView()) {
    TIDEViewMode shown = AMode;
    FController.LoadActiveIntoEditors(shown);
    FCodeLoaded = true;
  }
  // Runs after the code view's text went into the document, so the designer reads the newest form.
  if (AMode == vmDesign) FSession.EnsureDesignerLoaded();
  FSession.SetViewMode(AMode);
}

void TIDEDesignHarness::PaletteClassPicked(const QString& AClassName) {
  FDesignView->SetPendingClass(AClassName);
  if (FViewMode != vmDesign) ChangeViewMode(vmDesign);
}

// Changes reported while the designer is updating are not user edits and are dropped. After a real
// one the palette's pick is cleared, so no class stays marked there.
void TIDEDesignHarness::DesignerChanged() {
  if (FDesigner->Updating()) return;
  FSession.NotifyDesignerChanged();
  FPalette->ClearSelection();
}

void TIDEDesignHarness::DesignerSelectionChanged() { FSession.SyncSelectionToUI(); }

// The property is already set on the control when this runs. It may have been a size or a name, so
// bounds, viewport, selection and tree are all refreshed. The save at the end keeps the document's
// text level with each edit, without waiting for a mode change.
void TIDEDesignHarness::InspectorChanged() {
  TIDEDocument* doc = Doc();
  if (FDesigner->Updating() || !doc) return;
  FDesigner->RefreshHostBounds();
  FDesignView->SyncViewportFromSurface();
  FDesignView->RefreshSelection();
  RebuildStructure();
  doc->MarkDirty();
  FDesigner->MarkDirty();
  FDesigner->SaveToDocument(doc);
}

void TIDEDesignHarness::StructureSelect(TControl* AControl) {
  const bool form = !AControl || AControl == FDesigner->Surface();
  // Switching to the design view reloads the form and frees the node's control: keep its name
  // and find the control of that name in the reloaded tree.
  const QString name = form ? QString() : AControl->Name();
  // Example: Button1 is clicked in the tree during the code view. The mode change rebuilds the
  // form, the weak reference becomes null, and the lookup by the kept name finds the new Button1.
  // Without a reload the reference still holds, so a control with no name can be selected too.
  TWeakRef<TControl> picked(form ? nullptr : AControl);
  if (FViewMode != vmDesign) ChangeViewMode(vmDesign);
  TControl* target = form ? nullptr : picked.Get();
  if (!form && !target) target = FindDesignControlByName(FDesigner->Surface(), name);
  if (target) {
    FDesigner->SelectControl(target);
    FDesignView->RefreshSelection();
  } else {
    // Reached for the form's own node and also when no control of the kept name exists any more.
    FDesignView->SelectForm();
  }
  FSession.SyncSelectionToUI();
}

void TIDEDesignHarness::StructureReparent(TControl* AChild) { FSession.AfterReparent(AChild); }

// The structure tree and the design view come in here, so the design view is brought up first.
// ProcessKeyDown calls DesignDeleteSelected directly: it is already in that mode and needs the
// result.
void TIDEDesignHarness::DesignerDelete() {
  if (FViewMode != vmDesign) ChangeViewMode(vmDesign);
  DesignDeleteSelected();
}

bool TIDEDesignHarness::DesignDeleteSelected() { return FSession.DeleteSelected(); }

void TIDEDesignHarness::DesignBeforeEdit() { FSession.BeforeEdit(); }

void TIDEDesignHarness::DesignUndo() {
  // The session is given the current mode before it is asked, so that CanUndo answers for the view
  // now shown.
  FSession.SetViewMode(FViewMode);
  if (FSession.CanUndo())
    FSession.Undo();
  else
    Toasts << Tr(QStringLiteral("Nothing to undo.|Geri alinacak bir sey yok."));
}

void TIDEDesignHarness::DesignRedo() {
  FSession.SetViewMode(FViewMode);
  if (FSession.CanRedo())
    FSession.Redo();
  else
    Toasts << Tr(QStringLiteral("Nothing to redo.|Yinelenecek bir sey yok."));
}

void TIDEDesignHarness::DesignerDefaultEvent() {
  TIDEDocument* doc = Doc();
  if (!doc || doc->Kind != ukForm) return;
  TControl* c = FDesigner->Selected();
  if (!c) return;
  const QString event = DefaultEventName(c);
  if (event.isEmpty()) return;
  // A control without a name is bound under the document's name.
  const QString object = c->Name().isEmpty() ? doc->Name : c->Name();
  // An existing binding keeps its handler, so a second use just jumps to it. Only an empty result
  // gets the default name.
  QString handler = GetEventBinding(&doc->ContentEvents(), object, event);
  if (handler.isEmpty()) handler = DefaultHandlerName(object, event);
  // Has to precede SetEventBinding, so that an undo can return to the state without the binding.
  DesignBeforeEdit();
  SetEventBinding(&doc->ContentEvents(), object, event, handler);
  FSession.JumpToEventHandler(object, event, handler, [this] { FlushActiveDocument(); });
}

void TIDEDesignHarness::InspectorEventCreate(const QString& AObject, const QString& AEvent, const QString& AHandler) {
  FSession.JumpToEventHandler(AObject, AEvent, AHandler, [this] { FlushActiveDocument(); });
}

void TIDEDesignHarness::DesignerAccess() { ++AccessRequests; }

// The tests run in order of priority: the F12 toggles work in every mode, the rest only in the
// design view. Consuming a key means zeroing both arguments and returning true.
bool TIDEDesignHarness::ProcessKeyDown(quint16& AKey, QChar& AKeyChar, TShiftState AShift) {
  const bool ctrl = AShift.Contains(ssCtrl), alt = AShift.Contains(ssAlt), shift = AShift.Contains(ssShift);
  const bool plain = !ctrl && !alt && !shift;
  auto consume = [&] {
    AKey = 0;
    AKeyChar = QChar();
    return true;
  };
  if (AKey == VirtualKeys::vkF12 && alt && !ctrl && !shift) {
    ChangeViewMode(FViewMode == vmDesignCode ? vmDesign : vmDesignCode);
    return consume();
  }
  if (AKey == VirtualKeys::vkF12 && plain) {
    ChangeViewMode(FViewMode == vmDesign ? vmCode : vmDesign);
    return consume();
  }
  if (FViewMode != vmDesign) return false;
  const QChar upper = AKeyChar.toUpper();
  // The letter may be in only one of the two values: with Ctrl held, Z often arrives as the
  // control character 26, and then only the key code matches.
  const bool isZ = AKey == 'Z' || upper == QLatin1Char('Z'), isY = AKey == 'Y' || upper == QLatin1Char('Y');
  // Keys typed into the inspector's editors or the surface's size edits stay there: checked before
  // undo, redo and Delete, so Delete in a value edit removes a character, not the control.
  if ((FInspector->EditorHasFocus() || FDesignView->SizeEditsFocused()) && !(AKey == VirtualKeys::vkEscape && plain))
    return false;
  if (AKey == kKeyF11 && plain) {
    FInspector->FocusProperties();
    return consume();
  }
  if (ctrl && !alt && isZ) {
    DesignUndo();
    return consume();
  }
  if (ctrl && !alt && isY) {
    DesignRedo();
    return consume();
  }
  if (AKey == VirtualKeys::vkDelete && plain) {
    // With nothing deleted the key is not consumed and stays available to others.
    if (DesignDeleteSelected()) return consume();
    return false;
  }
  // The inspector gets Escape first; if it has no use for it, the key falls through to the design
  // view below.
  if (AKey == VirtualKeys::vkEscape && plain && FInspector->HandleEscape()) return consume();
  // Relies on the arrow codes being consecutive: left 37, up 38, right 39, down 40.
  const bool arrow = AKey >= VirtualKeys::vkLeft && AKey <= VirtualKeys::vkDown;
  const bool letter = ctrl && !alt &&
                      (upper == QLatin1Char('A') || upper == QLatin1Char('C') || upper == QLatin1Char('X') ||
                       upper == QLatin1Char('V') || upper == QLatin1Char('D') || AKey == 'A' || AKey == 'C' ||
                       AKey == 'X' || AKey == 'V' || AKey == 'D');
  if ((AKey == VirtualKeys::vkEscape && plain) || letter || (arrow && !alt)) {
    FDesignView->DesignKeyDown(FDesignView, AKey, AKeyChar, AShift);
    // DesignKeyDown reports a handled key by zeroing it, hence the test.
    return AKey == 0;
  }
  return false;
}
