// Extensions of form text for particular types and classes:
//  - identifier maps of integer types: a TAlphaColor is written "claWhite" (or "xFF1F61B0"),
//    a TCursor "crHandPoint"; readers take the identifier or a plain integer;
//  - defined properties: data a class streams under a name of its own that is no published
//    property: binary blocks "{ ... }" (a bitmap's "PNG"), string lists "( ... )" (a memo's
//    "Lines.Strings").
// Both are registered once per type or class by the library that defines it, and looked up
// by the component reader and writer.
#pragma once

#include "platform/objtext/objtree.h"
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

// A property a class streams itself, under a name that is no published property (it may be
// dotted, "Lines.Strings", for data of a sub-object the class knows how to reach).
struct TObjDefinedProperty {
  QString Name;
  // The value to write; false leaves the property out.
  std::function<bool(const TObject* obj, TObjValue& value)> Write;
  // Takes the value read; raises an Exception for a bad value (reported as a bad value).
  std::function<void(TObject* obj, const TObjValue& value)> Read;
};

// Registers (or replaces, by name) a defined property of `cls` and its descendants.
void RegisterObjDefinedProperty(const TClassInfo* cls, TObjDefinedProperty prop);
// The defined property of that name (ASCII case-insensitive) of `cls` or an ancestor, or null.
const TObjDefinedProperty* FindObjDefinedProperty(const TClassInfo* cls, const QString& name);
// Every defined property of `cls`, ancestors' first.
QList<const TObjDefinedProperty*> ObjDefinedProperties(const TClassInfo* cls);

// Binary data: "{ ... }".
struct TObjBinaryProperty {
  QString Name;
  std::function<bool(const TObject* obj, QByteArray& data)> Write;
  std::function<void(TObject* obj, const QByteArray& data)> Read;
};
void RegisterObjBinaryProperty(const TClassInfo* cls, TObjBinaryProperty prop);

// A list of strings: "( 'a' 'b' )"; reading takes only strings.
struct TObjListProperty {
  QString Name;
  std::function<bool(const TObject* obj, QStringList& items)> Write;
  std::function<void(TObject* obj, const QStringList& items)> Read;
};
void RegisterObjListProperty(const TClassInfo* cls, TObjListProperty prop);
