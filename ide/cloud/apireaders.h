#pragma once
// Readers of cloud replies: the {"status", "message", "data"} envelope and tolerant field reads.
#include <QString>
#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <vector>

class JsonValue;
class JsonObject;
class JsonArray;

// False (status false, empty message, data nullptr) unless the reply is an object.
bool ParseEnvelope(const JsonValue* AReply, bool& AStatus, QString& AMessage, const JsonArray*& AData);
// The envelope's message, else the fallback, else "" (status 0), "HTTP n" (> 0), "Request failed" (< 0).
QString ResponseErrorText(const JsonValue* AReply, int AHttpStatus, const QString& AFallback);

QString JsonStrField(const JsonObject* AObject, const QString& AName);
int JsonIntField(const JsonObject* AObject, const QString& AName, int ADefault);
bool JsonBoolField(const JsonObject* AObject, const QString& AName, bool ADefault);
QString JsonFirstStrOf(const JsonObject* AObject, const QStringList& ANames);
int JsonFirstIntOf(const JsonObject* AObject, const QStringList& ANames, int ADefault);
qint64 JsonFirstInt64Of(const JsonObject* AObject, const QStringList& ANames, qint64 ADefault);
// The first element of the data array when it is an object; else the reply's "data" object; else nullptr.
const JsonObject* ReplyDataObject(const JsonValue* AReply, const JsonArray* AData);
// The first element of the data array when it is an object, else nullptr.
const JsonObject* FirstDataObject(const JsonArray* AData);

// The same reads of one value (nullptr: absent).
int JsonValueInt(const JsonValue* AValue, int ADefault);
bool JsonValueBool(const JsonValue* AValue, bool ADefault);
qint64 JsonValueInt64(const JsonValue* AValue, qint64 ADefault);

// A record read in one pass over an object's members: each field has its alias names in order of
// preference; Read picks, for every name, the value of its first member (as JsonObject::Find
// would), so the fields read as the alias-by-alias reads above, without a search per alias.
class TJsonNameSlots {
public:
  TJsonNameSlots(std::initializer_list<std::initializer_list<const char16_t*>> AFields);
  void Read(const JsonObject* AObject, std::vector<const JsonValue*>& AValues) const;
  // The value of the field's first present alias (nullptr when none is).
  const JsonValue* FirstPresent(const std::vector<const JsonValue*>& AValues, int AField) const;
  // The first non-empty text among the field's aliases (as JsonFirstStrOf).
  QString FirstText(const std::vector<const JsonValue*>& AValues, int AField) const;

private:
  QHash<QString, int> FIndex;
  std::vector<std::vector<int>> FFields;
};
