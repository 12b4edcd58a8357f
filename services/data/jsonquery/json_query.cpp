#include "services/data/jsonquery/json_query.h"

#include "platform/json/json.h"
#include "platform/json/json_number.h"

#include <cmath>
#include "platform/rtl/datetime.h"
#include "platform/typeinfo/builder.h"

#include <QHash>

QV_CLASS(TQvJsonQuery, TFDMemTable)
  .Factory(ComponentFactory<TQvJsonQuery>())
  .Constructor("Create", [](TComponent* AOwner) { return new TQvJsonQuery(AOwner); }).Params({"AOwner"})
  .Constructor("CreateFromJSON", [](const QString& AJSON) { return TQvJsonQuery::CreateFromJSON(AJSON); })
      .Params({"AJSON"})
  .Property("JSON", &TQvJsonQuery::JSONLines, &TQvJsonQuery::SetJSONLines).Published()
  .Property("Found", &TQvJsonQuery::Found).Published()
  .Method("UpdateDataset", &TQvJsonQuery::UpdateDataset)
  .Method("Delete", &TQvJsonQuery::Delete)
  .Method("IfFieldExists", &TQvJsonQuery::IfFieldExists).Params({"AFieldName"})
  .Method("KeyLocate", &TQvJsonQuery::KeyLocate).Params({"AFieldList", "AValueList"})
  .Method("GetJSONString", &TQvJsonQuery::GetJSONString)
  .ClassMethod("DataSetToJSONString", [](TDataSet* ADataSet) { return TQvJsonQuery::DataSetToJSONString(ADataSet); })
      .Params({"ADataSet"})
  .Method("FieldName", &TQvJsonQuery::FieldName).Params({"AIndex"})
  .Method("RowCount", &TQvJsonQuery::RowCount)
  .Method("Value", &TQvJsonQuery::Value).Params({"ARow", "AFieldIndex"})
  .Property("RecordCount", &TQvJsonQuery::RecordCount).Public()
QV_END_CLASS

QV_CLASS(TQvJsonLines, TPersistent)
QV_END_CLASS

namespace {

TQvJsonLinesFactory GJsonLinesFactory = nullptr;

enum class Kind { None, Boolean, Float, Wide };

struct Column {
  QString Name;
  Kind K = Kind::None;
  qsizetype Size = 0;
};

// A value's text as a wide-string column holds it: a string's own text, a container's
// compact JSON (escaped), a number's or Boolean's JSON text.
QString TextOf(const JsonValue& v) {
  if (v.IsString()) return v.AsString();
  return WriteJson(v, JsonStyle::Escaped);
}

Kind KindOf(const JsonValue& v) {
  switch (v.Kind()) {
  case JsonKind::Null: return Kind::None;
  case JsonKind::Number: return Kind::Float;
  case JsonKind::Boolean: return Kind::Boolean;
  default: return Kind::Wide;
  }
}

const JsonArray* RowArray(const JsonValue* doc) {
  if (!doc) return nullptr;
  if (const JsonArray* a = doc->AsArray()) return a;
  if (const JsonObject* o = doc->AsObject()) return o->GetArray(QStringLiteral("data"));
  return nullptr;
}

// The member for a column: exactly its name, else the first matching it ignoring case.
const JsonValue* MemberFor(const JsonObject& row, const QString& name) {
  if (const JsonValue* v = row.Find(name)) return v;
  for (qsizetype i = 0; i < row.Count(); ++i)
    if (row.NameAt(i).compare(name, Qt::CaseInsensitive) == 0) return row.ValueAt(i);
  return nullptr;
}

bool IsIntegerType(TFieldType t) {
  switch (t) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint:
  case ftLongWord:
  case ftShortint:
  case ftByte: return true;
  default: return false;
  }
}

bool IsFloatType(TFieldType t) {
  switch (t) {
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftFMTBcd:
  case ftExtended:
  case ftSingle: return true;
  default: return false;
  }
}

} // namespace

TQvJsonQuery::TQvJsonQuery(TComponent* AOwner) : TFDMemTable(AOwner) {
  if (GJsonLinesFactory) FJSONObject = GJsonLinesFactory();
  FJSON = dynamic_cast<TStringList*>(FJSONObject);
  if (!FJSON) {
    if (FJSONObject) TObject::Free(FJSONObject);
    auto* lines = new TQvJsonLines;
    FJSONObject = lines;
    FJSON = lines;
  }
  FJSON->SetText(QStringLiteral("[]"));
}

TQvJsonQuery::~TQvJsonQuery() { TObject::Free(FJSONObject); }

void TQvJsonQuery::SetJsonLinesFactory(TQvJsonLinesFactory factory) { GJsonLinesFactory = factory; }

void TQvJsonQuery::SetJSONLines(TPersistent* lines) {
  const auto* list = dynamic_cast<const TStringList*>(lines);
  if (list == FJSON) {
    UpdateDataset();
    return;
  }
  if (list) FJSON->Assign(*list);
  else FJSON->SetText(QStringLiteral("[]"));
  UpdateDataset();
}

TQvJsonQuery* TQvJsonQuery::CreateFromJSON(const QString& json, TComponent* owner) {
  auto q = std::make_unique<TQvJsonQuery>(owner);
  q->SetJSONText(json);
  return q.release();
}

void TQvJsonQuery::SetJSONText(const QString& json) {
  FJSON->SetText(json);
  UpdateDataset();
}

void TQvJsonQuery::UpdateDataset() {
  Close();
  DestroyFields();
  FieldDefs()->Clear();
  QString text = FJSON->Text();
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  std::unique_ptr<JsonValue> doc = ParseJson(QStringView(text));
  const JsonArray* rows = RowArray(doc.get());
  if (!rows || rows->IsEmpty()) return;

  QList<Column> columns;
  QHash<QString, int> index;  // case-folded key -> column
  for (qsizetype r = 0; r < rows->Count(); ++r) {
    const JsonObject* row = rows->At(r)->AsObject();
    if (!row) continue;
    for (qsizetype m = 0; m < row->Count(); ++m) {
      const QString key = row->NameAt(m);
      // A field needs a name: a member named "" gives no column.
      if (key.isEmpty()) continue;
      const QString folded = key.toCaseFolded();
      auto it = index.find(folded);
      if (it == index.end()) {
        it = index.insert(folded, int(columns.size()));
        columns.append(Column{key, Kind::None, 0});
      }
      Column& c = columns[*it];
      const JsonValue& v = *row->ValueAt(m);
      const Kind k = KindOf(v);
      if (k != Kind::None) {
        if (c.K == Kind::None) c.K = k;
        else if (c.K != k) c.K = Kind::Wide;
      }
      if (!v.IsNull()) c.Size = std::max(c.Size, TextOf(v).size());
    }
  }
  if (columns.isEmpty()) return;

  for (const Column& c : columns) {
    switch (c.K) {
    case Kind::Boolean: FieldDefs()->Add(c.Name, ftBoolean); break;
    case Kind::Float: FieldDefs()->Add(c.Name, ftFloat); break;
    default:
      if (c.Size > kQvJsonQueryMaxStringSize) FieldDefs()->Add(c.Name, ftWideMemo);
      else FieldDefs()->Add(c.Name, ftWideString, int(std::max<qsizetype>(1, c.Size)));
    }
  }
  CreateDataSet();
  DisableControls();
  try {
    for (qsizetype r = 0; r < rows->Count(); ++r) {
      const JsonObject* row = rows->At(r)->AsObject();
      if (!row) continue;
      Append();
      for (int i = 0; i < columns.size(); ++i) {
        TField* f = Fields(i);
        const JsonValue* v = MemberFor(*row, columns[i].Name);
        if (!v || v->IsNull()) {
          f->Clear();
        } else if (columns[i].K == Kind::Boolean) {
          f->SetAsBoolean(TextOf(*v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        } else if (columns[i].K == Kind::Float) {
          f->SetAsFloat(v->AsFloat());
        } else {
          f->SetAsString(TextOf(*v));
        }
      }
      TFDMemTable::Post();
    }
    First();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TQvJsonQuery::Delete() {
  TField* flag = FindField(QStringLiteral("Rec_Deleted"));
  if (!flag || !Active() || IsEmpty()) {
    TFDMemTable::Delete();
    return;
  }
  if (State() == dsInsert) {
    Cancel();
    return;
  }
  if (State() != dsEdit) Edit();
  flag->SetValue(Variant(qint32(1)));
  TFDMemTable::Post();
}

void TQvJsonQuery::Post(bool doDateSQL) {
  const TDataSetState s = State();
  if (doDateSQL && (s == dsEdit || s == dsInsert || s == dsSetKey)) {
    for (int i = 0; i < FieldCount(); ++i) {
      TField* f = Fields(i);
      if (f->DataType() != ftString && f->DataType() != ftWideString) continue;
      const QString upper = f->FieldName().toUpper();
      if (!upper.contains(QLatin1String("DATE")) || upper.contains(QLatin1String("DATEEXPL")) || f->IsNull()) continue;
      const QString text = f->AsString();
      TDateTime when = 0;
      if (TryISO8601ToDate(text, when, false) || TryStrToDateTime(text, when))
        f->SetAsString(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), when));
    }
  }
  TFDMemTable::Post();
}

bool TQvJsonQuery::Found() const { return Active() && CurrentRow() >= 0 && CurrentRow() < RecordCount(); }

bool TQvJsonQuery::KeyLocate(const QString& fieldList, const QString& valueList) {
  if (!Active()) return false;
  First();
  TLocateOptions options;
  options.Include(loCaseInsensitive);
  options.Include(loPartialKey);
  return Locate(fieldList, Variant(valueList), options);
}

QString TQvJsonQuery::FieldName(int index) const {
  return Active() && index >= 0 && index < FieldCount() ? Fields(index)->FieldName() : QString();
}

QString TQvJsonQuery::Value(int row, int fieldIndex) const {
  if (!Active() || row < 0 || row >= RecordCount() || fieldIndex < 0 || fieldIndex >= FieldCount()) return QString();
  return RecordText(row, fieldIndex);
}

QString TQvJsonQuery::DataSetToJSONString(const TDataSet* dataSet) {
  // Written straight into the text (the same as the escaped writer gives for the row objects),
  // without building a document first.
  QString out = QStringLiteral("[");
  if (dataSet && dataSet->Active()) {
    const int rows = dataSet->RecordCount();
    const int count = dataSet->FieldCount();
    QList<QString> keys;
    QList<TFieldType> types;
    for (int i = 0; i < count; ++i) {
      QString key;
      AppendJsonString(key, dataSet->Fields(i)->FieldName(), true);
      keys << key + u':';
      types << dataSet->Fields(i)->DataType();
    }
    out.reserve(qsizetype(rows) * (count * 16 + 2));
    for (int r = 0; r < rows; ++r) {
      if (r) out += u',';
      out += u'{';
      for (int i = 0; i < count; ++i) {
        if (i) out += u',';
        out += keys[i];
        const Variant& v = dataSet->RecordValue(r, i);
        const TFieldType t = types[i];
        if (VarIsNull(v) || VarIsEmpty(v)) out += QLatin1String("null");
        else if (IsIntegerType(t)) out += QString::number(VarToInt64(v));
        else if (t == ftBoolean) out += VarToBool(v) ? QLatin1String("true") : QLatin1String("false");
        else if (IsFloatType(t)) {
          const double d = VarToDouble(v);
          out += std::isfinite(d) ? FormatJsonFloat(d) : QStringLiteral("null");
        } else AppendJsonString(out, dataSet->Fields(i)->TextOf(v), true);
      }
      out += u'}';
    }
  }
  out += u']';
  return out;
}
