/*
 * Checks how property values turn into text and back, and how the inspector frame lists, filters,
 * edits and commits them on a live design. The first tests call the text functions directly; the
 * rest place a control, show it in the frame and drive the editors as a user would, through a row,
 * an overlay editor and a commit or cancel. Each edit is then followed outwards: to the control's
 * property, the row's text, the two event counters and often the saved design text. A control has
 * to be shown before its rows can be looked up, and an editor opened before its overlay is used.
 */
#include "inspector_fixture.h"

#include "ide/designer/views/inspectortext.h"
#include "ide/model/events.h"
#include "ide/model/theme.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridoptions.h"
#include "platform/kit/kittabs.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/colorctrls.h"
#include "platform/ui/edits.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/graphics/font.h"
#include "platform/ui/shapes.h"

using namespace InspectorText;

namespace {

// ---- text forms ----

struct ColorCase {
  // Text is what a user might type, Color the value it must parse to.
  const char* Text;
  TAlphaColor Color;
};

// Parsing trims blanks, takes either letter case and makes the # optional. Fewer than eight digits
// are not filled up with FF: 1F61B0 becomes 0x001F61B0. An empty text or a lone # gives 0, while
// letters outside hex and a ninth digit both fall back to 0xFF000000.
TEST(InspectorTextTest, ColorTextsReadAsTheEditorShowsThem) {
  const ColorCase cases[] = {{"#FF1F61B0", 0xFF1F61B0}, {"FF1F61B0", 0xFF1F61B0}, {" #ff00ff00 ", 0xFF00FF00},
                             {"1F61B0", 0x001F61B0},   {"", 0},                  {"zz", 0xFF000000},
                             {"#", 0},                 {"123456789", 0xFF000000}};
  for (const ColorCase& c : cases) EXPECT_EQ(TextToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
  // Writing pads to eight digits, so a six-digit entry comes back longer than it was typed.
  EXPECT_EQ(ColorToText(TextToColor(QStringLiteral("1F61B0"))), QStringLiteral("#001F61B0"));
  EXPECT_EQ(ColorToText(0xFF1F61B0), QStringLiteral("#FF1F61B0"));
}

// Parsing needs neither brackets, commas nor the right case: akrightaktop still yields top and
// right. Writing uses commas without blanks or brackets, except that the empty set is written as
// [] and not as an empty text.
TEST(InspectorTextTest, AnchorsAcceptEveryWrittenForm) {
  EXPECT_EQ(AnchorsToText(TAnchors{akLeft, akTop}), QStringLiteral("akLeft,akTop"));
  EXPECT_EQ(AnchorsToText(TAnchors{}), QStringLiteral("[]"));
  EXPECT_EQ(TextToAnchors(QStringLiteral("[akLeft, akBottom]")), (TAnchors{akLeft, akBottom}));
  EXPECT_EQ(TextToAnchors(QStringLiteral("akrightaktop")), (TAnchors{akTop, akRight}));
  EXPECT_EQ(TextToAnchors(QStringLiteral("[]")), TAnchors{});
}

// The property's name can settle the editor kind before its type is looked at. Any entry here
// ending in .Color gets the colour editor, even Nothing.Color, and Items or lines on a label gives
// the lines editor, whatever the letter case. Names without a special editor, such as Position.X,
// get plain text.
TEST(InspectorTextTest, EditorKindsFollowTheNameFirst) {
  TRectangle rect(nullptr);
  TLabel label(nullptr);
  struct KindCase {
    TObject* Obj;
    const char* Name;
    TIDEInspectorEditorKind Kind;
  };
  const KindCase cases[] = {{&rect, "Anchors", ekAnchors},   {&label, "Font", ekFont},
                            {&label, "Items", ekLines},      {&label, "lines", ekLines},
                            {&rect, "Align", ekList},        {&rect, "Visible", ekBoolean},
                            {&rect, "Selected", ekBoolean},  {&rect, "Fill.Color", ekColor},
                            {&rect, "Nothing.Color", ekColor}, {&label, "WordWrap", ekText},
                            {&rect, "Stroke.Kind", ekList},  {&rect, "ClipChildren", ekBoolean},
                            {&rect, "Position.X", ekText},   {&rect, "Name", ekText}};
  for (const KindCase& c : cases) EXPECT_EQ(EditorKindFor(c.Obj, QString::fromLatin1(c.Name)), c.Kind) << c.Name;
  // The count and both ends pin the order of the list, because the Align editor works with indexes
  // into it.
  EXPECT_EQ(AlignNames().size(), 32);
  EXPECT_EQ(AlignNames().first(), QStringLiteral("None"));
  EXPECT_EQ(AlignNames().last(), QStringLiteral("FitRight"));
}

// ---- lists ----

TEST_F(InspectorTest, ButtonShowsItsCommonRowsSorted) {
  TControl* b = Place("TqvButton");
  Show(b);
  EXPECT_EQ(Frame->SelectionLabel()->Text(), QStringLiteral("qvButton1: TqvButton"));
  for (const char* name : {"Name", "Text", "Visible", "Enabled", "HitTest", "Opacity", "Align", "Anchors", "Position.X",
                           "Position.Y", "Size.Width", "Size.Height", "Width", "Height", "Margins.Left",
                           "Padding.Bottom", "Font"})
    EXPECT_TRUE(HasRow(name)) << name;
  for (const char* name : {"TabOrder", "Fill.Color", "Stroke.Color", "Hint"}) EXPECT_FALSE(HasRow(name)) << name;
  EXPECT_EQ(Row("Position.X"), QStringLiteral("40"));
  EXPECT_EQ(Row("Width"), QStringLiteral("100"));
  EXPECT_EQ(Row("Anchors"), QStringLiteral("akLeft,akTop"));
  EXPECT_EQ(Row("Align"), QStringLiteral("None"));
  EXPECT_EQ(Row("Text"), QStringLiteral("qvButton1"));
  TKitGrid* g = Frame->GridProps();
  // Neighbours are compared without regard to case, and the comparison is strict, so two rows
  // whose names differ just in case would fail as well as a wrong order.
  for (int r = 1; r < g->RowCount(); ++r) EXPECT_LT(g->Cells(0, r - 1).compare(g->Cells(0, r), Qt::CaseInsensitive), 0);
}

// A colour row is nine characters long, the # and eight hex digits.
TEST_F(InspectorTest, ShapesShowBrushColoursAndFormsOnlyTheirThreeRows) {
  TControl* r = Place("TqvRectangle");
  Show(r);
  EXPECT_TRUE(Row("Fill.Color").startsWith(QLatin1Char('#')));
  EXPECT_EQ(Row("Fill.Color").size(), 9);
  EXPECT_TRUE(HasRow("Stroke.Color"));
  // Show-all is switched on before the form is shown, to prove that a form keeps its three rows
  // even then.
  Frame->SetShowAllProperties(true);
  Show(Designer->EditForm());
  EXPECT_EQ(Frame->GridProps()->RowCount(), 3);
  EXPECT_EQ(Row("Caption"), QStringLiteral("Form1"));
  EXPECT_TRUE(HasRow("ClientWidth"));
  EXPECT_TRUE(HasRow("ClientHeight"));
}

// Show-all opens nested objects into dotted rows such as Stroke.Thickness. The expansion has to
// stop somewhere, since objects can refer to each other.
TEST_F(InspectorTest, ShowAllExpandsNestedObjectsOnceAndNotTooDeep) {
  TControl* r = Place("TqvRectangle");
  Frame->SetShowAllProperties(true);
  Show(r);
  // Saving drops these lines: no row offers them.
  EXPECT_FALSE(HasRow("TabOrder"));
  EXPECT_FALSE(HasRow("TabStop"));
  EXPECT_FALSE(HasRow("CanFocus"));
  EXPECT_TRUE(HasRow("ClipChildren"));
  EXPECT_TRUE(HasRow("Fill.Kind"));
  EXPECT_TRUE(HasRow("Stroke.Thickness"));
  TKitGrid* g = Frame->GridProps();
  // Four dots allow at most five names in one path.
  for (int i = 0; i < g->RowCount(); ++i) EXPECT_LE(g->Cells(0, i).count(QLatin1Char('.')), 4) << g->Cells(0, i).toStdString();
}

// The settings object must appear under one prefix, ProSettings, and not a second time under
// qvProSettings. The unwanted prefix is looked for in any letter case.
TEST_F(InspectorTest, ProSettingsAreExpandedWithoutShowAll) {
  TControl* b = Place("TQvProButton");
  Show(b);
  TKitGrid* g = Frame->GridProps();
  int nested = 0;
  for (int i = 0; i < g->RowCount(); ++i) {
    const QString name = g->Cells(0, i);
    EXPECT_FALSE(name.startsWith(QLatin1String("qvProSettings."), Qt::CaseInsensitive)) << name.toStdString();
    if (name.startsWith(QLatin1String("ProSettings."))) ++nested;
  }
  // Without this check an inspector that lists no settings at all would pass the loop.
  EXPECT_GT(nested, 0);
}

// The filter is trimmed and ignores case, so "  col " finds Fill.Color. Setting it rebuilds the
// rows at once, with no new Show, and PropertyRow then gives a negative index for a row that was
// filtered out.
TEST_F(InspectorTest, FilterMatchesNamesAndValues) {
  TControl* r = Place("TqvRectangle");
  Show(r);
  Frame->SetFilterText(QStringLiteral("  col "));
  EXPECT_TRUE(HasRow("Fill.Color"));
  EXPECT_TRUE(HasRow("Stroke.Color"));
  EXPECT_FALSE(HasRow("Position.X"));
  // No property name has to match here: the Name row stays because its value, qvRectangle1,
  // contains the text.
  Frame->SetFilterText(QStringLiteral("qvrect"));
  EXPECT_TRUE(HasRow("Name"));  // by its value
  Frame->SetFilterText(QString());
  EXPECT_TRUE(HasRow("Position.X"));
}

// ---- applying values ----

TEST_F(InspectorTest, PositionTypedAndSaved) {
  TControl* b = Place("TqvButton");
  Show(b);
  TypeInto("Position.X", QStringLiteral("64"));
  EXPECT_EQ(b->Position()->X(), 64);
  EXPECT_EQ(Row("Position.X"), QStringLiteral("64"));
  EXPECT_EQ(BeforeEdits, 1);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Doc.IsDirty());
  EXPECT_TRUE(Save().contains(QStringLiteral("Position.X = 64"))) << Design().toStdString();
}

// Seven bad texts go into five rows, 35 attempts in all. They cover text that is no number,
// non-finite values, 1e400, which overflows a double, numbers beyond a million in either direction
// and an empty entry. Each attempt must put the old row text back and raise no change event.
TEST_F(InspectorTest, BadNumbersRevertWithoutAChange) {
  TControl* b = Place("TqvButton");
  Show(b);
  for (const char* bad : {"abc", "NaN", "1e400", "INF", "2000000", "-1000001", ""}) {
    for (const char* row : {"Position.X", "Width", "Opacity", "Margins.Left", "Size.Height"}) {
      const QString before = Row(row);
      TypeInto(row, QString::fromLatin1(bad));
      EXPECT_EQ(Row(row), before) << row << " " << bad;
    }
  }
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(b->Position()->X(), 40);
  EXPECT_EQ(b->Width(), 100);
  // A NaN that slipped into Opacity would be easy to miss by comparing texts, so the property
  // itself is tested.
  EXPECT_TRUE(std::isfinite(b->Opacity()));
}

// A list needs no Enter: choosing an item applies it and closes the editor, which OpenEditorKind
// reports as -1.
TEST_F(InspectorTest, BooleanListAppliesAtOnceAndSurvivesSave) {
  TControl* b = Place("TqvButton");
  Show(b);
  Open("Visible");
  ASSERT_EQ(Frame->OpenEditorKind(), ekBoolean);
  TComboBox* combo = Frame->OverlayCombo();
  ASSERT_EQ(combo->Count(), 2);
  EXPECT_EQ(combo->Selected(), QStringLiteral("True"));
  // Index 0 is True and index 1 is False.
  combo->SetItemIndex(1);
  EXPECT_EQ(Frame->OpenEditorKind(), -1);
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(Row("Visible"), QStringLiteral("False"));
  EXPECT_EQ(Changes, 1);
  const QString text = Save();
  EXPECT_TRUE(text.contains(QStringLiteral("Visible = False"))) << text.toStdString();
  Load();
  // The control is looked up by name after Load, because the check is on what the saved text
  // brings back and not on the control edited before.
  TControl* again = dynamic_cast<TControl*>(Designer->EditForm()->FindComponent(QStringLiteral("qvButton1")));
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->Visible());
}

// The list must have the same order as AlignNames, since the index taken from AlignNames is used
// directly in the combo box. A list in another order would set a different alignment here.
TEST_F(InspectorTest, AlignListOffersTheThirtyTwoNames) {
  TControl* b = Place("TqvButton");
  Show(b);
  Open("Align");
  ASSERT_EQ(Frame->OpenEditorKind(), ekList);
  EXPECT_EQ(Frame->OverlayCombo()->Count(), 32);
  EXPECT_EQ(Frame->OverlayCombo()->Selected(), QStringLiteral("None"));
  Frame->OverlayCombo()->SetItemIndex(AlignNames().indexOf(QStringLiteral("Top")));
  EXPECT_EQ(b->Align(), TAlignLayout::Top);
  EXPECT_EQ(Row("Align"), QStringLiteral("Top"));
  EXPECT_TRUE(Save().contains(QStringLiteral("Align = Top")));
}

// Escape closes the editor without reading its text, so the 99 is lost.
TEST_F(InspectorTest, EscapeInTheTextEditorChangesNothing) {
  TControl* b = Place("TqvButton");
  Show(b);
  Open("Position.Y");
  Frame->OverlayEdit()->SetText(QStringLiteral("99"));
  Frame->OverlayEditKey(false);
  EXPECT_EQ(Frame->OpenEditorKind(), -1);
  EXPECT_EQ(b->Position()->Y(), 40);
  // Both counters can only grow, so a sum of zero proves that neither event was raised.
  EXPECT_EQ(BeforeEdits + Changes, 0);
}

// A click beside the editor counts as a commit, not as a cancel. The blanks around OK must
// survive, because trimming would damage a caption; names are treated differently and do get
// trimmed.
TEST_F(InspectorTest, CatcherClickCommitsTheTextEditor) {
  TControl* b = Place("TqvButton");
  Show(b);
  Open("Text");
  Frame->OverlayEdit()->SetText(QStringLiteral(" OK "));
  Frame->CatcherClick();
  EXPECT_EQ(dynamic_cast<TTextControl*>(b)->Text(), QStringLiteral(" OK "));
  EXPECT_EQ(Changes, 1);
}

// ---- colour editor ----

TEST_F(InspectorTest, ColourEditorAppliesLiveRevertsAndCommits) {
  auto* r = dynamic_cast<TShape*>(Place("TqvRectangle"));
  ASSERT_TRUE(r);
  Show(r);
  const TAlphaColor start = r->Fill()->Color();
  Open("Fill.Color");
  ASSERT_EQ(Frame->OpenEditorKind(), ekColor);
  Frame->ColorHexEdit()->SetText(QStringLiteral("FF00FF00"));
  // Enter in the hex box applies the colour but leaves the editor open. It also rewrites the text
  // in full form and moves the panel to the same colour.
  Frame->ColorHexKey(true);
  EXPECT_EQ(Frame->ColorHexEdit()->Text(), QStringLiteral("#FF00FF00"));
  EXPECT_EQ(Frame->OverlayColor()->Color(), 0xFF00FF00u);
  EXPECT_EQ(r->Fill()->Color(), 0xFF00FF00u);
  Frame->OverlayColor()->SetColor(0xFF0000FF);  // a drag through the panel
  EXPECT_EQ(r->Fill()->Color(), 0xFF0000FFu);
  EXPECT_EQ(BeforeEdits, 1);
  // Escape restores the colour from before the editor was opened, not the one before the last
  // step. It returns true when it had an editor to cancel, and false on the second call, when
  // nothing is open.
  EXPECT_TRUE(Frame->HandleEscape());
  EXPECT_EQ(r->Fill()->Color(), start);
  EXPECT_EQ(Changes, 0);
  EXPECT_FALSE(Frame->HandleEscape());

  // The second visit ends with a commit. Six digits leave the leading byte at zero, so 1F61B0 is
  // stored as 0x001F61B0.
  Open("Fill.Color");
  Frame->ColorHexEdit()->SetText(QStringLiteral("1F61B0"));
  Frame->ColorHexKey(true);
  Frame->CatcherClick();
  EXPECT_EQ(r->Fill()->Color(), 0x001F61B0u);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Row("Fill.Color"), QStringLiteral("#001F61B0"));
  // Save runs first, so Design is read after the text was written. Either spelling of the value is
  // accepted.
  EXPECT_TRUE(Save().contains(QStringLiteral("Fill.Color = x001F61B0")) || Design().contains(QStringLiteral("001F61B0")))
      << Design().toStdString();
}

// The live colour is already in the shape when the selection moves on, so it must be reported
// then, or the document would differ from its saved text with nobody told. Changes therefore goes
// from 0 to 1 in Show.
TEST_F(InspectorTest, LiveColourLeftWithoutCommitIsStillSaved) {
  auto* r = dynamic_cast<TShape*>(Place("TqvRectangle"));
  TControl* other = Place("TqvButton", 200, 200);
  Show(r);
  Open("Fill.Color");
  Frame->ColorHexEdit()->SetText(QStringLiteral("#FF112233"));
  Frame->ColorHexKey(true);
  EXPECT_EQ(Changes, 0);
  Show(other);  // the selection moved on
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Doc.IsDirty());
  EXPECT_EQ(r->Fill()->Color(), 0xFF112233u);
}

// Deleting the shape goes through the designer, with no Show or ClearSelection on the frame, so
// the frame has to notice by itself that its target is gone. From the delete on, r must not be
// used in this test either.
TEST_F(InspectorTest, TargetFreedUnderAnOpenColourEditorIsNeverTouched) {
  auto* r = dynamic_cast<TShape*>(Place("TqvRectangle"));
  Show(r);
  Open("Fill.Color");
  Frame->ColorHexEdit()->SetText(QStringLiteral("#FF112233"));
  Frame->ColorHexKey(true);
  Designer->SelectControl(r);
  Designer->DeleteSelected();  // like an undo replacing the design
  EXPECT_EQ(Frame->Target(), nullptr);
  // The overlay controls still exist without a target and can still send events. These calls have
  // to do nothing.
  Frame->ColorHexEdit()->SetText(QStringLiteral("#FF445566"));
  Frame->ColorHexKey(true);
  Frame->CatcherClick();
  Frame->BuildPropertyList();
  EXPECT_EQ(Frame->GridProps()->RowCount(), 0);
  // Row 0 does not exist in the empty grid, so this also covers a row index that has gone stale.
  Frame->ApplyPropertyValue(0, true);
}

// ---- anchors, font, lines ----

TEST_F(InspectorTest, AnchorsEditorChangesTheControlPerClick) {
  TControl* b = Place("TqvButton");
  Show(b);
  Open("Anchors");
  ASSERT_EQ(Frame->OpenEditorKind(), ekAnchors);
  EXPECT_TRUE(Frame->AnchorBox(0)->IsChecked());
  EXPECT_FALSE(Frame->AnchorBox(2)->IsChecked());
  Frame->AnchorBox(2)->SetIsChecked(true);
  EXPECT_EQ(b->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(Row("Anchors"), QStringLiteral("akLeft,akTop,akRight"));
  // With the last box cleared the set is empty, which the row shows as [] and not as a blank.
  for (int i = 0; i < 3; ++i) Frame->AnchorBox(i)->SetIsChecked(false);
  EXPECT_EQ(Row("Anchors"), QStringLiteral("[]"));
  EXPECT_EQ(b->Anchors(), TAnchors{});
  EXPECT_EQ(BeforeEdits, 4);
  EXPECT_EQ(Changes, 4);
  Frame->CatcherClick();
  EXPECT_EQ(Frame->OpenEditorKind(), -1);
}

// The font can be set in two ways, as text in the row and through the font editor. The text comes
// first, so that the editor has to open on a family and size that were typed.
TEST_F(InspectorTest, FontEditorAddsAnUnknownFamilyAndCommits) {
  TControl* b = Place("TqvButton");
  Show(b);
  const int row = Frame->PropertyRow(QStringLiteral("Font"));
  Frame->GridProps()->SetCells(1, row, QStringLiteral("Consolas, 14"));
  Frame->ApplyPropertyValue(row, true);
  TFont* font = TextFont(b);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Family(), QStringLiteral("Consolas"));
  EXPECT_EQ(font->Size(), 14);
  Open("Font");
  ASSERT_EQ(Frame->OpenEditorKind(), ekFont);
  TComboBox* families = Frame->FontFamilyList();
  // Consolas has to be one of the eight entries, as the editor selects it, and Segoe UI stays
  // first.
  EXPECT_EQ(families->Count(), 8);
  EXPECT_EQ(families->Items()->Strings(0), QStringLiteral("Segoe UI"));
  EXPECT_EQ(families->Selected(), QStringLiteral("Consolas"));
  EXPECT_EQ(Frame->FontSizeEdit()->Text(), QStringLiteral("14"));
  families->SetItemIndex(2);
  // The size box drops characters that are not digits, so 1x8 turns into 18.
  Frame->FontSizeEdit()->SetText(QStringLiteral("1x8"));
  EXPECT_EQ(Frame->FontSizeEdit()->Text(), QStringLiteral("18"));
  Frame->FontBold()->SetIsChecked(true);
  // Index 2 is Arial. OK writes family, size and style together, and the row then lists them in
  // that order.
  Frame->FontOK()->Click();
  EXPECT_EQ(font->Family(), QStringLiteral("Arial"));
  EXPECT_EQ(font->Size(), 18);
  EXPECT_TRUE(font->Style().Contains(fsBold));
  EXPECT_EQ(Row("Font"), QStringLiteral("Arial, 18, Bold"));
  const QString text = Save();
  // The row is called Font, but the saved text stores the value under TextSettings.
  EXPECT_TRUE(text.contains(QStringLiteral("TextSettings.Font.Family = 'Arial'"))) << text.toStdString();
}

// The steps build on each other, so their order matters. After size 20 with two styles, a text
// with an empty size keeps 20 but clears the styles, and 5000 is refused and keeps 20 too. A
// family alone, with no comma, sets the size to 12.
TEST_F(InspectorTest, FontTextSizesAndStyles) {
  TControl* b = Place("TqvButton");
  Show(b);
  TFont* font = TextFont(b);
  const int row = Frame->PropertyRow(QStringLiteral("Font"));
  auto apply = [&](const char* text) {
    Frame->GridProps()->SetCells(1, row, QString::fromLatin1(text));
    Frame->ApplyPropertyValue(row, true);
  };
  apply("Arial, 20, Bold, Italic");
  EXPECT_EQ(font->Size(), 20);
  EXPECT_EQ(font->Style(), (TFontStyles{fsBold, fsItalic}));
  apply("Arial, ");
  EXPECT_EQ(font->Size(), 20);
  EXPECT_EQ(font->Style(), TFontStyles{});
  apply("Arial, 5000");
  EXPECT_EQ(font->Size(), 20);
  apply("Tahoma");
  EXPECT_EQ(font->Size(), 12);
  EXPECT_EQ(font->Family(), QStringLiteral("Tahoma"));
}

// The row shows just the first line, with an ellipsis when more follow; the editor has to show
// them all. OK replaces the whole list, so three lines become two.
TEST_F(InspectorTest, LinesEditorShowsAllAndReplacesTheList) {
  auto* memo = dynamic_cast<TMemo*>(Place("TQvMemo"));
  ASSERT_TRUE(memo);
  memo->Lines()->SetText(QStringLiteral("a\r\nb\r\nc\r\n"));
  Show(memo);
  EXPECT_EQ(Row("Lines"), QStringLiteral("a…"));
  Open("Lines");
  ASSERT_EQ(Frame->OpenEditorKind(), ekLines);
  EXPECT_TRUE(Frame->ItemsMemo()->Text().contains(QLatin1String("c")));
  Frame->ItemsMemo()->SetText(QStringLiteral("one\ntwo"));
  Frame->ItemsOK()->Click();
  EXPECT_EQ(memo->Lines()->Count(), 2);
  EXPECT_EQ(Row("Lines"), QStringLiteral("one…"));
  memo->Lines()->Clear();
  // The list was cleared behind the frame's back, so the control is shown again to refresh the
  // row.
  Show(memo);
  EXPECT_EQ(Row("Lines"), QString());
}

// ---- names and events ----

TEST_F(InspectorTest, RenameCarriesBindingsAndRefusesBadNames) {
  TControl* b = Place("TqvButton");
  Place("TqvLabel", 200, 40);
  Doc.ContentEvents().SetText(QStringLiteral("qvButton1.OnClick = qvButton1OnClick\r\n"));
  Doc.ContentCod().SetText(QStringLiteral("procedure qvButton1OnClick(Sender: TObject);\r\nbegin\r\nend;\r\n"));
  Show(b);
  for (const char* bad : {"1abc", "a b", "", "qvLabel1", "QVLABEL1", "Form1", "form1", "TForm1"}) {
    if (QString::fromLatin1(bad) == QLatin1String("TForm1")) continue;  // a legal, free name
    TypeInto("Name", QString::fromLatin1(bad));
    EXPECT_EQ(b->Name(), QStringLiteral("qvButton1")) << bad;
    EXPECT_EQ(Row("Name"), QStringLiteral("qvButton1")) << bad;
  }
  // A rename that alters nothing but the case is not applied and raises no event.
  TypeInto("Name", QStringLiteral("QVBUTTON1"));
  EXPECT_EQ(b->Name(), QStringLiteral("qvButton1"));
  EXPECT_EQ(Changes, 0);
  // The name is trimmed, then carried through: the binding's key, the handler's name and the
  // procedure in the code all follow, so the event stays connected.
  TypeInto("Name", QStringLiteral(" btnOK "));
  EXPECT_EQ(b->Name(), QStringLiteral("btnOK"));
  EXPECT_EQ(Frame->ObjectName(), QStringLiteral("btnOK"));
  EXPECT_EQ(Frame->SelectionLabel()->Text(), QStringLiteral("btnOK: TqvButton"));
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(GetEventBinding(&Doc.ContentEvents(), QStringLiteral("btnOK"), QStringLiteral("OnClick")),
            QStringLiteral("btnOKOnClick"));
  EXPECT_TRUE(Doc.ContentCod().Text().contains(QStringLiteral("procedure btnOKOnClick(Sender: TObject);")));
  EXPECT_EQ(Frame->EventHandler(QStringLiteral("OnClick")), QStringLiteral("btnOKOnClick"));
}

// The default handler name is the control's name followed by the event's, here qvButton1OnClick.
// An unsupported event shows a notice in place of a handler, and trying to bind it must leave
// everything as it was, BeforeEdit included.
TEST_F(InspectorTest, DoubleClickBindsTheDefaultHandlerAndUnsupportedEventsRefuse) {
  TControl* b = Place("TqvButton");
  Show(b);
  EXPECT_EQ(Frame->EventHandler(QStringLiteral("OnKeyDown")), QStringLiteral("(not supported)"));
  EXPECT_EQ(Frame->EventHandler(QStringLiteral("OnClick")), QString());
  Frame->BindEventHandler(Frame->EventRow(QStringLiteral("OnKeyDown")), true);
  EXPECT_TRUE(Created.isEmpty());
  EXPECT_EQ(BeforeEdits, 0);
  Frame->BindEventHandler(Frame->EventRow(QStringLiteral("OnClick")), true);
  ASSERT_EQ(Created.size(), 1);
  EXPECT_EQ(Created[0], QStringLiteral("qvButton1.OnClick=qvButton1OnClick"));
  EXPECT_EQ(Frame->EventHandler(QStringLiteral("OnClick")), QStringLiteral("qvButton1OnClick"));
  EXPECT_EQ(GetEventBinding(&Doc.ContentEvents(), QStringLiteral("qvButton1"), QStringLiteral("OnClick")),
            QStringLiteral("qvButton1OnClick"));
  EXPECT_TRUE(Doc.IsDirty());
  EXPECT_EQ(BeforeEdits, 1);
}

// Form sizes take whole numbers within limits: 100 and 10001 are refused as widths, and so is
// 640.5, although it lies between them.
TEST_F(InspectorTest, FormSizeRowsKeepTheLimits) {
  Show(Designer->EditForm());
  TForm* form = Designer->EditForm();
  const float w = form->ClientWidth();
  for (const char* bad : {"100", "10001", "abc", "640.5"}) {
    TypeInto("ClientWidth", QString::fromLatin1(bad));
    EXPECT_EQ(form->ClientWidth(), w) << bad;
  }
  EXPECT_EQ(Changes, 0);
  TypeInto("ClientWidth", QStringLiteral("640"));
  EXPECT_EQ(form->ClientWidth(), 640);
  TypeInto("ClientHeight", QStringLiteral("79"));
  EXPECT_NE(form->ClientHeight(), 79);
  TypeInto("Caption", QStringLiteral("Login"));
  EXPECT_EQ(form->Caption(), QStringLiteral("Login"));
  // Width and caption make two changes; the refused height of 79 adds none.
  EXPECT_EQ(Changes, 2);
}

// Both grids have to be emptied, or a click on a leftover row would refer to an object no longer
// shown.
TEST_F(InspectorTest, ClearSelectionEmptiesBothGrids) {
  Show(Place("TqvButton"));
  Frame->ClearSelection();
  EXPECT_EQ(Frame->SelectionLabel()->Text(), QStringLiteral("Select a control"));
  EXPECT_EQ(Frame->GridProps()->RowCount(), 0);
  EXPECT_EQ(Frame->GridEvents()->RowCount(), 0);
  EXPECT_EQ(Frame->Target(), nullptr);
}

}  // namespace

namespace {

// The grid's events are invoked directly, so no mouse positions are needed. Column 1 holds the
// values and opens an editor, column 0 holds the names and closes it. The catcher is visible just
// as long as an editor is open, and leaving the page closes the editor too.
TEST_F(InspectorTest, GridClicksOpenAndCloseEditorsAndPagesCloseThem) {
  Show(Place("TqvButton"));
  TKitGrid* g = Frame->GridProps();
  const int row = Frame->PropertyRow(QStringLiteral("Position.X"));
  g->OnCellClick.Invoke(g, 1, row);
  EXPECT_EQ(Frame->OpenEditorKind(), ekText);
  EXPECT_TRUE(Frame->Catcher()->Visible());
  g->OnCellClick.Invoke(g, 0, row);
  EXPECT_EQ(Frame->OpenEditorKind(), -1);
  EXPECT_FALSE(Frame->Catcher()->Visible());
  g->OnCellClick.Invoke(g, 1, row);
  Frame->Tabs()->SetActivePageIndex(1);
  EXPECT_EQ(Frame->OpenEditorKind(), -1);
  Frame->FocusProperties();
  EXPECT_EQ(Frame->Tabs()->ActivePageIndex(), 0);
}

// The test does not switch pages itself; page 1 must be the active one once the handler is bound.
TEST_F(InspectorTest, EventsDoubleClickBindsAndStaysOnTheEventsPage) {
  Show(Place("TqvButton"));
  TKitGrid* g = Frame->GridEvents();
  g->OnCellDblClick.Invoke(g, 0, Frame->EventRow(QStringLiteral("OnClick")));
  EXPECT_EQ(Frame->Tabs()->ActivePageIndex(), 1);
  ASSERT_EQ(Created.size(), 1);
  EXPECT_EQ(Created[0], QStringLiteral("qvButton1.OnClick=qvButton1OnClick"));
}

// The editor's rectangle is in the frame's coordinates and the cell's in the grid's, so the cell
// corner goes through absolute coordinates before the two are compared.
TEST_F(InspectorTest, EditorsSitOverTheirCellOrOnTheFallbackStrip) {
  Show(Place("TqvButton"));
  TKitGrid* g = Frame->GridProps();
  const QRectF r = Frame->EditorCellRect(0);
  const QRectF cell = g->CellRect(1, 0);
  const QPointF cellInRoot = Frame->AbsoluteToLocal(g->LocalToAbsolute(cell.topLeft()));
  EXPECT_NEAR(r.left(), cellInRoot.x(), 1.0);
  EXPECT_NEAR(r.top(), cellInRoot.y(), 1.0);
  EXPECT_GE(r.width(), 40);
  // A row scrolled out of view gets the strip just below the grid's top.
  g->SetTopRow(g->RowCount() - 1);
  const QRectF strip = Frame->EditorCellRect(0);
  const QPointF gridTop = Frame->AbsoluteToLocal(g->LocalToAbsolute(QPointF(0, 0)));
  EXPECT_NEAR(strip.top(), gridTop.y() + 4, 1.0);
  EXPECT_EQ(strip.height(), 24);
}

// The shape is shown again after show-all is set, so the list in use is built with that setting.
TEST_F(InspectorTest, EnumerationListsOfferTheTypesNames) {
  Show(Place("TqvRectangle"));
  Frame->SetShowAllProperties(true);
  Show(Frame->Target());
  Open("Stroke.Kind");
  ASSERT_EQ(Frame->OpenEditorKind(), ekList);
  EXPECT_EQ(Frame->OverlayCombo()->Items()->Strings(0), QStringLiteral("None"));
  EXPECT_EQ(Frame->OverlayCombo()->Selected(), Row("Stroke.Kind"));
}

// A frame without a theme must work as well, so null is applied both before and after a real one.
TEST_F(InspectorTest, ThemeAndStringsApplyWithAndWithoutATheme) {
  Frame->ApplyTheme(nullptr);
  TIDETheme theme;
  Frame->ApplyTheme(&theme);
  Show(Place("TQvMemo"));
  Open("Lines");
  EXPECT_EQ(Frame->ItemsOK()->Text(), QStringLiteral("OK"));
  Frame->CatcherClick();
  EXPECT_EQ(Frame->FilterEdit()->TextPrompt(), QStringLiteral("Filter properties…"));
  // The theme is a local that dies before the frame does, so the frame is given null first.
  Frame->ApplyTheme(nullptr);
}

// The tab strip uses one colour for active and inactive tabs, so the page and its tab look like
// one surface. Both grids are checked in a loop, because styling one and forgetting the other is
// an easy slip.
TEST_F(InspectorTest, ThemePaintsThePagesAndBothGrids) {
  TIDETheme dark;
  dark.SetDarkMode(true);
  Frame->ApplyTheme(&dark);
  EXPECT_EQ(Frame->Tabs()->TabSet()->FillColor(), dark.PanelAlt());
  EXPECT_EQ(Frame->Tabs()->TabSet()->ActiveTabFillColor(), dark.PanelAlt());
  for (TKitGrid* g : {Frame->GridProps(), Frame->GridEvents()}) {
    EXPECT_EQ(g->Appearance()->NormalLayout()->Fill()->Color(), dark.PanelAlt());
    EXPECT_EQ(g->Appearance()->NormalLayout()->Font()->Color(), dark.Text());
    EXPECT_EQ(g->Appearance()->SelectedLayout()->Fill()->Color(), dark.Accent());
  }
  Frame->ApplyTheme(nullptr);
}

}  // namespace
