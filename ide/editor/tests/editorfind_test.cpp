/*
 * Checks the stateless search functions of the editor on short strings whose matches can be
 * counted by hand. The same options drive stepping forward and backward, counting, the ordinal of
 * a position and the ranges for a replacement, in plain and in regex mode. Failures come back
 * through the error text, which is how a broken pattern is told from one that is simply not found.
 */
#include "ide/editor/editorfind.h"

#include <gtest/gtest.h>

namespace {

TEditorFindOptions Opt(bool cs = false, bool word = false, bool re = false) { return {cs, word, re}; }

}  // namespace

TEST(EditorFind, ForwardAndBackwardPositions) {
  struct Row {
    bool forward;
    // Start is 0-based while the reported Index is 1-based, which leaves 0 free for "not found".
    // In "xabab" the matches begin at 0-based 1 and 3. Forward from 2 therefore gives 4, and a
    // negative start counts as 0. Backward takes the last match beginning before start: from 3
    // that is Index 2, from 4 it is Index 4.
    int start;
    int index;  // 0 = not found
  } rows[] = {{true, 2, 4}, {true, 9, 0}, {true, -3, 2}, {false, 3, 2}, {false, 4, 4}, {false, 0, 0}, {false, 99, 4}};
  for (const Row& r : rows)
    for (bool re : {false, true}) {
      TEditorFindMatch m;
      QString err;
      const bool found = r.forward ? EditorFindForward(QStringLiteral("xabab"), QStringLiteral("ab"), r.start, Opt(false, false, re), m, err)
                                   : EditorFindBackward(QStringLiteral("xabab"), QStringLiteral("ab"), r.start, Opt(false, false, re), m, err);
      EXPECT_EQ(found, r.index != 0) << r.forward << " " << r.start << " regex " << re;
      EXPECT_EQ(m.Index, r.index) << r.forward << " " << r.start << " regex " << re;
      EXPECT_EQ(m.Length, r.index ? 2 : 0);
      EXPECT_TRUE(err.isEmpty());
    }
}

TEST(EditorFind, WholeWordAndCase) {
  QString err;
  struct Row {
    const char* text;
    const char* pattern;
    TEditorFindOptions opt;
    int count;
  } rows[] = {
      {"the cat sat", "cat", Opt(false, true), 1}, {"cat_x", "cat", Opt(false, true), 0},
      {"\xC3\xA9" "cat", "cat", Opt(false, true), 1}, {"ABC", "abc", Opt(false), 1},
      {"ABC", "abc", Opt(true), 0},                {"aaaa", "aa", Opt(), 3},
      {"ABC abc", "abc", Opt(false, false, true), 2}, {"ABC abc", "abc", Opt(true, false, true), 1},
      {"cat catx", "cat", Opt(false, true, true), 1}, {"stra\xC3\x9F" "e", "STRASSE", Opt(), 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(EditorCountMatches(QString::fromUtf8(r.text), QString::fromUtf8(r.pattern), r.opt, err), r.count)
        << r.text << " / " << r.pattern;
}

TEST(EditorFind, EmptyPatternFindsNothing) {
  // Match, error and counters start with stale values to show that an empty pattern resets them
  // and does not just return early.
  TEditorFindMatch m{true, 5, 5};
  QString err = QStringLiteral("old");
  EXPECT_FALSE(EditorFindForward(QStringLiteral("abc"), QString(), 0, Opt(), m, err));
  EXPECT_FALSE(m.Found);
  EXPECT_EQ(m.Index, 0);
  EXPECT_TRUE(err.isEmpty());
  int ord = 9, count = 9;
  EXPECT_FALSE(EditorMatchOrdinal(QStringLiteral("abc"), QString(), 0, Opt(), ord, count, err));
  EXPECT_EQ(ord, 0);
  EXPECT_EQ(count, 0);
}

TEST(EditorFind, OrdinalIsTheLastMatchHoldingThePosition) {
  int ord = 0, count = 0;
  QString err;
  EXPECT_TRUE(EditorMatchOrdinal(QStringLiteral("aaaa"), QStringLiteral("aa"), 1, Opt(), ord, count, err));
  EXPECT_EQ(count, 3);
  // Position 1 lies in the matches at 0 and at 1, and the later one counts. Below, position 2 of
  // "ab ab" is just past the first match, whose end is exclusive, so the ordinal is 0 although the
  // call succeeds.
  EXPECT_EQ(ord, 2);
  EXPECT_TRUE(EditorMatchOrdinal(QStringLiteral("ab ab"), QStringLiteral("ab"), 2, Opt(), ord, count, err));
  EXPECT_EQ(ord, 0);
  // An empty match holds the position it stands at.
  EXPECT_TRUE(EditorMatchOrdinal(QStringLiteral("a\r\nb\r\n"), QStringLiteral("(?m)^"), 3, Opt(false, false, true), ord, count, err));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ord, 2);
}

TEST(EditorFind, RegexErrorsComeBackAsText) {
  TEditorFindMatch m;
  QString err;
  EXPECT_FALSE(EditorFindForward(QStringLiteral("a(b"), QStringLiteral("("), 0, Opt(false, false, true), m, err));
  EXPECT_FALSE(err.isEmpty());
  // The count is 0 for a broken pattern as well, so only the error text tells the two cases apart.
  EXPECT_EQ(EditorCountMatches(QStringLiteral("abc"), QStringLiteral("(a"), Opt(false, false, true), err), 0);
  EXPECT_TRUE(err.contains(QStringLiteral("missing closing parenthesis"))) << err.toStdString();
}

TEST(EditorFind, RunawayPatternEndsWithTheEnginesMessage) {
  // Nested quantifiers on a text that almost matches: the match limit stops the engine.
  const QString text = QString(40, u'a') + QStringLiteral("!");
  QString err;
  TEditorFindMatch m;
  // Forty letters split into ones and twos in 165,580,141 ways, and the final "!" makes each of
  // them fail.
  EXPECT_FALSE(EditorFindForward(text, QStringLiteral("^(a|aa)+$"), 0, Opt(true, false, true), m, err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(m.Found);
}

TEST(EditorFind, EmptyMatchesAdvanceByCodePoints) {
  QString err;
  // A surrogate pair is one code point: an empty pattern-match between its halves never occurs.
  const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
  // The text has four code units: a at 0, the pair at 1 and 2, b at 3. Empty matches stand at 0,
  // 1, 3 and at the end, 4.
  EXPECT_EQ(EditorCountMatches(text, QStringLiteral("x*"), Opt(false, false, true), err), 4);
  EXPECT_TRUE(err.isEmpty());
  std::vector<std::pair<int, int>> ranges;
  EXPECT_TRUE(EditorCollectReplaceRanges(text, QStringLiteral("x*"), 0, int(text.size()), Opt(false, false, true), ranges, err));
  ASSERT_EQ(ranges.size(), 4u);
  EXPECT_EQ(ranges[1].first, 1);
  EXPECT_EQ(ranges[2].first, 3);
}

TEST(EditorFind, ReplaceRangesStayInTheScopeAndDoNotOverlap) {
  QString err;
  std::vector<std::pair<int, int>> ranges;
  EXPECT_TRUE(EditorCollectReplaceRanges(QStringLiteral("aaaa foo aaa"), QStringLiteral("aa"), 0, 12, Opt(), ranges, err));
  // Ranges are 0-based start and length. Unlike the count, each search resumes after the previous
  // match, so "aaaa" gives two ranges and not three.
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 2}, {2, 2}, {9, 2}}));
  EXPECT_TRUE(EditorCollectReplaceRanges(QStringLiteral("foo foo foo"), QStringLiteral("foo"), 2, 7, Opt(), ranges, err));
  // The first "foo" begins before the scope and the last one runs past its end, so only the middle
  // one is taken. The vector is reused, so each call must replace its old content.
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{4, 3}}));
  // In a scope the pattern sees only the scope's text: ^ matches at its start.
  EXPECT_TRUE(EditorCollectReplaceRanges(QStringLiteral("xab"), QStringLiteral("^a"), 1, 2, Opt(false, false, true), ranges, err));
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_FALSE(EditorCollectReplaceRanges(QStringLiteral("x"), QStringLiteral("[x"), 0, 1, Opt(false, false, true), ranges, err));
  EXPECT_FALSE(err.isEmpty());
}
