#pragma once
// Simple paths into a JSON document, such as data[0].name: names step into objects (first
// member of exactly that name), [n] steps into arrays. Any other character only separates
// names. Failures raise with the texts scripts rely on.

#include "platform/json/json_value.h"

#include <QString>
#include <QStringList>

#include <functional>

// The path's tokens in order: runs of Unicode letters, digits and "_", and "[digits]".
QStringList QvJsonPathTokens(const QString& path);
// The node the path reaches from `start` (the start itself for a path without tokens);
// `findMember` (when given) looks a name up in an object, as JsonObject::Find does.
JsonValue* QvJsonWalkPath(JsonValue* start, const QString& path,
                          const std::function<JsonValue*(JsonObject*, const QString&)>& findMember = {});
