#pragma once
// The script language of a plain code unit, guessed from keywords (the project carries no
// language tag per unit).

#include <QString>

enum TQvScriptLanguage { slWyxObject, slWyxPascal, slBasic };

namespace Qv {

// Each keyword pattern scores at most 1 for its language (word boundaries, any case):
// Basic sub/dim/elseif/imports, WyxObject void, WyxPascal begin/procedure. Basic only when it
// beats both; then WyxPascal when it beats WyxObject; else WyxObject.
TQvScriptLanguage DetectLanguage(const QString& sourceCode);

} // namespace Qv
