/*
 * Picks a friendly text for a raw message by testing an upper-cased copy of it against a rule
 * table, then builds the result around that text with the untouched original.
 * TranslateEngineMessage handles engine messages on its own. TranslateCompileError takes its
 * wording from the compile table, calls TranslateEngineMessage just for the position, and quotes
 * the source line below. Both get the position from FormatSourcePosition, and no state is kept
 * between calls.
 */
#include "runtime/core/error_translator.h"

#include "runtime/core/error_translator_rules.h"
#include "runtime/core/ui_language.h"

#include <QStringList>

namespace Qv {
namespace {

const QString kSourcePosition = QStringLiteral("Source position:");

// The flag is tested first and decides alone, so the groups of such a rule are not looked at.
// Groups may match anywhere in the message, in any order.
bool RuleMatches(const ErrorRules::Rule& rule, const QString& upper) {
  if (rule.WithoutAccessViolation) return !upper.contains(QLatin1String("ACCESS VIOLATION"));
  for (const auto& group : rule.AllOf) {
    bool any = false;
    for (const char16_t* p : group)
      if (upper.contains(QString::fromUtf16(p))) {
        any = true;
        break;
      }
    if (!any) return false;
  }
  return true;
}

const ErrorRules::Rule* FirstRule(const std::vector<ErrorRules::Rule>& rules, const QString& message) {
  const QString upper = AsciiUpper(message);
  for (const ErrorRules::Rule& r : rules)
    if (RuleMatches(r, upper)) return &r;
  return nullptr;
}

int NumberOr0(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

} // namespace

QString AsciiUpper(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return out;
}

QString SourceLineText(const QString& text, int line) {
  if (text.isEmpty() || line <= 0) return QString();
  QString t = text;
  // CRLF has to go first: replacing lone CRs before it would turn each CRLF into two breaks and
  // shift every later line number.
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(u'\r', u'\n');
  const QStringList lines = t.split(u'\n');
  if (line > lines.size()) return QString();
  return lines[line - 1].trimmed();
}

QString FormatSourcePosition(const QString& message, int& line, int& column) {
  line = 0;
  column = 0;
  const qsizetype at = message.indexOf(kSourcePosition);
  if (at < 0) return QString();
  QString rest = message.mid(at + kSourcePosition.size());
  const qsizetype crlf = rest.indexOf(QLatin1String("\r\n"));
  if (crlf >= 0) rest.truncate(crlf);
  rest = rest.trimmed();
  if (rest.isEmpty()) return QString();
  const qsizetype comma = rest.indexOf(u',');
  if (comma < 0) return PickUiText(QStringLiteral("Position |Konum ")) + rest;
  const QString shown = rest.left(comma) + PickUiText(QStringLiteral(", column |, Sütun ")) + rest.mid(comma + 1);
  const QStringList parts = rest.split(u',');
  if (parts.size() >= 2) {
    line = NumberOr0(parts[0]);
    column = NumberOr0(parts[1]);
  }
  return PickUiText(QStringLiteral("Line |Satır ")) + shown;
}

QString TranslateCompileError(const QString& unitName, const QString& message, const QString& sourceText) {
  const ErrorRules::Rule* rule = FirstRule(ErrorRules::CompileRules(), message);
  const QString friendly = rule ? PickUiText(QString::fromUtf16(rule->Text)) : message;
  // The prefix holds "Error" or "HATA", without which TranslateEngineMessage would return early
  // with an empty Position.
  const QString position =
      TranslateEngineMessage(PickUiText(QStringLiteral("[Compile] Error: |[Derleme] HATA: ")) + message).Position;
  QString result = QStringLiteral("Unit \"%1\": ").arg(unitName) + friendly;
  if (!position.isEmpty()) result += QStringLiteral(" (") + position + u')';
  int line = 0, column = 0;
  FormatSourcePosition(message, line, column);
  if (line > 0) {
    const QString src = SourceLineText(sourceText, line);
    if (!src.isEmpty())
      result += QStringLiteral("\r\n") + PickUiText(QStringLiteral("  Source line |  Kaynak satır ")) +
                QString::number(line) + QStringLiteral(": ") + src;
  }
  // With no matching rule, friendly is the message itself, and repeating it as detail is skipped.
  if (friendly.compare(message, Qt::CaseInsensitive) != 0)
    result += QStringLiteral("\r\n") + PickUiText(QStringLiteral("Technical detail: |Teknik ayrıntı: ")) + message;
  return result;
}

TQvTranslatedLog TranslateEngineMessage(const QString& message) {
  TQvTranslatedLog log;
  log.Summary = message;
  const QString upper = AsciiUpper(message);
  // Other messages keep lsInfo, an empty Position and their own text as Summary.
  if (!upper.contains(QLatin1String("HATA")) && !upper.contains(QLatin1String("ERROR"))) return log;
  log.Severity = lsError;
  int line = 0, column = 0;
  log.Position = FormatSourcePosition(message, line, column);
  if (const ErrorRules::Rule* rule = FirstRule(ErrorRules::EngineRules(), message)) {
    log.Summary = PickUiText(QString::fromUtf16(rule->Text));
    if (rule->AppendMessage) log.Summary += message;
  }
  if (!log.Position.isEmpty())
    log.Summary += QStringLiteral("\r\n\r\n") + PickUiText(QStringLiteral("Position: |Konum: ")) + log.Position + u'.';
  // Rules with AppendMessage have already put the original into the summary, so it is not added
  // twice.
  if (!log.Summary.contains(message))
    log.Summary += QStringLiteral("\r\n") + PickUiText(QStringLiteral("Technical detail: |Teknik ayrıntı: ")) + message;
  return log;
}

} // namespace Qv
