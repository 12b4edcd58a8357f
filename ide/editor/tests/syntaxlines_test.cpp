/*
 * Checks that edits made through the memo's line list reach its text, colouring and change
 * callback. One memo is carried through the whole sequence, so each expectation depends on the
 * edits before it.
 */
#include "ide/editor/tests/memo_harness.h"

TEST(SyntaxLines, HostEditsGoThroughTheMemo) {
  MemoHarness h;
  int changes = 0;
  h.memo->OnChange = [&] { ++changes; };
  TSyntaxLines& lines = h.memo->Lines();
  lines.Clear();
  lines.Add(QStringLiteral("begin"));
  lines.Add(QStringLiteral("{ open"));
  lines.Add(QStringLiteral("end;"));
  EXPECT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Text(), QStringLiteral("begin\r\n{ open\r\nend;\r\n"));
  EXPECT_GE(changes, 3);
  EXPECT_EQ(h.memo->LineTokens(2).front().Kind, TSyntaxTokenKind::stkComment);  // re-coloured
  lines.SetStrings(1, QStringLiteral("x := 1;"));
  // With the open brace replaced, the last line is no longer inside a comment.
  EXPECT_EQ(h.memo->LineTokens(2).front().Kind, TSyntaxTokenKind::stkKeyword);
  lines.Insert(0, QStringLiteral("a\nb"));  // a line with a break becomes two
  EXPECT_EQ(lines.ToStringList(), (QStringList{"a", "b", "begin", "x := 1;", "end;"}));
  lines.Delete(0);
  // An index past the end is ignored.
  lines.Delete(99);
  // The lines are now b, begin, x := 1; and end;, and the lookup ignores case.
  EXPECT_EQ(lines.IndexOf(QStringLiteral("BEGIN")), 1);
  EXPECT_EQ(lines[99], QString());
  lines.SetText(QStringLiteral("one\ntwo"));
  EXPECT_EQ(h.memo->Text(), QStringLiteral("one\r\ntwo\r\n"));
  lines.Clear();
  EXPECT_EQ(lines.Count(), 1);  // a memo always holds a line
  EXPECT_FALSE(h.memo->Model().CanUndo());  // host edits record no steps of their own
}
