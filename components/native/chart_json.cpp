/*
 * Turns a JSON text into chart points and colour names into ARGB values. The text is parsed whole,
 * the item array is located, and the items are then converted in order; the first bad item ends
 * the read with an exception, so a caller gets a full list or none. The value key is shared by all
 * items: once found in one object, it is required in every later object.
 */
#include "components/native/chart_json.h"

#include "platform/json/json_reader.h"
#include "platform/json/json_value.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"

namespace {
const char* const kPrefix = "qvLoadDataFromJSONStr: ";

// Puts the common prefix before the text; the fuzz target aborts on a conversion error that lacks
// it.
[[noreturn]] void Fail(const QString& text) { throw EConvertError(QLatin1String(kPrefix) + text); }

// A member's value as text: strings as they are, anything else as its JSON.
QString TextOf(const JsonValue& v) { return v.IsString() ? v.AsString() : v.ToJson(JsonStyle::Raw); }
}  // namespace

QList<TQvChartJsonPoint> QvChartPointsFromJson(const QString& json, QString& valueKey, const QString& labelKey) {
  JsonParseError error;
  std::unique_ptr<JsonValue> root = ParseJson(QStringView(json), &error);
  if (!root || error.IsError()) Fail(QStringLiteral("geçersiz JSON verisi."));
  const JsonArray* items = root->AsArray();
  if (!items)
    if (const JsonObject* o = root->AsObject())
      if (const JsonValue* data = o->Find(QStringLiteral("data"))) items = data->AsArray();
  if (!items) Fail(QStringLiteral("kök değer bir dizi veya data dizisi olmalıdır."));

  // Numbers held in strings are read with invariant settings, so the result doesn't depend on the
  // user's decimal separator.
  static const TFormatSettings invariant = TFormatSettings::Invariant();
  QList<TQvChartJsonPoint> points;
  points.reserve(items->Count());
  for (qsizetype i = 0; i < items->Count(); ++i) {
    const JsonValue* item = items->At(i);
    TQvChartJsonPoint p;
    // Default label, counted from 1; the error texts below use `i`, which counts from 0.
    p.Label = QString::number(i + 1);
    if (item->IsNumber()) {
      p.Value = item->AsFloat();
    } else if (const JsonObject* o = item->AsObject()) {
      if (valueKey.isEmpty()) {
        // Stops at the first numeric member: {"a":"x","b":2} sets the key to "b". A later
        // {"b":"3"} then gives 3, because text is converted too.
        for (qsizetype m = 0; m < o->Count() && valueKey.isEmpty(); ++m)
          if (o->ValueAt(m)->IsNumber()) valueKey = o->NameAt(m);
        if (valueKey.isEmpty()) Fail(QStringLiteral("sayısal değer alanı bulunamadı."));
      }
      const JsonValue* v = o->Find(valueKey);
      if (!v || !TryStrToFloat(TextOf(*v), p.Value, invariant))
        Fail(QStringLiteral("\"%1\" alanı sayısal değil (öğe %2).").arg(valueKey).arg(i));
      if (!labelKey.isEmpty())
        if (const JsonValue* l = o->Find(labelKey)) p.Label = TextOf(*l);
      if (const JsonValue* c = o->Find(QStringLiteral("color"))) p.ColorName = TextOf(*c);
    } else {
      Fail(QStringLiteral("desteklenmeyen öğe türü (öğe %1).").arg(i));
    }
    points << p;
  }
  return points;
}

quint32 QvChartColorByName(const QString& name) {
  static const struct {
    const char* name;
    quint32 color;
  } kColors[] = {{"clGreen", 0xFF008000},  {"clRed", 0xFFFF0000},       {"clYellow", 0xFFFFFF00},
                 {"clBlue", 0xFF0000FF},   {"clYellowGreen", 0xFF9ACD32}, {"clAzure", 0xFFF0FFFF},
                 {"clTomato", 0xFFFF6347}, {"clPurple", 0xFF800080},    {"clPink", 0xFFFFC0CB},
                 {"clGold", 0xFFFFD700},   {"clPeru", 0xFFCD853F},      {"clOrange", 0xFFFFA500}};
  for (const auto& c : kColors)
    if (SameText(name, QLatin1String(c.name))) return c.color;
  // The same value as clAzure, so an unknown name can't be told from that colour.
  return 0xFFF0FFFF;
}
