/*
 * Parses the text into a tree, walks down it one dot-separated key at a time, and turns the value
 * it ends on into text.
 */
#include "scriptapi/routines/json_path.h"

#include "platform/json/json.h"

#include <QStringList>

namespace {

QString PlainText(const JsonValue& v) {
  switch (v.Kind()) {
    case JsonKind::String: return v.AsString();
    case JsonKind::Null: return QStringLiteral("null");
    case JsonKind::Boolean: return v.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonKind::Number: return v.ToJson(JsonStyle::Raw);
    default: return v.ToJson(JsonStyle::Raw);
  }
}

} // namespace

QString QvJsonPath(const QString& json, const QString& keys) {
  std::unique_ptr<JsonValue> root = ParseJson(QStringView(json));
  if (!root) return QString();
  const QStringList parts = keys.isEmpty() ? QStringList() : keys.split(u'.');
  // Points into the tree that root owns, so the result text has to be made before root goes out of
  // scope.
  const JsonValue* cur = root.get();
  for (const QString& key : parts) {
    if (const JsonObject* o = cur->AsObject()) {
      cur = o->Find(key);
    } else if (const JsonArray* a = cur->AsArray()) {
      bool ok = false;
      // An array takes a key as an index: "0" gives the first element, while "x" or "-1" ends the
      // walk.
      const qint64 index = key.toLongLong(&ok);
      cur = ok && index >= 0 && index < a->Count() ? a->At(qsizetype(index)) : nullptr;
    } else {
      cur = nullptr;
    }
    if (!cur) return QString();
  }
  return PlainText(*cur);
}
