// Small helpers the cloud services share for their bilingual texts and reply values.
#pragma once

#include "platform/json/json.h"

#include <QString>

// The text picked for the UI language ("English|Türkçe"), then its "%d" and "%s" placeholders
// replaced in order by the arguments.
QString CloudText(const char* bilingual);
QString CloudText(const char* bilingual, const QString& a);
QString CloudText(const char* bilingual, const QString& a, const QString& b);
// Replaces the "%d" / "%s" placeholders of an already picked text in order.
QString FillPlaceholders(QString text, std::initializer_list<QString> args);

// A JSON value read as text and converted to an integer, 0 when that is no integer (a string
// holding digits, an integer number, a float with an integral value; `booleanAsNumber`: true 1,
// false 0).
qint64 JsonValueAsInteger(const JsonValue* value, bool booleanAsNumber);
// A JSON value read as text (strings as they are, other scalars as their JSON text, null empty).
QString JsonValueAsText(const JsonValue* value);
