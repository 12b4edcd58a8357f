// Header routines, re-hosting, z-order, re-parenting, cut, names and the stale-designer rule
// through the controller.
#include "designer_fixture.h"

#include "components/catalog/standins.h"
#include "ide/designer/documentcontroller.h"
#include "ide/model/project.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/shapes.h"

namespace {

// The rewriting gives the header one fixed shape: the indent and the space before the colon go,
// the keyword becomes lower case, a missing class is added and inline turns into inherited, while
// a plain object stays object.
TEST(DesignerHeader, ReadAndRewriteTable) {
  struct Case {
    const char* Line;
    const char* Name;
    const char* Class;
    const char* Rewritten;  // with Form1 / TMain
  } cases[] = {
      {"object Form1: TForm1", "Form1", "TForm1", "object Form1: TMain"},
      {"  inherited Form1 : TBase", "Form1", "TBase", "inherited Form1: TMain"},
      {"inline Frame1: TFrame1", "Frame1", "TFrame1", "inherited Form1: TMain"},
      {"OBJECT Lonely", "Lonely", "", "object Form1: TMain"},
  };
  for (const Case& c : cases) {
    TStringList lines;
    // The property line in front shows that the header is searched for and need not be the first
    // line. The button line after it shows that the search stops at the first match and leaves
    // nested objects alone.
    lines.Add("  Caption = 'x'");
    lines.Add(c.Line);
    lines.Add("  object Button1: TButton");
    QString name, cls;
    TIDEDesigner::ReadDfmHeader(lines, name, cls);
    EXPECT_EQ(name, c.Name) << c.Line;
    EXPECT_EQ(cls, c.Class) << c.Line;
    TIDEDesigner::RewriteDfmHeader(lines, "Form1", "TMain");
    EXPECT_EQ(lines[1], c.Rewritten) << c.Line;
    EXPECT_EQ(lines[2], "  object Button1: TButton");
  }
  TStringList classOnly;
  classOnly.Add("object Form1: TOld");
  // An empty name means that the name in the text is kept, so only the class is replaced here.
  TIDEDesigner::RewriteDfmHeader(classOnly, "", "TNew");
  EXPECT_EQ(classOnly[0], "object Form1: TNew");
}

// Gives each test a form that is already loaded, so controls can be placed at once. Tests that
// need another form set their text and load again.
class DesignerMoreTest : public DesignerTest {
protected:
  void SetUp() override {
    SetDesign(FormDesignTemplate("Form1"));
    Load();
  }
};

TEST_F(DesignerMoreTest, ReattachingMovesTheDesignToTheNewHost) {
  TControl* b = Designer->PlaceControl("TqvButton", {40, 40});
  TForm other(nullptr);
  Designer->AttachHost(&other);
  EXPECT_EQ(Designer->Surface()->Parent(), &other);
  // The pointer taken before the move still names the control on the new surface, so the design is
  // handed over and not built anew from its text.
  EXPECT_EQ(b->Parent(), Designer->Surface());
  EXPECT_TRUE(Save().contains("  object qvButton1: TqvButton\r\n"));
}

TEST_F(DesignerMoreTest, ZOrderKeepsTheBackgroundBehind) {
  TControl* a = Designer->PlaceControl("TqvButton", {0, 0});
  TControl* b = Designer->PlaceControl("TqvButton", {0, 100});
  Designer->SelectControl(b);
  ASSERT_TRUE(Designer->SendSelectedToBack());
  // The background holds index 0 at all times, so the farthest back a control can go is index 1.
  // Behind the background it would be painted over.
  EXPECT_EQ(Designer->Surface()->Children(0), Designer->SurfaceBackground());
  EXPECT_EQ(Designer->Surface()->Children(1), b);
  Designer->SelectControl(b);
  ASSERT_TRUE(Designer->BringSelectedToFront());
  EXPECT_LT(a->Index(), b->Index());
  const QString text = Save();
  // The text lists controls from back to front. The button brought to the front, qvButton2,
  // therefore comes last and gets the same place on the next load.
  EXPECT_LT(text.indexOf("qvButton1"), text.indexOf("qvButton2"));
}

TEST_F(DesignerMoreTest, ReparentKeepsTheAbsolutePlace) {
  TControl* panel = Designer->PlaceControl("TQvPanel", {40, 40});
  TControl* b = Designer->PlaceControl("TqvButton", {240, 200});
  ASSERT_EQ(b->Parent(), Designer->Surface());
  ASSERT_TRUE(Designer->ReparentControl(b, panel));
  EXPECT_EQ(b->Parent(), panel);
  // Positions are relative to the parent. The panel stands at 40, 40, so the button at 240, 200
  // becomes 240 - 40 = 200 and 200 - 40 = 160 inside it and does not move on screen.
  EXPECT_EQ(b->Position()->X(), 200);
  EXPECT_EQ(b->Position()->Y(), 160);
  EXPECT_FALSE(Designer->ReparentControl(panel, b));  // a button cannot hold controls
  EXPECT_FALSE(Designer->CanReparent(panel, panel));
}

TEST_F(DesignerMoreTest, CutCopiesThenDeletes) {
  Designer->PlaceControl("TqvButton", {40, 40});
  TStringList names;
  // Nothing is selected by hand here: PlaceControl leaves the new control selected, and the cut
  // works on that. The names of the removed controls come back through the list.
  ASSERT_TRUE(Designer->CutSelected(&names));
  EXPECT_EQ(names.Text(), "qvButton1\r\n");
  EXPECT_TRUE(Designer->CanPaste());
  ASSERT_TRUE(Designer->PasteAt({40, 40}));
  // The cut freed the name, so the pasted control can have it again and no new number is needed.
  EXPECT_EQ(Designer->Selected()->Name(), "qvButton1");
}

TEST_F(DesignerMoreTest, PastedTextNamedLikeTheFormIsRenamed) {
  SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240", "  ClientWidth = 360",
                  "  object Form1x: TqvButton", "  end", "end"}));
  Load();
  TControl* pasted = Designer->DfmTextToComponent(Crlf({"object Form1: TqvButton", "end"}), Designer->Surface(), {0, 0});
  ASSERT_TRUE(pasted);
  // The comparison is made in lower case because names differing only in case count as the same
  // name.
  EXPECT_NE(pasted->Name().toLower(), "form1");
  // A class that a load keeps as text is turned away on paste, and the caller gets null.
  EXPECT_EQ(Designer->DfmTextToComponent(Crlf({"object T: TTimer", "end"}), Designer->Surface(), {0, 0}), nullptr);
}

TEST_F(DesignerMoreTest, DeepAndInfiniteTextsAreRefused) {
  QString deep = "object Form1: TForm1\r\n";
  // No panel is closed before the next one opens, so each lies inside the one before. With the
  // form that makes 301 levels but far fewer objects than the object limit, so the refusal comes
  // from the depth.
  for (int i = 0; i < 300; ++i) deep += QStringLiteral("object P%1: TQvPanel\r\n").arg(i);
  for (int i = 0; i < 300; ++i) deep += "end\r\n";
  SetDesign(deep + "end\r\n");
  EXPECT_THROW(Load(), EQuorvelException);
  // A double ends near 1.8E308, so 1E400 can only become infinity. That is another case than
  // 1E300, which is finite but out of range.
  SetDesign(Crlf({"object Form1: TForm1", "  object B: TqvButton", "    Opacity = 1E400", "  end", "end"}));
  EXPECT_THROW(Load(), EQuorvelException);
  // Kept blocks too: their event lines are bound by name.
  SetDesign(Crlf({"object Form1: TForm1", "  object T: TTimer", "  end", "  object t: TTimer", "  end", "end"}));
  try {
    Load();
    ADD_FAILURE();
  } catch (const EQuorvelException& e) {
    // T and t count as one name. The second block's object line is the fourth line of the text,
    // after the form, the first block and its end.
    EXPECT_TRUE(e.Message().endsWith("Line 4: the name t is used twice")) << e.Message().toStdString();
  }
  EXPECT_FALSE(Designer->Loaded());
}

TEST_F(DesignerMoreTest, AStaleDesignerDoesNotOverwriteAFormTextEditThroughTheController) {
  TIDEProject project;
  TIDEDocument* doc = project.AddDocument();
  doc->Name = "Form1";
  doc->Kind = ukForm;
  doc->ContentDes().SetText(FormDesignTemplate("Form1"));
  project.SetActiveIndex(0);
  // The designer loads the project's own document, so the later sync is refused because the text
  // changed and not because the document is a strange one.
  Designer->LoadFromDocument(doc);
  Designer->PlaceControl("TqvButton", {40, 40});
  struct View : IIDETextView {
    QString Text;
    QString GetContent() const override { return Text; }
    void SetContent(const QString& t, const TIDEDocument*) override { Text = t; }
  } editor, dfm;
  TIDEDocumentController c;
  c.Bind(&project, Designer.get(), &editor, &dfm, nullptr);
  dfm.Text = Crlf({"object Form1: TForm1", "  Caption = 'typed'", "end"});
  // In this mode the form text editor is the source, so the typed text goes into the document
  // while the designer still holds the version with the button.
  c.SyncActiveToDocument(vmDesignCode);
  const QString typed = doc->ContentDes().Text();
  // In design mode the designer is the source. If it wrote its state here, the typed caption would
  // be lost and the button would come back.
  c.SyncActiveToDocument(vmDesign);  // the designer has not reloaded the typed text
  EXPECT_EQ(doc->ContentDes().Text(), typed);
}

}  // namespace

namespace {

TEST_F(DesignerMoreTest, RectangleSelectionAndInvisibleControls) {
  TControl* a = Designer->PlaceControl("TqvButton", {0, 0});
  TControl* b = Designer->PlaceControl("TqvButton", {200, 160});
  // The start point lies below and to the right of the end point, as in a drag towards the top
  // left. The area is 0 to 150 both ways, which takes in a and misses b at 200, 160.
  Designer->SelectControlsInRect(QRectF(150, 150, -150, -150), false);  // normalised
  EXPECT_EQ(Designer->SelectedCount(), 1);
  EXPECT_EQ(Designer->Selected(), a);
  // The last argument adds to the selection, so a stays selected although it lies outside this
  // rectangle.
  Designer->SelectControlsInRect(QRectF(190, 150, 50, 50), true);
  EXPECT_EQ(Designer->SelectedCount(), 2);
  b->SetVisible(false);
  // The point lies 10 units inside b, but a hidden control is not hit. The click counts as one on
  // the empty surface and clears the selection.
  Designer->SelectAt({210, 170});
  EXPECT_EQ(Designer->Selected(), nullptr);
  Designer->SelectAll();
  EXPECT_EQ(Designer->SelectedCount(), 1);
}

}  // namespace
