// Calls an entry point of a shared library with arguments described by type codes.
//
// The library is opened by the name as given (the system loader's own search; nothing is
// added to it) on the first call that needs it and stays loaded for the rest of the process.
// Every calling convention a script can name means the platform's one C calling convention.
// Failures raise Exception with the message of the failing step.
#pragma once

#include "languages/native/native_types.h"
#include "platform/rtl/variant.h"

#include <QString>

void CallLibraryFunction(Variant& result, const QString& libraryName, const QString& functionName,
                         const TwsNativeArgs& args, int resultType, TwsCallingConvention callingConvention);

// The opened library of that name, opening it when needed; Exception "Cannot load library %s".
void* wsNativeLibraryHandle(const QString& libraryName);
