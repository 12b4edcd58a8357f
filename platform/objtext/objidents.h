// Extensions of form text for particular types and classes:
//  - identifier maps of integer types: a TAlphaColor is written "claWhite" (or "xFF1F61B0"),
//    a TCursor "crHandPoint"; readers take the identifier or a plain integer;
//  - defined binary properties: data a class streams as a "{ ... }" block under a name of
//    its own that is no published property (a bitmap's "PNG").
// Both are registered once per type or class by the library that defines it, and looked up
// by the component reader and writer.
#pragma once

#include "platform/typeinfo/classinfo.h"

#include <QByteArray>
#include <functional>

struct TObjIdentMap {
  // The identifier of a value; false (or an empty text) writes the integer.
  std::function<bool(qint64 value, QString& ident)> ToIdent;
  // The value of an identifier; false when it names none.
  std::function<bool(const QString& ident, qint64& value)> FromIdent;
};

// Registers (or replaces) the map of an integer type; thread-safe.
void RegisterObjIdentMap(const TTypeInfo* type, TObjIdentMap map);
// The map of `type` (exactly that type: aliases have their own), or null.
const TObjIdentMap* FindObjIdentMap(const TTypeInfo* type);

struct TObjBinaryProperty {
  QString Name;
  // The data to write; false leaves the property out (an empty bitmap).
  std::function<bool(const TObject* obj, QByteArray& data)> Write;
  // Takes the data read; raises an Exception for bad data (reported as a bad value).
  std::function<void(TObject* obj, const QByteArray& data)> Read;
};

// Registers a binary property of `cls` and its descendants.
void RegisterObjBinaryProperty(const TClassInfo* cls, TObjBinaryProperty prop);
// The binary property of that name (ASCII case-insensitive) of `cls` or an ancestor, or null.
const TObjBinaryProperty* FindObjBinaryProperty(const TClassInfo* cls, const QString& name);
// Every binary property of `cls`, ancestors' first.
QList<const TObjBinaryProperty*> ObjBinaryProperties(const TClassInfo* cls);
