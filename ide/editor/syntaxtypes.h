// Shared value types of the code editor: languages, caret positions and tokens.
// Lines and columns are 0-based; columns count UTF-16 code units.
#pragma once

#include <cstdint>
#include <vector>

enum class TSyntaxLanguage : uint8_t { slPascal, slWyxObject, slSql };

struct TSyntaxCaret {
  int Line = 0;
  int Col = 0;
  friend bool operator==(const TSyntaxCaret&, const TSyntaxCaret&) = default;
};

// Orders two positions by line, then column: <0, 0 or >0.
inline int CompareCarets(const TSyntaxCaret& a, const TSyntaxCaret& b) {
  if (a.Line != b.Line) return a.Line < b.Line ? -1 : 1;
  if (a.Col != b.Col) return a.Col < b.Col ? -1 : 1;
  return 0;
}

enum class TSyntaxTokenKind : uint8_t {
  stkText,
  stkKeyword,
  stkIdentifier,
  stkNumber,
  stkString,
  stkComment,
  stkDirective,
  stkOperator,
};

// One token of a line: never empty; the tokens of a line cover it exactly once, in column order.
struct TSyntaxToken {
  TSyntaxTokenKind Kind = TSyntaxTokenKind::stkText;
  int StartCol = 0;
  int Len = 1;
  friend bool operator==(const TSyntaxToken&, const TSyntaxToken&) = default;
};

using TSyntaxTokens = std::vector<TSyntaxToken>;
