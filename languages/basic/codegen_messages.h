// The compile-error texts that only the Basic code generation reports. The texts it shares
// with WyxPascal are those of languages/wyxpascal/codegen_messages.h. Hosts and the error
// translator match these texts, so they stay exactly as they are (typos included).
#pragma once

namespace wsmsg::basic {

inline constexpr const char SDifferentVisibility[] =
    "Cannot redeclare routine \"%s\" with a different visibility (public/private) than its prototype.";
inline constexpr const char SInvalidExit[] = "Invalid EXIT";
inline constexpr const char SReturnFromSub[] = "RETURN statement cannot return a value from SUB";
inline constexpr const char SWithObjectRequired[] = "Object or variable required in \"with\" clause";
inline constexpr const char SUnknownNewClass[] = "Unknown class or create method not found in class: '%s'";
inline constexpr const char SPropertyNotReadable[] = "Property '%s' cannot be readed";

}  // namespace wsmsg::basic
