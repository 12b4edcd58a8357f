// The unit directives of Basic, read from comments that begin with "#":
// "#FORM TMainForm, MainForm.dfm" makes the unit a script form, "#CLASS TName" a script class.
#pragma once

#include "languages/wyxpascal/grammar_directives.h"

#include <QString>

class TwsSyntaxParser;

// The text of a remark from its first to its last position (opener and closer included).
QString BasicRemarkText(const TwsSyntaxParser& parser, int startPos, int finalPos);
// Reads one remark; a remark that begins with neither "#FORM" nor "#CLASS" gives kind None.
TWyxDirective ReadBasicDirective(const QString& remark);
