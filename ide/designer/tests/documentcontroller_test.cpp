/*
 * Checks how the controller carries text between the documents of a project, the designer and two
 * editors when the view mode or the active unit changes. The mode tells it which side holds the
 * newest text: the designer, the form text editor or the code editor. A sync stores that side in
 * the active document, and a mode change then also fills the view that comes next. Both editors
 * are fakes that ask the controller, during each write, whether change events are suppressed.
 */
#include "designer_fixture.h"

#include "ide/designer/documentcontroller.h"
#include "ide/model/directives.h"
#include "ide/model/project.h"

namespace {

// An editor that records what the controller writes and whether change events were suppressed.
class FakeView : public IIDETextView {
public:
  explicit FakeView(const TIDEDocumentController& c) : C(c) {}
  QString GetContent() const override { return Text; }
  void SetContent(const QString& AText, const TIDEDocument*) override {
    Text = AText;
    ++Writes;
    // The flag is read during the write, because by the time a test can look it has been reset.
    if (!C.SuppressEditorChange()) ++UnsuppressedWrites;
    // The throw comes after the text and counters are set, so the view fails in the middle of a
    // controller write.
    if (Throw) throw std::runtime_error("view failed");
  }
  const TIDEDocumentController& C;
  QString Text;
  int Writes = 0, UnsuppressedWrites = 0;
  bool Throw = false;
};

class ControllerTest : public DesignerTest {
protected:
  void SetUp() override {
    TIDEDocument* form = Project.AddDocument();
    form->Name = "Form1";
    form->Kind = ukForm;
    form->LastMode = vmDesign;
    form->ContentCod().SetText("//{$FORM TForm1, Form1.dfm}\r\n\r\nprocedure A;\r\n");
    form->ContentDes().SetText(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240",
                                     "  ClientWidth = 360", "  object qvButton1: TqvButton", "    OnClick = Go",
                                     "  end", "end"}));
    TIDEDocument* code = Project.AddDocument();
    code->Name = "Tools";
    code->Kind = ukCode;
    code->ContentCod().SetText("procedure T;\r\n");
    Project.SetActiveIndex(0);
    // Unit 0 is the form and unit 1 plain code, and the form is active. The designer is bound but
    // not loaded, so tests that need a design load it themselves.
    C.Bind(&Project, Designer.get(), &Editor, &DfmEditor, nullptr);
  }
  TIDEDocument* Form() { return Project.GetDocument(0); }
  TIDEProject Project;
  TIDEDocumentController C;
  // The views keep a reference to C, so C is declared before them. It is then built first and
  // destroyed last.
  FakeView Editor{C}, DfmEditor{C};
};

TEST_F(ControllerTest, DesignToFormTextAndBackKeepsBindingsAndForm) {
  Designer->LoadFromDocument(Form());
  TIDEViewMode mode = vmDesign;
  C.ApplyModeChange(vmDesignCode, mode);
  EXPECT_EQ(mode, vmDesignCode);
  const QString shown = DfmEditor.Text;
  EXPECT_TRUE(shown.contains("  object qvButton1: TqvButton\r\n    OnClick = Go\r\n")) << shown.toStdString();
  C.ApplyModeChange(vmDesign, mode);
  // The shown text is stored as it stands, event line included, and the same event is also found
  // in the bindings below.
  EXPECT_EQ(Form()->ContentDes().Text(), shown);
  EXPECT_EQ(Form()->ContentEvents().Text(), "qvButton1.OnClick = Go\r\n");
  // A write outside suppression would reach the change handler like typing by the user.
  EXPECT_EQ(Editor.UnsuppressedWrites + DfmEditor.UnsuppressedWrites, 0);
  EXPECT_FALSE(C.SuppressEditorChange());
}

TEST_F(ControllerTest, VisibleTypedInTheRootGoesButStaysInAControl) {
  TIDEViewMode mode = vmDesignCode;
  DfmEditor.Text = Crlf({"object Form1: TForm1", "  Visible = False", "  Caption = 'Form1'", "  object qvButton1: TqvButton",
                         "    Visible = False", "  end", "end"});
  C.SyncActiveToDocument(mode);
  const QString kept = Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  object qvButton1: TqvButton",
                             "    Visible = False", "  end", "end"});
  EXPECT_EQ(Form()->ContentDes().Text(), kept);
  // The cleaned text is also written back to the editor. Otherwise the next sync would bring the
  // root's Visible line in again.
  EXPECT_EQ(DfmEditor.Text, kept);
  EXPECT_EQ(DfmEditor.UnsuppressedWrites, 0);
}

TEST_F(ControllerTest, EditedCodeIsStoredWithoutTheDirective) {
  TIDEViewMode mode = vmDesign;
  C.ApplyModeChange(vmCode, mode);
  // The editor gets neither the directive nor the blank line after it, so the user cannot edit
  // them by accident.
  EXPECT_EQ(Editor.Text, "procedure A;\r\n");
  Editor.Text = "procedure B;\r\n";
  // The first call set mode to vmCode, and that makes this call read the code editor before it
  // switches to the design.
  C.ApplyModeChange(vmDesign, mode);
  EXPECT_EQ(EditorCodeText(Form()), "procedure B;\r\n");
  EXPECT_FALSE(Form()->ContentCod().Text().contains("{$FORM"));
}

TEST_F(ControllerTest, ActivatingUnitsGivesTheirModes) {
  TIDEViewMode mode = vmCode;
  C.LoadActiveIntoEditors(mode);
  // The value passed in is replaced by the unit's LastMode. In design mode the code editor is not
  // shown, so nothing is written to it.
  EXPECT_EQ(mode, vmDesign);
  EXPECT_EQ(Editor.Writes, 0);
  Project.SetActiveIndex(1);
  // A code unit has no form to design, so this mode is answered with vmCode when loading and is
  // also corrected in the document by the sync below.
  Project.GetDocument(1)->LastMode = vmDesign;  // a stale mode
  C.LoadActiveIntoEditors(mode);
  EXPECT_EQ(mode, vmCode);
  EXPECT_EQ(Editor.Text, "procedure T;\r\n");
  C.SyncActiveToDocument(vmDesign);
  EXPECT_EQ(Project.GetDocument(1)->LastMode, vmCode);
}

TEST_F(ControllerTest, AFailedLoadLeavesTheFormTextAlone) {
  Form()->ContentDes().SetText(Crlf({"object Form1: TForm1", "  ClientWidth = 'x'", "end"}));
  const QString before = Form()->ContentDes().Text();
  EXPECT_ANY_THROW(Designer->LoadFromDocument(Form()));
  // The failed load left the designer without a form, so a sync in design mode has nothing to
  // store and must not empty the text.
  C.SyncActiveToDocument(vmDesign);
  EXPECT_EQ(Form()->ContentDes().Text(), before);
}

TEST_F(ControllerTest, SuppressionIsResetWhenTheViewThrows) {
  Editor.Throw = true;
  // The code unit is chosen because activating the form would open the design and never write to
  // the throwing editor.
  Project.SetActiveIndex(1);
  TIDEViewMode mode = vmCode;
  EXPECT_ANY_THROW(C.LoadActiveIntoEditors(mode));
  // Were the flag left on after the exception, later typing would be taken for a write of the
  // controller.
  EXPECT_FALSE(C.SuppressEditorChange());
}

}  // namespace
