#include "services/data/jsonquery/json_query.h"

#include "platform/json/json.h"
#include "platform/json/json_number.h"

#include <charconv>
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
  bool HasScalars = false;  // numbers or Booleans met: their text counts only if the column turns wide
};

// Rows of one array mostly repeat the same keys in the same order. This remembers the last
// row's names and what was found for them, so such a row needs no folding or searching.
class RowLayout {
public:
  // True when `row` has exactly the remembered names.
  bool Matches(const JsonObject& row) const {
    if (row.Count() != FNames.size()) return false;
    for (qsizetype i = 0; i < FNames.size(); ++i)
      if (row.NameAt(i) != FNames[i]) return false;
    return true;
  }
  void Remember(const JsonObject& row, QList<int> found) {
    FNames.resize(row.Count());
    for (qsizetype i = 0; i < row.Count(); ++i) FNames[i] = row.NameAt(i);
    FFound = std::move(found);
  }
  const QList<int>& Found() const { return FFound; }

private:
  QList<QString> FNames;
  QList<int> FFound;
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
qsizetype MemberFor(const JsonObject& row, const QString& name) {
  const qsizetype exact = row.IndexOf(name);
  if (exact >= 0) return exact;
  for (qsizetype i = 0; i < row.Count(); ++i)
    if (row.NameAt(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void AppendInteger(QString& out, qint64 n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof(digits), n).ptr;
  out += QLatin1StringView(digits, end - digits);
}

// A float as the JSON writer gives it. Whole numbers below 1E15 (the common case of ids and
// counts) are written here directly: the writer gives them as plain digits too.
void AppendFloat(QString& out, double d) {
  if (d != 0.0 && std::fabs(d) < 1e15 && d == std::trunc(d)) return AppendInteger(out, qint64(d));
  out += std::isfinite(d) ? FormatJsonFloat(d) : QStringLiteral("null");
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
  // The lines joined again differ from the text only in line breaks between tokens (a JSON
  // string holds none), so the text given is read as it is.
  UpdateDatasetFrom(json);
}

void TQvJsonQuery::UpdateDataset() {
  QString text = FJSON->Text();
  if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
  UpdateDatasetFrom(text);
}

void TQvJsonQuery::UpdateDatasetFrom(QStringView text) {
  Close();
  DestroyFields();
  FieldDefs()->Clear();
  std::unique_ptr<JsonValue> doc = ParseJson(text);
  const JsonArray* rows = RowArray(doc.get());
  if (!rows || rows->IsEmpty()) return;

  QList<Column> columns;
  QHash<QString, int> index;  // case-folded key -> column
  // The column of each member of a row (-1: a member named "", which gives no column).
  auto columnsOf = [&](const JsonObject& row) {
    QList<int> found(row.Count(), -1);
    for (qsizetype m = 0; m < row.Count(); ++m) {
      const QString key = row.NameAt(m);
      if (key.isEmpty()) continue;
      const QString folded = key.toCaseFolded();
      auto it = index.find(folded);
      if (it == index.end()) {
        it = index.insert(folded, int(columns.size()));
        columns.append(Column{key, Kind::None, 0, false});
      }
      found[m] = *it;
    }
    return found;
  };
  RowLayout layout;
  // The layout of names each row has (an index into shapes, one row standing for each), so the
  // loading pass below need not compare the names again.
  QList<int> rowShape(rows->Count(), -1);
  QList<const JsonObject*> shapes;
  for (qsizetype r = 0; r < rows->Count(); ++r) {
    const JsonObject* row = rows->At(r)->AsObject();
    if (!row) continue;
    if (shapes.isEmpty() || !layout.Matches(*row)) {
      layout.Remember(*row, columnsOf(*row));
      shapes.append(row);
    }
    rowShape[r] = int(shapes.size()) - 1;
    const QList<int>& found = layout.Found();
    for (qsizetype m = 0; m < row->Count(); ++m) {
      if (found[m] < 0) continue;
      Column& c = columns[found[m]];
      const JsonValue& v = *row->ValueAt(m);
      const Kind k = KindOf(v);
      if (k == Kind::None) continue;
      if (c.K == Kind::None) c.K = k;
      else if (c.K != k) c.K = Kind::Wide;
      if (v.IsString()) c.Size = std::max(c.Size, v.AsString().size());
      else if (k == Kind::Wide) c.Size = std::max(c.Size, TextOf(v).size());
      else c.HasScalars = true;
    }
  }
  // A column that turned wide also holds the text of its numbers and Booleans.
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].K != Kind::Wide || !columns[i].HasScalars) continue;
    for (qsizetype r = 0; r < rows->Count(); ++r) {
      const JsonObject* row = rows->At(r)->AsObject();
      if (!row) continue;
      for (qsizetype m = 0; m < row->Count(); ++m) {
        const JsonValue& v = *row->ValueAt(m);
        if ((v.IsNumber() || v.IsBoolean()) && index.value(row->NameAt(m).toCaseFolded(), -1) == i)
          columns[i].Size = std::max(columns[i].Size, TextOf(v).size());
      }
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
    // The member each column reads, found once for each layout of names.
    auto membersOf = [&](const JsonObject& row) {
      QList<int> member(columns.size());
      for (int i = 0; i < columns.size(); ++i) member[i] = int(MemberFor(row, columns[i].Name));
      return member;
    };
    // Text, Boolean and float columns take their values as the fields would store them, so
    // the rows go straight into the table; a memo column (stored as bytes) goes through its field.
    bool direct = true;
    for (int i = 0; i < columns.size(); ++i)
      if (Fields(i)->DataType() == ftWideMemo) direct = false;
    QList<QList<int>> shapeMembers(shapes.size());
    FRecords.reserve(rows->Count());
    for (qsizetype r = 0; r < rows->Count(); ++r) {
      const JsonObject* row = rows->At(r)->AsObject();
      if (!row) continue;
      QList<int>& member = shapeMembers[rowShape[r]];
      if (member.isEmpty()) member = membersOf(*shapes[rowShape[r]]);
      if (direct) {
        TRecord record(columns.size(), Variant::Null());
        for (int i = 0; i < columns.size(); ++i) {
          const JsonValue* v = row->ValueAt(member[i]);
          if (!v || v->IsNull()) continue;
          if (columns[i].K == Kind::Boolean) record[i] = Variant(v->AsBoolean());
          else if (columns[i].K == Kind::Float) record[i] = Variant(v->AsFloat());
          else record[i] = Variant(TextOf(*v));
        }
        FRecords.append(std::move(record));
        continue;
      }
      Append();
      for (int i = 0; i < columns.size(); ++i) {
        TField* f = Fields(i);
        const JsonValue* v = row->ValueAt(member[i]);
        if (!v || v->IsNull()) {
          f->Clear();
        } else if (columns[i].K == Kind::Boolean) {
          // A Boolean column holds only Booleans (and nulls).
          f->SetAsBoolean(v->AsBoolean());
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
        else if (IsIntegerType(t)) AppendInteger(out, VarToInt64(v));
        else if (t == ftBoolean) out += VarToBool(v) ? QLatin1String("true") : QLatin1String("false");
        else if (IsFloatType(t)) AppendFloat(out, VarToDouble(v));
        else AppendJsonString(out, dataSet->Fields(i)->TextOf(v), true);
      }
      out += u'}';
    }
  }
  out += u']';
  return out;
}
