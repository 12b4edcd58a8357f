#pragma once
// The conversion of a script value to the typed value of a property, by the kind of the
// property's type: colours from "#RRGGBB" or "$AARRGGBB" text, enumerations by element name
// or ordinal, Booleans, floats, 64-bit integers and text. Values that do not convert raise
// the run-time library's Variant conversion error.

#include "platform/rtl/variant.h"
#include "platform/typeinfo/value.h"

class TTypeInfo;

TValue QvVariantToTypedValue(const TTypeInfo* type, const Variant& value);
