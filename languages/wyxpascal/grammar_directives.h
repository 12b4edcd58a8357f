// The unit directives of WyxPascal, read from comments the parser hands out as remarks:
// "//{$FORM TMainForm, MainForm.dfm}" makes the unit a script form, "//{$CLASS TName}" a
// script class.
#pragma once

#include <QString>

class TwsSyntaxParser;

enum class TWyxDirectiveKind { None, Form, Class };

struct TWyxDirective {
  TWyxDirectiveKind Kind = TWyxDirectiveKind::None;
  QString ClassName;
  QString FileName;  // form directives only
  // The compile error to report when the directive is malformed, empty otherwise. The
  // directive is still declared with what was read (a silent compile goes on with it).
  QString Error;
};

// The text of a remark: the whole comment, opener and closer included.
QString WyxPascalRemarkText(const TwsSyntaxParser& parser, int startPos, int finalPos);
// Reads one remark; a remark without "{$FORM" or "{$CLASS" gives kind None.
TWyxDirective ReadWyxPascalDirective(const QString& remark);
