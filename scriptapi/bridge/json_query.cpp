/*
 * Holds rows parsed from JSON text as a component and gives scripts their count and their text
 * through reflection. CreateFromJSON builds a query and loads it. The rows start as an empty
 * array, so both readers work before a load.
 */
#include "scriptapi/bridge/json_query.h"

#include "platform/json/json.h"
#include "platform/rtl/exceptions.h"

QV_CLASS(TQvJsonQuery, TComponent)
  .Factory(ComponentFactory<TQvJsonQuery>())
  .Method("GetJSONString", &TQvJsonQuery::GetJSONString)
  .Property("RecordCount", &TQvJsonQuery::RecordCount).Public()
QV_END_CLASS

TQvJsonQuery::TQvJsonQuery(TComponent* AOwner) : TComponent(AOwner), FRows(std::make_unique<JsonArray>()) {}

TQvJsonQuery::~TQvJsonQuery() = default;

TQvJsonQuery* TQvJsonQuery::CreateFromJSON(const QString& json, TComponent* owner) {
  // Held by a unique_ptr until loading succeeds, so a throwing load does not leak the query.
  auto q = std::make_unique<TQvJsonQuery>(owner);
  q->LoadFromJSON(json);
  return q.release();
}

void TQvJsonQuery::LoadFromJSON(const QString& json) {
  JsonParseError error;
  std::unique_ptr<JsonValue> doc = ParseJson(QStringView(json), &error);
  if (!doc) throw EInvalidOperation(QStringLiteral("TQvJsonQuery: invalid JSON: %1").arg(error.ToString()));
  const JsonValue* rows = doc.get();
  if (rows->IsObject()) {
    const JsonObject* o = static_cast<const JsonObject*>(rows);
    rows = nullptr;
    for (qsizetype i = 0; i < o->Count(); ++i)
      if (o->NameAt(i).compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // The first "data" member in any case decides, even if it is no array; that is rejected
        // below.
        rows = o->ValueAt(i);
        break;
      }
  }
  if (!rows || !rows->IsArray())
    throw EInvalidOperation(QStringLiteral("TQvJsonQuery: the JSON text is no array of rows"));
  // The document owning the rows dies on return, hence the clone. Being assigned last, FRows keeps
  // its earlier rows when a load fails.
  FRows = static_cast<const JsonArray*>(rows)->CloneArray();
}

QString TQvJsonQuery::GetJSONString() const { return WriteJson(*FRows); }

int TQvJsonQuery::RecordCount() const { return int(FRows->Count()); }

QString DataSetToJSONString(const TQvJsonQuery* dataSet) {
  return dataSet ? dataSet->GetJSONString() : QStringLiteral("[]");
}
