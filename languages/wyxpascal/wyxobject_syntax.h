// WyxObject: the brace twin of WyxPascal. The same rules, numbers and code generation; 14
// grammar lines, the reserved words, three operators and the directive reader differ.
#pragma once

#include "languages/wyxpascal/grammar_directives.h"

#include <QString>
#include <QStringList>

class TNoTerminalNode;
class TwsSyntaxParser;

// The grammar text, one rule per line with CR LF after each (73 rules, numbered as WyxPascal's).
QString WyxObjectGrammarText();
QStringList WyxObjectGrammarLines();
// The numbers of the rules whose text differs from WyxPascal's.
const QList<int>& WyxObjectChangedRules();
// Grammar, the <id> accept check, the string delimiter and the comments.
void SetupWyxObjectParser(TwsSyntaxParser& parser);

// The 32 reserved words, lower case, in their fixed order.
const QStringList& WyxObjectReservedWords();
bool IsWyxObjectReservedWord(const QString& text);
// As WyxPascal's check, with WyxObject's reserved words: a reserved word only as a member name.
bool WyxObjectAcceptId(TNoTerminalNode* node);

// A WyxObject comment always starts with its opener ("//", "/*", "(*"), so a directive is a
// comment whose text right after the opener begins with "{$FORM" or "{$CLASS":
// "//{$FORM TMainForm, MainForm.dfm}", "//{$CLASS TCounter}". The argument is the text after
// the first blank, trimmed, without a closing "}"; a class name is taken as written.
TWyxDirective ReadWyxObjectDirective(const QString& remark);
