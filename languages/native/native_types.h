// Type codes of native routine parameters and results, and the names messages give them.
//
// A parameter's code is its declared type's SystemType (engine/compiler/script_info.h); a
// parameter passed by reference travels with the code of an address.
#pragma once

#include "engine/compiler/script_info.h"

#include <QString>
#include <vector>

namespace wsnative {

enum : int {
  tcInteger = 0,
  tcBoolean = 1,
  tcChar = 2,
  tcExtended = 3,
  tcShortString = 4,
  tcPointer = 5,
  tcPAnsiChar = 6,
  tcObject = 7,
  tcClass = 8,
  tcWideChar = 9,
  tcPWideChar = 10,
  tcAnsiString = 11,
  tcCurrency = 12,
  tcVariant = 13,
  tcInterface = 14,
  tcWideString = 15,
  tcInt64 = 16,
  tcString = 17,
  tcLongint = 100,
  tcCardinal = 200,
  tcLongword = 300,
  tcSingle = 400,
  tcByte = 502,
  tcShortint = 602,
  tcWord = 709,
  tcSmallint = 809,
  tcDouble = 912,
  tcReal = 1012,
  tcDateTime = 1112,
  tcComp = 1212,
  tcUnknown = -1,
};

}  // namespace wsnative

// "vtInteger" ... "vtUnicodeString" for the codes 0 to 17; any other code as its decimal number.
QString VarRecTypeName(int code);

// The descriptor of one native call: per argument, one 64-bit slot (the value itself, or the
// address of a buffer holding it) and its type code.
struct TwsNativeArgs {
  std::vector<quint64> Values;
  std::vector<int> Types;
};
