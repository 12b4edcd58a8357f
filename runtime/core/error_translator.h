#pragma once
// Turns the engine's terse error texts into messages a platform user can act on, in the
// current UI language, with the source line they point at and the original text kept as
// technical detail. Pure functions: text in, text out.

#include <QString>

enum TQvLogSeverity { lsInfo, lsWarning, lsError };

struct TQvTranslatedLog {
  TQvLogSeverity Severity = lsInfo;
  QString Summary;   // already in the current UI language; possibly several lines
  QString Position;  // "Line 3, column 7" and the like; empty when unknown
};

namespace Qv {

// Line n (1-based) of the text, trimmed; empty for an empty text, n < 1 or too few lines.
QString SourceLineText(const QString& text, int line);
// The position text of a message's "Source position:" part, with its line and column.
QString FormatSourcePosition(const QString& message, int& line, int& column);
// The line the runtime logs for a unit that fails to compile.
QString TranslateCompileError(const QString& unitName, const QString& message, const QString& sourceText);
TQvTranslatedLog TranslateEngineMessage(const QString& message);

// Upper-casing in which only the letters a-z change.
QString AsciiUpper(const QString& text);

} // namespace Qv
