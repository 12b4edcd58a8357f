#pragma once
// The runtime's UI language ("tr" or "en") and the bilingual text helper every user-visible
// text passes through: one literal "English|Turkish", split at display time.
//
// The language is decided once (from the platform locale, or by SetUiLang) and read from any
// thread afterwards.

#include <QString>

namespace Qv {

// True when the platform's language identifier is Turkish ("tr", "tu", "tr-…", "tr_…").
bool IsTurkishLocale();
// The current code, "tr" or "en"; the first call without an earlier SetUiLang asks the locale.
QString CurrentUiLang();
// "tr" for "tr" in any case with blanks around it, "en" for anything else; the locale is no
// longer consulted afterwards.
void SetUiLang(const QString& code);
bool IsTurkishUi();
// The part after the first separator when the UI is Turkish, the part before it otherwise;
// the whole text when the separator is empty or absent.
QString PickUiText(const QString& text, const QString& separator = QStringLiteral("|"));

// Test helper: forgets the decided language, so the next CurrentUiLang asks the locale again.
void ResetUiLangForTesting();

} // namespace Qv
