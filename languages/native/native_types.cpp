/*
 * Turns a type code into its name for error messages, using the code itself as the table index.
 */
#include "languages/native/native_types.h"

QString VarRecTypeName(int code) {
  static const char* const names[] = {"vtInteger",  "vtBoolean",     "vtChar",       "vtExtended",  "vtString",
                                      "vtPointer",  "vtPChar",       "vtObject",     "vtClass",     "vtWideChar",
                                      "vtPWideChar", "vtAnsiString", "vtCurrency",   "vtVariant",   "vtInterface",
                                      "vtWideString", "vtInt64",     "vtUnicodeString"};
  // The table order must follow codes 0 to 17; 100 and -1 miss it and give "100" and "-1".
  if (code >= 0 && code < int(std::size(names))) return QString::fromLatin1(names[code]);
  return QString::number(code);
}
