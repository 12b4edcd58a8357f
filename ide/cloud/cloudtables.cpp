/*
 * Turns the cloud service's JSON replies into lists and tables of plain text. The readers at the
 * bottom judge a reply by its first element and hand it to a matching builder, while the JsonFirst
 * helpers take a list of spellings for each member, so both capitalisations are accepted. Entries
 * of the wrong kind are skipped and missing members become blank text, 0 or false. Nothing is kept
 * between calls.
 */
#include "ide/cloud/cloudtables.h"

#include "ide/model/applib.h"
#include "platform/json/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define QS QStringLiteral

namespace {

// Gives nullptr for a missing outer array, an index past its end and an element that is no array
// alike, so optional parts of a reply need no checks at the caller.
const JsonArray* ArrayAt(const JsonArray* AArray, qsizetype AIndex)
{
  if (!AArray || AIndex < 0 || AIndex >= AArray->Count())
    return nullptr;
  return AArray->At(AIndex)->AsArray();
}

// Clamps before the cast because converting an out-of-range double to int is undefined. 3000000000
// becomes 2147483647 by either branch, 2.9 becomes 2 and -2.9 becomes -2; a non-finite value gives
// 0.
int Truncated(const JsonValue* AValue)
{
  if (AValue->IsInteger()) {
    const qint64 v = AValue->AsInteger();
    return static_cast<int>(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  const double d = std::trunc(AValue->AsFloat());
  if (!std::isfinite(d))
    return 0;
  return static_cast<int>(std::clamp<double>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool HasColumnName(const JsonValue* AFirst)
{
  const JsonObject* o = AFirst ? AFirst->AsObject() : nullptr;
  return o && !JsonFirstText(o, {QS("ColumnName"), QS("columnName")}).isEmpty();
}

// Looks at the first element alone. Its name must hold text, but its type need only be present, so
// a blank or null type still counts.
bool IsNameTypeArray(const JsonArray* AArray)
{
  if (!AArray || AArray->IsEmpty())
    return false;
  const JsonObject* first = AArray->At(0)->AsObject();
  return first && !JsonFirstText(first, {QS("name"), QS("Name")}).isEmpty() &&
         (first->Contains(QS("type")) || first->Contains(QS("Type")));
}

QString YesNoText(bool AFlag) { return AFlag ? Tr(QS("Yes|Evet")) : Tr(QS("No|Hayır")); }

// The first entry for the column decides, even when its key name is blank. A column that belongs
// to two keys therefore shows the one listed first.
QString KeyNameFor(const JsonArray* AKeys, const QString& AColumn)
{
  if (!AKeys || AColumn.trimmed().isEmpty())
    return QString();
  for (qsizetype i = 0; i < AKeys->Count(); ++i) {
    const JsonObject* o = AKeys->At(i)->AsObject();
    if (o && JsonFirstText(o, {QS("ColumnName"), QS("columnName")}).compare(AColumn, Qt::CaseInsensitive) == 0)
      return JsonFirstText(o, {QS("KeyName"), QS("keyName")});
  }
  return QString();
}

// Entries without a table are dropped and repeated ones are kept. Orders with CustomerId, followed
// by Invoices with no column, gives "Orders.CustomerId; Invoices".
QString ReferencesText(const JsonArray* AReferences)
{
  if (!AReferences)
    return QString();
  QStringList items;
  for (qsizetype i = 0; i < AReferences->Count(); ++i) {
    const JsonObject* o = AReferences->At(i)->AsObject();
    if (!o)
      continue;
    const QString table = JsonFirstText(o, {QS("ReferencingTable"), QS("referencingTable")});
    const QString column = JsonFirstText(o, {QS("ReferencingColumn"), QS("referencingColumn")});
    if (table.isEmpty())
      continue;
    items << (column.isEmpty() ? table : table + QLatin1Char('.') + column);
  }
  return items.join(QS("; "));
}

}  // namespace

// Null, objects and arrays read as empty text, just like a missing value, so callers cannot tell
// these cases apart.
QString JsonValueText(const JsonValue* AValue)
{
  if (!AValue)
    return QString();
  switch (AValue->Kind()) {
  case JsonKind::Null:
  case JsonKind::Object:
  case JsonKind::Array: return QString();
  case JsonKind::String: return AValue->AsString();
  case JsonKind::Boolean: return AValue->AsBoolean() ? QS("true") : QS("false");
  case JsonKind::Number: return AValue->ToJson(JsonStyle::Raw);
  }
  return QString();
}

// A key that is present but blank does not end the search: with "  " under the first key and "A"
// under the second, the result is "A". The text comes back trimmed.
QString JsonFirstText(const JsonObject* AObject, const QStringList& AKeys)
{
  if (!AObject)
    return QString();
  for (const QString& key : AKeys) {
    const QString text = JsonValueText(AObject->Find(key)).trimmed();
    if (!text.isEmpty())
      return text;
  }
  return QString();
}

// A JSON number ends the search even when it is 0, but text ends it only when it parses to
// something other than 0. With "0" as text under the first key and 7 under the second the result
// is 7; with the number 0 under the first it is 0.
int JsonFirstInt(const JsonObject* AObject, const QStringList& AKeys)
{
  if (!AObject)
    return 0;
  for (const QString& key : AKeys) {
    const JsonValue* v = AObject->Find(key);
    if (!v)
      continue;
    if (v->IsNumber())
      return Truncated(v);
    bool ok = false;
    const int n = JsonValueText(v).trimmed().toInt(&ok);
    if (ok && n != 0)
      return n;
  }
  return 0;
}

// Unlike the text and integer readers, this stops at the first key that is present, whatever it
// holds: a null there gives false without a look at the next key. The number 1 counts as true
// through its text, and the text is compared untrimmed.
bool JsonFirstBool(const JsonObject* AObject, const QStringList& AKeys)
{
  if (!AObject)
    return false;
  for (const QString& key : AKeys) {
    const JsonValue* v = AObject->Find(key);
    if (!v)
      continue;
    if (v->IsBoolean())
      return v->AsBoolean();
    const QString text = JsonValueText(v);
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
  }
  return false;
}

bool ParseProjectIsTable(const JsonArray* AData)
{
  if (!AData || AData->IsEmpty())
    return false;
  return JsonFirstBool(AData->At(0)->AsObject(), {QS("isTable"), QS("IsTable")});
}

// A table without a name is dropped, while a field without one is kept with blank text. "Fields"
// is tried only when "fields" is absent; a "fields" that is no array leaves the list empty.
QList<TCloudTableInfo> ParseProjectTables(const JsonArray* AData)
{
  QList<TCloudTableInfo> out;
  for (qsizetype i = 0; AData && i < AData->Count(); ++i) {
    const JsonObject* o = AData->At(i)->AsObject();
    if (!o)
      continue;
    const QString name = JsonFirstText(o, {QS("tableName"), QS("TableName")});
    if (name.isEmpty())
      continue;
    TCloudTableInfo info;
    info.Id = JsonFirstInt(o, {QS("id"), QS("Id")});
    info.TableName = name;
    const JsonValue* fields = o->Find(QS("fields"));
    if (!fields)
      fields = o->Find(QS("Fields"));
    if (const JsonArray* a = fields ? fields->AsArray() : nullptr) {
      for (qsizetype k = 0; k < a->Count(); ++k)
        if (const JsonObject* f = a->At(k)->AsObject())
          info.Fields.append({JsonFirstText(f, {QS("name"), QS("Name")}), JsonFirstText(f, {QS("type"), QS("Type")})});
    }
    out.append(info);
  }
  return out;
}

// The columns are the union of all member names in order of first appearance, so a first pass must
// finish before any row is cut. [{"a":1},{"b":2}] gives columns a and b with rows "1","" and
// "","2".
TCloudQueryTable JsonRowsToQueryTable(const JsonArray* AArray)
{
  TCloudQueryTable t;
  if (!AArray)
    return t;
  for (qsizetype i = 0; i < AArray->Count(); ++i) {
    const JsonObject* o = AArray->At(i)->AsObject();
    for (qsizetype m = 0; o && m < o->Count(); ++m) {
      const QString name = o->NameAt(m);
      if (!name.isEmpty() && !t.Columns.contains(name, Qt::CaseInsensitive))
        t.Columns << name;
    }
  }
  for (qsizetype i = 0; i < AArray->Count(); ++i) {
    const JsonObject* o = AArray->At(i)->AsObject();
    if (!o)
      continue;
    QStringList row;
    row.reserve(t.Columns.size());
    for (const QString& column : t.Columns)
      row << JsonValueText(o->Find(column));
    t.Rows.append(row);
  }
  return t;
}

// When the first element is an array, each inner array is one result set, and an empty one still
// yields an empty table. When it is an object, the whole array is a single result set. Any other
// first element gives no tables.
QList<TCloudQueryTable> ParseQueryResults(const JsonArray* AData)
{
  QList<TCloudQueryTable> out;
  if (!AData || AData->IsEmpty())
    return out;
  const JsonValue* first = AData->At(0);
  if (first->IsArray()) {
    for (qsizetype i = 0; i < AData->Count(); ++i)
      if (const JsonArray* a = AData->At(i)->AsArray())
        out.append(JsonRowsToQueryTable(a));
  } else if (first->IsObject()) {
    out.append(JsonRowsToQueryTable(AData));
  }
  return out;
}

TCloudQueryTable BuildSchemaGrid(const JsonArray* AColumns, const JsonArray* AKeys, const JsonArray* AReferences)
{
  TCloudQueryTable t;
  t.Columns << Tr(QS("Column|Sütun")) << Tr(QS("Type|Tür")) << Tr(QS("Length|Uzunluk"))
            << Tr(QS("Nullable|Boş olabilir")) << Tr(QS("Identity|Identity")) << Tr(QS("Key|Anahtar"))
            << Tr(QS("Referenced by|Referanslayan"));
  // The references belong to the table and not to one column, so the text is built once and
  // repeated on the rows that have a key name.
  const QString references = ReferencesText(AReferences);
  for (qsizetype i = 0; AColumns && i < AColumns->Count(); ++i) {
    const JsonObject* o = AColumns->At(i)->AsObject();
    const QString name = JsonFirstText(o, {QS("ColumnName"), QS("columnName")});
    if (name.isEmpty())
      continue;
    const QString key = KeyNameFor(AKeys, name);
    // The cells must stay in the order of the seven headings above. A length that is missing shows
    // as 0, and missing flags show as No.
    t.Rows.append({name, JsonFirstText(o, {QS("DataType"), QS("dataType")}),
                   QString::number(JsonFirstInt(o, {QS("MaxLength"), QS("maxLength")})),
                   YesNoText(JsonFirstBool(o, {QS("IsNullable"), QS("isNullable")})),
                   YesNoText(JsonFirstBool(o, {QS("IsIdentity"), QS("isIdentity")})), key,
                   key.isEmpty() ? QString() : references});
  }
  return t;
}

// Tests the shapes from the most specific to the least: nested arrays, a flat list of column
// descriptions, name and type pairs, then any rows at all. An empty inner array gives a table
// without even headings.
TCloudQueryTable ParseTableSchema(const JsonArray* AData)
{
  if (!AData || AData->IsEmpty())
    return {};
  if (const JsonArray* columns = AData->At(0)->AsArray()) {
    if (columns->IsEmpty())
      return {};
    // In the nested form element 0 holds the columns, 1 the keys and 3 the references; element 2
    // is not read. A shorter reply just leaves those cells blank.
    if (HasColumnName(columns->At(0)))
      return BuildSchemaGrid(columns, ArrayAt(AData, 1), ArrayAt(AData, 3));
    return JsonRowsToQueryTable(columns);
  }
  if (HasColumnName(AData->At(0)))
    return BuildSchemaGrid(AData, nullptr, nullptr);
  if (IsNameTypeArray(AData)) {
    TCloudQueryTable t;
    t.Columns << QS("name") << QS("type");
    for (qsizetype i = 0; i < AData->Count(); ++i)
      if (const JsonObject* o = AData->At(i)->AsObject())
        t.Rows.append({JsonFirstText(o, {QS("name"), QS("Name")}), JsonFirstText(o, {QS("type"), QS("Type")})});
    return t;
  }
  return JsonRowsToQueryTable(AData);
}

QString BuildSelectTopQuery(const QString& ATableName)
{
  return QS("SELECT TOP (1000) *\r\nFROM ") + ATableName.trimmed() + QS(";\r\n");
}
