// The handler type is a plain aggregate; this unit keeps the library non-empty from the start.
#include "engine/vm/machine_proc.h"
