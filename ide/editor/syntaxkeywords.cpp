/*
 * Tells whether a word is a keyword of a language and which class a character belongs to, and
 * guesses the language of a source. The included table holds four blocks in a row, which the span
 * functions cut out using the counts from the header. The character tests read bit sets that are
 * built once, on first use.
 */
#include "ide/editor/syntaxkeywords.h"

#include "ide/editor/syntaxkeywordtable.inc"

#include <bitset>

namespace SyntaxKeywords {

// Adding a word without raising its block's count stops the build. Only the total is checked, so
// moving a word between blocks needs both counts changed by hand.
static_assert(sizeof(kSyntaxKeywordTable) / sizeof(kSyntaxKeywordTable[0]) == kTableCount,
              "keyword table size");

std::span<const char16_t* const> Table() { return {kSyntaxKeywordTable, size_t(kTableCount)}; }
std::span<const char16_t* const> PascalKeywords() { return Table().subspan(0, kPascalCount); }
std::span<const char16_t* const> CompletionWords() {
  return Table().subspan(kPascalCount, kCompletionWordCount);
}
std::span<const char16_t* const> WyxObjectKeywords() {
  return Table().subspan(kPascalCount + kCompletionWordCount, kWyxObjectCount);
}
// The blocks start at 0, 64, 68 and 112, so a changed count shifts every block after it.
std::span<const char16_t* const> SqlKeywords() {
  return Table().subspan(kPascalCount + kCompletionWordCount + kWyxObjectCount, kSqlCount);
}

}  // namespace SyntaxKeywords

namespace {

using CharSet = std::bitset<256>;

CharSet MakeSet(const char* chars) {
  CharSet s;
  // The cast keeps a negative char from becoming a huge index, on which set would throw.
  for (const char* p = chars; *p; ++p) s.set(static_cast<unsigned char>(*p));
  return s;
}

CharSet RangeSet(char from, char to) {
  CharSet s;
  for (int c = from; c <= to; ++c) s.set(size_t(c));
  return s;
}

// Member order matters: initialisation runs from top to bottom, and sets such as wyxIdentChar are
// built from those above them.
struct Classes {
  CharSet identStart = RangeSet('A', 'Z') | RangeSet('a', 'z') | MakeSet("_");
  CharSet digit = RangeSet('0', '9');
  CharSet identChar = identStart | digit;
  CharSet wyxIdentStart = identStart | MakeSet("@#");
  CharSet wyxIdentChar = wyxIdentStart | digit;
  CharSet hex = digit | RangeSet('A', 'F') | RangeSet('a', 'f');
  CharSet pascalOps = MakeSet("#$()*+,-./:;<=>@[]^");
  CharSet sqlOps = MakeSet("!%&()*+,-./;<=>^|~");
  CharSet wyxOps = MakeSet("#$&()*+,-./:;<=>@[]^|");
};

const Classes& C() {
  static const Classes classes;
  return classes;
}

// The range check must come first, since test throws for an index of 256 or more.
inline bool In(const CharSet& s, char16_t c) { return c < 256 && s.test(c); }

// Compares exactly, so a table entry containing capital letters would never match the lower-cased
// word.
bool BlockHas(std::span<const char16_t* const> block, QStringView lower) {
  for (const char16_t* w : block)
    if (lower == QStringView(w)) return true;
  return false;
}

// ASCII-only lower-casing, as the keyword lookup wants.
QString AsciiLower(QStringView s) {
  QString out(s.size(), Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    d[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
  }
  return out;
}

}  // namespace

bool IsIdentStart(char16_t c) { return In(C().identStart, c); }
bool IsIdentChar(char16_t c) { return In(C().identChar, c); }
bool IsWyxIdentStart(char16_t c) { return In(C().wyxIdentStart, c); }
bool IsWyxIdentChar(char16_t c) { return In(C().wyxIdentChar, c); }
bool IsDigitChar(char16_t c) { return In(C().digit, c); }
bool IsHexDigitChar(char16_t c) { return In(C().hex, c); }
bool IsPascalOperatorChar(char16_t c) { return In(C().pascalOps, c); }
bool IsSqlOperatorChar(char16_t c) { return In(C().sqlOps, c); }
bool IsWyxObjectOperatorChar(char16_t c) { return In(C().wyxOps, c); }

bool IsSyntaxKeyword(QStringView AWord, TSyntaxLanguage ALanguage) {
  // Longer words are rejected before any copying, so a table entry above 32 characters could never
  // be found.
  if (AWord.isEmpty() || AWord.size() > 32) return false;
  const QString lower = AsciiLower(AWord);
  switch (ALanguage) {
    case TSyntaxLanguage::slWyxObject: return BlockHas(SyntaxKeywords::WyxObjectKeywords(), lower);
    case TSyntaxLanguage::slSql: return BlockHas(SyntaxKeywords::SqlKeywords(), lower);
    default: return BlockHas(SyntaxKeywords::PascalKeywords(), lower);
  }
}

// Each marker scores once, however often it occurs, and also counts inside longer words. "void
// main() { x := 1 }" scores 3 against 2, so it is taken for WyxObject.
bool GuessIsWyxObject(const QString& ASource) {
  const QString t = AsciiLower(ASource);
  int wyx = 0, pascal = 0;
  if (t.contains(u"void ")) wyx += 3;
  if (t.contains(u"imports ")) wyx += 3;
  if (t.contains(u"program ") && ASource.contains(u'{')) wyx += 2;
  if (t.contains(u"begin")) pascal += 3;
  if (t.contains(u"procedure ")) pascal += 3;
  if (t.contains(u"end;")) pascal += 2;
  if (ASource.contains(u":=")) pascal += 2;
  return wyx > pascal;
}
