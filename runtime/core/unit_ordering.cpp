/*
 * Works out which project units a script depends on, completes its uses clause and puts the units
 * in load order. Patterns are matched against a copy without strings and comments, and the offsets
 * found there are applied to the original text. OrderProjectUnits runs InsertMissingUses on each
 * unit first, so a call such as Lib.Init counts like a listed unit, then adds the units whose form
 * class is mentioned. A depth-first walk over these dependencies gives the order. The project
 * itself is not changed.
 */
#include "runtime/core/unit_ordering.h"

#include "runtime/core/pattern_cache.h"
#include "runtime/core/script_validator.h"

#include <QHash>
#include <QSet>
#include <QRegularExpressionMatchIterator>
#include <functional>

namespace Qv {
namespace {

// Group 1 is the list between "uses" and the semicolon and may span several lines. The match ends
// with the semicolon, which InsertMissingUses relies on to find the insertion point.
const QString kUsesPattern = QStringLiteral("(?im)^\\s*uses\\s+([^;]+);");

// Lower-cased identifiers of the text, each as a whole word; `dotted`: only those that a dot
// follows (after optional white space). One pass instead of one search per project unit.
QSet<QString> Identifiers(const QString& stripped, bool dotted) {
  QSet<QString> out;
  const QRegularExpression rx = CachedRegex(dotted ? QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)\\s*\\.")
                                                   : QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_]*)"));
  QRegularExpressionMatchIterator it = rx.globalMatch(stripped);
  while (it.hasNext()) out.insert(it.next().captured(1).toLower());
  return out;
}

bool IsPlainIdentifier(const QString& name) {
  return RegexMatches(name, QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
}

// Callers use positions found in the result to cut the original text, so stripping must keep every
// character at its offset.
QString Stripped(const QString& text) {
  return TQvScriptValidator::IsBasicText(text) ? TQvScriptValidator::StripBasicStringsAndComments(text)
                                               : TQvScriptValidator::StripStringsAndComments(text);
}

} // namespace

QString WithPlainSpaces(const QString& text) {
  QString t = text;
  t.replace(QChar(0x00A0), u' ');
  return t;
}

QString FormClassNameOfUnit(const TQvScriptUnit& unit) {
  if (unit.DesignResource.trimmed().isEmpty()) return QString();
  const QRegularExpressionMatch m =
      CachedRegex(QStringLiteral("(?m)^object\\s+\\S+\\s*:\\s*(\\S+)")).match(WithPlainSpaces(unit.DesignResource));
  // Without a matching header, unit "Form1" gives "TForm1". The name check below applies to both
  // sources, so callers may treat a non-empty result as an identifier.
  const QString name = m.hasMatch() ? m.captured(1) : QStringLiteral("T") + unit.UnitName.trimmed();
  if (name.size() < 2 || !RegexMatches(name, QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"))) return QString();
  return name;
}

QStringList DesignComponentNames(const QString& designText) {
  QStringList names;
  QRegularExpressionMatchIterator it =
      CachedRegex(QStringLiteral("(?im)^[ \\t]*(?:object|inherited|inline)[ \\t]+([A-Za-z_][A-Za-z0-9_]*)[ \\t]*:"))
          .globalMatch(WithPlainSpaces(designText));
  while (it.hasNext()) names << it.next().captured(1);
  return names;
}

QString InsertMissingUses(const QString& text, const QString& unitName, const TQvProject& project, TQvLineMap* map) {
  const QString stripped = Stripped(text);
  // The clause is looked for in code only, so a "uses" in a comment is not extended.
  const QRegularExpressionMatch clause = CachedRegex(kUsesPattern).match(stripped);
  const QString existing = clause.hasMatch() ? text.mid(clause.capturedStart(1), clause.capturedLength(1)) : QString();

  QStringList unitVars;
  // A cheap test that spares most texts the declaration pattern. Variables declared as TqvUnit are
  // collected because a dot after them is a member call on the variable, even when a unit has the
  // same name.
  if (stripped.toLower().contains(QLatin1String("tqvunit"))) {
    QRegularExpressionMatchIterator it =
        CachedRegex(QStringLiteral("(?im)^[ \\t]*(?:var[ \\t]+)?([A-Za-z_]\\w*(?:[ \\t]*,[ \\t]*[A-Za-z_]\\w*)*)[ \\t]*:[ \\t]*TqvUnit[ \\t]*;"))
            .globalMatch(stripped);
    while (it.hasNext())
      for (const QString& n : it.next().captured(1).split(u',')) unitVars << n.trimmed();
  }

  QStringList missing;
  const QSet<QString> dotted = Identifiers(stripped, true);
  for (const TQvScriptUnit& u : project.Units) {
    const QString n = u.UnitName.trimmed();
    if (n.isEmpty() || n.compare(unitName.trimmed(), Qt::CaseInsensitive) == 0 ||
        unitVars.contains(n, Qt::CaseInsensitive) || missing.contains(n, Qt::CaseInsensitive))
      continue;
    const QString esc = QRegularExpression::escape(n);
    // Plain names are looked up in the set gathered once for the text. Other names, such as ones
    // with non-ASCII letters, cannot be in that set and need a search of their own, with the name
    // escaped.
    if (IsPlainIdentifier(n) ? !dotted.contains(n.toLower())
                             : !RegexMatches(stripped, QStringLiteral("(?i)\\b") + esc + QStringLiteral("\\s*\\.")))
      continue;
    // Compares whole list entries between commas, so a listed "LibX" does not hide a missing
    // "Lib".
    if (!existing.isEmpty() &&
        RegexMatches(existing, QStringLiteral("(?i)(^|,)\\s*") + esc + QStringLiteral("\\s*(,|$)")))
      continue;
    missing << n;
  }
  if (missing.isEmpty()) return text;
  const QString list = missing.join(u',');
  if (clause.hasMatch()) {
    // In place, before the clause's ";": its line breaks and the lines above stay.
    const qsizetype semicolon = clause.capturedEnd(0) - 1;
    return text.left(semicolon) + u',' + list + text.mid(semicolon);
  }
  const QRegularExpressionMatch program =
      CachedRegex(QStringLiteral("(?i)^\\s*program\\s+[A-Za-z_][A-Za-z0-9_.]*\\s*;")).match(stripped);
  if (program.hasMatch()) {
    const qsizetype end = program.capturedEnd(0);
    return text.left(end) + QStringLiteral(" uses ") + list + u';' + text.mid(end);
  }
  // Only this branch adds a line; the two above insert within an existing one, so line numbers
  // stay valid and the map is left alone.
  if (map) map->InsertAtTop();
  return QStringLiteral("uses ") + list + QStringLiteral(";\r\n") + text;
}

QVector<TQvScriptUnit> OrderProjectUnits(const TQvProject& project) {
  const QVector<TQvScriptUnit>& units = project.Units;
  const qsizetype n = units.size();
  QHash<QString, qsizetype> index;
  for (qsizetype i = 0; i < n; ++i) {
    const QString key = units[i].UnitName.trimmed().toLower();
    // A later insert replaces an earlier one: with two units of the same name in any case, a uses
    // entry resolves to the later unit.
    if (!key.isEmpty()) index.insert(key, i);
  }
  QVector<QString> formClass(n);
  for (qsizetype i = 0; i < n; ++i) formClass[i] = FormClassNameOfUnit(units[i]);

  enum Mark { None, Visiting, Done };
  QVector<Mark> mark(n, None);
  QVector<TQvScriptUnit> result;
  result.reserve(n);
  // An explicit stack keeps a deep chain of units from exhausting the C++ stack.
  struct Frame {
    qsizetype Unit;
    QVector<qsizetype> Deps;
    qsizetype Next = 0;
  };
  // A unit may appear twice in the result, once from uses and once through its form class. The
  // marks in the walk make the second entry a no-op.
  auto depsOf = [&](qsizetype i) {
    QVector<qsizetype> deps;
    const QString text = InsertMissingUses(WithPlainSpaces(units[i].SourceCode), units[i].UnitName, project);
    const QString stripped = Stripped(text);
    const QRegularExpressionMatch m = CachedRegex(kUsesPattern).match(stripped);
    if (m.hasMatch()) {
      for (const QString& item : text.mid(m.capturedStart(1), m.capturedLength(1)).split(u',')) {
        // Keeps the first word of an entry, so "Lib in 'lib.pas'" resolves to "lib". Names that
        // are no project unit are ignored.
        const QString name = item.trimmed().section(u' ', 0, 0).toLower();
        auto it = index.constFind(name);
        if (it != index.constEnd() && *it != i) deps << *it;
      }
    }
    const QSet<QString> words = Identifiers(stripped, false);
    for (qsizetype j = 0; j < n; ++j) {
      // Form class names are identifiers (FormClassNameOfUnit): a whole-word lookup.
      if (j != i && !formClass[j].isEmpty() && words.contains(formClass[j].toLower())) deps << j;
    }
    return deps;
  };
  // Each unit is entered once and appended when its dependencies are used up. Starting from every
  // unit in project order also reaches those nobody depends on.
  for (qsizetype start = 0; start < n; ++start) {
    if (mark[start] != None) continue;
    QVector<Frame> stack;
    mark[start] = Visiting;
    stack.push_back({start, depsOf(start)});
    while (!stack.isEmpty()) {
      Frame& f = stack.last();
      if (f.Next < f.Deps.size()) {
        const qsizetype d = f.Deps[f.Next++];
        // Done means already placed; Visiting means the dependency closes a cycle, which is cut
        // here. With A using B and B using A, B is appended first, then A.
        if (mark[d] != None) continue;
        mark[d] = Visiting;
        // The push may reallocate the stack and invalidate f, so the loop continues at once and
        // fetches the top frame again. Next was already advanced, so the frame later resumes at
        // its following dependency.
        stack.push_back({d, depsOf(d)});
        continue;
      }
      mark[f.Unit] = Done;
      result.push_back(units[f.Unit]);
      stack.removeLast();
    }
  }
  // A Main unit may be placed early when another unit depends on it, so it is moved only after the
  // walk. Both lists keep the walk's order.
  QVector<TQvScriptUnit> ordered, mains;
  for (const TQvScriptUnit& u : result)
    (u.UnitName.trimmed().compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0 ? mains : ordered).push_back(u);
  ordered += mains;
  return ordered;
}

int LineFromValidatorMessage(const QString& entry) {
  const qsizetype at = entry.indexOf(QStringLiteral("satır "));
  if (at < 0) return 0;
  // Skips the six characters of "satır ", so "satır 12)" yields 12. A number too large for int
  // fails to convert and gives 0, the same as no number.
  qsizetype i = at + 6, start = i;
  while (i < entry.size() && entry[i] >= u'0' && entry[i] <= u'9') ++i;
  if (i == start) return 0;
  bool ok = false;
  const int v = entry.mid(start, i - start).toInt(&ok);
  return ok ? v : 0;
}

} // namespace Qv
