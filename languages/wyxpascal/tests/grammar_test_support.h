// Helpers shared by the WyxPascal grammar tests.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

#include "engine/compiler/parser.h"
#include "languages/wyxpascal/grammar.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Row and column (1-based) of a 0-based offset into the lines joined with CR LF, as compile
// errors report them: past the end is (line count + 1, 1); a column beyond the line's end is
// cut back to its length.
inline void RowColOf(const QStringList& lines, int offset, int& row, int& col) {
  qsizetype total = 0;
  for (const QString& l : lines) total += l.size() + 2;
  if (offset >= total) {
    row = int(lines.size()) + 1;
    col = 1;
    return;
  }
  row = 0;
  col = 0;
  qsizetype start = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const qsizetype len = lines[i].size();
    if (start <= offset && offset <= start + len + 1) {
      row = i + 1;
      col = int(std::min<qsizetype>(offset - start + 1, len));
      return;
    }
    start += len + 2;
  }
}

inline const char* ResultName(TSyntaxResult r) {
  switch (r) {
    case srNotDefined: return "srNotDefined";
    case srCorrect: return "srCorrect";
    case srIncomplete: return "srIncomplete";
    case srOverFlow: return "srOverFlow";
    case srIncorrect: return "srIncorrect";
  }
  return "?";
}

// A parser set up as a WyxPascal unit sets up its own.
struct WyxParser {
  TwsSyntaxParser parser;
  WyxParser() { SetupWyxPascalParser(parser); }
  TParsingResults Parse(const QString& source) {
    parser.SetStringsText(source);
    return parser.CheckLanguage();
  }
  bool Accepts(const QString& source) { return Parse(source).Result == srCorrect; }
};
