/*
 * Checks the string, case, comparison, quoting and file name helpers, mostly with tables of inputs
 * and exact results. Copy, Pos, Delete, Insert and IsPathDelimiter count characters from 1, and
 * Pos returns 0 for no match. The plain case and comparison functions fold ASCII letters alone,
 * while those starting with Ansi also handle other letters. The tests are independent of each
 * other except through the process-wide default locale, which one of them changes and puts back.
 */
#include "platform/rtl/strutils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include <thread>

namespace {

// Literals in this file are UTF-8, so text outside ASCII must be decoded this way and not as
// Latin-1.
QString Q(const char* s) { return QString::fromUtf8(s); }

TEST(StrUtils, CopyPosDeleteInsert) {
  const QString abc = QStringLiteral("abc");
  EXPECT_EQ(Copy(abc, 0, 2), QStringLiteral("ab"));
  // A start below 1 is moved to 1 without shortening the count, so -5 with count 1 still gives
  // "a". For INT_MAX the end can't be computed as start plus count, since that would overflow int.
  EXPECT_EQ(Copy(abc, -5, 1), QStringLiteral("a"));
  EXPECT_EQ(Copy(abc, 4, 1), QString());
  EXPECT_EQ(Copy(abc, 2, INT_MAX), QStringLiteral("bc"));
  EXPECT_EQ(Copy(abc, 2, -1), QString());
  EXPECT_EQ(Copy(abc, 3, 5), QStringLiteral("c"));

  // An empty search text counts as not found. The optional third argument is where the search
  // starts, but the result still counts from the beginning of the text: starting at 4 finds the
  // second "c" at 6. A start below 1 or past the end gives 0.
  EXPECT_EQ(Pos(QString(), abc), 0);
  EXPECT_EQ(Pos(QStringLiteral("a"), QString()), 0);
  EXPECT_EQ(Pos(QStringLiteral("c"), QStringLiteral("abcabc")), 3);
  EXPECT_EQ(Pos(QStringLiteral("c"), QStringLiteral("abcabc"), 4), 6);
  EXPECT_EQ(Pos(QStringLiteral("C"), QStringLiteral("abc")), 0);
  EXPECT_EQ(Pos(QStringLiteral("a"), abc, 0), 0);
  EXPECT_EQ(Pos(QStringLiteral("a"), abc, 9), 0);

  const struct {
    int index, count;
    const char* out;
  } deletes[] = {{0, 1, "abcd"}, {2, 0, "abcd"}, {2, 100, "a"}, {5, 1, "abcd"},
                 {1, 1, "bcd"},  {2, 2, "ad"},   {4, 1, "abc"}, {-3, 2, "abcd"}};
  // Unlike Copy, Delete ignores an index outside the text instead of moving it to the nearest end.
  // A count that is too large just stops at the end: (2, 100) leaves "a".
  for (const auto& d : deletes) {
    QString s = QStringLiteral("abcd");
    Delete(s, d.index, d.count);
    EXPECT_EQ(s, Q(d.out)) << d.index << "," << d.count;
  }
  const struct {
    const char* sub;
    int index;
    const char* out;
  } inserts[] = {{"x", 0, "xab"}, {"x", 9, "abx"}, {"", 1, "ab"}, {"x", 2, "axb"}, {"xy", 3, "abxy"}};
  // Insert does clamp its index: 0 acts as 1 and 9 appends. Index 2 puts the text before the
  // second character.
  for (const auto& i : inserts) {
    QString s = QStringLiteral("ab");
    Insert(Q(i.sub), s, i.index);
    EXPECT_EQ(s, Q(i.out)) << i.sub << "@" << i.index;
  }
}

TEST(StrUtils, TrimCutsControlCharactersOnly) {
  EXPECT_EQ(Trim(QStringLiteral(" \t\r\n x y \x01")), QStringLiteral("x y"));
  EXPECT_EQ(Trim(QStringLiteral("\t \t ")), QString());
  EXPECT_EQ(TrimLeft(QStringLiteral("  a  ")), QStringLiteral("a  "));
  EXPECT_EQ(TrimRight(QStringLiteral("  a  ")), QStringLiteral("  a"));
  // The no-break space lies above the plain space, so Trim leaves it alone, where QString's own
  // trimming would remove it.
  const QString nbsp = QString(QChar(0xA0)) + u'a' + QChar(0xA0);
  EXPECT_EQ(Trim(nbsp), nbsp);
}

TEST(StrUtils, AsciiAndUnicodeCase) {
  const QString mixed = Q("straße é i ǆ");
  EXPECT_EQ(UpperCase(mixed), Q("STRAßE é I ǆ"));
  EXPECT_EQ(AnsiUpperCase(mixed), Q("STRAßE É I Ǆ"));  // simple mapping: ß stays, length kept
  EXPECT_EQ(AnsiUpperCase(mixed).size(), mixed.size());
  EXPECT_EQ(LowerCase(Q("ÀBC")), Q("Àbc"));
  EXPECT_EQ(AnsiLowerCase(Q("ÀBC İ")).size(), 5);
  EXPECT_EQ(AnsiLowerCase(Q("ÀBC")), Q("àbc"));
  // This letter takes two UTF-16 units, so mapping unit by unit would leave it unchanged.
  EXPECT_EQ(AnsiUpperCase(Q("𐐨x")), Q("𐐀X"));  // a letter outside the BMP
  EXPECT_EQ(UnicodeUpper(QChar(u'é')), QChar(u'É'));

  const struct {
    const char* a;
    const char* b;
    int sign;
  } texts[] = {{"a", "B", -1}, {"abc", "ABC", 0}, {"abc", "ab", 1}, {"", "", 0},
               {"é", "É", 1},  {"a_", "A_", 0},   {"[", "a", 1}};  // "a" folds to "A", which sorts below "["
  for (const auto& t : texts) {
    // Only the sign is compared in the table. The accented pair differs because this comparison
    // folds ASCII alone.
    const int r = CompareText(Q(t.a), Q(t.b));
    EXPECT_EQ((r > 0) - (r < 0), t.sign) << t.a << " vs " << t.b;
  }
  EXPECT_EQ(CompareText(Q("["), Q("a")), int(u'[') - int(u'A'));
  // The result is the difference of the first unequal code units, or of the lengths when one text
  // starts the other: "ab" against "abcd" is 2 - 4 = -2, and 'a' - 'A' is 32.
  EXPECT_EQ(CompareStr(Q("a"), Q("b")), -1);
  EXPECT_EQ(CompareStr(Q("abc"), Q("ab")), 1);
  EXPECT_EQ(CompareStr(Q("ab"), Q("abcd")), -2);
  EXPECT_EQ(CompareStr(Q("a"), Q("A")), 32);
  EXPECT_TRUE(SameText(Q("Hello"), Q("hELLO")));
  EXPECT_FALSE(SameText(Q("é"), Q("É")));
  EXPECT_TRUE(AnsiSameText(Q("é"), Q("É")));
  EXPECT_EQ(AnsiCompareText(Q("abc"), Q("ABD")), -1);
  EXPECT_EQ(AnsiCompareStr(Q("b"), Q("a")), 1);
  EXPECT_EQ(AnsiCompareStr(Q("a"), Q("a")), 0);
}

// The locale-aware comparison follows the default locale as it changes, on every thread.
TEST(StrUtils, LocaleAwareCompareFollowsTheDefaultLocale) {
  // A default-constructed QLocale takes on the current default, so this keeps the value to
  // restore. Without the restore, later tests in the same process would compare by Swedish rules.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(AnsiCompareStr(Q("ä"), Q("z")), -1);  // a-umlaut sorts with a
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  EXPECT_EQ(AnsiCompareStr(Q("ä"), Q("z")), 1);   // and after z in Swedish
  int onThread = 0;
  // A new thread must see the Swedish default as well, so comparison state kept per thread can't
  // go stale. Joining first makes onThread ready to read.
  std::thread([&] { onThread = AnsiCompareText(Q("Ä"), Q("z")); }).join();
  EXPECT_EQ(onThread, 1);
  QLocale::setDefault(saved);
  EXPECT_EQ(AnsiCompareStr(Q("b"), Q("a")), 1);
}

TEST(StrUtils, QuotingAndReplacing) {
  EXPECT_EQ(QuotedStr(Q("it's")), Q("'it''s'"));
  EXPECT_EQ(QuotedStr(QString()), Q("''"));
  EXPECT_EQ(AnsiQuotedStr(Q("a\"b"), u'"'), Q("\"a\"\"b\""));
  // Text that doesn't open with the quote, or never closes it, comes back unchanged. Anything
  // after the closing quote is dropped, so "'ab'c" gives "ab". A lone quote gives an empty string.
  const struct {
    const char* in;
    const char* out;
  } dequote[] = {{"'it''s'", "it's"}, {"abc", "abc"}, {"'abc", "'abc"}, {"'ab'c", "ab"},
                 {"''", ""},          {"", ""},       {"'", ""},       {"x'y'", "x'y'"}};
  for (const auto& d : dequote) EXPECT_EQ(AnsiDequotedStr(Q(d.in), u'\''), Q(d.out)) << d.in;
  int pos = 0;
  // pos counts from 0 here and ends just past the closing quote. The quoted part covers indexes 0
  // to 5, the doubled quote included, so it becomes 6.
  EXPECT_EQ(AnsiExtractQuotedStr(Q("'a''b' rest"), pos, u'\''), Q("a'b"));
  EXPECT_EQ(pos, 6);

  const QString s = Q("Hello hello HELLO");
  EXPECT_EQ(StringReplace(s, Q("hello"), Q("bye")), Q("Hello bye HELLO"));
  EXPECT_EQ(StringReplace(s, Q("hello"), Q("bye"), rfReplaceAll), Q("Hello bye HELLO"));
  EXPECT_EQ(StringReplace(s, Q("hello"), Q("bye"), rfIgnoreCase), Q("bye hello HELLO"));
  EXPECT_EQ(StringReplace(s, Q("hello"), Q("bye"), rfReplaceAll | rfIgnoreCase), Q("bye bye bye"));
  // Replaced text isn't searched again. Otherwise, replacing "a" with "aa" would never finish. An
  // empty search text changes nothing, for a similar reason.
  EXPECT_EQ(StringReplace(Q("aaa"), Q("a"), Q("aa"), rfReplaceAll), Q("aaaaaa"));
  EXPECT_EQ(StringReplace(Q("abc"), QString(), Q("x"), rfReplaceAll), Q("abc"));
  EXPECT_EQ(StringReplace(Q("ÉCOLE école"), Q("école"), Q("x"), rfReplaceAll | rfIgnoreCase), Q("x x"));
  EXPECT_EQ(StringOfChar(u'-', 3), Q("---"));
  EXPECT_EQ(StringOfChar(u'-', -1), QString());
}

TEST(StrUtils, IdentifiersAndSmallHelpers) {
  // Letters and digits of other scripts count, but a digit can't come first. Dots are accepted
  // only when the second argument is true, and then each part between them must be valid, so "a."
  // and ".a" fail.
  const struct {
    const char* s;
    bool valid;
  } idents[] = {{"", false},   {"_a1", true},    {"1a", false}, {"a.b", false},
                {"имя", true}, {"a b", false},   {"x١", true},  {"_", true}, {"a-b", false}};
  for (const auto& i : idents) EXPECT_EQ(IsValidIdent(Q(i.s)), i.valid) << i.s;
  EXPECT_TRUE(IsValidIdent(Q("a.b"), true));
  EXPECT_FALSE(IsValidIdent(Q("a."), true));
  EXPECT_FALSE(IsValidIdent(Q(".a"), true));
  // The last letter is a surrogate pair, which must keep its inner order or the result would be
  // invalid UTF-16.
  EXPECT_EQ(ReverseString(Q("ab𐐨")), Q("𐐨ba"));
  // Each character of the second argument separates on its own, and two in a row give an empty
  // item.
  EXPECT_EQ(SplitString(Q("a,b;;c"), Q(",;")), QStringList({"a", "b", "", "c"}));
  EXPECT_TRUE(StartsText(Q("HE"), Q("hello")));
  EXPECT_TRUE(EndsText(Q("LO"), Q("hello")));
  EXPECT_FALSE(StartsText(Q("hello!"), Q("hello")));
  EXPECT_EQ(LeftStr(Q("abc"), -1), QString());
  EXPECT_EQ(RightStr(Q("abc"), 2), Q("bc"));
}

TEST(StrUtils, FileNames) {
  const struct {
    const char* name;
    const char* path;
    const char* file;
    const char* ext;
  } cases[] = {
      {"/a/b/c.txt", "/a/b/", "c.txt", ".txt"},
      {"C:\\dir\\f.tar.gz", "C:\\dir\\", "f.tar.gz", ".gz"},
      {"dir\\sub/file", "dir\\sub/", "file", ""},
      {"C:file.x", "C:", "file.x", ".x"},
      {"a.d/noext", "a.d/", "noext", ""},
      {"plain", "", "plain", ""},
      {"", "", "", ""},
  };
  // Path plus file gives back the full name in each row. Slash, backslash and the drive colon all
  // end the path, whatever the platform. The extension starts at the last dot of the file part, so
  // the dot in "a.d/noext" doesn't count.
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(Q(c.name)), Q(c.path)) << c.name;
    EXPECT_EQ(ExtractFileName(Q(c.name)), Q(c.file)) << c.name;
    EXPECT_EQ(ExtractFileExt(Q(c.name)), Q(c.ext)) << c.name;
  }
  // ExtractFileDir drops the final delimiter except at a root, where "/" or "C:\" would otherwise
  // lose its meaning.
  EXPECT_EQ(ExtractFileDir(Q("/a/b/c.txt")), Q("/a/b"));
  EXPECT_EQ(ExtractFileDir(Q("/c.txt")), Q("/"));
  EXPECT_EQ(ExtractFileDir(Q("C:\\c.txt")), Q("C:\\"));
  EXPECT_EQ(ChangeFileExt(Q("a/b.txt"), Q(".dfm")), Q("a/b.dfm"));
  // The dot belongs to the directory, so the new extension is appended instead of replacing one.
  EXPECT_EQ(ChangeFileExt(Q("a.d/b"), Q(".dfm")), Q("a.d/b.dfm"));
  EXPECT_EQ(ChangeFileExt(Q("b.txt"), QString()), Q("b"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(Q("/tmp")), Q("/tmp/"));
  // The added delimiter follows the style already used in the path, and an empty path becomes "/".
  EXPECT_EQ(IncludeTrailingPathDelimiter(Q("C:\\tmp")), Q("C:\\tmp\\"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(Q("C:\\tmp\\")), Q("C:\\tmp\\"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(QString()), Q("/"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(Q("/tmp/")), Q("/tmp"));
  EXPECT_EQ(ExpandFileName(Q("/a/./b/../c")), Q("/a/c"));
  // Backslashes are treated as separators and come out as slashes. A relative name is resolved
  // against the current directory, while one with a drive letter is taken as absolute.
  EXPECT_EQ(ExpandFileName(Q("\\a\\b\\..\\c")), Q("/a/c"));
  EXPECT_EQ(ExpandFileName(Q("x/../y")), QDir::cleanPath(QDir::currentPath() + Q("/y")));
  EXPECT_EQ(ExpandFileName(Q("C:\\a\\..\\b")), Q("C:/b"));
  EXPECT_TRUE(IsPathDelimiter(Q("a/b"), 2));
  EXPECT_FALSE(IsPathDelimiter(Q("a/b"), 9));
}

}  // namespace
