/*
 * Runs a find session against a real text model and checks what it selects, counts and replaces.
 * The session holds the search settings and works on the model's caret and selection, so the place
 * of the caret decides both the next match and the ordinal in the status. A recorded range must
 * follow later edits of the model, including the session's own replacements. Offsets count each
 * line break as two units, CR and LF.
 */
#include "ide/editor/editorfindsession.h"
#include "ide/editor/syntaxtextmodel.h"

#include <gtest/gtest.h>

namespace {

// Expected texts end in "|" because the model's Text() closes the last line with a line break too.
QString Crlf(const char* s) { return QString::fromUtf8(s).replace(QStringLiteral("|"), QStringLiteral("\r\n")); }

// The model is declared before the session because members are built in that order and the session
// takes the model in its constructor; it also outlives the session.
struct Fixture {
  explicit Fixture(const char* text) : session(model) { model.SetContent(QString::fromUtf8(text)); }
  TSyntaxTextModel model;
  TEditorFindSession session;
};

}  // namespace

TEST(EditorFindSession, StatusStepsAndReplaceAll) {
  Fixture f("foo bar\nbar foo\nfoobar");
  const int last = f.model.LineCount() - 1;
  f.model.SetCaret({last, f.model.LineLength(last)});
  f.session.FindText = QStringLiteral("foo");
  EXPECT_EQ(f.session.Status(), (TEditorFindStatus{0, 3}));
  // The status text holds two wordings split by "|". A caret outside any match has ordinal 0,
  // shown as a dash, while no matches at all gives plain zeros.
  EXPECT_EQ(EditorFindStatusText(f.session.Status()), QString::fromUtf8("\u2014 of 3|\u2014 / 3"));
  f.session.WholeWord = true;
  EXPECT_EQ(f.session.Status(), (TEditorFindStatus{0, 2}));
  QString err;
  EXPECT_TRUE(f.session.FindNext(true, err));  // wraps to the first
  EXPECT_EQ(f.model.SelStart(), 0);
  EXPECT_EQ(f.session.Status(), (TEditorFindStatus{1, 2}));
  EXPECT_TRUE(f.session.FindPrevious(true, err));  // wraps to the last
  EXPECT_EQ(f.model.SelStart(), 13);
  f.session.ReplaceText = QStringLiteral("baz");
  const int depth = f.model.UndoDepth();
  EXPECT_EQ(f.session.ReplaceAll(err), 2);
  EXPECT_EQ(f.model.Text(), Crlf("baz bar|bar baz|foobar|"));
  EXPECT_EQ(f.model.UndoDepth(), depth + 1);  // one step
  EXPECT_EQ(EditorFindStatusText(f.session.Status()), QStringLiteral("0 of 0|0 / 0"));
  EXPECT_TRUE(f.model.Undo());
  EXPECT_EQ(f.model.Text(), Crlf("foo bar|bar foo|foobar|"));
}

TEST(EditorFindSession, ThousandReplacementsAreOneStep) {
  QString text;
  for (int i = 0; i < 1000; ++i) text += QStringLiteral("x%1 ").arg(i % 10);
  TSyntaxTextModel model;
  model.SetContent(text);
  TEditorFindSession session(model);
  session.FindText = QStringLiteral("x");
  session.ReplaceText = QStringLiteral("yy");
  int changes = 0;
  // Hooked up after the content is loaded, so only the replacement is counted. Loading itself
  // leaves no undo step, which is why CanUndo is False after a single undo.
  model.OnChange = [&] { ++changes; };
  QString err;
  EXPECT_EQ(session.ReplaceAll(err), 1000);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(model.Undo());
  EXPECT_EQ(model.Text(), text + QStringLiteral("\r\n"));
  EXPECT_FALSE(model.CanUndo());
}

TEST(EditorFindSession, RangeFollowsEdits) {
  // "aa [foo foo] foo": the range holds the two middle words.
  Fixture f("aa foo foo foo");
  f.model.SelectRange({0, 3}, {0, 10});
  f.session.RecordSelection();
  f.session.InSelection = true;
  f.session.FindText = QStringLiteral("foo");
  EXPECT_EQ(f.session.Status().Total, 2);
  // Typing before the range moves it.
  f.model.SetCaret({0, 0});
  f.model.InsertText(QStringLiteral("zz"));
  // The range was 3 to 10; two letters typed at 0 shift its start to 5 and leave the length at 7.
  EXPECT_EQ(f.session.RangeStart(), 5);
  EXPECT_EQ(f.session.RangeLength(), 7);
  // A longer replacement grows it: only the two inside are replaced, nothing outside.
  f.session.ReplaceText = QStringLiteral("longer");
  QString err;
  EXPECT_EQ(f.session.ReplaceAll(err), 2);
  EXPECT_EQ(f.model.Text(), Crlf("zzaa longer longer foo|"));
  // Each replacement adds three letters, so the length goes from 7 to 13; the next round leaves "s
  // s", length 3.
  EXPECT_EQ(f.session.RangeLength(), 13);
  // A shorter one shrinks it again; Replace All a second time still stays inside.
  f.session.FindText = QStringLiteral("longer");
  f.session.ReplaceText = QStringLiteral("s");
  EXPECT_EQ(f.session.ReplaceAll(err), 2);
  EXPECT_EQ(f.model.Text(), Crlf("zzaa s s foo|"));
  EXPECT_EQ(f.session.RangeLength(), 3);
  f.session.FindText = QStringLiteral("foo");
  EXPECT_EQ(f.session.ReplaceAll(err), 0);
  // Deleting across the range's end clips it; deleting it all leaves an empty range that finds nothing.
  f.model.SelectRange({0, 7}, {0, 10});
  f.model.DeleteSelection();
  EXPECT_EQ(f.session.RangeLength(), 2);
  f.model.SelectRange({0, 2}, {0, 8});
  f.model.DeleteSelection();
  EXPECT_EQ(f.session.RangeLength(), 0);
  f.session.FindText = QStringLiteral("a");
  EXPECT_EQ(f.session.Status().Total, 0);
  EXPECT_FALSE(f.session.FindNext(true, err));
}

TEST(EditorFindSession, EmptyRecordedRangeMeansTheWholeText) {
  Fixture f("one two one");
  // Nothing is selected, so an empty range is recorded. It does not restrict the search, unlike a
  // range that edits have emptied.
  f.session.RecordSelection();
  f.session.InSelection = true;
  f.session.FindText = QStringLiteral("one");
  EXPECT_EQ(f.session.Status().Total, 2);
}

TEST(EditorFindSession, EmptyMatchesStepOn) {
  Fixture f("a\nb\nc");
  f.session.Regex = true;
  f.session.FindText = QStringLiteral("(?m)^");
  QString err;
  std::vector<int> lines;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(f.session.FindNext(true, err));
    lines.push_back(f.model.Caret().Line);
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 0, 1}));  // from the caret at line 0 on, wrapping
  f.session.ReplaceText = QStringLiteral("> ");
  EXPECT_EQ(f.session.ReplaceAll(err), 3);
  EXPECT_EQ(f.model.Text(), Crlf("> a|> b|> c|"));
  f.session.FindText = QStringLiteral("x*");
  f.session.ReplaceText = QString();
  // Both the matches and the replacement are empty, so the text does not change, and the loop ends
  // only because the search moves on after each empty match.
  EXPECT_GT(f.session.ReplaceAll(err), 0);  // ends
}

TEST(EditorFindSession, InvalidPatternReportsTheEnginesMessage) {
  Fixture f("a(b");
  f.session.Regex = true;
  f.session.FindText = QStringLiteral("(");
  QString err;
  EXPECT_FALSE(f.session.FindNext(true, err));
  EXPECT_FALSE(err.isEmpty());
  // -1 sets a pattern that does not compile apart from 0, a valid one without matches. Status has
  // no error to give and reports zeros.
  EXPECT_EQ(f.session.ReplaceAll(err), -1);
  EXPECT_FALSE(err.isEmpty());
  EXPECT_EQ(f.session.Status(), (TEditorFindStatus{0, 0}));
}

TEST(EditorFindSession, ReplaceCurrentReplacesTheSelectedMatchAndMovesOn) {
  Fixture f("cat cat cat");
  f.session.FindText = QStringLiteral("cat");
  f.session.ReplaceText = QStringLiteral("dog");
  QString err;
  EXPECT_FALSE(f.session.ReplaceCurrent(err));  // nothing selected yet: only finds
  EXPECT_EQ(f.model.SelText(), QStringLiteral("cat"));
  EXPECT_TRUE(f.session.ReplaceCurrent(err));
  EXPECT_EQ(f.model.Text(), Crlf("dog cat cat|"));
  // After the replacement the next match is selected at once: "dog " takes 4 units, so it starts
  // at 4.
  EXPECT_EQ(f.model.SelStart(), 4);
  f.model.Undo();
  EXPECT_EQ(f.model.Text(), Crlf("cat cat cat|"));
}

TEST(EditorFindSession, AWrapBackToTheOnlyEmptyMatchKeepsIt) {
  Fixture f("only line");
  f.session.Regex = true;
  f.session.FindText = QStringLiteral("^");
  QString err;
  EXPECT_TRUE(f.session.FindNext(true, err));
  EXPECT_EQ(f.model.Caret(), (TSyntaxCaret{0, 0}));
  // Here the only match is the one at the caret. It is passed over at first, but accepted when the
  // search wraps round to it.
  EXPECT_TRUE(f.session.FindNext(true, err));
  EXPECT_EQ(f.model.Caret(), (TSyntaxCaret{0, 0}));
  EXPECT_FALSE(f.session.FindNext(false, err));  // without wrap there is nothing further
  EXPECT_EQ(f.session.Status(), (TEditorFindStatus{1, 1}));
}
