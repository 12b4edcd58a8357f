#pragma once
// One process-wide cache of compiled regular expressions for the runtime's text rules.
//
// Patterns use the default options (ASCII \b \w \s: no Unicode properties); the rules spell
// case-insensitivity either inline ("(?i)") or through `caseInsensitive`. Thread-safe; a
// returned expression is an implicitly shared copy, so callers never hold cache memory.

#include <QRegularExpression>
#include <QString>

namespace Qv {

QRegularExpression CachedRegex(const QString& pattern, bool caseInsensitive = false);

// Whether the pattern matches anywhere in the text.
bool RegexMatches(const QString& text, const QString& pattern, bool caseInsensitive = false);

} // namespace Qv
