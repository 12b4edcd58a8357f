/*
 * Walks dotted property names from a root object through reflection, and evaluates trigger texts
 * against an object's Boolean properties. Path lookup has one implementation, which reports
 * failure as false; the raising form wraps it and adds the message. Both trigger functions share
 * one parser, so a malformed text is rejected as a whole by each of them.
 */
#include "platform/ui/graphics/propertypath.h"

#include "platform/typeinfo/classinfo.h"
#include "platform/typeinfo/typekinds.h"

namespace {

// Indexed properties are refused because a path has no place for an index. Accepts null, so lookup
// results can be passed in directly.
bool Usable(const TPropertyInfo* p) {
  return p && !p->IsIndexed && p->IsReadable() &&
         (p->Visibility == TMemberVisibility::mvPublic || p->Visibility == TMemberVisibility::mvPublished);
}

QString Describe(TObject* root) {
  if (!root) return QStringLiteral("nil");
  const TPropertyInfo* name = root->ClassType()->FindProperty(QStringLiteral("Name"));
  // This serves an error message, so a missing, empty or failing Name falls back to the class name
  // instead of raising a second error.
  if (name && name->IsReadable() && name->Kind() != TTypeKind::tkClass) {
    try {
      const QString n = name->GetValue(root).AsString();
      if (!n.isEmpty()) return n;
    } catch (const Exception&) {
    }
  }
  return root->ClassName();
}

}  // namespace

TObject* TPropertyPathTarget::ObjectValue() const {
  if (!Property || Property->Kind() != TTypeKind::tkClass) return nullptr;
  return Property->GetValue(Object).AsObject();
}

// Each part but the last must hold an object, which becomes the base for the next lookup:
// "Fill.Color" reads Fill, then finds Color on it. The output is written only on success.
bool TryResolvePropertyPath(TObject* root, const QString& path, TPropertyPathTarget& out) {
  if (!root || path.trimmed().isEmpty()) return false;
  const QStringList parts = path.split(QLatin1Char('.'));
  TObject* obj = root;
  for (int i = 0; i < parts.size(); ++i) {
    const TPropertyInfo* p = obj->ClassType()->FindProperty(parts[i].trimmed());
    if (!Usable(p)) return false;
    // The last property is found but not read, so its value may be null.
    if (i + 1 == parts.size()) {
      out.Object = obj;
      out.Property = p;
      return true;
    }
    if (p->Kind() != TTypeKind::tkClass) return false;
    obj = p->GetValue(obj).AsObject();
    if (!obj) return false;
  }
  return false;
}

TPropertyPathTarget ResolvePropertyPath(TObject* root, const QString& path) {
  TPropertyPathTarget t;
  if (!TryResolvePropertyPath(root, path, t))
    throw EPropertyPathError(QStringLiteral("Property path \"%1\" is not valid for %2").arg(path, Describe(root)));
  return t;
}

namespace {

struct Condition {
  QString Name;
  bool Value;
};

bool ParseTrigger(const QString& trigger, QList<Condition>& out) {
  for (const QString& raw : trigger.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString c = raw.trimmed();
    if (c.isEmpty()) continue;
    const qsizetype eq = c.indexOf(QLatin1Char('='));
    // Rejects a missing "=" as well as one with no name before it.
    if (eq <= 0) return false;
    const QString name = c.left(eq).trimmed(), value = c.mid(eq + 1).trimmed();
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) out.append({name, true});
    else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) out.append({name, false});
    else return false;
  }
  // A text without conditions counts as a failure, so an empty trigger does not match everything.
  return !out.isEmpty();
}

}  // namespace

bool TriggerMentions(const QString& trigger, const QString& property) {
  QList<Condition> conds;
  if (!ParseTrigger(trigger, conds)) return false;
  for (const Condition& c : conds)
    if (FoldName(c.Name) == FoldName(property)) return true;
  return false;
}

bool TriggerMatches(TObject* instance, const QString& trigger) {
  QList<Condition> conds;
  if (!instance || !ParseTrigger(trigger, conds)) return false;
  for (const Condition& c : conds) {
    const TPropertyInfo* p = instance->ClassType()->FindProperty(c.Name);
    // Boolean properties have the enumeration kind here; other kinds are turned away before their
    // value is read.
    if (!Usable(p) || p->Kind() != TTypeKind::tkEnumeration) return false;
    try {
      // A value that cannot be read as a Boolean counts as no match.
      if (p->GetValue(instance).AsBoolean() != c.Value) return false;
    } catch (const Exception&) {
      return false;
    }
  }
  return true;
}
