// Constant-argument lists (a host's "array of const") as script values.
#pragma once

#include "platform/rtl/variant.h"
#include "platform/rtl/varrec.h"

// One entry as a value: integer (code 3), Boolean, characters as one-character texts, extended
// (Double), short and UTF-16 strings (UnicodeString), 8-bit strings (code 256), currency,
// object (ObjectToVar), variant (a copy; a missing target gives Null), 64-bit integer (code 20).
// Any other kind raises EwsScripterFatal "Unsupported parameter type in array of const: <kind>".
Variant VarRecToVar(const TVarRec& element);
