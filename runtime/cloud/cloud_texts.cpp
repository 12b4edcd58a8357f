/*
 * Picks and fills bilingual texts and reads loosely typed JSON values as integers or text.
 * CloudText chooses the language first and only then lets FillPlaceholders insert arguments, so a
 * "|" inside an argument can't disturb the choice. The two JSON readers accept null pointers and
 * don't raise errors of their own for an unsuitable type, which lets callers pass the result of
 * Find directly.
 */
#include "runtime/cloud/cloud_texts.h"

#include "runtime/core/ui_language.h"

#include <cmath>

QString FillPlaceholders(QString text, std::initializer_list<QString> args) {
  qsizetype from = 0;
  for (const QString& arg : args) {
    qsizetype at = -1;
    for (qsizetype i = from; i + 1 < text.size(); ++i) {
      if (text[i] == QLatin1Char('%') && (text[i + 1] == QLatin1Char('d') || text[i + 1] == QLatin1Char('s'))) {
        at = i;
        break;
      }
    }
    // Surplus arguments are dropped; surplus placeholders stay in the text as they are.
    if (at < 0)
      break;
    text.replace(at, 2, arg);
    // Searching resumes behind the inserted text, so "HTTP %d: %s" with "404" and "%d left"
    // becomes "HTTP 404: %d left".
    from = at + arg.size();
  }
  return text;
}

QString CloudText(const char* bilingual) { return Qv::PickUiText(QString::fromUtf8(bilingual)); }
QString CloudText(const char* bilingual, const QString& a) { return FillPlaceholders(CloudText(bilingual), {a}); }
QString CloudText(const char* bilingual, const QString& a, const QString& b) {
  return FillPlaceholders(CloudText(bilingual), {a, b});
}

qint64 JsonValueAsInteger(const JsonValue* value, bool booleanAsNumber) {
  if (!value)
    return 0;
  if (value->IsBoolean())
    return booleanAsNumber && value->AsBoolean() ? 1 : 0;
  if (value->IsInteger())
    return value->AsInteger();
  if (value->IsNumber()) {
    const double d = value->AsFloat();
    // 3.0 gives 3, but 3.5 gives 0 rather than being rounded. The 9.0e18 bound lies below the
    // qint64 limit of about 9.22e18, because casting a double outside that range is undefined.
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e18 ? qint64(d) : 0;
  }
  if (value->IsString()) {
    bool ok = false;
    // " 42 " gives 42; "4.0" and digits too large for qint64 give 0.
    const qint64 n = value->AsString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
  }
  return 0;
}

QString JsonValueAsText(const JsonValue* value) {
  if (!value || value->IsNull())
    return QString();
  if (value->IsString())
    return value->AsString();
  return value->ToJson(JsonStyle::Raw);
}
