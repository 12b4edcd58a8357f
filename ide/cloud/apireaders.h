#pragma once
// Readers of cloud replies: the {"status", "message", "data"} envelope and tolerant field reads.
#include <QString>
#include <QStringList>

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
