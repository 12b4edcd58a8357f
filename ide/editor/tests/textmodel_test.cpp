/*
 * Drives the text model directly, without a memo around it, and checks its text, caret, selection,
 * history and tokens after each call. Most cases load a small document, place the caret or a
 * selection, run one command and compare the whole text, since the commands act on the current
 * selection. The model stores text as lines and gives it back with CRLF after every line, the last
 * included, while offsets count each break as two units. Crlf and Model keep the expected and
 * starting texts short.
 */
#include "ide/editor/syntaxtextmodel.h"

#include <gtest/gtest.h>

namespace {

// A bar stands for a line break, so "a|b|" becomes a and b, each followed by CRLF. Expected text
// therefore cannot contain a literal bar.
QString Crlf(const char* s) { return QString::fromUtf8(s).replace(QStringLiteral("|"), QStringLiteral("\r\n")); }

// Loads through SetContent, not SetText, because SetText records an undo step and the history
// tests need to start from none.
TSyntaxTextModel Model(const char* text) {
  TSyntaxTextModel m;
  m.SetContent(QString::fromUtf8(text));
  return m;
}

}  // namespace

TEST(SyntaxTextModel, NewModelHoldsOneEmptyLine) {
  TSyntaxTextModel m;
  EXPECT_EQ(m.Text(), QStringLiteral("\r\n"));
  EXPECT_EQ(m.LineCount(), 1);
  EXPECT_EQ(m.SelStart(), 0);
  EXPECT_EQ(m.SelLength(), 0);
  EXPECT_FALSE(m.CanUndo());
}

// A break ends a line instead of starting another, so "a\nb" and "a\r\nb\r\n" both give two lines.
// CRLF counts as one break: "\n\r\n" is two empty lines, not three. Empty input still leaves one
// line.
TEST(SyntaxTextModel, TextSplitsAtEveryBreakKind) {
  struct Row {
    const char* in;
    const char* text;
    int lines;
  } rows[] = {{"", "|", 1},        {"a\nb", "a|b|", 2},    {"a\r\nb\r\n", "a|b|", 2}, {"a\rb\r", "a|b|", 2},
              {"a\n\n", "a||", 2}, {"\n\r\n", "||", 2},   {"x", "x|", 1}};
  for (const Row& r : rows) {
    TSyntaxTextModel m;
    m.SetText(QString::fromUtf8(r.in));
    EXPECT_EQ(m.Text(), Crlf(r.text)) << r.in;
    EXPECT_EQ(m.LineCount(), r.lines) << r.in;
  }
}

TEST(SyntaxTextModel, OffsetsCountBreaksAsTwo) {
  TSyntaxTextModel m = Model("ab\ncd");
  EXPECT_EQ(m.CaretToOffset({1, 1}), 5);
  EXPECT_EQ(m.OffsetToCaret(3), (TSyntaxCaret{0, 2}));  // on the line break
  EXPECT_EQ(m.OffsetToCaret(4), (TSyntaxCaret{1, 0}));
  EXPECT_EQ(m.OffsetToCaret(99), (TSyntaxCaret{1, 2}));
  EXPECT_EQ(m.OffsetToCaret(-4), (TSyntaxCaret{0, 0}));
  EXPECT_EQ(m.TextRange(1, 5), QStringLiteral("b\r\ncd"));
}

TEST(SyntaxTextModel, PositionsFromOutsideAreClamped) {
  TSyntaxTextModel m = Model("ab\ncd");
  m.SetCaret({-5, 0});
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 0}));
  // The line is clamped to 1 and the column to that line's length, 2.
  m.SetCaret({9, 9});
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{1, 2}));
  m.SetSelStart(999);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{1, 2}));
  m.SetSelStart(1);
  m.SetSelLength(100);
  // From offset 1 there are five units left: b, the two of the break, c and d. The break after the
  // last line cannot be selected.
  EXPECT_EQ(m.SelLength(), 5);
  EXPECT_EQ(m.SelText(), QStringLiteral("b\r\ncd"));
  m.SetSelLength(-1);
  EXPECT_FALSE(m.HasSelection());
  EXPECT_EQ(m.LineText(7), QString());
}

TEST(SyntaxTextModel, InsertNormalisesBreaks) {
  TSyntaxTextModel m;
  m.InsertText(QStringLiteral("x\ry"));
  EXPECT_EQ(m.Text(), Crlf("x|y|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{1, 1}));
}

TEST(SyntaxTextModel, BackspaceJoinsLinesAndStopsAtStart) {
  TSyntaxTextModel m = Model("ab\ncd");
  m.SetCaret({1, 0});
  EXPECT_TRUE(m.Backspace());
  EXPECT_EQ(m.Text(), Crlf("abcd|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 2}));
  m.SetCaret({0, 0});
  // A backspace that removes nothing must not leave an empty step in the history.
  const int depth = m.UndoDepth();
  EXPECT_FALSE(m.Backspace());
  EXPECT_EQ(m.UndoDepth(), depth);
}

TEST(SyntaxTextModel, UndoRestoresAndKeepsCaretClamped) {
  TSyntaxTextModel m;
  m.SetText(QStringLiteral("first"));
  m.SetText(QStringLiteral("second"));
  // Column 6 is the end of "second" but lies beyond "first", so after the undo the caret has to be
  // at column 5.
  m.SetCaret({0, 6});
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), Crlf("first|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 5}));
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(m.Text(), Crlf("second|"));
}

TEST(SyntaxTextModel, HistoryIsSixtyFourDeep) {
  TSyntaxTextModel m;
  // Each insert is a step of its own, so the 65th pushes the oldest out.
  for (int i = 0; i < 65; ++i) m.InsertText(QStringLiteral("a"));
  EXPECT_EQ(m.UndoDepth(), 64);
  while (m.Undo()) {
  }
  EXPECT_EQ(m.Text(), Crlf("a|"));  // the first keystroke can no longer be undone
}

TEST(SyntaxTextModel, SetContentStartsAnEmptyHistory) {
  // Loading another document must not leave the previous one an undo step back.
  TSyntaxTextModel m;
  m.SetContent(QStringLiteral("unit one"));
  m.InsertText(QStringLiteral("x"));
  m.SetContent(QStringLiteral("unit two"));
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo());
  EXPECT_EQ(m.Text(), Crlf("unit two|"));
  m.SetText(QStringLiteral("three"));  // the host's text setter still records a step
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), Crlf("unit two|"));
}

TEST(SyntaxTextModel, ToggleCommentRules) {
  TSyntaxTextModel all = Model("//a\n  // b");
  all.SelectRange({0, 0}, {1, 2});
  all.ToggleComment();  // every line commented: the token goes, the rest stays
  // Only the two slashes go. The second line keeps its two leading spaces and the space after the
  // token, which makes three.
  EXPECT_EQ(all.Text(), Crlf("a|   b|"));
  TSyntaxTextModel blank = Model("x\n\ny");
  blank.SelectRange({0, 0}, {1, 0});
  // The selection ends at column 0 of the last line, so that line is left out and y stays
  // uncommented.
  blank.SelectRange({0, 0}, {2, 0});
  blank.ToggleComment();  // one blank line among them: both get the token at column 0
  EXPECT_EQ(blank.Text(), Crlf("//x|//|y|"));
  TSyntaxTextModel spaced = Model("  // x");
  // With nothing selected, the command works on the caret's line.
  spaced.ToggleComment();
  EXPECT_EQ(spaced.Text(), Crlf("   x|"));
  TSyntaxTextModel sql = Model("select 1");
  sql.SetLanguage(TSyntaxLanguage::slSql);
  sql.ToggleComment();
  EXPECT_EQ(sql.Text(), Crlf("--select 1|"));
}

TEST(SyntaxTextModel, UnindentRules) {
  // Unindenting takes one tab or, at the default tab size, up to two spaces. In the last row the
  // tab ends the run of spaces, so only the single space goes.
  struct Row {
    const char* in;
    const char* out;
    bool changed;
  } rows[] = {{"   a", "| a|", true}, {"\ta", "|a|", true}, {"a", "|a|", false}, {" \ta", "|\ta|", true}};
  for (const Row& r : rows) {
    TSyntaxTextModel m = Model(r.in);
    EXPECT_EQ(m.IndentSelection(true), r.changed) << r.in;
    // The bar put in front makes leading white space easy to see and matches the out column.
    EXPECT_EQ(QStringLiteral("|") + m.Text().replace(QStringLiteral("\r\n"), QStringLiteral("|")),
              QString::fromUtf8(r.out))
        << r.in;
  }
  TSyntaxTextModel m = Model("a\nb");
  m.SetTabSize(3);
  m.SelectRange({0, 0}, {1, 1});
  m.IndentSelection(false);
  EXPECT_EQ(m.Text(), Crlf("   a|   b|"));
}

TEST(SyntaxTextModel, LineCommands) {
  TSyntaxTextModel m = Model("a\nb\nc");
  m.SetCaret({1, 1});
  m.CopySelectedLines(1);
  EXPECT_EQ(m.Text(), Crlf("a|b|b|c|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{2, 1}));
  m.MoveSelectedLines(1);
  EXPECT_EQ(m.Text(), Crlf("a|b|c|b|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{3, 1}));
  EXPECT_FALSE(m.MoveSelectedLines(1));  // already the last line
  m.SetCaret({2, 0});
  m.CopySelectedLines(-1);
  EXPECT_EQ(m.Text(), Crlf("a|b|c|c|b|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{2, 0}));
}

TEST(SyntaxTextModel, WordsAndLines) {
  TSyntaxTextModel m = Model("foo  bar.baz\nnext");
  m.SelectWordAt({0, 1});
  EXPECT_EQ(m.SelText(), QStringLiteral("foo"));
  // A run of spaces is selected as a unit, just like a word.
  m.SelectWordAt({0, 3});
  EXPECT_EQ(m.SelText(), QStringLiteral("  "));
  // The column is clamped to the line's end, where the word before it is taken. The dot separates
  // bar from baz.
  m.SelectWordAt({0, 99});
  EXPECT_EQ(m.SelText(), QStringLiteral("baz"));
  m.SetCaret({0, 0});
  // One step passes foo and the spaces after it, and stops at the start of bar.
  m.MoveCaretByWord(true, false);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 5}));
  m.SetCaret({0, 12});
  m.MoveCaretByWord(true, false);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{1, 0}));
  m.MoveCaretByWord(false, false);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 12}));
  // A line's selection includes its break, except on the last line, which has none to select.
  m.SelectLine(0);
  EXPECT_EQ(m.SelText(), QStringLiteral("foo  bar.baz\r\n"));
  m.SelectLine(1);
  EXPECT_EQ(m.SelText(), QStringLiteral("next"));
  m.SetCaret({1, 2});
  // Extending upwards puts the anchor at the end of the lower line and the caret at the start of
  // the upper one, so both lines are selected whole.
  m.ExtendLineSelection(-1);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 0}));
  EXPECT_EQ(m.Anchor(), (TSyntaxCaret{1, 4}));
}

TEST(SyntaxTextModel, SurrogatePairsStayWhole) {
  // U+1F600 is two UTF-16 units; the caret never stops between them.
  TSyntaxTextModel m;
  m.SetContent(QString::fromUtf8("a\xF0\x9F\x98\x80") + QStringLiteral("b"));
  // The pair fills columns 1 and 2, so column 2 would split it and the caret goes back to 1.
  m.SetCaret({0, 2});
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 1}));
  m.SetCaret({0, 3});
  EXPECT_TRUE(m.Backspace());
  EXPECT_EQ(m.Text(), Crlf("ab|"));
  m.SetContent(QString::fromUtf8("a\xF0\x9F\x98\x80") + QStringLiteral("b"));
  m.SetCaret({0, 1});
  m.MoveCaret(0, 1, false);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 3}));
  m.MoveCaret(0, -1, false);
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 1}));
  EXPECT_TRUE(m.DeleteForward());
  EXPECT_EQ(m.Text(), Crlf("ab|"));
}

TEST(SyntaxTextModel, ReadOnlyBlocksCommandsButNotTheHost) {
  TSyntaxTextModel m = Model("abc");
  m.SetReadOnly(true);
  EXPECT_FALSE(m.InsertText(QStringLiteral("x")));
  m.SetCaret({0, 3});
  EXPECT_FALSE(m.Backspace());
  EXPECT_FALSE(m.ToggleComment());
  EXPECT_FALSE(m.Undo());
  // The host's setter is not held back by the read-only flag.
  m.SetText(QStringLiteral("host"));
  EXPECT_EQ(m.Text(), Crlf("host|"));
}

TEST(SyntaxTextModel, SimpleFindAndReplace) {
  TSyntaxTextModel m = Model("Foo foo");
  EXPECT_TRUE(m.FindNext(QStringLiteral("foo"), false, false));
  EXPECT_EQ(m.SelStart(), 0);
  EXPECT_TRUE(m.FindNext(QStringLiteral("foo"), false, false));
  EXPECT_EQ(m.SelStart(), 4);
  EXPECT_FALSE(m.FindNext(QStringLiteral("foo"), false, false));
  // The search goes on after the match at 4, wraps to the start and passes over Foo, because case
  // now counts. It ends on the same match again.
  EXPECT_TRUE(m.FindNext(QStringLiteral("foo"), true, true));  // wraps
  EXPECT_EQ(m.SelStart(), 4);
  // The selected foo matches FOO with case ignored, so it is replaced.
  EXPECT_TRUE(m.Replace(QStringLiteral("FOO"), QStringLiteral("x"), false));
  EXPECT_EQ(m.Text(), Crlf("Foo x|"));
  EXPECT_FALSE(m.FindNext(QString(), true, true));
}

TEST(SyntaxTextModel, ReplaceRangeIsOneStepAndKeepsCaret) {
  TSyntaxTextModel m = Model("one two three");
  m.SetCaret({0, 13});
  // The replacement is two units shorter than the range, so a caret behind it moves from 13 to 11
  // and stays at the end of the text.
  m.ReplaceRange(4, 3, QStringLiteral("2"), false);
  EXPECT_EQ(m.Text(), Crlf("one 2 three|"));
  EXPECT_EQ(m.Caret(), (TSyntaxCaret{0, 11}));
  // Both ranges are offsets into the text before the call: 6 is where "three" starts in "one 2
  // three", even though the first replacement shortens the line. One undo brings both back.
  m.ReplaceRanges({{0, 3}, {6, 5}}, QStringLiteral("N"));
  EXPECT_EQ(m.Text(), Crlf("N 2 N|"));
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), Crlf("one 2 three|"));
  EXPECT_TRUE(m.Undo());
  EXPECT_EQ(m.Text(), Crlf("one two three|"));
}

TEST(SyntaxTextModel, StatesFollowEditsAcrossLines) {
  TSyntaxTextModel m = Model("a\nb\nc");
  m.SetCaret({0, 1});
  m.InsertText(QStringLiteral("{"));
  EXPECT_TRUE(m.LineEndState(0));
  EXPECT_TRUE(m.LineEndState(2));
  EXPECT_EQ(m.LineTokens(2).front().Kind, TSyntaxTokenKind::stkComment);
  m.SetCaret({2, 1});
  m.InsertText(QStringLiteral("}"));
  EXPECT_FALSE(m.LineEndState(2));
  m.Undo();
  m.Undo();
  EXPECT_FALSE(m.LineEndState(0));
  EXPECT_EQ(m.LineTokens(2).front().Kind, TSyntaxTokenKind::stkIdentifier);
  EXPECT_TRUE(m.LineTokens(5).empty());
}

// The host's line edit adds no step of its own. Undo therefore goes from the edited text straight
// to the text before the keystroke, and redo must bring the host's lines back as well.
TEST(SyntaxTextModel, HostLineEditsKeepUndoConsistent) {
  TSyntaxTextModel m = Model("a\nb");
  m.SetCaret({1, 1});
  m.InsertText(QStringLiteral("x"));  // a / bx
  m.ReplaceLines(0, 1, {QStringLiteral("A1"), QStringLiteral("A2")});
  EXPECT_EQ(m.Text(), Crlf("A1|A2|bx|"));
  EXPECT_TRUE(m.Undo());  // back to the text before the keystroke, as a whole
  EXPECT_EQ(m.Text(), Crlf("a|b|"));
  EXPECT_TRUE(m.Redo());
  EXPECT_EQ(m.Text(), Crlf("A1|A2|bx|"));
  // The count is cut to the lines there are, and removing them all leaves one empty line.
  m.ReplaceLines(0, 99, {});
  EXPECT_EQ(m.Text(), Crlf("|"));
}
