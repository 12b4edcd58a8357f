// Reflection by name: properties, methods, enumerations and sets of an instance reached with
// Variants, the way form texts, the inspector and the script bridge use them.
#pragma once

#include "platform/typeinfo/object.h"

#include <span>

// Property of `obj` by name; ETypeInfoError "Unknown property: '%s'" when it has none.
const TPropertyInfo* GetPropInfo(const TObject* obj, const QString& name);
Variant GetPropValue(const TObject* obj, const QString& name);
void SetPropValue(TObject* obj, const QString& name, const Variant& value);
// A set property as member names ("[akLeft,akTop]"), and back.
QString GetSetProp(const TObject* obj, const QString& name);
void SetSetProp(TObject* obj, const QString& name, const QString& members);
// An enumeration property as its member name, and back.
QString GetEnumProp(const TObject* obj, const QString& name);
void SetEnumProp(TObject* obj, const QString& name, const QString& member);

// Calls the method `name` of `obj` (or of `cls` for class methods and constructors, with a
// null `obj`) with the overload whose parameter count equals the argument count; var and out
// arguments are written back. ETypeInfoError naming the method and the count when no
// overload takes that many arguments.
Variant InvokeMethod(TObject* obj, const QString& name, std::span<Variant> args);
Variant InvokeClassMethod(const TClassInfo* cls, const QString& name, std::span<Variant> args);

// Enumeration helpers: the name of an ordinal (empty when out of range), the ordinal of a name
// (-1 when unknown).
QString GetEnumName(const TTypeInfo* type, int ordinal);
int GetEnumValue(const TTypeInfo* type, const QString& name);
// True when `type` is the Boolean type or an alias of it.
bool IsBooleanType(const TTypeInfo* type);
