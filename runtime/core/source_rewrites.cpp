/*
 * Rewrites text on its way into and out of the script engine. Sources get uniform line ends,
 * replaced calls and adjusted form and class directives; form designs have their event lines
 * gathered into one list; engine messages have stack dumps cut and line numbers corrected. The
 * functions work on strings and keep no project state. What ties them together is line counting: a
 * rewrite that adds a line records it in a TQvLineMap, and MapSourcePosition later uses that map
 * to turn engine lines back into stored ones.
 */
#include "runtime/core/source_rewrites.h"

#include "runtime/core/error_translator.h"
#include "runtime/core/pattern_cache.h"
#include "runtime/core/script_validator.h"

#include <QRegularExpressionMatchIterator>
#include <QStringList>

namespace Qv {
namespace {

const QString kStackContent = QStringLiteral("Stack content is:");
const QString kSourcePosition = QStringLiteral("Source position:");
const QString kCrLf = QStringLiteral("\r\n");

// Replaces every match of rx in text by what `make` returns for it.
template <typename F>
QString ReplaceEach(const QString& text, const QRegularExpression& rx, F make) {
  // Copies the text between matches unchanged and puts the result of `make` in place of each
  // match; `last` is the end of the previous match. It stays 0 only when nothing matched, because
  // the patterns passed in never match an empty string.
  QString out;
  qsizetype last = 0;
  QRegularExpressionMatchIterator it = rx.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += make(m);
    last = m.capturedEnd();
  }
  if (last == 0) return text;
  out += QStringView(text).mid(last);
  return out;
}

// Accepts "object Button1" and a bare "object", but not "objects": the word must end the text or
// be followed by a space character.
bool StartsWithWord(const QString& t, QLatin1String word) {
  if (!t.startsWith(word, Qt::CaseInsensitive)) return false;
  return t.size() == word.size() || t[word.size()].isSpace();
}

} // namespace

QString NormalizeScriptSource(const QString& text) {
  QString s = text;
  // The order matters. Pairs become a single line feed first, or their carriage return would turn
  // into a second line break in the next step. "a\r\nb\rc" ends up as "a\r\nb\r\nc".
  s.replace(kCrLf, QLatin1String("\n"));
  s.replace(u'\r', u'\n');
  s.replace(QLatin1String("\n"), kCrLf);
  // Only calls in code are rewritten: the stripped text has the same positions.
  const QString stripped = TQvScriptValidator::StripStringsAndComments(s);
  const QRegularExpression rx = CachedRegex(QStringLiteral("\\.Items\\s*\\.\\s*Add\\s*\\("), true);
  QString out;
  qsizetype last = 0;
  QRegularExpressionMatchIterator it = rx.globalMatch(stripped);
  // Matches are found in the stripped text but the pieces are copied from `s`, which works only
  // because both have the same length. `Box.Items.Add('x')` becomes `Box.AddItem('x')`, and the
  // same words inside a string stay untouched.
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(s).mid(last, m.capturedStart() - last);
    out += QLatin1String(".AddItem(");
    last = m.capturedEnd();
  }
  if (last == 0) return s;
  out += QStringView(s).mid(last);
  return out;
}

// Drops everything after the stack marker up to the next "Source position:", or to the end if
// there is none. "Failed. Stack content is: 1 2 Source position: 4,2" keeps "Failed. Stack content
// is: [REDACTED]." and, on a new line, "Source position: 4,2". Redacting the result again leaves
// it as it is.
QString RedactStackContent(const QString& text) {
  const qsizetype p = text.indexOf(kStackContent);
  if (p < 0) return text;
  QString out = text.left(p) + kStackContent + QStringLiteral(" [REDACTED].");
  const qsizetype sp = text.indexOf(kSourcePosition, p);
  if (sp >= 0) out += kCrLf + text.mid(sp);
  return out;
}

// Expects the handler to be a single plain identifier, as in "OnClick = Button1Click"; a quoted or
// dotted value is refused. Either output pointer may be null, and both stay untouched when the
// line does not match.
bool ParseDfmEventLine(const QString& line, QString* event, QString* handler) {
  static const QRegularExpression eventRx =
      CachedRegex(QStringLiteral("^(On[A-Z][A-Za-z0-9_]*)\\s*=\\s*([A-Za-z_][A-Za-z0-9_]*)$"));
  const QRegularExpressionMatch m = eventRx.match(line.trimmed());
  if (!m.hasMatch()) return false;
  if (event) *event = m.captured(1);
  if (handler) *handler = m.captured(2);
  return true;
}

// Takes the event lines out of a form design and lists them as "owner.event=handler" rows right
// below the first line. An "OnClick = Button1Click" inside Button1 gives the row
// 'Button1.OnClick=Button1Click'. The stack holds the names of the open objects, so its top is the
// owner of the current line. Blank input is returned as it came.
QString ExtractDfmEvents(const QString& formText, const QString& unitName) {
  if (formText.trimmed().isEmpty()) return formText;
  const QString fallback = unitName.trimmed();
  QString t0 = formText;
  t0.replace(kCrLf, QLatin1String("\n"));
  t0.replace(u'\r', u'\n');
  QStringList lines = t0.split(u'\n');
  // Text that ends in a line break splits into one extra empty entry, which would come out as an
  // additional blank line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  QStringList stack, output, events;
  bool inSavedEvents = false;
  for (const QString& line : lines) {
    const QString t = line.trimmed();
    // Skips a list already present, up to the line that holds only ")". The new list is built
    // solely from the event lines met in this pass.
    if (inSavedEvents) {
      if (t == u")") inSavedEvents = false;
      continue;
    }
    if (t.startsWith(QLatin1String("SaveEvents.Strings"), Qt::CaseInsensitive)) {
      inSavedEvents = true;
      continue;
    }
    if (StartsWithWord(t, QLatin1String("object")) || StartsWithWord(t, QLatin1String("inherited")) ||
        StartsWithWord(t, QLatin1String("inline"))) {
      QString head = t.section(u':', 0, 0);
      head = head.mid(head.indexOf(u' ')).trimmed();
      stack.push_back(head);
      output << line;
      continue;
    }
    // Collection items close with "end" too: they keep the owner above them.
    if (t.compare(QLatin1String("item"), Qt::CaseInsensitive) == 0) {
      stack.push_back(stack.isEmpty() ? fallback : stack.last());
      output << line;
      continue;
    }
    if (t.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
      if (!stack.isEmpty()) stack.removeLast();
      output << line;
      continue;
    }
    QString event, handler;
    if (ParseDfmEventLine(t, &event, &handler)) {
      // The form can appear as Form1, under the unit's name or as Self. All three become "Self",
      // so its rows have one owner name.
      QString owner = stack.isEmpty() ? fallback : stack.last();
      if (owner.compare(QLatin1String("Form1"), Qt::CaseInsensitive) == 0 ||
          owner.compare(fallback, Qt::CaseInsensitive) == 0 || owner.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0)
        owner = QStringLiteral("Self");
      if (!handler.isEmpty() && !owner.isEmpty()) events << QStringLiteral("%1.%2=%3").arg(owner, event, handler);
      // On a component, a click or tap line is replaced by HitTest = True with the same
      // indentation. Other event lines leave nothing behind.
      if (owner != u"Self" && (event.compare(QLatin1String("OnClick"), Qt::CaseInsensitive) == 0 ||
                               event.compare(QLatin1String("OnTap"), Qt::CaseInsensitive) == 0)) {
        qsizetype lead = 0;
        while (lead < line.size() && line[lead].isSpace()) ++lead;
        output << line.left(lead) + QStringLiteral("HitTest = True");
      }
      continue;
    }
    output << line;
  }
  if (!events.isEmpty() && !output.isEmpty()) {
    QStringList block;
    block << QStringLiteral("  SaveEvents.Strings = (");
    for (const QString& e : events) block << QStringLiteral("    '") + e + u'\'';
    block << QStringLiteral("  )");
    // Index 0 is the first line of the design, so the block lands directly under it; the growing
    // index keeps the rows in order.
    for (qsizetype i = 0; i < block.size(); ++i) output.insert(1 + i, block[i]);
  }
  QString result;
  for (const QString& l : output) result += l + kCrLf;
  return result;
}

namespace {

// The "L,C" run after "Source position:" at `at`: its start and end in the message.
bool PositionRun(const QString& message, qsizetype at, qsizetype& start, qsizetype& end) {
  // Skips blanks, then takes digits, commas and blanks together, so the run may end in blanks that
  // callers have to trim. False means that no position follows the marker.
  qsizetype i = at + kSourcePosition.size();
  while (i < message.size() && (message[i] == u' ' || message[i] == u'\t')) ++i;
  start = i;
  while (i < message.size() && (message[i] == u' ' || message[i] == u'\t' || message[i] == u',' || message[i].isDigit()))
    ++i;
  end = i;
  return end > start;
}

void SplitRun(const QString& run, int& line, int& col) {
  // "12,5" gives 12 and 5, and "12" gives 12 and 0. A part that is not a number becomes 0.
  const QString t = run.trimmed();
  const qsizetype comma = t.indexOf(u',');
  bool ok = false;
  line = (comma < 0 ? t : t.left(comma)).trimmed().toInt(&ok);
  if (!ok) line = 0;
  col = comma < 0 ? 0 : t.mid(comma + 1).trimmed().toInt(&ok);
  if (!ok) col = 0;
}

} // namespace

QString AdjustErrorLine(const QString& message, const QString& scriptText) {
  const qsizetype at = message.indexOf(kSourcePosition);
  if (at < 0 || scriptText.isEmpty()) return message;
  qsizetype start = 0, end = 0;
  if (!PositionRun(message, at, start, end)) return message;
  int line = 0, col = 0;
  SplitRun(message.mid(start, end - start), line, col);
  if (line > 1 && SourceLineText(scriptText, line).isEmpty() && !SourceLineText(scriptText, line - 1).isEmpty())
    return message.left(start) + QStringLiteral("%1,%2").arg(line - 1).arg(col) + message.mid(end);
  return message;
}

namespace {

// Maps the line of each "L,C" run after `marker` (one that starts a line only, when
// `lineStart`) to its stored line.
QString MapPositionRuns(const QString& message, const QString& marker, bool lineStart, const TQvLineMap& map) {
  // Searching resumes behind each replacement, so a line that has been mapped is not mapped a
  // second time. Only the number before the comma changes: if the map leads 12 to 10, "12,5"
  // becomes "10,5".
  QString out = message;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = out.indexOf(marker, from);
    if (at < 0) break;
    qsizetype i = at + marker.size();
    if (lineStart && at > 0 && out[at - 1] != u'\n' && out[at - 1] != u'\r') {
      from = i;
      continue;
    }
    while (i < out.size() && (out[i] == u' ' || out[i] == u'\t')) ++i;
    const qsizetype start = i;
    while (i < out.size() && (out[i] == u' ' || out[i] == u'\t' || out[i] == u',' || out[i].isDigit())) ++i;
    const qsizetype end = i;
    if (end <= start) {
      from = at + marker.size();
      continue;
    }
    const QString run = out.mid(start, end - start);
    const QString trimmed = run.trimmed();
    const qsizetype comma = trimmed.indexOf(u',');
    bool ok = false;
    const int line = (comma < 0 ? trimmed : trimmed.left(comma)).trimmed().toInt(&ok);
    if (!ok) {
      from = end;
      continue;
    }
    const QString rest = comma < 0 ? QString() : trimmed.mid(comma);
    const QString replaced = QString::number(map.ToStored(line)) + rest;
    // Keep the blanks that ended the run (they separate it from what follows).
    const qsizetype tail = run.size() - (run.indexOf(trimmed) + trimmed.size());
    out = out.left(start) + replaced + run.right(tail) + out.mid(end);
    from = start + replaced.size();
  }
  return out;
}

} // namespace

QString MapSourcePosition(const QString& message, const TQvLineMap& map) {
  if (map.IsEmpty()) return message;
  // The engine's run-time errors end in a row of their own ("Position: L, C") below the
  // "Source position:" one: both name the line.
  return MapPositionRuns(MapPositionRuns(message, kSourcePosition, false, map), QStringLiteral("Position:"), true,
                         map);
}

// Reads the class from the first "object" line that starts in column one, so indented child
// objects do not count: "object Form1: TMain" gives "TMain". Without such a line the name is "T"
// plus the unit name.
QString FormClassNameOfDesign(const QString& designText, const QString& unitName) {
  const QRegularExpressionMatch m =
      CachedRegex(QStringLiteral("(?m)^object\\s+\\S+\\s*:\\s*(\\S+)")).match(designText);
  if (m.hasMatch()) return m.captured(1);
  return QStringLiteral("T") + unitName;
}

// An existing directive keeps its second part and gets the given class name. The pattern also
// takes in a leading "//", so a directive that is already commented out does not collect more
// slashes.
QString ApplyFormDirective(const QString& source, const QString& formClassName, const QString& unitName,
                           TQvLineMap& map) {
  if (RegexMatches(source, QStringLiteral("\\{\\$FORM\\s"))) {
    const QRegularExpression rx =
        CachedRegex(QStringLiteral("(?://[ \\t]*)?\\{\\$FORM\\s*([^,\\}]+?)\\s*,\\s*([^\\}]+?)\\s*\\}"), true);
    return ReplaceEach(source, rx, [&](const QRegularExpressionMatch& m) -> QString {
      return QStringLiteral("//{$FORM ") + formClassName + QStringLiteral(", ") + m.captured(2);
    });
  }
  // The new first row pushes every source line down by one. The map has to know, or later errors
  // would name a line one too far down.
  map.InsertAtTop();
  return QStringLiteral("//{$FORM %1, %2").arg(formClassName, unitName) + kCrLf + source;
}

QString ApplyClassDirectives(const QString& source) {
  // The braced form must go first: it turns `{$CLASS T{Foo}}` into `//{$CLASS TFoo}`. The general
  // pattern below stops at the first closing brace, so it would capture "T{Foo" and leave a stray
  // brace behind.
  QString s = ReplaceEach(
      source,
      CachedRegex(QStringLiteral("(?://[ \\t]*)?\\{\\$CLASS\\s+T\\{([A-Za-z_][A-Za-z0-9_]*)\\}\\s*\\}?"), true),
      [](const QRegularExpressionMatch& m) -> QString { return QStringLiteral("//{$CLASS T") + m.captured(1) + u'}'; });
  if (RegexMatches(s, QStringLiteral("\\{\\$CLASS\\s"))) {
    s = ReplaceEach(s, CachedRegex(QStringLiteral("(?://[ \\t]*)?\\{\\$CLASS\\s*([^\\}]+?)\\s*\\}"), true),
                    [](const QRegularExpressionMatch& m) -> QString { return QStringLiteral("//{$CLASS ") + m.captured(1) + u'}'; });
  }
  return s;
}

bool HasClassDirective(const QString& source) { return RegexMatches(source, QStringLiteral("\\{\\$CLASS\\s"), true); }

// Broader than HasClassDirective: "$CLASS" counts anywhere in the text, with no opening brace
// before it or space after it.
bool IsClassUnitText(const QString& source) { return AsciiUpper(source).contains(QLatin1String("$CLASS")); }

} // namespace Qv
