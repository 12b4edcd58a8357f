// The design session through the harness: the frames wired as the IDE wires them, on Form1.
#include "ide/designer/designer.h"
#include "ide/designer/designerundo.h"
#include "ide/designer/views/designharness.h"
#include "ide/designer/views/framedesigner.h"
#include "ide/designer/views/frameinspector.h"
#include "ide/designer/views/framestructure.h"
#include "ide/model/appcontext.h"
#include "ide/model/document.h"
#include "ide/model/events.h"
#include "ide/model/theme.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/menus.h"
#include "platform/kit/kittreeview.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"

#include <gtest/gtest.h>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Runs designer, inspector, structure tree and document together in one harness, built anew for
// each test. Helpers that call the designer directly must also tell the harness, which passes the
// news on to the other frames.
class SessionTest : public ::testing::Test {
protected:
  TIDEDesigner* D() { return H.Designer(); }
  TFrameInspector* I() { return H.Inspector(); }
  TControl* Place(const char* cls, float x, float y) {
    TControl* c = D()->PlaceControl(QString::fromLatin1(cls), {x, y});
    EXPECT_TRUE(c) << cls;
    // PlaceControl is called without the design view here, so the helper reports the change
    // itself, and after it the new selection.
    H.DesignerChanged();
    H.DesignerSelectionChanged();
    return c;
  }
  void Select(TControl* c) {
    D()->SelectControl(c);
    // Without this call the designer would have a new selection while the inspector still showed
    // the old one.
    H.DesignerSelectionChanged();
  }
  void TypeInto(const char* row, const QString& text) {
    const int r = I()->PropertyRow(QString::fromLatin1(row));
    ASSERT_GE(r, 0) << row;
    I()->OpenEditor(r);
    ASSERT_EQ(I()->OpenEditorKind(), ekText) << row;
    I()->OverlayEdit()->SetText(text);
    I()->OverlayEditKey(true);
  }
  // The result tells whether the harness used the key; false means it is left for the focused
  // control.
  bool Key(quint16 key, TShiftState shift = {}, QChar ch = QChar()) { return H.ProcessKeyDown(key, ch, shift); }
  // Gives null when no control has that name. After an undo, a redo or a load the controls are new
  // objects, so tests call this again instead of keeping old pointers.
  TControl* Named(const char* name) {
    return dynamic_cast<TControl*>(D()->EditForm()->FindComponent(QString::fromLatin1(name)));
  }

  TIDEDesignHarness H;
};

// The palette choice is kept until the next click on the surface, which places the control. A
// press and release at the same point gives the default size, 100 by 32. Outline, tree selection,
// inspector, dirty flag and saved text must then all agree on the new control.
TEST_F(SessionTest, ClickToPlaceShowsEverywhere) {
  H.PaletteClassPicked(QStringLiteral("TqvButton"));
  TControl* surface = D()->Surface();
  ASSERT_TRUE(surface);
  H.DesignView()->SurfaceMouseDown(surface, TMouseButton::mbLeft, {}, 40, 40);
  H.DesignView()->DesignMouseUp(surface, TMouseButton::mbLeft, {}, 40, 40);
  TControl* b = Named("qvButton1");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Position()->X(), 40);
  EXPECT_EQ(b->Width(), 100);
  EXPECT_EQ(b->Height(), 32);
  // The outline indents two blanks for each level.
  EXPECT_EQ(H.Structure()->Outline(), QStringLiteral("Form1: TForm\n  qvButton1: TqvButton\n"));
  EXPECT_EQ(I()->SelectionLabel()->Text(), QStringLiteral("qvButton1: TqvButton"));
  EXPECT_EQ(H.Structure()->NodeControl(H.Structure()->Tree()->SelectedNode()), b);
  EXPECT_TRUE(H.Doc()->IsDirty());
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("object qvButton1: TqvButton")));
}

// Two edits make two undo entries. The first undo takes back the text and leaves X at 64, the
// second returns X to 40, and one redo brings 64 back. Undo reloads the design, so b is not used
// after it.
TEST_F(SessionTest, InspectorEditsUndoAndRedoWithTheSelection) {
  TControl* b = Place("TqvButton", 40, 40);
  Place("TqvLabel", 200, 40);
  Select(b);
  TypeInto("Position.X", QStringLiteral("64"));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("Position.X = 64")));
  TypeInto("Text", QStringLiteral("Go"));
  EXPECT_TRUE(Key(quint16('Z'), TShiftState{ssCtrl}));
  EXPECT_FALSE(H.SavedText().contains(QStringLiteral("'Go'")));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("Position.X = 64")));
  EXPECT_TRUE(Key(quint16('Z'), TShiftState{ssCtrl}));
  EXPECT_FALSE(H.SavedText().contains(QStringLiteral("Position.X = 64")));
  // The selection came back by name, on the reloaded control, and the inspector shows it.
  TControl* again = Named("qvButton1");
  ASSERT_TRUE(again);
  EXPECT_EQ(D()->Selected(), again);
  EXPECT_EQ(I()->Target(), again);
  EXPECT_EQ(I()->PropertyValue(QStringLiteral("Position.X")), QStringLiteral("40"));
  EXPECT_TRUE(Key(quint16('Y'), TShiftState{ssCtrl}));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("Position.X = 64")));
  // An empty toast list shows that each of the three keys found an entry to work on.
  EXPECT_TRUE(H.Toasts.isEmpty());
}

// An arrow key moves the control by one, from 40 to 41, and the status text follows without
// another RefreshSelection. The nudge is one undo entry, and the inspector's row has to follow the
// undo as well.
TEST_F(SessionTest, NudgeUndoRedoAndDuplicateFromTheKeyboard) {
  TControl* b = Place("TqvButton", 40, 40);
  Select(b);
  H.DesignView()->RefreshSelection();
  EXPECT_EQ(H.DesignView()->StatusLabel()->Text(), QStringLiteral("L=40 T=40 W=100 H=32"));
  EXPECT_TRUE(Key(VirtualKeys::vkRight));
  EXPECT_EQ(b->Position()->X(), 41);
  EXPECT_EQ(H.DesignView()->StatusLabel()->Text(), QStringLiteral("L=41 T=40 W=100 H=32"));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("Position.X = 41")));
  EXPECT_TRUE(Key(quint16('Z'), TShiftState{ssCtrl}));
  EXPECT_EQ(Named("qvButton1")->Position()->X(), 40);
  EXPECT_EQ(I()->PropertyValue(QStringLiteral("Position.X")), QStringLiteral("40"));
  EXPECT_TRUE(Key(quint16('Y'), TShiftState{ssCtrl}));
  EXPECT_EQ(Named("qvButton1")->Position()->X(), 41);
  // The copy is named with the next free number and placed 16 further right and down: 41 + 16 = 57
  // and 40 + 16 = 56.
  Key(quint16('D'), TShiftState{ssCtrl});
  TControl* copy = Named("qvButton2");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Position()->X(), 57);
  EXPECT_EQ(copy->Position()->Y(), 56);
  EXPECT_TRUE(H.Structure()->Outline().contains(QStringLiteral("qvButton2: TqvButton")));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("object qvButton2: TqvButton")));
}

// A preset, a rotation and a typed width all set the form's client size, so each has to reach the
// saved text. The preset is found by its caption, which keeps the test independent of the list's
// order.
TEST_F(SessionTest, ViewportRotateAndTypedSizeReachTheSavedText) {
  TComboBox* presets = H.DesignView()->ViewportCombo();
  const int android = int(presets->Items()->IndexOf(QStringLiteral("Android (360 x 640)")));
  ASSERT_GE(android, 0);
  presets->SetItemIndex(android);
  EXPECT_EQ(D()->Surface()->Width(), 360);
  EXPECT_EQ(D()->Surface()->Height(), 640);
  H.DesignView()->RotateButton()->Click();
  EXPECT_EQ(D()->Surface()->Width(), 640);
  EXPECT_EQ(D()->Surface()->Height(), 360);
  // Rotating swaps 360 by 640 into 640 by 360, a size that no longer fits the chosen preset, so
  // the combo box moves to Custom.
  EXPECT_EQ(presets->Selected(), QStringLiteral("Custom"));
  QString text = H.SavedText();
  EXPECT_TRUE(text.contains(QStringLiteral("ClientWidth = 640"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ClientHeight = 360")));
  // A width below the limit is written back as the current one.
  H.DesignView()->WidthEdit()->SetText(QStringLiteral("100"));
  // The typed width is taken over when the edit is left, which this call stands for.
  H.DesignView()->EdtSizeExit(H.DesignView()->WidthEdit());
  EXPECT_EQ(H.DesignView()->WidthEdit()->Text(), QStringLiteral("640"));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("ClientWidth = 640")));
}

// Undo works on the design, so it must not act unseen while the code is on screen. In code mode
// CanUndo is false although an edit was made, and the attempt shows a message and leaves X at 64.
TEST_F(SessionTest, UndoOutsideTheDesignViewOnlyToasts) {
  Select(Place("TqvButton", 40, 40));
  TypeInto("Position.X", QStringLiteral("64"));
  H.ChangeViewMode(vmCode);
  EXPECT_FALSE(H.Session().CanUndo());
  H.DesignUndo();
  ASSERT_EQ(H.Toasts.size(), 1);
  EXPECT_EQ(H.Toasts[0], QStringLiteral("Nothing to undo."));
  EXPECT_TRUE(H.Doc()->ContentDes().Text().contains(QStringLiteral("Position.X = 64")));
  H.ChangeViewMode(vmDesign);
  // Back in the design view there is nothing to redo, because the earlier undo did not take place.
  H.DesignRedo();
  EXPECT_EQ(H.Toasts.last(), QStringLiteral("Nothing to redo."));
}

// Both captures see the same design and differ just in the selection. A second entry would make
// the user press undo once with no visible effect.
TEST_F(SessionTest, SelectionOnlyEditsGiveOneUndoEntry) {
  TControl* b = Place("TqvButton", 40, 40);
  H.Session().CaptureUndo();
  Select(b);
  H.Session().CaptureUndo();
  EXPECT_EQ(H.Session().UndoStore()->UndoCount(), 1);
}

// One call has to finish the whole chain: write the procedure into the code, store the binding in
// the events, put the OnClick line into the design text and switch to the code view, asking for it
// once.
TEST_F(SessionTest, DoubleClickBindsTheDefaultEventAndOpensTheCode) {
  Select(Place("TqvButton", 40, 40));
  H.DesignerDefaultEvent();
  EXPECT_EQ(H.CodeViewRequests, 1);
  EXPECT_EQ(H.ViewMode(), vmCode);
  EXPECT_TRUE(H.Doc()->ContentCod().Text().contains(QStringLiteral("procedure qvButton1OnClick(Sender: TObject);")))
      << H.Doc()->ContentCod().Text().toStdString();
  EXPECT_EQ(GetEventBinding(&H.Doc()->ContentEvents(), QStringLiteral("qvButton1"), QStringLiteral("OnClick")),
            QStringLiteral("qvButton1OnClick"));
  EXPECT_TRUE(H.Doc()->ContentDes().Text().contains(QStringLiteral("OnClick = qvButton1OnClick")));
  // The document remembers the mode too, apart from the harness.
  EXPECT_EQ(H.Doc()->LastMode, vmCode);
}

// Stands in for the real code editor: it keeps the text it is given and records the last jump, so
// a test can read both back.
class FakeCodeView : public IIDECodeView {
public:
  QString GetContent() const override { return Text; }
  void SetContent(const QString& AText, const TIDEDocument*) override { Text = AText; }
  void GoToLine(int ALine, bool AFocus) override {
    Line = ALine;
    Focus = AFocus;
  }
  QString Text;
  int Line = 0;
  bool Focus = false;
};

// The unit already holds another procedure, so the handler is not the first one found and a jump
// to a fixed line would fail.
TEST_F(SessionTest, JumpsPutTheCodeViewOnTheHandler) {
  FakeCodeView view;
  H.SetCodeView(&view);
  H.Doc()->ContentCod().SetText(QStringLiteral("unit Form1;\r\n\r\nprocedure Other(Sender: TObject);\r\nbegin\r\nend;\r\n"));
  Select(Place("TqvButton", 40, 40));
  H.DesignerDefaultEvent();
  const int line = FindHandlerLine(&H.Doc()->ContentCod(), QStringLiteral("qvButton1OnClick"));
  ASSERT_GE(line, 0);
  // FindHandlerLine counts from zero and the view from one, hence the added 1.
  EXPECT_EQ(view.Line, line + 1);
  EXPECT_TRUE(view.Focus);
  EXPECT_TRUE(view.Text.contains(QStringLiteral("procedure qvButton1OnClick(Sender: TObject);")));
  // The view is a local and the harness outlives it, so the harness has to let go of it first.
  H.SetCodeView(nullptr);
}

// The event has more parameters than OnClick. The stub must carry the event's own signature, or
// the procedure would not fit it.
TEST_F(SessionTest, EventsPageBindsThroughTheSession) {
  Select(Place("TqvButton", 40, 40));
  I()->BindEventHandler(I()->EventRow(QStringLiteral("OnMouseDown")), true);
  EXPECT_EQ(H.CodeViewRequests, 1);
  const QString code = H.Doc()->ContentCod().Text();
  EXPECT_TRUE(code.contains(QStringLiteral("procedure qvButton1OnMouseDown(Sender: TObject; Button: TMouseButton;")))
      << code.toStdString();
}

// The code text stays as it is here, because the procedure already exists, so comparing code alone
// would miss the change. The binding itself has to make the document dirty and reach the design
// text, and no second procedure may be added.
TEST_F(SessionTest, ANewBindingToAnExistingProcedureIsAChange) {
  H.Doc()->ContentCod().SetText(QStringLiteral("procedure Shared(Sender: TObject);\r\nbegin\r\nend;\r\n"));
  Select(Place("TqvButton", 40, 40));
  // The result is dropped; the call is made for its effect, ahead of the snapshot and the clearing
  // of the dirty flag.
  H.SavedText();
  H.Doc()->CaptureLastSaved();
  H.Doc()->ClearDirty();
  // The binding is stored before the harness is told of it, so InspectorEventCreate finds it
  // already in place.
  SetEventBinding(&H.Doc()->ContentEvents(), QStringLiteral("qvButton1"), QStringLiteral("OnClick"), QStringLiteral("Shared"));
  H.InspectorEventCreate(QStringLiteral("qvButton1"), QStringLiteral("OnClick"), QStringLiteral("Shared"));
  EXPECT_TRUE(H.Doc()->IsDirty());
  EXPECT_EQ(H.Doc()->ContentCod().Text().count(QStringLiteral("procedure Shared")), 1);
  EXPECT_TRUE(H.Doc()->ContentDes().Text().contains(QStringLiteral("OnClick = Shared")));
}

// A binding is useless without its control and goes with it, but the handler may hold the user's
// own code and stays.
TEST_F(SessionTest, DeleteDropsTheBindingsAndKeepsTheHandler) {
  Select(Place("TqvButton", 40, 40));
  H.DesignerDefaultEvent();
  // Binding the event switched to the code view; the Delete key needs the design view again.
  H.ChangeViewMode(vmDesign);
  Select(Named("qvButton1"));
  EXPECT_TRUE(Key(VirtualKeys::vkDelete));
  EXPECT_EQ(Named("qvButton1"), nullptr);
  EXPECT_TRUE(H.Doc()->ContentEvents().Text().isEmpty()) << H.Doc()->ContentEvents().Text().toStdString();
  EXPECT_TRUE(H.Doc()->ContentCod().Text().contains(QStringLiteral("procedure qvButton1OnClick")));
  EXPECT_FALSE(H.SavedText().contains(QStringLiteral("qvButton1")));
  // With the control gone the inspector falls back to the form and does not stay empty.
  EXPECT_EQ(I()->Target(), D()->EditForm());
  EXPECT_EQ(H.Structure()->Outline(), QStringLiteral("Form1: TForm\n"));
  EXPECT_FALSE(Key(VirtualKeys::vkDelete));  // nothing selected: the key is left alone
}

// While an editor has the focus, Delete, Ctrl+Z and the arrows belong to its text. Acting on them
// would delete or move the control behind it.
TEST_F(SessionTest, KeysTypedIntoAnInspectorEditorStayThere) {
  auto* r = dynamic_cast<TShape*>(Place("TqvRectangle", 40, 40));
  Select(r);
  const TAlphaColor start = r->Fill()->Color();
  I()->OpenEditor(I()->PropertyRow(QStringLiteral("Fill.Color")));
  I()->ColorHexEdit()->SetText(QStringLiteral("#FF00FF00"));
  I()->ColorHexKey(true);
  ASSERT_TRUE(I()->EditorHasFocus());  // the open colour editor counts as focused
  EXPECT_FALSE(Key(VirtualKeys::vkDelete));
  EXPECT_FALSE(Key(quint16('Z'), TShiftState{ssCtrl}));
  EXPECT_FALSE(Key(VirtualKeys::vkLeft));
  EXPECT_EQ(Named("qvRectangle1"), r);
  EXPECT_EQ(r->Position()->X(), 40);
  // Escape is the exception: the harness takes it and cancels the editor. Once that has closed,
  // the same Delete key removes the shape.
  EXPECT_TRUE(Key(VirtualKeys::vkEscape));  // reverts the colour editor
  EXPECT_EQ(r->Fill()->Color(), start);
  EXPECT_FALSE(I()->EditorHasFocus());
  EXPECT_TRUE(Key(VirtualKeys::vkDelete));
  EXPECT_EQ(Named("qvRectangle1"), nullptr);
}

// A rename has to reach four places: the object line, the OnClick line, the procedure in the code
// and the structure tree. One missed place would leave an event pointing to a handler that does
// not exist.
TEST_F(SessionTest, RenameCarriesBindingsAndHandlerIntoTheSavedText) {
  Select(Place("TqvButton", 40, 40));
  H.DesignerDefaultEvent();
  H.ChangeViewMode(vmDesign);
  Select(Named("qvButton1"));
  TypeInto("Name", QStringLiteral("BtnLogin"));
  const QString text = H.SavedText();
  EXPECT_TRUE(text.contains(QStringLiteral("object BtnLogin: TqvButton"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("OnClick = BtnLoginOnClick")));
  EXPECT_TRUE(H.Doc()->ContentCod().Text().contains(QStringLiteral("procedure BtnLoginOnClick(Sender: TObject);")));
  EXPECT_EQ(H.Structure()->Outline(), QStringLiteral("Form1: TForm\n  BtnLogin: TqvButton\n"));
}

// Choosing the surface in the tree means choosing the form, so the inspector targets the form and
// not the surface control. The refused width of 20000 leaves 640 in the saved text.
TEST_F(SessionTest, FormSizeFromTheInspectorIsSaved) {
  H.StructureSelect(D()->Surface());
  ASSERT_EQ(I()->Target(), D()->EditForm());
  EXPECT_EQ(I()->SelectionLabel()->Text(), QStringLiteral("Form1: TForm"));
  TypeInto("ClientWidth", QStringLiteral("640"));
  EXPECT_EQ(D()->Surface()->Width(), 640);
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("ClientWidth = 640")));
  TypeInto("ClientWidth", QStringLiteral("20000"));
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("ClientWidth = 640")));
}

// Uses the colour, anchors, list and lines editors in turn, then loads the saved text again and
// checks that each value came back. The colour and anchors editors are closed through the catcher
// before the next one opens, while the align list closes by itself.
TEST_F(SessionTest, EditorValuesReachTheSavedTextAndComeBack) {
  TControl* r = Place("TqvRectangle", 40, 40);
  Select(r);
  I()->OpenEditor(I()->PropertyRow(QStringLiteral("Fill.Color")));
  I()->ColorHexEdit()->SetText(QStringLiteral("FF00FF00"));
  I()->ColorHexKey(true);
  I()->CatcherClick();
  I()->OpenEditor(I()->PropertyRow(QStringLiteral("Anchors")));
  // Box 3 is the bottom anchor.
  I()->AnchorBox(3)->SetIsChecked(true);
  I()->CatcherClick();
  I()->OpenEditor(I()->PropertyRow(QStringLiteral("Align")));
  I()->OverlayCombo()->SetItemIndex(1);  // Top
  auto* combo = dynamic_cast<TComboBox*>(Place("TqvComboBox", 40, 200));
  ASSERT_TRUE(combo);
  Select(combo);
  I()->OpenEditor(I()->PropertyRow(QStringLiteral("Items")));
  ASSERT_EQ(I()->OpenEditorKind(), ekLines);
  I()->ItemsMemo()->SetText(QStringLiteral("Red\nGreen\nBlue"));
  I()->ItemsOK()->Click();
  const QString text = H.SavedText();
  EXPECT_TRUE(text.contains(QStringLiteral("Align = Top"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("akBottom"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("'Green'"))) << text.toStdString();
  // Loading replaces the design, so the controls are fetched by name from here on.
  ASSERT_TRUE(H.LoadText(text));
  auto* r2 = dynamic_cast<TShape*>(Named("qvRectangle1"));
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->Fill()->Color(), 0xFF00FF00u);
  EXPECT_EQ(r2->Align(), TAlignLayout::Top);
  EXPECT_TRUE(r2->Anchors().Contains(akBottom));
  auto* c2 = dynamic_cast<TComboBox*>(Named("qvComboBox1"));
  ASSERT_TRUE(c2);
  EXPECT_EQ(c2->Items()->Count(), 3);
  // Saving the loaded design must give the same text again; otherwise a file would change each
  // time it is opened and saved.
  EXPECT_EQ(H.SavedText(), text);
}

// The live colour has been applied but not committed when undo replaces the design. Undo has to
// take it back, and redo has to return it, so the open edit must become an undo entry of its own.
TEST_F(SessionTest, UndoWithTheColourEditorOpenLeavesNothingDangling) {
  TControl* r = Place("TqvRectangle", 40, 40);
  Select(r);
  const QString before = H.SavedText();
  const int row = I()->PropertyRow(QStringLiteral("Fill.Color"));
  ASSERT_GE(row, 0);
  I()->OpenEditor(row);
  I()->ColorHexEdit()->SetText(QStringLiteral("#FF00FF00"));
  I()->ColorHexKey(true);
  H.DesignUndo();  // the open editor's target goes with the old design
  // The panel can still send a colour after its target is gone. It must not end up in the reloaded
  // shape, which the comparison with the earlier text proves.
  I()->OverlayColor()->SetColor(0xFF0000FF);
  I()->CatcherClick();
  EXPECT_EQ(H.SavedText(), before);
  H.DesignRedo();
  auto* again = dynamic_cast<TShape*>(Named("qvRectangle1"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Fill()->Color(), 0xFF00FF00u);
}

// Undo entries belong to one document; applied to another, they would overwrite it with a foreign
// design. The history is therefore tied to a document name, which changes to Form2 here and is
// emptied when there is no document.
TEST_F(SessionTest, SwitchingDocumentsClearsTheUndoHistory) {
  Select(Place("TqvButton", 40, 40));
  TypeInto("Position.X", QStringLiteral("64"));
  EXPECT_TRUE(H.Session().CanUndo());
  TIDEDocument other;
  other.Name = QStringLiteral("Form2");
  other.Kind = ukForm;
  H.Session().ClearUndoIfDocumentChanged(&other);
  EXPECT_FALSE(H.Session().CanUndo());
  EXPECT_EQ(H.Session().UndoDocument(), QStringLiteral("Form2"));
  H.Session().ClearUndoIfDocumentChanged(nullptr);
  EXPECT_TRUE(H.Session().UndoDocument().isEmpty());
}

// ---- the structure tree ----

const char* kLoginForm =
    "object FrmLogin: TFrmLogin\r\n"
    "  Caption = 'Login'\r\n"
    "  ClientHeight = 480\r\n"
    "  ClientWidth = 360\r\n"
    "  object PnlTop: TQvPanel\r\n"
    "    Position.X = 8\r\n"
    "    Position.Y = 8\r\n"
    "    Size.Width = 200\r\n"
    "    Size.Height = 120\r\n"
    "    object TqvButton: TqvButton\r\n"
    "      Position.X = 8\r\n"
    "      Position.Y = 8\r\n"
    "      Size.Width = 80\r\n"
    "      Size.Height = 32\r\n"
    "    end\r\n"
    "  end\r\n"
    "  object BtnOK: TqvButton\r\n"
    "    Position.X = 8\r\n"
    "    Position.Y = 200\r\n"
    "    Size.Width = 80\r\n"
    "    Size.Height = 32\r\n"
    "  end\r\n"
    "  object Box: TQvVertScrollBox\r\n"
    "    Position.X = 100\r\n"
    "    Position.Y = 200\r\n"
    "    Size.Width = 200\r\n"
    "    Size.Height = 200\r\n"
    "    object InBox: TqvButton\r\n"
    "      Position.X = 8\r\n"
    "      Position.Y = 8\r\n"
    "      Size.Width = 80\r\n"
    "      Size.Height = 32\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

// Starts from a form with a panel holding one button, a button directly on the form and a scroll
// box holding another. This gives the tree nesting, siblings and a container with an inner content
// layer.
class StructureTest : public SessionTest {
protected:
  StructureTest() {
    H.LoadText(QString::fromLatin1(kLoginForm));
    // The pointer has to be fetched while the button still has its name, since Named cannot find
    // it later. It is valid until the design is reloaded.
    Nameless = Named("TqvButton");
    Nameless->SetName(QString());  // a nameless control
    // Clearing the name does not go through the designer, so the tree is rebuilt by hand.
    H.Structure()->Rebuild(D(), &H.Catalog());
  }
  TKitTreeNode* Node(const char* name) { return H.Structure()->FindNode(Named(name)); }
  TKitTreeNode* Root() { return H.Structure()->Tree()->Nodes(0); }
  TControl* Nameless = nullptr;
};

// A control without a name is listed by its class alone, provided it is the user's. The unnamed
// background is left out together with its child, even though the child has a name. InBox appears
// directly under Box, with no node for the layer between them.
TEST_F(StructureTest, NodesNameTheirControlsAndSkipInternals) {
  TControl* bg = new TRectangle(D()->EditForm());
  bg->SetAlign(TAlignLayout::Contents);
  bg->SetParent(D()->Surface());
  auto* inner = new TRectangle(D()->EditForm());
  inner->SetName(QStringLiteral("Hidden"));
  inner->SetParent(bg);
  H.Structure()->Rebuild(D(), &H.Catalog());
  const QString outline = H.Structure()->Outline();
  EXPECT_TRUE(outline.startsWith(QStringLiteral("FrmLogin: TForm\n  PnlTop: TQvPanel\n    TqvButton\n")))
      << outline.toStdString();
  EXPECT_FALSE(outline.contains(QStringLiteral("Hidden")));
  EXPECT_TRUE(outline.contains(QStringLiteral("  Box: TQvVertScrollBox\n    InBox: TqvButton\n"))) << outline.toStdString();
  // The root starts open and the panel closed; the outline lists the children of closed nodes too.
  EXPECT_TRUE(Root()->Expanded());
  EXPECT_FALSE(Node("PnlTop")->Expanded());
}

// Selection runs in two directions. A click in the tree reaches the designer and the inspector
// through OnSelect, while SyncSelection brings a selection back into the tree and must not raise
// OnSelect, or the two would call each other in circles.
TEST_F(StructureTest, SelectingNodesSelectsControlsWithoutEcho) {
  int selects = 0;
  auto previous = H.Structure()->OnSelect;
  // The wrapper counts and then calls the handler that was there before, so the session keeps
  // working.
  H.Structure()->OnSelect = [&](TObject* s, TControl* c) {
    ++selects;
    previous(s, c);
  };
  H.Structure()->Tree()->SetSelectedNode(Node("BtnOK"));
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(D()->Selected(), Named("BtnOK"));
  EXPECT_EQ(I()->Target(), Named("BtnOK"));
  H.Structure()->SyncSelection(nullptr);
  EXPECT_EQ(H.Structure()->Tree()->SelectedNode(), nullptr);
  H.Structure()->SyncSelection(Named("InBox"));
  // The parent node is opened, so that the selected one can be seen.
  EXPECT_EQ(H.Structure()->Tree()->SelectedNode(), Node("InBox"));
  EXPECT_TRUE(Node("Box")->Expanded());
  EXPECT_EQ(selects, 1);
  TControl* loose = new TRectangle(nullptr);
  // A control without a node leaves the selection as it was, unlike null, which clears it.
  H.Structure()->SyncSelection(loose);
  EXPECT_EQ(H.Structure()->Tree()->SelectedNode(), Node("InBox"));
  TObject::Free(loose);
}

// A drop is a request to the designer. It reports false through can, so the tree control does not
// move the node itself, and the tree then follows the changed design.
TEST_F(StructureTest, DropsAskTheDesignerAndNeverMoveNodes) {
  bool can = true;
  // Onto a button: into the button's parent.
  H.Structure()->DropNode(Node("BtnOK"), H.Structure()->FindNode(Nameless), can);
  EXPECT_FALSE(can);
  EXPECT_EQ(Named("BtnOK")->Parent(), Named("PnlTop"));
  // Four blanks put the object one level deeper than it was, inside the panel.
  EXPECT_TRUE(H.SavedText().contains(QStringLiteral("    object BtnOK: TqvButton")));
  EXPECT_NE(H.Structure()->FindNode(Named("BtnOK")), nullptr);
  // Onto a button inside a scroll box: the scroll box takes it, not its content layer.
  TControl* reported = nullptr;
  auto previous = H.Structure()->OnReparent;
  H.Structure()->OnReparent = [&](TObject* s, TControl* child, TControl* parent) {
    reported = parent;
    previous(s, child, parent);
  };
  H.Structure()->DropNode(Node("BtnOK"), Node("InBox"), can);
  EXPECT_EQ(reported, Named("Box"));
  // The button's direct parent is the scroll box's content layer, so it is resolved to the control
  // the user placed before the comparison.
  EXPECT_EQ(TIDEDesigner::ResolveUserControl(dynamic_cast<TControl*>(Named("BtnOK")->Parent())), Named("Box"));
  // The root goes nowhere; a panel dropped into its own child is refused.
  const QString before = H.SavedText();
  H.Structure()->DropNode(Root(), Node("PnlTop"), can);
  H.Structure()->DropNode(Node("PnlTop"), H.Structure()->FindNode(Nameless), can);
  EXPECT_EQ(H.SavedText(), before);
  EXPECT_FALSE(can);
}

// The menu's items are switched on or off when it opens, so PopupOpening has to run again after
// the selection changes.
TEST_F(StructureTest, MenuAndDeleteKeyActOnTheDesignerSelection) {
  H.Structure()->PopupOpening();
  EXPECT_FALSE(H.Structure()->Popup()->Items(0)->Enabled());
  Select(Named("PnlTop"));
  H.Structure()->PopupOpening();
  ASSERT_EQ(H.Structure()->Popup()->ItemsCount(), 3);
  EXPECT_TRUE(H.Structure()->Popup()->Items(2)->Enabled());
  // Later siblings are drawn on top, so bringing the panel to the front makes it the last entry in
  // the outline.
  H.Structure()->Popup()->Items(0)->Click();  // Bring to Front
  EXPECT_TRUE(H.Structure()->Outline().endsWith(QStringLiteral("  PnlTop: TQvPanel\n    TqvButton\n")))
      << H.Structure()->Outline().toStdString();
  H.Structure()->DeleteKey();
  EXPECT_EQ(Named("PnlTop"), nullptr);
  EXPECT_FALSE(H.SavedText().contains(QStringLiteral("PnlTop")));
  // Deleting from the tree makes an undo entry just as the Delete key in the design view does.
  EXPECT_TRUE(Key(quint16('Z'), TShiftState{ssCtrl}));
  EXPECT_NE(Named("PnlTop"), nullptr);
}

// The form is not a control on the surface: the designer then has no selected control, and the
// design view notes separately that the form is selected. The mouse release acts on the focused
// node.
TEST_F(StructureTest, ReleasingOnTheRootNodeSelectsTheForm) {
  Select(Named("BtnOK"));
  H.Structure()->Tree()->SetFocusedNode(Root());
  H.Structure()->TreeMouseUp();
  EXPECT_EQ(D()->Selected(), nullptr);
  EXPECT_TRUE(H.DesignView()->FormSelected());
  EXPECT_EQ(I()->Target(), D()->EditForm());
  EXPECT_EQ(I()->SelectionLabel()->Text(), QStringLiteral("FrmLogin: TForm"));
  EXPECT_EQ(H.Structure()->Tree()->SelectedNode(), Root());
}

TEST_F(StructureTest, ThemeColoursTheTree) {
  TIDETheme dark;
  dark.SetDarkMode(true);
  H.Structure()->ApplyTheme(&dark);
  EXPECT_EQ(H.Structure()->Tree()->FillColor(), dark.Panel());
  EXPECT_EQ(H.Structure()->Tree()->SelectedFillColor(), dark.Accent());
  // The theme is a local of this test, so the tree is given null before it goes.
  H.Structure()->ApplyTheme(nullptr);
}

// The language is shared by the whole process, so it is set back before the checks; otherwise
// later tests would see Turkish texts. The labels keep what ApplyStrings gave them, but the event
// text is looked up at the time of the call and must be read before the switch.
TEST_F(StructureTest, TextsInBothLanguages) {
  EXPECT_EQ(H.Structure()->TitleLabel()->Text(), QStringLiteral("Structure"));
  EXPECT_EQ(H.Structure()->Popup()->Items(1)->Text(), QStringLiteral("Send to Back"));
  EXPECT_EQ(I()->TitleLabel()->Text(), QStringLiteral("Object Inspector"));
  AppContext().SetLanguage(QStringLiteral("tr"));
  H.Structure()->ApplyStrings();
  I()->ApplyStrings();
  Select(Named("BtnOK"));
  const QString unsupported = I()->EventHandler(QStringLiteral("OnKeyDown"));
  AppContext().SetLanguage(QStringLiteral("en"));
  EXPECT_EQ(H.Structure()->TitleLabel()->Text(), QStringLiteral("Yapı"));
  EXPECT_EQ(H.Structure()->Popup()->Items(2)->Text(), QStringLiteral("Sil"));
  EXPECT_EQ(I()->TitleLabel()->Text(), QStringLiteral("Obje denetçisi"));
  EXPECT_EQ(I()->Tabs()->Container(1)->Text(), QStringLiteral("Olaylar"));
  EXPECT_EQ(unsupported, QStringLiteral("(desteklenmiyor)"));
}

}  // namespace
