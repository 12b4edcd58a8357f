// Form text to syntax tree, and back.
//
// Reading accepts what the writer writes and the usual hand-made variations: keywords in any
// case, blanks anywhere between tokens, "//" line comments, strings joined with "+" across
// lines, #NNN and #$HHHH character codes between quoted runs. A text that does not follow the
// form-text syntax raises EParserError "Line <n>: <what>" (n 1-based), and nothing is returned.
//
// Writing: two blanks of indentation per level; properties before children; integers,
// floats and identifiers as spelled; sets "[a, b]"; lists "(" with one value per line and the
// ")" after the last; collections "<" with "item ... end" blocks and the ">" after the last
// "end"; binary "{" with 32 bytes (64 hex digits) per line and the "}" after the last.
// Strings: quoted runs with '' for a quote and #N for each character below 32 (and for a
// lone surrogate); a string
// longer than 64 characters is cut into pieces of 64 characters, written after "Name =" one
// per line at the next indentation and joined with " +".
#pragma once

#include "platform/objtext/objtree.h"

// The nesting limit of objects, lists and collections in one text.
constexpr int kObjTextMaxDepth = 256;

// EParserError on bad input.
TObjNode ParseObjectText(const QString& text);

// "\r\n" between lines (the platform's text convention) unless `lineBreak` says otherwise;
// the last line is followed by a line break too.
QString WriteObjectText(const TObjNode& node, const QString& lineBreak = QStringLiteral("\r\n"));
// One property, as the lines inside an object of indentation `level` would hold it.
QString WriteObjectProperty(const TObjProperty& prop, int level, const QString& lineBreak = QStringLiteral("\r\n"));
// A string value in quoted form (no line splitting): 'It''s'#13#10'ok'.
QString QuoteFormString(const QString& s);
