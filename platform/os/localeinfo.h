#pragma once
// Facts about the user's locale.

#include <QString>

namespace LocaleInfo {

// The platform's language identifier, e.g. "tr_TR" or "en_US" (from the system locale).
QString CurrentLangId();
// The two-letter (or three-letter) language code, lower case, e.g. "tr"; empty when unknown.
QString LanguageCode();
// True when the identifier (trimmed) is "tr" or "tu" ignoring case, or begins with "tr-" or "tr_".
bool IsTurkishLangId(const QString& langId);
// IsTurkishLangId of CurrentLangId.
bool IsTurkishLocale();

} // namespace LocaleInfo
