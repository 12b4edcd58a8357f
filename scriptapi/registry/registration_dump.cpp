/*
 * Turns the registered classes into plain text and compares two such texts. The dump walks the
 * scripter's classes in order and writes a heading for each, followed by its indented methods and
 * properties. The diff relies on that layout: it treats a line starting with "class " as the
 * heading for the lines after it, so a change to the dump format must keep that prefix unique to
 * headings.
 */
#include "scriptapi/registry/registration_dump.h"

#include "engine/registry/classes.h"
#include "engine/registry/members.h"
#include "engine/scripter/scripter.h"
#include "engine/values/host_objects.h"

#include <QSet>
#include <QStringList>

namespace {

QString KindName(TwsTypeKind k) {
  switch (k) {
  case tkNone: return QStringLiteral("none");
  case tkInteger: return QStringLiteral("integer");
  case tkEnumeration: return QStringLiteral("enumeration");
  case tkFloat: return QStringLiteral("float");
  case tkString: return QStringLiteral("string");
  case tkClass: return QStringLiteral("class");
  case tkVariant: return QStringLiteral("variant");
  case tkSet: return QStringLiteral("set");
  case tkInt64: return QStringLiteral("int64");
  case tkUString: return QStringLiteral("ustring");
  case tkWString: return QStringLiteral("wstring");
  case tkLString: return QStringLiteral("lstring");
  case tkChar: return QStringLiteral("char");
  case tkWChar: return QStringLiteral("wchar");
  // Kinds without a name here still print distinctly, by their number.
  default: return QStringLiteral("kind%1").arg(int(k));
  }
}

// Builds text such as "AName:Type; BName:Type=Default". A parameter whose default text is empty
// prints as if it had no default.
QString ParamsOf(const TwsMethod& m) {
  QStringList parts;
  const TwsDataDefs& defs = m.ArgDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    const TwsDataDef& d = defs.GetItem(i);
    QString p = d.Name() + u':' + d.DataTypeName();
    if (!d.DefaultValueText().isEmpty()) p += u'=' + d.DefaultValueText();
    parts << p;
  }
  return parts.join(QStringLiteral("; "));
}

QString PropertyLine(const TwsProperty& p) {
  QString line = QStringLiteral("  property %1 %2").arg(p.Name(), KindName(p.DataType()));
  if (p.DataType() == tkClass && !p.PropTypeName().isEmpty()) line += u' ' + p.PropTypeName();
  line += p.Writeable() ? QStringLiteral(" rw") : QStringLiteral(" ro");
  if (p.IndexCount()) line += QStringLiteral(" index=%1").arg(p.IndexCount());
  if (p.IsClassProp()) line += QStringLiteral(" class");
  const Variant& v = p.Value();
  // Printing the value of a read-only property makes a changed constant show up in a diff. Empty
  // and null values and objects are left out.
  if (!p.Writeable() && !VarIsEmpty(v) && !VarIsNull(v) && p.DataType() != tkClass)
    line += QStringLiteral(" = %1").arg(VarToStr(v));
  return line;
}

} // namespace

QString QvRegistrationDump(TwsCustomScripter& scripter) {
  QStringList out;
  TwsClasses* classes = scripter.Classes();
  // A null class list skips the loop, and the result is then a single line break.
  for (int i = 0; classes && i < classes->Count(); ++i) {
    TwsClass* c = classes->GetItem(i);
    if (!c) continue;
    out << QStringLiteral("class %1").arg(c->Name());
    const TwsMethods& ms = c->Methods();
    for (int j = 0; j < ms.Count(); ++j) {
      const TwsMethod& m = *ms[j];
      QString line = QStringLiteral("  method %1 args=%2 optional=%3 result=%4")
                         .arg(m.Name())
                         .arg(m.ArgCount())
                         .arg(m.DefArgCount())
                         .arg(KindName(m.ResultDataType()));
      if (m.ResultDataType() == tkClass) line += u' ' + m.ResultTypeName();
      if (m.IsClassMethod()) line += QStringLiteral(" class");
      const QString params = ParamsOf(m);
      if (!params.isEmpty()) line += QStringLiteral(" (") + params + u')';
      out << line;
    }
    const TwsProperties& ps = c->Properties();
    for (int j = 0; j < ps.Count(); ++j) out << PropertyLine(*ps[j]);
  }
  return out.join(u'\n') + u'\n';
}

// Reports lines of the second text that the first lacks under the same class heading. Removed
// lines, a new order and a different number of identical lines are not reported; a changed member
// appears in its new form only.
QString QvRegistrationDiff(const QString& before, const QString& after) {
  const QStringList b = before.split(u'\n');
  QSet<QString> seen;
  QString heading;
  for (const QString& l : b) {
    if (l.startsWith(QLatin1String("class "))) heading = l;
    // The heading is part of the key because classes can share identical member lines. With "class
    // A" and "class B" both before, a "Count" line known only under A still counts as new under B.
    seen.insert(heading + u'|' + l);
  }
  QStringList out;
  heading.clear();
  QString pendingHeading;
  for (const QString& l : after.split(u'\n')) {
    if (l.startsWith(QLatin1String("class "))) {
      heading = l;
      pendingHeading.clear();
      if (!seen.contains(heading + u'|' + l)) out << l;
      else pendingHeading = l;
      continue;
    }
    // The dump ends in a line break, so splitting it yields an empty last piece, which is skipped.
    if (l.isEmpty() || seen.contains(heading + u'|' + l)) continue;
    if (!pendingHeading.isEmpty()) {
      out << pendingHeading;
      pendingHeading.clear();
    }
    out << l;
  }
  return out.join(u'\n') + u'\n';
}
