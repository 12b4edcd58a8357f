/*
 * Drives the designer's editing commands (placing, selecting, clipboard, deleting, moving,
 * aligning) on an empty Form1 and checks the controls and the saved text. Each test starts from
 * the freshly loaded template, and a placed control becomes the selection, so many tests call a
 * command right after Place. Positions rest on a grid of 8 pixels, and several expected numbers
 * follow from its rounding.
 */
#include "designer_fixture.h"

#include "components/catalog/standins.h"
#include "platform/rtl/exceptions.h"

#include <QFile>

namespace {

class DesignerEditTest : public DesignerTest {
protected:
  void SetUp() override {
    SetDesign(FormDesignTemplate("Form1"));
    Load();
  }
  TControl* Place(const char* cls, float x, float y) { return Designer->PlaceControl(cls, {x, y}); }
};

TEST_F(DesignerEditTest, PlacedButtonIsNamedSizedSelectedAndSavesWithItsBinding) {
  TControl* b = Place("TqvButton", 40, 40);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Name(), "qvButton1");
  EXPECT_EQ(b->Width(), 100);
  EXPECT_EQ(b->Height(), 32);
  EXPECT_EQ(Designer->Selected(), b);
  EXPECT_TRUE(Designer->Dirty());
  // The bindings live apart from the design text; saving merges this one in as the first line of
  // its object.
  Doc.ContentEvents().SetText("qvButton1.OnClick = qvButton1OnClick\r\n");
  const QString text = Save();
  EXPECT_TRUE(text.contains("  object qvButton1: TqvButton\r\n    OnClick = qvButton1OnClick\r\n")) << text.toStdString();
  EXPECT_FALSE(Designer->Dirty());
  Load();
  EXPECT_EQ(Save(), text);
}

// A class the catalogue does not know and a class that is no visible control both give null, so
// callers must check the result.
TEST_F(DesignerEditTest, UnknownOrNonControlClassesPlaceNothing) {
  EXPECT_EQ(Place("TNoSuchThing", 10, 10), nullptr);
  EXPECT_EQ(Place("TTimer", 10, 10), nullptr);
}

TEST_F(DesignerEditTest, PlacingIntoAContainerUsesItsCoordinatesAndGuide) {
  TControl* layout = Place("TQvLayout", 16, 16);
  ASSERT_TRUE(layout);
  TControl* b = Place("TqvButton", 60, 60);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Parent(), layout);
  // The button lands relative to the layout at 16: 60 - 16 = 44 is 5.5 grid steps, and the half
  // goes to the even 6, so 48. Snapping 60 to 64 first and then subtracting 16 gives the same.
  EXPECT_EQ(b->Position()->X(), 48);
  EXPECT_EQ(b->Position()->Y(), 48);
  // The guide is a real child of the layout while designing, so the save has to leave it out; its
  // names would show up as "__qvide" in the text.
  bool guide = false;
  for (int i = 0; i < layout->ChildrenCount(); ++i) guide = guide || TIDEDesigner::IsGuide(layout->Children(i));
  EXPECT_TRUE(guide);
  const QString text = Save();
  EXPECT_FALSE(text.contains("__qvide")) << text.toStdString();
  // Four spaces of indent show that the button was written inside the layout, not beside it.
  EXPECT_TRUE(text.contains("    object qvButton1: TqvButton\r\n"));
}

TEST_F(DesignerEditTest, HitTestingGrabsContainersByTheirBorder) {
  TControl* panel = Place("TQvPanel", 0, 0);
  TControl* b = Place("TqvButton", 0, 0);
  ASSERT_EQ(b->Parent(), panel);
  // The button now reaches the panel's corner, so both points below lie on it. At x = 5 the panel
  // wins all the same, which keeps a covered container selectable; in the middle the button wins.
  b->SetBounds(0, 0, 160, 120);
  Designer->SelectAt({5, 50});
  EXPECT_EQ(Designer->Selected(), panel);
  Designer->SelectAt({80, 60});
  EXPECT_EQ(Designer->Selected(), b);
  EXPECT_EQ(Designer->ResolvePickControl(b, true), panel);
  Designer->SelectAt({300, 200});
  EXPECT_EQ(Designer->Selected(), nullptr);
}

TEST_F(DesignerEditTest, AddToSelectionMovesToPrimaryWithoutDuplicates) {
  TControl* a = Place("TqvButton", 0, 0);
  TControl* b = Place("TqvButton", 0, 100);
  Designer->SelectControl(a);
  Designer->AddToSelection(b);
  // Adding a control that is already selected moves it to the end, the place of the primary, so
  // the count stays 2. Toggling it off then makes b the primary again.
  Designer->AddToSelection(a);
  EXPECT_EQ(Designer->SelectedCount(), 2);
  EXPECT_EQ(Designer->Selected(), a);
  Designer->ToggleSelection(a);
  EXPECT_EQ(Designer->Selected(), b);
}

TEST_F(DesignerEditTest, PastesOffsetByEightAndSixteenWithFreshNames) {
  TControl* b = Place("TqvButton", 40, 40);
  ASSERT_TRUE(Designer->CopySelected());
  ASSERT_TRUE(Designer->PasteAt({40, 40}));
  TControl* p1 = Designer->Selected();
  // The same point is used again, yet the second paste lands 8 pixels further: 40, then 48, then
  // 56. Repeated pastes so never cover each other here.
  ASSERT_TRUE(Designer->PasteAt({40, 40}));
  TControl* p2 = Designer->Selected();
  EXPECT_EQ(p1->Position()->X(), 48);
  EXPECT_EQ(p2->Position()->X(), 56);
  EXPECT_EQ(p2->Position()->Y(), 56);
  // Lower case, because names that differ only in case count as the same.
  QSet<QString> names{b->Name().toLower(), p1->Name().toLower(), p2->Name().toLower()};
  EXPECT_EQ(names.size(), 3);
}

TEST_F(DesignerEditTest, DuplicateLandsSixteenPixelsOff) {
  Place("TqvButton", 40, 40);
  ASSERT_TRUE(Designer->DuplicateSelected());
  EXPECT_EQ(Designer->Selected()->Position()->X(), 56);
  EXPECT_EQ(Designer->Selected()->Position()->Y(), 56);
  EXPECT_EQ(Designer->Selected()->Name(), "qvButton2");
}

TEST_F(DesignerEditTest, ClipboardSurvivesLoadingAnotherForm) {
  Place("TqvButton", 40, 40);
  ASSERT_TRUE(Designer->CopySelected());
  TIDEDocument second;
  second.Name = "Form2";
  second.Kind = ukForm;
  second.ContentDes().SetText(Crlf({"object Form2: TForm2", "  Caption = 'Form2'", "  ClientHeight = 240",
                                    "  ClientWidth = 360", "  object qvButton1: TqvButton", "  end", "end"}));
  Designer->LoadFromDocument(&second);
  // Form2 has its own qvButton1, so the pasted copy must be named against the form now loaded, not
  // the one it was copied from.
  ASSERT_TRUE(Designer->PasteAt({0, 0}));
  EXPECT_EQ(Designer->Selected()->Name(), "qvButton2");
  // Clear empties the designer but not the clipboard.
  Designer->Clear();
  EXPECT_EQ(Designer->Clipboard().size(), 1);
}

TEST_F(DesignerEditTest, NamesOfTheRootAndUnitAreInUse) {
  // The root's name is matched in any case, and a blank name is never in use.
  EXPECT_TRUE(Designer->NameInUse("form1"));
  EXPECT_FALSE(Designer->NameInUse("  "));
  // The unit is now called Main while the root stays Form1, so both names must be found taken.
  Doc.Name = "Main";
  SetDesign(FormDesignTemplate("Form1"));
  Load();
  EXPECT_TRUE(Designer->NameInUse("MAIN"));
  // The leading T is dropped from the class name and the first free number added; Form1 is the
  // root, hence Form2.
  EXPECT_EQ(Designer->UniqueComponentName("TForm"), "Form2");
}

TEST_F(DesignerEditTest, DeleteReportsTheRootsAndEverythingInside) {
  TControl* panel = Place("TQvPanel", 0, 0);
  TControl* b = Place("TqvButton", 20, 20);
  ASSERT_EQ(b->Parent(), panel);
  Designer->SelectControl(panel);
  // The button is selected and also inside the selected panel. It must be reported and deleted
  // once, not a second time after its parent has taken it along.
  Designer->AddToSelection(b);
  TStringList names;
  ASSERT_TRUE(Designer->DeleteSelected(&names));
  EXPECT_EQ(names.Text(), "QvPanel1\r\nqvButton1\r\n");
  EXPECT_EQ(Designer->EditForm()->ComponentCount(), 0);
  // Nothing is selected after the deletion, so a second call reports false.
  EXPECT_FALSE(Designer->DeleteSelected(&names));
}

TEST_F(DesignerEditTest, NudgeAndResizeStayInsideTheParent) {
  TControl* panel = Place("TQvPanel", 0, 0);
  panel->SetBounds(0, 0, 120, 120);
  TControl* b = Place("TqvButton", 8, 8);
  ASSERT_EQ(b->Parent(), panel);
  b->SetBounds(4, 0, 100, 32);
  Designer->SelectControl(b);
  // From 4, a step of -10 would give -6 and is held at 0. A step of 50 stops at 20, the panel's
  // 120 less the button's 100.
  Designer->NudgeSelected(-10, 0);
  EXPECT_EQ(b->Position()->X(), 0);
  Designer->NudgeSelected(50, 0);
  EXPECT_EQ(b->Position()->X(), 20);
  EXPECT_FALSE(Designer->NudgeSelected(0.0001f, 0));
  b->SetBounds(0, 0, 40, 32);
  // 40 - 50 would be negative; the width stops at the smallest size, 8.
  Designer->ResizeSelected(-50, 0);
  EXPECT_EQ(b->Width(), 8);
}

TEST_F(DesignerEditTest, SnappingHalvesGoToEven) {
  TControl* a = Place("TqvButton", 0, 0);
  TControl* b = Place("TqvButton", 0, 100);
  // 12 is 1.5 grid steps and goes up to 2, while 20 is 2.5 steps and goes down to 2, so both
  // become 16. Rounding halves upwards would send 20 to 24.
  a->SetBounds(12, 0, 100, 32);
  b->SetBounds(20, 100, 100, 32);
  Designer->SelectControl(a);
  Designer->AddToSelection(b);
  Designer->SnapSelectedToGrid();
  EXPECT_EQ(a->Position()->X(), 16);
  EXPECT_EQ(b->Position()->X(), 16);
  EXPECT_EQ(Designer->SnapValue(12), 16);
  EXPECT_EQ(Designer->SnapValue(20), 16);
  Designer->SetSnapToGrid(false);
  EXPECT_EQ(Designer->SnapValue(12), 12);
}

TEST_F(DesignerEditTest, DistributeAndAlign) {
  TControl* c[3];
  const float xs[] = {0, 50, 200}, ws[] = {10, 20, 30};
  for (int i = 0; i < 3; ++i) {
    c[i] = Place("TqvButton", 0, float(40 * i));
    c[i]->SetBounds(xs[i], float(40 * i), ws[i], 32);
  }
  Designer->SelectControl(c[0]);
  Designer->AddToSelection(c[2]);
  // Two controls have no gap to even out, so at least three are needed.
  EXPECT_FALSE(Designer->DistributeSelected(true));
  Designer->AddToSelection(c[1]);
  ASSERT_TRUE(Designer->DistributeSelected(true));
  // The controls span 0 to 230 and fill 10 + 20 + 30 = 60 of it, leaving two gaps of 85. The
  // middle one starts at 0 + 10 + 85 = 95. It was selected last, so the order comes from the
  // positions.
  EXPECT_EQ(c[1]->Position()->X(), 95);
  Designer->SelectControl(c[1]);
  Designer->AddToSelection(c[2]);
  ASSERT_TRUE(Designer->AlignSelected(TIDEAlignKind::akLeft));
  // Alignment follows the primary, the control added last, which starts at 200.
  EXPECT_EQ(c[1]->Position()->X(), 200);
}

TEST_F(DesignerEditTest, KeptBlocksTravelWithCopiesAndGetFreshNames) {
  // A timer is no control, so the designer keeps it as a text block under its panel. The block
  // must follow the panel through copy, save and delete.
  SetDesign(Crlf({"object Form1: TForm1", "  Caption = 'Form1'", "  ClientHeight = 240", "  ClientWidth = 360",
                  "  object QvPanel1: TQvPanel", "    object Timer1: TTimer", "      Interval = 5", "    end", "  end",
                  "end"}));
  Load();
  Designer->SelectAll();
  ASSERT_TRUE(Designer->CopySelected());
  ASSERT_TRUE(Designer->PasteAt({300, 200}));
  const QString text = Save();
  EXPECT_TRUE(text.contains("    object Timer1: TTimer\r\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("    object Timer2: TTimer\r\n")) << text.toStdString();
  Designer->SelectControl(dynamic_cast<TControl*>(Designer->EditForm()->FindComponent("QvPanel1")));
  TStringList names;
  Designer->DeleteSelected(&names);
  EXPECT_EQ(names.Text(), "QvPanel1\r\nTimer1\r\n");
}


// Pasting several blocks, twice, then duplicating: the controls inside a pasted container come
// along; names taken by components, by names inside kept blocks (a timer's contents), by the root
// and the unit, in any case, are all given fresh ones, and the text saved is the reviewed one
// (QV_REGENERATE_GOLDENS=1 rewrites it).
TEST_F(DesignerEditTest, PastedBlocksGetFreshNamesEverywhere) {
  const auto read = [](const QString& name) {
    QFile f(QStringLiteral(QV_DESIGNER_FIXTURES "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
  };
  SetDesign(read("paste_names.dfm"));
  Load();
  for (const char* name : {"Panel1", "QvButton2", "Inner2"})
    Designer->AddToSelection(dynamic_cast<TControl*>(Designer->EditForm()->FindComponent(name)));
  ASSERT_EQ(Designer->SelectedCount(), 3);
  ASSERT_TRUE(Designer->CopySelected());
  ASSERT_TRUE(Designer->PasteAt({300, 200}));
  // The second paste must also avoid the names the first one has just taken.
  ASSERT_TRUE(Designer->PasteAt({300, 200}));
  ASSERT_TRUE(Designer->DuplicateSelected());
  const QString saved = Save();
  const QString path = QStringLiteral(QV_DESIGNER_FIXTURES "/paste_names_saved.dfm");
  // The file is rewritten before the comparison below, so that comparison proves nothing in such a
  // run; the changed file has to be read by a person.
  if (qEnvironmentVariableIsSet("QV_REGENERATE_GOLDENS")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(saved.toUtf8());
  }
  EXPECT_EQ(saved, read("paste_names_saved.dfm"));
  // The controls inside a pasted container are the form's own, like the container.
  TComponent* inner = Designer->EditForm()->FindComponent(QStringLiteral("qvLabel4"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->Owner(), Designer->EditForm());
  Load();
  EXPECT_EQ(Save(), saved);
  // Every object line, kept blocks included, names something of its own.
  QSet<QString> names;
  // Equal counts mean no name occurs twice. In "object Timer2: TTimer" the name starts at 7 and
  // the colon is at 13, so mid(7, 6) gives "Timer2".
  int objects = 0;
  for (const QString& line : saved.split(QStringLiteral("\r\n"))) {
    const QString t = line.trimmed();
    if (!t.startsWith(QStringLiteral("object "))) continue;
    ++objects;
    names.insert(t.mid(7, t.indexOf(u':') - 7).toLower());
  }
  EXPECT_EQ(names.size(), objects);
}

}  // namespace
