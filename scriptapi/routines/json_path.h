#pragma once
// A value inside a JSON text by a dot path ("data.0.name"): members by exact name, array
// elements by index. Objects and arrays give their JSON text, plain values their text
// (strings without quotes, null as "null"); a text that does not parse, a missing member, an
// index out of range or keys left on a plain value give an empty text.

#include <QString>

QString QvJsonPath(const QString& json, const QString& keys);
