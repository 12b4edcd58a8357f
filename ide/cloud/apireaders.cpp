/*
 * Turns a parsed reply into plain values and copes with members that are missing or carry another
 * JSON type. The field readers look a member up and hand the possibly null result to the value
 * readers, which hold the conversion rules. TJsonNameSlots serves repeated records: its
 * constructor builds the name index once, then Read fills a vector of the caller's, which
 * FirstPresent and FirstText search. Returned pointers lead into the reply tree, so the tree must
 * outlive them.
 */
#include "ide/cloud/apireaders.h"

#include "platform/json/json.h"

#include <cmath>
#include <limits>

namespace {

// The text of a scalar member as a reply reader sees it.
QString ValueText(const JsonValue* AValue)
{
  if (!AValue || AValue->IsNull())
    return QString();
  switch (AValue->Kind()) {
  case JsonKind::String:
    return AValue->AsString();
  case JsonKind::Boolean:
    return AValue->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
  // Numbers, objects and arrays give their JSON text, so an id sent as the number 12 reads like
  // the string "12".
  default:
    return AValue->ToJson(JsonStyle::Raw);
  }
}

// AValue must not be null; callers have checked IsNumber before they come here.
qint64 TruncatedNumber(const JsonValue* AValue)
{
  if (AValue->IsInteger())
    return AValue->AsInteger();
  const double d = std::trunc(AValue->AsFloat());
  if (!std::isfinite(d))
    return 0;
  // Casting a double outside the qint64 range is undefined, so the value saturates a little before
  // the limit of about 9.223e18: 9.21e18 already gives the maximum.
  if (d >= 9.2e18)
    return std::numeric_limits<qint64>::max();
  if (d <= -9.2e18)
    return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(d);
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
int ClampToInt(qint64 AValue)
{
  if (AValue > std::numeric_limits<int>::max())
    return std::numeric_limits<int>::max();
  if (AValue < std::numeric_limits<int>::min())
    return std::numeric_limits<int>::min();
  return static_cast<int>(AValue);
}

}  // namespace

bool ParseEnvelope(const JsonValue* AReply, bool& AStatus, QString& AMessage, const JsonArray*& AData)
{
  // The outputs are set before any return, because ResponseErrorText passes uninitialised
  // variables.
  AStatus = false;
  AMessage.clear();
  AData = nullptr;
  const JsonObject* obj = AReply ? AReply->AsObject() : nullptr;
  if (!obj)
    return false;
  // An object without "status" is still an envelope, with status false, so a true return does not
  // mean success.
  AStatus = JsonBoolField(obj, QStringLiteral("status"), false);
  AMessage = JsonStrField(obj, QStringLiteral("message"));
  AData = obj->GetArray(QStringLiteral("data"));
  return true;
}

QString ResponseErrorText(const JsonValue* AReply, int AHttpStatus, const QString& AFallback)
{
  bool status;
  QString message;
  const JsonArray* data;
  if (ParseEnvelope(AReply, status, message, data) && !message.isEmpty())
    return message;
  if (!AFallback.isEmpty())
    return AFallback;
  if (AHttpStatus == 0)
    return QString();
  if (AHttpStatus > 0)
    return QStringLiteral("HTTP %1").arg(AHttpStatus);
  return QStringLiteral("Request failed");
}

QString JsonStrField(const JsonObject* AObject, const QString& AName)
{
  return AObject ? ValueText(AObject->Find(AName)) : QString();
}

int JsonIntField(const JsonObject* AObject, const QString& AName, int ADefault)
{
  return JsonValueInt(AObject ? AObject->Find(AName) : nullptr, ADefault);
}

bool JsonBoolField(const JsonObject* AObject, const QString& AName, bool ADefault)
{
  return JsonValueBool(AObject ? AObject->Find(AName) : nullptr, ADefault);
}

int JsonValueInt(const JsonValue* AValue, int ADefault)
{
  if (!AValue)
    return ADefault;
  if (AValue->IsNumber())
    return ClampToInt(TruncatedNumber(AValue));
  bool ok = false;
  // Text must be a whole integer: the number 3.7 gives 3, but the string "3.7" gives the default,
  // as does a JSON null.
  const int n = ValueText(AValue).toInt(&ok);
  return ok ? n : ADefault;
}

bool JsonValueBool(const JsonValue* AValue, bool ADefault)
{
  if (!AValue)
    return ADefault;
  if (AValue->IsBoolean())
    return AValue->AsBoolean();
  const QString text = ValueText(AValue);
  // The default covers an absent member only. A JSON null or an unknown word gives false even when
  // ADefault is true; the number 1 gives true and 2 gives false.
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

qint64 JsonValueInt64(const JsonValue* AValue, qint64 ADefault)
{
  if (!AValue)
    return ADefault;
  if (AValue->IsNumber())
    return TruncatedNumber(AValue);
  bool ok = false;
  const qint64 n = ValueText(AValue).toLongLong(&ok);
  return ok ? n : ADefault;
}

TJsonNameSlots::TJsonNameSlots(std::initializer_list<std::initializer_list<const char16_t*>> AFields)
{
  for (const auto& field : AFields) {
    std::vector<int> ids;
    for (const char16_t* name : field) {
      const QString key = QString::fromUtf16(name);
      // A name shared by several fields gets one slot: {{a, b}, {b, c}} numbers a, b, c as 0, 1, 2
      // and stores the fields as {0, 1} and {1, 2}.
      auto it = FIndex.constFind(key);
      if (it == FIndex.constEnd())
        it = FIndex.insert(key, static_cast<int>(FIndex.size()));
      ids.push_back(it.value());
    }
    FFields.push_back(std::move(ids));
  }
}

void TJsonNameSlots::Read(const JsonObject* AObject, std::vector<const JsonValue*>& AValues) const
{
  // Drops the pointers of the previous record, so one vector can serve a whole array.
  AValues.assign(FIndex.size(), nullptr);
  if (!AObject)
    return;
  for (qsizetype i = 0; i < AObject->Count(); ++i) {
    const auto it = FIndex.constFind(AObject->NameAt(i));
    if (it != FIndex.constEnd() && !AValues[it.value()])
      AValues[it.value()] = AObject->ValueAt(i);
  }
}

// AField is the field's position in the constructor's list, and AValues must come from Read of the
// same instance.
const JsonValue* TJsonNameSlots::FirstPresent(const std::vector<const JsonValue*>& AValues, int AField) const
{
  for (const int id : FFields[AField])
    if (AValues[id])
      return AValues[id];
  return nullptr;
}

QString TJsonNameSlots::FirstText(const std::vector<const JsonValue*>& AValues, int AField) const
{
  for (const int id : FFields[AField]) {
    QString s = ValueText(AValues[id]);
    if (!s.isEmpty())
      return s;
  }
  return QString();
}

QString JsonFirstStrOf(const JsonObject* AObject, const QStringList& ANames)
{
  for (const QString& name : ANames) {
    const QString s = JsonStrField(AObject, name);
    if (!s.isEmpty())
      return s;
  }
  return QString();
}

int JsonFirstIntOf(const JsonObject* AObject, const QStringList& ANames, int ADefault)
{
  if (!AObject)
    return ADefault;
  for (const QString& name : ANames) {
    const JsonValue* v = AObject->Find(name);
    if (!v)
      continue;
    if (v->IsNumber())
      return ClampToInt(TruncatedNumber(v));
    const QString text = ValueText(v);
    bool ok = false;
    const int n = text.toInt(&ok);
    // A number ends the search at once, but text equal to the default does so only in its plain
    // form: with default 0, "0" returns 0, while "+0", "abc" and null move on to the next name.
    if (ok && n != ADefault)
      return n;
    if (text == QString::number(ADefault))
      return ADefault;
  }
  return ADefault;
}

qint64 JsonFirstInt64Of(const JsonObject* AObject, const QStringList& ANames, qint64 ADefault)
{
  if (!AObject)
    return ADefault;
  // Unlike JsonFirstIntOf, the first name present decides, even when its value cannot be read and
  // the default results.
  for (const QString& name : ANames)
    if (const JsonValue* v = AObject->Find(name))
      return JsonValueInt64(v, ADefault);
  return ADefault;
}

const JsonObject* FirstDataObject(const JsonArray* AData)
{
  if (!AData || AData->IsEmpty())
    return nullptr;
  return AData->At(0)->AsObject();
}

const JsonObject* ReplyDataObject(const JsonValue* AReply, const JsonArray* AData)
{
  if (const JsonObject* first = FirstDataObject(AData))
    return first;
  const JsonObject* obj = AReply ? AReply->AsObject() : nullptr;
  return obj ? obj->GetObject(QStringLiteral("data")) : nullptr;
}
