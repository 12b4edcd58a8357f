// The syntax-tree helpers are those every script language's code generation shares.
#pragma once

#include "languages/common/codegen_nodes.h"
