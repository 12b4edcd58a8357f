// The modal overlays: the alert and snippet cards, the shortcut reference and the About card
// with their routing of Esc, Enter and Ctrl+/.

#include "ide/workbench/kit/alertmodal.h"
#include "ide/workbench/kit/helpoverlays.h"
#include "ide/workbench/kit/shortcuts.h"

#include "kit_test_util.h"
#include "platform/os/clipboard.h"
#include "platform/ui/edits.h"
#include "platform/ui/form.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitedits.h"
#include "platform/kit/kitgrid.h"
#include "platform/ui/shapes.h"

#include <gtest/gtest.h>

namespace {

// Opens, closes and clicks modal overlays on an 800 x 700 form and checks visibility, texts,
// colours and how often OnHidden fires. Overlays come from the fixture's Make or from the Ensure
// and Show functions, and keys go through HandleHelpKeys or straight to an overlay. The shortcut
// rows, their filter and the cell colours are also tested on their own, without a form. Counter's
// event keeps the counter's address, so a counter must stay alive as long as an overlay can still
// fire into it.
struct Counter {
  int N = 0;
  TNotifyEvent Event() {
    return TNotifyEvent::Make(this, [](void* d, TObject*) { ++static_cast<Counter*>(d)->N; });
  }
};

// Each test gets a fresh fixture, so no overlay or language setting carries over. Data is built
// before the form and destroyed after it. The opaque white fill gives the dim layer a known ground
// for the pixel checks.
struct OverlayFixture : ::testing::Test {
  TKitTestData Data;
  TForm Form;
  void SetUp() override {
    Form.SetBounds(0, 0, 800, 700);
    Form.Fill()->SetKind(TBrushKind::Solid);
    Form.Fill()->SetColor(0xFFFFFFFF);
    Form.Show();
  }
  // The form is both owner and parent: it frees the overlay and displays it, so tests must not
  // delete what they get here.
  template <class T>
  T* Make() {
    auto* o = new T(&Form);
    o->SetParent(&Form);
    return o;
  }
  // The result tells whether the help overlays took the key. False leaves it to the caller.
  bool Key(quint16 key, QChar ch = QChar(), TShiftState shift = {}) { return HandleHelpKeys(&Form, key, ch, shift); }
};

TEST_F(OverlayFixture, AlertEscEnterBackdropAndCard) {
  auto* alert = Make<TFrameAlertModal>();
  Counter hidden;
  alert->OnHidden = hidden.Event();
  // A new overlay starts hidden, so Esc is refused and stays free for whatever else wants it.
  EXPECT_FALSE(alert->HandleEscape());
  alert->HideModal();
  EXPECT_EQ(hidden.N, 0);  // hiding a hidden overlay fires nothing

  alert->ShowOk(QStringLiteral("Script exception"), QStringLiteral("<b>not bold</b> & plain"));
  EXPECT_TRUE(alert->Visible());
  // The message is kept as plain text: tags and the ampersand come back unchanged.
  EXPECT_EQ(alert->LblMessage->Text(), QStringLiteral("<b>not bold</b> & plain"));
  EXPECT_EQ(alert->LytCenter->Width(), 420);
  EXPECT_EQ(alert->LytCenter->Height(), 280);
  EXPECT_EQ(alert->BtnOk->Text(), QStringLiteral("OK"));
  EXPECT_TRUE(alert->HandleEscape());
  // The second Esc finds nothing open. It is refused and must not fire OnHidden again, hence the
  // count of 1.
  EXPECT_FALSE(alert->HandleEscape());
  EXPECT_EQ(hidden.N, 1);

  alert->ShowOk(QStringLiteral("T"), QStringLiteral("M"));
  EXPECT_TRUE(alert->HandleEnter());
  EXPECT_FALSE(alert->Visible());

  alert->ShowOk(QStringLiteral("T"), QStringLiteral("M"));
  // A click inside the card lands on the card, never on the backdrop.
  TControl* onCard = Form.ObjectAtPoint(QPointF(400, 350));
  // The point is the middle of the form. The centred 420 x 280 card spans x 190 to 610 and y 210
  // to 490, so the hit belongs to the card.
  ASSERT_NE(onCard, nullptr);
  EXPECT_NE(onCard, alert->RectOverlay);
  onCard->Click();
  EXPECT_TRUE(alert->Visible());
  // (20, 20) is left of and above the card, where just the backdrop can be hit.
  TControl* outside = Form.ObjectAtPoint(QPointF(20, 20));
  EXPECT_EQ(outside, alert->RectOverlay);
  outside->Click();
  EXPECT_FALSE(alert->Visible());
  // Three real hides: Esc, Enter and the backdrop click. The click on the card and the early
  // HideModal add nothing.
  EXPECT_EQ(hidden.N, 3);
}

TEST_F(OverlayFixture, SnippetIgnoresEnterAndCopiesUntilTheNextShow) {
  auto* snip = Make<TFrameSnippetModal>();
  snip->ShowSnippet(QStringLiteral("How to open this form"), QStringLiteral("Form1.Show;\r\n"));
  EXPECT_EQ(snip->LytCenter->Width(), 560);
  EXPECT_EQ(snip->LytCenter->Height(), 420);
  // False means that Enter was not consumed, and the card stays open, unlike the alert.
  EXPECT_FALSE(snip->HandleEnter());
  EXPECT_TRUE(snip->Visible());
  EXPECT_EQ(snip->BtnCopy->Text(), QStringLiteral("Copy"));
  // A machine without a clipboard skips the copy. The later caption check still passes then, but
  // no longer proves a reset.
  if (Clipboard::Available()) {
    snip->BtnCopy->Click();
    // Compared with the memo's own text, so the check does not depend on how the memo keeps the
    // trailing line break.
    EXPECT_EQ(Clipboard::Text(), snip->MemoSnippet->Text());
    EXPECT_EQ(snip->BtnCopy->Text(), QStringLiteral("Copied."));
  }
  snip->BtnClose->Click();
  EXPECT_FALSE(snip->Visible());
  // Showing again must put the caption back from "Copied." to "Copy".
  snip->ShowSnippet(QStringLiteral("Again"), QStringLiteral("x"));
  EXPECT_EQ(snip->BtnCopy->Text(), QStringLiteral("Copy"));
  EXPECT_TRUE(snip->HandleEscape());
}

// The overlays' buttons are the pack's, in the presets' light colours (primary OK and Copy,
// neutral Close), never focused; a press and release on one goes through the pack button.
TEST_F(OverlayFixture, ButtonsArePackButtonsInThePresetColours) {
  auto* alert = Make<TFrameAlertModal>();
  auto* snip = Make<TFrameSnippetModal>();
  auto* help = EnsureHelpTextOverlay(&Form);
  auto* about = EnsureAboutOverlay(&Form);
  // Neither of these two overlays has been shown yet, so their texts are applied directly.
  help->ApplyStrings();
  about->ApplyStrings();
  struct Case {
    TKitButton* Btn;
    bool Primary;
    float Width;
  };
  for (Case c : {Case{alert->BtnOk, true, 120}, Case{snip->BtnCopy, true, 120}, Case{snip->BtnClose, false, 120},
                 Case{help->BtnOk, true, 120}, Case{about->BtnOk, true, 96}}) {
    ASSERT_NE(c.Btn, nullptr);
    // The caption is printed on failure because the loop gives no other sign of which button was
    // wrong.
    EXPECT_EQ(c.Btn->CurrentFill(), c.Primary ? 0xFF1F61B0u : 0xFFFFFFFFu) << c.Btn->Text().toStdString();
    EXPECT_EQ(c.Btn->CurrentFontColor(), c.Primary ? 0xFFFFFFFFu : 0xFF141A24u);
    EXPECT_FALSE(c.Btn->CanFocus());
    EXPECT_EQ(c.Btn->Width(), c.Width);
    EXPECT_EQ(c.Btn->Height(), 40);
  }
  alert->ShowOk(QStringLiteral("T"), QStringLiteral("M"));
  // The layout must be up to date before AbsoluteRect is read, or the hit test would aim at an old
  // position.
  Form.Realign();
  const QPointF mid = alert->BtnOk->AbsoluteRect().center();
  // The button itself must be the topmost hit, so a real click would reach it too. The mouse calls
  // below go straight to the button, in its local coordinates.
  ASSERT_EQ(Form.ObjectAtPoint(mid), alert->BtnOk);
  alert->BtnOk->MouseDown(mbLeft, {}, 10, 10);
  EXPECT_EQ(alert->BtnOk->CurrentFill(), 0xFF194376u);  // pressed
  // The release at (10, 10) is inside the 120 x 40 button, so it counts as a click and closes the
  // alert.
  alert->BtnOk->MouseUp(mbLeft, {}, 10, 10);
  EXPECT_FALSE(alert->Visible());
}

TEST_F(OverlayFixture, DimLayerAndCentredCardOnScreen) {
  // A native edit below: the overlay covers it, on screen and for the mouse.
  auto* edit = new TEdit(&Form);
  edit->SetParent(&Form);
  edit->SetBounds(0, 0, 200, 30);
  auto* alert = Make<TFrameAlertModal>();
  alert->ShowOk(QStringLiteral("T"), QStringLiteral("M"));
  Form.Show();
  const QImage shot = Form.MakeScreenshot();
  // White 0xFF under the dim layer becomes 0x66, which is 255 x 0.4 = 102. The point also lies
  // inside the 200 x 30 edit, so this shows that the edit is covered.
  EXPECT_TRUE(NearColor(shot.pixel(5, 5), 0xFF666666)) << std::hex << shot.pixel(5, 5);
  // The card: 420 x 280 in the middle, white inside, dim just outside.
  EXPECT_TRUE(NearColor(shot.pixel(400 - 200, 350), 0xFFFFFFFF));
  // Half the card is 210 wide and 140 high: 214 and 144 fall 4 pixels outside, 200 and 136 fall
  // inside. The margins keep the samples off the blended edge.
  EXPECT_TRUE(NearColor(shot.pixel(400 - 214, 350), 0xFF666666));
  EXPECT_TRUE(NearColor(shot.pixel(400 + 214, 350), 0xFF666666));
  EXPECT_TRUE(NearColor(shot.pixel(400, 350 - 144), 0xFF666666));
  EXPECT_TRUE(NearColor(shot.pixel(400, 350 + 136), 0xFFFFFFFF));
  EXPECT_EQ(Form.ObjectAtPoint(QPointF(5, 5)), alert->RectOverlay);
}

TEST(ShortcutRowsTest, FortyEightRowsInSixSections) {
  const QList<TQuorvelShortcutRow> rows = BuildShortcutRows();
  EXPECT_EQ(rows.size(), 48);
  // Section titles count among the 48, which leaves 42 shortcuts. A section row carries its title
  // in Keys.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.IsSection; }), 6);
  EXPECT_EQ(rows.first().Keys, QStringLiteral("Global"));
  EXPECT_EQ(rows.last().Action, QStringLiteral("Reserved for future context-sensitive help"));
}

TEST(ShortcutRowsTest, FilterFoldsOnlyAsciiLetters) {
  const TQuorvelShortcutRow row{QStringLiteral("Ctrl+İ"), QStringLiteral("Toggle ÇOK"), false};
  EXPECT_TRUE(row.Matches(QStringLiteral("ctrl+")));
  // The search becomes "Çok": the O and K match in either case, while Ç has to match exactly.
  EXPECT_TRUE(row.Matches(QStringLiteral("ÇOK").replace(QStringLiteral("OK"), QStringLiteral("ok"))));
  EXPECT_FALSE(row.Matches(QStringLiteral("çok")));  // Ç is no A-Z letter
  // Full Unicode lowering would turn İ into an i with a combining dot and match here. ASCII
  // folding leaves it alone.
  EXPECT_FALSE(row.Matches(QStringLiteral("i")));
  EXPECT_EQ(FoldAsciiLetters(QStringLiteral("AbZ-İÇ")), QStringLiteral("abz-İÇ"));
}

// SectionRows holds grid row numbers, with the header as row 0, so the first section is row 1.
struct FilterCase {
  const char* Search;
  QList<int> SectionRows;
  int Rows;  // grid rows with the header
  const char* Shown;  // the keys of grid row 2, when there is one
};

TEST(ShortcutGridTest, FilteredFills) {
  // Sections without a match are dropped. "ctrl+/" gives header, section, match, section, match: 5
  // rows with sections at 1 and 3. A search of blanks counts as empty and gives 48 rows plus the
  // header.
  const FilterCase cases[] = {
      {"", {1, 8, 18, 21, 39, 47}, 49, "Ctrl+S"},
      {"   ", {1, 8, 18, 21, 39, 47}, 49, "Ctrl+S"},
      {"ctrl+/", {1, 3}, 5, "Ctrl+/"},
      {"f5", {1}, 6, "Shift+F5"},
      {"no such thing", {}, 1, nullptr},
  };
  TKitGrid grid;
  grid.SetColumnCount(2);
  for (const FilterCase& c : cases) {
    // The list is new for each case but the grid is reused, so a fill must also remove rows left
    // by a longer one, as when 49 rows become 5.
    QList<int> sections;
    FillShortcutGridFiltered(&grid, QString::fromLatin1(c.Search), sections);
    EXPECT_EQ(sections, c.SectionRows) << c.Search;
    EXPECT_EQ(grid.RowCount(), c.Rows) << c.Search;
    EXPECT_EQ(grid.Cells(0, 0), QStringLiteral("Shortcut"));
    // With no match the header is the only row, so there is no row 2 to read.
    if (c.Shown) {
      EXPECT_EQ(grid.Cells(0, 2), QString::fromLatin1(c.Shown)) << c.Search;
    }
  }
  // "f5": the rule over the example: every row whose keys hold f5.
  QList<int> sections;
  FillShortcutGridFiltered(&grid, QStringLiteral("F5"), sections);
  QStringList keys;
  // Starts at 2 to skip the header and the single section row. F5 appears twice because two rows
  // share that key.
  for (int r = 2; r < grid.RowCount(); ++r) keys << grid.Cells(0, r);
  EXPECT_EQ(keys, (QStringList{"Shift+F5", "Ctrl+F5", "F5", "F5"}));
  EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("Run / debug"));
}

TEST(ShortcutGridTest, CellColoursByRowKind) {
  // Row 0 is the header, rows in this list are sections, and others get the normal colours.
  const QList<int> sections{1, 8};
  EXPECT_EQ(ShortcutCellColors(0, sections).Fill, 0xFFEFF6FCu);
  EXPECT_EQ(ShortcutCellColors(0, sections).Font, 0xFF194376u);
  EXPECT_EQ(ShortcutCellColors(8, sections).Fill, 0xFFF4F6F8u);
  EXPECT_EQ(ShortcutCellColors(8, sections).Font, 0xFF1A4E8Fu);
  EXPECT_EQ(ShortcutCellColors(2, sections).Fill, 0xFFFFFFFFu);
  EXPECT_EQ(ShortcutCellColors(2, sections).Font, 0xFF141A24u);
}

TEST_F(OverlayFixture, CtrlSlashOpensTheReferenceEscClosesItOnce) {
  auto* child = new TLayout(&Form);
  child->SetParent(&Form);
  EXPECT_FALSE(Key(VirtualKeys::vkEscape));  // nothing open: the caller handles Esc
  EXPECT_TRUE(Key(0xBF, QLatin1Char('/'), TShiftState{ssCtrl}));
  TFrameHelpText* help = FindHelpTextOverlay(&Form);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->Visible());
  EXPECT_EQ(help->LblTitle->Text(), QStringLiteral("Keyboard shortcuts"));
  EXPECT_EQ(help->GridShortcuts->RowCount(), 49);  // the header and 48 rows
  EXPECT_EQ(help->LytCenter->Width(), 560);
  // The grid: the property grid's two columns under a fixed header, in the reference's cell
  // colours (header, section and shortcut rows).
  TKitGrid* grid = help->GridShortcuts;
  EXPECT_EQ(grid->ColumnCount(), 2);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->DefaultRowHeight(), 22);
  Form.Realign();
  const QImage shot = Form.MakeScreenshot();
  // CellRect is relative to the grid, so the grid's place on the form is added before sampling the
  // screenshot.
  const QPointF origin = grid->AbsoluteRect().topLeft();
  for (auto [row, fill] : {std::pair{0, 0xFFEFF6FCu}, std::pair{1, 0xFFF4F6F8u}, std::pair{2, 0xFFFFFFFFu}}) {
    // Shifted 150 to the right of the cell's middle, because the check needs bare fill and not a
    // letter.
    const QPointF p = grid->CellRect(1, row).translated(origin).center() + QPointF(150, 0);
    EXPECT_TRUE(NearColor(shot.pixel(p.toPoint()), fill)) << row << " " << std::hex << shot.pixel(p.toPoint());
  }
  ASSERT_NE(help->SearchEdit(), nullptr);
  // Setting the text refilters at once; no other call is needed before the counts change.
  help->SearchEdit()->SetText(QStringLiteral("ctrl+/"));
  EXPECT_EQ(help->SectionRows().size(), 2);
  EXPECT_EQ(help->GridShortcuts->RowCount(), 5);
  // Esc closes the overlay even with a search typed in; it does not clear the search first.
  EXPECT_TRUE(Key(VirtualKeys::vkEscape));
  EXPECT_FALSE(help->Visible());
  EXPECT_FALSE(Key(VirtualKeys::vkEscape));
  // Opening again starts with an empty search; the overlay is reused.
  ShowShortcutsHelp(child);
  // Any control on the form will do as the argument: the child leads to the same overlay on its
  // form.
  EXPECT_EQ(FindHelpTextOverlay(&Form), help);
  EXPECT_TRUE(help->SearchEdit()->Text().isEmpty());
  EXPECT_EQ(help->GridShortcuts->RowCount(), 49);
  EXPECT_TRUE(Key(VirtualKeys::vkReturn));
  EXPECT_FALSE(help->Visible());
}

TEST_F(OverlayFixture, AboutClosesTheReferenceAndShowsTheVersions) {
  ShowShortcutsHelp(&Form);
  TFrameHelpText* help = FindHelpTextOverlay(&Form);
  Counter hidden;
  // Attached after the reference is open, so the count covers just the hide caused by About.
  help->OnHidden = hidden.Event();
  ShowAboutOverlay(&Form);
  TFrameAbout* about = FindAboutOverlay(&Form);
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(help->Visible());
  EXPECT_EQ(hidden.N, 1);
  EXPECT_TRUE(about->Visible());
  EXPECT_EQ(about->LblTitle->Text(), QStringLiteral("About Quorvel IDE"));
  EXPECT_EQ(about->LblKernelVersion->Text(), QStringLiteral("Quorvel Kernel  1.0.24"));
  EXPECT_EQ(about->LblIdeVersion->Text(), QStringLiteral("Quorvel IDE  0.0.0"));
  EXPECT_EQ(about->LytCenter->Width(), 480);
  EXPECT_EQ(about->LytCenter->Height(), 280);
  EXPECT_TRUE(HelpOverlaysHandleEnter(&Form));
  EXPECT_FALSE(about->Visible());
  // Texts follow the language at the next showing.
  Data.SetLanguage(QStringLiteral("tr"));
  ShowAboutOverlay(&Form);
  // Read through the pointer from before the language change, which shows that the same card was
  // reused and its texts renewed.
  EXPECT_EQ(about->LblTitle->Text(), QStringLiteral("Quorvel IDE Hakkında"));
  EXPECT_EQ(about->BtnOk->Text(), QStringLiteral("Tamam"));
}

TEST(HelpRoutingTest, NoFormMeansNothingHappens) {
  // A layout on no form gives the overlays nowhere to live. The calls must return quietly and
  // leave no component owned by the layout.
  TLayout loose;
  ShowShortcutsHelp(&loose);
  ShowAboutOverlay(nullptr);
  EXPECT_FALSE(HelpOverlaysHandleEscape(&loose));
  EXPECT_FALSE(HelpOverlaysHandleEnter(nullptr));
  EXPECT_EQ(loose.ComponentCount(), 0);
}

}  // namespace
