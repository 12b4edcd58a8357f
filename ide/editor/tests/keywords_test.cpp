/*
 * Pins the keyword table and the lookup per language, the guess between the two program languages,
 * the character classes and the state a line ends in. The tests share no state. The last one is
 * randomised: it checks SyntaxLineEndState against TokenizeSyntaxLine, which must return the same
 * state for the same line.
 */
#include "ide/editor/syntaxkeywords.h"

#include <gtest/gtest.h>

#include <QString>

TEST(SyntaxKeywords, TableHasFourBlocksInOrder) {
  using namespace SyntaxKeywords;
  // The total catches a word added or dropped inside a block, where the first and last words alone
  // would not show it.
  EXPECT_EQ(Table().size(), 257u);
  EXPECT_EQ(QStringView(PascalKeywords().front()), u"and");
  EXPECT_EQ(QStringView(PascalKeywords().back()), u"xor");
  EXPECT_EQ(QStringView(CompletionWords().front()), u"ShowMessage");
  EXPECT_EQ(QStringView(CompletionWords().back()), u"Self");
  EXPECT_EQ(QStringView(WyxObjectKeywords().front()), u"void");
  EXPECT_EQ(QStringView(WyxObjectKeywords().back()), u"array");
  EXPECT_EQ(QStringView(SqlKeywords().front()), u"add");
  EXPECT_EQ(QStringView(SqlKeywords().back()), u"xml");
}

TEST(SyntaxKeywords, LookupPerLanguageIgnoresAsciiCase) {
  // Self and ShowMessage are in the table as completion words, which does not make them keywords.
  // In the last row the accented letter is not folded to an ASCII one, so the word differs from
  // "begin".
  struct Row {
    const char16_t* word;
    TSyntaxLanguage lang;
    bool keyword;
  } rows[] = {
      {u"BEGIN", TSyntaxLanguage::slPascal, true},   {u"Procedure", TSyntaxLanguage::slPascal, true},
      {u"void", TSyntaxLanguage::slPascal, false},   {u"void", TSyntaxLanguage::slWyxObject, true},
      {u"begin", TSyntaxLanguage::slWyxObject, false}, {u"SELECT", TSyntaxLanguage::slSql, true},
      {u"datetime2", TSyntaxLanguage::slSql, true},  {u"Self", TSyntaxLanguage::slPascal, false},
      {u"ShowMessage", TSyntaxLanguage::slPascal, false}, {u"", TSyntaxLanguage::slPascal, false},
      {u"b\u00c9gin", TSyntaxLanguage::slPascal, false},
  };
  for (const Row& r : rows) EXPECT_EQ(IsSyntaxKeyword(QStringView(r.word), r.lang), r.keyword) << QString::fromUtf16(r.word).toStdString();
}

TEST(SyntaxKeywords, GuessIsWyxObject) {
  EXPECT_TRUE(GuessIsWyxObject(QStringLiteral("void main() {}")));
  EXPECT_TRUE(GuessIsWyxObject(QStringLiteral("imports x;\nprogram p; {")));
  EXPECT_FALSE(GuessIsWyxObject(QStringLiteral("begin end;")));
  EXPECT_FALSE(GuessIsWyxObject(QString()));
  // 3 + 2 for WyxObject against 3 + 2 for WyxPascal: a tie is WyxPascal.
  EXPECT_FALSE(GuessIsWyxObject(QStringLiteral("VOID program x {\nBEGIN end;")));
}

TEST(SyntaxKeywords, CharacterClassesAreAsciiOnly) {
  EXPECT_TRUE(IsIdentStart(u'_'));
  EXPECT_FALSE(IsIdentStart(u'1'));
  EXPECT_TRUE(IsWyxIdentStart(u'@'));
  EXPECT_FALSE(IsIdentChar(u'\u00e9'));
  EXPECT_FALSE(IsIdentChar(char16_t(0x0141)));  // above 255: no class
  EXPECT_TRUE(IsSqlOperatorChar(u'|'));
  EXPECT_FALSE(IsPascalOperatorChar(u'|'));
  EXPECT_TRUE(IsWyxObjectOperatorChar(u'&'));
}

#include "ide/editor/syntaxtokenizer.h"

#include <random>

TEST(SyntaxLineEndState, AgreesWithTheTokenizers) {
  // Lines built from the characters that open, close and hide comments.
  const QString alphabet = QStringLiteral("ab1 {}$(*)/'-[]N@\"#x");
  // A fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 rng(36);
  TSyntaxTokens tokens;
  for (int round = 0; round < 20000; ++round) {
    QString line;
    // Lengths run from 0 to 13, so empty lines are tried too.
    const int len = int(rng() % 14);
    for (int i = 0; i < len; ++i) line += alphabet[int(rng() % alphabet.size())];
    // Each line goes through three languages and both incoming states: 20000 * 3 * 2 = 120000
    // comparisons.
    for (TSyntaxLanguage lang : {TSyntaxLanguage::slPascal, TSyntaxLanguage::slSql, TSyntaxLanguage::slWyxObject})
      for (bool in : {false, true})
        ASSERT_EQ(SyntaxLineEndState(lang, line, in), TokenizeSyntaxLine(lang, line, in, tokens))
            << line.toStdString() << " language " << int(lang) << " in " << in;
  }
}
