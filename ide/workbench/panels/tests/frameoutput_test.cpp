/*
 * Exercises the output panel, which sorts messages into text pages, shows query tables in grids
 * and reports the line a user activates. Append picks a memo by message kind, stamps the line and
 * brings its page forward; Enter or a double-click then sends the caret's line to OnActivateLine.
 * The tests read both the memo's Lines and the editor document beneath it, since the two have to
 * agree. Clearing, the line cap, page visibility and calls during destruction are checked on the
 * same panel.
 */
#include "ide/workbench/panels/frameoutput.h"
#include "ide/workbench/panels/tests/panels_test_util.h"

#include "ide/cloud/cloudtables.h"
#include "ide/model/appcontext.h"
#include "platform/kit/kitbutton.h"
#include "platform/kit/kitgrid.h"
#include "platform/kit/kitgridoptions.h"
#include "platform/kit/kittabs.h"
#include "platform/ui/edits.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

struct OutputFixture : ::testing::Test {
  TempDataDir Data;
  TFrameOutput Frame;
  // Collects each reported line in order, so a test can check how many activations happened as
  // well as their text.
  QStringList Activated;
  void SetUp() override
  {
    Frame.OnActivateLine = [this](TObject*, const QString& ALine) { Activated << ALine; };
  }
  void TearDown() override { AppContext().SetLanguage(QStringLiteral("en")); }
  int Active() const { return Frame.Pages()->ActivePageIndex(); }
  // Line numbers start at zero. The cursor lands at the start of the block, and one memo line is
  // one block.
  void PlaceCaret(TMemo* AMemo, int ALine)
  {
    QTextCursor c(AMemo->TextEdit()->document()->findBlockByNumber(ALine));
    AMemo->TextEdit()->setTextCursor(c);
  }
};

TEST_F(OutputFixture, AppendPrefixesStampsAndPicksThePage)
{
  struct Case {
    TIDEMessageKind Kind;
    const char* Prefix;
    int Page;
  };
  // Errors and warnings belong to page 0, info and success to page 1. The rows alternate between
  // them, so from the second row on each Append has to switch the page.
  const Case cases[] = {
      {mkError, "[Error] ", 0},
      {mkInfo, "[Info] ", 1},
      {mkWarning, "[Warning] ", 0},
      {mkSuccess, "[Success] ", 1},
  };
  // The stamp takes nine characters, eight for the time and one space, which is why the checks
  // below split the line at 9.
  const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d $"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Prefix);
    TMemo* memo = c.Page == 0 ? Frame.MemoMessages : Frame.MemoOut;
    Frame.Append(c.Kind, QStringLiteral("text"));
    EXPECT_EQ(Active(), c.Page);
    const QString line = memo->Lines()->Strings(memo->Lines()->Count() - 1);
    EXPECT_TRUE(stamp.match(line.left(9)).hasMatch()) << line.toStdString();
    EXPECT_EQ(line.mid(9), QString::fromUtf8(c.Prefix) + "text");
    EXPECT_EQ(memo->TextEdit()->document()->lastBlock().text(), line);
  }
  // Lines keep the language they were written in.
  AppContext().SetLanguage(QStringLiteral("tr"));
  // The error and the warning from the loop hold indexes 0 and 1 in this memo, so the new line is
  // at index 2.
  Frame.Append(mkError, QStringLiteral("x"));
  EXPECT_EQ(Frame.MemoMessages->Lines()->Strings(2).mid(9), QStringLiteral("[Hata] x"));
  EXPECT_EQ(Frame.MemoMessages->Lines()->Strings(0).mid(9), QStringLiteral("[Error] text"));
}

TEST_F(OutputFixture, ActivationReadsTheCaretsLineTrimmed)
{
  // Three lines: plain text, only spaces, and a diagnostic with spaces around it. The final line
  // break does not add a fourth.
  Frame.MemoOut->SetText(QStringLiteral("first\r\n   \r\n   Form1(4): boom  \r\n"));
  PlaceCaret(Frame.MemoOut, 1);
  Frame.MemoOut->OnDblClick.Invoke(Frame.MemoOut);
  // A line that is empty after trimming reports nothing.
  EXPECT_TRUE(Activated.isEmpty());
  PlaceCaret(Frame.MemoOut, 2);
  // The handler takes the key by reference and sets it to zero to stop the editor from acting on
  // it too. A key it does not handle, such as Tab below, keeps its value.
  quint16 key = VirtualKeys::vkReturn;
  QChar ch = u'\r';
  Frame.MemoOut->OnKeyDown.Invoke(Frame.MemoOut, key, ch, TShiftState());
  EXPECT_EQ(key, 0);  // consumed
  EXPECT_EQ(Activated, QStringList{"Form1(4): boom"});
  quint16 other = VirtualKeys::vkTab;
  Frame.MemoOut->OnKeyDown.Invoke(Frame.MemoOut, other, ch, TShiftState());
  EXPECT_EQ(other, VirtualKeys::vkTab);
  EXPECT_EQ(Activated.size(), 1);

  // The same through the editor itself: Enter on the widget, a double-click on its viewport.
  QPlainTextEdit* edit = Frame.MemoOut->TextEdit();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(edit, &enter);
  EXPECT_EQ(Activated.size(), 2);
  EXPECT_EQ(Frame.MemoOut->Lines()->Count(), 3);  // consumed: no line break typed
  // The rectangle is in viewport coordinates, as the mouse events need. It is only as wide as the
  // caret, so the point moves 8 pixels right to land inside the text.
  const QPoint first = edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(0))).center() + QPoint(8, 0);
  // A double-click reaches a widget as press, release, double-click, release. The held buttons are
  // given as they are after the event, so a release has none.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, QPointF(first), edit->viewport()->mapToGlobal(QPointF(first)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit->viewport(), &event);
  }
  // value() gives an empty string when the index is out of range, so a lost double-click fails the
  // comparison and does not stop the run.
  EXPECT_EQ(Activated.value(2), QStringLiteral("first"));
}

TEST_F(OutputFixture, CapDropsOldestLinesAndActivationFollowsTheCaret)
{
  Frame.SetMaxLines(3);
  for (int i = 0; i < 5; ++i)
    Frame.Append(mkInfo, QStringLiteral("line %1").arg(i));
  ASSERT_EQ(Frame.MemoOut->Lines()->Count(), 3);
  EXPECT_TRUE(Frame.MemoOut->Lines()->Strings(0).endsWith("line 2"));
  EXPECT_EQ(Frame.MemoOut->TextEdit()->document()->blockCount(), 3);
  // The caret went to the end with the last line.
  Frame.ActivateCaretLine(Frame.MemoOut);
  ASSERT_EQ(Activated.size(), 1);
  EXPECT_TRUE(Activated[0].endsWith("[Info] line 4"));
  PlaceCaret(Frame.MemoOut, 0);
  Frame.ActivateCaretLine(Frame.MemoOut);
  EXPECT_TRUE(Activated[1].endsWith("[Info] line 2"));
  EXPECT_EQ(kOutputMaxLines, 100000);
}

TEST_F(OutputFixture, ClearByPageAndLastError)
{
  Frame.Append(mkError, QStringLiteral("e"));
  Frame.Append(mkInfo, QStringLiteral("i"));
  Frame.SetLastErrorText(QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(Active(), 1);  // the last error text does not change the page
  // The caret ends up behind the text: 3 + 3 characters and one position for the line break,
  // although the source has both \r and \n.
  EXPECT_EQ(Frame.MemoLastError->TextEdit()->textCursor().position(), 7);
  Frame.ShowLastErrorTab();
  Frame.ClearActivePage();
  EXPECT_EQ(Frame.MemoLastError->Text(), QString());
  EXPECT_EQ(Frame.MemoOut->Lines()->Count(), 1);

  TCloudQueryTable table{{"a", "b"}, {{"1", "2"}}};
  Frame.SetCloudTabsVisible(true);
  Frame.ShowQueryResult(table);
  Frame.ShowSchema(table);
  // Selected explicitly, because ClearActivePage works on the current page and the calls above may
  // have moved it.
  Frame.Pages()->SetActivePageIndex(TFrameOutput::pgResults);
  Frame.ClearActivePage();
  // An emptied grid keeps one column and no rows, not even a header row.
  EXPECT_EQ(Frame.ResultsGrid()->ColumnCount(), 1);
  EXPECT_EQ(Frame.ResultsGrid()->RowCount(), 0);
  EXPECT_EQ(Frame.SchemaGrid()->ColumnCount(), 2);
  EXPECT_EQ(Frame.MemoOut->Lines()->Count(), 1);

  Frame.ShowMessagesTab();
  // Pressed on Messages, the button empties the output memo as well, but leaves the schema grid
  // with its two columns.
  Frame.BtnClear->OnClick.Invoke(Frame.BtnClear);
  EXPECT_EQ(Frame.MemoMessages->Lines()->Count(), 0);
  EXPECT_EQ(Frame.MemoOut->Lines()->Count(), 0);
  EXPECT_EQ(Frame.SchemaGrid()->ColumnCount(), 2);
}

TEST_F(OutputFixture, GridsAndCloudPages)
{
  EXPECT_FALSE(Frame.Pages()->PageVisible(TFrameOutput::pgResults));
  EXPECT_FALSE(Frame.Pages()->PageVisible(TFrameOutput::pgSchema));
  Frame.SetCloudTabsVisible(true);
  // The first data row has only two of six cells; the grid must show the missing ones as empty
  // text.
  TCloudQueryTable wide{{"c1", "c2", "c3", "c4", "c5", "c6"}, {{"a", "b"}, {"1", "2", "3", "4", "5", "6"}}};
  Frame.BeginQueryWait();
  EXPECT_TRUE(Frame.QueryWait().Active());
  EXPECT_EQ(Active(), TFrameOutput::pgResults);
  Frame.ShowQueryResult(wide);
  EXPECT_FALSE(Frame.QueryWait().Active());
  // This pointer is used again after later results, so the frame has to refill the same grid and
  // not replace it.
  TKitGrid* g = Frame.ResultsGrid();
  EXPECT_EQ(g->ColumnCount(), 6);
  // One fixed header row plus two data rows. Cells takes the column first, then the row.
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->Cells(5, 0), "c6");
  EXPECT_EQ(g->Cells(1, 1), "b");
  EXPECT_EQ(g->Cells(2, 1), "");
  EXPECT_EQ(g->Cells(5, 2), "6");
  EXPECT_EQ(g->ColumnWidths(0), 120);
  EXPECT_TRUE(g->Options()->ScrollBars()->ShowHorizontal());
  EXPECT_TRUE(g->Options()->Columns()->Stretch());

  // Column names without data still give the header row. Three columns do without the horizontal
  // scroll bar that six columns get.
  TCloudQueryTable narrow{{"x", "y", "z"}, {}};
  Frame.BeginSchemaWait();
  Frame.ShowSchema(narrow);
  EXPECT_EQ(Active(), TFrameOutput::pgSchema);
  EXPECT_FALSE(Frame.SchemaGrid()->Options()->ScrollBars()->ShowHorizontal());
  EXPECT_EQ(Frame.SchemaGrid()->RowCount(), 1);

  // Hiding while Schema is active selects Messages first.
  Frame.SetCloudTabsVisible(false);
  EXPECT_EQ(Active(), TFrameOutput::pgMessages);
  EXPECT_FALSE(Frame.Pages()->PageVisible(TFrameOutput::pgSchema));

  Frame.ShowQueryResult(TCloudQueryTable{});
  EXPECT_EQ(g->ColumnCount(), 1);
  EXPECT_EQ(g->RowCount(), 0);
  Frame.ShowSchema(wide);
  Frame.ClearQueryGrids();
  EXPECT_EQ(Frame.SchemaGrid()->ColumnCount(), 1);
}

TEST_F(OutputFixture, Strings)
{
  AppContext().SetLanguage(QStringLiteral("tr"));
  Frame.ApplyStrings();
  EXPECT_EQ(Frame.Pages()->Container(1)->Text(), QStringLiteral("Çıktı"));
  EXPECT_EQ(Frame.Pages()->Container(4)->Text(), QStringLiteral("Şema"));
  EXPECT_EQ(Frame.BtnClear->Text(), QStringLiteral("Temizle"));
  EXPECT_EQ(Frame.MemoOut->Hint(), QStringLiteral("Tanıya çift tıklayınca birimi açar."));
}

} // namespace

namespace {

// Lines that arrive while the panel is being destroyed are dropped, not written into memos
// that may be gone already; nothing else is touched either.
TEST(OutputDestruction, LinesDuringDestructionAreDropped)
{
  TempDataDir data;
  auto* frame = new TFrameOutput;
  frame->Append(mkInfo, QStringLiteral("kept"));
  // Called directly, this puts the frame in its destruction state while the memos still exist and
  // can be inspected.
  frame->Destroying();
  frame->Append(mkError, QStringLiteral("late"));
  frame->Clear();
  frame->SetLastErrorText(QStringLiteral("late"));
  EXPECT_EQ(frame->MemoMessages->Lines()->Count(), 0);
  EXPECT_EQ(frame->MemoOut->Lines()->Count(), 1);
  EXPECT_EQ(frame->MemoLastError->Text(), QString());
  // An accepted error would have brought Messages forward, so the unchanged page shows that the
  // late line had no side effect.
  EXPECT_EQ(frame->Pages()->ActivePageIndex(), TFrameOutput::pgOutput);
  delete frame;
}

} // namespace
