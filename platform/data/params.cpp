/*
 * Finds named parameters in SQL text and keeps their values. ScanSqlParams walks the text once,
 * copies literals and comments untouched and replaces each parameter by what the caller's function
 * returns. The distinct names it gathers have the form TParams::Rebuild takes, which keeps values
 * across a change of text. ValueToBind then hands out a value by name, provided one was assigned.
 * TParams owns its TParam objects, so pointers to them last only until Clear, or a Rebuild that
 * drops them.
 */
#include "platform/data/params.h"

#include "platform/data/dataerrors.h"
#include "platform/data/field.h"

namespace {

// A digit cannot start a name, so the colon in 12:30 stays plain text.
bool IsIdentStart(QChar c) { return c.unicode() < 128 && (c.isLetter() || c == u'_'); }
bool IsIdentChar(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); }

}  // namespace

// For "a=:Id or b=:ID or c=:x" Names is Id, x and Occurrences is 0, 0, 1. `placeholder` runs once
// per occurrence and gets the spelling seen first.
TSqlParamScan ScanSqlParams(const QString& sql, const std::function<QString(int, const QString&)>& placeholder) {
  TSqlParamScan out;
  out.Sql.reserve(sql.size());
  const int n = int(sql.size());
  int i = 0;
  // Copies from `i` up to `end` and moves `i` there; `end` must lie beyond `i`, or the main loop
  // would not advance.
  auto copyUntil = [&](int end) {
    out.Sql += QStringView(sql).mid(i, end - i);
    i = end;
  };
  while (i < n) {
    QChar c = sql[i];
    if (c == u'\'' || c == u'"' || c == u'[') {
      QChar close = c == u'[' ? QChar(u']') : c;
      int j = i + 1;
      // Without a closing mark the rest of the text counts as part of the literal.
      while (j < n) {
        if (sql[j] == close) {
          // A doubled quote stays inside the literal.
          if (close != u']' && j + 1 < n && sql[j + 1] == close) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      copyUntil(j);
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      int j = i + 2;
      while (j < n && sql[j] != u'\n') ++j;
      copyUntil(j);
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      int end = sql.indexOf(QLatin1String("*/"), i + 2);
      copyUntil(end < 0 ? n : end + 2);
    } else if (c == u':') {
      if (i + 1 < n && sql[i + 1] == u':') {
        out.Sql += u':';
        i += 2;
      } else if (i + 1 < n && IsIdentStart(sql[i + 1])) {
        int j = i + 1;
        while (j < n && IsIdentChar(sql[j])) ++j;
        QString name = sql.mid(i + 1, j - i - 1);
        int index = -1;
        for (int k = 0; k < out.Names.size(); ++k)
          if (out.Names[k].compare(name, Qt::CaseInsensitive) == 0) {
            index = k;
            break;
          }
        if (index < 0) {
          index = int(out.Names.size());
          out.Names.append(name);
        }
        out.Occurrences.append(index);
        out.Sql += placeholder(index, out.Names[index]);
        i = j;
      } else {
        out.Sql += c;
        ++i;
      }
    } else {
      // Starting one past `i` takes the current character in any case, so a lone '-' or '/' cannot
      // stall the loop.
      int j = i + 1;
      while (j < n) {
        QChar d = sql[j];
        if (d == u'\'' || d == u'"' || d == u'[' || d == u':' || d == u'-' || d == u'/') break;
        ++j;
      }
      copyUntil(j);
    }
  }
  return out;
}

// An empty variant becomes Null, yet the parameter counts as bound: assigning nothing is still an
// assignment. The data type is left as it was.
void TParam::SetValue(const Variant& v) {
  FValue = VarDeref(v);
  if (FValue.VType() == varEmpty) FValue = Variant::Null();
  FBound = true;
}

// Null and a blob of no bytes both give an empty array; IsNull tells them apart.
QByteArray TParam::AsBytes() const { return IsNull() ? QByteArray() : TextToBytes(VarToStr(FValue)); }

void TParam::SetAsBytes(const QByteArray& v) {
  SetValue(Variant(BytesToText(v)));
  // Set afterwards, since SetValue does not touch the type and the value itself looks like
  // ordinary text.
  FDataType = ftBlob;
}

TParams::~TParams() { Clear(); }

TParam* TParams::Items(int index) const {
  if (index < 0 || index >= FItems.size()) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return FItems[index];
}

TParam* TParams::FindParam(const QString& name) const {
  for (TParam* p : FItems)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p;
  return nullptr;
}

TParam* TParams::ParamByName(const QString& name) const {
  TParam* p = FindParam(name);
  if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
  return p;
}

TParam* TParams::Add(const QString& name) {
  auto* p = new TParam(name);
  FItems.append(p);
  return p;
}

void TParams::Clear() {
  QList<TParam*> items;
  // The list is emptied before the first object is freed, so it never holds a pointer to a freed
  // parameter.
  items.swap(FItems);
  for (TParam* p : items) TObject::Free(p);
}

// Parameters are moved over by name, in the order of `names`. Rebuilding a, b with b, c keeps b
// and its value, frees a and adds c unbound. A kept parameter also keeps its old spelling.
void TParams::Rebuild(const QStringList& names) {
  QList<TParam*> next;
  for (const QString& name : names) {
    TParam* found = nullptr;
    for (int i = 0; i < FItems.size(); ++i)
      if (FItems[i]->Name().compare(name, Qt::CaseInsensitive) == 0) {
        // Taking the match out of the old list protects it from the Clear below, and a repeated
        // name cannot get the same object twice.
        found = FItems.takeAt(i);
        break;
      }
    next.append(found ? found : new TParam(name));
  }
  // Only dropped parameters are left in the list now, so this must come before the assignment.
  Clear();
  FItems = next;
}

Variant TParams::ValueToBind(const QString& name) const {
  TParam* p = FindParam(name);
  // An unknown name and an unbound parameter give the same error. A parameter set to Null is bound
  // and passes.
  if (!p || !p->Bound()) throw EDatabaseError(QStringLiteral("Parameter '%1' has no value").arg(name));
  return p->Value();
}

// Writing Bound only flips the flag: set to false, ValueToBind refuses the parameter although its
// value is still there.
QV_CLASS(TParam, TObject)
  .Property("Name", &TParam::Name, &TParam::SetName).Published()
  .Property("DataType", &TParam::DataType, &TParam::SetDataType).Published()
  .Property("Bound", &TParam::Bound, &TParam::SetBound)
  .Property("Value", &TParam::Value, &TParam::SetValue).Published()
  .Property("IsNull", &TParam::IsNull)
  .Property("AsString", &TParam::AsString, &TParam::SetAsString)
  .Property("AsInteger", &TParam::AsInteger, &TParam::SetAsInteger)
  .Property("AsLargeInt", &TParam::AsLargeInt, &TParam::SetAsLargeInt)
  .Property("AsFloat", &TParam::AsFloat, &TParam::SetAsFloat)
  .Property("AsBoolean", &TParam::AsBoolean, &TParam::SetAsBoolean)
  .Property("AsDateTime", &TParam::AsDateTime, &TParam::SetAsDateTime)
  .Method("Clear", &TParam::Clear)
QV_END_CLASS

QV_CLASS(TParams, TObject)
  .Property("Count", &TParams::Count)
  .IndexedProperty("Items", &TParams::Items).Params({"Index"}).DefaultProperty()
  .Method("FindParam", &TParams::FindParam).Params({"Value"})
  .Method("ParamByName", &TParams::ParamByName).Params({"Value"})
  .Method("Clear", &TParams::Clear)
QV_END_CLASS
