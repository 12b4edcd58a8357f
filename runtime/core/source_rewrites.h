#pragma once
// The text rewrites a unit passes before the engine sees it, and the message clean-ups of
// the runtime's log. Pure functions.

#include "runtime/core/line_map.h"

#include <QString>

namespace Qv {

// Line breaks to CRLF; ".Items . Add (" to ".AddItem(" outside strings and comments.
QString NormalizeScriptSource(const QString& text);
// Everything after "Stack content is:" becomes " [REDACTED]."; a following "Source position:"
// part survives on its own line.
QString RedactStackContent(const QString& text);
// One event line of a form text, spaces around it aside: "On", an ASCII capital letter and
// ASCII identifier characters, "=", one bare ASCII identifier («OnClick = Button1Click»;
// «Online = True» is a property). The IDE's model reads form texts by the same rule.
bool ParseDfmEventLine(const QString& line, QString* event, QString* handler);
// Moves a form text's event bindings into its SaveEvents list (see the .cpp for the rules).
QString ExtractDfmEvents(const QString& formText, const QString& unitName);
// Moves a "Source position:" that points at a blank line after code up to that code line.
QString AdjustErrorLine(const QString& message, const QString& scriptText);
// Rewrites every "Source position: L,C" of the message, and every "Position: L, C" that starts
// a line (the engine's own row of a run-time error), to the stored line of L.
QString MapSourcePosition(const QString& message, const TQvLineMap& map);

// The class name a form text declares ("object Form1: TForm1"), else "T" + unit name.
QString FormClassNameOfDesign(const QString& designText, const QString& unitName);
// Form directive of a form unit: rewritten in place, or a "//{$FORM TClass, Unit" line put on
// top (recorded in `map`).
QString ApplyFormDirective(const QString& source, const QString& formClassName, const QString& unitName,
                           TQvLineMap& map);
// Class directives become comments ("//{$CLASS TName}").
QString ApplyClassDirectives(const QString& source);
// The text names a class directive ("{$CLASS " in any case) - the unit loads as WyxPascal.
bool HasClassDirective(const QString& source);
// The ASCII upper-cased text contains "$CLASS".
bool IsClassUnitText(const QString& source);

} // namespace Qv
