/*
 * Looks for member accesses in script text whose names nobody has declared, by pattern matching
 * rather than parsing. BuildKnownIdentifiers must come first: it creates the tables, the register
 * calls then add each unit's own names, and FindUnknownMembers checks against the result. Until
 * the tables exist, registering and checking do nothing. Both work on text whose strings and
 * comments are blanked, and one mutex guards the shared tables.
 */
#include "runtime/core/script_validator.h"

#include "engine/scripter/scripter.h"
#include "runtime/core/language_detection.h"
#include "runtime/core/pattern_cache.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpressionMatchIterator>
#include <QSet>
#include <memory>

namespace {

// The names in all three are trimmed and lower-cased, so lookups must go through Lower as well.
// KnownMembers also contains every name found in UnitMembers.
struct Tables {
  QSet<QString> KnownMembers;
  QHash<QString, QSet<QString>> UnitMembers;
  QSet<QString> FormUnits;  // lower-cased names of the units that have a form
};

// Must be held for as long as a reference from TheTables is in use, since a rebuild replaces the
// object behind it.
QMutex& TablesLock() {
  static QMutex lock;
  return lock;
}

// Absent until the first BuildKnownIdentifiers.
std::unique_ptr<Tables>& TheTables() {
  static std::unique_ptr<Tables> tables;
  return tables;
}

// Folds A to Z only and leaves other letters as they are: "ÜRÜN" becomes "ÜrÜn".
QString Lower(const QString& s) {
  QString out = s;
  for (QChar& c : out)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return out;
}

const QString kIdent = QStringLiteral("[A-Za-z_][A-Za-z0-9_]*");

// A name declared in a unit also becomes known globally, so it is accepted after a qualifier whose
// type cannot be determined. A null `unit` records it globally only.
void AddName(Tables& t, QSet<QString>* unit, const QString& name) {
  const QString n = Lower(name.trimmed());
  if (n.isEmpty()) return;
  t.KnownMembers.insert(n);
  if (unit) unit->insert(n);
}

template <typename F>
void EachMatch(const QString& text, const QString& pattern, F f) {
  QRegularExpressionMatchIterator it = Qv::CachedRegex(pattern).globalMatch(text);
  while (it.hasNext()) f(it.next());
}

} // namespace

void TQvScriptValidator::BuildKnownIdentifiers(const QStringList& memberNames) {
  QMutexLocker guard(&TablesLock());
  auto& t = TheTables();
  // Starts from nothing, so units registered earlier are lost and have to be registered again
  // after a rebuild.
  t = std::make_unique<Tables>();
  for (const QString& n : memberNames) AddName(*t, nullptr, n);
}

void TQvScriptValidator::BuildKnownIdentifiers(TwsCustomScripter& scripter) {
  QStringList names;
  TwsClasses* classes = scripter.Classes();
  for (int i = 0; classes && i < classes->Count(); ++i) {
    TwsClass* c = classes->GetItem(i);
    // Classes with a blank name are passed over together with their members.
    if (!c || c->Name().trimmed().isEmpty()) continue;
    for (int p = 0; p < c->Properties().Count(); ++p) names << c->Properties()[p]->Name();
    for (int m = 0; m < c->Methods().Count(); ++m) names << c->Methods()[m]->Name();
  }
  // The lock is taken inside this call. Holding it here already would deadlock, as the mutex is
  // not recursive.
  BuildKnownIdentifiers(names);
}

void TQvScriptValidator::ResetForTesting() {
  QMutexLocker guard(&TablesLock());
  TheTables().reset();
}

// Overwrites strings and comments with spaces, character for character, and keeps the line feeds.
// Offsets and line numbers in the result therefore still fit the source. When braces delimit code
// blocks, neither "{" nor "(*" opens a comment.
QString TQvScriptValidator::StripStringsAndComments(const QString& source) {
  // A WyxPascal unit declares functions too ("function F(x: Integer)"): there "{" still opens
  // a comment, or a commented-out call would block a valid project.
  const bool braceSyntax =
      (Qv::RegexMatches(source, QStringLiteral("(?im)^\\s*(void|function)\\s+[A-Za-z_][A-Za-z0-9_]*\\s*\\(")) ||
       Qv::RegexMatches(source, QStringLiteral("(?m)^\\s*\\{\\s*$"))) &&
      Qv::DetectLanguage(source) != slWyxPascal;
  enum State { Normal, Line, Brace, ParenStar, SlashStar, String } state = Normal;
  QString out = source;
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = source[i];
    const QChar next = i + 1 < n ? source[i + 1] : QChar();
    switch (state) {
      case Normal:
        if (c == u'/' && next == u'/') {
          out[i] = u' ';
          state = Line;
        } else if (c == u'/' && next == u'*') {
          out[i] = out[i + 1] = u' ';
          ++i;
          state = SlashStar;
        } else if (!braceSyntax && c == u'{') {
          out[i] = u' ';
          state = Brace;
        } else if (!braceSyntax && c == u'(' && next == u'*') {
          out[i] = out[i + 1] = u' ';
          ++i;
          state = ParenStar;
        } else if (c == u'\'') {
          out[i] = u' ';
          state = String;
        }
        break;
      case Line:
        if (c == u'\n') state = Normal;
        else out[i] = u' ';
        break;
      case Brace:
        // Comments do not nest: the first closing brace ends the comment, whatever was opened
        // inside it.
        if (c == u'}') {
          out[i] = u' ';
          state = Normal;
        } else if (c != u'\n') {
          out[i] = u' ';
        }
        break;
      case ParenStar:
      case SlashStar: {
        const QChar close = state == ParenStar ? u')' : u'/';
        if (c == u'*' && next == close) {
          out[i] = out[i + 1] = u' ';
          ++i;
          state = Normal;
        } else if (c != u'\n') {
          out[i] = u' ';
        }
        break;
      }
      case String:
        // A doubled quote is a quote inside the string. In 'it''s' the middle pair is blanked and
        // the string continues up to the last quote.
        if (c == u'\'' && next == u'\'') {
          out[i] = out[i + 1] = u' ';
          ++i;
        } else if (c == u'\'') {
          out[i] = u' ';
          state = Normal;
        } else if (c != u'\n') {
          out[i] = u' ';
        }
        break;
    }
  }
  return out;
}

// The counterpart for Basic, with the same length and line guarantee. Strings use double quotes,
// comments start with an apostrophe, "#" or REM, and neither continues past the end of its line.
QString TQvScriptValidator::StripBasicStringsAndComments(const QString& source) {
  QString out = source;
  const qsizetype n = source.size();
  bool inString = false, inComment = false;
  bool statementStart = true;  // only blanks since the line start or a ":"
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = source[i];
    if (c == u'\n') {
      inString = inComment = false;
      statementStart = true;
      continue;
    }
    if (inComment) {
      out[i] = u' ';
      continue;
    }
    if (inString) {
      // A doubled quote stays inside the string, so both characters are consumed together.
      if (c == u'"' && i + 1 < n && source[i + 1] == u'"') {
        out[i] = out[i + 1] = u' ';
        ++i;
      } else {
        if (c == u'"') inString = false;
        out[i] = u' ';
      }
      continue;
    }
    if (c == u'"') {
      out[i] = u' ';
      inString = true;
      statementStart = false;
    } else if (c == u'\'' || c == u'#') {
      out[i] = u' ';
      inComment = true;
    } else if (statementStart && (c == u'R' || c == u'r') && i + 3 < n &&
               QStringView(source).mid(i, 4).compare(QLatin1String("REM "), Qt::CaseInsensitive) == 0) {
      out[i] = u' ';
      inComment = true;
    } else if (c == u':') {
      // A colon separates statements, so the next word may be REM.
      statementStart = true;
    } else if (c != u' ' && c != u'\t' && c != u'\r') {
      statementStart = false;
    }
  }
  return out;
}

bool TQvScriptValidator::IsBasicText(const QString& source) { return Qv::DetectLanguage(source) == slBasic; }

namespace {

QString StripFor(const QString& source, bool basic) {
  return basic ? TQvScriptValidator::StripBasicStringsAndComments(source)
               : TQvScriptValidator::StripStringsAndComments(source);
}

void AddSplit(Tables& t, QSet<QString>* unit, const QString& list) {
  for (const QString& part : list.split(u',')) AddName(t, unit, part);
}

} // namespace

// Collects the names a unit declares so that later checks accept them. The patterns cover
// routines, typed fields and variables, untyped variables and constants, plus Sub and Dim for
// Basic. Detection and stripping need no tables and are done before the lock is taken.
void TQvScriptValidator::RegisterUserDeclaredNames(const QString& unitName, const QString& source) {
  const bool basic = IsBasicText(source);
  const QString stripped = StripFor(source, basic);
  QMutexLocker guard(&TablesLock());
  auto& t = TheTables();
  if (!t) return;
  const QString key = Lower(unitName.trimmed());
  // Indexing creates the entry, so the unit is recognised as a qualifier even if it declares
  // nothing. The pointer stays valid because the code below adds to the sets but never to
  // UnitMembers itself.
  QSet<QString>* unit = key.isEmpty() ? nullptr : &t->UnitMembers[key];
  // An optional class prefix is skipped: "procedure TForm1.Click" registers Click.
  EachMatch(stripped,
            QStringLiteral("(?im)^[ \\t]*(?:procedure|function|void)\\s+(?:%1\\.)?(%1)").arg(kIdent),
            [&](const QRegularExpressionMatch& m) { AddName(*t, unit, m.captured(1)); });
  // Takes the whole list before the colon, so "a, b: Integer;" registers both. The semicolon is
  // required, and a generic argument such as "TList<Integer>" may precede it.
  EachMatch(stripped,
            QStringLiteral("(%1(?:\\s*,\\s*%1)*)\\s*:\\s*%1(?:\\s*<[^;]+>)?\\s*;").arg(kIdent),
            [&](const QRegularExpressionMatch& m) { AddSplit(*t, unit, m.captured(1)); });
  // Covers declarations without a type, such as "var a, b;", which the previous pattern misses for
  // lack of a colon.
  EachMatch(stripped,
            QStringLiteral("(?im)^[ \\t]*var[ \\t]+(%1(?:[ \\t]*,[ \\t]*%1)*)[ \\t]*(?:;|$)").arg(kIdent),
            [&](const QRegularExpressionMatch& m) { AddSplit(*t, unit, m.captured(1)); });
  // The type is optional: "const Max = 10" and "const Max: Integer = 10" both register Max.
  EachMatch(stripped, QStringLiteral("(?im)^[ \\t]*const[ \\t]+(%1)[ \\t]*(?::[^=;]+)?=").arg(kIdent),
            [&](const QRegularExpressionMatch& m) { AddName(*t, unit, m.captured(1)); });
  if (basic) {
    EachMatch(stripped,
              QStringLiteral("(?im)^[ \\t]*(?:(?:public|private)[ \\t]+)?(?:sub|function)[ \\t]+(%1)").arg(kIdent),
              [&](const QRegularExpressionMatch& m) { AddName(*t, unit, m.captured(1)); });
    EachMatch(stripped, QStringLiteral("(?im)^[ \\t]*dim[ \\t]+([^\\r\\n:]*)"), [&](const QRegularExpressionMatch& m) {
      // Only the leading identifier of each item counts: "Dim a As Integer, b(10)" registers a and
      // b.
      for (const QString& item : m.captured(1).split(u',')) {
        const QRegularExpressionMatch id = Qv::CachedRegex(QStringLiteral("^\\s*(%1)").arg(kIdent)).match(item);
        if (id.hasMatch()) AddName(*t, unit, id.captured(1));
      }
    });
  }
}

// For callers that already have the names and need no text scan; the names go into the same two
// sets.
void TQvScriptValidator::RegisterUnitNames(const QString& unitName, const QStringList& names) {
  QMutexLocker guard(&TablesLock());
  auto& t = TheTables();
  if (!t) return;
  const QString key = Lower(unitName.trimmed());
  QSet<QString>* unit = key.isEmpty() ? nullptr : &t->UnitMembers[key];
  for (const QString& n : names) AddName(*t, unit, n);
}

void TQvScriptValidator::RegisterFormUnit(const QString& unitName) {
  QMutexLocker guard(&TablesLock());
  auto& t = TheTables();
  if (!t) return;
  const QString key = Lower(unitName.trimmed());
  if (key.isEmpty()) return;
  t->UnitMembers[key];  // a unit-qualified name, even when the unit declares nothing
  t->FormUnits.insert(key);
}

// Answers false for an unknown unit too, so false alone does not show that the unit is registered.
bool TQvScriptValidator::UnitDeclaresName(const QString& unitName, const QString& name) {
  QMutexLocker guard(&TablesLock());
  auto& t = TheTables();
  if (!t) return false;
  auto it = t->UnitMembers.constFind(Lower(unitName.trimmed()));
  return it != t->UnitMembers.constEnd() && it->contains(Lower(name.trimmed()));
}

// Appends one message to `result` for each distinct unknown member and leaves earlier entries in
// place. What is checked depends on the word before the dot: a unit name, a variable declared with
// a T type, or anything else.
void TQvScriptValidator::FindUnknownMembers(const QString& unitName, const QString& source, QStringList& result,
                                            const std::function<int(int)>& lineOf) {
  const QString stripped = StripFor(source, IsBasicText(source));
  QMutexLocker guard(&TablesLock());
  auto& t = TheTables();
  if (!t) return;
  QHash<QString, QString> types;
  // Maps variables to their class names, so "Btn: TButton;" gives btn the type TButton. Scopes are
  // ignored: if a name is declared twice, the later type wins.
  EachMatch(stripped, QStringLiteral("(%1(?:\\s*,\\s*%1)*)\\s*:\\s*(T%1)\\s*;").arg(kIdent),
            [&](const QRegularExpressionMatch& m) {
              for (const QString& n : m.captured(1).split(u',')) types.insert(Lower(n.trimmed()), m.captured(2));
            });
  QSet<QString> reported;
  int line = 1;
  qsizetype counted = 0;
  // The qualifier is optional because of chains and calls: "A.B.C" matches as A.B and then as .C
  // with no qualifier, and so does the part after "F()".
  const QRegularExpression rx = Qv::CachedRegex(QStringLiteral("(%1)?\\.(%1)").arg(kIdent));
  QRegularExpressionMatchIterator it = rx.globalMatch(stripped);
  auto report = [&](const QString& key, const QString& text) {
    reported.insert(key);
    result << text;
  };
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // Matches arrive in text order, so counting resumes where it stopped and the text is walked
    // only once.
    for (; counted < m.capturedStart(); ++counted)
      if (stripped[counted] == u'\n') ++line;
    // Without a mapping function the line of the given source is shown.
    const int shown = lineOf ? lineOf(line) : line;
    const QString q = m.captured(1);
    const QString member = m.captured(2);
    const QString lq = Lower(q), lm = Lower(member);
    // A variable hides a unit of the same name. For a unit, only its own names are accepted, so a
    // member known elsewhere is still reported here.
    if (!q.isEmpty() && !types.contains(lq) && t->UnitMembers.contains(lq)) {
      if (t->UnitMembers.value(lq).contains(lm)) continue;
      // A form unit's name is also its form object: the form's registered members are fine.
      if (t->FormUnits.contains(lq) && t->KnownMembers.contains(lm)) continue;
      const QString key = lq + u'.' + lm;
      if (!reported.contains(key))
        report(key, QStringLiteral("Tanımsız property/metot: %1.%2  (Unit '%3', satır %4)")
                        .arg(q, member, unitName).arg(shown));
      continue;
    }
    if (!q.isEmpty() && types.contains(lq)) {
      const QString type = types.value(lq);
      // The name is looked up among all known members, not just those of this class, so a member
      // that only another class has also passes.
      if (t->KnownMembers.contains(lm)) continue;
      // Keyed by type rather than variable: Btn1.Foo and Btn2.Foo, both TButton, give one message
      // for TButton.Foo.
      const QString key = Lower(type) + u'.' + lm;
      if (reported.contains(key)) continue;
      report(key, QStringLiteral("Tanımsız property/metot: %1.%2  (Unit '%3', satır %4)")
                      .arg(type, member, unitName).arg(shown));
      continue;
    }
    // The qualifier's type is unknown here, so the member name alone is both the test and the key,
    // and it is reported once per call whatever stands before the dot.
    if (t->KnownMembers.contains(lm) || reported.contains(lm)) continue;
    report(lm, QStringLiteral("Tanımsız property/metot: '%1'  (Unit '%2', satır %3)").arg(member, unitName).arg(shown));
  }
}
