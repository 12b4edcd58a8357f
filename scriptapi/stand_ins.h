#pragma once
// Raises EInvalidOperation "<name> is not available yet": the one form every part of the
// script API that is not built yet answers with.

[[noreturn]] void QvNotAvailableYet(const char* name);
