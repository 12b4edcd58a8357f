// The compile-error texts of the WyxPascal code generation are those every script language
// shares.
#pragma once

#include "languages/common/codegen_messages.h"
