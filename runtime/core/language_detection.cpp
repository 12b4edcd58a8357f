/*
 * Guesses a unit's language by counting which keywords occur in its text, comments and strings
 * included.
 */
#include "runtime/core/language_detection.h"

#include "runtime/core/pattern_cache.h"

namespace Qv {
namespace {

int Score(const QString& text, std::initializer_list<const char*> words) {
  int score = 0;
  for (const char* w : words)
    if (RegexMatches(text, QStringLiteral("\\b%1\\b").arg(QLatin1String(w)), true)) ++score;
  return score;
}

} // namespace

TQvScriptLanguage DetectLanguage(const QString& sourceCode) {
  const int basic = Score(sourceCode, {"sub", "dim", "elseif", "imports"});
  const int object = Score(sourceCode, {"void"});
  const int pascal = Score(sourceCode, {"begin", "procedure"});
  // A tie is no win: one "dim" and one "begin" score 1 to 1, so the unit counts as WyxPascal.
  if (basic > object && basic > pascal) return slBasic;
  if (pascal > object) return slWyxPascal;
  return slWyxObject;
}

} // namespace Qv
