/*
 * Gives WyxPascal's unit another parser setup, directive reader and refactorer and writes its
 * debug source with braces; the code generation is inherited unchanged.
 */
#include "languages/wyxpascal/wyxobject_unit.h"

#include "languages/wyxpascal/refactor.h"
#include "languages/wyxpascal/wyxobject_syntax.h"

TwsWyxScript::TwsWyxScript(TwsScripts* collection)
    : TwsWyxPascalScript(collection, TSyntax{&SetupWyxObjectParser, &ReadWyxObjectDirective, &TzoDovidoRefactor::Create}) {}

TwsScript* TwsWyxScript::Create(TwsScripts& owner) { return new TwsWyxScript(&owner); }

QString TwsWyxScript::BuildDebugSource(const QString& varName, const QString& expression) {
  return QStringLiteral("void ____Dummy\r\n{\r\n}\r\nvar %1;\r\n{\r\n  %2 = %3;\r\n}").arg(varName, varName, expression);
}
